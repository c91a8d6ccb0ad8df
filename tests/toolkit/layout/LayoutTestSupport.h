#pragma once
// The fixture of the layout tests: a drawing engine (sprites need textures), a running scene and
// the search path pointing at tests/data/layout, plus a scratch folder for layouts written by a
// test itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "support/SceneGlTest.h"
#include "toolkit/QXBase.h"
#include "toolkit/QXLayerJson.h"

namespace layout_test {

inline std::string dataDir() { return std::string(CLINIC_TEST_DATA_DIR) + "/layout/"; }

class LayoutTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        QXBase::globalMovingTouchId = -1;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        _savedPaths = files->getSearchPaths();
        _scratch = std::filesystem::path(CLINIC_BINARY_DIR) / "test-output" / "layout-scratch" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(_scratch);
        std::filesystem::create_directories(_scratch);
        files->setSearchPaths({_scratch.string() + "/", dataDir()});
        files->purgeCachedEntries();
        if (windowWidth > 0) useWindow(windowWidth, windowHeight);
        scene = runEmptyScene();
    }

    void TearDown() override {
        if (!IsSkipped()) {
            engine::FileUtils::getInstance()->setSearchPaths(_savedPaths);
            engine::FileUtils::getInstance()->purgeCachedEntries();
        }
        SceneGlTest::TearDown();
    }

    // Writes a layout file into the scratch folder (found first on the search path).
    void writeLayout(const std::string& name, const std::string& json) {
        std::ofstream(_scratch / name) << json;
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    // The layout, retained by the test (released at the end), added to the scene when asked.
    template <class T = QXLayerJson>
    T* load(const std::string& file, bool addToScene = true) {
        QXLayerJson* layer = QXLayerJson::create(file);
        EXPECT_NE(layer, nullptr) << file;
        if (!layer) return nullptr;
        _held.emplace_back(layer);
        if (addToScene) scene->addChild(layer);
        T* typed = dynamic_cast<T*>(layer);
        EXPECT_NE(typed, nullptr) << file << " was read by the other format's reader";
        return typed;
    }

    engine::Scene* scene = nullptr;
    // A window of this many pixels (one point per pixel) when set before SetUp.
    int windowWidth = 0;
    int windowHeight = 0;

private:
    std::vector<std::string> _savedPaths;
    std::filesystem::path _scratch;
    std::vector<engine::RefPtr<QXLayerJson>> _held;
};

// A new-format document around one root object and an optional animation section.
inline std::string newFormat(const std::string& rootChildren, const std::string& animation = "") {
    std::string json = R"({"Content": {"Content": {"ObjectData": {"ctype": "GameNodeObjectData", "Children": [)" +
                       rootChildren + "]}";
    if (!animation.empty()) json += ", " + animation;
    return json + "}}}";
}

}  // namespace layout_test
