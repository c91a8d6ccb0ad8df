// The paw-wound games step by step, for the poodle and the cat alike: the thorns' twitch, the
// thorn stretch, the bin's lid with items in flight, the end of the clearing, the spray, the
// plaster's centre rule, the design record and the hint arrow's pick.
#include "PawWoundTest.h"

using namespace paw_wound_test;

namespace {

// The alias gives the shared fixture a suite name of its own for this file. The fixture is a
// template over the game, so inherited members must be reached through this-> inside each test.
template <class G>
using PawWoundStepsTest = PawWoundTest<G>;
TYPED_TEST_SUITE(PawWoundStepsTest, BothGames);

// Counts the thorns whose track 0 holds "aniAction" at this moment. A twitch that has given way to
// another animation is no longer counted, so the result is a snapshot and not a total.
int twitching(const std::array<QXSkeletonAnimation*, 3>& thorns) {
    int n = 0;
    for (QXSkeletonAnimation* thorn : thorns) n += thorn->getAnimationName(0) == "aniAction" ? 1 : 0;
    return n;
}

TYPED_TEST(PawWoundStepsTest, AThornTwitchesEvery180RunningFramesAndTheCountRestsWhileOneIsHeld) {
    auto* game = this->enterGame();
    this->playToClearing();
    stepSeconds(1.0f);  // any twitch of the way in is over
    // Frames already counted during the way in would shift the period, so the count starts from
    // zero here: 179 frames give no twitch and the 180th gives one.
    game->_twitchFrames = 0;
    stepFrames(179);
    EXPECT_EQ(twitching(game->_thornSkeletons), 0);
    stepFrames(1);
    EXPECT_EQ(twitching(game->_thornSkeletons), 1);
    EXPECT_EQ(game->_twitchFrames, 0);

    // Leaves the count part of the way through a period, at 100. The 400 frames under the finger
    // would cover two whole periods if they counted.
    stepFrames(100);
    Finger finger;
    finger.down(centreOf(game->_thorns[0]));
    stepFrames(400);
    EXPECT_EQ(game->_twitchFrames, 100) << "no frame counts while a thorn is held";
    EXPECT_EQ(twitching(game->_thornSkeletons), 0);
    finger.up();
    // The count goes on from 100 and does not start again: 100 + 79 = 179 is still one short, and
    // the next frame makes 180.
    stepFrames(79);
    EXPECT_EQ(twitching(game->_thornSkeletons), 0);
    stepFrames(1);
    EXPECT_EQ(twitching(game->_thornSkeletons), 1);
}

TYPED_TEST(PawWoundStepsTest, OnlyUpwardTravelOfAbout100PointsPullsAThornOutAtTheNextMove) {
    struct Case {
        const char* what;
        // Whole travel of the finger in world points, spread over the given number of moves; y
        // grows upward, so a negative y pulls down.
        Vec2 travel;
        int moves;
        bool pops;
    };
    const Case cases[] = {
        {"sideways", Vec2(240, 0), 8, false},
        {"downward", Vec2(0, -240), 8, false},
        {"up 90 points", Vec2(0, 90), 6, false},
        {"up 112 points", Vec2(0, 112), 8, true},
        {"one fast move up 120", Vec2(0, 120), 1, true},
    };
    // Each case enters a fresh game, but the recorded sounds run on through the whole test, so the
    // pops are compared with a count taken at the start of the case.
    for (const Case& c : cases) {
        auto* game = this->enterGame();
        this->playToClearing();
        const size_t popsBefore = this->plays("P00502:002");
        Node* thorn = game->_thorns[1];
        Finger finger;
        finger.down(centreOf(thorn));
        stepFrames(8);
        finger.moveTo(finger.at() + c.travel, c.moves);
        EXPECT_FALSE(game->_thornPopped) << c.what << ": never on the move that stretches it";
        // The stretch reached by one move is judged at the move after it, so a nudge of 1 point is
        // needed to see the pop. It does not tip the short case over: 90 + 1 = 91 points still
        // holds the thorn.
        finger.moveTo(finger.at() + Vec2(0, 1), 1);
        EXPECT_EQ(game->_thornPopped, c.pops) << c.what;
        EXPECT_EQ(this->plays("P00502:002"), popsBefore + (c.pops ? 1u : 0u)) << c.what;
        finger.up();
        stepSeconds(1.4f);
        EXPECT_EQ(game->_trashedCount, c.pops ? 1 : 0) << c.what;
        if (!c.pops) {
            EXPECT_TRUE(thorn->isVisible()) << c.what << ": back in its place";
            EXPECT_NEAR(thorn->getScaleY(), static_cast<QXLayer*>(thorn)->getSavedScaleY(), 1e-4f) << c.what;
        }
        // The scene is shared by all cases, and enterGame adds a game without taking the old one
        // out. Left in, the earlier game would keep running beside the next one.
        game->removeFromParent();
    }
}

TYPED_TEST(PawWoundStepsTest, WithTwoItemsInFlightTheLidClosesOnly03SecondsAfterTheLaterLanding) {
    auto* game = this->enterGame();
    this->playToClearing();
    EXPECT_FALSE(game->lidOpen());
    this->throwLeaf(game->_leaves[0], false);
    EXPECT_TRUE(game->lidOpen());
    // Counted from the first release, the first leaf lands at 0.8 s and is checked at 1.1 s. The
    // second is let go at about 0.5 s, lands at 1.3 s and is checked at 1.6 s, so the first check
    // falls while the second leaf still flies.
    stepSeconds(0.3f);
    this->throwLeaf(game->_leaves[1], false);
    EXPECT_FALSE(game->_trashLid->isEnabled()) << "disabled while items fly";
    stepSeconds(1.0f);  // the second has landed 0.2 s ago; the first's check found it in flight
    EXPECT_TRUE(game->lidOpen());
    EXPECT_EQ(game->_heldCount, 0);
    stepSeconds(0.2f);
    EXPECT_FALSE(game->lidOpen());
    EXPECT_TRUE(game->_trashLid->isEnabled());
    EXPECT_EQ(game->_trashedCount, 2);

    // A tap toggles the lid; a drag out of the limits leaves it as it was.
    scene_base_test::SceneBaseTest::tapNode(game->_trashLid);
    stepFrames(2);
    EXPECT_TRUE(game->lidOpen());
    Finger finger;
    finger.down(centreOf(game->_trashLid));
    stepFrames(1);
    finger.moveTo(finger.at() + Vec2(120, 0), 4);
    finger.up();
    stepFrames(2);
    // The tap before had opened the lid, so a drag wrongly taken for a tap would show here as a
    // closed lid.
    EXPECT_TRUE(game->lidOpen());
}

TYPED_TEST(PawWoundStepsTest, TheTenthLandingPraisesAndTheSprayStepFollowsAbout23SecondsLater) {
    auto* game = this->enterGame();
    this->playToClearing();
    // Seven leaves and two thorns go in first, each with time to land and be checked, so the third
    // thorn is the tenth item and its release starts the clock.
    for (QXSprite* leaf : game->_leaves) this->throwLeaf(leaf);
    this->pullThorn(game->_thorns[0]);
    stepSeconds(1.2f);
    this->pullThorn(game->_thorns[1]);
    stepSeconds(1.2f);
    const size_t praisesBefore = this->plays("Narrator:girl");
    this->pullThorn(game->_thorns[2]);  // released now
    stepSeconds(1.15f);                 // landed 0.8 s after the release, checked 0.3 s later
    EXPECT_EQ(this->plays("Narrator:girl"), praisesBefore + 1);
    EXPECT_FALSE(game->_trashLid->isEnabled());
    EXPECT_FALSE(game->getTrash()->isEnabled());
    // Brings the time since the release to 3.0 s. The step is due at about 3.1 s, which is 0.8 s
    // of flight and 2.3 s after the landing, so the checks at 3.0 s and 3.2 s close in on it from
    // both sides.
    stepSeconds(1.85f);
    EXPECT_EQ(game->_step, 1);
    stepSeconds(0.2f);
    EXPECT_EQ(game->_step, 2);
    EXPECT_EQ(this->plays("Narrator:girl"), praisesBefore + 1) << "one praise";
}

TYPED_TEST(PawWoundStepsTest, TwoLastItemsLandingCloseTogetherEndTheClearingOnce) {
    auto* game = this->enterGame();
    this->playToClearing();
    for (Node* thorn : game->_thorns) {
        this->pullThorn(thorn);
        stepSeconds(1.2f);
    }
    // Three thorns and five leaves make eight, which leaves exactly two items to finish the
    // clearing together.
    for (size_t i = 0; i < 5; ++i) this->throwLeaf(game->_leaves[i]);
    const size_t praisesBefore = this->plays("Narrator:girl");
    // The later one lands before the earlier one's check: both checks find all ten in.
    this->throwLeaf(game->_leaves[5], false);
    // Grabbing and throwing this leaf takes about 0.2 s, less than the 0.3 s between a landing and
    // its check; a slower throw would no longer make the two checks overlap.
    this->throwLeaf(game->_leaves[6], false);
    stepSeconds(4.0f);
    EXPECT_EQ(game->_step, 2);
    EXPECT_EQ(this->plays("Narrator:girl"), praisesBefore + 1);
    EXPECT_EQ(this->plays("Common:MoveIn"), 3u) << "the bin up and down once, the tray in once";
}

TYPED_TEST(PawWoundStepsTest, AProbeOverAWoundClearsItOnceAndTheArrowMovesToAWoundLeft) {
    auto* game = this->enterGame();
    this->playToSpray();
    ASSERT_EQ(game->_step, 2);
    const size_t hurtBefore = this->plays(this->names().hurtVoice);
    this->sprayWounds({2});  // the right end of the upper row: the way there crosses no other
    EXPECT_GT(this->plays(this->names().hurtVoice), hurtBefore) << "the animal feels it";
    EXPECT_LE(game->_wounds[2]->getOpacity(), 100);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(game->_woundDone[i], i == 2) << i;
    // The arrow's target is an index into the wounds, so it must have left wound 2 if it pointed
    // there.
    EXPECT_FALSE(game->_woundDone[static_cast<size_t>(game->_arrowTarget)]);
    EXPECT_EQ(game->_step, 2);
    stepSeconds(1.0f);
    EXPECT_EQ(game->_sprayBottle->getTag(), 0) << "free again after it came back";
}

TYPED_TEST(PawWoundStepsTest, APlasterSticksOnlyWithItsCentreOnAHealedWoundThatHasNoneYet) {
    auto* game = this->enterGame();
    this->playToPlasters();
    ASSERT_EQ(game->_step, 3);
    ASSERT_FALSE(game->getDiyFrame()->isVisible()) << "the frame waits hidden";
    ASSERT_FALSE(game->getDiyFrame()->isEnabled());
    this->tapNode(game->_choicePlasters[5]);
    stepSeconds(0.2f);
    EXPECT_TRUE(this->record().empty()) << "nothing can be chosen before a plaster lands";

    struct Drop {
        const char* what;
        int wound;
        // The value -1000 marks a drop on the middle of the skin. Any greater value is a distance
        // to the left of the skin's edge.
        float beside;  // the plaster's centre this far left of the healed skin's edge
        bool sticks;
    };
    const Drop drops[] = {
        {"partly on the wound, centre beside it", 0, 30, false},
        {"centre on the skin", 0, -1000, true},
        {"on a wound that already has one", 0, -1000, false},
        {"centre on the next wound", 1, -1000, true},
    };
    int stuck = 0;
    for (const Drop& d : drops) {
        QXSprite* healed = game->_healedSkins[static_cast<size_t>(d.wound)];
        Vec2 target = centreOf(healed);
        // Only x is replaced, so the drop stays level with the wound. With the skin's left edge at
        // x = 500 and beside = 30, the plaster's centre lands at x = 470, while its right part may
        // still cover the skin.
        if (d.beside > -1000) target.x = GameUtils::getCollideRectInNode(healed, nullptr).getMinX() - d.beside;
        const size_t backBefore = this->plays("P00502:004");
        this->dragPlasterTo(target);
        stepSeconds(1.3f);
        if (d.sticks) {
            ++stuck;
            // The field holds the index of the last plaster stuck and not a number of plasters: it
            // is -1 before the first, 0 after one and 1 after two. That is why it is compared with
            // stuck - 1 here and for the refused drops.
            EXPECT_EQ(game->_plastersStuck, stuck - 1) << d.what;
            EXPECT_TRUE(game->_woundPlasters[static_cast<size_t>(d.wound)]->isVisible()) << d.what;
            EXPECT_TRUE(game->getDiyFrame()->isVisible()) << d.what;
            // Wound 0 gets design 6 and wound 1 gets design 7. Both differ from zero, so the
            // record can tell a choice from a place left empty.
            this->chooseDesign(d.wound + 6);
        } else {
            stepSeconds(0.3f);
            EXPECT_EQ(game->_plastersStuck, stuck - 1) << d.what;
            EXPECT_EQ(this->plays("P00502:004"), backBefore + 1) << d.what << ": back into the box";
            EXPECT_FALSE(game->_plasterBusy) << d.what;
        }
    }
    // A play left here keeps a full record with zeros where nothing was chosen; the other
    // game's record is untouched.
    EXPECT_EQ(this->record(), (std::vector<int>{6, 7, 0, 0, 0, 0}));
    GameSaveData* save = GameSaveData::getInstance();
    // Game number 4 keeps its choices in the P002_2 record, so the condition picks the record of
    // the game that is not being played.
    EXPECT_TRUE((this->names().info.gameNumber == 4 ? save->getP005_2Bound() : save->getP002_2Bound()).empty());
}

TYPED_TEST(PawWoundStepsTest, TheArrowPicksOnlyWoundsNotDoneAndNothingWhenAllAreDone) {
    auto* game = this->enterGame(11);
    stepFrames(8);
    // The sets cover nothing done, a single wound left (5), every second one done, and both ends
    // done.
    const std::vector<std::vector<int>> doneSets{{}, {0, 1, 2, 3, 4}, {1, 3, 5}, {0, 5}};
    for (const auto& done : doneSets) {
        game->_woundDone.fill(false);
        for (int i : done) game->_woundDone[static_cast<size_t>(i)] = true;
        // One call could hit an open wound by luck, so the pick is repeated 40 times for each set.
        for (int k = 0; k < 40; ++k) {
            game->playButtonArrowTip(0);
            ASSERT_FALSE(game->_woundDone[static_cast<size_t>(game->_arrowTarget)]) << k;
            ASSERT_NE(game->getTipArrow(), nullptr);
            EXPECT_EQ(game->getTipArrow()->getParent(), game->_woundPlasters[0]->getParent());
        }
    }
    game->_woundDone.fill(true);
    // With no wound left there is nothing valid to pick, so the old target must stay as it was.
    const int before = game->_arrowTarget;
    game->playButtonArrowTip(0);  // returns at once
    EXPECT_EQ(game->_arrowTarget, before);
}

TYPED_TEST(PawWoundStepsTest, TheTableDecidesWhetherTheOtherLeavesRiseWhileOneIsHeld) {
    auto* game = this->enterGame();
    this->playToClearing();
    const int layoutZ = game->_leafHolder->getLocalZOrder();
    Finger finger;
    finger.down(centreOf(game->_leaves[2]));
    stepFrames(4);
    // Two truth values are compared, so the test holds for both games: the holder must be at 9999
    // where the table asks for it, and must not be there where it does not.
    EXPECT_EQ(game->_leafHolder->getLocalZOrder() == 9999, this->names().raiseLeavesWhileHeld);
    EXPECT_EQ(game->_heldCount, 1);
    finger.up();
    stepFrames(2);
    // The z-order read before the touch must be back after the release, whether or not it was
    // raised.
    EXPECT_EQ(game->_leafHolder->getLocalZOrder(), layoutZ);
}

}  // namespace
