// What the preloader's scanners find in a layout of either format and in a skeleton atlas.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "PreloadFixture.h"
#include "engine/platform/FileUtils.h"
#include "support/LogCapture.h"
#include "toolkit/QXLayerJsonPreload.h"

using engine::FileUtils;
using preload_fixture::DataSearchPath;

namespace {

using Images = std::set<std::string>;
using Skeletons = std::map<std::string, std::string>;

const Skeletons kPatient = {{"skeleton/patient.json", "skeleton/patient.atlas"}};
const Images kPatientPages = {"skeleton/patient.png", "skeleton/patient2.png"};

Images with(Images images, const Images& more) {
    images.insert(more.begin(), more.end());
    return images;
}

}  // namespace

TEST(QXLayerJsonPreloadScanTest, LayoutsOfBothFormatsNameTheirPicturesSkeletonsAndNestedLayouts) {
    DataSearchPath paths;
    struct Case {
        const char* what;
        const char* file;
        bool read;
        Images images;
        Skeletons skeletons;
        std::set<std::string> nested;
    };
    const Case cases[] = {
        // Layer background, sprites (one named twice, one in any case), button images, a
        // deeper child, the bitmap font's picture and the timeline's image frames; not the
        // missing file, the empty paths, the "LayoutOnly" and "EditorOnly" subtrees (skeleton
        // included), the particle, a frame of another property, nor the node whose type
        // differs in case (its children are still walked).
        {"newer format", "preload/layout/scan_new.json", true,
         {"preload/img/bg.png", "preload/img/a.png", "preload/img/b.png", "preload/img/c.png", "preload/img/d.png",
          "preload/font/digits.png", "preload/img/frame.png"},
         {},
         {"preload/layout/inner.json"}},
        // File mode ("textures" and "texturesPng" differ in length): node images, button
        // images, the bitmap font's picture and the skeleton with its atlas pages; not a
        // skeleton without an atlas, nor a property that is not JSON.
        {"older format, file mode", "preload/layout/scan_old_files.json", true,
         with({"preload/img/a.png", "preload/img/b.png", "preload/old/button.png", "preload/img/c.png",
               "preload/font/digits.png"},
              kPatientPages),
         kPatient,
         {}},
        // Sprite-frame mode: the listed atlas pictures in the layout's folder and skeletons
        // only; node images are frame names.
        {"older format, sprite-frame mode", "preload/old/scan_old_frames.json", true,
         with({"preload/old/sheet.png"}, kPatientPages), kPatient, {}},
        {"missing layout", "preload/layout/none.json", false, {}, {}, {}},
        {"layout that is not JSON", "preload/layout/broken.json", false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture log;
        PreloadJsonResourceInfo info;
        EXPECT_EQ(QXLayerJsonPreload::parseLayoutFile(c.file, info), c.read);
        EXPECT_EQ(info.images, c.images);
        EXPECT_EQ(info.skeletons, c.skeletons);
        EXPECT_EQ(info.nestedLayouts, c.nested);
        EXPECT_EQ(log.contains(std::string(c.file) + " "), !c.read);
    }
}

TEST(QXLayerJsonPreloadScanTest, AnAtlasPageIsALineAfterAnEmptyLineInTheAtlasFolder) {
    FileUtils* files = FileUtils::getInstance();
    const std::string folder = files->getTemporaryPath() + "preload_atlas/";
    ASSERT_TRUE(files->createDirectory(folder));
    for (const char* page : {"p1.png", "p2.png"}) ASSERT_TRUE(files->writeStringToFile("picture", folder + page));

    struct Case {
        const char* what;
        const char* text;
        Images pages;
    };
    const Case cases[] = {
        {"first line empty, the second names a page", "\np1.png\nsize: 2,2\n", {"p1.png"}},
        {"the very first line is never a page", "p1.png\nsize: 2,2\n", {}},
        {"\\r before \\n is cut", "\r\np1.png\r\nsize: 2,2\r\n", {"p1.png"}},
        {"a last line without its \\n is not looked at", "\np1.png", {}},
        {"every page after an empty line",
         "\np1.png\nsize: 2,2\nbody\n  xy: 0, 0\n  size: 1, 1\n\np2.png\nsize: 2,2\nhead\n", {"p1.png", "p2.png"}},
        {"several empty lines in a row", "\n\n\np2.png\n", {"p2.png"}},
        {"a line of spaces is not empty", "\n  \np1.png\n", {}},
        {"a page whose picture is missing is left out", "\nmissing.png\n\np2.png\n", {"p2.png"}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string atlas = folder + "pages.atlas";
        ASSERT_TRUE(files->writeStringToFile(c.text, atlas));
        files->purgeCachedEntries();
        PreloadJsonResourceInfo info;
        EXPECT_TRUE(QXLayerJsonPreload::parseAtlasFile(atlas, info));
        Images expected;
        for (const std::string& page : c.pages) expected.insert(folder + page);
        EXPECT_EQ(info.images, expected);
        EXPECT_TRUE(info.skeletons.empty());
    }

    PreloadJsonResourceInfo info;
    EXPECT_TRUE(QXLayerJsonPreload::parseAtlasFile(folder + "none.atlas", info));
    EXPECT_TRUE(info.images.empty());
    files->removeFile(folder + "pages.atlas");
}
