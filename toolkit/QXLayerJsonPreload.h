#pragma once
// Loads what a scene's layout needs while the loading screen shows, so that building the scene
// afterwards finds everything in the caches.
//
// Two worker threads, started with the preloader and living for the whole run, read the layout
// file, collect the pictures it names (node images, bitmap-font pictures, skeleton atlas pages,
// timeline image frames), its nested layouts and its skeletons. The main thread then loads the
// pictures into the texture cache with asynchronous loads, one result at a time, and only after
// all of a layout's pictures (atlas pages included) are cached does a worker build its skeleton
// data into QXSkeletonDataCache. So no texture is ever created off the main thread: the atlas
// reader on a worker only looks page textures up. While one result's pictures load, the pictures
// of the next two results already decode on the texture cache's loaders (decoded only: their
// textures are made when their own result's turn comes).
//
// Every request posts "AsyncPreloadStartNotification" when it is queued and, when it is done,
// calls its callback (file, user pointer) and posts "AsyncPreloadCompleteNotification"; both
// events carry the requester's pointer as user data. A nested layout found in a layout becomes
// a request of its own (null pointer, no callback) with its own pair of events; the outer request
// does not wait for it, so it may complete first.
//
// A request always completes: a layout naming no pictures completes on the frame after its
// result is taken, a missing or malformed layout completes as empty (logged), and a picture that
// fails to load counts as loaded. Completion always runs from the scheduler, never inside the
// loop that starts the picture loads.
//
// Threads: asyncPreload, asyncPreloadSpine, getTaskCount and the completion run on the main
// thread; parseLayoutFile and parseAtlasFile are thread-safe (the workers run them).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"

struct PreloadJsonResourceInfo;

// Called on the main thread when a request is done, with the file it was made for and the
// requester's pointer.
using PreloadCallback = std::function<void(const std::string& file, void* userData)>;

// One request.
struct PreloadInfo {
    PreloadInfo(std::string file, std::string atlasFile, void* userData, PreloadCallback callback);
    ~PreloadInfo();

    std::string file;       // layout file, or skeleton JSON file for a skeleton request
    std::string atlasFile;  // empty for a layout request
    void* userData = nullptr;
    PreloadCallback callback;  // may be empty
    // Set only on the internal request that runs the skeleton pass of an earlier result.
    std::unique_ptr<PreloadJsonResourceInfo> resourceInfo;
    // Full paths of the layouts this one is nested in: a nested layout that names one of them
    // (or itself) is not requested again, so a layout that includes itself cannot loop forever.
    std::vector<std::string> outerLayouts;
    uint64_t sequence = 0;  // queue order, set when queued
};

// What one request needs.
struct PreloadJsonResourceInfo {
    PreloadJsonResourceInfo();
    ~PreloadJsonResourceInfo();

    std::unique_ptr<PreloadInfo> request;
    std::set<std::string> images;                    // existing picture files, each once
    std::map<std::string, std::string> skeletons;    // skeleton JSON -> atlas; the first pair wins
    std::set<std::string> nestedLayouts;             // layout files of nested layouts
    bool skeletonsBuilt = false;
    uint64_t sequence = 0;  // of the request whose result this is

    // Adds the picture when the file utilities find the file.
    void addImage(const std::string& path);
};

class QXLayerJsonPreload : public engine::Ref {
public:
    static constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
    static constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";

    // Main thread. The process-wide preloader; the first call starts the two workers.
    static QXLayerJsonPreload* getInstance();
    // Main thread; for tests and orderly shutdown. Stops and joins the workers, drops the work
    // in flight (no callbacks, no events for it), unschedules the timers and deletes the
    // preloader; the next getInstance starts afresh.
    static void destroyInstance();

    // Main thread. Posts the start event with userData, then queues the layout.
    void asyncPreload(const std::string& file, void* userData, PreloadCallback callback);
    // Main thread. The same for one skeleton: its atlas pages are loaded, then its data is built.
    void asyncPreloadSpine(const std::string& jsonFile, const std::string& atlasFile, void* userData,
                           PreloadCallback callback);
    // Main thread. Requests queued whose result the main thread has not yet taken.
    int getTaskCount() const { return _taskCount; }
    // Thread-safe. Results the workers have handed back and the main thread has not yet taken.
    size_t getWaitingResultCount() const;
    // Main thread. Blocks until the workers have handed back every queued request. Results are
    // taken in the order of their requests, and only those handed back before the frame began, so
    // a run that waits for the workers before each frame gets the same frames whatever the
    // threads' timing (replays).
    void waitForWorkers();

    // Thread-safe scanners, as the workers run them. parseLayoutFile reads a layout of either
    // format and collects what it names; a missing or malformed file leaves the info empty and
    // returns false (logged). parseAtlasFile adds the atlas's page pictures (a non-empty line
    // after an empty one, in the atlas's folder) and always returns true.
    static bool parseLayoutFile(const std::string& file, PreloadJsonResourceInfo& info);
    static bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo& info);

    ~QXLayerJsonPreload() override;

private:
    QXLayerJsonPreload();
    bool init();

    // Main thread: appends under the request mutex, notifies one worker, counts the task.
    void queueRequest(std::unique_ptr<PreloadInfo> request);
    // Workers.
    void parseJsonThreadRun();
    std::unique_ptr<PreloadJsonResourceInfo> processRequest(std::unique_ptr<PreloadInfo> request);
    // Main thread, from the scheduler.
    void onCheckPreloadTimer(float dt);
    void onAsyncLoadImage();
    void onAsyncLoadImageAllCompleted(float dt);
    void requestNestedLayouts(PreloadJsonResourceInfo& result);
    // Starts the next one when no result's pictures are loading.
    void takeNextResult();
    // Decodes ahead the pictures of the results that come next, up to kResultsDecodedAhead.
    void decodeAhead();
    void doCallback(std::unique_ptr<PreloadJsonResourceInfo> result);

    std::deque<std::unique_ptr<PreloadInfo>> _requests;  // guarded by _requestMutex
    std::mutex _requestMutex;
    std::condition_variable _requestCondition;  // waited on with _requestMutex
    bool _stopping = false;                     // guarded by _requestMutex
    int _busyWorkers = 0;                       // guarded by _requestMutex
    std::condition_variable _idleCondition;     // a worker handed a result back
    uint64_t _nextSequence = 0;                 // main thread

    // By request order; the main thread takes the next one only.
    std::map<uint64_t, std::unique_ptr<PreloadJsonResourceInfo>> _results;  // guarded by _resultMutex
    mutable std::mutex _resultMutex;
    // What the workers had handed back when the frame began, by request order; guarded by
    // _resultMutex, taken by the main thread.
    std::map<uint64_t, std::unique_ptr<PreloadJsonResourceInfo>> _frameResults;
    uint64_t _nextResult = 0;  // main thread
    // Results past the one loading whose pictures may decode ahead; main thread.
    static constexpr uint64_t kResultsDecodedAhead = 2;
    uint64_t _nextDecodedAhead = 0;  // the first result whose pictures were not decoded ahead
    int _frameService = -1;
    void takeHandedBackResults();

    std::thread _workers[2];

    // Main thread only.
    int _taskCount = 0;
    bool _loading = false;
    int _loadedImageCount = 0;
    std::unique_ptr<PreloadJsonResourceInfo> _currentResult;
    unsigned long long _loadSerial = 0;  // tells the picture callbacks of one pass from any other
};
