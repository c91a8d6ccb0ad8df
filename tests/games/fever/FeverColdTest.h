/*
 * Plays a fever-and-cold game with simulated touches, so that a test can begin at the step it is
 * about. The helpers work on the game made by enterGame, which therefore has to be called first.
 * Each playTo method after the first runs the one before it and then adds its own gestures and
 * waits, so a test calls just one of them on a fresh game. The waits let animations end and the
 * next step open; shortening one can make the following touch be refused.
 */
#pragma once
// Header-only (the folder is its own binary). The two fever-and-cold games under test: the scene
// base's fixture (generated pack, no missing asset, recording audio, the report card recorded), a
// seeded game entered without a transition, its fields open to the tests, and a finger that
// drags the tools onto their targets. The fixture is typed over both games, so one test runs for
// the rabbit's and the dog's.
#include <gtest/gtest.h>

#include <string>

#include "../../screens/base/SceneBaseTestSupport.h"
#include "support/GameFinger.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/skeleton/Bone.h"
#include "foundation/GameUtils.h"
#include "games/fever/P001_2.h"
#include "games/fever/P004_2.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

namespace fever_test {

using engine::Node;
using engine::Vec2;
using testing_support::centreOf;
using testing_support::Finger;
using testing_support::stepFrames;
using testing_support::worldPositionOf;
using testing_support::stepSeconds;

// A game with its state open to the tests.
template <class G>
class Open : public G {
public:
    using FeverColdGame::_busy;
    using FeverColdGame::_feverBar;
    using FeverColdGame::_flyingTissue;
    using FeverColdGame::_front;
    using FeverColdGame::_grabbedDuringSneeze;
    using FeverColdGame::_tissueUnused;
    using FeverColdGame::_syrupScale;
    using FeverColdGame::startFeverFall;
    using FeverColdGame::_iceBagButton;
    using FeverColdGame::_iceBagChoice;
    using FeverColdGame::_iceBagLayer;
    using FeverColdGame::_iceBagOn;
    using FeverColdGame::_iceBagIcons;
    using FeverColdGame::_iceBags;
    using FeverColdGame::_iceBagTips;
    using FeverColdGame::_idleLoops;
    using FeverColdGame::_noseLeft;
    using FeverColdGame::_noseRight;
    using FeverColdGame::_readingLightShown;
    using FeverColdGame::_spoon;
    using FeverColdGame::_sprayBottle;
    using FeverColdGame::_sprayTime;
    using FeverColdGame::_step;
    using FeverColdGame::_syrup;
    using FeverColdGame::_syrupDone;
    using FeverColdGame::_thermometer;
    using FeverColdGame::_thermometerAnchor;
    using FeverColdGame::_tissueButton;
    using FeverColdGame::_tissueChoice;
    using FeverColdGame::_tissueInHand;
    using FeverColdGame::_tissuesInFlight;
    using FeverColdGame::_tissueTypes;
    using FeverColdGame::_tonsilArea;
    using FeverColdGame::_trayTissues;
    using FeverColdGame::_wipeCount;
    using FeverColdGame::sprayTick;

    // The base class depends on G, so its member is only found through this->. _feverBar needs no
    // prefix because a using declaration names it.
    engine::skeleton::Bone* bone(const char* name) const { return this->_animalSkeleton->findBone(name); }
    float fever() const { return _feverBar->getPercentage(); }
};

// Suites reach these members through this->, because the fixture is a dependent base in a typed
// test.
template <class G>
class FeverTest : public scene_base_test::SceneBaseTest {
protected:
    using Game = Open<G>;

    // The view and the scene are made on the first call only. The seed is set before the game is
    // created, so random choices made during its construction repeat as well.
    Game* enterGame(long seed = 1) {
        if (!engineScene) {
            makeView(341, 192, 1363, 768);
            engineScene = runEmptyScene();
        }
        engine::Random::seed(seed);
        game = PBase::createScene<Game>(nullptr);
        EXPECT_NE(game, nullptr);
        engineScene->addChild(game);
        return game;
    }
    Node* node(const std::string& name) const { return game->getSceneJson()->getSubNode(name); }
    const FeverColdNames& names() const { return G::kNames; }

