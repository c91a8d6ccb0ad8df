// Screen capture read back by pixels, the kept screenshot, un-premultiplying and saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParallaxNode.h"
#include "support/Pixels.h"
#include "toolkit/QXCaptureFlags.h"
#include "toolkit/QXLayer.h"

using engine::Color4B;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using testing_support::PixelBuffer;
using testing_support::Rgba;

namespace {

// The pixel checks in this file compare these values exactly, with no tolerance. That works
// because the scenes draw opaque colours or switch blending off, so no rounding creeps in.
const Rgba kRed(255, 0, 0, 255);
const Rgba kGreen(0, 255, 0, 255);
const Rgba kBlue(0, 0, 255, 255);
const Rgba kClear(0, 0, 0, 0);

class ScreenCaptureTest : public ui_test::UiTest {
protected:
    // Copies the screenshot image QXUtils holds at this moment. With no image, as after
    // captureScreenFromFile, it gives an empty buffer, so a size check fails in place of a null
    // dereference.
    static PixelBuffer kept() {
        const engine::Image* image = QXUtils::getLastScreenShotImage();
        return image ? testing_support::fromImage(*image) : PixelBuffer();
    }
    // A file's pixels as stored (straight alpha).
    static PixelBuffer readFile(const std::string& path) {
        // A missing or unreadable file gives no bytes, and a decode failure is treated the same
        // way: the caller gets an empty buffer. The emptiness test comes first so that the decoder
        // isn't handed an empty vector's data pointer.
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses round the first iterator are needed: without them C++ can parse
        // the line as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        engine::Image image;
        if (bytes.empty() || !image.initWithImageData(bytes.data(), bytes.size(), false)) return PixelBuffer();
        return testing_support::fromImage(image);
    }
    static std::vector<char> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // An absolute name replaces the folder, as std::filesystem joins paths, so a name from
    // picture() can go through here whether it is relative or absolute.
    std::string pathIn(const std::string& name) const { return (std::filesystem::path(folder) / name).string(); }

