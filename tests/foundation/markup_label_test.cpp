// Colour markup laid out into a label: every letter of a run takes the run's colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "foundation/SimpleHtmlParse.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"

using engine::Color3B;
using engine::Label;
using engine::Vec2;
using testing_support::PixelBuffer;
using testing_support::Rgba;

namespace {

// The bitmap font of the engine's label tests: "A" fills 8 x 10 pixels, "B" 6 x 10, both white;
// it has no Chinese letters (they take no room and get no sprite).
const std::string kFont = std::string(CLINIC_TEST_DATA_DIR) + "/scene/font.fnt";

const Color3B kWhite(255, 255, 255);
const Color3B kRed(255, 0, 0);
const Color3B kGreen(0, 255, 0);

class MarkupLabelTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        useWindow(64, 32);
    }

    static Label* newLabel() {
        Label* label = Label::createWithBMFont(kFont, "");
        EXPECT_NE(label, nullptr);
        return label;
    }

    // The colour of every letter: its sprite's colour, or nothing for a letter without one.
    static std::vector<std::string> letterColours(Label* label) {
        std::vector<std::string> out;
        for (int i = 0; i < label->getStringLength(); ++i) {
            engine::Sprite* letter = label->getLetter(i);
            if (!letter) {
                out.push_back("-");
                continue;
            }
            const Color3B& c = letter->getColor();
            out.push_back(c == kWhite ? "white" : c == kRed ? "red" : c == kGreen ? "green" : "other");
        }
        return out;
    }
};

}  // namespace

TEST_F(MarkupLabelTest, AColouredLetterReadBack) {
    Label* label = newLabel();
    ASSERT_NE(label, nullptr);
    SimpleHtmlParse::formatLabelWithColor(label, "<color=FF0000>A</color>B");
    EXPECT_EQ(label->getString(), "AB");

    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2::ZERO);
    drawAlone(label);
    PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "markup_label_red_a");
    // A: columns 0 to 7, rows 1 to 10; B (pen 8 after the kerning): columns 9 to 14, rows 0 to 9.
    EXPECT_COLOR_NEAR(frame.at(3, 5), Rgba(255, 0, 0, 255), 2);
    EXPECT_COLOR_NEAR(frame.at(7, 10), Rgba(255, 0, 0, 255), 2);
    EXPECT_COLOR_NEAR(frame.at(11, 5), Rgba(255, 255, 255, 255), 2);
    EXPECT_COLOR_NEAR(frame.at(9, 0), Rgba(255, 255, 255, 255), 2);
    EXPECT_EQ(frame.at(8, 5).a, 0) << "nothing between the letters";
}

TEST_F(MarkupLabelTest, RunsColourTheirOwnLetters) {
    struct Case {
        std::string markup;
        std::string plain;
        std::vector<std::string> colours;
    };
    // The font has only A, B and the space: the letters of a tag left as text have no sprite.
    std::vector<std::string> unterminated(16, "-");
    unterminated.front() = unterminated.back() = "white";
    const Case cases[] = {
        // Letters are code points: the three bytes of the Chinese letter are one letter, and
        // spaces and line breaks count without having a sprite.
        {"\xE4\xB8\xAD<color=00FF00>A B</color>\nA", "\xE4\xB8\xAD" "A B\nA",
         {"-", "green", "-", "green", "-", "white"}},
        {"A<color=FF0000>B</color><color=00FF00>A</color>", "ABA", {"white", "red", "green"}},
        {"<color=FF0000></color>AB", "AB", {"white", "white"}},
        // Malformed markup is plain white text from its "<" on.
        {"A<color=FF0000>B", "A<color=FF0000>B", unterminated},
        {"AB<", "AB<", {"white", "white", "-"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        Label* label = newLabel();
        ASSERT_NE(label, nullptr);
        SimpleHtmlParse::formatLabelWithColor(label, c.markup);
        EXPECT_EQ(label->getString(), c.plain) << c.markup;
        EXPECT_EQ(letterColours(label), c.colours) << c.markup;
    }
}

TEST_F(MarkupLabelTest, RefillingReplacesTheLettersAndLeavesTheParentAsItWas) {
    engine::Node* parent = engine::Node::create();
    Label* label = newLabel();
    ASSERT_NE(label, nullptr);
    parent->addChild(label);

    SimpleHtmlParse::formatLabelWithColor(label, "<color=FF0000>AB</color>");
    engine::Sprite* firstA = label->getLetter(0);
    ASSERT_NE(firstA, nullptr);
    EXPECT_EQ(firstA->getColor(), kRed);
    EXPECT_EQ(parent->getChildrenCount(), 1u) << "the counting label is gone again";

    // The same text again, now without colour: the red sprites go, the letters are white.
    SimpleHtmlParse::formatLabelWithColor(label, "AB");
    EXPECT_EQ(firstA->getParent(), nullptr);
    EXPECT_EQ(letterColours(label), (std::vector<std::string>{"white", "white"}));
    EXPECT_EQ(label->getChildrenCount(), 2u);
    EXPECT_EQ(parent->getChildrenCount(), 1u);

    SimpleHtmlParse::formatLabelWithColor(nullptr, "<color=FF0000>A</color>");  // nothing to do
}

TEST_F(MarkupLabelTest, TrueTypeLabelsCountLettersInTheirOwnFont) {
    const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    Label* label = Label::createWithTTF("", dejaVu, 20);
    if (!label) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    SimpleHtmlParse::formatLabelWithColor(label, "x <color=00FF00>yz</color>");
    EXPECT_EQ(letterColours(label), (std::vector<std::string>{"white", "-", "green", "green"}));
}
