// Where the pack puts things, how real art replaces it, and what the generator writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Mp3Decoder.h"
#include "engine/base/Value.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "foundation/SoundTemplate.h"
#include "support/GamePack.h"
#include "support/SceneGlTest.h"
#include "PackSceneTest.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"

using namespace engine;
namespace fs = std::filesystem;
using testing_support::GamePackPaths;
using testing_support::NoMissingAssets;
using testing_support::packEntries;
using testing_support::packFolder;

namespace {

// Measures placed layouts in world space, then loads single pictures, sounds, a shape list and a
// shader program by their pack-relative names and checks what comes back. The fixture tests depend
// on the search paths in force, and two of them change those paths for a scope through
// GamePackPaths. The generator tests run the asset_pack program through the shell and judge it by
// exit status, error text and written files. Tests that write files clear their own folder under
// test-output first, because a failed ASSERT returns before the removal at the end.
constexpr float kDesignWidth = 1363, kDesignHeight = 768;

class PackPlacesTest : public pack_test::PackSceneTest {
protected:
    // At the middle of the design area, whatever the window.
    QXLayerJson* place(const std::string& file) {
        // The centre works out as (681.5, 384). insideDesign compares world boxes with an area
        // that starts at (0, 0), so another point here would shift what it sees.
        return PackSceneTest::place(file, Vec2(kDesignWidth / 2, kDesignHeight / 2));
    }
};

// Converts two opposite corners to world space and sorts them, because a negative scale swaps
// their order: corners at (30, 10) and (10, 50) give origin (10, 10) and size 20 by 40. The box is
// the node's own content size; children that reach beyond it are not included.
Rect worldBox(const Node* node) {
    const Size size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO), b = node->convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool insideDesign(const Rect& r, bool checkX = true) {
    // Half a unit of tolerance absorbs float rounding: an edge at -0.4 passes, a right edge at
    // 1363.6 does not. With checkX false the vertical limits still apply.
    const float slack = 0.5f;
    return (!checkX || (r.getMinX() >= -slack && r.getMaxX() <= kDesignWidth + slack)) && r.getMinY() >= -slack &&
           r.getMaxY() <= kDesignHeight + slack;
}

// Starts at the parent, so a node does not count as being under itself; the caller tests that case
// separately.
bool isUnder(const Node* node, const Node* ancestor) {
    for (const Node* p = node->getParent(); p; p = p->getParent())
        if (p == ancestor) return true;
    return false;
}

// A hidden ancestor hides the whole branch, so the walk covers the node itself and then its
// parents up to the root.
bool shownInTree(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

TEST_F(PackPlacesTest, EverythingShownButTheMapBackgroundSitsInsideTheDesignArea) {
    for (const std::string& file : packEntries("layout")) {
        QXLayerJson* layout = place(file);
        ASSERT_NE(layout, nullptr) << file;
        // The map's background scrolls: only its height has to fit.
        const Node* scrolling = file == "game/json/p051_scene.json" ? layout->getSubNode("layer_bg") : nullptr;
        for (int i = 0; i < layout->getSubNodeCount(); ++i) {
            const Node* node = layout->getSubNodeByIndex(i);
            if (node->getContentSize().width <= 0) continue;  // markers
            if (!shownInTree(node)) continue;                 // placed by the code before it shows
            // For the other layouts scrolling is null, which makes this false and keeps the
            // horizontal check on. The isUnder part extends the exemption to whatever hangs below
            // the background.
            const bool scrolls = scrolling && (node == scrolling || isUnder(node, scrolling));
            const Rect box = worldBox(node);
            EXPECT_TRUE(insideDesign(box, !scrolls))
                << file << " " << layout->getSubKeyByIndex(i) << " at " << box.getMinX() << "," << box.getMinY() << " "
                << box.size.width << "x" << box.size.height;
        }
    }
}

TEST_F(PackPlacesTest, MapRoomsAreApartAndTheFlingMarkersSitInsideTheBackground) {
    QXLayerJson* map = place("game/json/p051_scene.json");
    ASSERT_NE(map, nullptr);
    const Node* background = map->getSubNode("layer_bg");
    const float width = background->getContentSize().width;
    // The margins add 2 * 86.5 = 173, so the background has to be wider than 1536.
    EXPECT_GT(width, kDesignWidth + 2 * 86.5f);  // wider than the screen and both rest margins
    const float left = map->getSubNode("freeMoveLeftPos")->getPositionX();
    const float right = map->getSubNode("freeMoveRightPos")->getPositionX();
    EXPECT_GT(left, 0);
    EXPECT_LT(right, width);
    std::vector<Rect> rooms;
    for (int room = 1; room <= 6; ++room) {
        char name[32];
        std::snprintf(name, sizeof name, "layer_ani_%03d", room);
        const Node* layer = map->getSubNode(name);
        // Position and size are used raw, without a conversion to world space. The comparisons
        // therefore rest on rooms and markers sharing one parent, and on the position being the
        // room's lower left corner.
        const Rect box(layer->getPosition(), layer->getContentSize());
        EXPECT_GE(box.getMinX(), left) << name;
        EXPECT_LE(box.getMaxX(), right) << name;
        // Testing against the rooms already stored covers each pair once: the sixth room meets
        // five others, 15 pairs in total.
        for (const Rect& other : rooms) EXPECT_FALSE(box.intersectsRect(other)) << name;
        rooms.push_back(box);
    }
}

TEST_F(PackPlacesTest, ARealArtFolderInFrontReplacesOnePlaceholder) {
    const fs::path art = fs::path(CLINIC_BINARY_DIR) / "test-output" / "real-art";
    fs::remove_all(art);
    fs::create_directories(art / "button");
    // 7 * 5 pixels of four bytes make 140 bytes. The unusual size is what later tells this picture
    // from the placeholder.
    const std::vector<uint8_t> pixels(7 * 5 * 4, 200);
    Image picture;
    ASSERT_TRUE(picture.initWithRawData(pixels.data(), 7, 5, false));
    ASSERT_TRUE(picture.saveToFile((art / "button" / "home.png").string(), false));

    // The name is resolved once before the art folder goes in front, so the size check below also
    // fails if that earlier result were reused.
    Sprite* placeholder = Sprite::create("button/home.png");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getContentSize(), Size(90, 90));
    {
        // The art folder is in front for this block, and it has to exist for as long as the loads
        // in here need it.
        GamePackPaths withArt(art.string());
        Sprite* real = Sprite::create("button/home.png");
        ASSERT_NE(real, nullptr);
        EXPECT_EQ(real->getContentSize(), Size(7, 5));
        // Everything else still comes from the pack.
        EXPECT_EQ(Sprite::create("button/next.png")->getContentSize(), Size(110, 110));
    }
    fs::remove_all(art);
}

// Opaque pixels of a picture of the pack.
int opaquePixels(const std::string& file) {
    Image image;
    // -1 matches no expected area, so a picture that fails to load fails the equality checks too.
    if (!image.initWithImageFile(file)) return -1;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) count += image.pixelAt(x, y)[3] != 0;
    // The fourth byte is alpha, and a value above zero counts, so half-transparent edge pixels are
    // included.
    return count;
}

