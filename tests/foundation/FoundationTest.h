#pragma once
// Fixture for the foundation's table and run-state tests: a fresh key-value store in a temporary
// writable folder, the app's asset pack as the only search path, a virtual clock, a seeded random
// source and no language singleton or run state left from another test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "foundation/CommonTemplate.h"
#include "foundation/ConfigLanguageSetting.h"
#include "foundation/GameSaveData.h"

namespace foundation_test {

inline const std::string kFixtures = std::string(CLINIC_TEST_DATA_DIR) + "/foundation/";

class FoundationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = ::testing::TempDir() + "foundation_" + std::to_string(::getpid()) + "_" + info->name() + "/";
        std::filesystem::remove_all(_dir);
        files()->setWritablePath(_dir);
        store()->setFilePath("");
        useResourceRoot(CLINIC_ASSETS_DIR);
        ConfigLanguageSetting::release();
        ConfigLanguageSetting::setDeviceLanguageSource({});
        CommonTemplate::setChannelSource([] { return std::string(); });  // no Java side here
        GameSaveData::destroy();
        engine::Clock::useVirtualTime();
        engine::Random::seed(1);
    }
    void TearDown() override {
        GameSaveData::destroy();
        ConfigLanguageSetting::release();
        ConfigLanguageSetting::setDeviceLanguageSource({});
        CommonTemplate::setChannelSource({});
        useResourceRoot(CLINIC_ASSETS_DIR);
        store()->setFilePath("");
        std::filesystem::remove_all(_dir);
    }

    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    static void useResourceRoot(const std::string& root) {
        files()->setResourceRoot(root);
        files()->setSearchPaths({});
    }
    static void setLanguage(int language) { ConfigLanguageSetting::instance()->setCurLanguage(language); }

    // The tables rebuild only when the language name changes; this makes the next lookup of T
    // rebuild for `language` whatever was built before (e.g. after a search path change).
    template <class T>
    static void rebuildFor(int language) {
        int other = ConfigLanguageSetting::languageName(language) == "Italian" ? 4 : 3;
        setLanguage(other);
        T::Tem("");
        setLanguage(language);
    }

    // Local noon of a date, in epoch milliseconds.
    static int64_t localNoonMs(int year, int month, int day) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        return static_cast<int64_t>(std::mktime(&t)) * 1000;
    }
    static void setToday(int year, int month, int day) { engine::Clock::useVirtualTime(localNoonMs(year, month, day)); }

    std::string _dir;
};

}  // namespace foundation_test
