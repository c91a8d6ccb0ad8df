#pragma once
// The current language of the game: the engine's language number and its name. The name is what
// the configuration tables compare to decide whether they must be rebuilt, and what picks the
// message file. The number is kept under "LanguageType" in the key-value store.
#include <functional>
#include <string>

class ConfigLanguageSetting {
public:
    // Created on first call: reads "LanguageType" (default -1); -1 means the device's language.
    static ConfigLanguageSetting* instance();
    // Deletes the singleton; the next instance() reads the store again.
    static void release();

    int getCurLanguage() const { return _curLanguage; }
    const std::string& getCurLanguageName() const { return _curLanguageName; }
    // Stores n under "LanguageType", flushes the store, and makes it the current language.
    void setCurLanguage(int language);

    // Name of a language number: "English" (0), "Chinese" (1), "French" (2), "Italian" (3),
    // "German" (4), "Spanish" (5), "Russian" (7), "Korean" (8), "Japanese" (9), "Hungarian" (10),
    // "Portuguese" (11), "Arabic" (12); "Default" for every other number, 6 (Dutch) included.
    static std::string languageName(int language);

    // Where the device's language number comes from when none is stored. The host installs the
    // platform's answer (the process's locale) at start-up; until then, and in tests, the device
    // counts as English (0).
    static void setDeviceLanguageSource(std::function<int()> source);

private:
    ConfigLanguageSetting();

    std::string _curLanguageName;
    int _curLanguage = 0;
};
