#include "toolkit/QXLayerJsonPreload.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scheduler/Scheduler.h"
#include "toolkit/QXSkeletonDataCache.h"

using namespace engine;

namespace {

constexpr const char* kLogTag = "QXLayerJsonPreload";

QXLayerJsonPreload* s_instance = nullptr;
// Numbers every picture pass, across instances, so that a late callback of a pass that was
// dropped (destroyInstance) is recognised and ignored.
unsigned long long s_loadSerialCounter = 0;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }

void postEvent(const char* name, void* userData) {
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, userData);
}

// The name a layout is known by when looking for cycles: its full path when it resolves.
std::string layoutKey(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? file : full;
}

}  // namespace

// ---------------------------------------------------------------- records

PreloadInfo::PreloadInfo(std::string file_, std::string atlasFile_, void* userData_, PreloadCallback callback_)
    : file(std::move(file_)), atlasFile(std::move(atlasFile_)), userData(userData_), callback(std::move(callback_)) {}

PreloadInfo::~PreloadInfo() = default;

PreloadJsonResourceInfo::PreloadJsonResourceInfo() = default;
PreloadJsonResourceInfo::~PreloadJsonResourceInfo() = default;

void PreloadJsonResourceInfo::addImage(const std::string& path) {
    if (path.empty() || images.count(path)) return;
    if (FileUtils::getInstance()->isFileExist(path)) images.insert(path);
}

// ---------------------------------------------------------------- life

QXLayerJsonPreload* QXLayerJsonPreload::getInstance() {
    if (!s_instance) {
        s_instance = new QXLayerJsonPreload();
        s_instance->init();
    }
    return s_instance;
}

void QXLayerJsonPreload::destroyInstance() {
    if (!s_instance) return;
    QXLayerJsonPreload* instance = s_instance;
    s_instance = nullptr;
    instance->release();
}

QXLayerJsonPreload::QXLayerJsonPreload() = default;

bool QXLayerJsonPreload::init() {
    for (auto& worker : _workers) worker = std::thread([this] { parseJsonThreadRun(); });
    // Results become the main thread's at the start of a frame only, never halfway through it,
    // so when a request's result is taken does not depend on how fast a worker was.
    _frameService = Director::getInstance()->addFrameService([this](float) { takeHandedBackResults(); });
    return true;
}

void QXLayerJsonPreload::takeHandedBackResults() {
    std::lock_guard lock(_resultMutex);
    _frameResults.merge(_results);
}

QXLayerJsonPreload::~QXLayerJsonPreload() {
    {
        std::lock_guard lock(_requestMutex);
        _stopping = true;
    }
    _requestCondition.notify_all();
    // A worker finishes the request in hand (a file read, a skeleton build) before it stops.
    for (auto& worker : _workers)
        if (worker.joinable()) worker.join();
    if (_frameService >= 0) Director::getInstance()->removeFrameService(_frameService);
    // Queued requests, results and the pass in flight go with their records; picture callbacks
    // still to come find another instance (or none) and do nothing.
    scheduler()->unscheduleAllForTarget(this);
}

// ---------------------------------------------------------------- requests (main thread)

void QXLayerJsonPreload::asyncPreload(const std::string& file, void* userData, PreloadCallback callback) {
    postEvent(kStartNotification, userData);
    queueRequest(std::make_unique<PreloadInfo>(file, std::string(), userData, std::move(callback)));
}

void QXLayerJsonPreload::asyncPreloadSpine(const std::string& jsonFile, const std::string& atlasFile, void* userData,
                                           PreloadCallback callback) {
    postEvent(kStartNotification, userData);
    queueRequest(std::make_unique<PreloadInfo>(jsonFile, atlasFile, userData, std::move(callback)));
}

void QXLayerJsonPreload::queueRequest(std::unique_ptr<PreloadInfo> request) {
    {
        // Appending and notifying under the mutex the workers test the queue with: a worker is
        // either before its check (and sees the request) or already waiting (and is woken).
        std::lock_guard lock(_requestMutex);
        request->sequence = _nextSequence++;
        _requests.push_back(std::move(request));
        _requestCondition.notify_one();
    }
    ++_taskCount;
    // Every frame while tasks are pending; scheduling it again when it runs is a no-op.
    scheduler()->schedule(schedule_selector(QXLayerJsonPreload::onCheckPreloadTimer), this, 0, false);
}

size_t QXLayerJsonPreload::getWaitingResultCount() const {
    std::lock_guard lock(_resultMutex);
    return _results.size() + _frameResults.size();
}

// ---------------------------------------------------------------- workers

void QXLayerJsonPreload::parseJsonThreadRun() {
    for (;;) {
        std::unique_ptr<PreloadInfo> request;
        {
            std::unique_lock lock(_requestMutex);
            _requestCondition.wait(lock, [this] { return _stopping || !_requests.empty(); });
            if (_stopping) return;
            request = std::move(_requests.front());
            _requests.pop_front();
            ++_busyWorkers;
        }
        const uint64_t sequence = request->sequence;
        std::unique_ptr<PreloadJsonResourceInfo> result = processRequest(std::move(request));
        result->sequence = sequence;
        {
            std::lock_guard lock(_resultMutex);
            _results.emplace(sequence, std::move(result));
        }
        std::lock_guard lock(_requestMutex);
        --_busyWorkers;
        _idleCondition.notify_all();
    }
}

void QXLayerJsonPreload::waitForWorkers() {
    std::unique_lock lock(_requestMutex);
    _idleCondition.wait(lock, [this] { return _stopping || (_requests.empty() && _busyWorkers == 0); });
}

