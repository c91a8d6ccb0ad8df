// Image decoding, encoding and the premultiply switch (no GL needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

const std::string kData = std::string(CLINIC_TEST_DATA_DIR) + "/renderer/";

using Pixels = std::vector<std::array<uint8_t, 4>>;

Pixels pixelsOf(const Image& image) {
    Pixels out;
    // Written as i + 3 < length because length - 3 would wrap round to a huge unsigned number for
    // an empty image.
    for (size_t i = 0; i + 3 < image.getDataLen(); i += 4)
        out.push_back({image.getData()[i], image.getData()[i + 1], image.getData()[i + 2], image.getData()[i + 3]});
    return out;
}

// The holder takes its own reference and the creator's is released, which leaves the holder as
// sole owner. When decoding fails, an empty pointer is returned and the holder frees the image on
// the way out.
RefPtr<Image> decode(const std::vector<uint8_t>& bytes, bool premultiply) {
    auto* image = new Image();
    RefPtr<Image> holder(image);
    image->release();
    if (!image->initWithImageData(bytes.data(), bytes.size(), premultiply)) return RefPtr<Image>();
    return holder;
}

RefPtr<Image> rawImage(int w, int h, const std::vector<uint8_t>& rgba) {
    auto* image = new Image();
    RefPtr<Image> holder(image);
    image->release();
    // EXPECT and not ASSERT, because GoogleTest's fatal checks can only be used in functions that
    // return void.
    EXPECT_TRUE(image->initWithRawData(rgba.data(), w, h, false));
    return holder;
}

TEST(ImageTest, DecodesPngToRgbaAndPremultipliesUnlessSwitchedOff) {
    struct Case {
        const char* file;
        bool premultiply;
        Pixels expected;
    };
    // Premultiplying scales each colour by alpha / 255: a green of 255 at alpha 128 becomes 128,
    // and white at alpha 64 becomes 64. The blue texel with alpha 0 turns into all zeros, so its
    // colour can only be seen with the switch off.
    const Case cases[] = {
        {"rgba_2x2.png", true, {{255, 0, 0, 255}, {0, 128, 0, 128}, {0, 0, 0, 0}, {64, 64, 64, 64}}},
        {"rgba_2x2.png", false, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 64}}},
        {"palette_2x1.png", true, {{128, 128, 0, 128}, {0, 255, 255, 255}}},
        {"palette_2x1.png", false, {{255, 255, 0, 128}, {0, 255, 255, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " premultiplied " << c.premultiply);
        RefPtr<Image> image(new Image());
        image->release();
        if (!c.premultiply) Image::setPNGPremultipliedAlphaEnabled(false);
        bool ok = image->initWithImageFile(kData + c.file);
        // Switched back on before the result is asserted: a failed ASSERT leaves the test at once,
        // and the switch would then stay held for whoever turns it off next.
        if (!c.premultiply) Image::setPNGPremultipliedAlphaEnabled(true);
        ASSERT_TRUE(ok);
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_TRUE(image->hasAlpha());
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiply);
        EXPECT_EQ(pixelsOf(*image), c.expected);
    }
    EXPECT_TRUE(Image::isPNGPremultipliedAlphaEnabled());
}

TEST(ImageTest, PngRoundTripKeepsPixelsAndCanDropAlpha) {
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 10, 20, 30, 40, 0, 0, 0, 0, 1, 2, 3, 4, 200, 100, 50, 25, 9, 8, 7, 255};
    RefPtr<Image> source = rawImage(3, 2, rgba);

    // Decoded without premultiplying; otherwise a pixel such as 10, 20, 30 at alpha 40 could not
    // come back unchanged.
    RefPtr<Image> withAlpha = decode(source->encodePNG(false), false);
    ASSERT_TRUE(withAlpha);
    EXPECT_EQ(withAlpha->getWidth(), 3);
    EXPECT_EQ(withAlpha->getHeight(), 2);
    EXPECT_EQ(std::vector<uint8_t>(withAlpha->getData(), withAlpha->getData() + withAlpha->getDataLen()), rgba);

    RefPtr<Image> rgb = decode(source->encodePNG(true), false);
    ASSERT_TRUE(rgb);
    EXPECT_FALSE(rgb->hasAlpha());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        EXPECT_EQ(rgb->getData()[i], rgba[i]);
        EXPECT_EQ(rgb->getData()[i + 2], rgba[i + 2]);
        EXPECT_EQ(rgb->getData()[i + 3], 255);
    }
}

