// Both swallowed-object games played through the way a child plays them: the X-ray window dragged
// onto its marker and the button tapped there, the four objects carried into the bin, a pill
// chosen and fed, every germ burst by the hero, the happy end and the report card, with no missing
// asset on the way.
#include "SwallowTest.h"

using namespace swallow_test;

namespace {

template <class G>
using SwallowPlayTest = SwallowTest<G>;
TYPED_TEST_SUITE(SwallowPlayTest, BothGames);

TYPED_TEST(SwallowPlayTest, EveryStepPlayedByHandEndsWithTheReportCard) {
    auto* game = this->enterGame(3);
    const int number = TypeParam::kNames.info.gameNumber;
    EXPECT_EQ(game->getGameNumber(), number);
    EXPECT_TRUE(game->_germCount == 5 || game->_germCount == 6);
    this->playToXRay();
    ASSERT_EQ(game->_step, 1);
    ASSERT_TRUE(game->_xrayMachine->isEnabled());
    EXPECT_EQ(this->plays(TypeParam::kNames.sadVoice), 1u);

    // Step 1: the window onto the marker, then the button.
    this->windowOnTarget();
    EXPECT_TRUE(game->_xrayOnTarget);
    EXPECT_EQ(game->_step, 1) << "letting go of the machine ends nothing";
    this->tapNode(this->node("xRayBtn"));
    stepFrames(2);
    EXPECT_TRUE(game->_xrayDone);
    ASSERT_EQ(game->_step, 2);
    EXPECT_FALSE(game->_xrayLayer->isVisible());
    stepSeconds(1.7f);

    // Step 2: the four objects into the bin, the finger kept down until the step ends.
    ASSERT_TRUE(game->_clamp->isEnabled());
    Finger finger;
    this->grabClamp(finger);
    for (int j = 0; j < 4; ++j) {
        this->dropItem(finger, j);
        EXPECT_EQ(game->_droppedCount, j + 1);
        EXPECT_TRUE(game->lidOpen());
        stepSeconds(0.9f);
    }
    EXPECT_TRUE(game->_allItemsIn);
    stepSeconds(2.5f);
    EXPECT_TRUE(game->_clampDone) << "the bin's path";
    finger.up();
    stepSeconds(2.6f);
    ASSERT_EQ(game->_step, 3);
    EXPECT_EQ(game->stepCalls[3], 1);
    EXPECT_EQ(game->_tipInterval, 3.0f);

    // Step 3: the seventh pill, fed.
    this->choosePill(7);
    EXPECT_EQ(game->_chosenPill, 6);
    ASSERT_TRUE(game->_smallPills[6]->isVisible());
    this->feedPill();
    EXPECT_EQ(game->_step, 4);
    EXPECT_EQ(this->plays(TypeParam::kNames.eatVoice), 1u);
    stepSeconds(6.5f);
    ASSERT_TRUE(game->_pillsGame->isVisible());
    ASSERT_NE(game->_box2d, nullptr);
    EXPECT_TRUE(game->chosenHero()->isVisible());
    ASSERT_TRUE(game->_heroPanel->isEnabled());

    // Step 4: every germ burst.
    this->huntGerms();
    EXPECT_EQ(game->_germsLeft, 0);
    EXPECT_EQ(this->plays("P00401:010"), static_cast<size_t>(game->_germCount));
    EXPECT_EQ(game->_step, 5);
    stepSeconds(3.2f);
    EXPECT_EQ(game->stepCalls[5], 1);
    EXPECT_TRUE(this->cardsMade.empty());
    stepSeconds(1.0f);
    EXPECT_FALSE(game->_pillsGame->isVisible());
    EXPECT_EQ(game->getAnimalSkeleton()->getAnimationName(SwallowedObjectGame::kHappyTrack), "aniHappy");
    EXPECT_EQ(this->plays(TypeParam::kNames.happyVoice), 1u);
    stepSeconds(3.5f);
    EXPECT_EQ(this->cardsMade, std::vector<int>{number});
}

}  // namespace