TEST_F(PackPlacesTest, PlainPicturesAreOpaqueEverywhereAndShapedOnesOnlyInTheirShape) {
    // A plain picture's opaque count is its area, whatever is written on it.
    EXPECT_EQ(opaquePixels("game/p022_ready/storyClip.png"), 900 * 500);
    EXPECT_EQ(opaquePixels("game/p051_scene/level/icon/icon07.png"), 100 * 100);
    // An ellipse covers about pi/4 of its box, a frame only its border.
    const int ellipse = opaquePixels("game/Common/teachMask.png");
    // The expected count is about 7854; the tolerance of 150 leaves room for how the curved edge
    // falls on whole pixels.
    EXPECT_NEAR(ellipse, 3.14159 / 4 * 100 * 100, 150);
    const int frame = opaquePixels("game/p022_ready/top1.png");
    // The lower bound is needed because -1 from a failed load would pass the upper one, which is
    // 478400 / 3 = 159466.
    EXPECT_GT(frame, 0);
    EXPECT_LT(frame, 920 * 520 / 3);
}

TEST_F(PackPlacesTest, EverySoundOfTheTableIsATone) {
    size_t files = 0;
    for (const SoundTemplate* row : SoundTemplate::allRows()) {
        std::stringstream list(row->files);
        // Names are separated by colons: "a.mp3:b.mp3" gives two passes, an empty list none.
        for (std::string file; std::getline(list, file, ':');) {
            ++files;
            EXPECT_TRUE(FileUtils::getInstance()->isFileExist(file)) << row->key << " " << file;
        }
    }
    // Keeps an empty or short table from passing unnoticed. Names are counted per row, so a file
    // listed in two rows counts twice.
    EXPECT_GT(files, 150u);
    auto seconds = [](const char* file) {
        return Mp3Decoder::probeDuration(FileUtils::getInstance()->fullPathForFilename(file));
    };
    EXPECT_NEAR(seconds("sound/BGM_001.mp3"), 4.0, 0.1);                 // music
    EXPECT_NEAR(seconds("sound/girl_story01.mp3"), 1.5, 0.1);            // voice
    EXPECT_NEAR(seconds("sound/button.mp3"), 0.5, 0.1);                  // effect
    // The tone must outlast 0.9 s, so that stopping it at 0.6 s really cuts something off.
    EXPECT_GT(seconds("sound/razor_action_1.mp3"), 0.6 + 0.3);           // cut by its row after 0.6 s
}

