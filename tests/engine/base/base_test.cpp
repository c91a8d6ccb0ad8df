#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/CachedCast.h"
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

// One row per lead byte that a wrong mask would misread: a letter's code point survives only
// when every bit of the lead byte's payload is kept.
TEST(Utf8, DecodesEveryLeadBytesPayload) {
    const struct {
        const char* text;
        char32_t codePoint;
        const char16_t* utf16;  // as the compiler encodes the same character
    } rows[] = {
        {"\xC3\xA9", U'\u00E9', u"\u00E9"},              // e acute
        {"\xD0\x96", U'\u0416', u"\u0416"},              // a Cyrillic letter: lead byte with its top payload bit set
        {"\xDF\xBF", U'\u07FF', u"\u07FF"},              // the last two-byte code point
        {"\xE0\xA4\x85", U'\u0905', u"\u0905"},          // a Devanagari letter
        {"\xE8\x80\x80", U'\u8000', u"\u8000"},          // the first whose lead byte has its top payload bit set
        {"\xEA\xB0\x80", U'\uAC00', u"\uAC00"},          // the first Hangul syllable
        {"\xED\x95\x9C", U'\uD55C', u"\uD55C"},          // a Hangul syllable just below the surrogates
        {"\xEF\xBF\xBD", U'\uFFFD', u"\uFFFD"},          // the replacement character
        {"\xF0\x9F\x90\xB0", U'\U0001F430', u"\U0001F430"},  // an emoji
        {"\xF0\xA0\xAE\xB7", U'\U00020BB7', u"\U00020BB7"},  // a CJK letter outside the basic plane
        {"\xF3\xA0\x80\x81", U'\U000E0001', u"\U000E0001"},  // a tag character
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', u"\U0010FFFF"},  // the last code point
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<uint32_t>(row.codePoint));
        const std::string text = std::string("a") + row.text + "z";
        std::u32string cps;
        ASSERT_TRUE(utf8::toUtf32(text, cps));
        EXPECT_EQ(cps, (std::u32string{U'a', row.codePoint, U'z'}));
        EXPECT_EQ(utf8::fromUtf32(cps), text);
        EXPECT_TRUE(utf8::isValid(text));
        EXPECT_EQ(utf8::length(text), 3u);
        EXPECT_EQ(utf8::byteOffsetOf(text, 2), text.size() - 1);
        EXPECT_EQ(utf8::prefix(text, 2), std::string("a") + row.text);
        std::u16string u16;
        ASSERT_TRUE(utf8::toUtf16(text, u16));
        EXPECT_EQ(u16, u"a" + std::u16string(row.utf16) + u"z");
        EXPECT_EQ(utf8::fromUtf16(u16), text);
    }
    EXPECT_EQ(utf8::fromUtf16(u"\xDBFF\xDFFF"), "\xF4\x8F\xBF\xBF");
    EXPECT_TRUE(utf8::isCjk(U'\uAC00'));
    EXPECT_TRUE(utf8::isCjk(U'\U00020BB7'));
    // Past the last code point, and an overlong four-byte form.
    for (const char* broken : {"\xF4\x90\x80\x80", "\xF0\x8F\xBF\xBF", "\xF5\x80\x80\x80"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(utf8::isValid(broken));
    }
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

namespace casts {
struct Root {
    virtual ~Root() = default;
    int root = 0;
};
struct Mixin {
    virtual ~Mixin() = default;
    int mixin = 0;
};
struct Both : Root, Mixin {};
struct Derived : Both {};
struct RootOnly : Root {};
struct Left : Root {};
struct Right : Root {};
// Two Root subobjects: where the cast starts decides nothing for Left, Right or Mixin here, but
// the two starting points are remembered apart.
struct Diamond : Left, Right, Mixin {};
struct OtherMixin : Mixin {};
struct MixinTwice : Both, OtherMixin {};  // an ambiguous Mixin: the cross-cast fails
}  // namespace casts

TEST(CachedCast, GivesWhatDynamicCastGivesForEveryKindOfObjectAndStart) {
    using namespace casts;
    Both both;
    Derived derived;
    RootOnly rootOnly;
    Diamond diamond;
    MixinTwice twice;
    Root* starts[] = {&both, &derived, &rootOnly, static_cast<Left*>(&diamond), static_cast<Right*>(&diamond),
                      static_cast<Both*>(&twice)};
    for (int round = 0; round < 2; ++round) {  // the first casts fill the cache, the second read it
        for (Root* from : starts) {
            EXPECT_EQ(cachedDynamicCast<Mixin>(from), dynamic_cast<Mixin*>(from)) << typeid(*from).name();
            EXPECT_EQ(cachedDynamicCast<Both>(from), dynamic_cast<Both*>(from)) << typeid(*from).name();
            EXPECT_EQ(cachedDynamicCast<Derived>(from), dynamic_cast<Derived*>(from)) << typeid(*from).name();
            EXPECT_EQ(cachedDynamicCast<Left>(from), dynamic_cast<Left*>(from)) << typeid(*from).name();
            EXPECT_EQ(cachedDynamicCast<Right>(from), dynamic_cast<Right*>(from)) << typeid(*from).name();
        }
        Mixin* mixin = &derived;
        EXPECT_EQ(cachedDynamicCast<Root>(mixin), static_cast<Root*>(&derived));
    }
    EXPECT_NE(cachedDynamicCast<Mixin>(starts[0]), nullptr);
    EXPECT_EQ(cachedDynamicCast<Mixin>(starts[5]), nullptr);
    EXPECT_EQ(cachedDynamicCast<Mixin>(static_cast<Root*>(nullptr)), nullptr);
}

namespace casts {
struct Shared {
    virtual ~Shared() = default;
    int shared = 0;
};
// Casts itself while it is being built: alone, and as the start of a Whole, where the virtual
// base lies at another distance.
struct Part : virtual Shared {
    Part() : cached(cachedDynamicCast<Shared>(this)), exact(dynamic_cast<Shared*>(this)) {}
    Shared* cached;
    Shared* exact;
};
struct Whole : Part {
    int more[4] = {};
};
}  // namespace casts

TEST(CachedCast, APartUnderConstructionCastsAsTheWholeItBelongsTo) {
    using namespace casts;
    Part alone;
    Whole whole;
    Part another;
    EXPECT_EQ(alone.cached, alone.exact);
    EXPECT_EQ(whole.cached, whole.exact);
    EXPECT_EQ(whole.cached, static_cast<Shared*>(&whole));
    EXPECT_EQ(another.cached, static_cast<Shared*>(&another));
}

namespace casts {
template <int N>
struct Kind : Root, Mixin {};
template <int... N>
void castEveryKind(std::integer_sequence<int, N...>) {
    std::tuple<Kind<N>...> objects;
    auto check = [](auto& object) {
        EXPECT_EQ(cachedDynamicCast<Mixin>(static_cast<Root*>(&object)), static_cast<Mixin*>(&object));
    };
    for (int round = 0; round < 2; ++round) (check(std::get<N>(objects)), ...);
}
}  // namespace casts

TEST(CachedCast, MoreKindsOfObjectThanItRemembersStillCastRight) {
    casts::castEveryKind(std::make_integer_sequence<int, 100>());
}

// Threads that meet the same new kinds at once share the table: every cast stays exact.
TEST(CachedCastThreads, ThreadsCastingNewKindsAtOnceAllGetExactResults) {
    using namespace casts;
    struct Fresh1 : Root, Mixin {};
    struct Fresh2 : Both {};
    struct Fresh3 : Root {};
    Fresh1 one;
    Fresh2 two;
    Fresh3 three;
    Root* starts[] = {&one, &two, &three};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                for (Root* from : starts)
                    if (cachedDynamicCast<Mixin>(from) != dynamic_cast<Mixin*>(from)) ++wrong;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
