/*
 * Resolves names to full paths, reads whole files, and writes, renames and removes files. A read
 * goes from name to full path by way of the cache or the search paths, then into the caller's
 * memory and through the data filter. _mutex guards the paths and the filter, _cacheMutex the
 * cache; where both are needed, _mutex is taken first.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// An empty path stays empty instead of turning into "/", the file system root.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

// "./ui/star.png", "ui//star.png" and "ui/../ui/star.png" name one file: one spelling for the
// cache, and so for every cache keyed by full paths (textures). Lexical only: no file is read.
// In that one spelling already: no segment is "." or "..", and no slash is doubled (one at the
// start or the end is part of the spelling). One pass, as every look-up asks.
bool isLexicallyNormal(std::string_view p) {
    size_t segment = 0;  // where the current segment starts
    // i runs one past the last character so that the final segment is checked too. "ui//a" fails
    // at i = 3, where the segment starting at 3 is empty; "/ui/" passes, as its empty segments lie
    // at the start and the end.
    for (size_t i = 0; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        const std::string_view s = p.substr(segment, i - segment);
        if (s == "." || s == ".." || (s.empty() && segment != 0 && i != p.size())) return false;
        segment = i + 1;
    }
    return true;
}

std::string lexicallyNormal(const std::string& name) {
    return isLexicallyNormal(name) ? name : fs::path(name).lexically_normal().string();
}

bool pathExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    std::error_code ec;
    std::string cwd = fs::current_path(ec).string();
    _resourceRoot = withSlash(envOr("CLINIC_ASSETS", cwd + "/assets"));
    _searchPaths = {_resourceRoot};
    std::string home = envOr("HOME", "/tmp");
    _writablePath = withSlash(envOr("CLINIC_WRITABLE_DIR", home + "/.local/share/clinic"));
    // Needs _writablePath set just above, slash included: a HOME of "/home/u" and no overrides
    // give "/home/u/.local/share/clinic/tmp/".
    _temporaryPath = withSlash(envOr("CLINIC_TEMP_DIR", _writablePath + "tmp"));
}

void FileUtils::setResourceRoot(const std::string& root) {
    {
        std::unique_lock lock(_mutex);
        // The old root is copied before it is overwritten. Its closing slash limits the match to
        // whole folder names: going from "/pack/" to "/new/" turns "/pack/fr/" into "/new/fr/" and
        // leaves "/pack2/" alone.
        std::string old = _resourceRoot;
        _resourceRoot = withSlash(root);
        // Search paths that were relative to the old root move with it.
        for (auto& p : _searchPaths)
            if (p.compare(0, old.size(), old) == 0) p = _resourceRoot + p.substr(old.size());
        purgeCachedEntries();
    }
}

std::string FileUtils::getResourceRoot() const {
    std::shared_lock lock(_mutex);
    return _resourceRoot;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    {
        std::unique_lock lock(_mutex);
        // With the root "/pack/", the list {"fr", "/x"} becomes "/pack/fr/", "/x/", "/pack/". A
        // root the caller listed keeps its place.
        _searchPaths.clear();
        for (const auto& p : paths) {
            std::string full = isAbsolutePath(p) ? withSlash(p) : withSlash(_resourceRoot + p);
            if (p.empty()) full = _resourceRoot;
            _searchPaths.push_back(full);
        }
        // The root itself stays the last resort, as on the device.
        bool hasRoot = false;
        for (const auto& p : _searchPaths) hasRoot = hasRoot || p == _resourceRoot;
        if (!hasRoot) _searchPaths.push_back(_resourceRoot);
        purgeCachedEntries();
    }
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    {
        std::unique_lock lock(_mutex);
        std::string full = isAbsolutePath(path) ? withSlash(path) : withSlash(_resourceRoot + path);
        // A path already present keeps its position, even when front is true.
        for (const auto& p : _searchPaths)
            if (p == full) return;
        if (front)
            _searchPaths.insert(_searchPaths.begin(), full);
        else
            _searchPaths.push_back(full);
        purgeCachedEntries();
    }
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::shared_lock lock(_mutex);
    return _searchPaths;
}

// Takes only _cacheMutex, so the search path setters can call it while they hold _mutex.
void FileUtils::purgeCachedEntries() {
    std::lock_guard lock(_cacheMutex);
    _cache.clear();
}

// The caller must hold _mutex, at least shared, and pass a name already normalised, since an
// absolute one is returned as it stands. The first folder with a match wins, and folders count as
// matches.
std::string FileUtils::resolveLocked(const std::string& filename) const {
    if (isAbsolutePath(filename)) return pathExists(filename) ? filename : std::string();
    for (const auto& dir : _searchPaths) {
        std::string candidate = dir + filename;
        if (pathExists(candidate)) return lexicallyNormal(candidate);  // a search path may hold ".."
    }
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string full;
    fullPathForFilename(std::string_view(name), full);
    return full;
}

// name must not view full's own characters, as full is cleared before name is read.
bool FileUtils::fullPathForFilename(std::string_view name, std::string& full) const {
    full.clear();
    if (name.empty()) return false;
    // Names are nearly always in their one spelling already: those are looked up as they stand.
    std::string normalised;
    if (!isLexicallyNormal(name)) normalised = fs::path(name).lexically_normal().string();
    // lexically_normal never turns a non-empty name into an empty one ("a/.." gives "."), so empty
    // here means no rewriting was needed.
    const std::string_view filename = normalised.empty() ? name : std::string_view(normalised);
    // The search paths stay locked until the answer is cached: a change of paths waits for it and
    // then purges, so no answer found with the old paths outlives the change.
    std::shared_lock pathsLock(_mutex);
    {
        std::lock_guard lock(_cacheMutex);
        auto it = _cache.find(filename);
        if (it != _cache.end()) {
            full = it->second;
            return true;
        }
    }
    // The cache lock is free during the disk search, so two threads may miss on one name together;
    // emplace then keeps the first entry.
    std::string key(filename);
    full = resolveLocked(key);
    // Only hits are cached: a file written later must still be found.
    if (full.empty()) return false;
    std::lock_guard lock(_cacheMutex);
    _cache.emplace(std::move(key), full);
    return true;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    // A cached path may have vanished since, and folders resolve as well, so the disk is asked
    // again below.
    std::string full = fullPathForFilename(filename);
    struct stat st;
    return !full.empty() && ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full = isAbsolutePath(path) ? path : fullPathForFilename(path);
    struct stat st;
    return !full.empty() && ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileUtils::readFile(const std::string& filename, const std::function<uint8_t*(size_t size)>& room) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) {
        reportMissingAsset("file", filename);
        return -1;
    }
    int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reportMissingAsset("file", filename);
        return -1;
    }
    // Only regular files: a folder opens too, and its reported size is meaningless.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const auto size = static_cast<size_t>(st.st_size);
    uint8_t* data = room(size);
    // Null is accepted for an empty file, because an empty vector's data() may be null.
    if (!data && size > 0) {
        ::close(fd);
        return -1;
    }
    size_t done = 0;
    // A read may return fewer bytes than asked, hence the loop, and one interrupted by a signal is
    // retried. Zero before size bytes means the file shrank, and the check below then fails the
    // whole read.
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != size) return -1;
    std::shared_ptr<const DataFilter> filter;
    {
        std::shared_lock lock(_mutex);
        // Copying the pointer keeps the filter alive if setDataFilter replaces it meanwhile, and
        // lets it run without _mutex held.
        filter = _dataFilter;
    }
    // A filter that answers 120 for 100 bytes is cut to 100; an empty file skips the filter.
    const size_t kept = filter && size > 0 ? std::min((*filter)(data, size), size) : size;
    return static_cast<int64_t>(kept);
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename, bool* ok) const {
    std::vector<uint8_t> data;
    const int64_t kept = readFile(filename, [&data](size_t size) {
        data.resize(size);
        return data.data();
    });
    if (ok) *ok = kept >= 0;
    // Shrinks to what the filter kept, say 80 of 100 bytes, and drops partly read bytes on
    // failure.
    data.resize(kept >= 0 ? static_cast<size_t>(kept) : 0);
    return data;
}

void FileUtils::setDataFilter(DataFilter filter) {
    auto next = filter ? std::make_shared<const DataFilter>(std::move(filter)) : nullptr;
    std::unique_lock lock(_mutex);
    _dataFilter = std::move(next);
}

std::string FileUtils::getStringFromFile(const std::string& filename, bool* ok) const {
    std::string text;
    const int64_t kept = readFile(filename, [&text](size_t size) {
        text.resize(size);
        return reinterpret_cast<uint8_t*>(text.data());
    });
    if (ok) *ok = kept >= 0;
    text.resize(kept >= 0 ? static_cast<size_t>(kept) : 0);
    return text;
}

int64_t FileUtils::getFileSize(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    struct stat st;
    if (full.empty() || ::stat(full.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    // Opening truncates the file at once, so a failed write does not leave the old content.
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return writeDataToFile(std::vector<uint8_t>(data.begin(), data.end()), fullPath);
}

bool FileUtils::writeFileAtomically(const std::string& data, const std::string& fullPath) const {
    // A name of its own beside the target: two writers of one file never share a temporary.
    std::string tmp = fullPath + ".tmp.XXXXXX";
    // mkostemp fills in the X characters inside tmp and creates the file for its owner only; the
    // mode is then widened to let others read it.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a power cut could leave the target's name
    // on incomplete content.
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself lives in the folder: sync it too, or a power cut may bring the old file back.
    size_t slash = fullPath.rfind('/');
    // "save/a.txt" gives "save", "/a.txt" gives "/" and "a.txt" gives ".".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : fullPath.substr(0, slash);
    // The rename has already happened, so failing to open or sync the folder does not change the
    // result.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    bool ok = ::unlink(fullPath.c_str()) == 0;
    // The cache would otherwise keep answering with the path of the removed file.
    if (ok) const_cast<FileUtils*>(this)->purgeCachedEntries();
    return ok;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    bool ok = ::rename(from.c_str(), to.c_str()) == 0;
    if (ok) const_cast<FileUtils*>(this)->purgeCachedEntries();
    return ok;
}

bool FileUtils::createDirectory(const std::string& fullPath) const {
    std::error_code ec;
    fs::create_directories(fullPath, ec);
    // Asks for the end state, because create_directories returns false when the folder already
    // exists.
    return fs::is_directory(fullPath, ec);
}

std::string FileUtils::getWritablePath() const {
    std::string p;
    {
        std::shared_lock lock(_mutex);
        p = _writablePath;
    }
    // Runs after the lock is released, so disk work does not hold up threads changing paths.
    createDirectory(p);
    return p;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::unique_lock lock(_mutex);
    _writablePath = withSlash(path);
}

std::string FileUtils::getTemporaryPath() const {
    std::string p;
    {
        std::shared_lock lock(_mutex);
        p = _temporaryPath;
    }
    createDirectory(p);
    return p;
}

void FileUtils::setTemporaryPath(const std::string& path) {
    std::unique_lock lock(_mutex);
    _temporaryPath = withSlash(path);
}

}  // namespace engine
