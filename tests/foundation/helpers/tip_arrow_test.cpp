/*
 * Follows a hint arrow through its life: made hidden, played in one of five styles, then stopped
 * and put back. The arrow keeps a saved rest state of position, rotation and scale, from which a
 * play starts and to which a stop returns. Most tests step to a known moment of the animation and
 * compare the arrow with that rest state. The last one draws all the styles side by side and
 * counts bright pixels.
 */
#include <string>
#include <vector>

#include "HelpersTest.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "foundation/TipArrowSprite.h"
#include "foundation/UnionData.h"
#include "support/Pixels.h"

using namespace helpers_test;
using engine::Vec2;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

class TipArrowTest : public HelpersGlTest {
protected:
    void SetUp() override {
        HelpersGlTest::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be checked here
        // before going on.
        if (IsSkipped()) return;
        // An arrow pointing right: a shaft and a head, 16 x 9.
        image = picture("arrow.png", 16, 9, [](int x, int y) {
            // Row 4 is the middle. The shaft fills rows 3 to 5 in columns 0 to 8; the head fills
            // all nine rows in columns 9 to 11, then narrows to the single pixel of row 4 in
            // column 15.
            const int fromMiddle = std::abs(y - 4);
            const bool shaft = x < 9 && fromMiddle <= 1;
            const bool head = x >= 9 && fromMiddle <= 15 - x;
            return shaft || head ? engine::Color4B(255, 200, 0, 255) : engine::Color4B(0, 0, 0, 0);
        });
    }
    TipArrowSprite* arrow(const Vec2& at = Vec2(32, 32), float rotation = 0) {
        TipArrowSprite* a = TipArrowSprite::create(image.c_str(), at, rotation, 1);
        scene->addChild(a);
        return a;
    }
    std::string image;
};

}  // namespace

TEST_F(TipArrowTest, RestsHiddenWhereItWasMade) {
    TipArrowSprite* a = arrow(Vec2(10, 20), 30);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_FLOAT_EQ(a->getSavedRotation(), 30);
    EXPECT_VEC2_NEAR(a->getSavedPosition(), 10, 20, 0);
    // The default distance is negative because the arrow points along plus x and hints move it
    // back towards its tail.
    EXPECT_FLOAT_EQ(a->getmoveDistance(), -50);
    EXPECT_EQ(TipArrowSprite::create("missing.png", Vec2::ZERO, 0, 1), nullptr);
}

TEST_F(TipArrowTest, SlideAtRotationZeroTravelsFiftyPointsTowardsMinusXThreeTimesPerCycle) {
    TipArrowSprite* a = arrow();
    a->playTipAni(HVAniArrowSlide, true, 0, 3, 1);
    stepSeconds(0.5f);
    // A slide covers 50 points in one second, so 25 are done after 0.5 s and 47.5 after 0.95 s.
    EXPECT_NEAR(a->getPositionX(), 32 - 25, 1);
    EXPECT_TRUE(a->isVisible());
    stepSeconds(0.45f);
    EXPECT_NEAR(a->getPositionX(), 32 - 47.5f, 1);
    // Jumps back, hidden for 0.5 s.
    stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(a->getPositionX(), 32);
    EXPECT_FALSE(a->isVisible());
    // The second slide of the cycle.
    stepSeconds(0.75f);
    // One second of slide and 0.5 s hidden put the second start at 1.5 s. The steps now add up to
    // 2.0 s, halfway through that slide.
    EXPECT_NEAR(a->getPositionX(), 32 - 25, 1);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FLOAT_EQ(a->getPositionY(), 32);
}