TEST_F(PackPlacesTest, TheShapeListHoldsTheBoxBody) {
    const ValueMap plist = PropertyList::valueMapFromFile("game/box2d/P006_02.plist");
    // Both keys are read with at() below, so the test stops here when one is missing.
    ASSERT_TRUE(plist.count("bodies") && plist.count("metadata"));
    EXPECT_GT(plist.at("metadata").asValueMap().at("ptm_ratio").asFloat(), 0);
    const ValueMap& body = plist.at("bodies").asValueMap().at("03").asValueMap();
    const ValueVector& fixtures = body.at("fixtures").asValueVector();
    // The next line indexes element 0, so a wrong count has to end the test.
    ASSERT_EQ(fixtures.size(), 1u);
    const ValueMap& fixture = fixtures[0].asValueMap();
    EXPECT_EQ(fixture.at("fixture_type").asString(), "POLYGON");
    EXPECT_EQ(fixture.at("polygons").asValueVector().size(), 6u);
}

TEST_F(PackPlacesTest, TheHueProgramBuildsFromItsFiles) {
    RefPtr<GLProgram> program(GLProgram::createWithFilenames("shader/hueChange.vsh", "shader/hueChange.fsh"));
    ASSERT_NE(program, nullptr);
    // An active uniform has a location of 0 or higher, a missing one -1. A uniform that the
    // shaders declare but do not use can be dropped at link time and would fail here as well.
    EXPECT_GE(program->getUniformLocation("u_hue"), 0);
    EXPECT_GE(program->getUniformLocation("u_alpha"), 0);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, which is why the comparison of two runs checks existence first.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PackGeneratorTest, ASecondRunWritesTheSameFiles) {
    const fs::path again = fs::path(CLINIC_BINARY_DIR) / "test-output" / "pack-again";
    fs::remove_all(again);
    const std::string command = std::string("'") + CLINIC_BINARY_DIR + "/asset_pack' '" + CLINIC_ASSETS_DIR + "/pack' '" +
                                again.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const fs::path first = packFolder();
    size_t compared = 0;
    // This pass finds files that are missing or different in the second run; files that only the
    // second run wrote show up in the count below.
    for (const auto& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), first);
        ASSERT_TRUE(fs::exists(again / relative)) << relative;
        EXPECT_EQ(bytesOf(entry.path()), bytesOf(again / relative)) << relative;
        ++compared;
    }
    size_t secondCount = 0;
    for (const auto& entry : fs::recursive_directory_iterator(again)) secondCount += entry.is_regular_file();
    EXPECT_EQ(secondCount, compared);
    EXPECT_GT(compared, 400u);
    fs::remove_all(again);
}

