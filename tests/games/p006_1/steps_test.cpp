// The edges of each step of the panda's foot game: the shave's test at each release, the X-ray
// button and the window's glide back, the bone drop decided by the finger, the foot swap, the
// drawer, the colour choice, and when the next-step button shows.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "PandaFootTest.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "foundation/Common.h"
#include "foundation/QXPenHue.h"
#include "toolkit/QXCanvas.h"

using namespace panda_foot_test;

namespace {

// After the shave, straight into the X-ray step as the shave's release would start it.
void jumpToXRay(PandaFootTest& test, PandaFootScene* game) {
    game->clipper()->setVisible(false);
    game->_step = 2;
    game->nextStep();
    stepSeconds(2.2f);  // zoom, machine drop
}

// Leaves `remaining` opaque pixels in the hair's surface (a block at its corner), nothing else.
void leaveOpaquePixels(PandaFootScene* game, int width, int height) {
    CoverageSurface& surface = game->_hair.surface();
    engine::RenderTexture* render = surface.getRender();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), width, height, true));
    engine::RefPtr<engine::Texture2D> texture(new engine::Texture2D());
    texture->release();
    ASSERT_TRUE(texture->initWithImage(&image));
    QXSprite* block = QXSprite::createWithTexture(texture.get());
    ASSERT_NE(block, nullptr);
    block->setAnchorPoint(Vec2::ZERO);
    render->getParent()->addChild(block);
    render->clear(0, 0, 0, 0);
    CoverageSurface::TZrender(render, block, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    block->removeFromParent();
    ASSERT_EQ(surface.countPixels(), width * height);
}

TEST_F(PandaFootTest, AReleaseAt89PercentShavedMissesAndTheNextAt90MovesOn) {
    enterGame();
    playToShave();
    ASSERT_EQ(game->_hair.surface().getPixelsAtStart(), 300 * 200);
    // 6600 of 60000 left: 89 % shaved; a tap on the clipper releases it at once.
    leaveOpaquePixels(game, 300, 22);
    tapNode(game->clipper());
    stepFrames(1);
    EXPECT_EQ(game->_step, 1);
    EXPECT_FALSE(game->getHairStep().isDone());
    stepSeconds(1.5f);  // back on the tray
    ASSERT_TRUE(game->clipper()->isEnabled());
    // 6000 left: exactly 90 %, however little the stroke touched.
    leaveOpaquePixels(game, 300, 20);
    tapNode(game->clipper());
    stepFrames(1);
    EXPECT_TRUE(game->getHairStep().isDone());
    EXPECT_EQ(game->_step, 2);
    EXPECT_EQ(game->_tipsLine->getOpacity(), 0);
    EXPECT_EQ(plays("Narrator:girl"), 1u);
}

TEST_F(PandaFootTest, AStrokeThatTouchedTheHairRestartsTheGuideLineOnlyAfterTheClipperIsBack) {
    enterGame();
    playToShave();
    stepSeconds(3.5f);
    ASSERT_GT(game->_tipsLine->getNumberOfRunningActions(), 0u) << "blinking";
    struct Case {
        bool overHair;
        bool blinksAfter;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.overHair);
        if (!c.overHair) game->_tipsLine->stopAllActions();
        Finger finger;
        finger.down(centreOf(game->clipper()));
        stepSeconds(0.2f);
        if (c.overHair) {
            // Around, then just onto the hair's top left corner: far less than nine tenths is shaved.
            Node* hair = node("layerFootHair");
            Node* probe = game->getHairStep().getProbe();
            const engine::Rect box = hair->getBoundingBox();
            const Vec2 corner = hair->getParent()->convertToWorldSpace(Vec2(box.getMinX(), box.getMaxY()));
            finger.bringOnto(probe, Vec2(1300, 720), 3);
            finger.bringOnto(probe, Vec2(100, 720), 3);
            finger.bringOnto(probe, corner + Vec2(-120, 120), 3);
            // The step after the probe arrived measures it there.
            finger.bringOnto(probe, corner + Vec2(4, -4), 2);
            finger.bringOnto(probe, corner + Vec2(8, -8), 1);
            EXPECT_LT(game->getHairStep().surface().coveredShare(game->_hair.surface().countPixels()), 0.5f);
        } else {
            finger.moveTo(finger.at() - Vec2(0, 120), 4);
        }
        EXPECT_EQ(game->_hairTouched, c.overHair);
        finger.up();
        stepSeconds(1.5f);  // fade out, back, shown again
        ASSERT_EQ(game->_step, 1);
        EXPECT_EQ(game->_tipsLine->getNumberOfRunningActions() > 0, c.blinksAfter);
    }
}

