#include "engine/renderer/TextureCache.h"

#include <algorithm>
#include <chrono>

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
    removeAllTextures();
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
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        ENGINE_LOG("image file \"%s\" not found", path.c_str());
        return nullptr;
    }
    auto it = _textures.find(fullPath);
    if (it != _textures.end()) return it->second;

    auto* image = new (std::nothrow) Image();
    Texture2D* texture = nullptr;
    if (image && image->initWithImageFile(fullPath)) texture = newTextureFromImage(image, fullPath);
    if (image) image->release();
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
    bool wake = false;
    {
        std::lock_guard lock(_queueMutex);
        _decodeQueue.push_back({_nextSequence++, fullPath});
        // A busy loader takes the job when it finishes its own; waking a thread may cost this
        // one its processor, so only an idle loader is woken.
        wake = _idleLoaders > 0;
        if (_loaders.empty()) {
            const unsigned cores = std::thread::hardware_concurrency();
            const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
            _stopLoaders = false;
            for (unsigned i = 0; i < count; ++i) _loaders.emplace_back([this] { loaderLoop(); });
        }
    }
    if (wake) _queueCondition.notify_one();
}

Image* TextureCache::decodeFile(const std::string& fullPath) {
    bool ok = false;
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(fullPath, &ok);
    auto* image = new (std::nothrow) Image();
    if (image && !(ok && image->initWithImageData(bytes.data(), bytes.size(), true))) {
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
        _decoded.push_back({job.sequence, {std::move(job.fullPath), image}});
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
    for (Decode& job : _decodeQueue) _decoded.push_back({job.sequence, {std::move(job.fullPath), nullptr}});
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
    std::unique_lock lock(_texturesMutex);
    for (auto& [key, texture] : _textures) texture->release();
    _textures.clear();
}

}  // namespace engine
