// The rules of the parrot's feather game that a careless change would break: the vial's frame
// counts, two spots at once, the vial's dirt; the needle's growth cap, moving back, the angle gate
// (no wrapping), the arrow's feather; combing by moves not frames, two feathers at once; the comb
// choice's drag-out and picture; and the repaired feather found by identity.
#include <map>
#include <set>

#include "ParrotFeatherTest.h"

using namespace parrot_feather_test;

namespace {

class ParrotStepTest : public ParrotFeatherTest {
protected:
    // After the zoom, straight to the step (its tray on screen and its tool enabled).
    void jumpToStep(int step) {
        stepSeconds(1.1f);
        game->_step = step;
        game->nextStep();
        stepSeconds(1.1f);
    }
    // The needle held and the frame open on the first feather, its first line taking thread.
    QXLayer* openFirstLine(Finger& finger) {
        jumpToStep(2);
        finger.down(centreOf(game->_needle.get()));
        stepFrames(8);
        openFrameOn(finger, game->_brokenFeathers[0]);
        EXPECT_TRUE(game->_linesActive);
        return game->threadLayer(1);
    }
    // One move of the needle's probe to the point at `fraction` of the line from its start, along
    // a direction `angle` degrees clockwise from (-1, 0).
    void sewTo(Finger& finger, QXLayer* thread, float fraction, float angle) {
        const Vec2 start = worldPositionOf(thread);
        bringProbePointTo(finger, start + lineDirection(angle) * (thread->getContentSize().width * fraction), 1);
    }
    void sewTo(Finger& finger, QXLayer* thread, float fraction) { sewTo(finger, thread, fraction, thread->getRotation()); }
};

// ---------------------------------------------------------------- step 1: the vial

TEST_F(ParrotStepTest, ASpotIsCleanOnItsFiftySecondContactFrameAndTwoSpotsFadeTogether) {
    enterGame(1);
    jumpToStep(1);
    QXSprite* a = game->_dirtSpots[0];
    QXSprite* b = game->_dirtSpots[1];
    // The second spot is put under the first, so the vial's mouth meets both at once.
    game->getAnimalSkeleton()->removeBindNode(b);
    b->setPosition(a->getPosition());
    game->getAnimalSkeleton()->removeBindNode(a);
    Finger finger;
    finger.down(centreOf(game->_vial));
    stepFrames(8);
    finger.bringOnto(probe(), centreOf(a) + Vec2(0, 200));
    ASSERT_EQ(a->getOpacity(), 255);
    finger.bringOnto(probe(), centreOf(a), 1);  // one move, then its frame: the first contact frame
    EXPECT_EQ(a->getOpacity(), 250) << "255 - 4.233 cut toward zero";
    EXPECT_EQ(b->getOpacity(), 250);
    EXPECT_EQ(game->_vialDirt->getOpacity(), 2) << "one step a frame, not one a spot";
    int frames = 1;
    while (a->getTag() == 0 && frames < 80) {
        stepFrames(1);  // held still: contact time, not distance, cleans
        ++frames;
        if (frames == 51) {
            EXPECT_EQ(a->getOpacity(), 0) << "still dirty at 0";
        }
    }
    EXPECT_EQ(frames, 52);
    EXPECT_EQ(b->getTag(), 1) << "the two fade together";
    EXPECT_EQ(game->_cleanedDirt, 2);
    EXPECT_EQ(game->_vialDirt->getOpacity(), 104);
    EXPECT_EQ(plays("Effect:correct"), 2u);
    EXPECT_FALSE(game->_allDirtCleaned);
    finger.up();
}

TEST_F(ParrotStepTest, TheVialIsEmptiedByAMissAndTheStepEndsOnTheReleaseAfterTheThirdSpot) {
    enterGame(2);
    jumpToStep(1);
    Finger finger;
    finger.down(centreOf(game->_vial));
    stepFrames(8);
    QXSprite* first = game->_dirtSpots[0];
    finger.bringOnto(probe(), centreOf(first));
    finger.holdOn(probe(), [first] { return centreOf(first); }, 60);
    ASSERT_EQ(first->getTag(), 1);
    const int collected = game->_vialDirt->getOpacity();
    EXPECT_GE(collected, 104);
    // A miss: released with two spots left.
    finger.up();
    stepFrames(1);
    EXPECT_EQ(game->_step, 1);
    stepSeconds(1.0f);  // faded out, back on the tray, shown again
    EXPECT_EQ(game->_vialDirt->getOpacity(), 0) << "emptied";
    EXPECT_TRUE(game->_vial->isEnabled());

    finger.down(centreOf(game->_vial));
    stepFrames(8);
    for (size_t i = 1; i < game->_dirtSpots.size(); ++i) {
        QXSprite* spot = game->_dirtSpots[i];
        finger.bringOnto(probe(), centreOf(spot));
        finger.holdOn(probe(), [spot] { return centreOf(spot); }, 60);
    }
    EXPECT_TRUE(game->_allDirtCleaned);
    // Two spots of 52 frames, 2 a frame, from empty (a frame of one may have passed on the way).
    EXPECT_GE(game->_vialDirt->getOpacity(), 200);
    EXPECT_LE(game->_vialDirt->getOpacity(), 208);
    // Praised at the third spot, while held.
    EXPECT_EQ(plays("Narrator:girl"), 1u);
    stepSeconds(1.0f);
    EXPECT_EQ(game->_step, 1);
    finger.up();
    stepFrames(1);
    EXPECT_EQ(game->_step, 2) << "set on the release, the needle comes after the tray's round";
}

// ---------------------------------------------------------------- step 2: the needle

TEST_F(ParrotStepTest, AMoveAddsAtMostATenthOfTheLineAndMovingBackShortensTheThread) {
    enterGame(4);
    Finger finger;
    QXLayer* thread = openFirstLine(finger);
    // Straight to the end and beyond, again and again: a tenth a move.
    int moves = 0;
    while (game->_lineIndex == 1 && moves < 20) {
        sewTo(finger, thread, moves % 2 == 0 ? 1.05f : 1.1f);
        ++moves;
        if (game->_lineIndex == 1) {
            EXPECT_NEAR(thread->getScaleX(), 0.1f * moves, 1e-4f);
        }
    }
    EXPECT_GE(moves, 10);
    EXPECT_LE(moves, 11);
    EXPECT_EQ(game->_lineIndex, 2);
    EXPECT_EQ(game->_featherSkeleton->getTag(), 1);

    // The second line: half sewn, then back toward its start.
    stepSeconds(0.6f);
    QXLayer* next = game->threadLayer(2);
    for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}) sewTo(finger, next, f);
    EXPECT_NEAR(next->getScaleX(), 0.5f, 0.01f);
    sewTo(finger, next, 0.2f);
    EXPECT_NEAR(next->getScaleX(), 0.2f, 0.01f) << "back shortens without limit";
    // A release in the middle of the line loses its thread.
    finger.up();
    stepSeconds(0.4f);
    EXPECT_EQ(next->getScaleX(), 0);
    EXPECT_EQ(next->getOpacity(), 255);
    EXPECT_EQ(game->_lineIndex, 2);
}

