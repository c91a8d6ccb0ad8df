// The touch mix-in's main behaviours on the real sprite classes (click, drag, veto, disabled,
// grey), and the image view's nine-slice picture.
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "support/Pixels.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXSpriteImageView.h"

using engine::Color3B;
using engine::Color4B;
using engine::Size;
using engine::Vec2;
using testing_support::Rgba;
using testing_support::stepFrames;

namespace {

class QXSpriteTouchTest : public sprite_test::SpriteGlTest {
protected:
    void SetUp() override {
        SpriteGlTest::SetUp();
        // The base SetUp can skip the test, but a skip only returns from that call, so this one
        // has to leave as well before it makes any picture.
        if (IsSkipped()) return;
        red = picture("red.png", 20, 20, Color4B(255, 0, 0, 255));
    }

    // A sprite and an image view of the same picture, each centred at `at`.
    QXBase* make(bool imageView, const Vec2& at) {
        // The conditional operator needs one common type, so both branches are cast to Node;
        // convertToQXBase then gives the mix-in side of whichever class was made.
        engine::Node* node = imageView ? static_cast<engine::Node*>(QXSpriteImageView::create(red, true))
                                       : static_cast<engine::Node*>(QXSprite::create(red, true));
        node->setPosition(at);
        scene->addChild(node);
        return QXBase::convertToQXBase(node);
    }
    std::string red;
};

}  // namespace

TEST_F(QXSpriteTouchTest, ClickDragVetoAndDisabledOnSpritesAndImageViews) {
    for (bool imageView : {false, true}) {
        SCOPED_TRACE(imageView ? "image view" : "sprite");
        QXBase* base = make(imageView, Vec2(32, 32));
        engine::Node* node = base->nodeInstance();
        int clicks = 0;
        bool allowMove = true;
        base->setOnClick([&](engine::Node*, QXTouchEvent*) { ++clicks; });
        base->setOnWillMoveTo([&](engine::Node*, QXTouchEvent*) { return allowMove; });

        // The picture centred at (32, 32) spans 22 to 42 on both axes, so 40 hits and 45 misses.
        tap(Vec2(40, 40));  // inside the 20 x 20 picture
        tap(Vec2(45, 45));  // outside
        EXPECT_EQ(clicks, 1);

        // The press is on the centre and the touch moves 10 to the right, so the node goes from x
        // = 32 to 42. With the veto on, the touch moves on to 52 but the node stays.
        down(Vec2(32, 32));
        move(Vec2(42, 32));
        EXPECT_EQ(node->getPosition(), Vec2(42, 32));
        allowMove = false;
        move(Vec2(52, 32));
        EXPECT_EQ(node->getPosition(), Vec2(42, 32));  // vetoed
        up(Vec2(52, 32));
        EXPECT_EQ(clicks, 1);  // a drag is no click

        // After the drag the picture is centred at (42, 32). The same tap is made disabled and
        // then enabled, so the second count shows that the first tap was ignored and did not
        // simply miss.
        base->setEnabled(false);
        tap(Vec2(42, 32));
        EXPECT_EQ(clicks, 1);
        base->setEnabled(true);
        tap(Vec2(42, 32));
        EXPECT_EQ(clicks, 2);
        // The callbacks hold references to locals of this pass, and the next pass puts its node at
        // the same place, so this one must leave the scene first.
        node->removeFromParent();
    }
}

TEST_F(QXSpriteTouchTest, GreyLookOnSpriteAndImageViewPixels) {
    // At x = 16 and 48 the 20-wide pictures span 6 to 26 and 38 to 58. They do not overlap, so
    // each sampled centre shows one class only.
    QXBase* sprite = make(false, Vec2(16, 32));
    QXBase* view = make(true, Vec2(48, 32));
    stepFrames(1);
    EXPECT_COLOR_NEAR(readFrame().at(16, 32), Rgba(255, 0, 0, 255), 1);
    EXPECT_COLOR_NEAR(readFrame().at(48, 32), Rgba(255, 0, 0, 255), 1);

    sprite->setGrayEnabled(true);
    view->setGrayEnabled(true);
    stepFrames(1);
    testing_support::PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "qxsprite_grey");
    // Grey means three equal channels; pure red comes out as 76, in line with the usual red luma
    // weight (255 x 0.299 = 76.2).
    EXPECT_COLOR_NEAR(frame.at(16, 32), Rgba(76, 76, 76, 255), 1);
    EXPECT_COLOR_NEAR(frame.at(48, 32), Rgba(76, 76, 76, 255), 1);

    sprite->setGrayEnabled(false);
    view->setGrayEnabled(false);
    stepFrames(1);
    EXPECT_COLOR_NEAR(readFrame().at(16, 32), Rgba(255, 0, 0, 255), 1);
    EXPECT_COLOR_NEAR(readFrame().at(48, 32), Rgba(255, 0, 0, 255), 1);
}

