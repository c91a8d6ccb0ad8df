/*
 * Maps a JSON path to a parsed skeleton and owns one reference per entry. A request looks in the
 * map under the mutex and, on a miss, builds atlas, loader and data in that order without the
 * lock, then locks again to store the result. Removal takes the pointer out of the map and gives
 * the reference back, so data that nodes still hold outlives its entry. The asynchronous form
 * stores nothing itself but passes the pair to the preloader.
 */
#include "toolkit/QXSkeletonDataCache.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/AttachmentLoader.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonTextureLoader.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonData.h"

using namespace engine::skeleton;

namespace {

constexpr const char* kLogTag = "QXUtils";

}  // namespace

QXSkeletonDataCache* QXSkeletonDataCache::getInstance() {
    // Never destroyed: workers may still use it while the process exits.
    static QXSkeletonDataCache* instance = new QXSkeletonDataCache();
    return instance;
}

QXSkeletonDataCache::~QXSkeletonDataCache() { removeAllSkeletonData(); }

QXSkeletonData* QXSkeletonDataCache::getSkeletonData(const std::string& jsonPath) {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(jsonPath);
    return it == _entries.end() ? nullptr : it->second;
}

QXSkeletonData* QXSkeletonDataCache::addSkeletonData(const std::string& jsonPath, const std::string& atlasPath) {
    // The lookup locks _mutex itself, and std::mutex is not recursive, so this must not run with
    // the lock already held.
    if (QXSkeletonData* cached = getSkeletonData(jsonPath)) return cached;

    // Built without the lock: parsing is slow and other threads may use the cache meanwhile.
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasPath, TextureCacheAtlasLoader::getShared());
    if (!atlas) {
        engine::logFormat(engine::LogPriority::Debug, kLogTag, "create spine atlas failed: %s, %s", jsonPath.c_str(),
                          atlasPath.c_str());
        return nullptr;
    }
    auto loader = std::make_unique<AtlasAttachmentLoader>(*atlas);
    std::unique_ptr<SkeletonData> data;
    {
        // The reader works through the loader, so this block ends its life before the loader is
        // reset or moved.
        SkeletonJson reader(*loader);
        reader.setScale(1);
        data = reader.readSkeletonDataFile(jsonPath);
        // An error text is only logged; whether the call fails depends on data being null below.
        if (!reader.getError().empty())
            engine::logFormat(engine::LogPriority::Debug, kLogTag, "create spine read skeleton data file error: %s, %s, %s",
                              reader.getError().c_str(), jsonPath.c_str(), atlasPath.c_str());
    }
    if (!data) {
        loader.reset();
        atlas.reset();
        engine::logFormat(engine::LogPriority::Debug, kLogTag, "create spine data failed: %s, %s", jsonPath.c_str(),
                          atlasPath.c_str());
        return nullptr;
    }
    QXSkeletonData* built = QXSkeletonData::create(std::move(data), std::move(atlas), std::move(loader));
    if (!built) return nullptr;

    QXSkeletonData* stored = nullptr;
    {
        std::lock_guard lock(_mutex);
        // try_emplace leaves an existing entry untouched. If threads A and B both miss and A
        // stores first, B gets A's pointer here, drops its own copy from one reference to zero and
        // returns A's.
        auto [it, inserted] = _entries.try_emplace(jsonPath, built);
        stored = it->second;
    }
    // Another thread stored this key first: nodes may already use its data, so it stays, and
    // this copy (never shared) goes.
    if (stored != built) built->release();
    return stored;
}

void QXSkeletonDataCache::addSkeletonDataAsync(const std::string& jsonPath, const std::string& atlasPath,
                                               void* userData, AsyncCallback callback) {
    QXLayerJsonPreload::getInstance()->asyncPreloadSpine(
        jsonPath, atlasPath, userData, [jsonPath, atlasPath, callback](const std::string&, void* data) {
            if (callback) callback(jsonPath, atlasPath, data);
        });
}

void QXSkeletonDataCache::removeUnusedSkeletonData() {
    std::lock_guard lock(_mutex);
    for (auto it = _entries.begin(); it != _entries.end();) {
        // A count of 1 is the cache's own reference. With one node using the data the count is 2
        // and the entry stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void QXSkeletonDataCache::removeSkeletonData(const std::string& jsonPath) {
    QXSkeletonData* removed = nullptr;
    {
        std::lock_guard lock(_mutex);
        auto it = _entries.find(jsonPath);
        if (it == _entries.end()) return;
        removed = it->second;
        _entries.erase(it);
    }
    // Released after unlocking, so disposal does not hold up other threads. Nodes may still hold
    // the data; adding the path again then parses a second, separate copy.
    removed->release();
}

void QXSkeletonDataCache::removeAllSkeletonData() {
    std::map<std::string, QXSkeletonData*> removed;
    {
        std::lock_guard lock(_mutex);
        removed.swap(_entries);
    }
    for (auto& [path, data] : removed) data->release();
}