TEST_F(TipArrowTest, ASecondPlayStartsAfreshFromTheRestState) {
    TipArrowSprite* a = arrow(Vec2(32, 32), 90);
    a->playTipAni(HVAniArrowSlide, true, 0, 3, 1);
    stepSeconds(0.5f);
    // Makes sure the first hint has really moved the arrow; otherwise the reset checked below
    // would prove nothing.
    ASSERT_NE(a->getPositionY(), 32);
    // The poke at rotation 90 (pointing down) first pulls back 10 points, up.
    a->playTipAni(HVAniArrowPoke, false, 0, 3, 1);
    // No time is stepped between the play and this check, so the return to rest happens inside the
    // call. The single running action shows that the old hint was replaced, not joined.
    EXPECT_VEC2_NEAR(a->getPosition(), 32, 32, 0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    stepSeconds(0.15f + 0.2f);
    EXPECT_VEC2_NEAR(a->getPosition(), 32, 42, 0.5f);
}

TEST_F(TipArrowTest, PulsePlaysUprightAndStopTurnsItBack) {
    TipArrowSprite* a = arrow(Vec2(32, 32), 45);
    a->playTipAni(HVAniArrowPulse, false, 2, 3, 1);
    EXPECT_FLOAT_EQ(a->getRotation(), 0) << "upright at once, even before a delay";
    // Two seconds of delay, then 0.35 s into the pulse, where the scale is at 1.1.
    stepSeconds(2.35f);
    EXPECT_NEAR(a->getScaleX(), 1.1f, 0.01f);
    a->stopTipAni();
    EXPECT_FLOAT_EQ(a->getRotation(), 45);
    EXPECT_FLOAT_EQ(a->getScaleX(), 1);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getOpacity(), 0);
}

TEST_F(TipArrowTest, StopDuringTheDelayMeansTheHintNeverStarts) {
    TipArrowSprite* a = arrow();
    a->playTipAniDelay(HVAniArrowJump, 0.5f);
    stepSeconds(0.25f);
    EXPECT_FALSE(a->isVisible());
    // Stops at 0.25 s of a 0.5 s delay. The waiting start has to be cancelled as well, or the
    // arrow would appear during the next second.
    a->stopTipAni();
    stepSeconds(1);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

TEST_F(TipArrowTest, MoveDistanceIsAlwaysTowardsTheTail) {
    TipArrowSprite* a = arrow();
    a->resetMoveDistance(100);
    EXPECT_FLOAT_EQ(a->getmoveDistance(), -100);
    a->resetMoveDistance(-100);
    EXPECT_FLOAT_EQ(a->getmoveDistance(), -100);
    UnionData* once = UnionData::create(false);
    a->playTipAniDefault(HVAniArrowSlide, once);
    // The caller owns the data and deletes it before any time is stepped, so the running hint must
    // not need it any more.
    delete once;
    stepSeconds(0.5f);
    // Half of the new distance of 100 after 0.5 s: a longer way still takes one second.
    EXPECT_NEAR(a->getPositionX(), 32 - 50, 1);
}

TEST_F(TipArrowTest, TheFiveStylesDrawMidHint) {
    useWindow(200, 64);
    // The arrow helper adds to the fixture's scene, so the member is replaced before arrows are
    // made for the wider window.
    scene = runEmptyScene();
    scene->addChild(engine::LayerColor::create(engine::Color4B(40, 40, 60, 255)));
    std::vector<TipArrowSprite*> arrows;
    for (int style = 0; style < 5; ++style) {
        TipArrowSprite* a = arrow(Vec2(20 + 40 * style, 32), style == HVAniArrowTurn ? 0 : 30);
        a->setScale(1.5f);
        // Has to follow setScale and come before the play, so that 1.5 becomes part of the rest
        // state the hint starts from.
        a->saveCurrentScale();
        a->resetMoveDistance(style == HVAniArrowJump ? 50 : 10);
        a->playTipAni(style, true, 0, 3, 1);
        arrows.push_back(a);
    }
    stepSeconds(0.5f);
    const testing_support::PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "tip_arrow_styles");
    for (size_t style = 0; style < arrows.size(); ++style) {
        TipArrowSprite* a = arrows[style];
        const engine::Rect box = a->getBoundingBox();
        size_t lit = 0;
        for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
            for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y) {
                // The bounds are tested before the pixel is read, since a box may reach over the
                // edge. The ground has red 40 and the arrow 255, so passing 150 takes an arrow a
                // little over half opaque.
                if (x >= 0 && y >= 0 && x < frame.width() && y < frame.height()) lit += frame.at(x, y).r > 150;  // the arrow over the dark ground
            }
        }
        EXPECT_GT(lit, 10u) << "style " << style;
    }
}
