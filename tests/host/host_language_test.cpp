// The device's language on this machine: the language part of the process's locale.
#include <gtest/gtest.h>

#include <string>

#include "host/native/HostLoop.h"

namespace {

// The part before the first separator must match a known language in full: "pt_BR" and "pt-PT"
// both give 11 whatever the territory, while "zhx_CN" gives 0 although it begins like "zh_CN".
// Names outside the table, such as "pl_PL", also fall back to 0.
TEST(HostLanguage, LocaleNamesMapToTheEnginesLanguageNumbers) {
    struct Case {
        const char* locale;
        int language;
    } cases[] = {
        {"zh_CN.UTF-8", 1}, {"zh_TW", 1},   {"fr_FR.UTF-8@euro", 2}, {"it", 3},  {"de_DE", 4},
        {"es_ES.UTF-8", 5}, {"nl_NL", 6},   {"ru_RU.KOI8-R", 7},     {"ko_KR", 8}, {"ja_JP.eucJP", 9},
        {"hu_HU", 10},      {"pt_BR", 11},  {"ar_EG", 12},           {"en_GB", 0}, {"pt-PT", 11},
        {"C.UTF-8", 0},     {"POSIX", 0},   {"", 0},                 {"pl_PL", 0}, {"zhx_CN", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(host::languageOfLocale(c.locale), c.language) << c.locale;
}

}  // namespace
