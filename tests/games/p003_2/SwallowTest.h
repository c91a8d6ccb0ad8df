#pragma once
// Header-only (the folder is its own binary). The two swallowed-object games under test: the scene
// base's fixture (generated pack, no missing asset, recording audio, the report card recorded), a
// seeded game entered without a transition, its fields open to the tests, and the moves a child
// makes: the X-ray window dragged onto its marker and the button tapped, the clamp carrying each
// object into the bin, a pill chosen and dragged to the mouth, and the hero led to each germ. The
// fixture is typed over both games, so one test runs for the parrot's and the panda's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../screens/base/SceneBaseTestSupport.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "foundation/GameUtils.h"
#include "foundation/SimpleBox2d.h"
#include "games/swallow/P003_2.h"
#include "games/swallow/P006_2.h"
#include "support/GameFinger.h"
#include "support/TouchInjector.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

namespace swallow_test {

using engine::Node;
using engine::Vec2;
using testing_support::centreOf;
using testing_support::Finger;
using testing_support::stepFrames;
using testing_support::stepSeconds;
using testing_support::worldPositionOf;

// A game with its state open to the tests; it counts the step machine's calls by step.
template <class G>
class Open : public G {
public:
    using SwallowedObjectGame::_allItemsIn;
    using SwallowedObjectGame::_box2d;
    using SwallowedObjectGame::_chosenPill;
    using SwallowedObjectGame::_clamp;
    using SwallowedObjectGame::_clampDone;
    using SwallowedObjectGame::_diyFrame;
    using SwallowedObjectGame::_doorNode;
    using SwallowedObjectGame::_doorOverlay;
    using SwallowedObjectGame::_doorSide;
    using SwallowedObjectGame::_droppedCount;
    using SwallowedObjectGame::_engaged;
    using SwallowedObjectGame::_engagedGerm;
    using SwallowedObjectGame::_garbageItems;
    using SwallowedObjectGame::_garbageSet;
    using SwallowedObjectGame::_germCount;
    using SwallowedObjectGame::_germSlotIndex;
    using SwallowedObjectGame::_germSlots;
    using SwallowedObjectGame::_germsLeft;
    using SwallowedObjectGame::_heldItems;
    using SwallowedObjectGame::_heroes;
    using SwallowedObjectGame::_heroPanel;
    using SwallowedObjectGame::_heroParticle;
    using SwallowedObjectGame::_heroPos;
    using SwallowedObjectGame::_holding;
    using SwallowedObjectGame::_holdTime;
    using SwallowedObjectGame::_painTips;
    using SwallowedObjectGame::_pillBox;
    using SwallowedObjectGame::_pillEaten;
    using SwallowedObjectGame::_pillHeld;
    using SwallowedObjectGame::_pillsGame;
    using SwallowedObjectGame::_smallPills;
    using SwallowedObjectGame::_step;
    using SwallowedObjectGame::_tipInterval;
    using SwallowedObjectGame::_tipStopped;
    using SwallowedObjectGame::_trash;
    using SwallowedObjectGame::_walls;
    using SwallowedObjectGame::_xrayDone;
    using SwallowedObjectGame::_xrayLayer;
    using SwallowedObjectGame::_xrayMachine;
    using SwallowedObjectGame::_xrayMask;
    using SwallowedObjectGame::_xrayOnTarget;
    using SwallowedObjectGame::_xraySkeleton;
    using SwallowedObjectGame::_xrayTips;
    using SwallowedObjectGame::doorTest;
    using SwallowedObjectGame::_doorLogicOn;
    using SwallowedObjectGame::_faceParticle;
    using SwallowedObjectGame::lidOpen;