// A description that names what it does not describe stops the generator with the file and line.
TEST(PackGeneratorTest, ADescriptionErrorNamesItsLine) {
    const fs::path root = fs::path(CLINIC_BINARY_DIR) / "test-output" / "pack-errors";
    const std::pair<const char*, const char*> cases[] = {
        {"layout game/json/a.json\n  sprite s at 1 2 sise 3 4\n", "bad.pack:2: unknown option \"sise\""},
        {"layout game/json/a.json\n  skeleton k skeleton game/skeleton/none\n", "bad.pack:2: skeleton game/skeleton/none"},
        {"layout game/json/a.json\n  use frame\n", "bad.pack:2: no template \"frame\""},
        {"layout game/json/a.json\n   sprite s\n", "bad.pack:2: indent by two spaces"},
        {"layout game/json/a.json\n  sprite s\n  animation in 0 10\n    key t alpha 0:0\n", "unknown node t"},
        {"skeleton game/skeleton/germ size 30 30\nskeleton game/skeleton/germ size 50 50\n",
         "bad.pack:2: \"game/skeleton/germ\" is already described at bad.pack:1"},
    };
    for (const auto& [text, message] : cases) {
        fs::remove_all(root);
        fs::create_directories(root / "description");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the generator opens it.
        std::ofstream(root / "description" / "bad.pack") << text;
        const std::string command = std::string("'") + CLINIC_BINARY_DIR + "/asset_pack' '" + (root / "description").string() +
                                    "' '" + (root / "out").string() + "' 2> '" + (root / "error.txt").string() + "'";
        EXPECT_NE(std::system(command.c_str()), 0) << text;
        // A non-zero status could also come from a program that did not start, so the text is what
        // proves the intended error was met.
        EXPECT_NE(bytesOf(root / "error.txt").find(message), std::string::npos) << bytesOf(root / "error.txt");
    }
    fs::remove_all(root);
}

// A skeleton's extra attachments: in the default skin, each on its own region of the page.
TEST_F(PackPlacesTest, ExtraAttachmentsCanBeSetOnTheirSlots) {
    const fs::path root = fs::path(CLINIC_BINARY_DIR) / "test-output" / "pack-attachments";
    fs::remove_all(root);
    fs::create_directories(root / "description");
    // Attachments are slot:name pairs. The body slot is not in the slots list, yet the checks
    // below expect it to exist and to hold body_sad.
    std::ofstream(root / "description" / "t.pack")
        << "skeleton game/skeleton/t size 50 40 slots lid attachments body:body_sad,lid:lid_open anims a:1:tick@0.5\n";
    const std::string command = std::string("'") + CLINIC_BINARY_DIR + "/asset_pack' '" + (root / "description").string() +
                                "' '" + (root / "out").string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    GamePackPaths onlyThis((root / "out").string());
    // Declared after the paths and so destroyed before them: the guard ends while the search paths
    // are still those of this test.
    NoMissingAssets guard;
    QXSkeletonAnimation* skeleton = QXSkeletonAnimation::createWithFile("game/skeleton/t");
    ASSERT_NE(skeleton, nullptr);
    EXPECT_NE(skeleton->getAttachment("body", "body_sad"), nullptr);
    EXPECT_TRUE(skeleton->setAttachment("lid", "lid_open"));
    EXPECT_NE(skeleton->getEvent("tick"), nullptr);
    fs::remove_all(root);
}

}  // namespace
