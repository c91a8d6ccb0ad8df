// Every treatment game asked for while the generated pack is gone (it is being rewritten under a
// running game): only the committed assets are on the search path, so the layouts and their
// pictures are missing. The game is then not made (the switch keeps the screen it came from), the
// missing layout is reported, and nothing crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../screens/base/SceneBaseTestSupport.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "games/care/P001_1.h"
#include "games/care/P002_1.h"
#include "games/care/P003_1.h"
#include "games/care/P004_1.h"
#include "games/care/P005_1.h"
#include "games/care/P006_1.h"
#include "games/fever/P001_2.h"
#include "games/fever/P004_2.h"
#include "games/swallow/P003_2.h"
#include "games/swallow/P006_2.h"
#include "games/wound/P002_2.h"
#include "games/wound/P005_2.h"

namespace {

using testing_support::stepSeconds;

struct GameCase {
    const char* name;
    engine::Node* (*create)(void* data);
};

constexpr GameCase kGames[] = {
    {"P001_1", &P001_1::createSceneNode}, {"P001_2", &P001_2::createSceneNode},
    {"P002_1", &P002_1::createSceneNode}, {"P002_2", &P002_2::createSceneNode},
    {"P003_1", &P003_1::createSceneNode}, {"P003_2", &P003_2::createSceneNode},
    {"P004_1", &P004_1::createSceneNode}, {"P004_2", &P004_2::createSceneNode},
    {"P005_1", &P005_1::createSceneNode}, {"P005_2", &P005_2::createSceneNode},
    {"P006_1", &P006_1::createSceneNode}, {"P006_2", &P006_2::createSceneNode},
};

class MissingPackTest : public scene_base_test::SceneBaseTest {};

TEST_F(MissingPackTest, EveryGameWithoutItsLayoutIsReportedAndNotMade) {
    makeView(341, 192, 1363, 768);
    engineScene = runEmptyScene();
    engine::FileUtils::getInstance()->setSearchPaths({std::string(CLINIC_ASSETS_DIR) + "/"});
    engine::FileUtils::getInstance()->purgeCachedEntries();
    for (const GameCase& game : kGames) {
        SCOPED_TRACE(game.name);
        EXPECT_EQ(game.create(nullptr), nullptr);
        stepSeconds(0.1f);  // the half-made game goes with the frame's pool
        const std::vector<std::string> lines = missing->take();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("/json/") != std::string::npos; }))
            << "the missing layout was not reported";
    }
}

}  // namespace
