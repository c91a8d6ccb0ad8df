/*
 * Checks two foundation helpers: a value object that holds one kind of data at a time, and a
 * parser that splits colour markup into runs of text. The parser tests convert its result with
 * runsOf, so a whole list of runs can be compared with a literal one and printed on a mismatch. A
 * table pins the exact runs for good and malformed markup, and a random test then checks only what
 * must hold for whatever input. The action test depends on its order of retain, pool drain and
 * delete, because it reads the reference count between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/base/Ref.h"
#include "foundation/SimpleHtmlParse.h"
#include "foundation/UnionData.h"

using engine::Color3B;

namespace {

struct ColourRun {
    Color3B color;
    std::string text;
    bool operator==(const ColourRun& o) const { return color == o.color && text == o.text; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColourRun. The casts make the components print as numbers, since a byte-sized one would be
// streamed as a character.
std::ostream& operator<<(std::ostream& os, const ColourRun& run) {
    return os << "(" << int(run.color.r) << "," << int(run.color.g) << "," << int(run.color.b) << " \"" << run.text
              << "\")";
}

// Keeps the order of the runs and also keeps empty ones, which the table below relies on.
std::vector<ColourRun> runsOf(const std::string& markup) {
    std::vector<ColourRun> runs;
    for (const auto& run : SimpleHtmlParse::parseString(markup)) runs.push_back({run.color, run.text});
    return runs;
}

const Color3B kWhite(255, 255, 255);
const Color3B kRed(255, 0, 0);
const Color3B kGreen(0, 255, 0);

}  // namespace

TEST(UnionDataTest, KindsAndFields) {
    std::unique_ptr<UnionData> empty(UnionData::create());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->getInt(), 0);
    EXPECT_EQ(empty->getString(), "");
    EXPECT_EQ(empty->getCallFunc(), nullptr);

    // A getter of another kind does not convert: getInt gives 0 here, not 2.
    std::unique_ptr<UnionData> f(UnionData::create(2.5));
    EXPECT_TRUE(f->isFloat());
    EXPECT_FALSE(f->isInt());
    EXPECT_EQ(f->getInt(), 0);
    EXPECT_FLOAT_EQ(f->getFloat(), 2.5f);

    std::unique_ptr<UnionData> i(UnionData::create(7));
    EXPECT_TRUE(i->isInt());
    EXPECT_EQ(i->getInt(), 7);
    EXPECT_FLOAT_EQ(i->getFloat(), 0.0f);

    std::unique_ptr<UnionData> b(UnionData::create(true));
    EXPECT_TRUE(b->isBool());
    EXPECT_TRUE(b->getBool());

    // A literal converts to bool more readily than to std::string, so create needs an overload
    // that takes the literal itself.
    std::unique_ptr<UnionData> s(UnionData::create("text"));
    EXPECT_TRUE(s->isString()) << "a literal is a text, not a bool";
    EXPECT_EQ(s->getString(), "text");

    std::unique_ptr<UnionData> p(UnionData::create(engine::Vec2(1, 2)));
    EXPECT_TRUE(p->isVec2());
    EXPECT_EQ(p->getVec2(), engine::Vec2(1, 2));
    std::unique_ptr<UnionData> z(UnionData::create(engine::Size(3, 4)));
    EXPECT_TRUE(z->isSize());
    EXPECT_EQ(z->getSize().width, 3);
    std::unique_ptr<UnionData> r(UnionData::create(engine::Rect(1, 2, 3, 4)));
    EXPECT_TRUE(r->isRect());
    EXPECT_EQ(r->getRect().size.height, 4);
    EXPECT_EQ(r->getKind(), UnionData::KindRect);
}

TEST(UnionDataTest, KeepsItsActionAliveUntilDeleted) {
    engine::CallFunc* action = engine::CallFunc::create([] {});
    ASSERT_NE(action, nullptr);
    action->retain();  // the test's own reference, so the count can be read after the pool drains
    auto* data = UnionData::create(action);
    EXPECT_TRUE(data->isCallFunc());
    EXPECT_EQ(data->getCallFunc(), action);
    // Two references must outlive the drain, the test's and the data's.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(action->getReferenceCount(), 2u);
    delete data;
    EXPECT_EQ(action->getReferenceCount(), 1u);
    // Gives up the last reference, so the action must not be touched afterwards.
    action->release();
}

TEST(SimpleHtmlParseTest, ColourFromNumber) {
    // Red sits in the highest of the three bytes: 0x12 is 18, 0x34 is 52, 0x56 is 86.
    EXPECT_EQ(SimpleHtmlParse::int2ccc3(0x123456), Color3B(18, 52, 86));
    EXPECT_EQ(SimpleHtmlParse::int2ccc3(0xFF00FF00u), Color3B(0, 255, 0)) << "bits above 23 are ignored";
}

TEST(SimpleHtmlParseTest, RunsOfMarkup) {
    const Color3B blue(0x12, 0x34, 0xAB);
    // Text outside a closed colour tag is white. A colour is read up to its first non-hex
    // character, so "FFx000" gives 0xFF, which is blue 255, and "zz" gives black. An empty colour
    // tag still yields an empty run, but "a</" adds none after "a".
    const std::pair<std::string, std::vector<ColourRun>> cases[] = {
        {"<color=FF0000>A</color>B", {{kRed, "A"}, {kWhite, "B"}}},
        {"x<color=00FF00>y</color>", {{kWhite, "x"}, {kGreen, "y"}}},
        {"plain text", {{kWhite, "plain text"}}},
        {"", {}},
        {"a<color=1234ab>b c</color>d<color=FF0000>e</color>", {{kWhite, "a"}, {blue, "b c"}, {kWhite, "d"}, {kRed, "e"}}},
        {"<color=FF0000></color>z", {{kRed, ""}, {kWhite, "z"}}},
        {"<color=zz>q</color>", {{Color3B(0, 0, 0), "q"}}},
        {"<color=FFx000>q</color>", {{Color3B(0, 0, 0xFF), "q"}}},
        {"\xE4\xB8\xAD<color=FF0000>\xE6\x96\x87</color>", {{kWhite, "\xE4\xB8\xAD"}, {kRed, "\xE6\x96\x87"}}},
        // Other tags: the "<" goes, what follows stays as plain text.
        {"a<b>c</b>", {{kWhite, "a"}, {kWhite, "b>c"}, {kWhite, "b>"}}},
        {"1 < 2", {{kWhite, "1 "}, {kWhite, " 2"}}},
        // Malformed colour markup.
        {"ab<", {{kWhite, "ab"}, {kWhite, "<"}}},
        {"<", {{kWhite, "<"}}},
        {"x<color=FF0000>never closed", {{kWhite, "x"}, {kWhite, "<color=FF0000>never closed"}}},
        {"<color=FF0000", {{kWhite, "<color=FF0000"}}},
        {"<colorFF0000>q</color>", {{kWhite, "<colorFF0000>q</color>"}}},
        {"<color>q</color>=1", {{kWhite, "<color>q</color>=1"}}},
        {"A</color>B", {{kWhite, "A"}, {kWhite, "B"}}},
        {"</color>", {}},
        {"a</colo", {{kWhite, "a"}, {kWhite, "colo"}}},
        {"a<colo", {{kWhite, "a"}, {kWhite, "colo"}}},
        {"a</", {{kWhite, "a"}}},
    };
    for (const auto& [markup, expected] : cases) EXPECT_EQ(runsOf(markup), expected) << markup;
}

// Markup built at random from the pieces that matter: whatever the mix, every run is a piece of
// the text and the runs together are never longer than the text.
TEST(SimpleHtmlParseTest, RandomMarkupStaysInsideTheText) {
    const char* pieces[] = {"<", ">", "/", "=", "color", "</color>", "<color=", "FF00aa", "x", "\xE4\xB8\xAD", " "};
    uint32_t state = 12345;
    // Unsigned arithmetic wraps by definition, and the fixed start value repeats the same markup
    // on each run. The shift drops the low bits, which have short cycles in this kind of
    // generator.
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 3000; ++round) {
        std::string markup;
        // Joins 0 to 11 pieces, so empty markup is covered too.
        for (int n = next() % 12; n > 0; --n) markup += pieces[next() % std::size(pieces)];
        size_t total = 0;
        for (const auto& run : SimpleHtmlParse::parseString(markup)) {
            // An empty run passes, because find locates an empty string at position 0.
            EXPECT_NE(markup.find(run.text), std::string::npos) << markup;
            total += run.text.size();
        }
        // Not an equality, since the characters of recognised tags are dropped from the runs.
        EXPECT_LE(total, markup.size()) << markup;
    }
}