    void nextStep() override {
        if (!this->_isLeaving) ++stepCalls[std::clamp(this->_step, 0, 9)];
        SwallowedObjectGame::nextStep();
    }
    void setLeaving() { this->_isLeaving = true; }
    Node* node(const std::string& name) const { return this->_sceneJson->getSubNode(name); }
    Node* item(int j) const { return _garbageItems[static_cast<size_t>(_garbageSet)][static_cast<size_t>(j)]; }
    QXSkeletonAnimation* chosenHero() const { return _heroes[static_cast<size_t>(_chosenPill)]; }
    QXLayer* germSlot(int germ) const { return _germSlots[static_cast<size_t>(_germSlotIndex[static_cast<size_t>(germ)])]; }
    b2Body* wallBody(int wall) const { return SimpleBox2d::bodyOfNode(_walls[static_cast<size_t>(wall)]); }

    int stepCalls[10] = {};
};

// A touch record for calling a handler directly, at a world point.
class EventAt {
public:
    explicit EventAt(const Vec2& world) : _touch(new engine::Touch()) {
        _touch->autorelease();
        const Vec2 screen = testing_support::TouchInjector().screenOfWorld(world);
        _touch->setTouchInfo(0, screen.x, screen.y);
        event.touch = _touch.get();
    }
    QXTouchEvent event;

private:
    engine::RefPtr<engine::Touch> _touch;
};

template <class G>
class SwallowTest : public scene_base_test::SceneBaseTest {
protected:
    using Game = Open<G>;

    // `firstStep`: the step the entry's nextStep runs (one the game does not have: none).
    Game* enterGame(long seed = 1, int firstStep = 0) {
        if (!engineScene) {
            makeView(341, 192, 1363, 768);
            engineScene = runEmptyScene();
        }
        engine::Random::seed(seed);
        game = PBase::createScene<Game>(nullptr);
        EXPECT_NE(game, nullptr);
        game->_step = firstStep;
        engineScene->addChild(game);
        return game;
    }
    Node* node(const std::string& name) const { return game->node(name); }
    Node* probe() const { return game->_clamp->getChildByName("clip_onClick"); }
    Node* dropZone() const { return game->_trash->getChildByName("trash_click"); }

    // ---- step 1
    void playToXRay() { stepSeconds(2.2f); }
    // The first grab builds the window (the machine takes touches again a second later); then the
    // window is dragged onto the marker and let go.
    void windowOnTarget() {
        tapNode(game->_xrayMachine);
        stepSeconds(1.1f);
        Finger finger;
        finger.down(worldPositionOf(game->_xrayMask));
        stepFrames(2);
        finger.bring(worldPositionOf(game->_xrayMask), worldPositionOf(game->_xrayTips), 16);
        // The game measures the window where it is before each move: one more small move there.
        finger.moveTo(finger.at() + Vec2(1, 0), 1);
        finger.up();
        stepFrames(2);
    }
    void finishXRay() {
        windowOnTarget();
        tapNode(node("xRayBtn"));
        stepFrames(2);
    }

    // ---- step 2
    void playToClamp() {
        playToXRay();
        finishXRay();
        stepSeconds(1.7f);
    }
    void grabClamp(Finger& finger) {
        finger.down(centreOf(game->_clamp->getChildByName("clip_arm")));
        stepFrames(8);
    }
    // Brings the clamp's jaws onto a world point. The game tests the jaws where they are before
    // each move, so one more small move follows there.
    static void reach(Finger& finger, Node* jaws, const Vec2& target, int steps = 6) {
        finger.bringOnto(jaws, target, steps);
        finger.moveTo(finger.at() + Vec2(1, 0), 1);
    }
    // Carries object j into the bin with the finger held.
    void dropItem(Finger& finger, int j) {
        reach(finger, probe(), centreOf(game->item(j)));
        reach(finger, probe(), centreOf(dropZone()), 8);
    }
    void dropAll(Finger& finger) {
        for (int j = 0; j < 4; ++j) {
            dropItem(finger, j);
            stepSeconds(0.9f);
        }
    }

