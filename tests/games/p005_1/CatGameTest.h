#pragma once
// Header-only fixture of the cat's skin game: the scene-base fixture (pack on the search path with
// missing assets failing the test, recording audio, scene switch and report card recorded), the
// game entered at a chosen step, and hand helpers that hold a tool and steer its probe (not the
// finger) to where the test wants it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/GLView.h"
#include "foundation/TipArrowSprite.h"
#include "games/care/P005_1.h"
#include "screens/base/SceneBaseTestSupport.h"
#include "support/EngineFixture.h"
#include "support/TouchInjector.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"

namespace cat_game_test {

// The game with a way in at any step, so a test of step 3 or 4 need not play the steps before.
class CatGame : public P005_1 {
public:
    static CatGame* create() { return static_cast<CatGame*>(createTreatmentScene<CatGame>(nullptr)); }
    void startAt(int step) { _step = step; }
    float rubTime() const { return _rubTime; }
    void setRubTime(float t) { _rubTime = t; }
    QXLayer* needle() const { return _needle; }
    QXLayer* ointment() const { return _ointment; }
    QXLayer* ointmentBox() const { return _ointmentBox; }
    using P005_1::doBubble;
};

class CatGameTest : public scene_base_test::SceneBaseTest {
protected:
    void TearDown() override {
        // A test may end with the finger down; the window does not free a touch still held.
        if (!IsSkipped()) {
            if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) view->cancelAllTouches();
        }
        SceneBaseTest::TearDown();
    }

    // The game entered at the step, once its tool has arrived on the tray (the zoom first at 0).
    CatGame* enterAt(int step = 0) {
        if (!engineScene) {
            // A frame of an eighth of the design size: the game sees the same design space, and a frame
            // draws a sixty-fourth of the pixels.
            makeView(170.375f, 96, 1363, 768, true);
            engineScene = runEmptyScene();
        }
        game = CatGame::create();
        EXPECT_NE(game, nullptr);
        if (!game) return nullptr;
        game->startAt(step);
        engineScene->addChild(game);
        testing_support::stepSeconds(step == 0 ? 2.1f : 1.1f);
        return game;
    }

    engine::Node* node(const std::string& name) const { return game->getSceneJson()->getSubNode(name); }

    static engine::Vec2 worldOf(const engine::Node* n) {
        return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
    }
    // The world rectangle of a node's content.
    static engine::Rect worldRect(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        const engine::Vec2 a = n->convertToWorldSpace(engine::Vec2::ZERO);
        const engine::Vec2 b = n->convertToWorldSpace(engine::Vec2(s.width, s.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    }

    // Takes hold of the tool at its middle and waits until it has come to the finger.
    void grab(engine::Node* tool) {
        const engine::Rect r = worldRect(tool);
        finger = engine::Vec2(r.getMidX(), r.getMidY());
        touches().down(0, touches().screenOfWorld(finger));
        testing_support::stepSeconds(0.2f);
    }
    // Moves the finger until the probe is at `to` (the probe keeps its offset from the finger while
    // held), in steps of at most `stride` points, `frames` frames each.
    void moveProbeTo(engine::Node* probe, const engine::Vec2& to, float stride = 12, int frames = 1) {
        const engine::Vec2 target = to + (finger - worldOf(probe));
        const int steps = std::max(1, static_cast<int>(std::ceil(target.distance(finger) / stride)));
        const engine::Vec2 start = finger;
        for (int i = 1; i <= steps; ++i) {
            finger = start + (target - start) * (static_cast<float>(i) / static_cast<float>(steps));
            touches().move(0, touches().screenOfWorld(finger));
            testing_support::stepFrames(frames);
        }
    }
    // Steers the probe onto a node that may be moving (a blister riding on the swaying cat), one
    // step of at most `stride` points a frame, until it is within a point of it.
    void chase(engine::Node* probe, const engine::Node* target, float stride = 12) {
        for (int i = 0; i < 200; ++i) {
            const engine::Vec2 gap = worldOf(target) - worldOf(probe);
            if (gap.length() <= 1) return;
            finger = finger + (gap.length() > stride ? gap * (stride / gap.length()) : gap);
            touches().move(0, touches().screenOfWorld(finger));
            testing_support::stepFrames(1);
        }
        ADD_FAILURE() << "the probe did not reach " << target->getName();
    }
    void release() {
        touches().up(0, touches().screenOfWorld(finger));
        testing_support::stepFrames(1);
    }
    // Sweeps the probe over a world rectangle, row by row, `stride` points a frame.
    void sweep(engine::Node* probe, const engine::Rect& area, float rowGap, float stride) {
        bool rightwards = true;
        for (float y = area.getMinY();; y += rowGap) {
            const float row = std::min(y, area.getMaxY());
            moveProbeTo(probe, engine::Vec2(rightwards ? area.getMinX() : area.getMaxX(), row), stride);
            moveProbeTo(probe, engine::Vec2(rightwards ? area.getMaxX() : area.getMinX(), row), stride);
            rightwards = !rightwards;
            if (row >= area.getMaxY()) break;
        }
    }

    // Opens the ointment box and taps the item of the index.
    void chooseOintment(int index) {
        touches().tap(touches().screenOfNode(game->ointmentBox()));
        testing_support::stepSeconds(0.9f);  // the frame fades in after 0.3 s over 0.5 s
        touches().tap(touches().screenOfNode(node(engine::stringFormat("select%02d", index + 1))));
        testing_support::stepSeconds(0.6f);  // the frame fades out in 0.5 s, then the ointment is enabled
    }
    // The director's window as it is now (a fixture member would see none yet).
    static testing_support::TouchInjector touches() { return testing_support::TouchInjector(); }
    CatGame* game = nullptr;
    engine::Vec2 finger;
};

}  // namespace cat_game_test