TEST_F(PandaFootTest, TheXRayButtonWorksOnlyOnTheTargetInItsStepAndEndsTheHum) {
    enterGame();
    playToShave();
    jumpToXRay(*this, game);
    ASSERT_TRUE(game->_xrayMachine->isEnabled());
    // Off the target: nothing.
    tapNode(node("xRayBtn"));
    stepFrames(1);
    EXPECT_EQ(game->_step, 2);
    // On the target the hum loops while the window stays there.
    Finger finger;
    windowOntoTarget(finger);
    ASSERT_TRUE(game->_xrayOnTarget);
    finger.up();
    stepFrames(2);
    EXPECT_TRUE(Common::sound.isPlaying("P00601:004"));
    // Outside its step: nothing.
    game->_step = 1;
    game->onXRayMachineClicked(nullptr, nullptr);
    EXPECT_EQ(game->_step, 1);
    game->_step = 2;
    tapNode(node("xRayBtn"));
    stepFrames(1);
    EXPECT_EQ(game->_step, 3);
    EXPECT_FALSE(Common::sound.isPlaying("P00601:004"));
}

TEST_F(PandaFootTest, AMachineReleasedWithItsWindowOffScreenGlidesBackAndOnlyTheFirstGrabEnlargesIt) {
    enterGame();
    playToShave();
    jumpToXRay(*this, game);
    const float saved = game->_xrayMachine->getSavedScale();
    struct Case {
        Vec2 grab;     // where the machine is taken, from its front's centre
        Vec2 dropAt;   // the window's world place at the release
        Vec2 restsAt;  // where it glides to, cut to the visible rectangle's top right
    };
    // The finger stays on the screen: the machine is taken by the side away from the edge.
    const Case cases[] = {
        {{0, 0}, {700, 50}, {700, 120}},        // below min Y + 120: exactly min Y + 120
        {{90, 0}, {-40, 300}, {0, 300}},        // left of the screen
        {{-90, -100}, {1400, 800}, {2000, 2000}},
        {{0, 0}, {600, 400}, {600, 400}},       // on screen: stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.dropAt.x));
        Finger finger;
        finger.down(centreOf(node("xray_front_01")) + c.grab);
        stepSeconds(0.2f);
        finger.bring(worldPositionOf(game->_xrayBack), c.dropAt, 6);
        finger.up();
        stepSeconds(0.7f);
        const Vec2 at = worldPositionOf(game->_xrayBack);
        const engine::Rect& r = game->getVisibleRect();
        EXPECT_NEAR(at.x, std::min(c.restsAt.x, r.getMaxX()), 0.5f);
        EXPECT_NEAR(at.y, std::min(c.restsAt.y, r.getMaxY()), 0.5f);
        EXPECT_FLOAT_EQ(game->_xrayMachine->getScale(), saved * 1.3f) << "enlarged once";
        EXPECT_TRUE(game->_xrayMachine->isEnabled());
    }
}

// The bone puzzle straight after the X-ray button.
void jumpToBones(PandaFootTest& test, PandaFootScene* game) {
    jumpToXRay(test, game);
    game->_step = 3;
    game->nextStep();
    stepSeconds(1.2f);
}

TEST_F(PandaFootTest, TheFingerNotTheBoneDecidesTheDrop) {
    enterGame();
    playToShave();
    jumpToBones(*this, game);
    struct Case {
        const char* what;
        Vec2 corner;  // 0 .. 1 of the target's rectangle (parent space), outside beyond
        bool placed;
    };
    const Case cases[] = {
        {"finger just inside the corner, the bone mostly outside", {0.05f, 0.03f}, true},
        {"the bone over the target, the finger just outside", {1.1f, 0.5f}, false},
        {"the finger in the middle", {0.5f, 0.5f}, true},
    };
    int placedSoFar = 0;
    for (int k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        Node* target = this->target(k);
        const engine::Rect box = target->getBoundingBox();
        const Vec2 drop = target->getParent()->convertToWorldSpace(
            Vec2(box.getMinX() + box.size.width * c.corner.x, box.getMinY() + box.size.height * c.corner.y));
        QXSprite* bone = game->_bones[k];
        Finger finger;
        finger.down(centreOf(bone));
        stepFrames(2);
        finger.moveTo(drop, 6);
        finger.up();
        stepSeconds(0.5f);
        if (c.placed) ++placedSoFar;
        EXPECT_EQ(game->getPlacedBones(), placedSoFar);
        EXPECT_EQ(bone->getTag(), c.placed ? -1 : k);
        if (c.placed) {
            EXPECT_NEAR(worldPositionOf(bone).distance(worldPositionOf(target)), 0, 0.5f);
        }
    }
}

