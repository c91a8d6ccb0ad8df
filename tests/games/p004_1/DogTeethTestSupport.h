#pragma once
// Header-only (the folder is its own binary). The dog's teeth game on the generated pack, with
// the scene base's recorders (scene switch, report card, sounds), a probe subclass that opens
// what the tests look at, and drags that step a frame between moves, as a finger does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "games/care/P004_1.h"
#include "screens/base/SceneBaseTestSupport.h"
#include "support/EngineFixture.h"
#include "support/TouchInjector.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

namespace dog_teeth_test {

using engine::Node;
using engine::Vec2;
using testing_support::stepFrames;
using testing_support::stepSeconds;

class DogTeeth : public P004_1 {
public:
    static DogTeeth* make() { return PBase::createScene<DogTeeth>(nullptr); }

    using P004_1::_animalSkeleton;
    using P004_1::_badTooth;
    using P004_1::_blackAreas;
    using P004_1::_blackCleaned;
    using P004_1::_blackTeeth;
    using P004_1::_brush;
    using P004_1::_choiceItems;
    using P004_1::_dirtAreas;
    using P004_1::_dirtSprites;
    using P004_1::_germs;
    using P004_1::_newTooth;
    using P004_1::_plunger;
    using P004_1::_step;
    using P004_1::_syringe;
    using P004_1::_touchNode;
    using P004_1::_trash;
    using P004_1::_waterPick;

    // Starts a later step straight away, with the mouth open (the table tests start there).
    void startAt(int step) {
        setMousevisible(true);
        _step = step;
        nextStep();
    }
    QXLayerJson* layout() const { return _sceneJson; }
    Node* sub(const std::string& name) const { return _sceneJson->getSubNode(name); }
};

inline Vec2 worldOf(const Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

class DogTeethTest : public scene_base_test::SceneBaseTest {
protected:
    // A quarter-size window (the design stays 1363 x 768): the game plays the same, and a frame
    // costs a sixteenth of the pixels.
    static constexpr float kScreenPerPoint = 0.25f;

    void SetUp() override {
        SceneBaseTest::SetUp();
        if (IsSkipped()) return;
        makeView(1363 * kScreenPerPoint, 768 * kScreenPerPoint);
        touches = testing_support::TouchInjector();
    }

    // The game, entered, in a running scene (its intro reaction comes 0.5 s later).
    DogTeeth* enterGame(long seed = 7) {
        engine::Random::seed(seed);
        if (!engineScene) engineScene = runEmptyScene();
        DogTeeth* game = DogTeeth::make();
        EXPECT_NE(game, nullptr);
        if (game) engineScene->addChild(game);
        return game;
    }

    // A finger's way of (x, y) design points, on the screen (whose y grows downwards).
    static Vec2 by(float x, float y) { return Vec2(x, y) * kScreenPerPoint; }
    // A game started straight at the step, given time for the step's tool or bin to come in.
    DogTeeth* enterAt(int step, float settle = 1.2f) {
        DogTeeth* game = enterGame();
        game->startAt(step);
        stepSeconds(settle);
        return game;
    }

    Vec2 screenOf(const Node* node) const { return touches.screenOfNode(node); }
    Vec2 screenOfWorld(const Vec2& world) const { return touches.screenOfWorld(world); }

    // A finger: down, `steps` moves to `to` with a frame after each, then (unless held) up.
    void drag(const Vec2& from, const Vec2& to, int steps = 8, bool release = true) {
        touches.down(0, from);
        stepFrames(1);
        for (int i = 1; i <= steps; ++i) {
            touches.move(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            stepFrames(1);
        }
        if (release) {
            touches.up(0, to);
            stepFrames(1);
        }
    }
    // Where the brush's probe goes to scrub every spot: it takes about three at once.
    static std::vector<int> brushStops(bool lastTwoToo) {
        std::vector<int> stops = {1, 4, 7, 10, 12, 14, 17, 20, 22};
        if (lastTwoToo) stops.push_back(24);
        return stops;
    }
    // The water pick's two holds, each over half the teeth: points of "layer_teeth_black_Area".
    Vec2 rinseStop(DogTeeth* game, int half) const {
        Node* areas = game->sub("layer_teeth_black_Area");
        return screenOfWorld(areas->convertToWorldSpace(Vec2(half == 0 ? 75.0f : 215.0f, 75.0f)));
    }

    void tap(const Vec2& at) {
        touches.tap(at);
        stepFrames(1);
    }

    // Steps frames until the condition holds (at most `seconds`).
    template <class Condition>
    static bool waitUntil(Condition done, float seconds = 5) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) stepFrames(1);
        return done();
    }
    // A tool that has come in on the tray (and so is enabled again).
    static bool waitForTool(QXBase* tool) {
        return waitUntil([tool] { return tool->nodeInstance()->isVisible() && tool->isEnabled(); });
    }

    // Steps frames until the game reaches the step (at most `seconds`).
    static bool waitForStep(DogTeeth* game, int step, float seconds = 5) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && game->getStep() != step; ++i) stepFrames(1);
        return game->getStep() == step;
    }

    testing_support::TouchInjector touches{nullptr};
};

}  // namespace dog_teeth_test
