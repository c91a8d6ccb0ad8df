#pragma once
// File access for the whole program. Relative names are resolved against the search paths in
// order (the language folder sits in front), and the answer is cached. Every member is
// thread-safe: the preloader's workers read and resolve files while the main thread plays.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Folder relative search paths are taken from; by default the asset pack ("assets/" beside
    // the working folder, or $CLINIC_ASSETS).
    void setResourceRoot(const std::string& root);
    std::string getResourceRoot() const;

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;
    void purgeCachedEntries();

    // The full path of an existing file or folder, or "" when nothing matches. The name is first
    // normalised lexically ("./a//b/../c" is "a/c"), so every spelling of a file gives one answer.
    std::string fullPathForFilename(const std::string& filename) const;
    // The same into a string the caller keeps (cleared when nothing matches; true on a match): a
    // caller resolving many names reuses its room instead of making a string for each.
    bool fullPathForFilename(std::string_view filename, std::string& full) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    // The folder part of a path, ending with "/"; "" for a bare name.
    static std::string folderOf(const std::string& path) {
        size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    // Whole-file reads; empty on a missing file (ok, when given, tells the two empties apart).
    std::vector<uint8_t> getDataFromFile(const std::string& filename, bool* ok = nullptr) const;
    std::string getStringFromFile(const std::string& filename, bool* ok = nullptr) const;
    // The same read into memory the caller provides, for readers that take the bytes as they
    // are (parsers, decoders): room(size) is asked once for space for the file's size bytes and
    // returns it (null refuses); the read fills it, so it need not be initialised. Returns how
    // many of the bytes the data filter kept (from the start), or -1 when the file is missing or
    // cannot be read.
    int64_t readFile(const std::string& filename, const std::function<uint8_t*(size_t size)>& room) const;
    int64_t getFileSize(const std::string& filename) const;

    // A step every whole-file read passes its bytes through before returning them (the asset
    // unscrambler uses it): it may change them in place and returns how many it keeps (at most
    // size). It runs on the reading thread, so it must be thread-safe; null, the default, returns
    // the bytes as stored.
    using DataFilter = std::function<size_t(uint8_t* data, size_t size)>;
    void setDataFilter(DataFilter filter);

    // Writes go to the exact path given (no search); parent folders must exist.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    // Writes to a temporary file beside the target, syncs it, then renames it over the target, so
    // a reader sees the old content or the new, never half of one.
    bool writeFileAtomically(const std::string& data, const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    bool createDirectory(const std::string& fullPath) const;

    // Folder for the app's own files (settings, saved pictures); ends with "/", created on demand.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);
    // Folder for temporary files; ends with "/", created on demand.
    std::string getTemporaryPath() const;
    void setTemporaryPath(const std::string& path);

private:
    FileUtils();
    std::string resolveLocked(const std::string& filename) const;

    mutable std::shared_mutex _mutex;
    std::string _resourceRoot;
    std::vector<std::string> _searchPaths;  // each absolute, ending in "/"
    // Name as normalised -> full path, found by string_view: a look-up copies no name.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> _cache;
    mutable std::mutex _cacheMutex;
    std::shared_ptr<const DataFilter> _dataFilter;  // under _mutex; callers copy the pointer
    std::string _writablePath;
    std::string _temporaryPath;
};

}  // namespace engine
