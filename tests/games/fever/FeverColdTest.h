#pragma once
// Header-only (the folder is its own binary). The two fever-and-cold games under test: the scene
// base's fixture (generated pack, no missing asset, recording audio, the report card recorded), a
// seeded game entered without a transition, its fields open to the tests, and a finger that
// drags the tools onto their targets. The fixture is typed over both games, so one test runs for
// the rabbit's and the dog's.
#include <gtest/gtest.h>

#include <string>

#include "../../screens/base/SceneBaseTestSupport.h"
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
using testing_support::stepFrames;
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

    engine::skeleton::Bone* bone(const char* name) const { return this->_animalSkeleton->findBone(name); }
    float fever() const { return _feverBar->getPercentage(); }
};

// The world centre of a node's collision rectangle.
inline Vec2 centreOf(Node* node) {
    const engine::Rect r = GameUtils::getCollideRectInNode(node, nullptr);
    return Vec2(r.getMidX(), r.getMidY());
}

inline Vec2 worldPositionOf(Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// One finger in world points; moves step one frame each.
class Finger {
public:
    void down(const Vec2& world) {
        _at = world;
        _touches.down(0, _touches.screenOfWorld(world));
    }
    void moveTo(const Vec2& world, int steps = 6) {
        const Vec2 from = _at;
        for (int i = 1; i <= steps; ++i) {
            const float k = static_cast<float>(i) / static_cast<float>(steps);
            _at = Vec2(from.x + (world.x - from.x) * k, from.y + (world.y - from.y) * k);
            _touches.move(0, _touches.screenOfWorld(_at));
            stepFrames(1);
        }
    }
    // Moves so that the point `probe` (world) lands on `target`.
    void bring(const Vec2& probe, const Vec2& target, int steps = 6) { moveTo(_at + (target - probe), steps); }
    // Keeps the probe node's centre on the target node's for `frames` frames.
    void holdOn(Node* probe, Node* target, int frames) {
        for (int i = 0; i < frames; ++i) {
            const Vec2 gap = centreOf(target) - centreOf(probe);
            if (gap.x * gap.x + gap.y * gap.y > 0.25f) {
                _at = _at + gap;
                _touches.move(0, _touches.screenOfWorld(_at));
            }
            stepFrames(1);
        }
    }
    void up() { _touches.up(0, _touches.screenOfWorld(_at)); }

private:
    testing_support::TouchInjector _touches;
    Vec2 _at;
};

template <class G>
class FeverTest : public scene_base_test::SceneBaseTest {
protected:
    using Game = Open<G>;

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
    void chooseIceBag(int number) {
        tapNode(game->_iceBagButton);
        stepSeconds(0.9f);
        tapNode(game->_iceBagIcons[static_cast<size_t>(number - 1)]);
        stepSeconds(0.5f);
    }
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
        stepSeconds(5.0f);
        dragIceBagOnto(game->getTrash());
        stepSeconds(8.0f);
    }
    void drink(int frames) {
        Finger finger;
        finger.down(centreOf(game->_spoon));
        stepFrames(8);
        Node* probe = game->_spoon->getChildByName("node_spoon");
        finger.bring(centreOf(probe), centreOf(node("mouthArea")));
        finger.holdOn(probe, node("mouthArea"), frames);
        finger.up();
    }
    void playToTissues() {
        playToSyrup();
        drink(70);
        stepSeconds(4.5f);
    }
    void chooseTissueBox(int number) {
        tapNode(game->_tissueButton);
        stepSeconds(0.9f);
        tapNode(game->_tissueTypes[static_cast<size_t>(number - 1)]->getChildByName("pepperbox_box"));
        stepSeconds(1.2f);
    }
    // Draws a tissue and brings it onto the nose; released unless `keep`.
    void wipeOnce(Finger& finger, bool release = true) {
        finger.down(centreOf(game->_trayTissues[static_cast<size_t>(game->_tissueChoice)]));
        stepFrames(20);
        if (game->_flyingTissue) finger.bring(centreOf(game->_flyingTissue), centreOf(node("NoseArea")));
        stepFrames(4);
        if (release) finger.up();
    }
    void playToSpray() {
        playToTissues();
        chooseTissueBox(2);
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
        Node* probe = game->getTouchNode();
        finger.bring(centreOf(probe), centreOf(game->_tonsilArea));
        finger.holdOn(probe, game->_tonsilArea, frames);
        finger.up();
    }

    Game* game = nullptr;
};

using BothGames = testing::Types<P001_2, P004_2>;

}  // namespace fever_test