    // A sprite whose one colour reaches the render target unchanged (blending off).
    static QXSprite* exactSprite(int width, int height, const Color4B& premultiplied) {
        // The colour is given already multiplied by its alpha, for instance (64, 32, 0, 128). With
        // blending off it overwrites the target, alpha included, so a capture can be compared with
        // the same four numbers.
        QXSprite* sprite = ui_test::solidSprite(width, height, premultiplied);
        sprite->setBlendFunc(engine::BlendFunc::DISABLE);
        return sprite;
    }
};

// Records what a capture looks like from inside the render.
class ProbeNode : public Node {
public:
    static ProbeNode* create() { return engine::createObject<ProbeNode>(); }
    bool init() override { return Node::init(); }
    // Copies the capture state before passing the visit on. The state is gone again once
    // captureScreen returns, so a test can read it only through these copies, which hold the
    // values of the latest visit.
    void visit(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override {
        capturing = QXCaptureFlags::s_isCaptureScreen;
        frameSize = QXCaptureFlags::s_isCaptureScreenFrameSize;
        offset = QXCaptureFlags::s_isCaptureScreenOffset;
        parallax = engine::ParallaxNode::getVisitPositionOffset();
        Node::visit(renderer, transform, flags);
    }
    bool capturing = false;
    bool frameSize = false;
    Vec2 offset, parallax;
};

}  // namespace

// The parent's offset and scale are there to be ignored: under its scale of 2 the 20 x 10 sprite
// would cover 40 x 20. The capture must show it at its own size, with its lower left corner at the
// node's origin, whatever its position and centred anchor.
TEST_F(ScreenCaptureTest, ANodeIsDrawnAloneAtTheRectanglesOriginAndPutBack) {
    Node* parent = Node::create();
    parent->setPosition(30, 20);
    parent->setScale(2);
    scene->addChild(parent);
    QXSprite* sprite = exactSprite(20, 10, Color4B(255, 0, 0, 255));
    sprite->setPosition(50, 40);
    sprite->setRotation(0);
    parent->addChild(sprite);

    // The rectangle's origin cuts off the sprite's left and bottom edges. Origin (5, 2) leaves 20
    // - 5 = 15 columns and 10 - 2 = 8 rows of red.
    struct Case {
        Rect rect;
        int redRight, redTop;  // the red pixels are [0, redRight) x [0, redTop)
    };
    // Both rounds capture the same sprite, so anything the first one failed to put back would also
    // shift the second picture.
    for (const Case& c : {Case{Rect(0, 0, 40, 30), 20, 10}, Case{Rect(5, 2, 40, 30), 15, 8}}) {
        SCOPED_TRACE(testing::Message() << "rect origin " << c.rect.origin.x << "," << c.rect.origin.y);
        engine::Texture2D* texture = QXUtils::captureScreen(sprite, c.rect, false);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture, engine::TextureCache::getInstance()->getTextureForKey(QXUtils::kTextureKey));
        EXPECT_EQ(QXUtils::getLastScreenShotTexture(), texture);
        const PixelBuffer pixels = kept();
        ASSERT_EQ(pixels.width(), 40);
        ASSERT_EQ(pixels.height(), 30);
        // Row 0 is the bottom of the picture. The first and last red pixels and their clear
        // neighbours fix the edges, and the count rules out stray red elsewhere: 200 pixels in the
        // first case, 120 in the second.
        EXPECT_EQ(pixels.at(0, 0), kRed);
        EXPECT_EQ(pixels.at(c.redRight - 1, c.redTop - 1), kRed);
        EXPECT_EQ(pixels.at(c.redRight, 0), kClear);
        EXPECT_EQ(pixels.at(0, c.redTop), kClear);
        EXPECT_EQ(pixels.count([](const Rgba& p) { return p == kRed; }),
                  static_cast<size_t>(c.redRight * c.redTop));

        // captureScreen changes the node and some static state in order to draw, so both are
        // checked afterwards. A parallax offset left behind would carry over into later drawing.
        EXPECT_EQ(sprite->getPosition(), Vec2(50, 40));
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(sprite->getScaleX(), 1);
        EXPECT_EQ(sprite->getScaleY(), 1);
        EXPECT_FALSE(QXUtils::s_isCaptureScreen);
        EXPECT_EQ(engine::ParallaxNode::getVisitPositionOffset(), Vec2::ZERO);
    }
}

// The probe stores what it sees during its visit, and the same state is read again after the call.
// Running with false and then true matters: a frameSize left over from the first round would not
// match the second.
TEST_F(ScreenCaptureTest, CaptureStateHoldsOnlyWhileTheNodeRenders) {
    ProbeNode* probe = ProbeNode::create();
    probe->setPosition(7, 9);
    scene->addChild(probe);
    for (bool deviceResolution : {false, true}) {
        ASSERT_NE(QXUtils::captureScreen(probe, Rect(3, 4, 10, 10), deviceResolution), nullptr);
        EXPECT_TRUE(probe->capturing);
        EXPECT_EQ(probe->frameSize, deviceResolution);
        // The node is moved by minus the rectangle's origin, (3, 4) giving (-3, -4), and the
        // parallax offset is the opposite. The two add up to zero, which lets parallax code work
        // out the unmoved position.
        EXPECT_EQ(probe->offset, Vec2(-3, -4)) << "the node's position during the capture";
        EXPECT_EQ(probe->parallax, Vec2(3, 4));
        EXPECT_FALSE(QXUtils::s_isCaptureScreen);
        EXPECT_EQ(engine::ParallaxNode::getVisitPositionOffset(), Vec2::ZERO);
        EXPECT_EQ(probe->getPosition(), Vec2(7, 9));
    }
}

