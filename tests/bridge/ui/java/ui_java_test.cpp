// What the SDK UI says to the Java side: the menu key's exit request, the album save and the
// temporary-folder save, checked against the stand-in bridge class.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../UiTestSupport.h"
#include "bridge/java/JavaTestVm.h"
#include "bridge/ui/HVToolbar.h"
#include "engine/base/Clock.h"

using engine::Color4B;
using engine::Rect;
using testing_support::JavaStandIn;
using testing_support::StandInRequest;

namespace {

class UiJavaTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // here.
        if (IsSkipped()) return;
        QXUtils::resetBridgeState();
        JavaStandIn::reset();
    }
    void TearDown() override {
        QXUtils::resetBridgeState();
        UiTest::TearDown();
    }
    // Keeps a small captured picture as the last screenshot.
    void keepAPicture() {
        QXSprite* sprite = ui_test::solidSprite(6, 4, Color4B(0, 128, 255, 255));
        scene->addChild(sprite);
        // ASSERT leaves just this helper when it fails; the calling test carries on.
        ASSERT_NE(QXUtils::captureScreen(sprite, Rect(0, 0, 6, 4), false), nullptr);
    }
    // Builds the path without creating the folder, which the failing save relies on.
    std::string album() const { return (std::filesystem::path(folder) / "album").string(); }
};

}  // namespace

TEST_F(UiJavaTest, MenuKeyAsksToLeaveOncePer800msEvenWithTheBackKeyDisabled) {
    int backs = 0;
    scene->addChild(HVToolbar::createBackKey([&] { ++backs; }));
    scene->addChild(HVToolbar::createBackKey([&] { ++backs; }));
    HVToolbar::setBackKeyEnabled(false);
    pressBack();
    pressMenu();
    pressMenu();
    // The presses come at 0, 0, 800 and 801 ms. The one at exactly 800 ms is still refused, so
    // more than 800 ms must pass. The one at 801 ms is accepted, so a refused press does not
    // restart the wait.
    engine::Clock::advanceMs(800);
    pressMenu();
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(JavaStandIn::requests(), (std::vector<StandInRequest>{{"void", 16, 0, ""}}))
        << "one request for both toolbars, none again within 800 ms";
    engine::Clock::advanceMs(1);
    pressMenu();
    EXPECT_EQ(JavaStandIn::requests().size(), 2u);
}

TEST_F(UiJavaTest, AlbumSaveNamesThePictureAndTellsTheJavaSide) {
    std::filesystem::create_directories(album());
    JavaStandIn::setAnswer(QX_ACTION_ALBUM_FOLDER, album().c_str());  // no "/" at the end
    keepAPicture();
    const std::string first = QXUtils::saveLastScreenShotToSystemAlbum("Paw/Mend", true, false);
    // Read once and used for all three names, so the test counts on the three saves falling within
    // the same second.
    const std::string stamp = QXUtils::getSystemYMDHMS();
    EXPECT_EQ(first, album() + "/PawMend" + stamp + ".jpg") << "the folder name loses its slashes";
    EXPECT_TRUE(std::filesystem::exists(first));

    const std::string second = QXUtils::saveLastScreenShotToSystemAlbum("Paw/Mend", false, false);
    EXPECT_EQ(second, album() + "/PawMend" + stamp + ".png") << "another extension is another name";
    const std::string third = QXUtils::saveLastScreenShotToSystemAlbum("Paw/Mend", true, false);
    EXPECT_EQ(third, album() + "/PawMend" + stamp + "_1.jpg") << "the same second does not overwrite";
    EXPECT_TRUE(std::filesystem::exists(third));

    // A save asks for the folder with the name as given, slashes included, then reports the
    // finished path, then sends a last request without text.
    EXPECT_EQ(JavaStandIn::requests(), (std::vector<StandInRequest>{
                                           {"query", 5, 0, "Paw/Mend"}, {"void", 17, 0, first}, {"void", 34, 0, ""},
                                           {"query", 5, 0, "Paw/Mend"}, {"void", 17, 0, second}, {"void", 34, 0, ""},
                                           {"query", 5, 0, "Paw/Mend"}, {"void", 17, 0, third}, {"void", 34, 0, ""},
                                       }));
}

TEST_F(UiJavaTest, AFailedAlbumSaveTellsTheJavaSideNothing) {
    JavaStandIn::setAnswer(QX_ACTION_ALBUM_FOLDER, (album() + "/").c_str());
    // This save has no picture, yet its query is in the list below: the folder is asked for before
    // the picture is looked at. A null name arrives as an empty string.
    EXPECT_EQ(QXUtils::saveLastScreenShotToSystemAlbum(nullptr, true, false), "") << "nothing kept";
    keepAPicture();
    EXPECT_EQ(QXUtils::saveLastScreenShotToSystemAlbum(nullptr, true, false), "") << "the album folder is missing";
    EXPECT_EQ(JavaStandIn::requests(),
              (std::vector<StandInRequest>{{"query", 5, 0, ""}, {"query", 5, 0, ""}}));
}

TEST_F(UiJavaTest, TemporaryFolderSave) {
    EXPECT_EQ(QXUtils::saveLastScreenShot(true, false), "") << "no temporary folder";
    const std::string temporary = folder + "/";
    JavaStandIn::setAnswer(QX_ACTION_TEMPORARY_FOLDER, temporary.c_str());
    EXPECT_EQ(QXUtils::saveLastScreenShot(true, false), "") << "nothing kept";
    keepAPicture();
    EXPECT_EQ(QXUtils::saveLastScreenShot(true, false), temporary + "screenshot.jpg");
    // The kept picture survives a save, so it can be written again; the first argument picks jpg
    // or png.
    EXPECT_EQ(QXUtils::saveLastScreenShot(false, true), temporary + "screenshot.png");
    EXPECT_TRUE(std::filesystem::exists(temporary + "screenshot.jpg"));
    EXPECT_TRUE(std::filesystem::exists(temporary + "screenshot.png"));
    // Unlike the album save, a temporary save sends no request after its query.
    for (const StandInRequest& r : JavaStandIn::requests()) EXPECT_EQ(r, (StandInRequest{"query", 40, 0, ""}));
}