TEST(ImageTest, JpegRoundTripThroughAFileStaysClose) {
    std::vector<uint8_t> rgba;
    // A smooth gradient, at most 15 x 16 = 240 and so within a byte. JPEG is lossy, and gentle
    // slopes keep its error small enough for the limit of 12 below.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 16), uint8_t(y * 16), uint8_t(128), uint8_t(255)});
    RefPtr<Image> source = rawImage(16, 16, rgba);
    // The upper-case extension must still select JPEG.
    const std::string path = testing::TempDir() + "renderer_round_trip.JPEG";
    ASSERT_TRUE(source->saveToFile(path));

    RefPtr<Image> loaded(new Image());
    loaded->release();
    ASSERT_TRUE(loaded->initWithImageFile(path));
    EXPECT_EQ(loaded->getFileType(), Image::Format::JPG);
    EXPECT_FALSE(loaded->hasAlpha());
    ASSERT_EQ(loaded->getDataLen(), rgba.size());
    int worst = 0;
    for (size_t i = 0; i < rgba.size(); ++i) worst = std::max(worst, std::abs(int(loaded->getData()[i]) - int(rgba[i])));
    EXPECT_LE(worst, 12);
    FileUtils::getInstance()->removeFile(path);
}

TEST(ImageTest, UnreadableInputFailsWithoutAnImage) {
    std::vector<uint8_t> valid = rawImage(4, 4, std::vector<uint8_t>(64, 7))->encodePNG(false);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The truncated PNG keeps 40 bytes: the 8-byte signature and the 25-byte header chunk are
    // whole, and the cut falls 7 bytes into the next chunk. A decoder that checks only the header
    // would accept it.
    const Case cases[] = {
        {"empty", {}},
        {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"truncated png", std::vector<uint8_t>(valid.begin(), valid.begin() + 40)},
        {"jpeg marker only", {0xff, 0xd8, 0xff, 0xe0, 0, 0, 0, 0, 0, 0}},
    };
    testing_support::LogCapture log;  // decoders log; keep the test output clean
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode(c.bytes, true));
    }
    Image image;
    EXPECT_FALSE(image.initWithImageFile(kData + "corrupt.png"));
    EXPECT_FALSE(image.initWithImageFile(kData + "no_such_file.png"));
    // The image itself is valid, so the failure comes from the extension alone.
    EXPECT_FALSE(rawImage(1, 1, {1, 2, 3, 4})->saveToFile(testing::TempDir() + "x.bmp"));
}

TEST(ImageTest, FlipVerticalReversesTheRows) {
    RefPtr<Image> image = rawImage(1, 3, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    image->flipVertical();
    EXPECT_EQ(pixelsOf(*image), (Pixels{{3, 3, 3, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}}));
}

TEST(ImagePremultiplyThreadTest, SwitchingOffIsALockThatSwitchingOnReleases) {
    Image::setPNGPremultipliedAlphaEnabled(false);
    EXPECT_FALSE(Image::isPNGPremultipliedAlphaEnabled());

    std::atomic<bool> started{false}, acquired{false};
    std::thread other([&] {
        started = true;
        Image::setPNGPremultipliedAlphaEnabled(false);  // waits for the main thread's switch-on
        acquired = true;
        Image::setPNGPremultipliedAlphaEnabled(true);
    });
    while (!started) std::this_thread::yield();
    // Started is set just before the other thread asks for the switch, so it gets some time to
    // reach the wait. If it is slow, acquired is still false and the check holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired) << "a second switch-off went through while the first was held";

    {
        // Switching off twice on one thread would wait for itself: logged, not a hang.
        testing_support::LogCapture log;
        // The refused call does not count as a second hold: the single switch-on below is enough
        // to let the other thread through.
        Image::setPNGPremultipliedAlphaEnabled(false);
        EXPECT_TRUE(log.contains("switched off twice"));
    }
    Image::setPNGPremultipliedAlphaEnabled(true);
    // Joining first makes sure that the other thread has also done its own switch-on, which the
    // last check relies on.
    other.join();
    EXPECT_TRUE(acquired);
    EXPECT_TRUE(Image::isPNGPremultipliedAlphaEnabled());
}

}  // namespace