TEST_F(PandaFootTest, PlacedAndFlyingBonesRefuseGrabs) {
    enterGame();
    playToShave();
    jumpToBones(*this, game);
    placeBone(0);
    ASSERT_EQ(game->getPlacedBones(), 1);
    const size_t grabs = plays("P00601:006");
    // Placed: no grab.
    QXSprite* placed = game->_bones[0];
    const Vec2 at = worldPositionOf(placed);
    Finger finger;
    finger.down(centreOf(placed));
    stepFrames(2);
    finger.moveTo(at + Vec2(0, 150), 4);
    finger.up();
    stepFrames(1);
    EXPECT_NEAR(worldPositionOf(placed).distance(at), 0, 0.5f);
    EXPECT_EQ(plays("P00601:006"), grabs);
    // Flying back after a miss: no grab until it floats again.
    QXSprite* bone = game->_bones[1];
    finger.down(centreOf(bone));
    stepFrames(2);
    finger.moveTo(centreOf(bone) + Vec2(0, 200), 4);
    finger.up();
    stepFrames(2);
    ASSERT_EQ(bone->getTag(), -1);
    EXPECT_FALSE(game->onBadBoneTouchAble(bone, nullptr));
    stepSeconds(0.4f);
    EXPECT_EQ(bone->getTag(), 1) << "back and floating";
}

TEST_F(PandaFootTest, TheFootIsSwapped5Point8SecondsAfterTheFifthPlacement) {
    enterGame();
    playToShave();
    jumpToBones(*this, game);
    for (int k = 0; k < P006_1::kBoneCount - 1; ++k) placeBone(k);
    Finger finger;
    finger.down(centreOf(game->_bones[4]));
    stepFrames(2);
    finger.moveTo(centreOf(target(4)), 6);
    finger.up();
    EXPECT_EQ(game->_step, 4);
    stepSeconds(5.7f);
    EXPECT_TRUE(node("panda_foot_01")->isVisible());
    EXPECT_FALSE(node("panda_foot_02")->isVisible());
    stepSeconds(0.2f);
    EXPECT_FALSE(node("panda_foot_01")->isVisible());
    EXPECT_TRUE(node("panda_foot_02")->isVisible());
    EXPECT_FALSE(node("layer_bonegame")->isVisible());
}

// The decoration step as the plaster's drop would start it.
void jumpToDecoration(PandaFootScene* game) {
    game->clipper()->setVisible(false);
    game->_castColor->setVisible(true);
    game->_step = 5;
    game->nextStep();
    stepSeconds(1.2f);
}

TEST_F(PandaFootTest, TheDrawerOpensSwitchesClosesAndRefusesTapsWhileItMoves) {
    enterGame();
    playToShave();
    jumpToDecoration(game);
    ASSERT_TRUE(game->_sidebar->isEnabled());
    struct Tap {
        int category;
        float waitAfter;
        int openAfter;   // _mainIndex after the tap
        bool busyAfter;  // right after the tap
    };
    const Tap taps[] = {
        {0, 1.2f, 0, true},    // open: the first showing glides its list back
        {2, 0.0f, 2, true},    // another: switch (close, open, glide)
        {1, 1.7f, 2, true},    // refused while the drawer moves
        {2, 0.7f, -1, true},   // the open one: close
        {3, 1.2f, 3, true},    // open again
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.category);
        tapNode(node("mainItem0" + std::to_string(t.category + 1)));
        stepFrames(1);
        EXPECT_EQ(game->getMainIndex(), t.openAfter);
        EXPECT_EQ(game->isSidebarBusy(), t.busyAfter);
        stepSeconds(t.waitAfter);
    }
    EXPECT_FALSE(game->isSidebarBusy());
    for (int i = 0; i < P006_1::kCategoryCount; ++i) EXPECT_EQ(game->list(i)->isVisible(), i == 3) << i;
    const float open = game->getVisibleRect().getMaxX() - game->_sidebarMini->getContentSize().width;
    EXPECT_NEAR(game->_sidebarMini->getPositionX(), open, 0.5f);
    EXPECT_EQ(game->list(0)->getTag(), 1) << "shown once";
    EXPECT_EQ(game->list(1)->getTag(), 0) << "never shown";
}

