#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"

using namespace engine;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::SceneGlTest;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string fixture(const std::string& name) { return std::string(CLINIC_TEST_DATA_DIR) + "/scene/" + name; }

struct Box {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    bool empty() const { return minX > maxX; }
    float midX() const { return (minX + maxX) / 2.0f; }
    float midY() const { return (minY + maxY) / 2.0f; }
};

// The box of pixels whose alpha passes the threshold (origin bottom-left, inclusive).
Box inkBox(const PixelBuffer& p, uint8_t threshold = 64) {
    Box b;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (p.at(x, y).a > threshold) {
                b.minX = std::min(b.minX, x);
                b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y);
                b.maxY = std::max(b.maxY, y);
            }
    return b;
}

class LabelTest : public SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        if (!FileUtils::getInstance()->isFileExist(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        useWindow(200, 100);
    }
    // Draws the label with its bottom-left corner at the window's origin.
    PixelBuffer drawAtOrigin(Label* label, const std::string& name) {
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(Vec2::ZERO);
        drawAlone(label);
        PixelBuffer frame = readFrame();
        testing_support::dumpPng(frame, name);
        return frame;
    }
};

}  // namespace

TEST_F(LabelTest, SizeFollowsTheTextOfAKnownFont) {
    Label* label = Label::createWithTTF("Hello", kDejaVu, 20);
    ASSERT_NE(label, nullptr);
    // DejaVu Sans at 20 pixels, hinted advances: H 15, e 12, l 6, l 6, o 12; line height 23.
    EXPECT_EQ(label->getContentSize(), Size(51, 23));
    EXPECT_FLOAT_EQ(label->getLineHeight(), 23);
    EXPECT_EQ(label->getStringNumLines(), 1);

    label->setString("Hello\nHe");
    EXPECT_EQ(label->getContentSize(), Size(51, 46));
    EXPECT_EQ(label->getStringNumLines(), 2);

    // Fixed dimensions win; an empty text has no size of its own.
    label->setDimensions(80, 0);
    EXPECT_EQ(label->getContentSize(), Size(80, 46));
    label->setDimensions(0, 0);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));

    // An outline grows every side by its size.
    Label* outlined = Label::createWithTTF("Hello", kDejaVu, 20);
    outlined->enableOutline(Color4B::BLACK, 2);
    EXPECT_EQ(outlined->getContentSize(), Size(55, 27));
    EXPECT_EQ(outlined->getOutlineSize(), 2);

    EXPECT_EQ(Label::createWithTTF("x", "no/such/font.ttf", 20), nullptr);
}

TEST_F(LabelTest, LinesBreakAtTheWidth) {
    struct Case {
        const char* text;
        float width;
        bool withoutSpace;
        int lines;
    };
    const Case cases[] = {
        {"Hello Hello", 60, false, 2},       // the second word moves down
        {"Hello Hello", 200, false, 1},
        {"Hello Hello Hello", 120, false, 2},
        {"Hellohellohello", 60, false, 3},   // a word wider than the line breaks inside
        {"ab cd", 30, true, 2},
        {"a\n\nb", 0, false, 3},             // empty lines count
        {"你好你好你好", 50, false, 3},     // CJK breaks between any two characters (20 each)
    };
    const bool cjkFont = FontFreeType::systemFontPath().find("wqy") != std::string::npos;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (!cjkFont && static_cast<unsigned char>(c.text[0]) >= 0x80) continue;
        Label* label = Label::createWithSystemFont(c.text, "", 20, Size(c.width, 0));
        ASSERT_NE(label, nullptr);
        label->setLineBreakWithoutSpace(c.withoutSpace);
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        if (c.width > 0) {
            EXPECT_EQ(label->getContentSize().width, c.width);
        }
        EXPECT_EQ(label->getContentSize().height, c.lines * label->getLineHeight());
    }
}

