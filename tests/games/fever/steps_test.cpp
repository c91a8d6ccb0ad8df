// The fever-and-cold design's rules, each checked on both games where their values differ: the
// reaction listener by track, the runny nose, the fever falls, the syrup's decrements, the
// spray's ticks, and the touches a step refuses.
#include "FeverColdTest.h"

using namespace fever_test;

namespace {

// The alias gives these tests a suite name of their own, so they do not clash with the other
// suites built on the same fixture.
template <class G>
using FeverStepTest = FeverTest<G>;
// Each test below runs twice, once for P001_2 and once for P004_2.
TYPED_TEST_SUITE(FeverStepTest, BothGames);

// Synthetic completions, one per track, from a known state: what the animal plays next and
// which flags change.
TYPED_TEST(FeverStepTest, ReactionListenerAnswersEachTrack) {
    auto* game = this->enterGame();
    stepFrames(2);
    const FeverColdNames& names = this->names();
    QXSkeletonAnimation* animal = game->getAnimalSkeleton();
    struct Case {
        int track;
        int idleLoops;
        bool busy;
        int expectTrack;
        std::string expectAnimation;
        int expectIdleLoops;
    };
    // The fields are the finished track, the idle count and busy flag before it, then the track to
    // look at, the animation expected there and the count afterwards. An empty name means that
    // nothing plays on that track. In the first row the count goes from 2 to 3, which starts the
    // sneeze and resets it to 0; in the second it only reaches 2.
    const Case cases[] = {
        {1, 2, false, 3, "aniSneezing", 0},    // the third idle loop sneezes
        {1, 1, false, 3, "", 2},               // not yet
        {1, 2, true, 3, "", 3},                // a tool at work: no sneeze, the count goes on
        {9, 0, true, 20, "aniTonsilaction", 0},
        {15, 0, true, 10, "aniColdidle", 0},
        {16, 0, true, 0, "aniHappyidle2", 0},
        {31, 0, true, 1, "aniColdidle", 0},
        {10, 0, true, 16, names.happyAnimation, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        // Clears what the case before started, so the name read below can only come from this
        // completion.
        animal->stopAllAnimation();
        game->_idleLoops = c.idleLoops;
        game->_busy = c.busy;
        game->onAnimalTrackComplete(c.track);
        EXPECT_EQ(animal->getPlayingAnimationName(c.expectTrack), c.expectAnimation);
        EXPECT_EQ(game->_idleLoops, c.expectIdleLoops);
    }
    // The listener was called directly and no frame has passed yet, so the popup it asked for
    // cannot have opened.
    EXPECT_TRUE(this->cardsMade.empty());
    stepFrames(2);
    EXPECT_EQ(this->cardsMade.size(), 1u) << "the happy end opens the finish popup on the next frame";
}

TYPED_TEST(FeverStepTest, SneezeDuringTheGrabOpensTheMouthWhenItEnds) {
    auto* game = this->enterGame();
    stepFrames(2);
    QXSkeletonAnimation* animal = game->getAnimalSkeleton();
    // Set by hand, as if the child had taken hold of the tool in the middle of a sneeze.
    game->_grabbedDuringSneeze = true;
    game->onAnimalTrackComplete(3);
    EXPECT_EQ(animal->getPlayingAnimationName(4), this->names().mouthOpen);
    // Track 1 is where the table above starts aniColdidle; it must stay empty while the mouth is
    // open.
    EXPECT_EQ(animal->getPlayingAnimationName(1), "");
    EXPECT_TRUE(game->_busy);
    EXPECT_FALSE(game->_grabbedDuringSneeze);
}

TYPED_TEST(FeverStepTest, RunnyNoseSideTable) {
    auto* game = this->enterGame();
    // Side 1 shows the left nostril, 0 and -1 the right one, and 2 neither. Only the right side
    // marks the tissue as unused.
    const struct {
        int side;
        bool left, right, unused;
    } cases[] = {{1, true, false, false}, {0, false, true, true}, {-1, false, true, true}, {2, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        // Starts the flag at the opposite of the expected value, so the check passes only if the
        // call writes it.
        game->_tissueUnused = !c.unused;
        game->snontAnimation(game->_noseLeft, game->_noseRight, c.side);
        EXPECT_EQ(game->_noseLeft->isVisible(), c.left);
        EXPECT_EQ(game->_noseRight->isVisible(), c.right);
        EXPECT_EQ(game->_tissueUnused, c.unused);
    }
    // The last row hid both sides, so the left one has to come in afresh here.
    game->snontAnimation(game->_noseLeft, game->_noseRight, 1);
    stepSeconds(0.5f);
    EXPECT_EQ(game->_noseLeft->getPlayingAnimationName(0), "aniSnot") << "the snot loops once it has come in";
}

TYPED_TEST(FeverStepTest, FeverFallsLandNearEightySixtyFortyTwenty) {
    auto* game = this->enterGame();
    stepFrames(2);
    game->_feverBar->setPercentage(100);
    // Each fall starts from where the one before stopped, which may be slightly below its target.
    for (float target : {80.0f, 60.0f, 40.0f, 20.0f}) {
        game->startFeverFall();
        int frames = 0;
        // The callback is called by hand with no frames running, until it takes itself off the
        // schedule. The cap keeps an endless fall from hanging the test.
        while (game->isScheduled("ThermometerUpdateTime") && frames < 1000) {
            game->ThermometerUpdateTime(1.0f / 60);
            ++frames;
        }
        EXPECT_LE(game->fever(), target);
        // For the first fall the accepted range is above 79 up to 80.
        EXPECT_GT(game->fever(), target - 1.0f) << "the last decrement is not clamped, but small";
    }
    EXPECT_EQ(this->plays("P00402:003"), 0u) << "a key the sound table lacks plays nothing";
}

TYPED_TEST(FeverStepTest, SyrupEmptiesInFiftyFourDecrementsFromScaleOne) {
    auto* game = this->enterGame();
    stepFrames(2);
    // Sets the step directly instead of playing up to it, so the syrup starts from a known state.
    game->_step = FeverColdGame::kSyrupStep;
    // The node's scale and the game's own record of it are set together, so that they agree at the
    // start.
    game->_syrup->setScale(1);
    game->_syrupScale = 1;
    int decrements = 0;
    while (!game->_syrupDone && decrements < 100) {
        const float before = game->_syrup->getScale();
        game->UpdateTime(1.0f / 60);
        // Counts only ticks that leave some syrup; the one that takes the scale to 0 is not among
        // the 54.
        if (game->_syrup->getScale() < before && game->_syrup->getScale() > 0) ++decrements;
    }
    EXPECT_EQ(decrements, 54);
    EXPECT_EQ(game->_syrup->getScale(), 0);
}

// From setup scale 1: the shrinking tonsil and the third follow every tick; the held one stops at
// half size from tick 15 and its slot fades by 20 a tick; tick 23 clears all three. The rabbit's
// shrinking tonsil is "biantaoti2", the dog's "biantaoti1".
TYPED_TEST(FeverStepTest, SprayTickTable) {
    auto* game = this->enterGame();
    stepFrames(2);
    const FeverColdNames& names = this->names();
    game->_step = FeverColdGame::kSprayStep;
    struct Row {
        int tick;
        float shrink, hold, third;
        int holdOpacity;
    };
    // Each tick takes 0.038 off the scale: 1 - 14 * 0.038 = 0.468 and 1 - 22 * 0.038 = 0.164. The
    // held bone follows until tick 14 and is put at 0.5 on tick 15. Its slot has faded eight times
    // by tick 22: 255 - 8 * 20 = 95. On tick 23 the held one vanishes through its opacity, while
    // its scale stays at 0.5.
    const Row rows[] = {
        {14, 0.468f, 0.468f, 0.468f, 255},
        {15, 0.43f, 0.5f, 0.43f, 235},
        {22, 0.164f, 0.5f, 0.164f, 95},
        {23, 0, 0.5f, 0, 0},
    };
    int tick = 0;
    for (const Row& row : rows) {
        // The tick count runs on from row to row, so the rows must be in ascending order.
        while (tick < row.tick) {
            game->sprayTick();
            ++tick;
        }
        SCOPED_TRACE(row.tick);
        EXPECT_NEAR(game->bone(names.shrinkTonsil)->getScaleX(), row.shrink, 1e-3);
        EXPECT_NEAR(game->bone(names.holdTonsil)->getScaleX(), row.hold, 1e-3);
        EXPECT_NEAR(game->bone("biantaoti3")->getScaleX(), row.third, 1e-3);
        EXPECT_EQ(game->getAnimalSkeleton()->getSlotOpacity(names.holdTonsil), row.holdOpacity);
    }
    // One tick beyond the last row, to show that the praise is not repeated.
    game->sprayTick();
    EXPECT_EQ(this->plays("Effect:vary"), 1u) << "the praise comes once";
}

TYPED_TEST(FeverStepTest, ThermometerRefusedUntilTheFirstSneezeEnds) {
    auto* game = this->enterGame();
    stepSeconds(1.3f);  // the tray has arrived, the rabbit sneezes
    ASSERT_EQ(game->_step, 1);
    EXPECT_EQ(game->getAnimalSkeleton()->getPlayingAnimationName(3), "aniSneezing");
    EXPECT_FALSE(game->_thermometer->isEnabled());
    this->tapNode(game->_thermometer);
    EXPECT_EQ(game->_thermometer->getTag(), 0);
    // That makes 2.5 seconds since entry, which the 3 seconds of playToThermometer cover.
    stepSeconds(1.2f);
    EXPECT_TRUE(game->_thermometer->isEnabled());
}

TYPED_TEST(FeverStepTest, IceBagIconDraggedOffChoosesNothing) {
    auto* game = this->enterGame();
    this->playToIceBag();
    ASSERT_EQ(game->_step, 2);
    this->tapNode(game->_iceBagButton);
    stepSeconds(0.9f);
    Finger finger;
    finger.down(centreOf(game->_iceBagIcons[4]));
    stepFrames(2);
    // Moves 80 to the right before lifting, so the release falls off the icon; pressing it alone
    // must not choose the bag.
    finger.moveTo(centreOf(game->_iceBagIcons[4]) + Vec2(80, 0));
    finger.up();
    stepSeconds(0.3f);
    for (QXSkeletonAnimation* bag : game->_iceBags) EXPECT_FALSE(bag->isVisible());
    EXPECT_TRUE(game->getDiyFrame()->isEnabled()) << "another icon can be chosen";
    // Proves that the chooser still works after the abandoned press, not merely that its frame is
    // enabled.
    this->tapNode(game->_iceBagIcons[6]);
    stepSeconds(0.5f);
    EXPECT_EQ(game->_iceBagChoice, 6);
    EXPECT_TRUE(game->_iceBags[6]->isVisible());
}

}  // namespace