// A no-border window of 400 x 100 pixels on a 200 x 100 design shows the design's middle
// 200 x 50 (visible origin (0, 25)) at two pixels a point.
TEST_F(ScreenCaptureTest, TheVisibleAreaWithANonZeroOrigin) {
    // No-border takes the larger of the two scales, 400 / 200 = 2 and 100 / 100 = 1. At 2 the
    // window shows 200 x 50 points, and the hidden 50 points of height are split evenly, so the
    // visible area starts at y = 25.
    makeView(400, 100, 200, 100, /*fixedHeight=*/false);
    engine::Scene* cropped = runEmptyScene();
    // The coordinates below rest on these two values, so the test stops here if the view is set up
    // differently.
    ASSERT_EQ(engine::Director::getInstance()->getVisibleOrigin(), Vec2(0, 25));
    ASSERT_EQ(engine::Director::getInstance()->getVisibleSize(), Size(200, 50));
    auto* back = engine::LayerColor::create(Color4B(0, 0, 255, 255), 200, 100);
    auto* bottomLeft = engine::LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
    // The squares sit in two corners of the visible area, not of the design. After subtracting the
    // origin's 25, the red one starts at pixel (0, 0) and the green one at (190, 40), ending at
    // (199, 49).
    bottomLeft->setPosition(0, 25);
    auto* topRight = engine::LayerColor::create(Color4B(0, 255, 0, 255), 10, 10);
    topRight->setPosition(190, 65);
    cropped->addChild(back);
    cropped->addChild(bottomLeft);
    cropped->addChild(topRight);

    // Without a rectangle the capture takes the visible area. Had it started at the design's
    // origin, row 0 would be blue, since the red square begins 25 points up.
    ASSERT_NE(QXUtils::captureScreen(cropped, false), nullptr);
    PixelBuffer pixels = kept();
    testing_support::dumpPng(pixels, "capture_visible_area");
    ASSERT_EQ(pixels.width(), 200);
    ASSERT_EQ(pixels.height(), 50);
    EXPECT_EQ(pixels.at(0, 0), kRed);
    EXPECT_EQ(pixels.at(9, 9), kRed);
    EXPECT_EQ(pixels.at(10, 0), kBlue);
    EXPECT_EQ(pixels.at(199, 49), kGreen);
    EXPECT_EQ(pixels.at(190, 40), kGreen);
    EXPECT_EQ(pixels.at(100, 25), kBlue);
    EXPECT_EQ(cropped->getPosition(), Vec2::ZERO);

    // Now there are two pixels to a point: the red square covers pixels 0 to 19 each way, and the
    // green one starts at (190 x 2, 40 x 2) = (380, 80).
    ASSERT_NE(QXUtils::captureScreen(cropped, true), nullptr);
    pixels = kept();
    ASSERT_EQ(pixels.width(), 400) << "device resolution";
    ASSERT_EQ(pixels.height(), 100);
    EXPECT_EQ(pixels.at(19, 19), kRed);
    EXPECT_EQ(pixels.at(20, 0), kBlue);
    EXPECT_EQ(pixels.at(380, 80), kGreen);
    // The larger picture must not leave the scene scaled.
    EXPECT_EQ(cropped->getScale(), 1);
}

// A clipped toolkit layer clips the capture where it clips the screen, moved with the rectangle.
TEST_F(ScreenCaptureTest, ClippedLayersClipTheCaptureToo) {
    QXLayer* clipped = QXLayer::create();
    // The red layer reaches well beyond the clip area, so the clip alone decides what is red: 20 x
    // 20 = 400 pixels.
    clipped->setClipArea(Rect(10, 10, 20, 20));
    clipped->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 200, 150));
    scene->addChild(clipped);
    testing_support::stepFrames(1);  // drawn on screen once
    ASSERT_EQ(readFrame().count([](const Rgba& p) { return p == kRed; }), 400u);

    // The clip runs from 10 to 30 on screen, and with the rectangle's origin at 5 it must run from
    // 5 to 25 in the capture. It still lies wholly inside, so the count stays 400. A clip left at
    // its screen place would make (5, 5) clear and (25, 25) red.
    ASSERT_NE(QXUtils::captureScreen(scene, Rect(5, 5, 40, 40), false), nullptr);
    const PixelBuffer pixels = kept();
    EXPECT_EQ(pixels.count([](const Rgba& p) { return p == kRed; }), 400u);
    EXPECT_EQ(pixels.at(5, 5), kRed);
    EXPECT_EQ(pixels.at(24, 24), kRed);
    EXPECT_EQ(pixels.at(25, 25), kClear);
    EXPECT_EQ(pixels.at(4, 4), kClear);
}