    // ---- step 3
    void playToPill() {
        playToClamp();
        Finger finger;
        grabClamp(finger);
        dropAll(finger);
        stepSeconds(2.5f);
        finger.up();
        stepSeconds(2.6f);
    }
    void choosePill(int number) {
        tapNode(game->_pillBox);
        stepSeconds(0.9f);
        tapNode(game->_diyFrame->getChildByName("layer_pills_type")->getChildByName(SwallowedObjectGame::numbered("%02d", number)));
        stepSeconds(0.6f);
    }
    void feedPill(const Vec2& offset = Vec2::ZERO) {
        QXSprite* pill = game->_smallPills[static_cast<size_t>(game->_chosenPill)];
        Finger finger;
        finger.down(centreOf(pill));
        stepFrames(8);
        finger.bring(centreOf(pill), centreOf(node("mouthParts")) + offset);
        stepFrames(2);
        finger.up();
    }

    // ---- step 4
    void playToGerms(int pill = 1) {
        playToPill();
        choosePill(pill);
        feedPill();
        stepSeconds(6.5f);
    }
    // Leads the hero toward a world point, the finger a little ahead of it, until it is there or a
    // germ is engaged. Returns whether a germ was engaged.
    bool leadHeroTo(Finger& finger, const Vec2& to, int frames = 240) {
        for (int i = 0; i < frames && !game->_engaged; ++i) {
            const Vec2 hero = worldPositionOf(game->_heroPanel);
            Vec2 gap = to - hero;
            if (gap.length() < 6) return false;
            if (gap.length() > 40) gap = gap * (40 / gap.length());
            finger.moveTo(hero + gap + Vec2(0, (i % 2) ? 0.5f : -0.5f), 1);
        }
        return game->_engaged;
    }
    // Bursts the germs one by one: the nearest first, through the door when it is on the other
    // side.
    void huntGerms() {
        const float doorY = worldPositionOf(game->_doorNode).y;
        for (int round = 0; round < 12 && game->_germsLeft > 0; ++round) {
            const Vec2 hero = worldPositionOf(game->_heroPanel);
            QXLayer* target = nullptr;
            for (int i = 0; i < game->_germCount; ++i) {
                QXLayer* slot = game->germSlot(i);
                if (!slot->isVisible()) continue;
                if (!target || hero.distance(worldPositionOf(slot)) < hero.distance(worldPositionOf(target))) target = slot;
            }
            ASSERT_NE(target, nullptr);
            const Vec2 at = worldPositionOf(target);
            Finger finger;
            finger.down(hero);
            stepFrames(1);
            if ((hero.y > doorY) != (at.y > doorY)) {
                const float side = hero.y > doorY ? 1.0f : -1.0f;
                const float doorX = worldPositionOf(game->_doorNode).x;
                if (!leadHeroTo(finger, Vec2(doorX, doorY + 95 * side)) && !leadHeroTo(finger, Vec2(doorX, doorY)))
                    leadHeroTo(finger, Vec2(doorX, doorY - 95 * side));
            }
            if (!game->_engaged) leadHeroTo(finger, at);
            finger.up();
            ASSERT_TRUE(game->_engaged) << "round " << round;
            stepSeconds(SwallowedObjectGame::SwitchTime(game->_chosenPill) + 0.8f);
        }
    }

    // The stomach at once, without playing the steps before it (hero of the first pill).
    void stomachNow() {
        game->_step = SwallowedObjectGame::kGermStep;
        game->nextStep();
        stepSeconds(1.2f);
    }
    // Puts a static slot (its body and its node) at a world point.
    static void placeSlot(QXLayer* slot, const Vec2& world) {
        b2Body* body = SimpleBox2d::bodyOfNode(slot);
        body->SetTransform(b2Vec2(world.x * SimpleBox2d::kMetresPerPoint, world.y * SimpleBox2d::kMetresPerPoint), 0);
        slot->setPosition(slot->getParent()->convertToNodeSpace(world));
    }

    Game* game = nullptr;
};

using BothGames = testing::Types<P003_2, P006_2>;

}  // namespace swallow_test