TEST_F(PandaFootTest, AColourChosenAgainIsSilentAlsoAfterAReset) {
    enterGame();
    playToShave();
    jumpToDecoration(game);
    openCategory(1);
    const std::string atStart = game->_castColor->getUserString();
    struct Step {
        const char* what;
        int item;      // 1 .. 12, or 0 for the reset button
        size_t cloth;  // "Effect:cloth" plays so far
        int tag;
    };
    const Step steps[] = {
        {"first colour", 3, 1, 2},
        {"the same again", 3, 1, 2},
        {"another", 2, 2, 1},
        {"reset", 0, 2, 1},
        {"the last colour after the reset", 2, 2, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        tapNode(s.item ? item(1, s.item) : node("button_reset"));
        stepSeconds(0.2f);
        EXPECT_EQ(plays("Effect:cloth"), s.cloth);
        EXPECT_EQ(game->_castColor->getTag(), s.tag);
        if (s.item == 0) {
            EXPECT_EQ(game->_castColor->getSpriteFileName(), atStart);
        }
    }
}

TEST_F(PandaFootTest, TheNextButtonShowsOnTheFirstDrawingMoveNotOnChoosingAPen) {
    enterGame();
    playToShave();
    jumpToDecoration(game);
    // No pen yet: a touch on the cast draws nothing.
    drawOnCast();
    EXPECT_FALSE(nextButtonShown());
    openCategory(0);
    tapNode(item(0, 1));
    stepSeconds(0.3f);
    EXPECT_EQ(game->getPenIndex(), 0);
    EXPECT_FALSE(nextButtonShown());
    ASSERT_NE(game->_penLight, nullptr);
    EXPECT_TRUE(game->_penLight->isVisible());
    DrawLayer* paint = game->getDrawLayer();
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->getHasDonePicAlphaCount(), 0);
    drawOnCast();
    EXPECT_TRUE(nextButtonShown());
    EXPECT_GT(plays("P00601:012"), 0u);
    EXPECT_EQ(game->_diyFoot->getUserObject(), nullptr) << "the drawing node goes with the stroke";
    stepFrames(1);
    EXPECT_GT(paint->getHasDonePicAlphaCount(), 0) << "the stroke shows on the cast";
    // The pen's reset clears the strokes and the chosen pen.
    tapNode(node("button_reset"));
    stepFrames(2);
    EXPECT_EQ(paint->getHasDonePicAlphaCount(), 0);
    EXPECT_EQ(game->getPenIndex(), -1);
    EXPECT_FALSE(game->_penLight->isVisible());
}

}  // namespace

namespace {

TEST_F(PandaFootTest, OnlyTheRainbowPenStepsItsHueAndEveryStrokeStartsAtHueZero) {
    enterGame();
    playToShave();
    jumpToDecoration(game);
    openCategory(0);
    auto penHue = [this] {
        auto* pen = dynamic_cast<QXPenHue*>(game->getDrawLayer()->getCanvas()->getPen());
        return pen ? pen->getPenHue() : -1.0f;
    };
    // A long stroke back and forth over the cast, a frame after each move.
    auto longStroke = [this](const std::function<void()>& atStart) {
        const Vec2 middle = centreOf(game->_castColor);
        Finger finger;
        finger.down(middle - Vec2(40, 0));
        stepFrames(1);
        atStart();
        for (int pass = 0; pass < 4; ++pass) {
            finger.moveTo(middle + Vec2(40, pass * 5.0f), 10);
            stepSeconds(0.3f);
            finger.moveTo(middle - Vec2(40, pass * 5.0f), 10);
        }
        finger.up();
        stepFrames(1);
    };
    struct Case {
        int item;        // 1 .. 13: pen 0 .. 12
        bool hueSteps;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.item);
        tapNode(item(0, c.item));
        stepSeconds(0.2f);
        longStroke([&] { EXPECT_EQ(penHue(), 0.0f) << "a new pen at hue 0"; });
        const float hue = penHue();
        if (c.hueSteps) {
            EXPECT_GT(hue, 0.0f);
            EXPECT_EQ(std::fmod(hue, 10.0f), 0.0f) << hue;
        } else {
            EXPECT_EQ(hue, 0.0f);
        }
    }
}

}  // namespace