    // ---- the steps as a child plays them
    void playToThermometer() { stepSeconds(3.0f); }
    // The tool's position is read after the eight frames, not at the touch, because the tool may
    // have moved in between.
    void placeThermometer() {
        Finger finger;
        finger.down(centreOf(game->_thermometer));
        stepFrames(8);
        finger.bring(worldPositionOf(game->_thermometer), centreOf(game->_thermometerAnchor));
        stepFrames(4);
        finger.up();
    }
    void playToIceBag() {
        playToThermometer();
        placeThermometer();
        stepSeconds(12.0f);
    }
    // number counts from 1, as the bags do on screen: 3 taps icon 2 and leaves _iceBagChoice at 2.
    // It must not be 0, which would wrap to a huge index.
    void chooseIceBag(int number) {
        tapNode(game->_iceBagButton);
        stepSeconds(0.9f);
        tapNode(game->_iceBagIcons[static_cast<size_t>(number - 1)]);
        stepSeconds(0.5f);
    }
    // Needs a bag chosen before. The same drag serves for laying the bag on the forehead and for
    // throwing it into the bin.
    void dragIceBagOnto(Node* target) {
        QXSkeletonAnimation* bag = game->_iceBags[static_cast<size_t>(game->_iceBagChoice)];
        Finger finger;
        finger.down(centreOf(bag));
        stepFrames(8);
        finger.bring(worldPositionOf(bag), centreOf(target));
        stepFrames(4);
        finger.up();
    }
    void playToSyrup() {
        playToIceBag();
        chooseIceBag(3);
        dragIceBagOnto(game->_iceBagTips[2]);
        // The bag has to finish cooling before the bin is up to receive it.
        stepSeconds(5.0f);
        dragIceBagOnto(game->getTrash());
        stepSeconds(8.0f);
    }
    void drink(int frames) {
        Finger finger;
        finger.down(centreOf(game->_spoon));
        stepFrames(8);
        // The child node is what has to reach the mouth, so the drag is measured from it and not
        // from the centre of the spoon.
        Node* probe = game->_spoon->getChildByName("node_spoon");
        finger.bring(centreOf(probe), centreOf(node("mouthArea")));
        finger.holdOn(probe, node("mouthArea"), frames);
        finger.up();
    }
    // Seventy held frames are enough to finish the syrup, and the wait after them brings the
    // tissue step.
    void playToTissues() {
        playToSyrup();
        drink(70);
        stepSeconds(4.5f);
    }
    // number counts from 1, and the tap goes to the box inside the chosen type's node.
    void chooseTissueBox(int number) {
        tapNode(game->_tissueButton);
        stepSeconds(0.9f);
        tapNode(game->_tissueTypes[static_cast<size_t>(number - 1)]->getChildByName("pepperbox_box"));
        stepSeconds(1.2f);
    }
    // Draws a tissue and brings it onto the nose; released unless `keep`.
    void wipeOnce(Finger& finger, bool release = true) {
        // The finger belongs to the caller, so with release false the touch stays down after the
        // return.
        finger.down(centreOf(game->_trayTissues[static_cast<size_t>(game->_tissueChoice)]));
        stepFrames(20);
        // The pointer is null when the touch has drawn no tissue, and then there is nothing to
        // drag.
        if (game->_flyingTissue) finger.bring(centreOf(game->_flyingTissue), centreOf(node("NoseArea")));
        stepFrames(4);
        if (release) finger.up();
    }
    void playToSpray() {
        playToTissues();
        chooseTissueBox(2);
        // Four wipes end the step. Each waits 1.6 seconds for its tissue to land, because a new
        // one is refused while the last is still flying.
        for (int i = 0; i < 4; ++i) {
            Finger finger;
            wipeOnce(finger);
            stepSeconds(1.6f);
        }
        stepSeconds(5.0f);
    }
    void spray(int frames) {
        Finger finger;
        finger.down(centreOf(game->_sprayBottle));
        stepFrames(8);
        // Asked for after the grab, and then both the drag and the hold follow this node instead
        // of the bottle.
        Node* probe = game->getTouchNode();
        finger.bring(centreOf(probe), centreOf(game->_tonsilArea));
        finger.holdOn(probe, game->_tonsilArea, frames);
        finger.up();
    }

    // Null until enterGame has run; the helpers use it without a check.
    Game* game = nullptr;
};

using BothGames = testing::Types<P001_2, P004_2>;

}  // namespace fever_test
