// The steps' edge cases: the animal's listener by track, the pain hint's last cycle, leaving
// during the hum, the germ count, the X-ray reach, the machine brought back on screen, the clamp's
// two end paths, the bin's lid, objects never picked twice, the pill choice and the mouth's edge,
// the burst times, the germ slots, the door and the first germ in reach.
#include <cmath>
#include <set>

#include "SwallowTest.h"
#include "engine/scene/ParticleSystemQuad.h"

using namespace swallow_test;

namespace {

// The alias gives the shared fixture a suite name of its own in this binary. Each TYPED_TEST below
// runs once for every type in BothGames, with TypeParam as the game, while the plain TEST_F tests
// run for one game only.
template <class G>
using SwallowStepsTest = SwallowTest<G>;
TYPED_TEST_SUITE(SwallowStepsTest, BothGames);

using ParrotTest = SwallowTest<P003_2>;
using PandaTest = SwallowTest<P006_2>;

TYPED_TEST(SwallowStepsTest, TheAnimalsListenerActsByTrackAndState) {
    const SwallowedObjectNames& n = TypeParam::kNames;
    struct Case {
        int track;
        bool xrayDone;
        bool pillEaten;
        const char* idle;  // what track 0 plays next ("" for unchanged)
        bool sadRepeat;    // a sad call follows after the repeat delay
        bool praised;
    };
    // Rows differ in one flag where the flag matters: track 50 repeats the sad call only while the
    // X-ray is not done, and track 4 brings the praise only once the pill is eaten. Track 7 stands
    // for a track that leaves the idle alone.
    const Case cases[] = {
        {50, false, false, "aniSadidle", true, false},  {50, true, false, "aniSadidle", false, false},
        {4, false, false, "aniSadidle", false, false},  {4, false, true, "aniSadidle", false, true},
        {2, false, false, "aniMouseopenidle", false, false}, {5, false, false, "aniHappyidle", false, false},
        {7, false, false, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        auto* game = this->enterGame(1, 99);  // no step runs meanwhile
        game->_xrayDone = c.xrayDone;
        game->_pillEaten = c.pillEaten;
        QXSkeletonAnimation* animal = game->getAnimalSkeleton();
        // A known looping animation on track 0 lets the track 7 row show that nothing was changed:
        // its name must still be there after the listener has run.
        animal->playAnimation("aniMouseeat", true, 0);
        // The sound counts run on across the rows, so each row takes its own starting counts and
        // compares only the differences.
        const size_t sad = this->plays(n.sadVoice);
        const size_t praise = this->plays("Effect:vary");
        game->onAnimalTrackComplete(c.track);
        EXPECT_EQ(animal->getAnimationName(0), c.idle[0] ? c.idle : "aniMouseeat");
        EXPECT_EQ(this->plays("Effect:vary") - praise, c.praised ? 1u : 0u);
        if (c.praised) EXPECT_TRUE(game->_faceParticle->isActive());
        // The wait passes the game's own repeat delay by 0.1 s, so a call that is due has been
        // made, and a row that expects none has had time to fail.
        stepSeconds(n.sadRepeatDelay + 0.1f);
        EXPECT_EQ(this->plays(n.sadVoice) - sad, c.sadRepeat ? 1u : 0u);
        if (c.sadRepeat) EXPECT_EQ(animal->getAnimationName(SwallowedObjectGame::kSadCallTrack), "aniAction2");
        // The engine scene is kept between rows and enterGame adds to it, so without this the old
        // game would go on running and sounding beside the next one.
        game->removeFromParent();
    }
}

TYPED_TEST(SwallowStepsTest, ThePainHintStopsAfterItsCycle) {
    auto* game = this->enterGame();
    this->playToXRay();
    stepSeconds(4.0f);
    const size_t looping = this->plays("P00401:001");
    EXPECT_GE(looping, 2u) << "the hint repeats after the pause";
    // The flag does not cut a cycle that is already scheduled. One more play is therefore allowed
    // in the first five seconds, and none in the five after that.
    game->_tipStopped = true;
    stepSeconds(5.0f);
    EXPECT_LE(this->plays("P00401:001"), looping + 1) << "at most the cycle already due";
    const size_t stopped = this->plays("P00401:001");
    stepSeconds(5.0f);
    EXPECT_EQ(this->plays("P00401:001"), stopped);
    EXPECT_TRUE(game->_painTips->isSkeletonAniCompleted(SwallowedObjectGame::kTipsTrack));
}

TYPED_TEST(SwallowStepsTest, DifferencesComeFromTheTable) {
    const SwallowedObjectNames& n = TypeParam::kNames;
    auto* game = this->enterGame();
    // Both sides are tests for null: the skeleton must exist exactly when the game's table names
    // one.
    EXPECT_EQ(game->_xraySkeleton != nullptr, n.xraySkeleton != nullptr);
    this->playToXRay();
    this->windowOnTarget();
    EXPECT_FLOAT_EQ(this->node("xRayBonePos")->getScale(), n.xrayMarkerScale);
    // Leaving while the window is on target: the parrot forgets the hum, the panda keeps the flag.
    ASSERT_TRUE(game->_xrayOnTarget);
    // With the leaving flag set, nextStep must not advance: the step stays 1, and only the table's
    // leavingClearsHum decides whether the on-target flag is dropped.
    game->setLeaving();
    game->nextStep();
    EXPECT_EQ(game->_xrayOnTarget, !n.leavingClearsHum);
    EXPECT_EQ(game->_step, 1);
}

TEST_F(ParrotTest, TheGermCountIsFiveOrSix) {
    std::set<int> seen;
    for (long seed = 1; seed <= 10; ++seed) {
        auto* game = enterGame(seed);
        EXPECT_TRUE(game->_germCount == 5 || game->_germCount == 6) << seed;
        seen.insert(game->_germCount);
        game->removeFromParent();
    }
    // Each count was checked to be 5 or 6, so two distinct values mean that both turned up among
    // the ten seeds. A change in the order of random draws can alter which seeds give which count.
    EXPECT_EQ(seen.size(), 2u);
}

// The limit is inclusive: at 51 points the button leaves the game in step 1, at exactly 50 it ends
// the search and step 2 begins.
TEST_F(ParrotTest, TheButtonEndsTheSearchWithinFiftyPointsOnly) {
    for (const float d : {51.0f, 50.0f}) {
        SCOPED_TRACE(d);
        auto* game = enterGame();
        playToXRay();
        windowOnTarget();
        // The window d points right of the marker; a drag step tells the game.
        const Vec2 gap = worldPositionOf(game->_xrayTips) + Vec2(d, 0) - worldPositionOf(game->_xrayMask);
        // The mask travels with the machine, so moving the machine by the mask's missing distance
        // puts the mask d points from the marker.
        game->_xrayMachine->setPosition(game->_xrayMachine->getPosition() + gap);
        stepFrames(1);  // the inside picture follows the animal again
        EventAt at(worldPositionOf(game->_xrayMask));
        // The handlers are called directly and in this order: the move handler measures the
        // distance, and the button's handler then acts on that result. Without the first call the
        // button would judge the window by its earlier place.
        game->onBaryWillMoveTo(game->_xrayMachine, &at.event);
        game->onMaskTouchEnded(node("xRayBtn"), &at.event);
        EXPECT_EQ(game->_step, d > 50 ? 1 : 2);
        EXPECT_EQ(game->_xrayDone, d <= 50);
        game->removeFromParent();
    }
}

// backOnScreen returns the shift to apply, not the new position. For example 1400 - 37 = 1363, the
// right edge itself; -20 + 120 = 100; 800 - 132 = 668, which is 100 below the top; and 50 + 70 =
// 120. A point inside the margins gets a zero shift.
TEST(SwallowBackOnScreen, TheMachineComesBackInsideItsMargins) {
    const engine::Rect screen(0, 0, 1363, 768);
    struct Case {
        Vec2 at;
        Vec2 back;
    };
    const Case cases[] = {
        {{1400, 400}, {-37, 0}},   // right: back to the edge
        {{-20, 400}, {120, 0}},    // left: 100 inside
        {{600, 800}, {0, -132}},   // top: 100 inside
        {{600, 50}, {0, 70}},      // bottom: up to 120
        {{600, 400}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(SwallowedObjectGame::backOnScreen(c.at, screen), c.back) << c.at.x << "," << c.at.y;
}

TEST_F(ParrotTest, ExactlyOneEndPathAndOneNextStepWhateverTheRelease) {
    // Seconds between the fourth drop and the release: before 2.8 s the release ends the step,
    // after it the bin has.
    for (const float wait : {0.1f, 1.5f, 2.6f, 3.0f, 4.5f}) {
        SCOPED_TRACE(wait);
        auto* game = enterGame();
        playToClamp();
        Finger finger;
        grabClamp(finger);
        for (int j = 0; j < 4; ++j) {
            dropItem(finger, j);
            // No pause follows the fourth drop, so the wait under test is counted from that drop.
            if (j < 3) stepSeconds(0.9f);
        }
        const size_t praise = plays("Effect:vary");
        stepSeconds(wait);
        finger.up();
        stepSeconds(5.0f);
        EXPECT_EQ(game->_step, 3);
        // Open counts nextStep calls by the step they run, so a second end path firing late would
        // show here as 2 even though the step number still read 3.
        EXPECT_EQ(game->stepCalls[3], 1);
        EXPECT_EQ(plays("Effect:vary") - praise, 1u);
        // The flag tells which path ended the step: it is set for the waits of 3.0 and 4.5 s,
        // where the bin finished first, and stays clear for the three shorter ones, where the
        // release did.
        EXPECT_EQ(game->_clampDone, wait > 2.8f);
        EXPECT_EQ(game->_droppedCount, 0);
        game->removeFromParent();
    }
}

TEST_F(ParrotTest, ReleasedEarlyTheClampGoesBackHoldingWhatItHolds) {
    auto* game = enterGame();
    playToClamp();
    Finger finger;
    grabClamp(finger);
    dropItem(finger, 0);
    stepSeconds(0.9f);
    reach(finger, probe(), centreOf(game->item(1)));
    ASSERT_TRUE(game->_holding);
    finger.up();
    stepSeconds(0.6f);
    EXPECT_EQ(game->_step, 2);
    EXPECT_TRUE(game->_holding);
    // The held object is a child of the clamp's closed jaws, so it travels back with the clamp and
    // needs no move of its own.
    EXPECT_EQ(game->item(1)->getParent(), game->_clamp->getChildByName("clip_close_onClick"));
    EXPECT_EQ(game->_clamp->getPosition(), game->_clamp->getSavedPosition());
    EXPECT_FLOAT_EQ(game->_clamp->getRotation(), game->_clamp->getSavedRotation()) << "its saved turn, not its scale";
    EXPECT_TRUE(game->_clamp->isEnabled());
}

TEST_F(ParrotTest, TheLidStaysOpenWhileObjectsFlyAndClosesAfterTheLastLanding) {
    auto* game = enterGame();
    playToClamp();
    Finger finger;
    grabClamp(finger);
    EXPECT_FALSE(game->lidOpen());
    reach(finger, probe(), centreOf(game->item(0)));
    EXPECT_TRUE(game->lidOpen()) << "opened by the pick";
    reach(finger, probe(), centreOf(dropZone()), 8);
    // A thrown object stays in the held list while it flies and leaves it on landing, which is how
    // the loop below recognises the landing.
    ASSERT_EQ(game->_heldItems.size(), 1u);
    // Frame by frame: open while the object flies, closed 0.3 s (18 frames) after it lands.
    int landedAt = -1, closedAt = -1;
    // The loop ends at the first frame with the lid shut. If the lid never shuts within 90 frames,
    // closedAt stays -1 and the last check fails.
    for (int f = 0; f < 90 && closedAt < 0; ++f) {
        stepFrames(1);
        if (landedAt < 0 && game->_heldItems.empty()) landedAt = f;
        if (!game->lidOpen()) closedAt = f;
    }
    finger.up();
    // A flight of 0.8 s is 48 frames, but the drag may go on for some frames after the throw, so
    // the bound is lower.
    ASSERT_GE(landedAt, 30) << "the flight takes 0.8 s";
    EXPECT_NEAR(closedAt - landedAt, 18, 1);
}

TEST_F(ParrotTest, ThrownOrHeldObjectsAreNeverPickedAgain) {
    auto* game = enterGame();
    playToClamp();
    Finger finger;
    grabClamp(finger);
    dropItem(finger, 0);
    stepSeconds(0.9f);
    // Over the bin, where the first lies: nothing is picked.
    reach(finger, probe(), centreOf(dropZone()) + Vec2(0, 40), 4);
    EXPECT_FALSE(game->_holding);
    // Across the second and on over the third: only the second is held.
    reach(finger, probe(), centreOf(game->item(1)));
    reach(finger, probe(), centreOf(game->item(2)));
    // The first object has landed and left the list, so a size of 1 means the third was passed
    // over while the second filled the jaws. The dropped count stays 1, as the second has not
    // reached the bin.
    EXPECT_EQ(game->_heldItems.size(), 1u);
    EXPECT_EQ(game->_heldItems.back(), game->item(1));
    EXPECT_EQ(game->_droppedCount, 1);
    finger.up();
}

TEST_F(ParrotTest, AnItemDraggedOutMakesNoChoice) {
    auto* game = enterGame();
    playToPill();
    ASSERT_EQ(game->_step, 3);
    tapNode(game->_pillBox);
    stepSeconds(0.9f);
    // Item names count from 01 and the pill array from 0, so "05" is _smallPills[4].
    Node* item = game->_diyFrame->getChildByName("layer_pills_type")->getChildByName("05");
    Finger finger;
    finger.down(centreOf(item));
    stepFrames(2);
    finger.moveTo(centreOf(item) + Vec2(90, 0), 6);
    finger.up();
    stepSeconds(0.5f);
    EXPECT_FALSE(game->_smallPills[4]->isVisible());
    EXPECT_TRUE(game->_diyFrame->isVisible());
    EXPECT_TRUE(game->_diyFrame->isEnabled());
    // A plain tap on it still chooses.
    tapNode(item);
    stepSeconds(0.6f);
    EXPECT_EQ(game->_chosenPill, 4);
    EXPECT_TRUE(game->_smallPills[4]->isVisible());
}

TEST_F(ParrotTest, APillTouchingTheMouthsEdgeIsEaten) {
    // Gap between the pill's right edge and the mouth's left edge (world points).
    for (const float gap : {0.5f, -0.001f}) {
        SCOPED_TRACE(gap);
        auto* game = enterGame();
        playToPill();
        choosePill(2);
        QXSprite* pill = game->_smallPills[1];
        Node* mouth = node("mouthParts");
        // Both rectangles as the game compares them, in the mouth's parent space.
        Node* space = mouth->getParent();
        const engine::Rect p = GameUtils::getCollideRectInNode(pill, space);
        const engine::Rect m = GameUtils::getCollideRectInNode(mouth, space);
        // The difference of two converted points turns a distance in the mouth's parent space into
        // a world distance, since the space's own offset cancels out. The vertical centres are
        // lined up too, so only the gap between the left and right edges decides.
        const Vec2 shift = space->convertToWorldSpace(Vec2(m.getMinX() - gap - p.getMaxX(), m.getMidY() - p.getMidY())) -
                           space->convertToWorldSpace(Vec2::ZERO);
        pill->setPosition(pill->getParent()->convertToNodeSpace(worldPositionOf(pill) + shift));
        EventAt at(worldPositionOf(pill));
        game->onHelloMedicieTouchEnded(pill, &at.event);
        EXPECT_EQ(game->_step, gap > 0 ? 3 : 4);
        game->removeFromParent();
    }
}

TEST(SwallowSwitchTime, BurstTimesByPill) {
    const float times[] = {2.0f, 2.0f, 2.5f, 2.5f, 1.5f, 3.3f, 1.6f, 1.5f, 1.5f};
    for (int pill = 0; pill < 9; ++pill) EXPECT_EQ(SwallowedObjectGame::SwitchTime(pill), times[pill]) << pill;
    // Pills are numbered 0 to 8 here; an index on either side of that range gives 0.
    EXPECT_EQ(SwallowedObjectGame::SwitchTime(-1), 0);
    EXPECT_EQ(SwallowedObjectGame::SwitchTime(9), 0);
}

TEST_F(ParrotTest, AGermBurstsInTheFirstFrameItsHoldTimeReachesThePillsTime) {
    auto* game = enterGame();
    stomachNow();
    // Pill, frames of 1/60 s after the engagement's 0.1 s.
    struct Case {
        int pill;
        int frames;
    };
    // The frames follow from (burst time - 0.1) x 60: pill 5 takes (3.3 - 0.1) x 60 = 192, and
    // pill 4 takes (1.5 - 0.1) x 60 = 84. Adding up 1/60 in floats can shift the result by a
    // frame, hence the tolerance of 1.
    const Case cases[] = {{5, 192}, {4, 84}, {6, 90}, {0, 114}, {2, 144}};
    // Each row bursts a germ of its own, 0 to 4. That fits any game, as there are at least five
    // germs.
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.pill);
        game->_chosenPill = c.pill;
        game->_holdTime = 0;
        game->_engagedGerm = i;
        const int left = game->_germsLeft;
        // UpdateTime is called by hand and no engine frame runs in between, so the hold time grows
        // only by what is passed here.
        game->UpdateTime(0.1f);
        int frames = 0;
        float before = 0;
        while (game->_germsLeft == left && frames < 400) {
            before = game->_holdTime;
            game->UpdateTime(1.0f / 60);
            ++frames;
        }
        // Below the limit before the last update and at or above it afterwards: together these
        // show the burst came in the very first frame possible.
        EXPECT_LT(before, SwallowedObjectGame::SwitchTime(c.pill));
        EXPECT_GE(game->_holdTime, SwallowedObjectGame::SwitchTime(c.pill));
        EXPECT_NEAR(frames, c.frames, 1);
    }
}

TEST_F(ParrotTest, GermsTakeDistinctSlotsAmongTheFirstCountPlusOne) {
    for (long seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        auto* game = enterGame(seed);
        stomachNow();
        std::set<int> slots;
        for (int i = 0; i < game->_germCount; ++i) {
            const int slot = game->_germSlotIndex[static_cast<size_t>(i)];
            // Slot indices start at 0, so a bound of germCount allows one slot more than there are
            // germs, and one of those stays free. With six germs the highest index is 6, which is
            // why slot 7 must stay hidden.
            EXPECT_LE(slot, game->_germCount);
            slots.insert(slot);
            EXPECT_NE(dynamic_cast<QXSkeletonAnimation*>(game->germSlot(i)->getChildByName("virusSke")), nullptr);
        }
        EXPECT_EQ(static_cast<int>(slots.size()), game->_germCount);
        EXPECT_EQ(game->_germsLeft, game->_germCount);
        EXPECT_FALSE(game->_germSlots[7]->isVisible());
        game->removeFromParent();
    }
}

TEST_F(ParrotTest, TheDoorSwitchesTheWallsByTheSideTheHeroComesFrom) {
    auto* game = enterGame();
    stomachNow();
    // Reads whether the four wall bodies are enabled. Walls 0 and 1 switch together, and so do 2
    // and 3, always opposite to the first pair in the states tested here.
    auto pairs = [game] {
        return std::vector<bool>{game->wallBody(0)->IsEnabled(), game->wallBody(1)->IsEnabled(),
                                 game->wallBody(2)->IsEnabled(), game->wallBody(3)->IsEnabled()};
    };
    int wallParts = 0;
    for (b2Fixture* f = game->_box2d->getBodyGround()->GetFixtureList(); f; f = f->GetNext()) ++wallParts;
    EXPECT_EQ(wallParts, 6) << "the stomach's wall from the shape list";
    EXPECT_EQ(pairs(), (std::vector<bool>{false, false, true, true})) << "until the hero first passes from above";
    game->_doorLogicOn = true;
    const Vec2 door = worldPositionOf(game->_doorNode);
    b2Body* hero = SimpleBox2d::bodyOfNode(game->_heroPanel);
    struct Case {
        float dy;
        std::vector<bool> walls;
        int z;
    };
    // 20 points above the door turns on walls 0 and 1 and lifts the overlay to the front; 20 below
    // turns on the other pair. A z of -1 means the order is not checked for that row.
    const Case cases[] = {{20, {true, true, false, false}, 999999}, {-20, {false, false, true, true}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        const Vec2 at = door + Vec2(0, c.dy);
        hero->SetTransform(b2Vec2(at.x * SimpleBox2d::kMetresPerPoint, at.y * SimpleBox2d::kMetresPerPoint), 0);
        // The hero is stopped so that leftover speed does not carry it across the door during the
        // frames that follow.
        hero->SetLinearVelocity(b2Vec2(0, 0));
        game->_heroPos = at;
        stepFrames(5);
        EXPECT_EQ(pairs(), c.walls);
        if (c.z > 0) EXPECT_EQ(game->_doorOverlay->getLocalZOrder(), c.z);
        // Five frames on the same side started one fade.
        EXPECT_EQ(game->_doorOverlay->getNumberOfRunningActions(), 1u);
        stepFrames(12);
    }
    stepSeconds(0.3f);
    // However often the hero changed sides, the overlay must end at its saved opacity and not at
    // some value from the middle of a fade.
    EXPECT_EQ(game->_doorOverlay->getOpacity(), game->_doorOverlay->getSavedOpacity());
}

TEST_F(ParrotTest, OfTwoGermsInReachOnlyTheFirstIsAttacked) {
    auto* game = enterGame();
    stomachNow();
    const Vec2 hero = worldPositionOf(game->_heroPanel);
    placeSlot(game->germSlot(0), hero + Vec2(90, 0));
    placeSlot(game->germSlot(1), hero + Vec2(-75, 0));  // nearer, but second in order
    tapNode(game->_heroPanel);
    EventAt at(hero + Vec2(2, 0));
    // The move handler returns false once it engages a germ, so the drag does not carry the hero
    // on.
    EXPECT_FALSE(game->onSterilizationWillMoveTo(game->_heroPanel, &at.event));
    EXPECT_TRUE(game->_engaged);
    EXPECT_EQ(game->_engagedGerm, 0);
    EXPECT_FALSE(game->_heroPanel->isEnabled()) << "no drag until the germ has burst";
    stepSeconds(SwallowedObjectGame::SwitchTime(game->_chosenPill) + 0.8f);
    EXPECT_FALSE(game->germSlot(0)->isVisible());
    EXPECT_TRUE(game->germSlot(1)->isVisible());
    EXPECT_TRUE(game->_heroPanel->isEnabled());
    EXPECT_FALSE(game->_engaged);
}

TEST_F(ParrotTest, EachGrabLeavesOnlyTheNewestTrailOnceTheOldOneHasFaded) {
    auto* game = enterGame();
    stomachNow();
    // Counts the particle systems directly under the panel, whatever their purpose, so the test
    // compares with a count taken before the first grab.
    auto trails = [game] {
        int count = 0;
        for (Node* child : game->_heroPanel->getChildren())
            if (dynamic_cast<engine::ParticleSystemQuad*>(child)) ++count;
        return count;
    };
    const int before = trails();  // the click's and the win's
    engine::RefPtr<engine::ParticleSystemQuad> previous;  // held, as it may leave the panel
    for (int grab = 0; grab < 6; ++grab) {
        SCOPED_TRACE(grab);
        const Vec2 hero = worldPositionOf(game->_heroPanel);
        Finger finger;
        finger.down(hero);
        stepFrames(1);
        if (previous) {
            EXPECT_GT(previous->getParticleCount(), 0) << "the old trail fades out where it is";
            EXPECT_NE(previous.get(), game->_heroParticle);
            EXPECT_EQ(previous->getParent(), game->_heroPanel);
        }
        // The direction alternates, so six grabs leave the hero close to where it began.
        finger.moveTo(hero + Vec2(grab % 2 ? -8 : 8, 0), 8);
        finger.up();
        stepFrames(1);
        // Letting go stops the trail from emitting, but its particles live on for a while; the
        // next round checks that they are still there.
        EXPECT_FALSE(game->_heroParticle->isActive());
        previous = game->_heroParticle;
    }
    stepSeconds(4.0f);
    EXPECT_EQ(trails(), before + 1) << "the newest trail only";
    EXPECT_EQ(game->_heroParticle->getParent(), game->_heroPanel);
}

}  // namespace
