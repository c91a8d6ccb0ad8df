#pragma once
// Header-only (each test folder is its own binary). A drawing scene of 64 x 64 points (one point
// per pixel) with the painting fixtures (brushes under "pen/", pictures) and the app's committed
// assets (shaders) on the search path, and touches built at world points the way an owner feeds
// them to a canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/scene/RenderTexture.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"
#include "toolkit/QXBase.h"

namespace painting_test {

inline const std::string kFixtures = std::string(CLINIC_TEST_DATA_DIR) + "/painting";

class PaintingTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        _savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(CLINIC_ASSETS_DIR, true);
        files->addSearchPath(kFixtures, true);
        QXBase::globalMovingTouchId = -1;
        useWindow(64, 64);
        scene = runEmptyScene();
    }
    void TearDown() override {
        touches.clear();
        SceneGlTest::TearDown();
        if (!_savedSearchPaths.empty()) engine::FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
    }

    // A touch moved to a world point (a new sample each call, as the window reports them).
    static void moveTouch(engine::Touch* touch, const engine::Vec2& world, int id = 0) {
        const engine::Vec2 view = engine::Director::getInstance()->convertToUI(world);
        touch->setTouchInfo(id, view.x, view.y);
    }
    engine::Touch* touchAt(const engine::Vec2& world) {
        auto* touch = new engine::Touch();
        touches.emplace_back(touch);
        touch->release();
        moveTouch(touch, world);
        return touch;
    }
    // The render texture's picture, origin bottom-left.
    static testing_support::PixelBuffer picture(engine::RenderTexture* render) {
        engine::Image* image = render->newImage();
        if (!image) return {};
        testing_support::PixelBuffer pixels = testing_support::fromImage(*image);
        image->release();
        return pixels;
    }
    // Pixels with alpha at or above the threshold.
    static size_t opaqueCount(const testing_support::PixelBuffer& pixels, uint8_t threshold = 255) {
        return pixels.count([&](const testing_support::Rgba& c) { return c.a >= threshold; });
    }

    engine::Scene* scene = nullptr;
    std::vector<engine::RefPtr<engine::Touch>> touches;

private:
    std::vector<std::string> _savedSearchPaths;
};

}  // namespace painting_test
