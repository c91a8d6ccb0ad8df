#pragma once
// Textures by key: the resolved full path of the file they were loaded from, or the key given
// with addImage(Image*, key). The cache holds one reference to each texture.
//
// Threads: everything is main-thread only except findTextureThreadSafe, which the preloader's
// workers use to see whether a texture is cached; it never creates or retains one.
//
// Asynchronous loads decode on a small pool of loader threads (as many as the machine has cores
// beyond the main thread's, at most four, started with the first request) and create the GL
// texture on the main thread in pumpAsyncResults(), which the Director calls once a frame:
// - exactly one of the two callbacks runs, always on the main thread;
// - callbacks run in request order, whatever order the decodes finish in (a session replays
//   the same whichever loader is faster);
// - when the texture is already cached, onSuccess runs before addImageAsync returns;
// - a missing or undecodable file runs onFailure (from the next pump);
// - requests for a file already being loaded join that load: the file is decoded once and every
//   request gets its callback, in request order;
// - decoded images are always premultiplied (the premultiply switch is for synchronous loads);
// - a pump makes textures until about a millisecond of the frame is spent (at least one), so a
//   batch of finished decodes spreads over a few frames instead of stalling one.
// A file can also be decoded ahead (prefetchImage) without making its texture: a later request
// for it takes the decode over instead of starting its own.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/renderer/Texture2D.h"

namespace engine {

class Image;

class TextureCache {
public:
    using SuccessCallback = std::function<void(Texture2D*)>;
    using FailureCallback = std::function<void()>;

    static TextureCache* getInstance();
    // Stops the loader threads (pending requests get their failure callback) and releases every
    // texture. Call with the GL context current.
    static void destroyInstance();

    // Synchronous load, premultiplied unless the switch is off. The cached texture when there is
    // one; null (logged) when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& path);
    // A texture made from an image in memory, cached under the key; replaces (releases) a texture
    // cached under that key before.
    Texture2D* addImage(Image* image, const std::string& key);
    void addImageAsync(const std::string& path, SuccessCallback onSuccess, FailureCallback onFailure);
    // Starts decoding the file on the loaders, for a request expected soon; no texture is made and
    // no callback runs. addImageAsync of the file then joins the decode (its callbacks keep their
    // request order), and addImage uses it when it is finished (unless the premultiply switch is
    // off: the decode is premultiplied, as asynchronous ones are). Only a hint: a file cached, being
    // loaded or already decoded ahead is left alone, and so is any file while kMaxDecodedAhead
    // decodes are held; removeAllTextures and removeUnusedTextures drop the ones nobody asked
    // for. Main thread.
    void prefetchImage(const std::string& path);
    // Creates the textures of finished decodes and runs their callbacks. Main thread.
    void pumpAsyncResults();
    // Requests not yet delivered by pumpAsyncResults.
    size_t getPendingAsyncCount() const { return _inFlight.size() + _failedRequests.size(); }
    // For runs that must give the same frames whatever the machine's speed (replays): blocks
    // until every decode handed to the loaders has finished, so that the next pump sees them all.
    // Main thread.
    void waitForLoaders();
    // Uploads a pump may make: 0 (the default) spends about a millisecond a frame, however many
    // that is; a count makes it that many (at least one) whatever the time they take.
    void setUploadsPerPump(unsigned count) { _uploadsPerPump = count; }

    // The cached texture of a key (as given, else as a file name resolved to its full path).
    Texture2D* getTextureForKey(const std::string& key) const;
    // The same look-up from any thread. The texture is not retained: it is valid only while the
    // main thread keeps it cached.
    Texture2D* findTextureThreadSafe(const std::string& key) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture nobody else holds (reference count 1).
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const;

private:
    struct Request {
        SuccessCallback onSuccess;
        FailureCallback onFailure;
    };
    struct Decode {
        uint64_t sequence;  // request order of the file's first request; unused when decoded ahead
        std::string fullPath;
        bool ahead = false;  // a prefetch: the result waits in _ahead for a request
    };
    // A decode started ahead of its request.
    struct Ahead {
        bool claimed = false;    // a request came: the decode goes to delivery under `sequence`
        uint64_t sequence = 0;
        bool finished = false;   // unclaimed and decoded: the image waits here
        Image* image = nullptr;  // retained; null when decoding failed
    };
    struct Decoded {
        std::string fullPath;
        Image* image;  // null when decoding failed
    };

    TextureCache() = default;
    ~TextureCache();
    void loaderLoop();
    void stopLoaders();
    static Image* decodeFile(const std::string& fullPath);
    std::string keyFor(const std::string& key) const;
    void insert(const std::string& key, Texture2D* texture);
    // Makes the texture of one finished decode and answers the requests waiting for it.
    void deliver(Decoded& decoded);
    // Queues a decode and starts the loaders on the first; true when an idle loader should be
    // woken. Under _queueMutex.
    bool queueDecode(Decode job);
    // Hands a finished decode over: to delivery when a request claimed it, else to its ahead entry
    // (or it is dropped when the entry is gone). Under _queueMutex.
    void finishDecode(Decode& job, Image* image);
    // Drops the decodes ahead that no request claimed. Main thread.
    void dropUnclaimedAhead();
    // An unclaimed decode ahead of the file, finished, taken out (retained); null when none.
    // Main thread.
    Image* takeFinishedAhead(const std::string& fullPath);

    static constexpr std::chrono::microseconds kUploadBudgetPerFrame{1000};
    // Decodes ahead held at once (finished or not), a bound on the memory the hints can take.
    static constexpr size_t kMaxDecodedAhead = 32;

    // Key -> texture (retained). Written only by the main thread, under the exclusive lock.
    std::unordered_map<std::string, Texture2D*> _textures;
    mutable std::shared_mutex _texturesMutex;
    std::string _resolvedPath;  // addImage's look-up, kept between calls (main thread)

    // Main thread: requests by full path, waiting for their decode.
    std::unordered_map<std::string, std::vector<Request>> _inFlight;
    std::vector<Request> _failedRequests;  // missing files, delivered by the next pump

    // Main thread: decodes handed out and delivered, by sequence number.
    uint64_t _nextSequence = 0;
    uint64_t _nextDelivery = 0;
    std::map<uint64_t, Decoded> _undelivered;  // finished, waiting for an earlier one

    // Loader threads hand-over.
    std::mutex _queueMutex;
    std::condition_variable _queueCondition;
    std::deque<Decode> _decodeQueue;
    std::vector<std::pair<uint64_t, Decoded>> _decoded;
    std::unordered_map<std::string, Ahead> _ahead;  // decodes ahead by full path
    std::condition_variable _idleCondition;  // a loader finished a job
    bool _stopLoaders = false;
    unsigned _idleLoaders = 0;  // loaders waiting for a job
    unsigned _busyLoaders = 0;  // loaders between taking a job and handing its decode over
    unsigned _uploadsPerPump = 0;  // main thread
    std::vector<std::thread> _loaders;
};

}  // namespace engine
