#pragma once
// Header-only (the folder is its own binary). The two paw-wound games under test: the scene
// base's fixture (generated pack, no missing asset, recording audio, the report card recorded), a
// seeded game entered without a transition, its fields open to the tests, and a finger that
// plays each step the way a child does. The fixture is typed over both games, so one test runs
// for the poodle's and the cat's.
#include <gtest/gtest.h>

#include <string>

#include "../../screens/base/SceneBaseTestSupport.h"
#include "support/GameFinger.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "foundation/GameSaveData.h"
#include "foundation/GameUtils.h"
#include "foundation/TipArrowSprite.h"
#include "games/wound/P002_2.h"
#include "games/wound/P005_2.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

namespace paw_wound_test {

using engine::Node;
using engine::Vec2;
using testing_support::centreOf;
using testing_support::Finger;
using testing_support::stepFrames;
using testing_support::stepSeconds;
using testing_support::worldPositionOf;

// A game with its state open to the tests.
template <class G>
class Open : public G {
public:
    using PawWoundGame::_arrowTarget;
    using PawWoundGame::_choicePlasters;
    using PawWoundGame::_heldCount;
    using PawWoundGame::_healedSkins;
    using PawWoundGame::_leafHolder;
    using PawWoundGame::_leaves;
    using PawWoundGame::_plaster;
    using PawWoundGame::_plasterBusy;
    using PawWoundGame::_plasterChoices;
    using PawWoundGame::_plastersStuck;
    using PawWoundGame::_plasterTarget;
    using PawWoundGame::_sprayBottle;
    using PawWoundGame::_step;
    using PawWoundGame::_thornPopped;
    using PawWoundGame::_thorns;
    using PawWoundGame::_thornSkeletons;
    using PawWoundGame::_trashedCount;
    using PawWoundGame::_trashLid;
    using PawWoundGame::_twitchFrames;
    using PawWoundGame::_woundDone;
    using PawWoundGame::_woundPlasters;
    using PawWoundGame::_wounds;
    using PawWoundGame::lidOpen;
    using PawWoundGame::playButtonArrowTip;
};

template <class G>
class PawWoundTest : public scene_base_test::SceneBaseTest {
protected:
    using Game = Open<G>;

    Game* enterGame(long seed = 1) {
        if (!engineScene) {
            makeView(341, 192, 1363, 768);
            // Frames are visited, not drawn: the tests read the node tree, not the pixels.
            engine::Director::getInstance()->setSceneDrawer(
                [](engine::Scene* scene) { scene->visit(nullptr, engine::Mat4::IDENTITY, 0); });
            engineScene = runEmptyScene();
        }
        engine::Random::seed(seed);
        game = PBase::createScene<Game>(nullptr);
        EXPECT_NE(game, nullptr);
        engineScene->addChild(game);
        return game;
    }
    void TearDown() override {
        if (!IsSkipped()) engine::Director::getInstance()->setSceneDrawer(nullptr);
        SceneBaseTest::TearDown();
    }
    const PawWoundNames& names() const { return G::kNames; }
    // The plaster choice record of the game under test.
    std::vector<int> record() const {
        GameSaveData* save = GameSaveData::getInstance();
        return G::kNames.info.gameNumber == 4 ? save->getP002_2Bound() : save->getP005_2Bound();
    }

    // ---- the steps as a child plays them
    // The zoom, then the bin up with its lid and the leaves enabled.
    void playToClearing() { stepSeconds(2.2f); }
    // A leaf grabbed and let go a little above where it lay (it flies into the bin anyway).
    void throwLeaf(QXSprite* leaf, bool wait = true) {
        Finger finger;
        finger.down(centreOf(leaf));
        stepFrames(8);
        finger.moveTo(centreOf(leaf) + Vec2(40, 60), 4);
        finger.up();
        if (wait) stepSeconds(1.2f);
    }
    // A thorn grabbed, pulled straight up in `moves` moves of `step` points, and let go.
    void pullThorn(Node* thorn, int moves = 8, float step = 20, bool release = true) {
        Finger finger;
        finger.down(centreOf(thorn));
        stepFrames(8);
        finger.moveTo(finger.at() + Vec2(0, step * static_cast<float>(moves)), moves);
        if (release) finger.up();
    }
    void clearPaw() {
        for (QXSprite* leaf : game->_leaves)
            if (leaf) throwLeaf(leaf);
        for (Node* thorn : game->_thorns) {
            pullThorn(thorn);
            stepSeconds(1.2f);
        }
    }
    // The bin down and the tray in with the bottle.
    void playToSpray() {
        playToClearing();
        clearPaw();
        stepSeconds(3.5f);
    }
    // Grabs the bottle and brings its probe onto each of the wounds in turn.
    void sprayWounds(const std::vector<int>& wounds) {
        Finger finger;
        finger.down(centreOf(game->_sprayBottle));
        stepFrames(8);
        for (int i : wounds) {
            Node* wound = game->_wounds[static_cast<size_t>(i)];
            finger.bringOnto(game->getTouchNode(), centreOf(wound));
            finger.holdOn(game->getTouchNode(), wound, 4);
        }
        finger.up();
    }
    void playToPlasters() {
        playToSpray();
        sprayWounds({0, 1, 2, 3, 4, 5});
        stepSeconds(3.6f);  // the tray out and in again with the plaster box
    }
    // Drags the plaster from its box so that its centre lands at `target` (world) and lets go.
    void dragPlasterTo(const Vec2& target) {
        Finger finger;
        finger.down(centreOf(game->_plaster));
        stepFrames(8);
        finger.bring(centreOf(game->_plaster), target, 6);
        stepFrames(2);
        finger.bring(centreOf(game->_plaster), target, 2);
        finger.up();
    }
    void stickPlaster(int wound) {
        dragPlasterTo(centreOf(game->_healedSkins[static_cast<size_t>(wound)]));
        stepSeconds(1.3f);  // settles; the frame fades in
    }
    // Taps design d (0 .. 8) in the open frame.
    void chooseDesign(int design) {
        tapNode(game->_choicePlasters[static_cast<size_t>(design)]);
        stepSeconds(1.6f);  // the frame out, the plaster back in its box and free
    }

    Game* game = nullptr;
};

using BothGames = testing::Types<P002_2, P005_2>;

}  // namespace paw_wound_test
