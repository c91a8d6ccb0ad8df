#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {
TextureCache* s_instance = nullptr;

Texture2D* newTextureFromImage(Image* image, const std::string& path) {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        if (texture) texture->release();
        return nullptr;
    }
    texture->setPath(path);
    return texture;
}
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!s_instance) s_instance = new TextureCache();
    return s_instance;
}

void TextureCache::destroyInstance() {
    // Detached first: code run by the destructor that asks for the instance must not see this one.
    TextureCache* instance = s_instance;
    s_instance = nullptr;
    delete instance;
}

TextureCache::~TextureCache() {
    stopLoaders();
    for (auto& [sequence, d] : _decoded)
        if (d.image) d.image->release();
    _decoded.clear();
    for (auto& [sequence, d] : _undelivered)
        if (d.image) d.image->release();
    _undelivered.clear();
    // Every request gets exactly one answer, also when the cache goes away first.
    std::vector<Request> pending = std::move(_failedRequests);
    for (auto& [path, requests] : _inFlight)
        for (Request& r : requests) pending.push_back(std::move(r));
    _inFlight.clear();
    for (Request& r : pending)
        if (r.onFailure) r.onFailure();
    removeAllTextures();  // drops the decodes ahead too
}

// ---------------------------------------------------------------- keys and look-ups

std::string TextureCache::keyFor(const std::string& key) const {
    if (_textures.count(key)) return key;
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
    return fullPath.empty() ? key : fullPath;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second;
}

Texture2D* TextureCache::findTextureThreadSafe(const std::string& key) const {
    {
        std::shared_lock lock(_texturesMutex);
        auto it = _textures.find(key);
        if (it != _textures.end()) return it->second;
    }
    // Resolving touches only FileUtils, which is thread-safe; do it outside the lock.
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(key);
    if (fullPath.empty()) return nullptr;
    std::shared_lock lock(_texturesMutex);
    auto it = _textures.find(fullPath);
    return it == _textures.end() ? nullptr : it->second;
}

size_t TextureCache::getTextureCount() const { return _textures.size(); }

void TextureCache::insert(const std::string& key, Texture2D* texture) {
    std::unique_lock lock(_texturesMutex);
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        if (it->second != texture) it->second->release();
        it->second = texture;
    } else {
        _textures.emplace(key, texture);
    }
}

// ---------------------------------------------------------------- synchronous loads

Texture2D* TextureCache::addImage(const std::string& path) {
    // Most calls find their texture cached (every sprite of a screen asks): the name is resolved
    // into room kept for the purpose, so a hit makes no string.
    if (!FileUtils::getInstance()->fullPathForFilename(std::string_view(path), _resolvedPath)) {
        ENGINE_LOG("image file \"%s\" not found", path.c_str());
        return nullptr;
    }
    auto it = _textures.find(_resolvedPath);
    if (it != _textures.end()) return it->second;
    const std::string fullPath = _resolvedPath;

    Texture2D* texture = nullptr;
    Image* ahead = takeFinishedAhead(fullPath);
    // A decode ahead is premultiplied: of no use to a load that must keep straight alpha.
    if (ahead && ahead->hasPremultipliedAlpha() && !Image::isPNGPremultipliedAlphaEnabled()) {
        ahead->release();
        ahead = nullptr;
    }
    if (ahead) {
        texture = newTextureFromImage(ahead, fullPath);
        ahead->release();
    } else {
        auto* image = new (std::nothrow) Image();
        if (image && image->initWithImageFile(fullPath)) texture = newTextureFromImage(image, fullPath);
        if (image) image->release();
    }
    if (!texture) {
        ENGINE_LOG("cannot load texture \"%s\"", path.c_str());
        return nullptr;
    }
    insert(fullPath, texture);
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty()) return nullptr;
    Texture2D* texture = newTextureFromImage(image, key);
    if (!texture) return nullptr;
    insert(key, texture);
    return texture;
}

// ---------------------------------------------------------------- asynchronous loads

