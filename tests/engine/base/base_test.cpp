#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Utf8.h"
#include "engine/base/Value.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {
struct Counted : Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    bool init() { return true; }
};
int Counted::alive = 0;
struct Failing : Ref {
    bool init() { return false; }
};
}  // namespace

TEST(Ref, AutoreleasePoolDropsTheCreatorsReferenceWhenDrained) {
    AutoreleasePool::getInstance()->clear();
    Counted* kept = createObject<Counted>();
    Counted* dropped = createObject<Counted>();
    kept->retain();
    EXPECT_EQ(Counted::alive, 2);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Counted::alive, 0);
    (void)dropped;
    EXPECT_EQ(createObject<Failing>(), nullptr);
}

TEST(Ref, RefPtrHoldsAReference) {
    AutoreleasePool::getInstance()->clear();
    RefPtr<Counted> p(createObject<Counted>());
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(Counted::alive, 1);
    RefPtr<Counted> q = p;
    EXPECT_EQ(p->getReferenceCount(), 2u);
    p.reset();
    q.reset();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Random, MatchesTheC48BitGeneratorBitForBit) {
    for (long seed : {0L, 1L, 12345L, -7L}) {
        ::srand48(seed);
        Random::seed(seed);
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(Random::next31(), ::lrand48());
            EXPECT_DOUBLE_EQ(Random::nextDouble(), ::drand48());
        }
    }
    Random::seed(3);
    for (int i = 0; i < 1000; ++i) {
        int r = Random::range(2, 5);
        EXPECT_GE(r, 2);
        EXPECT_LE(r, 5);
    }
}

TEST(Value, ConversionsAndContainers) {
    EXPECT_EQ(Value("42").asInt(), 42);
    EXPECT_FLOAT_EQ(Value("2.5").asFloat(), 2.5f);
    EXPECT_TRUE(Value(1).asBool());
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value(7).asString(), "7");
    EXPECT_TRUE(Value(ValueMap{}).asValueVector().empty());
    // Reals outside the integer range (a huge plist integer is kept as one) saturate.
    EXPECT_EQ(Value(1e12).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e12).asInt(), INT_MIN);
    EXPECT_EQ(Value(-3.7).asInt(), -3);
    EXPECT_EQ(Value(-1.0).asUnsignedInt(), 0u);
    EXPECT_EQ(Value(1e12f).asUnsignedInt(), UINT_MAX);

    ValueMap m;
    m["list"] = Value(ValueVector{Value(1), Value("two")});
    Value v(m);
    Value copy = v;
    EXPECT_EQ(copy, v);
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    EXPECT_NE(copy, v);
    EXPECT_EQ(v.asValueMap().at("list").asValueVector().size(), 2u);
    Value moved = std::move(copy);
    EXPECT_EQ(moved.asValueMap().at("list").asValueVector().size(), 3u);
}

TEST(Utf8, DecodesCountsAndRejectsBrokenText) {
    std::string text = "a\xE4\xB8\xAD\xF0\x9F\x90\xB0";  // "a", a CJK letter, an emoji
    std::u32string cps;
    ASSERT_TRUE(utf8::toUtf32(text, cps));
    EXPECT_EQ(cps, (std::u32string{U'a', U'\u4E2D', U'\U0001F430'}));
    EXPECT_EQ(utf8::fromUtf32(cps), text);
    EXPECT_EQ(utf8::length(text), 3u);
    EXPECT_EQ(utf8::prefix(text, 2), "a\xE4\xB8\xAD");
    std::u16string u16;
    ASSERT_TRUE(utf8::toUtf16(text, u16));
    EXPECT_EQ(u16.size(), 4u);  // the emoji takes a surrogate pair
    EXPECT_EQ(utf8::fromUtf16(u16), text);
    EXPECT_TRUE(utf8::isCjk(U'\u4E2D'));

    for (const char* broken : {"\xE4\xB8", "\xC0\x80", "\xED\xA0\x80", "\xFF", "ok\x80"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(utf8::isValid(broken));
        EXPECT_FALSE(utf8::toUtf32(broken, cps));
    }
    EXPECT_EQ(utf8::length("\xE4\xB8"), 2u);  // a truncated sequence counts byte by byte
}

TEST(Clock, VirtualTimeMovesOnlyWhenAdvanced) {
    Clock::useVirtualTime(1000);
    EXPECT_EQ(Clock::nowMs(), 1000);
    Clock::advance(0.25);
    Clock::advanceMs(1);
    EXPECT_EQ(Clock::nowMs(), 1251);
    // Frame steps of 1/60 s add up without drift.
    for (int i = 0; i < 60; ++i) Clock::advance(1.0 / 60.0);
    EXPECT_EQ(Clock::nowMs(), 2251);
    Clock::useRealTime();
    EXPECT_GT(Clock::nowMs(), 1700000000000LL);
}

TEST(Log, CaptureSeesFormattedLines) {
    testing_support::LogCapture capture;
    ENGINE_LOG("value %d of %s", 3, "x");
    EXPECT_TRUE(capture.contains("TestBody: value 3 of x"));
    EXPECT_EQ(capture.lines().at(0).priority, LogPriority::Debug);
}
