#pragma once
// The game's key-value store: one small XML file, "UserDefault.xml" in the writable folder,
// read on first use. Setters change only memory; flush() writes the whole store atomically
// (temporary file, sync, rename), so after a crash the file holds what the last successful flush
// wrote. A file that cannot be read as the store is logged and replaced by defaults.
//
// Main thread only by design; every member also takes a lock, so calls from another thread are
// safe, just not ordered.
//
// File format:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <userdefault version="1">
//       <entry key="heartNum" value="120"/>
//   </userdefault>
// Values are kept as text: bools as "true"/"false", numbers in their shortest exact decimal form.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();

    // Getters return the default when the key is absent or its text does not read as the type.
    // Integers read from a real number are truncated and saturated.
    bool getBoolForKey(const char* key);
    bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key);
    int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key);
    float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key);
    double getDoubleForKey(const char* key, double defaultValue);
    std::string getStringForKey(const char* key);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    // A string is stored up to its first NUL byte, which XML cannot hold.
    void setStringForKey(const char* key, const std::string& value);
    void deleteValueForKey(const char* key);

    // Writes the store when it changed since the last flush; false (logged) when the write failed,
    // in which case the changes stay pending and the file keeps its last flushed content.
    bool flush();

    // The file in use: the one given to setFilePath, else the writable folder's "UserDefault.xml".
    std::string getFilePath();
    // Points the store at another file ("" for the default one) and forgets what is in memory,
    // unflushed changes included; the file is read on next use. For tests and tools.
    void setFilePath(const std::string& fullPath);
    // Forgets what is in memory, unflushed changes included; the file is read again on next use.
    void reload();
    // Replaces what is in memory by the store read from the text of a store file, just as reading
    // the file would (text that is no store is logged and leaves defaults, which the next flush
    // writes). The file itself is neither read nor written. For tests and tools.
    void loadFromText(std::string_view text);
    // The text flush() would write for what is in memory.
    std::string toText();

private:
    UserDefault() = default;
    void loadLocked();
    // Null text: the file could not be read.
    void parseLocked(const char* text, size_t size, const std::string& source);
    const std::string* findLocked(const char* key);
    void setLocked(const char* key, std::string value);
    std::string filePathLocked() const;

    std::mutex _mutex;
    std::string _filePath;  // empty: the default file
    std::map<std::string, std::string, std::less<>> _values;
    bool _loaded = false;
    bool _dirty = false;
};

}  // namespace engine
