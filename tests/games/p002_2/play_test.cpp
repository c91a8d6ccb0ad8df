// Both paw-wound games played through as a child plays them: every leaf and thorn into the bin,
// each wound sprayed, six plasters stuck on with a design each, then the happy end and the report
// card, with no missing asset on the way; the designs are left for the clinic map.
#include "PawWoundTest.h"

using namespace paw_wound_test;

namespace {

template <class G>
using PawWoundPlayTest = PawWoundTest<G>;
TYPED_TEST_SUITE(PawWoundPlayTest, BothGames);

TYPED_TEST(PawWoundPlayTest, EveryStepPlayedByDraggingOntoThePawEndsWithTheReportCardAndTheRecord) {
    auto* game = this->enterGame(3);
    EXPECT_EQ(game->getGameNumber(), this->names().info.gameNumber);
    this->playToClearing();
    ASSERT_EQ(game->_step, 1);
    ASSERT_TRUE(game->_trashLid->isEnabled());

    this->clearPaw();
    EXPECT_EQ(game->_trashedCount, 10);
    EXPECT_EQ(this->plays("P00502:002"), 3u) << "each thorn popped out";
    EXPECT_GE(this->plays(this->names().hurtVoice), 3u);
    stepSeconds(3.5f);
    ASSERT_EQ(game->_step, 2);
    for (QXSprite* leaf : game->_leaves) EXPECT_EQ(leaf, nullptr) << "a binned leaf leaves no entry behind";

    this->sprayWounds({0, 1, 2, 3, 4, 5});
    for (bool done : game->_woundDone) EXPECT_TRUE(done);
    EXPECT_GE(this->plays("P00502:003"), 1u);
    stepSeconds(3.6f);
    ASSERT_EQ(game->_step, 3);
    ASSERT_TRUE(game->_plaster->isEnabled());

    const std::vector<int> designs{4, 0, 8, 2, 6, 1};
    const std::vector<int> order{2, 0, 5, 1, 4, 3};
    for (size_t k = 0; k < order.size(); ++k) {
        const int wound = order[k];
        this->stickPlaster(wound);
        ASSERT_EQ(game->_plastersStuck, static_cast<int>(k)) << "plaster on wound " << wound;
        ASSERT_TRUE(game->getDiyFrame()->isVisible());
        this->chooseDesign(designs[static_cast<size_t>(wound)]);
        EXPECT_EQ(game->_plasterChoices[static_cast<size_t>(wound)], designs[static_cast<size_t>(wound)]);
        EXPECT_EQ(this->record().size(), 6u);
    }
    EXPECT_EQ(this->record(), designs);
    EXPECT_TRUE(this->cardsMade.empty());
    stepSeconds(4.5f);
    EXPECT_EQ(this->cardsMade, std::vector<int>{this->names().info.gameNumber});
    EXPECT_EQ(this->plays(this->names().happyVoice), 1u);
}

}  // namespace