TEST_F(ParrotStepTest, OnlyMovesWithinTenDegreesOfTheLinesRotationAsWrittenSew) {
    enterGame(5);
    Finger finger;
    QXLayer* thread = openFirstLine(finger);
    struct Case {
        float rotation;  // the thread layer's, as the layout would write it
        float moveAngle; // the needle's, clockwise from (-1, 0)
        bool sews;
    };
    const Case cases[] = {
        {0, 0, true},     {0, 9.5f, true},   {0, -9.5f, true}, {0, 10.5f, false}, {0, -10.5f, false},
        {0, 90, false},   {30, 25, true},    {30, 41, false},  {-10, -10, true},  {350, -10, false},
        {350, 10, false}, {170, 179, true},  {-170, 179, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << ", move " << c.moveAngle);
        thread->setRotation(c.rotation);
        thread->setScaleX(0);
        sewTo(finger, thread, 0.3f, c.moveAngle);
        EXPECT_NEAR(thread->getScaleX(), c.sews ? 0.1f : 0.0f, 1e-4f);
        // Back to the start for the next case (never within the gate there).
        bringProbePointTo(finger, worldPositionOf(thread), 1);
    }
    finger.up();
}

TEST_F(ParrotStepTest, TheArrowStartsAtARandomBrokenFeather) {
    std::set<int> pointed;
    for (long seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        enterGame(seed);
        TipArrowSprite* arrow = game->getTipArrow();
        ASSERT_NE(arrow, nullptr);
        EXPECT_FALSE(arrow->isVisible()) << "made at creation, started with the needle";
        for (int i = 0; i < 2; ++i) {
            if ((game->_brokenFeathers[static_cast<size_t>(i)]->getPosition() + Vec2(50, 50) - arrow->getPosition())
                    .length() < 1)
                pointed.insert(i);
        }
        game->removeFromParent();
    }
    EXPECT_EQ(pointed, (std::set<int>{0, 1}));
}