TEST_F(QXSpriteTouchTest, ImageViewDrawsOnlyThroughItsNineSliceAndFillsItsContentSize) {
    QXSpriteImageView* view = QXSpriteImageView::create(red, true);
    ASSERT_NE(view, nullptr);
    // The view has no texture of its own. The picture belongs to an inner sprite under the
    // protected node, so size and look have to be checked there.
    EXPECT_EQ(view->getTexture(), nullptr);
    ASSERT_NE(view->getScale9Sprite(), nullptr);
    EXPECT_EQ(view->getScale9Sprite()->getParent(), view->getProtectedNode());
    EXPECT_EQ(view->getContentSize(), Size(20, 20));

    view->setContentSize(Size(40, 10));  // slicing off: the picture is scaled
    // The picture is 20 x 20, so 40 / 20 = 2 across and 10 / 20 = 0.5 down.
    EXPECT_FLOAT_EQ(view->getScale9Sprite()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view->getScale9Sprite()->getScaleY(), 0.5f);
    view->setScale9Enabled(true);  // on: resized instead
    EXPECT_FLOAT_EQ(view->getScale9Sprite()->getScaleX(), 1.0f);
    EXPECT_EQ(view->getScale9Sprite()->getContentSize(), Size(40, 10));

    view->setPosition(32, 32);
    view->setOpacity(128);
    scene->addChild(view);
    stepFrames(1);
    testing_support::PixelBuffer frame = readFrame();
    // At 40 x 10 around (32, 32) the view spans x 12 to 52 and y 27 to 37. An unsized 20 x 20
    // picture would miss x = 50 and cover y = 39, so the two samples prove both directions. Half
    // opacity shows in red as well as alpha because the colour is premultiplied.
    EXPECT_COLOR_NEAR(frame.at(32 + 18, 32), Rgba(128, 0, 0, 128), 2);  // cascaded opacity
    EXPECT_EQ(frame.at(32, 32 + 7), Rgba(0, 0, 0, 0));
}

TEST_F(QXSpriteTouchTest, ImageViewKeepsAGivenSizeAcrossPicturesOnlyWithTheFlag) {
    std::string other = picture("other.png", 6, 8, Color4B(0, 0, 255, 255));
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        QXSpriteImageView* view = QXSpriteImageView::create(red, true);
        view->keepContentSize(keep);
        // The size differs from both pictures, so the final check can tell a kept size (30 x 30)
        // from one taken from the new picture (6 x 8).
        view->setContentSize(Size(30, 30));
        view->loadSpriteTexture(other, false, true);
        EXPECT_EQ(view->getSpriteFileName(), other);
        EXPECT_EQ(view->getScale9Sprite()->getTexture(), cached(other));
        EXPECT_EQ(view->getContentSize(), keep ? Size(30, 30) : Size(6, 8));
    }
}

TEST_F(QXSpriteTouchTest, ImageViewUnloadShowsThePlaceholderAndCloneOfADeferredViewStaysDeferred) {
    QXSpriteImageView* view = QXSpriteImageView::create(red, true);
    // A corner anchor is used so that a reset to the centre during the unload would show.
    view->setAnchorPoint(Vec2(1, 0));
    view->unloadSpriteTexture();
    EXPECT_FALSE(view->isSpriteLoaded());
    EXPECT_EQ(view->getContentSize(), Size(2, 2));
    EXPECT_EQ(view->getAnchorPoint(), Vec2(1, 0));

    auto* copy = dynamic_cast<QXSpriteImageView*>(view->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isSpriteLoaded());
    // The copy knows its file name without having loaded it, which is what lets the load below
    // work without being given a path.
    EXPECT_EQ(copy->getSpriteFileName(), red);
    copy->loadSpriteTexture(true);  // image views load at once whatever the flag says
    EXPECT_TRUE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getContentSize(), Size(20, 20));

    // The unloaded view also kept its file name, so it gets the red picture and its 20 x 20 size
    // back.
    view->loadSpriteTexture(false);
    EXPECT_EQ(view->getContentSize(), Size(20, 20));
    auto* loadedCopy = dynamic_cast<QXSpriteImageView*>(view->clone(false, false));
    EXPECT_EQ(loadedCopy->getContentSize(), Size(20, 20));
    EXPECT_EQ(loadedCopy->getScale9Sprite()->getTexture(), cached(red));
}