// Parallax children keep the place they have on screen while the capture moves the scene.
TEST_F(ScreenCaptureTest, ParallaxLayersKeepTheirArrangement) {
    auto* parallax = engine::ParallaxNode::create();
    // With the node at x = 30 and a ratio of 0.5, the child appears at 30 x 0.5 = 15. The two
    // pixel checks on the screen confirm that before the capture is compared with it.
    parallax->setPosition(30, 0);
    parallax->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 10, 10), 0, Vec2(0.5f, 1), Vec2::ZERO);
    scene->addChild(parallax);
    testing_support::stepFrames(1);
    const PixelBuffer screen = readFrame();
    ASSERT_EQ(screen.at(15, 0), kRed);
    ASSERT_EQ(screen.at(14, 0), kClear);

    // The scene moves 10 to the left for this capture. If the ratio were applied to the moved
    // position, 20 x 0.5 would put the square at 10; the parallax offset keeps it at 15 - 10 = 5.
    ASSERT_NE(QXUtils::captureScreen(scene, Rect(10, 0, 50, 20), false), nullptr);
    const PixelBuffer pixels = kept();
    EXPECT_EQ(pixels.at(4, 0), kClear);
    EXPECT_EQ(pixels.at(5, 0), kRed) << "15 on screen, 10 to the left of it in the capture";
    EXPECT_EQ(pixels.at(14, 9), kRed);
    EXPECT_EQ(pixels.at(15, 0), kClear);
}

TEST_F(ScreenCaptureTest, OnlyTheLastScreenshotIsKept) {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    QXSprite* sprite = exactSprite(8, 8, Color4B(0, 0, 255, 255));
    scene->addChild(sprite);
    ASSERT_NE(QXUtils::captureScreen(sprite, Rect(0, 0, 8, 8), false), nullptr);
    // Counted while the first screenshot is cached. The second capture adds a texture, so an
    // unchanged count means the earlier one was dropped.
    const size_t textures = cache->getTextureCount();
    engine::Texture2D* second = QXUtils::captureScreen(sprite, Rect(0, 0, 4, 4), false);
    EXPECT_EQ(cache->getTextureCount(), textures) << "the first texture left the cache";
    EXPECT_EQ(cache->getTextureForKey(QXUtils::kTextureKey), second);
    EXPECT_EQ(kept().width(), 4);

    // An adopted file is cached under its own name and not under kTextureKey, and no image is kept
    // for it. The lookup by kTextureKey therefore has to come back empty.
    const std::string file = picture("shot.png", 6, 6, Color4B(0, 255, 0, 255));
    engine::Texture2D* adopted = QXUtils::captureScreenFromFile(file.c_str());
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(QXUtils::getLastScreenShotImage(), nullptr) << "a file replaces the image";
    EXPECT_EQ(cache->getTextureForKey(QXUtils::kTextureKey), nullptr);
    EXPECT_EQ(QXUtils::getLastScreenShotTexture(), adopted);

    QXUtils::releaseLastScreenShot();
    EXPECT_EQ(cache->getTextureForKey(file), nullptr);
    EXPECT_EQ(QXUtils::getLastScreenShotTexture(), nullptr);
    EXPECT_TRUE(QXUtils::getLastScreenShotFile().empty());
    // A file that fails to load must not be recorded as the kept one, or a later save would look
    // for a picture that doesn't exist.
    EXPECT_EQ(QXUtils::captureScreenFromFile("no/such/picture.png"), nullptr);
    EXPECT_TRUE(QXUtils::getLastScreenShotFile().empty());
}