TEST_F(ParrotStepTest, TheFeatherRepairedIsTheOneSewnEvenWhenTheOtherCarriesTag1) {
    enterGame(6);
    jumpToStep(2);
    QXSprite* sewn = game->_brokenFeathers[1];
    QXSprite* other = game->_brokenFeathers[0];
    Finger finger;
    finger.down(centreOf(game->_needle.get()));
    stepFrames(8);
    // Sewn second in list order, so a search by tag 1 in list order would pick the other one.
    sewFeather(finger, sewn);
    ASSERT_EQ(game->_repairedFeathers, 1);
    // The frame closes 1.5 s + 0.5 s after the fifth line; the repair waits 0.2 s more. In that
    // window the needle touches the other feather, which opens the frame on it (tag 1).
    stepSeconds(2.05f - 0.6f);  // sewFeather has waited 0.6 s after the fifth line
    ASSERT_FALSE(game->_frameOpen);
    ASSERT_EQ(sewn->getTag(), 1);
    finger.bringOnto(probe(), centreOf(other), 2);
    ASSERT_EQ(other->getTag(), 1);
    ASSERT_TRUE(game->_frameOpen);
    stepSeconds(0.4f);
    EXPECT_EQ(sewn->getTag(), 2);
    EXPECT_EQ(sewn->getSpriteFileName().find("_broken"), std::string::npos);
    EXPECT_EQ(other->getTag(), 1) << "still being sewn, not repaired";
    EXPECT_NE(other->getSpriteFileName().find("_broken"), std::string::npos);
    finger.up();
}

TEST_F(ParrotStepTest, TheNeedleReleasedAfterBothFeathersLeavesTheSceneAndTheStepGoesOn) {
    enterGame(8);
    jumpToStep(2);
    Finger finger;
    finger.down(centreOf(game->_needle.get()));
    stepFrames(8);
    for (QXSprite* feather : game->_brokenFeathers) {
        sewFeather(finger, feather);
        stepSeconds(2.5f);
    }
    ASSERT_EQ(game->_repairedFeathers, 2);
    // Further moves do nothing.
    finger.moveTo(centreOf(game->_brokenFeathers[0]), 4);
    EXPECT_FALSE(game->_frameOpen);
    finger.up();
    stepFrames(1);
    EXPECT_EQ(game->_step, 3);
    EXPECT_EQ(game->_needle->getParent(), nullptr);
    EXPECT_EQ(game->needleCopy(), nullptr);
    stepSeconds(2.2f);
    EXPECT_TRUE(game->_combBox->isVisible());
    EXPECT_EQ(probe(), game->_comb->getChildByName("touch_node"));
}

// ---------------------------------------------------------------- step 3: the comb

