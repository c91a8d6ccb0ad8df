// The poodle's coat game played through by touch, from the intro to the report card.
#include "PoodleGameTestSupport.h"

namespace poodle_test {
namespace {

using PoodlePlayTest = PoodleGameTest;

TEST_F(PoodlePlayTest, EveryStepByTouchToTheReportCard) {
    ASSERT_NO_FATAL_FAILURE(playFleas());
    EXPECT_EQ(game->getBugsCaught(), 5);
    ASSERT_NO_FATAL_FAILURE(sprayAllLumps());
    EXPECT_EQ(game->getLumpsDone(), P002_1::kLumpCount);
    up();
    EXPECT_EQ(game->getStep(), 5);
    ASSERT_TRUE(waitFor([&] { return !cardsMade.empty(); }, 10));
    EXPECT_EQ(cardsMade, std::vector<int>{3});
}

}  // namespace
}  // namespace poodle_test
