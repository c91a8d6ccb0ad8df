#pragma once
// Header-only (the folder is its own binary). The panda's foot game under test: the scene base's
// fixture (generated pack, no missing asset, recording audio, the report card recorded), a seeded
// game entered without a transition, its fields open to the tests, and a finger that plays each
// step the way a child does.
#include <gtest/gtest.h>

#include <string>

#include "../GameSceneTest.h"
#include "engine/app/Director.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "engine/scene/RenderTexture.h"
#include "foundation/DrawLayer.h"
#include "foundation/GameUtils.h"
#include "games/care/P006_1.h"
#include "support/GameFinger.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXScrollLayer.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

namespace panda_foot_test {

using engine::Node;
using engine::Vec2;
using testing_support::centreOf;
using testing_support::Finger;
using testing_support::stepFrames;
using testing_support::stepSeconds;
using testing_support::worldPositionOf;

// The game with its state open to the tests.
class PandaFootScene : public P006_1 {
public:
    using P006_1::_bones;
    using P006_1::_castColor;
    using P006_1::_castTexture;
    using P006_1::_colorLight;
    using P006_1::_diyFoot;
    using P006_1::_gypsum;
    using P006_1::_hair;
    using P006_1::_hairTouched;
    using P006_1::_lists;
    using P006_1::_penLight;
    using P006_1::_sidebar;
    using P006_1::_sidebarMini;
    using P006_1::_step;
    using P006_1::_tipsLine;
    using P006_1::_xrayBack;
    using P006_1::_xrayGrabbed;
    using P006_1::_xrayMachine;
    using P006_1::_xrayOnTarget;
    using P006_1::_xrayTips;
    using P006_1::list;
    QXLayer* clipper() const { return _hair.getTool(); }
};

class PandaFootTest : public GameSceneTest<PandaFootScene> {
protected:
    Node* item(int category, int number) const {
        return game->list(category)->getChildByName(P006_1::numbered("%02d", number));
    }

    // ---- step 1: the shave
    void playToShave() { stepSeconds(2.3f); }
    // Holds the clipper and sweeps its probe over the hair's rows from `fromRow` to `toRow`
    // (0 .. 1 of its height), still held at the end.
    void sweepHair(Finger& finger, float fromRow, float toRow, float rowGap = 40) {
        Node* hair = node("layerFootHair");
        const engine::Rect box = hair->getBoundingBox();
        const Vec2 low = hair->getParent()->convertToWorldSpace(Vec2(box.getMinX(), box.getMinY()));
        const Vec2 high = hair->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
        Node* probe = game->getHairStep().getProbe();
        for (float y = low.y + (high.y - low.y) * fromRow; y <= low.y + (high.y - low.y) * toRow + 0.5f; y += rowGap) {
            finger.bringOnto(probe, Vec2(low.x - 20, y), 2);
            finger.bringOnto(probe, Vec2(high.x + 20, y), 6);
        }
    }
    void shaveAll() {
        Finger finger;
        finger.down(centreOf(game->clipper()));
        stepSeconds(0.2f);
        sweepHair(finger, -0.2f, 1.2f);
        finger.up();
        stepFrames(1);
    }

    // ---- step 2: the X-ray machine
    void playToXRay() {
        playToShave();
        shaveAll();
        stepSeconds(3.4f);  // tray out, zoom, machine drop
    }
    // Grabs the machine by its front and brings its window onto the target.
    void windowOntoTarget(Finger& finger) {
        finger.down(centreOf(node("xray_front_01")));
        stepSeconds(0.2f);
        finger.bring(centreOf(game->_xrayBack), centreOf(game->_xrayTips), 8);
        finger.moveTo(finger.at() + Vec2(1, 0), 1);  // the step after the window arrived measures it
    }
    void playXRay() {
        Finger finger;
        windowOntoTarget(finger);
        finger.up();
        stepFrames(2);
        tapNode(node("xRayBtn"));
        stepFrames(1);
    }

    // ---- step 3: the bones
    void placeBone(int k) {
        Finger finger;
        finger.down(centreOf(game->_bones[k]));
        stepFrames(2);
        finger.moveTo(centreOf(target(k)), 6);
        finger.up();
        stepSeconds(0.2f);
    }
    Node* target(int k) const {
        return node(P006_1::numbered("badBonePos%02d", k + 1));
    }

    // ---- steps 4 and 5
    void dropPlaster() {
        Finger finger;
        finger.down(centreOf(game->_gypsum));
        stepFrames(2);
        finger.moveTo(centreOf(game->getSceneJson()->getSubNode("layerFootDiy")), 6);
        finger.up();
        stepFrames(1);
    }
    // From the start to the side bar in, every step played by touch.
    void playToDecoration() {
        playToXRay();
        playXRay();
        stepSeconds(1.2f);  // the flash
        for (int k = 0; k < P006_1::kBoneCount; ++k) placeBone(k);
        stepSeconds(7.6f);  // the praise, the white cover, the tray in
        dropPlaster();
        stepSeconds(2.2f);  // tray out, side bar in
    }
    void openCategory(int category) {
        tapNode(game->getSceneJson()->getSubNode("mainItem0" + std::to_string(category + 1)));
        stepSeconds(1.2f);
    }
    // A stroke across the cast with the chosen pen.
    void drawOnCast() {
        const Vec2 middle = centreOf(game->_castColor);
        Finger finger;
        finger.down(middle - Vec2(40, 10));
        stepFrames(1);
        finger.moveTo(middle + Vec2(40, 10), 8);
        finger.up();
        stepFrames(1);
    }
    // Pulls the sticker sideways out of its list and drops it at `where`.
    void dragSticker(Node* sticker, const Vec2& where) {
        Finger finger;
        finger.down(centreOf(sticker));
        stepFrames(1);
        finger.moveTo(finger.at() - Vec2(40, 0), 4);
        finger.moveTo(where, 6);
        finger.up();
        stepFrames(1);
    }
    bool nextButtonShown() const { return game->getNextButton() && game->getNextButton()->isVisible(); }

};

}  // namespace panda_foot_test