std::unique_ptr<PreloadJsonResourceInfo> QXLayerJsonPreload::processRequest(std::unique_ptr<PreloadInfo> request) {
    if (request->resourceInfo) {
        // Skeleton pass: every picture of the layout, atlas pages included, is cached by now, so
        // building the atlases only looks their textures up.
        std::unique_ptr<PreloadJsonResourceInfo> info = std::move(request->resourceInfo);
        for (const auto& [jsonPath, atlasPath] : info->skeletons)
            QXSkeletonDataCache::getInstance()->addSkeletonData(jsonPath, atlasPath);
        info->skeletonsBuilt = true;
        return info;
    }
    auto info = std::make_unique<PreloadJsonResourceInfo>();
    info->request = std::move(request);
    const PreloadInfo& req = *info->request;
    if (!req.atlasFile.empty()) {
        parseAtlasFile(req.atlasFile, *info);
        info->skeletons.emplace(req.file, req.atlasFile);
    } else {
        parseLayoutFile(req.file, *info);
    }
    return info;
}

// ---------------------------------------------------------------- main thread

void QXLayerJsonPreload::onCheckPreloadTimer(float) {
    // One result's pictures at a time.
    if (!_loading) takeNextResult();
    decodeAhead();
}

void QXLayerJsonPreload::decodeAhead() {
    _nextDecodedAhead = std::max(_nextDecodedAhead, _nextResult);
    while (_nextDecodedAhead < _nextResult + kResultsDecodedAhead) {
        const PreloadJsonResourceInfo* result = nullptr;
        {
            std::lock_guard lock(_resultMutex);
            auto next = _frameResults.find(_nextDecodedAhead);
            if (next == _frameResults.end()) return;  // not parsed yet: the next frame looks again
            result = next->second.get();
        }
        // Only this thread takes results out of _frameResults, so the record stays put. A skeleton
        // pass names pictures that are cached already.
        if (!result->skeletonsBuilt)
            for (const std::string& image : result->images) TextureCache::getInstance()->prefetchImage(image);
        ++_nextDecodedAhead;
    }
}

void QXLayerJsonPreload::takeNextResult() {
    std::unique_ptr<PreloadJsonResourceInfo> result;
    {
        std::lock_guard lock(_resultMutex);
        auto next = _frameResults.find(_nextResult);
        if (next == _frameResults.end()) return;
        result = std::move(next->second);
        _frameResults.erase(next);
        ++_nextResult;
    }
    requestNestedLayouts(*result);

    if (result->skeletonsBuilt) {
        doCallback(std::move(result));
    } else {
        _loading = true;
        _loadedImageCount = 0;
        _loadSerial = ++s_loadSerialCounter;
        _currentResult = std::move(result);
        const unsigned long long serial = _loadSerial;
        auto onLoaded = [this, serial] {
            if (s_instance == this && _loadSerial == serial) onAsyncLoadImage();
        };
        if (_currentResult->images.empty()) {
            onAsyncLoadImage();
        } else {
            // A cached picture reports at once, inside this loop; the pass only completes from the
            // scheduler, so the set stays intact while it is walked.
            TextureCache* textures = TextureCache::getInstance();
            for (const std::string& image : _currentResult->images)
                textures->addImageAsync(image, [onLoaded](Texture2D*) { onLoaded(); }, onLoaded);
        }
    }

    if (--_taskCount == 0) scheduler()->unschedule(schedule_selector(QXLayerJsonPreload::onCheckPreloadTimer), this);
}

void QXLayerJsonPreload::requestNestedLayouts(PreloadJsonResourceInfo& result) {
    if (result.nestedLayouts.empty()) return;
    const PreloadInfo& outer = *result.request;
    std::vector<std::string> chain = outer.outerLayouts;
    chain.push_back(layoutKey(outer.file));
    for (const std::string& nested : result.nestedLayouts) {
        if (std::find(chain.begin(), chain.end(), layoutKey(nested)) != chain.end()) {
            logFormat(LogPriority::Debug, kLogTag, "nested layout %s includes itself (in %s); not preloaded again",
                      nested.c_str(), outer.file.c_str());
            continue;
        }
        postEvent(kStartNotification, nullptr);
        auto request = std::make_unique<PreloadInfo>(nested, std::string(), nullptr, PreloadCallback());
        request->outerLayouts = chain;
        queueRequest(std::move(request));
    }
    result.nestedLayouts.clear();
}

void QXLayerJsonPreload::onAsyncLoadImage() {
    ++_loadedImageCount;
    // ">=": a result without pictures is reported once, by hand, and must complete too.
    if (_loadedImageCount >= static_cast<int>(_currentResult->images.size()))
        scheduler()->schedule(schedule_selector(QXLayerJsonPreload::onAsyncLoadImageAllCompleted), this, 0, 0, 0,
                              false);
}

void QXLayerJsonPreload::onAsyncLoadImageAllCompleted(float) {
    std::unique_ptr<PreloadJsonResourceInfo> result = std::move(_currentResult);
    _loading = false;
    if (!result) return;
    if (!result->skeletons.empty()) {
        // The skeleton pass; its start event was the layout's own.
        auto pass = std::make_unique<PreloadInfo>(result->request->file, std::string(), nullptr, PreloadCallback());
        pass->resourceInfo = std::move(result);
        queueRequest(std::move(pass));
    } else {
        doCallback(std::move(result));
    }
}

void QXLayerJsonPreload::doCallback(std::unique_ptr<PreloadJsonResourceInfo> result) {
    const PreloadInfo& request = *result->request;
    if (request.callback) request.callback(request.file, request.userData);
    postEvent(kCompleteNotification, request.userData);
}
