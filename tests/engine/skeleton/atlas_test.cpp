#include <gtest/gtest.h>

#include "SkeletonTestUtil.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/AttachmentLoader.h"
#include "engine/skeleton/RegionAttachment.h"
#include "support/LogCapture.h"

using namespace engine::skeleton;
using skeleton_test::dataPath;
using skeleton_test::RecordingTextureLoader;

TEST(Atlas, ReadsPagesRegionsAndTextureCoordinatesFromFile) {
    testing_support::LogCapture log;
    RecordingTextureLoader loader;
    loader.pictures[dataPath("patient.png")] = {512, 256};  // the file's own size line wins
    {
        std::unique_ptr<Atlas> atlas = Atlas::createFromFile(dataPath("patient.atlas"), &loader);
        ASSERT_TRUE(atlas);
        ASSERT_EQ(atlas->getPageCount(), 2);
        ASSERT_EQ(atlas->getRegionCount(), 6);
        EXPECT_EQ(loader.loaded, (std::vector<std::string>{dataPath("patient.png"), dataPath("patient2.png")}));

        const AtlasPage& first = atlas->getPage(0);
        EXPECT_EQ(first.name, "patient.png");
        EXPECT_EQ(first.width, 256);
        EXPECT_EQ(first.height, 128);
        EXPECT_NE(first.texture, nullptr);
        EXPECT_EQ(first.textureWidth, 512);
        EXPECT_EQ(first.minFilter, AtlasFilter::Linear);
        EXPECT_EQ(first.uWrap, AtlasWrap::ClampToEdge);
        const AtlasPage& second = atlas->getPage(1);
        EXPECT_EQ(second.format, AtlasFormat::RGBA4444);
        EXPECT_EQ(second.magFilter, AtlasFilter::Nearest);
        EXPECT_EQ(second.uWrap, AtlasWrap::Repeat);
        EXPECT_EQ(second.vWrap, AtlasWrap::Repeat);
        EXPECT_EQ(second.texture, nullptr);  // picture missing: logged, the atlas still reads
        EXPECT_TRUE(log.contains("atlas page picture not found"));

        const AtlasRegion* body = atlas->findRegion("body");
        ASSERT_TRUE(body);
        EXPECT_EQ(body->page, &first);
        EXPECT_FALSE(body->rotate);
        EXPECT_FLOAT_EQ(body->u, 2.0f / 256);
        EXPECT_FLOAT_EQ(body->v, 2.0f / 128);
        EXPECT_FLOAT_EQ(body->u2, 62.0f / 256);
        EXPECT_FLOAT_EQ(body->v2, 82.0f / 128);
        EXPECT_FLOAT_EQ(body->originalWidth, 64);
        EXPECT_FLOAT_EQ(body->offsetY, 1);

        // A rotated region covers height x width pixels on the page.
        const AtlasRegion* head02 = atlas->findRegion("head02");
        ASSERT_TRUE(head02);
        EXPECT_TRUE(head02->rotate);
        EXPECT_EQ(head02->width, 50);
        EXPECT_EQ(head02->packedWidth(), 40);
        EXPECT_FLOAT_EQ(head02->u2, (116.0f + 40) / 256);
        EXPECT_FLOAT_EQ(head02->v2, (2.0f + 50) / 128);
        const AtlasRegion* belly = atlas->findRegion("belly");
        ASSERT_NE(belly, nullptr);
        EXPECT_EQ(belly->page, &second);
        EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
    }
    EXPECT_EQ(loader.unloaded, 1);  // only the page that got a texture
}