TEST_F(ParrotStepTest, CombingTakes58MovesHoldingStillDoesNothingAndTwoFeathersAreCombedTogether) {
    enterGame(9);
    jumpToStep(3);
    chooseComb(1);
    QXSprite* a = game->_foldedFeathers[0];
    QXSprite* b = game->_foldedFeathers[1];
    game->getAnimalSkeleton()->removeBindNode(b);
    b->setPosition(a->getPosition());
    game->getAnimalSkeleton()->removeBindNode(a);
    Node* twin = static_cast<Node*>(a->getUserRef());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->getOpacity(), 0);
    Finger finger;
    finger.down(centreOf(game->_comb));
    stepFrames(8);
    finger.bringOnto(probe(), centreOf(a) + Vec2(0, 200));
    ASSERT_EQ(a->getOpacity(), 255);
    finger.bringOnto(probe(), centreOf(a), 1);
    EXPECT_EQ(a->getOpacity(), 251) << "255 - 3.4 cut toward zero";
    EXPECT_EQ(b->getOpacity(), 251);
    EXPECT_EQ(twin->getOpacity(), 3) << "255 - 251.6 cut toward zero";
    stepSeconds(1.0f);
    EXPECT_EQ(a->getOpacity(), 251) << "held still: no move, no combing";
    int moves = 1;
    while (a->getTag() == 0 && moves < 80) {
        rub(finger, a, 1);
        ++moves;
        if (moves == 57) {
            EXPECT_EQ(a->getOpacity(), 27);
        }
    }
    EXPECT_EQ(moves, 58);
    EXPECT_EQ(b->getTag(), 1);
    EXPECT_EQ(game->_combedFeathers, 2);
    stepSeconds(0.4f);
    EXPECT_EQ(twin->getOpacity(), 255);
    EXPECT_EQ(a->getOpacity(), 0);
    finger.up();
    stepSeconds(1.0f);
    EXPECT_EQ(game->_step, 3);
    EXPECT_TRUE(game->_comb->isEnabled()) << "back on the tray";
}

TEST_F(ParrotStepTest, ADragOutCancelsACombChoiceAndOnlyTheChosenCombShows) {
    for (int number : {1, 5, 9}) {
        SCOPED_TRACE(number);
        enterGame(number);
        jumpToStep(3);
        tapNode(game->_combBox);
        stepSeconds(0.9f);
        // Pressed, then dragged sideways out of the item: no choice, the frame stays.
        Node* item = node(numbered("layer_item%02d", number == 1 ? 2 : 1));
        Finger drag;
        drag.down(centreOf(item));
        stepFrames(2);
        drag.moveTo(centreOf(item) + Vec2(80, 0), 6);
        drag.up();
        stepSeconds(0.6f);
        EXPECT_FALSE(game->_comb->isVisible());
        EXPECT_TRUE(game->getDiyFrame()->isEnabled());

        tapNode(node(numbered("layer_item%02d", number)));
        stepSeconds(0.6f);
        EXPECT_EQ(game->_comb->getTag(), number - 1);
        EXPECT_TRUE(game->_comb->isVisible());
        EXPECT_TRUE(game->_comb->isEnabled());
        EXPECT_FALSE(game->_combBox->isVisible());
        Node* pictures = game->_comb->getChildByName("layer_item");
        for (int n = 1; n <= 9; ++n)
            EXPECT_EQ(pictures->getChildByName(numbered("comb_%d", n))->isVisible(), n == number) << n;
        game->removeFromParent();
    }
}

// ---------------------------------------------------------------- the scene going

// A folded feather and its twin hold each other from the scene's creation on; they must go with
// the scene whether it was shown and left, or dropped without ever entering the stage.
TEST_F(ParrotStepTest, FoldedFeathersAndTheirTwinsGoWithTheSceneShownOrNot) {
    enterGame();  // the first scene sets up the view
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        engine::RefPtr<ParrotScene> scene(shown ? game : PBase::createScene<ParrotScene>(nullptr));
        ASSERT_NE(scene, nullptr);
        if (shown) stepFrames(2);
        std::vector<engine::RefPtr<Node>> pairs;
        for (int i = 1; i <= P003_1::kFoldedFeathers; ++i) {
            Node* feather = scene->getSceneJson()->getSubNode(numbered("parrot_feather%02d", i));
            ASSERT_NE(feather, nullptr);
            pairs.emplace_back(feather);
            pairs.emplace_back(static_cast<Node*>(QXBase::convertToQXBase(feather)->getUserRef()));
            ASSERT_NE(pairs.back(), nullptr) << "the twin";
        }
        // Left: off the stage. Never shown: its pending actions (which hold it) stopped, as
        // removing a node does.
        if (shown) scene->removeFromParent();
        else scene->cleanup();
        game = nullptr;
        scene.reset();
        stepFrames(1);
        for (const engine::RefPtr<Node>& node : pairs) EXPECT_EQ(node->getReferenceCount(), 1u) << node->getName();
    }
}

}  // namespace