TEST_F(LabelTest, AlignsInsideItsDimensions) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float midX;  // where the ink's centre should lie in a 200 x 100 box
        float midY;
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, -1, -1},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 100, 50},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, -1, -1},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF("Hi", kDejaVu, 20, Size(200, 100), c.h, c.v);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), Size(200, 100));
        Box ink = inkBox(drawAtOrigin(label, "label_align_" + std::to_string(static_cast<int>(c.h))));
        ASSERT_FALSE(ink.empty());
        switch (c.h) {
            case TextHAlignment::LEFT: EXPECT_LE(ink.minX, 3); break;
            case TextHAlignment::CENTER: EXPECT_NEAR(ink.midX(), c.midX, 2.0); break;
            case TextHAlignment::RIGHT: EXPECT_GE(ink.maxX, 195); break;
        }
        switch (c.v) {
            // The line's top is the box's top; capitals start a few pixels below it.
            case TextVAlignment::TOP: EXPECT_GE(ink.maxY, 90); break;
            // The line is centred: its ink (no descenders here) a little above the middle.
            case TextVAlignment::CENTER: EXPECT_NEAR(ink.midY(), c.midY + 2, 3.0); break;
            // The line's bottom is the box's bottom; the baseline sits a descent above it.
            case TextVAlignment::BOTTOM: EXPECT_LE(ink.minY, 6); break;
        }
    }
}

TEST_F(LabelTest, LettersAreCountedAndColouredOneByOne) {
    Label* label = Label::createWithTTF("ab c\nd", kDejaVu, 30);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringLength(), 6);
    EXPECT_EQ(label->getLetter(2), nullptr);   // space
    EXPECT_EQ(label->getLetter(4), nullptr);   // line break
    EXPECT_EQ(label->getLetter(6), nullptr);   // past the end
    EXPECT_EQ(label->getLetter(-1), nullptr);
    Sprite* a = label->getLetter(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(label->getLetter(0), a);         // the same sprite again
    EXPECT_EQ(a->getParent(), label);
    a->setColor(Color3B::RED);

    PixelBuffer frame = drawAtOrigin(label, "label_letter_red");
    // Letter a lies left of letter b; its ink is red, b's is white.
    Box aBox, bBox;
    float bLeft = label->getLetter(1)->getPosition().x - label->getLetter(1)->getContentSize().width / 2;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            Rgba p = frame.at(x, y);
            if (p.a < 240 || y < label->getContentSize().height / 2) continue;  // the first line only
            Box& box = x < bLeft ? aBox : bBox;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            if (&box == &aBox) {
                EXPECT_GT(p.r, 200);
                EXPECT_LT(p.g, 40);
            } else {
                EXPECT_GT(p.g, 200);
            }
        }
    EXPECT_FALSE(aBox.empty());
    EXPECT_FALSE(bBox.empty());

    // Taking the sprites away gives the letters back to the label; the count follows the text.
    label->removeAllChildren();
    label->setString("xyz");
    EXPECT_EQ(label->getStringLength(), 3);
    Sprite* z = label->getLetter(2);
    ASSERT_NE(z, nullptr);
    EXPECT_NE(z, a);
    label->setString("xy");
    EXPECT_EQ(z->getParent(), nullptr);        // its letter is gone
    // Damaged UTF-8 still counts one letter per damaged byte.
    label->setString("a\xff" "b");
    EXPECT_EQ(label->getStringLength(), 3);
}

TEST_F(LabelTest, ChineseTextInTheSystemFontHasGlyphs) {
    if (FontFreeType::systemFontPath().find("wqy") == std::string::npos)
        GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    Label* label = Label::createWithSystemFont("动物医院", "Arial", 30);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_EQ(label->getStringLength(), 4);
    EXPECT_NEAR(label->getContentSize().width, 120, 4);
    PixelBuffer frame = drawAtOrigin(label, "label_chinese");
    Box ink = inkBox(frame);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.maxX - ink.minX, 100);
    EXPECT_GT(frame.count([](const Rgba& p) { return p.a > 128; }), 600u);

    // A TrueType font without CJK glyphs borrows them from the system font.
    Label* mixed = Label::createWithTTF("A动", kDejaVu, 30);
    ASSERT_NE(mixed, nullptr);
    EXPECT_NE(mixed->getLetter(1), nullptr);
    EXPECT_GT(mixed->getLetter(1)->getContentSize().width, 20);
}

