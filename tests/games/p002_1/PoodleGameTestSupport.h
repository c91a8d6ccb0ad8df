#pragma once
// Header-only (each test folder is its own binary). The poodle's coat game built from the generated
// pack in a running scene, with a finger that drags nodes by their world places and steps frames
// between moves, and helpers that play the game up to the start of each step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../screens/base/SceneBaseTestSupport.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "foundation/TZClippingNode.h"
#include "games/care/P002_1.h"
#include "support/TouchInjector.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

namespace poodle_test {

using engine::Vec2;

// The game with its protected state open to the tests.
class PoodleGame : public P002_1 {
public:
    static PoodleGame* createSceneNode(void* data) { return PBase::createScene<PoodleGame>(data); }
    using P002_1::_bugs;
    using P002_1::_introSkeleton;
    using P002_1::_bugsCaught;
    using P002_1::_magnifierItem;
    using P002_1::onBugInJar;
    using TreatmentScene::stopCoverageCheck;
    using P002_1::_plate;
    using P002_1::_sprayBottleCopy;
    using P002_1::_step;
    using P002_1::_touchNode;
    QXLayerJson* layout() const { return _sceneJson; }
    QXLayer* clipper() const { return getHairStep().getTool(); }
    const engine::Rect& visibleRect() const { return _visibleRect; }
};

inline Vec2 worldOf(const engine::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The centre of a node's bounding box in world space.
inline Vec2 worldCentreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    const Vec2 centre(box.getMidX(), box.getMidY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(centre) : centre;
}

class PoodleGameTest : public scene_base_test::SceneBaseTest {
public:
    // The window shows the design size at half its pixels (the game's places are unchanged;
    // drawing a frame costs a quarter).
    static constexpr float kPixelScale = 0.5f;

protected:
    // Waits are stepped in frames of this length: enough for every action, short enough that a
    // whole play stays a few seconds of wall time.
    static constexpr float kWaitDt = 1.0f / 10.0f;

    void SetUp() override {
        SceneBaseTest::SetUp();
        if (IsSkipped()) return;
        makeView(1363 * kPixelScale, 768 * kPixelScale);
        engine::Random::seed(seed);
        engineScene = runEmptyScene();
        game = PoodleGame::createSceneNode(nullptr);
        ASSERT_NE(game, nullptr);
        engineScene->addChild(game);
    }

    void wait(float seconds) { testing_support::stepSeconds(seconds, kWaitDt); }
    // Steps frames until the condition holds; false when it does not within the time.
    template <class F>
    bool waitFor(F condition, float seconds = 20) {
        for (float t = 0; t < seconds; t += kWaitDt) {
            if (condition()) return true;
            testing_support::stepFrames(1, kWaitDt);
        }
        return condition();
    }

    // ---- a finger in world points; each move is followed by one frame of 1/60 s
    void down(const Vec2& world) {
        touches().down(0, touches().screenOfWorld(world));
        finger = world;
        testing_support::stepFrames(1);
    }
    void moveTo(const Vec2& world, int steps = 6) {
        const Vec2 from = finger;
        for (int i = 1; i <= steps; ++i) {
            finger = from + (world - from) * (static_cast<float>(i) / steps);
            touches().move(0, touches().screenOfWorld(finger));
            testing_support::stepFrames(1);
        }
    }
    void up() {
        touches().up(0, touches().screenOfWorld(finger));
        testing_support::stepFrames(1);
    }

    // The offset from a held tool's place (where the finger keeps it) to a child's world place.
    static Vec2 offsetTo(engine::Node* tool, engine::Node* child) { return worldCentreOf(child) - worldOf(tool); }

    // ---- playing up to a step
    void playIntro() {
        ASSERT_TRUE(waitFor([&] { return game->_step == 1 && game->clipper()->isEnabled(); }));
    }

    // Sweeps the held clipper's probe over the rows of the hair from `fromRow` to `toRow`
    // (0 .. 1 of its height), 50 points apart (the pen's stroke is about 120 points wide here).
    void sweepHair(float fromRow, float toRow) {
        QXLayer* clipper = game->clipper();
        const Vec2 probeOffset = offsetTo(clipper, game->getHairStep().getProbe());
        engine::Node* hair = game->layout()->getSubNode("layerHair");
        const engine::Rect box = hair->getBoundingBox();
        const Vec2 low = hair->getParent()->convertToWorldSpace(Vec2(box.getMinX(), box.getMinY()));
        const Vec2 high = hair->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
        const float y0 = low.y - 10 + (high.y - low.y + 40) * fromRow, y1 = low.y - 10 + (high.y - low.y + 40) * toRow;
        for (float y = y0; y <= y1; y += 50) {
            moveTo(Vec2(low.x - 30, y) - probeOffset, 2);
            moveTo(Vec2(high.x + 30, y) - probeOffset, 6);
        }
    }

    // Sweeps the clipper's probe over the whole hair and lets go.
    void playClipping() {
        ASSERT_NO_FATAL_FAILURE(playIntro());
        down(worldOf(game->clipper()));
        wait(0.2f);
        sweepHair(0, 1);
        ASSERT_TRUE(waitFor([&] { return game->isShaveDone(); }, 1));
        up();
        ASSERT_EQ(game->_step, 2);
    }

    // The magnifier's lens dragged onto the king's place. The king's layer rides inside the lens
    // and is put back on its place once a frame, so a drag step measures the distance the lens
    // had after the step before: the touch ends at the step after the lens arrived.
    void dragLensOntoKing() {
        QXLayer* magnifier = game->getMagnifier();
        down(worldOf(magnifier));
        wait(0.2f);
        const Vec2 lensOffset = worldOf(game->getLensSprite()) - worldOf(magnifier);
        moveTo(worldOf(game->getBugKingSpot()) - lensOffset, 10);
        moveTo(finger + Vec2(1, 0), 1);
    }

    // After the intro, straight into a later step (2, 3 or 4) as the step before it would end:
    // the edge tests of a step need not play the steps before it by touch.
    void jumpTo(int step) {
        ASSERT_NO_FATAL_FAILURE(playIntro());
        game->clipper()->setVisible(false);
        if (step == 4) {
            game->_step = 3;
            game->_bugsCaught = P002_1::kFleaCount;
            game->onBugInJar();
            ASSERT_TRUE(waitFor([&] { return stepReady(4); }));
            return;
        }
        game->_step = step;
        game->nextStep();
        if (step == 2) {
            ASSERT_TRUE(waitFor([&] { return stepReady(2); }));
        }
    }
    bool stepReady(int step) const {
        if (game->getStep() != step) return false;
        if (step == 2) return game->getMagnifier()->isVisible() && game->getMagnifier()->isEnabled();
        if (step == 3) return game->isCatchEnabled();
        if (step == 4) return game->getSprayBottle()->isVisible() && game->getSprayBottle()->isEnabled();
        return true;
    }

    // Clipped, and the magnifier on the tray ready to be taken.
    void readySearch() {
        ASSERT_NO_FATAL_FAILURE(playClipping());
        ASSERT_TRUE(waitFor([&] { return stepReady(2); }));
    }

    void playSearch() {
        ASSERT_NO_FATAL_FAILURE(readySearch());
        dragLensOntoKing();
        up();
        ASSERT_EQ(game->getStep(), 3);
    }

    void catchFlea(QXLayer* flea) {
        down(worldOf(flea));
        moveTo(worldOf(flea) + Vec2(-40, 30), 3);
        up();
    }

    void playFleas() {
        ASSERT_NO_FATAL_FAILURE(playSearch());
        ASSERT_TRUE(waitFor([&] { return stepReady(3); }));
        for (QXLayer* flea : std::vector<QXLayer*>(game->_bugs.begin(), game->_bugs.end())) catchFlea(flea);
        ASSERT_TRUE(waitFor([&] { return stepReady(4); }));
    }

    // Holds the bottle with its probe on each lump in turn for a second (frames of 1/20 s, each
    // followed by `eachFrame`), still held at the end.
    void sprayAllLumps(const std::function<void()>& eachFrame = {}) {
        QXLayer* bottle = game->getSprayBottle();
        down(worldOf(bottle));
        wait(0.2f);
        const Vec2 probeOffset = offsetTo(bottle, game->_touchNode);
        for (int i = 0; i < P002_1::kLumpCount; ++i) {
            moveTo(worldCentreOf(game->getLump(i)) - probeOffset, 4);
            for (int f = 0; f < 20; ++f) {
                testing_support::stepFrames(1, 0.05f);
                if (eachFrame) eachFrame();
            }
        }
    }

    long seed = 7;
    PoodleGame* game = nullptr;
    // The director's window of the moment.
    static testing_support::TouchInjector touches() { return testing_support::TouchInjector(); }
    Vec2 finger;
};

}  // namespace poodle_test
