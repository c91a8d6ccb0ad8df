#pragma once
// Header-only (the folder is its own binary). The rabbit's ear game under test: the scene base's
// fixture (generated pack, no missing asset, recording audio, the report card recorded), a seeded
// game entered without a transition, its fields open to the tests, and a finger that drags the
// tools the way a child does: down on the tool, moves toward a target, held there frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "../GameSceneTest.h"
#include "support/GameFinger.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "engine/skeleton/Bone.h"
#include "foundation/GameUtils.h"
#include "games/care/P001_1.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

namespace rabbit_ear_test {

using engine::Node;
using engine::Vec2;
using testing_support::centreOf;
using testing_support::Finger;
using testing_support::stepFrames;
using testing_support::worldPositionOf;
using testing_support::stepSeconds;

// The game with its state open to the tests.
class RabbitEarScene : public P001_1 {
public:
    using P001_1::_bandageL;
    using P001_1::_bandageR;
    using P001_1::_bandagesBinned;
    using P001_1::_bottleOverEarL;
    using P001_1::_bottleOverEarR;
    using P001_1::_cotton;
    using P001_1::_cottonBox;
    using P001_1::_cottonDirt;
    using P001_1::_cottonLayer;
    using P001_1::_dirtDone;
    using P001_1::_dirtL;
    using P001_1::_dirtR;
    using P001_1::_dirtsCleaned;
    using P001_1::_earDropBottle;
    using P001_1::_earDropsL;
    using P001_1::_earDropsR;
    using P001_1::_earHealedL;
    using P001_1::_earHealedR;
    using P001_1::_earsHealed;
    using P001_1::_earTargetScaleL;
    using P001_1::_earTargetScaleR;
    using P001_1::_germContactTimes;
    using P001_1::_germs;
    using P001_1::_germsBurst;
    using P001_1::_germsLeftL;
    using P001_1::_germsLeftR;
    using P001_1::_goodEarL;
    using P001_1::_goodEarR;
    using P001_1::_sprayBottle;
    using P001_1::_step;
    using P001_1::sprayClone;
    using P001_1::updateStep;

    float earScale(const char* bone) const { return _animalSkeleton->findBone(bone)->getScaleX(); }
    int slotOpacity(const char* slot) const { return _animalSkeleton->getSlotOpacity(slot); }
};

class RabbitEarTest : public GameSceneTest<RabbitEarScene> {
protected:

    // From the start to the step's tool being ready on its tray (or the bin, for step 1).
    void playToBandages() { stepSeconds(2.2f); }
    void throwBandages() {
        for (QXSprite* bandage : {game->_bandageL, game->_bandageR}) {
            Finger finger;
            finger.down(centreOf(bandage));
            stepFrames(1);
            finger.moveTo(centreOf(game->getTrash()));
            finger.up();
            stepSeconds(1.3f);  // flight and landing
        }
        stepSeconds(2.2f);  // the bin down, the tray in
    }
    // Grabs the spray bottle and bursts every germ, holding the probe on each in turn.
    void sprayAllGerms(Finger& finger) {
        finger.down(centreOf(game->_sprayBottle));
        stepFrames(8);
        for (QXSkeletonAnimation* germ : game->_germs) {
            finger.bringOnto(game->getTouchNode(), centreOf(germ));
            finger.holdOn(game->getTouchNode(), [germ] { return centreOf(germ); }, 52);
        }
    }
    // Opens the box and picks the pad of that number (1 .. 9).
    void choosePad(int number) {
        tapNode(game->_cottonBox);
        stepSeconds(0.9f);
        char name[16];
        std::snprintf(name, sizeof name, "select%02d", number);
        tapNode(node(name));
        stepSeconds(0.6f);
    }
    void wipe(Finger& finger, QXSprite* dirt, int frames) {
        Node* pad = game->_cotton;
        finger.bringOnto(pad, centreOf(dirt));
        finger.holdOn(pad, [dirt] { return centreOf(dirt); }, frames);
    }
    // Takes the ear-drop bottle (when it is not held yet) and keeps its probe on the ear.
    void holdDropsOver(Finger& finger, QXSprite* ear, int frames, bool grab) {
        if (grab) {
            finger.down(centreOf(game->_earDropBottle));
            stepFrames(8);
        }
        finger.bringOnto(game->getTouchNode(), centreOf(ear));
        finger.holdOn(game->getTouchNode(), [ear] { return centreOf(ear); }, frames);
    }
    void playToCotton() {
        playToBandages();
        throwBandages();
        Finger finger;
        sprayAllGerms(finger);
        finger.up();
        stepSeconds(2.2f);  // the tray out and in again with the box
    }
    void playToEarDrops() {
        playToCotton();
        choosePad(3);
        Finger finger;
        finger.down(centreOf(game->_cottonLayer));
        stepFrames(2);
        wipe(finger, game->_dirtL, 120);
        wipe(finger, game->_dirtR, 120);
        finger.up();
        stepSeconds(2.2f);
    }

};

}  // namespace rabbit_ear_test