// The kept screenshot is static state in QXUtils, and this test doesn't release it first, so it
// depends on starting with none. A failed save must not leave an empty file behind either.
TEST_F(ScreenCaptureTest, SavingWithNothingKeptFails) {
    const std::string path = pathIn("nothing.png");
    EXPECT_FALSE(QXUtils::saveLastScreenShot(path.c_str(), false, false));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The kept image holds premultiplied colours. With the last argument true the save divides by
// alpha and rounds down: 64 x 255 / 128 = 127.5 gives 127, and 32 x 255 / 128 = 63.75 gives 63.
TEST_F(ScreenCaptureTest, SavingAKeptImageLeavesItPremultiplied) {
    QXSprite* sprite = exactSprite(4, 4, Color4B(64, 32, 0, 128));
    scene->addChild(sprite);
    ASSERT_NE(QXUtils::captureScreen(sprite, Rect(0, 0, 4, 4), false), nullptr);
    ASSERT_EQ(kept().at(1, 1), Rgba(64, 32, 0, 128));

    const std::string first = pathIn("first.png"), second = pathIn("second.png");
    ASSERT_TRUE(QXUtils::saveLastScreenShot(first.c_str(), false, true));
    // Saving twice shows that the division isn't done on the kept image itself. If it were, the
    // second file would start from 127 and come out at about 253.
    ASSERT_TRUE(QXUtils::saveLastScreenShot(second.c_str(), false, true));
    EXPECT_EQ(readFile(first).at(1, 1), Rgba(127, 63, 0, 128));
    EXPECT_EQ(readFile(second).at(1, 1), Rgba(127, 63, 0, 128)) << "the second save keeps its colours";
    EXPECT_EQ(kept().at(1, 1), Rgba(64, 32, 0, 128));

    const std::string premultiplied = pathIn("premultiplied.png"), rgb = pathIn("rgb.png"), jpg = pathIn("shot.jpg");
    // With the last argument false the premultiplied numbers are written as they are. The middle
    // argument drops the alpha channel, so the file reads back as opaque with the same colours.
    ASSERT_TRUE(QXUtils::saveLastScreenShot(premultiplied.c_str(), false, false));
    EXPECT_EQ(readFile(premultiplied).at(1, 1), Rgba(64, 32, 0, 128));
    ASSERT_TRUE(QXUtils::saveLastScreenShot(rgb.c_str(), true, false));
    EXPECT_EQ(readFile(rgb).at(1, 1), Rgba(64, 32, 0, 255)) << "the alpha channel is dropped";
    // JPEG is lossy, so the width is checked and not the colours.
    ASSERT_TRUE(QXUtils::saveLastScreenShot(jpg.c_str(), true, false));
    EXPECT_EQ(readFile(jpg).width(), 4);

    // Failure is reported through the return value, both for a folder that doesn't exist and for
    // an extension the save doesn't handle.
    EXPECT_FALSE(QXUtils::saveLastScreenShot(pathIn("missing/folder/x.png").c_str(), false, false));
    EXPECT_FALSE(QXUtils::saveLastScreenShot(pathIn("unknown.bmp").c_str(), false, true));
}

// With a file kept there is no image to encode, so a plain save copies the file's bytes. Asking
// for RGB forces a decode and a new encode: the bytes differ, but PNG is lossless and the colour
// is opaque, so the pixels stay equal.
TEST_F(ScreenCaptureTest, SavingAKeptPngFileCopiesItOrReencodesItAsRgb) {
    const std::string file = picture("kept.png", 5, 5, Color4B(10, 200, 30, 255));
    ASSERT_NE(QXUtils::captureScreenFromFile(file.c_str()), nullptr);
    const std::string copy = pathIn("copy.png"), rgb = pathIn("rgb.png");
    ASSERT_TRUE(QXUtils::saveLastScreenShot(copy.c_str(), false, false));
    EXPECT_EQ(bytesOf(copy), bytesOf(pathIn(file))) << "byte for byte";
    ASSERT_TRUE(QXUtils::saveLastScreenShot(rgb.c_str(), true, false));
    EXPECT_NE(bytesOf(rgb), bytesOf(pathIn(file))) << "re-encoded";
    EXPECT_EQ(readFile(rgb).at(2, 2), Rgba(10, 200, 30, 255));
}
