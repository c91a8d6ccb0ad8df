#pragma once
// The process-wide cache of parsed skeletons, keyed by the skeleton JSON path exactly as given
// (two spellings of one file are two entries). The cache holds one reference to each
// QXSkeletonData; nodes made from one take their own, so removeUnusedSkeletonData drops exactly
// the entries no node uses.
//
// Threads: every member is thread-safe. One mutex guards the map; building (file reads, parsing)
// runs outside it, so two threads may build the same skeleton at once: the first to store it
// wins, and the other disposes its copy and returns the stored one. Building on a worker needs
// the atlas page pictures already in the texture cache (the preloader loads them first); a
// worker never creates a texture either way. Reference counts of the entries change only on the
// main thread: removals, and nodes taking and dropping data, happen there, so a pointer a worker
// gets back must not be kept.
#include <functional>
#include <map>
#include <mutex>
#include <string>

class QXSkeletonData;

class QXSkeletonDataCache {
public:
    using AsyncCallback = std::function<void(const std::string& jsonPath, const std::string& atlasPath, void* userData)>;

    // Created on first use, from any thread; lives for the whole run.
    static QXSkeletonDataCache* getInstance();
    virtual ~QXSkeletonDataCache();

    // The cached data, or null.
    QXSkeletonData* getSkeletonData(const std::string& jsonPath);
    // The cached data, else built from the two files, stored and returned; null (logged under
    // "QXUtils") when it cannot be built, leaving the cache unchanged. The cache holds the only
    // reference to what it returns.
    QXSkeletonData* addSkeletonData(const std::string& jsonPath, const std::string& atlasPath);

    // Main thread. Hands the pair to the background preloader (its atlas pages are loaded, then
    // the data is built on a worker) and calls the callback, when not empty, on the main thread
    // once that is done, whether or not the data could be built.
    void addSkeletonDataAsync(const std::string& jsonPath, const std::string& atlasPath, void* userData,
                              AsyncCallback callback);

    // Main thread. Releases and removes every entry only the cache holds.
    void removeUnusedSkeletonData();
    // Main thread. Release and remove one entry, or all.
    void removeSkeletonData(const std::string& jsonPath);
    void removeAllSkeletonData();

protected:
    QXSkeletonDataCache() = default;

private:
    std::mutex _mutex;
    std::map<std::string, QXSkeletonData*> _entries;  // one reference held per value
};
