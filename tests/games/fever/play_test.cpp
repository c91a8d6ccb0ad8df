// Both fever-and-cold games played through by dragging each tool onto its target: the thermometer
// into the mouth, an ice bag onto the forehead and into the bin, the spoon at the mouth, four
// tissues on the nose, the spray on the tonsils, then the happy end and the report card, with no
// missing asset on the way.
#include "FeverColdTest.h"

using namespace fever_test;

namespace {

template <class G>
using FeverPlayTest = FeverTest<G>;
TYPED_TEST_SUITE(FeverPlayTest, BothGames);

TYPED_TEST(FeverPlayTest, EveryStepPlayedByDraggingToolsOntoTargetsEndsWithTheReportCard) {
    auto* game = this->enterGame(5);
    const FeverColdNames& names = this->names();
    EXPECT_EQ(game->getGameNumber(), names.info.gameNumber);
    this->playToThermometer();
    ASSERT_EQ(game->_step, 1);
    ASSERT_TRUE(game->_thermometer->isEnabled()) << "the first sneeze has ended";
    EXPECT_GE(this->plays(names.voices.sneeze), 1u);

    this->placeThermometer();
    stepSeconds(12.0f);
    ASSERT_EQ(game->_step, 2);
    EXPECT_FLOAT_EQ(game->fever(), 100);
    EXPECT_TRUE(game->_readingLightShown);

    this->chooseIceBag(3);
    EXPECT_EQ(game->_iceBagChoice, 2);
    this->dragIceBagOnto(game->_iceBagTips[2]);
    stepSeconds(5.0f);
    ASSERT_TRUE(game->_iceBagOn) << "cooled, the bin is up";
    this->dragIceBagOnto(game->getTrash());
    stepSeconds(8.0f);
    ASSERT_EQ(game->_step, 3);
    EXPECT_NEAR(game->fever(), 80, 1.5f);

    this->drink(70);
    EXPECT_TRUE(game->_syrupDone);
    stepSeconds(4.5f);
    ASSERT_EQ(game->_step, 4);

    this->chooseTissueBox(2);
    EXPECT_EQ(game->_tissueChoice, 1);
    for (int i = 0; i < 4; ++i) {
        Finger finger;
        this->wipeOnce(finger);
        stepSeconds(1.6f);
        EXPECT_EQ(game->_wipeCount, i + 1);
    }
    stepSeconds(5.0f);
    ASSERT_EQ(game->_step, 5);
    EXPECT_TRUE(game->_tissuesInFlight.empty()) << "every landed tissue has left the list";

    this->spray(260);
    stepSeconds(0.1f);
    ASSERT_EQ(game->_step, 6);
    EXPECT_TRUE(this->cardsMade.empty());
    stepSeconds(6.0f);
    EXPECT_EQ(this->cardsMade, std::vector<int>{names.info.gameNumber});
    EXPECT_EQ(this->plays(names.voices.happy), 1u);
    EXPECT_NEAR(game->fever(), 20, 1.5f);
}

}  // namespace
