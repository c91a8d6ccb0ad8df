// The grey look on the pixels: a drawn sprite keeps its alpha and its tint's brightness and loses
// its hue.
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTestNodes.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/EngineFixture.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"

using testing_support::Rgba;
using testing_support::stepFrames;

namespace {

// These tests read back the drawn pixels instead of comparing shader programs, so they cover the
// whole path from the layer's grey switch to the colour on screen.
class QXBaseGrayPixelTest : public testing_support::SceneGlTest {};

// Four bytes of 255 per pixel make an opaque white picture, so the colour on screen is the
// sprite's tint alone. The texture is autoreleased: the caller must hand it to an owner, here the
// sprite, before the pool drains.
engine::Texture2D* whiteTexture(int size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size) * size * 4, 255);
    auto* texture = new engine::Texture2D();
    texture->initWithData(bytes.data(), size, size, true);
    texture->autorelease();
    return texture;
}

}  // namespace

TEST_F(QXBaseGrayPixelTest, WhitePictureTintedRedTurnsTheLuminanceOfRed) {
    useWindow(32, 32);
    engine::Scene* scene = runEmptyScene();
    auto* layer = toolkit_test::TestLayer::create(engine::Size(32, 32));
    layer->setPosition(16, 16);
    scene->addChild(layer);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(whiteTexture(8));
    ASSERT_NE(sprite, nullptr);
    sprite->setColor(engine::Color3B::RED);
    sprite->setPosition(16, 16);
    layer->addChild(sprite);

    stepFrames(1);
    EXPECT_COLOR_NEAR(readFrame().at(16, 16), Rgba(255, 0, 0, 255), 1);
    // The switch is on the layer, and its second argument carries it to the plain sprite below.
    // Pure red keeps about 0.3 of its brightness, 255 to 76, equally in all three channels.
    layer->setGrayEnabled(true, true);
    stepFrames(1);
    EXPECT_COLOR_NEAR(readFrame().at(16, 16), Rgba(76, 76, 76, 255), 1);
    layer->setGrayEnabled(false, true);
    stepFrames(1);
    EXPECT_COLOR_NEAR(readFrame().at(16, 16), Rgba(255, 0, 0, 255), 1);
}
