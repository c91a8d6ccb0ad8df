#pragma once
// The patient skeleton fixture (tests/data/skeleton: patient.json, patient.atlas and its two page
// pictures) for the toolkit's skeleton tests, and fixtures that empty the skeleton data cache
// after each test (while the GL context, which cached page textures need, is still there).
#include <gtest/gtest.h>

#include <string>

#include "support/EngineFixture.h"
#include "support/SceneGlTest.h"
#include "toolkit/QXSkeletonDataCache.h"

namespace skeleton_fixture {

inline std::string dataPath(const std::string& name) { return std::string(CLINIC_TEST_DATA_DIR) + "/skeleton/" + name; }
inline std::string patientJson() { return dataPath("patient.json"); }
inline std::string patientAtlas() { return dataPath("patient.atlas"); }

class SkeletonTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        testing_support::EngineTest::TearDown();
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }
};

class SkeletonGlTest : public testing_support::SceneGlTest {
protected:
    void TearDown() override {
        testing_support::SceneGlTest::TearDown();
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }
};

}  // namespace skeleton_fixture