TEST_F(LabelTest, EffectsDrawAroundAndUnderTheText) {
    Label* plain = Label::createWithTTF("I", kDejaVu, 40);
    ASSERT_NE(plain, nullptr);
    Box plainInk = inkBox(drawAtOrigin(plain, "label_plain"));

    Label* outlined = Label::createWithTTF("I", kDejaVu, 40);
    outlined->setTextColor(Color4B::WHITE);
    outlined->enableOutline(Color4B::RED, 3);
    PixelBuffer frame = drawAtOrigin(outlined, "label_outline");
    Box ink = inkBox(frame);
    // The stroke adds about its size on each side; its colour shows beside the white stem.
    EXPECT_NEAR(ink.maxX - ink.minX, plainInk.maxX - plainInk.minX + 6, 2);
    int y = (ink.minY + ink.maxY) / 2;
    EXPECT_COLOR_NEAR(frame.at(ink.minX + 1, y), Rgba(255, 0, 0, 255), 40);
    EXPECT_COLOR_NEAR(frame.at(static_cast<int>(ink.midX()), y), Rgba(255, 255, 255, 255), 10);

    Label* shadowed = Label::createWithTTF("I", kDejaVu, 40);
    shadowed->enableShadow(Color4B(0, 0, 255, 255), Size(6, -6));
    frame = drawAtOrigin(shadowed, "label_shadow");
    // Right of the stem, one shadow offset across, the blue copy shows.
    Box white;
    for (int yy = 0; yy < frame.height(); ++yy)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.at(x, yy).g > 200) white.maxX = std::max(white.maxX, x);
    EXPECT_COLOR_NEAR(frame.at(white.maxX + 3, y - 6), Rgba(0, 0, 255, 255), 30);
    shadowed->disableEffect();
    EXPECT_FALSE(shadowed->isShadowEnabled());
}

TEST_F(LabelTest, BitmapFontLayoutAndKerning) {
    Label* label = Label::createWithBMFont(fixture("font.fnt"), "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
    // A advances 9, the pair A B kerns by -1, B advances 7; one line of 12.
    EXPECT_EQ(label->getContentSize(), Size(15, 12));
    label->setTextColor(Color4B(0, 255, 0, 255));
    PixelBuffer frame = drawAtOrigin(label, "label_bmfont");
    // A: 8 x 10 from the pen, one pixel below the line's top (rows 1 to 10 from the bottom).
    EXPECT_COLOR_NEAR(frame.at(0, 1), Rgba(0, 255, 0, 255), 2);
    EXPECT_COLOR_NEAR(frame.at(7, 10), Rgba(0, 255, 0, 255), 2);
    EXPECT_EQ(frame.at(0, 11).a, 0);
    EXPECT_EQ(frame.at(0, 0).a, 0);
    // B: pen at 9 - 1 = 8, one pixel right of it, two below the top: columns 9 to 14, rows 0 to 9.
    EXPECT_EQ(frame.at(8, 5).a, 0);
    EXPECT_COLOR_NEAR(frame.at(9, 0), Rgba(0, 255, 0, 255), 2);
    EXPECT_COLOR_NEAR(frame.at(14, 9), Rgba(0, 255, 0, 255), 2);
    EXPECT_EQ(frame.at(15, 5).a, 0);
    EXPECT_EQ(frame.at(9, 10).a, 0);

    // Letters the font lacks take no room; the space has width but no sprite.
    label->setString("A ?B");
    EXPECT_EQ(label->getContentSize().width, 9 + 4 + 7);
    EXPECT_EQ(label->getLetter(1), nullptr);
    EXPECT_EQ(label->getLetter(2), nullptr);
    EXPECT_NE(label->getLetter(3), nullptr);

    EXPECT_EQ(Label::createWithBMFont(fixture("missing.fnt"), "A"), nullptr);
}

TEST(BitmapFontConfiguration, ParsesAndRejects) {
    BitmapFontConfiguration font;
    ASSERT_TRUE(font.parse("common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
                           "page id=0 file=\"a b.png\"\n"
                           "char id=20320 x=1 y=2 width=3 height=4 xoffset=-1 yoffset=5 xadvance=6 page=0\n"
                           "char id=66 x=60 y=60 width=10 height=10 page=0\n"      // outside the page
                           "char id=67 x=0 y=0 width=1 height=1 page=3\n"          // no such page
                           "kerning first=65 second=66 amount=-2\n"));
    EXPECT_EQ(font.lineHeight, 20);
    ASSERT_EQ(font.pages.size(), 1u);
    EXPECT_EQ(font.pages[0], "a b.png");
    ASSERT_EQ(font.chars.size(), 1u);
    const BitmapFontChar& c = font.chars.at(U'你');
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.xOffset, -1);
    EXPECT_EQ(c.xAdvance, 6);
    EXPECT_EQ(font.getKerning(U'A', U'B'), -2);
    EXPECT_EQ(font.getKerning(U'B', U'A'), 0);

    std::string why;
    EXPECT_FALSE(font.parse("page id=0 file=\"a.png\"\nchar id=65 width=1 height=1\n", &why));
    EXPECT_EQ(why, "no common line");
    EXPECT_FALSE(font.parse("common lineHeight=1\nchar id=65\n", &why));
    EXPECT_EQ(why, "no page");
    EXPECT_FALSE(font.parse("", &why));
}

