/*
 * Loads small TMX maps from the test data folder, checks the sizes and tile GIDs they parse to,
 * then draws each in a 32 by 32 window and compares pixels read back from the frame. Cells count
 * from the top row down while pixels count from the bottom up, so the expected positions switch
 * between the two. A separate test feeds map text straight to the parser and needs no window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/scene/TMXLayer.h"
#include "engine/scene/TMXTiledMap.h"
#include "engine/scene/TMXXMLParser.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"

using namespace engine;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::SceneGlTest;

namespace {

// Building a std::string from the macro first makes the + signs join text; two string literals
// cannot be added.
std::string fixture(const std::string& name) { return std::string(CLINIC_TEST_DATA_DIR) + "/scene/" + name; }

// Tiles of tiles.png: their colour on the left half, half as bright on the right.
const Rgba kRed(255, 0, 0, 255), kDarkRed(127, 0, 0, 255), kGreen(0, 255, 0, 255), kDarkGreen(0, 127, 0, 255),
    kBlue(0, 0, 255, 255), kYellow(255, 255, 0, 255), kDarkYellow(127, 127, 0, 255);

class TileMapTest : public SceneGlTest {
protected:
    // A skip raised inside the base SetUp only ends that function, so it has to be tested again
    // here before the window is resized.
    void SetUp() override {
        SceneGlTest::SetUp();
        if (!IsSkipped()) useWindow(32, 32);
    }
};

}  // namespace

TEST_F(TileMapTest, EveryLayerEncodingDrawsTheSameMap) {
    for (const char* file : {"map_csv.tmx", "map_xml.tmx", "map_base64.tmx", "map_zlib.tmx", "map_gzip.tmx"}) {
        SCOPED_TRACE(file);
        TMXTiledMap* map = TMXTiledMap::create(fixture(file));
        // ASSERT leaves the whole test, so a file that fails to load also stops the encodings
        // after it; the trace above names the file.
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getMapSize(), Size(3, 2));
        EXPECT_EQ(map->getTileSize(), Size(8, 8));
        EXPECT_EQ(map->getContentSize(), Size(24, 16));
        TMXLayer* ground = map->getLayer("ground");
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(map->getLayer("nothing"), nullptr);
        EXPECT_EQ(ground->getLayerSize(), Size(3, 2));
        // GIDs start at the tileset's first GID, 3; row 0 is the top row.
        EXPECT_EQ(ground->getTileGIDAt(Vec2(0, 0)), 3u);
        // A GID is the first GID plus the tile's index in the tileset: 3 + 1 = 4 is the green tile
        // and 3 + 3 = 6 the yellow one. 0 means an empty cell, which is also the answer for a cell
        // outside the layer.
        EXPECT_EQ(ground->getTileGIDAt(Vec2(1, 0)), 4u);
        EXPECT_EQ(ground->getTileGIDAt(Vec2(2, 0)), 0u);
        EXPECT_EQ(ground->getTileGIDAt(Vec2(1, 1)), 6u);
        EXPECT_EQ(ground->getTileGIDAt(Vec2(3, 0)), 0u);  // outside
        // The position is the cell's lower left corner with y upwards: column 1 gives 1 x 8 = 8,
        // and row 0 of 2 rows gives (2 - 1 - 0) x 8 = 8.
        EXPECT_EQ(ground->getPositionAt(Vec2(1, 0)), Vec2(8, 8));

        drawAlone(map);
        PixelBuffer f = readFrame();
        testing_support::dumpPng(f, std::string("tilemap_") + file);
        // Top row (y 8 to 15): tile 0 (red), tile 1 (green), then empty; bottom row: blue, yellow, red.
        EXPECT_COLOR_NEAR(f.at(1, 14), kRed, 1);
        // Two samples per tile, one in each half, show that it is neither mirrored nor shifted:
        // tile 0 covers x 0 to 7, so x 1 is bright and x 6 is dark.
        EXPECT_COLOR_NEAR(f.at(6, 9), kDarkRed, 1);
        EXPECT_COLOR_NEAR(f.at(9, 12), kGreen, 1);
        EXPECT_COLOR_NEAR(f.at(15, 12), kDarkGreen, 1);
        EXPECT_COLOR_NEAR(f.at(3, 3), kBlue, 1);
        EXPECT_COLOR_NEAR(f.at(11, 0), kYellow, 1);
        EXPECT_COLOR_NEAR(f.at(12, 7), kDarkYellow, 1);
        EXPECT_COLOR_NEAR(f.at(17, 4), kRed, 1);
        // Margin and spacing (magenta) never show; nothing beyond the map.
        EXPECT_EQ(f.count([](const Rgba& p) { return p.r == 255 && p.b == 255 && p.g == 0; }), 0u);
        // The map covers 3 x 8 = 24 by 2 x 8 = 16 pixels, so x 24 and y 16 are the first column
        // and row past its edges.
        EXPECT_EQ(f.at(24, 4).a, 0);
        EXPECT_EQ(f.at(4, 16).a, 0);
        if (std::string(file) == "map_csv.tmx") {
            // The second layer holds tile 0 flipped horizontally in the top row's empty cell.
            ASSERT_NE(map->getLayer("items"), nullptr);
            uint32_t flags = 0;
            EXPECT_EQ(map->getLayer("items")->getTileGIDAt(Vec2(2, 0), &flags), 3u);
            EXPECT_EQ(flags, kTMXTileHorizontalFlag);
            // The cell spans x 16 to 23. Unflipped, x 17 would be bright and x 22 dark; the
            // horizontal flip swaps them.
            EXPECT_COLOR_NEAR(f.at(17, 12), kDarkRed, 1);
            EXPECT_COLOR_NEAR(f.at(22, 12), kRed, 1);
        } else {
            EXPECT_EQ(f.at(20, 12).a, 0);
        }
    }
}

TEST_F(TileMapTest, TilesChangeAndBatch) {
    TMXTiledMap* map = TMXTiledMap::create(fixture("map_base64.tmx"));
    ASSERT_NE(map, nullptr);
    TMXLayer* ground = map->getLayer("ground");
    // The flip flag travels in the same number as the GID. A vertical flip leaves left and right
    // alone, so the pixel at x 1 still falls in the bright half of the yellow tile.
    ground->setTileGID(6 | kTMXTileVerticalFlag, Vec2(0, 0));
    ground->removeTileAt(Vec2(1, 1));
    // Coordinates off the layer, however far (a point converted from a touch), change and find nothing.
    const std::vector<uint32_t> before = ground->getTiles();
    // Each point breaks a different shortcut: -0.5 would truncate to column 0, 3 and 2 are one
    // past the last column and row, 1e30 does not fit an integer, and NaN compares false with
    // every bound. The range therefore has to be tested on the float, before any conversion.
    for (const Vec2& outside : {Vec2(-0.5f, 0), Vec2(3, 0), Vec2(0, 2), Vec2(1e30f, 0), Vec2(0, -1e30f),
                                Vec2(std::nanf(""), 0)}) {
        ground->setTileGID(3, outside);
        EXPECT_EQ(ground->getTileGIDAt(outside), 0u);
    }
    EXPECT_EQ(ground->getTiles(), before);
    // Cleared just before drawing so that the count below covers this map alone.
    renderer().resetStats();
    drawAlone(map);
    EXPECT_EQ(renderer().getStats().drawCalls, 1u);  // one tileset: one batch
    PixelBuffer f = readFrame();
    testing_support::dumpPng(f, "tilemap_changed");
    EXPECT_COLOR_NEAR(f.at(1, 12), kYellow, 1);
    EXPECT_EQ(f.at(12, 4).a, 0);
}

TEST(TMXMapInfo, RefusesMalformedMaps) {
    // Wraps the layer data in a map of 2 by 1 cells, so exactly two tiles are needed. Extra
    // attributes land inside the opening map tag.
    auto map = [](const std::string& layerData, const std::string& mapAttributes = "") {
        return "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\" " +
               mapAttributes + "><layer name=\"l\" width=\"2\" height=\"1\">" + layerData + "</layer></map>";
    };
    struct Case {
        std::string xml;
        bool ok;
    };
    // Base64 data carries four bytes per tile, so two tiles need eight. The row with the misspelt
    // root uses otherwise valid data, which leaves the tag as its only reason to fail.
    const Case cases[] = {
        {map("<data encoding=\"csv\">1,2</data>"), true},
        {map("<data encoding=\"csv\">1,2,3</data>"), false},           // a tile too many
        {map("<data encoding=\"csv\">1,x</data>"), false},
        {map("<data encoding=\"base64\">AQAAAAIAAAA=</data>"), true},  // 1, 2
        {map("<data encoding=\"base64\">AQAAAA==</data>"), false},     // one tile
        {map("<data encoding=\"base64\" compression=\"zstd\">AQAAAAIAAAA=</data>"), false},
        {map("<data encoding=\"base64\" compression=\"zlib\">AQAAAAIAAAA=</data>"), false},  // not zlib
        {map("<data><tile gid=\"1\"/></data>"), false},
        {map("<data encoding=\"csv\">1,2</data>", "infinite=\"1\""), false},
        {map("<data encoding=\"csv\">0,0</data>").replace(0, 4, "<mop"), false},
        {"not xml", false},
    };
    // A fresh parser for each case keeps an earlier error or layer from colouring the next result.
    for (const Case& c : cases) {
        TMXMapInfo info;
        EXPECT_EQ(info.initWithXML(c.xml, ""), c.ok) << c.xml << ": " << info.getError();
    }
    TMXMapInfo ok;
    ASSERT_TRUE(ok.initWithXML(map("<data encoding=\"base64\">AQAAAAIAAAA=</data>"), ""));
    // The return value alone would not show that the bytes were put together in the right order,
    // so the decoded tiles are compared too.
    EXPECT_EQ(ok.getLayers()[0].tiles, (std::vector<uint32_t>{1, 2}));

    // Only orthogonal maps become tile maps; a short layer is refused whole.
    EXPECT_EQ(TMXTiledMap::create(fixture("map_iso.tmx")), nullptr);
    EXPECT_EQ(TMXTiledMap::create(fixture("map_short.tmx")), nullptr);
    EXPECT_EQ(TMXTiledMap::create(fixture("missing.tmx")), nullptr);
}