TEST(Atlas, ToleratesDecimalsNegativesCarriageReturnsAndExtraLines) {
    RecordingTextureLoader loader;
    loader.pictures["photo.png"] = {120, 80};
    // A page without a size line takes the picture's; decimals and a mirrored origin as the
    // skeleton node writes them for a replacement picture.
    std::string text =
        "\r\nphoto.png\r\nformat: RGBA8888\r\nfilter: Linear,Linear\r\nrepeat: none\r\npma: false\r\n"
        "qxattachment\r\n  rotate: false\r\n  xy: 0, 0\r\n  size: 120.000000, 80.000000\r\n"
        "  orig: 120.000000, -80.000000\r\n  offset: 0, -80.000000\r\n  index: -1\r\n"
        "button\n  rotate: 90\n  xy: 10, 20\n  size: 30, 20\n  split: 1, 2, 3, 4\n  pad: 0, 0, 0, 0\n"
        "  bounds: 1, 2, 3, 4\n";
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(text, "", &loader);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(loader.loaded, std::vector<std::string>{"photo.png"});
    EXPECT_EQ(atlas->getPage(0).width, 120);
    ASSERT_NE(atlas->findRegion("qxattachment"), nullptr);
    ASSERT_NE(atlas->findRegion("button"), nullptr);
    const AtlasRegion& photo = *atlas->findRegion("qxattachment");
    EXPECT_EQ(photo.width, 120);
    EXPECT_FLOAT_EQ(photo.originalHeight, -80);
    EXPECT_FLOAT_EQ(photo.offsetY, -80);
    EXPECT_FLOAT_EQ(photo.u2, 1);
    EXPECT_FLOAT_EQ(photo.v2, 1);
    const AtlasRegion& button = *atlas->findRegion("button");
    EXPECT_TRUE(button.rotate);
    EXPECT_EQ(button.splits, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(button.originalWidth, 30);  // no orig line: the packed size
}

TEST(Atlas, MalformedTextIsRefusedWithALogLine) {
    const char* cases[] = {
        "",                                       // no page
        "\n\n",                                   // still no page
        "page.png\nsize: 10\n",                   // one number where two belong
        "page.png\nsize: 10,10\nr\n  xy: a, 1\n", // not a number
        "page.png\nsize: 10,10\nr\n  xy: 1, 2, 3\n",
        "page.png\nsize: 10,10\nr\n  size: 1e50, 2\n",  // out of range
        "page.png\nfilter: Blurry,Linear\n",
        "page.png\nsize: -4, 10\n",
    };
    for (const char* text : cases) {
        testing_support::LogCapture log;
        EXPECT_EQ(Atlas::createFromText(text, "", nullptr), nullptr) << text;
        EXPECT_TRUE(log.contains("malformed atlas")) << text;
    }
    testing_support::LogCapture log;
    EXPECT_EQ(Atlas::createFromFile(dataPath("missing.atlas"), nullptr), nullptr);
    EXPECT_TRUE(log.contains("atlas file not found"));
}

TEST(Atlas, RegionAttachmentTextureCoordinatesUndoTheRotation) {
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(dataPath("patient.atlas"), nullptr);
    ASSERT_TRUE(atlas);
    // Corners bottom-left, top-left, top-right, bottom-right of the picture as shown, on the
    // 256 x 128 page. "head" lies as shown at (64, 2), 50 x 40; "head02" (50 x 40 too) is stored
    // turned counter-clockwise at (116, 2), 40 x 50 on the page: the picture's top edge runs up
    // its left side.
    const struct {
        const char* name;
        float uv[8];
    } cases[] = {
        {"head",
         {64.0f / 256, 42.0f / 128, 64.0f / 256, 2.0f / 128, 114.0f / 256, 2.0f / 128, 114.0f / 256, 42.0f / 128}},
        {"head02",
         {156.0f / 256, 52.0f / 128, 116.0f / 256, 52.0f / 128, 116.0f / 256, 2.0f / 128, 156.0f / 256, 2.0f / 128}},
    };
    for (const auto& c : cases) {
        const AtlasRegion* r = atlas->findRegion(c.name);
        ASSERT_NE(r, nullptr) << c.name;
        RegionAttachment attachment("a");
        attachment.setRegion(r);
        const float* uv = attachment.getUVs();
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], c.uv[i]) << c.name << " " << i;
    }
}

TEST(Atlas, NegativeOriginalHeightShowsTheRegionUpsideDown) {
    // A one-region atlas over a whole 40 x 30 picture, mirrored vertically the way the skeleton
    // node writes it, turned into an attachment outside any skin.
    RecordingTextureLoader loader;
    loader.pictures["face.png"] = {40, 30};
    const char* text =
        "\nface.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nqxattachment\n  rotate: false\n"
        "  xy: 0, 0\n  size: 40.000000, 30.000000\n  orig: 40.000000, -30.000000\n  offset: 0, -30.000000\n"
        "  index: -1\n";
    auto atlas = Atlas::createFromText(text, "", &loader);
    ASSERT_TRUE(atlas);
    AtlasAttachmentLoader attachments(*atlas);
    auto region = attachments.newRegionAttachment(nullptr, "qxattachment", "qxattachment");
    ASSERT_TRUE(region);
    EXPECT_EQ(attachments.newRegionAttachment(nullptr, "x", "missing"), nullptr);
    EXPECT_NE(attachments.getError().find("region not found in the atlas: missing"), std::string::npos);
    region->setWidth(40);
    region->setHeight(30);
    region->updateOffset();
    // The picture's bottom edge (first corner) lands on top, its top edge at the bottom.
    const float* o = region->getOffsets();
    const float expected[8] = {-20, 15, -20, -15, 20, -15, 20, 15};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(o[i], expected[i]) << i;
    const float uv[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(region->getUVs()[i], uv[i]) << i;
}