void TextureCache::addImageAsync(const std::string& path, SuccessCallback onSuccess, FailureCallback onFailure) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        ENGINE_LOG("image file \"%s\" not found", path.c_str());
        _failedRequests.push_back({std::move(onSuccess), std::move(onFailure)});
        return;
    }
    auto cached = _textures.find(fullPath);
    if (cached != _textures.end()) {
        if (onSuccess) onSuccess(cached->second);
        return;
    }
    auto joined = _inFlight.find(fullPath);
    if (joined != _inFlight.end()) {
        joined->second.push_back({std::move(onSuccess), std::move(onFailure)});
        return;
    }
    _inFlight[fullPath].push_back({std::move(onSuccess), std::move(onFailure)});
    const uint64_t sequence = _nextSequence++;
    bool wake = false;
    {
        std::lock_guard lock(_queueMutex);
        auto ahead = _ahead.find(fullPath);
        if (ahead == _ahead.end()) {
            wake = queueDecode({sequence, fullPath});
        } else if (ahead->second.finished) {
            // Decoded ahead: delivered by the next pump, like a decode of its own.
            _undelivered.emplace(sequence, Decoded{fullPath, ahead->second.image});
            _ahead.erase(ahead);
        } else {
            // Being decoded ahead: the loader hands it over under this request's number.
            ahead->second.claimed = true;
            ahead->second.sequence = sequence;
        }
    }
    if (wake) _queueCondition.notify_one();
}

void TextureCache::prefetchImage(const std::string& path) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty() || _textures.count(fullPath) || _inFlight.count(fullPath)) return;
    bool wake = false;
    {
        std::lock_guard lock(_queueMutex);
        if (_ahead.size() >= kMaxDecodedAhead || !_ahead.try_emplace(fullPath).second) return;
        wake = queueDecode({0, std::move(fullPath), true});
    }
    if (wake) _queueCondition.notify_one();
}

bool TextureCache::queueDecode(Decode job) {
    _decodeQueue.push_back(std::move(job));
    if (_loaders.empty()) {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
        _stopLoaders = false;
        for (unsigned i = 0; i < count; ++i) _loaders.emplace_back([this] { loaderLoop(); });
    }
    // A busy loader takes the job when it finishes its own; waking a thread may cost this one its
    // processor, so only an idle loader is woken.
    return _idleLoaders > 0;
}

void TextureCache::finishDecode(Decode& job, Image* image) {
    if (job.ahead) {
        auto it = _ahead.find(job.fullPath);
        // Dropped meanwhile, or already filled by a second decode of the file after a drop.
        if (it == _ahead.end() || it->second.finished) {
            if (image) image->release();
            return;
        }
        if (!it->second.claimed) {
            it->second.finished = true;
            it->second.image = image;
            return;
        }
        job.sequence = it->second.sequence;
        _ahead.erase(it);
    }
    _decoded.push_back({job.sequence, {std::move(job.fullPath), image}});
}

Image* TextureCache::takeFinishedAhead(const std::string& fullPath) {
    std::lock_guard lock(_queueMutex);
    auto it = _ahead.find(fullPath);
    if (it == _ahead.end() || it->second.claimed) return nullptr;
    // Unfinished, it is dropped: the texture is made now, so nobody will claim it.
    Image* image = it->second.finished ? it->second.image : nullptr;
    _ahead.erase(it);
    return image;
}

void TextureCache::dropUnclaimedAhead() {
    std::lock_guard lock(_queueMutex);
    for (auto it = _ahead.begin(); it != _ahead.end();) {
        if (it->second.claimed) {
            ++it;
            continue;
        }
        if (it->second.image) it->second.image->release();
        it = _ahead.erase(it);
    }
}

Image* TextureCache::decodeFile(const std::string& fullPath) {
    std::unique_ptr<uint8_t[]> bytes;
    const int64_t size = FileUtils::getInstance()->readFile(fullPath, [&bytes](size_t capacity) {
        bytes.reset(new (std::nothrow) uint8_t[capacity]);  // not zero-filled: the read fills it
        return bytes.get();
    });
    auto* image = new (std::nothrow) Image();
    if (image && !(size > 0 && image->initWithImageData(bytes.get(), static_cast<size_t>(size), true))) {
        logFormat(LogPriority::Debug, "engine", "TextureCache: cannot decode \"%s\"", fullPath.c_str());
        image->release();
        image = nullptr;
    }
    return image;
}