TEST_F(LabelTest, FontsAreSharedAndSizesKept) {
    size_t before = FontAtlasCache::getAtlasCount();
    RefPtr<Label> a(Label::createWithTTF("a", kDejaVu, 17));
    RefPtr<Label> b(Label::createWithTTF("b", kDejaVu, 17));
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), before + 1);

    // A configuration without a font file keeps its size in the system font.
    RefPtr<Label> system(Label::create());
    TTFConfig config = system->getTTFConfig();
    config.fontSize = 31;
    system->setTTFConfig(config);
    EXPECT_EQ(system->getLabelType(), Label::LabelType::SYSTEM_FONT);
    EXPECT_FLOAT_EQ(system->getSystemFontSize(), 31);
    EXPECT_TRUE(system->getTTFConfig().fontFilePath.empty());
    system->setString("M");
    float at31 = system->getContentSize().height;
    system->setSystemFontSize(12);
    EXPECT_LT(system->getContentSize().height, at31);
}

// The cache remembers its last answer; an atlas that leaves the cache (purged, or freed with its
// last label) must not be handed out again.
TEST_F(LabelTest, AnAtlasThatLeftTheCacheIsNotGivenAgain) {
    const std::string font = FontFreeType::resolveFontPath(kDejaVu);
    RefPtr<FontAtlas> first(FontAtlasCache::getFontAtlasTTFAtPath(font, 23, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTFAtPath(font, 23, 0), first.get());
    EXPECT_NE(FontAtlasCache::getFontAtlasTTFAtPath(font, 23, 1), first.get());
    EXPECT_NE(FontAtlasCache::getFontAtlasTTFAtPath(font, 24, 0), first.get());
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTFAtPath(font, 23, 0), first.get());

    FontAtlasCache::removeAllAtlases();
    FontAtlas* second = FontAtlasCache::getFontAtlasTTFAtPath(font, 23, 0);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTFAtPath(font, 23, 0), second);

    // Held by nobody but the cache: purged, then asked for again (ASan sees a freed one reused).
    FontAtlasCache::removeUnusedAtlases();
    FontAtlas* third = FontAtlasCache::getFontAtlasTTFAtPath(font, 23, 0);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->getKey(), first->getKey());
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTFAtPath(font, 23, 0), third);
}

TEST_F(LabelTest, ABatchOfSettingsEndsLaidOutAsTheSettingsOneByOne) {
    // The same settings, one label laid out at each, the other once at the end of a batch.
    auto configure = [](Label* label) {
        label->setSystemFontSize(24);
        label->setDimensions(90, 0);
        label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
        label->enableOutline(Color4B::BLACK, 2);
        label->setString("Hello Hello\nHe");
    };
    Label* single = Label::create();
    configure(single);
    Label* batched = Label::create();
    {
        const Label::LayoutBatch batch(batched);
        configure(batched);
    }
    EXPECT_EQ(batched->getContentSize(), single->getContentSize());
    EXPECT_EQ(batched->getStringNumLines(), single->getStringNumLines());
    EXPECT_GT(batched->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(batched->getLineHeight(), single->getLineHeight());
    EXPECT_EQ(batched->getOutlineSize(), 2);
    const PixelBuffer expected = drawAtOrigin(single, "label_batch_single");
    const PixelBuffer drawn = drawAtOrigin(batched, "label_batch_batched");
    EXPECT_GT(expected.countNonTransparent(), 0u);
    EXPECT_TRUE(drawn.data() == expected.data());

    // A label showing a letter sprite moves it at once, batch or not.
    Sprite* letter = batched->getLetter(0);
    ASSERT_NE(letter, nullptr);
    const Vec2 before = letter->getPosition();
    {
        const Label::LayoutBatch batch(batched);
        batched->setAlignment(TextHAlignment::RIGHT, TextVAlignment::CENTER);
        EXPECT_NE(letter->getPosition(), before);
    }
}
