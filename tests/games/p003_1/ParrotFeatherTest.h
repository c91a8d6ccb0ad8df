#pragma once
// Header-only (the folder is its own binary). The parrot's feather game under test: the scene
// base's fixture (generated pack, no missing asset, recording audio, the report card recorded), a
// seeded game entered without a transition, its fields open to the tests, and the moves a child
// makes with each tool: the vial held on a spot, the needle drawn along a guide line, the comb
// rubbed over a feather. The finger is the rabbit's game's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../p001_1/RabbitEarTest.h"
#include "foundation/TipArrowSprite.h"
#include "games/care/P003_1.h"

namespace parrot_feather_test {

using engine::Node;
using engine::Vec2;
using rabbit_ear_test::centreOf;
using rabbit_ear_test::Finger;
using rabbit_ear_test::worldPositionOf;
using testing_support::stepFrames;
using testing_support::stepSeconds;

// The game with its state open to the tests.
class ParrotScene : public P003_1 {
public:
    using P003_1::_allDirtCleaned;
    using P003_1::_brokenFeathers;
    using P003_1::_cleanedDirt;
    using P003_1::_comb;
    using P003_1::_combBox;
    using P003_1::_combedFeathers;
    using P003_1::_dirtSpots;
    using P003_1::_featherSkeleton;
    using P003_1::_foldedFeathers;
    using P003_1::_frameOpen;
    using P003_1::_glassFrame;
    using P003_1::_lineIndex;
    using P003_1::_linesActive;
    using P003_1::_needle;
    using P003_1::_repairedFeathers;
    using P003_1::_step;
    using P003_1::_vial;
    using P003_1::_vialDirt;
    using P003_1::needleCopy;
    using P003_1::threadLayer;
};

inline constexpr auto numbered = &P003_1::numbered;
// The world direction in which a thread layer's line runs from its start.
inline Vec2 lineDirection(float rotationDegrees) {
    const float r = rotationDegrees / 57.29578f;
    return Vec2(-std::cos(r), std::sin(r));
}

class ParrotFeatherTest : public GameSceneTest<ParrotScene> {
protected:
    Node* probe() const { return game->getTouchNode(); }

    // Moves the finger so that the probe's origin (what the needle sews with) lands on `target`.
    void bringProbePointTo(Finger& finger, const Vec2& target, int steps) {
        const Vec2 gap = target - worldPositionOf(probe());
        finger.moveTo(finger.at() + gap, steps);
    }

    // From the start to the vial on its tray.
    void playToVial() { stepSeconds(2.2f); }
    // Holds the vial's mouth on every spot until it is clean (the vial is grabbed first).
    void cleanAllSpots(Finger& finger) {
        finger.down(centreOf(game->_vial));
        stepFrames(8);
        for (QXSprite* spot : game->_dirtSpots) {
            finger.bringOnto(probe(), centreOf(spot));
            finger.holdOn(probe(), [spot] { return centreOf(spot); }, 56);
        }
    }

    // Needle held: onto the feather from below (passing under the other one), the frame opens,
    // and on until its first line takes thread.
    void openFrameOn(Finger& finger, QXSprite* feather) {
        finger.bringOnto(probe(), centreOf(feather) + Vec2(0, -220));
        finger.bringOnto(probe(), centreOf(feather), 4);
        stepSeconds(1.7f);
    }
    // Sews the current line from its start to just past its end in `moves` even moves.
    void sewLine(Finger& finger, int moves = 15) {
        QXLayer* thread = game->threadLayer(game->_lineIndex);
        const Vec2 start = worldPositionOf(thread);
        const Vec2 end = start + lineDirection(thread->getRotation()) * (thread->getContentSize().width * 1.05f);
        bringProbePointTo(finger, start, 4);
        bringProbePointTo(finger, end, moves);
    }
    void sewFeather(Finger& finger, QXSprite* feather) {
        openFrameOn(finger, feather);
        for (int line = 1; line <= P003_1::kLinesPerFeather; ++line) {
            sewLine(finger);
            stepSeconds(0.6f);  // the next guide fades in
        }
    }

    // Opens the comb box and picks the comb of that number (1 .. 9).
    void chooseComb(int number) {
        tapNode(game->_combBox);
        stepSeconds(0.9f);
        tapNode(node(numbered("layer_item%02d", number)));
        stepSeconds(0.6f);
    }
    // Rubs the comb's probe over the feather in `moves` moves, one frame apart, a few points to
    // either side of its centre (each one a move over it).
    void rub(Finger& finger, QXSprite* feather, int moves) {
        for (int i = 0; i < moves; ++i) {
            const Vec2 target = centreOf(feather) + Vec2(i % 2 == 0 ? 6.0f : -6.0f, 0);
            const Vec2 gap = target - centreOf(probe());
            finger.moveTo(finger.at() + gap, 1);
        }
    }

    void playToNeedle() {
        playToVial();
        Finger finger;
        cleanAllSpots(finger);
        finger.up();
        stepSeconds(2.2f);
    }
    void playToComb() {
        playToNeedle();
        Finger finger;
        finger.down(centreOf(game->_needle.get()));
        stepFrames(8);
        for (QXSprite* feather : game->_brokenFeathers) {
            sewFeather(finger, feather);
            stepSeconds(2.5f);  // the frame closes, the feather pops back
        }
        finger.up();
        stepSeconds(2.2f);
    }

};

}  // namespace parrot_feather_test