void TextureCache::loaderLoop() {
    for (;;) {
        Decode job;
        {
            std::unique_lock lock(_queueMutex);
            ++_idleLoaders;
            _queueCondition.wait(lock, [this] { return _stopLoaders || !_decodeQueue.empty(); });
            --_idleLoaders;
            if (_stopLoaders) return;
            job = std::move(_decodeQueue.front());
            _decodeQueue.pop_front();
            ++_busyLoaders;
        }
        Image* image = decodeFile(job.fullPath);
        std::lock_guard lock(_queueMutex);
        finishDecode(job, image);
        --_busyLoaders;
        _idleCondition.notify_all();
    }
}

void TextureCache::waitForLoaders() {
    std::unique_lock lock(_queueMutex);
    _idleCondition.wait(lock, [this] { return _loaders.empty() || (_decodeQueue.empty() && _busyLoaders == 0); });
}

void TextureCache::stopLoaders() {
    {
        std::lock_guard lock(_queueMutex);
        _stopLoaders = true;
    }
    _queueCondition.notify_all();
    for (std::thread& loader : _loaders) loader.join();
    _loaders.clear();
    // Paths never decoded fail like the others.
    std::lock_guard lock(_queueMutex);
    for (Decode& job : _decodeQueue) finishDecode(job, nullptr);
    _decodeQueue.clear();
}

void TextureCache::pumpAsyncResults() {
    std::vector<Request> failed = std::move(_failedRequests);
    _failedRequests.clear();
    for (Request& r : failed)
        if (r.onFailure) r.onFailure();

    {
        // Never waits for a loader: on a busy device a blocked main thread may not run again for
        // milliseconds. Decodes handed over while a loader holds the lock go next frame.
        // A run with a fixed count of uploads wants every handed-over decode, so it waits.
        std::unique_lock lock(_queueMutex, std::defer_lock);
        if (_uploadsPerPump > 0)
            lock.lock();
        else
            lock.try_lock();
        if (lock.owns_lock()) {
            for (auto& [sequence, d] : _decoded) _undelivered.emplace(sequence, std::move(d));
            _decoded.clear();
        }
    }
    // In request order: a decode that finished early waits for the ones asked before it. Each
    // texture costs an upload on this thread, so once the frame's share is spent the rest wait
    // for the next frame; at least one goes every frame.
    const auto start = std::chrono::steady_clock::now();
    unsigned uploads = 0;
    for (;;) {
        auto next = _undelivered.begin();
        if (next == _undelivered.end() || next->first != _nextDelivery) break;
        Decoded d = std::move(next->second);
        _undelivered.erase(next);
        ++_nextDelivery;
        deliver(d);
        ++uploads;
        if (_uploadsPerPump > 0 ? uploads >= _uploadsPerPump
                                : std::chrono::steady_clock::now() - start >= kUploadBudgetPerFrame)
            break;
    }
}

void TextureCache::deliver(Decoded& d) {
    std::vector<Request> requests;
    auto it = _inFlight.find(d.fullPath);
    if (it != _inFlight.end()) {
        requests = std::move(it->second);
        _inFlight.erase(it);
    }
    Texture2D* texture = nullptr;
    if (d.image) {
        auto cached = _textures.find(d.fullPath);  // a synchronous load may have come first
        if (cached != _textures.end()) {
            texture = cached->second;
        } else if ((texture = newTextureFromImage(d.image, d.fullPath)) != nullptr) {
            insert(d.fullPath, texture);
        }
        d.image->release();
    }
    // Held across the callbacks: one of them may remove it from the cache.
    if (texture) texture->retain();
    for (Request& r : requests) {
        if (texture) {
            if (r.onSuccess) r.onSuccess(texture);
        } else if (r.onFailure) {
            r.onFailure();
        }
    }
    if (texture) texture->release();
}

// ---------------------------------------------------------------- removal

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    std::unique_lock lock(_texturesMutex);
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    std::string k = keyFor(key);
    std::unique_lock lock(_texturesMutex);
    auto it = _textures.find(k);
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeUnusedTextures() {
    dropUnclaimedAhead();
    std::unique_lock lock(_texturesMutex);
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    dropUnclaimedAhead();
    std::unique_lock lock(_texturesMutex);
    for (auto& [key, texture] : _textures) texture->release();
    _textures.clear();
}

}  // namespace engine
