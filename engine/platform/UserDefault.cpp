/*
 * Keeps settings as a map of strings, read from an XML file on first use and written back only by
 * flush. Typed getters parse the stored text and fall back to the default when it is missing or
 * does not parse; setters format the value and mark the store dirty if the text changed. Methods
 * that use the map or the path take _mutex, while helpers ending in Locked expect it to be held
 * already.
 */
#include "engine/platform/UserDefault.h"

#include <sys/stat.h>

#include <tinyxml2.h>

#include <climits>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/XmlText.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kFileName = "UserDefault.xml";
constexpr const char* kRootName = "userdefault";
constexpr const char* kEntryName = "entry";

// Converting an out-of-range double to int is undefined, so the limits are tested first. In range
// the fraction is cut off: 3.7 gives 3, -2.9 gives -2. NaN passes both tests, so the caller must
// filter it out.
int saturateToInt(double d) {
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

bool readInt(const std::string& text, int& out) {
    long long n = 0;
    if (xml::parseNumber(text, n)) {
        // Values too big for int are clamped, not refused: 5000000000 reads as INT_MAX.
        out = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
        return true;
    }
    double d = 0;
    // d == d is false only for NaN, which is treated as unreadable.
    if (xml::parseNumber(text, d) && d == d) {
        out = saturateToInt(d);
        return true;
    }
    return false;
}

bool readBool(const std::string& text, bool& out) {
    if (text == "true" || text == "false") {
        out = text == "true";
        return true;
    }
    // Other text counts as a number, where anything but zero is true, so "1" reads as true.
    double d = 0;
    if (!xml::parseNumber(text, d)) return false;
    out = d != 0;
    return true;
}

std::string toXml(const std::map<std::string, std::string, std::less<>>& values) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userdefault version=\"1\">\n";
    // The map is sorted by key, so equal contents give identical text.
    for (const auto& [key, value] : values) {
        out += "    <entry key=\"";
        xml::appendEscaped(out, key);
        out += "\" value=\"";
        xml::appendEscaped(out, value);
        out += "\"/>\n";
    }
    out += "</userdefault>\n";
    return out;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

std::string UserDefault::filePathLocked() const {
    return _filePath.empty() ? FileUtils::getInstance()->getWritablePath() + kFileName : _filePath;
}

void UserDefault::loadLocked() {
    if (_loaded) return;
    // Set before reading, so a missing or bad file is tried once and not again on each access.
    _loaded = true;
    _values.clear();
    _dirty = false;

    std::string path = filePathLocked();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;  // first run: nothing stored yet

    bool ok = false;
    std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(path, &ok);
    // Null is kept to mean "cannot be read", so an empty file passes "" and fails in the parser
    // instead.
    const char* text = data.empty() ? "" : reinterpret_cast<const char*>(data.data());
    parseLocked(ok ? text : nullptr, data.size(), path);
}

void UserDefault::parseLocked(const char* text, size_t size, const std::string& source) {
    tinyxml2::XMLDocument doc;
    // May point into doc, so it is used only while doc is alive.
    const char* problem = nullptr;
    if (!text) {
        problem = "cannot be read";
    } else if (doc.Parse(text, size) != tinyxml2::XML_SUCCESS) {
        problem = doc.ErrorStr();
    } else if (!doc.RootElement() || std::strcmp(doc.RootElement()->Name(), kRootName) != 0) {
        problem = "not a key-value store";
    }
    if (problem) {
        logFormat(LogPriority::Warn, "engine", "UserDefault: %s is corrupt (%s); starting from defaults",
                  source.c_str(), problem);
        // The next flush replaces the bad file even if nothing is set.
        _dirty = true;
        return;
    }
    for (auto* e = doc.RootElement()->FirstChildElement(kEntryName); e; e = e->NextSiblingElement(kEntryName)) {
        const char* key = e->Attribute("key");
        const char* value = e->Attribute("value");
        // An entry without a key is skipped, one without a value becomes "", and a repeated key
        // keeps its last value.
        if (key) _values.insert_or_assign(key, value ? value : "");
    }
}

// The result points into _values, so it is good only under the lock and until the entry is changed
// or removed; getters read or copy it before returning.
const std::string* UserDefault::findLocked(const char* key) {
    if (!key) return nullptr;
    loadLocked();
    auto it = _values.find(std::string_view(key));
    return it == _values.end() ? nullptr : &it->second;
}

void UserDefault::setLocked(const char* key, std::string value) {
    if (!key) return;
    loadLocked();
    auto it = _values.find(std::string_view(key));
    if (it == _values.end()) {
        _values.emplace(key, std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else {
        // Setting the same text again leaves _dirty alone, which spares the next flush a write.
        return;
    }
    _dirty = true;
}

bool UserDefault::getBoolForKey(const char* key) { return getBoolForKey(key, false); }

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    std::lock_guard lock(_mutex);
    const std::string* text = findLocked(key);
    bool value = defaultValue;
    // A stored text that does not parse gives the default, just like a missing key.
    return text && readBool(*text, value) ? value : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    std::lock_guard lock(_mutex);
    const std::string* text = findLocked(key);
    int value = defaultValue;
    return text && readInt(*text, value) ? value : defaultValue;
}

float UserDefault::getFloatForKey(const char* key) { return getFloatForKey(key, 0.0f); }

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    std::lock_guard lock(_mutex);
    const std::string* text = findLocked(key);
    float value = defaultValue;
    return text && xml::parseNumber(*text, value) ? value : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key) { return getDoubleForKey(key, 0.0); }

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    std::lock_guard lock(_mutex);
    const std::string* text = findLocked(key);
    double value = defaultValue;
    return text && xml::parseNumber(*text, value) ? value : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key) { return getStringForKey(key, std::string()); }

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::lock_guard lock(_mutex);
    const std::string* text = findLocked(key);
    // Gives the raw text whatever setter stored it: after setBoolForKey with true this returns
    // "true".
    return text ? *text : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    std::lock_guard lock(_mutex);
    setLocked(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    std::lock_guard lock(_mutex);
    setLocked(key, std::to_string(value));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    std::lock_guard lock(_mutex);
    setLocked(key, xml::formatNumber(value));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    std::lock_guard lock(_mutex);
    setLocked(key, xml::formatNumber(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    std::lock_guard lock(_mutex);
    // Going through c_str cuts the text at its first NUL, as attribute values are read back as C
    // strings.
    setLocked(key, std::string(value.c_str()));
}

void UserDefault::deleteValueForKey(const char* key) {
    std::lock_guard lock(_mutex);
    if (!key) return;
    loadLocked();
    auto it = _values.find(std::string_view(key));
    // Removing an absent key changes nothing, so the store is not marked dirty.
    if (it == _values.end()) return;
    _values.erase(it);
    _dirty = true;
}

bool UserDefault::flush() {
    std::lock_guard lock(_mutex);
    // Loading can itself set _dirty, when the file is corrupt, so it has to come before the test.
    loadLocked();
    if (!_dirty) return true;
    std::string path = filePathLocked();
    auto* files = FileUtils::getInstance();
    size_t slash = path.rfind('/');
    // The check skips a bare file name and a file directly under the root; "/a/b/x.xml" creates
    // "/a/b".
    if (slash != std::string::npos && slash > 0) files->createDirectory(path.substr(0, slash));
    if (!files->writeFileAtomically(toXml(_values), path)) {
        logFormat(LogPriority::Warn, "engine", "UserDefault: cannot write %s; changes kept in memory", path.c_str());
        // _dirty stays set, so a later flush tries again.
        return false;
    }
    _dirty = false;
    return true;
}

std::string UserDefault::getFilePath() {
    std::lock_guard lock(_mutex);
    return filePathLocked();
}

// Drops unflushed changes and carries nothing over; the next access loads from the new path. Call
// flush first to keep changes.
void UserDefault::setFilePath(const std::string& fullPath) {
    std::lock_guard lock(_mutex);
    _filePath = fullPath;
    _loaded = false;
    _values.clear();
    _dirty = false;
}

// Discards unflushed changes; the file is read at the next access, not here.
void UserDefault::reload() {
    std::lock_guard lock(_mutex);
    _loaded = false;
    _values.clear();
    _dirty = false;
}

void UserDefault::loadFromText(std::string_view text) {
    std::lock_guard lock(_mutex);
    // Marked as loaded so that the next access does not replace these values with the file's. As
    // _dirty is false, flush writes them only after a later change, or if the text was unusable.
    _loaded = true;
    _values.clear();
    _dirty = false;
    // An empty view may hold a null pointer, which parseLocked would take for an unreadable
    // source.
    parseLocked(text.empty() ? "" : text.data(), text.size(), "text");
}

// Includes unflushed changes, in the same format flush writes and loadFromText accepts.
std::string UserDefault::toText() {
    std::lock_guard lock(_mutex);
    loadLocked();
    return toXml(_values);
}

}  // namespace engine
