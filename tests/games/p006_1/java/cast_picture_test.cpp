// The cast picture the panda's foot game leaves in the temporary folder that the Java side names:
// a PNG of "layerDiyFoot" at its content size, straight colours, transparent outside the cast,
// written anew by every finished play, and what the clinic map shows on the panda afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../PandaFootTest.h"
#include "bridge/java/JavaTestVm.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "foundation/GameSaveData.h"
#include "screens/MissionManager.h"
#include "screens/P051.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "toolkit/QXGraphics.h"

using namespace panda_foot_test;
using testing_support::JavaStandIn;

namespace {

class CastPictureTest : public PandaFootTest {
protected:
    void SetUp() override {
        PandaFootTest::SetUp();
        if (IsSkipped()) return;
        JavaStandIn::reset();
        QXUtils::start();
        scratch.emplace("panda_cast", std::vector<std::string>{});
        folder = scratch->path() + "/";
        JavaStandIn::setAnswer(40, folder.c_str());
    }
    void TearDown() override {
        scratch.reset();
        PandaFootTest::TearDown();
    }

    // A play up to the decoration, the cast in colour `colour` (1 .. 4, those the list shows
    // without scrolling) at the opacity, saved by
    // the next-step button.
    void playAndSave(int colour, uint8_t opacity) {
        if (game) game->removeFromParent();
        enterGame();
        playToShave();
        game->clipper()->setVisible(false);
        game->_castColor->setVisible(true);
        game->_step = 5;
        game->nextStep();
        stepSeconds(1.2f);
        openCategory(1);
        tapNode(item(1, colour));
        stepSeconds(0.2f);
        game->_castColor->setOpacity(opacity);
        stepSeconds(1.0f);  // the next-step button's entrance
        tapNode(game->getNextButton());
        stepFrames(1);
    }
    // A picture file as it is stored: straight colours, not premultiplied on loading.
    static void loadStraight(const std::string& path, engine::Image& image) {
        const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
        EXPECT_TRUE(!bytes.empty() && image.initWithImageData(bytes.data(), bytes.size(), false)) << path;
    }
    void loadSaved(engine::Image& image) const { loadStraight(folder + P006_1::kCastPictureName, image); }
    // A pixel of the colour picture as it lies in the saved picture: the cast (160 x 120) sits
    // 10 points in from the 180 x 140 node's top-left corner.
    static engine::Color4B colourPixel(int colour, int x, int y) {
        char name[80];
        std::snprintf(name, sizeof name, "game/p006_panda_game01/gypsum/gypsum_color_%02d.png", colour);
        engine::Image picture;
        loadStraight(engine::FileUtils::getInstance()->fullPathForFilename(name), picture);
        return QXGraphics::getImagePointColor(&picture, x - 10, y - 10);
    }

    std::optional<testing_support::ScratchFolder> scratch;
    std::string folder;
};

TEST_F(CastPictureTest, TheSavedPictureIsTheCastInStraightColoursAtTheNodesSizeTransparentAround) {
    playAndSave(3, 128);
    engine::Image picture;
    loadSaved(picture);
    EXPECT_EQ(picture.getWidth(), 180);
    EXPECT_EQ(picture.getHeight(), 140);
    EXPECT_EQ(QXGraphics::getImagePointColor(&picture, 2, 2).a, 0) << "outside the cast";
    EXPECT_EQ(QXGraphics::getImagePointColor(&picture, 177, 137).a, 0);
    // Half transparent in the middle of the cast, its colour as the picture has it.
    const engine::Color4B inside = QXGraphics::getImagePointColor(&picture, 90, 110);
    const engine::Color4B expected = colourPixel(3, 90, 110);
    EXPECT_NEAR(inside.a, 128, 2);
    EXPECT_NEAR(inside.r, expected.r, 3);
    EXPECT_NEAR(inside.g, expected.g, 3);
    EXPECT_NEAR(inside.b, expected.b, 3);
}

TEST_F(CastPictureTest, EachPlayReplacesThePictureAndTheMapShowsTheNewOne) {
    auto enterMap = [this] {
        MissionManager::setGameInfos({11});
        MissionManager::setGameStates({MissionManager::kWaiting});
        GameSaveData* save = GameSaveData::getInstance();
        save->setPreGameIdx(11);
        save->setIsFinishOne(true);
        save->setFinishCount(1);
        save->setIntoPos(Vec2(-300, 0));
        auto* map = static_cast<P051*>(P051::createSceneNode(nullptr));
        EXPECT_NE(map, nullptr);
        QXSprite* cast = nullptr;
        for (Node* child : map->getRoom(6)->getChildren())
            if (auto* sprite = dynamic_cast<QXSprite*>(child); sprite && sprite->getSpriteFileName().find("p006_diy_foot") != std::string::npos)
                cast = sprite;
        EXPECT_NE(cast, nullptr);
        engine::RefPtr<engine::Texture2D> texture(cast ? cast->getTexture() : nullptr);
        return texture;
    };
    playAndSave(3, 255);
    engine::Image before;
    loadSaved(before);
    EXPECT_NEAR(QXGraphics::getImagePointColor(&before, 90, 110).r, colourPixel(3, 90, 110).r, 3);
    const engine::RefPtr<engine::Texture2D> first = enterMap();

    playAndSave(2, 255);
    engine::Image after;
    loadSaved(after);
    const engine::Color4B now = QXGraphics::getImagePointColor(&after, 90, 110);
    EXPECT_NEAR(now.r, colourPixel(2, 90, 110).r, 3);
    EXPECT_NEAR(now.b, colourPixel(2, 90, 110).b, 3);
    const engine::RefPtr<engine::Texture2D> second = enterMap();
    ASSERT_NE(second.get(), nullptr);
    EXPECT_NE(second.get(), first.get()) << "the map loads the new picture, not the cached one";
}

TEST_F(CastPictureTest, WithoutATemporaryFolderNothingIsWrittenAndTheGameStillEnds) {
    JavaStandIn::setAnswer(40, "");
    testing_support::LogCapture logs;
    playAndSave(3, 255);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(std::string(P006_1::kCastPictureName)));
    EXPECT_TRUE(logs.contains("no temporary folder"));
    stepSeconds(6.0f);
    EXPECT_EQ(cardsMade, std::vector<int>{11});
}

}  // namespace
