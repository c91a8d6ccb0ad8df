/*
 * Keeps one current language as a number with its name and saves a chosen number in the key-value
 * store. The single object is created on demand and takes the stored number, else the device's;
 * later changes go through setCurLanguage, which updates store and memory together.
 */
#include "foundation/ConfigLanguageSetting.h"

#include "engine/platform/UserDefault.h"

namespace {

constexpr const char* kLanguageKey = "LanguageType";

ConfigLanguageSetting* s_instance = nullptr;

std::function<int()>& deviceLanguageSource() {
    static std::function<int()> source;
    return source;
}

int deviceLanguage() {
    const auto& source = deviceLanguageSource();
    return source ? source() : 0;
}

}  // namespace

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (!s_instance) s_instance = new ConfigLanguageSetting();
    return s_instance;
}

void ConfigLanguageSetting::release() {
    delete s_instance;
    s_instance = nullptr;
}

ConfigLanguageSetting::ConfigLanguageSetting() {
    int language = engine::UserDefault::getInstance()->getIntegerForKey(kLanguageKey, -1);
    // The device's number is not written back, so while nothing is stored each new object asks the
    // device again.
    if (language == -1) language = deviceLanguage();
    _curLanguage = language;
    _curLanguageName = languageName(language);
}

void ConfigLanguageSetting::setCurLanguage(int language) {
    auto* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(kLanguageKey, language);
    store->flush();
    _curLanguage = language;
    // The tables compare this name, so a new one makes their next lookup rebuild them; moving
    // between two numbers that both map to "Default", such as 6 and 13, causes no rebuild.
    _curLanguageName = languageName(language);
}

std::string ConfigLanguageSetting::languageName(int language) {
    switch (language) {
        case 0: return "English";
        case 1: return "Chinese";
        case 2: return "French";
        case 3: return "Italian";
        case 4: return "German";
        case 5: return "Spanish";
        case 7: return "Russian";
        case 8: return "Korean";
        case 9: return "Japanese";
        case 10: return "Hungarian";
        case 11: return "Portuguese";
        case 12: return "Arabic";
        default: return "Default";
    }
}

void ConfigLanguageSetting::setDeviceLanguageSource(std::function<int()> source) {
    deviceLanguageSource() = std::move(source);
}
