#pragma once
// The pack tests' fixture: a drawing scene with the generated pack (behind the committed assets)
// on the search path, and a layout placed as the screens place it.
#include <optional>
#include <string>

#include "engine/base/Types.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "support/GamePack.h"
#include "support/SceneGlTest.h"
#include "toolkit/QXLayerJson.h"

namespace pack_test {

class PackSceneTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        paths.emplace();
        engine::FileUtils::getInstance()->purgeCachedEntries();
        scene = runEmptyScene();
    }
    void TearDown() override {
        paths.reset();
        engine::FileUtils::getInstance()->purgeCachedEntries();
        SceneGlTest::TearDown();
    }

    // The layout anchored at its middle and put at the point (by default the window's middle).
    QXLayerJson* place(const std::string& file) {
        const engine::Size win = scene->getContentSize();
        return place(file, engine::Vec2(win.width / 2, win.height / 2));
    }
    QXLayerJson* place(const std::string& file, const engine::Vec2& at) {
        QXLayerJson* layout = QXLayerJson::create(file);
        if (!layout) return nullptr;
        layout->setIgnoreAnchorPointForPosition(false);
        layout->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        layout->setPosition(at);
        scene->addChild(layout);
        return layout;
    }

    std::optional<testing_support::GamePackPaths> paths;
    engine::Scene* scene = nullptr;
};

}  // namespace pack_test
