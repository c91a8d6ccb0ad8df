/*
 * Checks reading property lists from files and strings into Value trees, writing them back as XML,
 * and turning brace strings into points, sizes and rectangles. Bad input is expected to give an
 * empty result and a log line, so tests open a LogCapture before the read they observe. The
 * writing test feeds its output back through the reader and compares the maps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {
// The trailing slash matters, because file names are appended directly.
const std::string kDir = CLINIC_TEST_DATA_DIR "/data/plist/";
}

TEST(PropertyList, ReadsEveryElementKind) {
    testing_support::LogCapture log;
    ValueMap m = PropertyList::valueMapFromFile(kDir + "all_kinds.plist");
    EXPECT_TRUE(log.lines().empty());
    // The size is checked before the look-ups below, since operator[] would add an entry for a
    // missing key.
    ASSERT_EQ(m.size(), 12u);
    EXPECT_EQ(m["name"], Value("clinic & friends"));
    EXPECT_EQ(m["empty"], Value(""));
    EXPECT_EQ(m["count"], Value(42));
    EXPECT_EQ(m["negative"], Value(-7));
    // 9876543210 does not fit a 32-bit int, so it is expected as a double.
    EXPECT_EQ(m["huge"], Value(9876543210.0));
    EXPECT_EQ(m["ratio"], Value(0.125));
    EXPECT_EQ(m["yes"], Value(true));
    EXPECT_EQ(m["no"], Value(false));
    EXPECT_EQ(m["when"], Value("2014-05-01T12:00:00Z"));
    // The length is given because the text holds a NUL: five letters, the NUL and one more byte
    // make 7.
    EXPECT_EQ(m["bytes"], Value(std::string("Hello\0\xff", 7)));  // wrapped base64, binary kept

    const ValueVector& list = m["list"].asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Value("{1,2}"));
    EXPECT_EQ(list[1], Value(3));
    EXPECT_EQ(list[2].getType(), Value::Type::VECTOR);
    EXPECT_TRUE(list[2].asValueVector().empty());
    EXPECT_EQ(list[3].asValueMap().at("inner"), Value(-1500.0));
    // The reader keeps geometry as plain strings; it becomes a Rect when RectFromString is asked
    // to convert it.
    EXPECT_EQ(RectFromString(m["nested"].asValueMap().at("frame").asString()), Rect(2, 4, 64, 32));
}

TEST(PropertyList, ReadsAShapeFileAndItsPointStrings) {
    ValueMap m = PropertyList::valueMapFromFile(kDir + "shapes.plist");
    // This reference, like those taken from it below, points into m, which has to outlive them.
    const ValueMap& shape = m["bodies"].asValueMap().at("03").asValueMap();
    EXPECT_EQ(PointFromString(shape.at("anchorpoint").asString()), Vec2(0.5f, 0.5f));
    const ValueVector& fixtures = shape.at("fixtures").asValueVector();
    ASSERT_EQ(fixtures.size(), 2u);
    const ValueVector& polygon = fixtures[0].asValueMap().at("polygons").asValueVector()[0].asValueVector();
    ASSERT_EQ(polygon.size(), 3u);
    EXPECT_EQ(PointFromString(polygon[0].asString()), Vec2(12.5f, -3));
    EXPECT_EQ(PointFromString(polygon[1].asString()), Vec2(40, 0));
    EXPECT_EQ(fixtures[1].asValueMap().at("circle").asValueMap().at("radius").asFloat(), 16.0f);
    EXPECT_EQ(m["metadata"].asValueMap().at("ptm_ratio").asFloat(), 32.0f);
}

TEST(PropertyList, RootKindsAndBadFilesGiveEmptyResultsAndALogLine) {
    // The same file is read again below as a map, where its array root counts as an error.
    ValueVector v = PropertyList::valueVectorFromFile(kDir + "array_root.plist");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2], Value(true));

    struct Case { std::string file; const char* logged; } cases[] = {
        {kDir + "array_root.plist", "not a dict"},
        {kDir + "truncated.plist", "not XML"},
        {kDir + "no_such_file.plist", "cannot read"},
    };
    for (const auto& c : cases) {
        // A new capture for each file keeps the count of 1 free of lines from the cases before.
        testing_support::LogCapture log;
        EXPECT_TRUE(PropertyList::valueMapFromFile(c.file).empty()) << c.file;
        EXPECT_EQ(log.count(c.logged), 1u) << c.file;
    }

    const char* texts[] = {"", "plain text", "<plist version=\"1.0\"></plist>", "<plist><dict>", "\xff<"};
    for (const char* t : texts) {
        testing_support::LogCapture log;
        // Starts as true, so the false checked below must have been written by the call.
        bool ok = true;
        EXPECT_TRUE(PropertyList::valueFromString(t, &ok).isNull()) << t;
        EXPECT_FALSE(ok);
        EXPECT_FALSE(log.lines().empty()) << t;
    }
}

TEST(PropertyList, MalformedEntriesAreSkippedAndTheRestKept) {
    testing_support::LogCapture log;
    ValueMap m = PropertyList::valueMapFromString(R"(<plist><dict>
        <key>lonely</key>
        <key>a</key><integer>1</integer>
        <string>no key</string>
        <key>b</key><unknown>x</unknown>
        <key>c</key><integer>12abc</integer>
        <key>d</key><real>1.5</real>
        <key>d</key><real>2.5</real>
        <key>e</key><integer>2.5</integer>
        <key>f</key><array><mystery/><true/></array>
        <key>trailing</key>
    </dict></plist>)");
    // The entries kept are a, c, d, e and f; a key without a value and a value without a key leave
    // nothing behind.
    EXPECT_EQ(m.size(), 5u);
    EXPECT_EQ(m["a"], Value(1));
    // "12abc" is not a whole number, yet the key stays, with the value 0.
    EXPECT_EQ(m["c"], Value(0));
    EXPECT_EQ(m["d"], Value(2.5));  // a repeated key keeps its last value
    // A fraction inside an integer element is kept as a real, not cut to 2.
    EXPECT_EQ(m["e"], Value(2.5));
    EXPECT_EQ(m["f"].asValueVector().size(), 1u);
    // Uses count(), because operator[] would insert the key it is asked about.
    EXPECT_EQ(m.count("b"), 0u);
    // The problems are summed up in one line with a total.
    EXPECT_EQ(log.count("6 malformed or unknown entries"), 1u);
}

TEST(PropertyList, WrittenMapsReadBackTheSame) {
    ValueMap inner{{"x", Value(-1)}, {"blank", Value("   ")}};
    // The text values hold what XML handles specially: markup characters, a control character, and
    // a carriage return, which XML line-end rules turn into a newline unless it is escaped. Blank
    // strings must not be trimmed away either.
    ValueMap m{
        {"text", Value("a & b < c > \"d\" 'e'\n\ttab\r\x01 \xE4\xB8\xAD")},
        {"empty", Value("")},
        {"int", Value(-123456)},
        {"real", Value(0.1)},
        {"big", Value(1e300)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"list", Value(ValueVector{Value(1), Value("two"), Value(ValueVector{}), Value(inner)})},
        {"dict", Value(inner)},
        {" key with <markup> ", Value("v")},
    };
    // The process id keeps test runs that overlap from sharing a directory.
    std::string dir = ::testing::TempDir() + "plist_write_" + std::to_string(::getpid()) + "/";
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(dir));
    ASSERT_TRUE(PropertyList::writeToFile(m, dir + "out.plist"));
    // Equality covers kinds as well as values, and 0.1 and 1e300 must be written with enough
    // digits to read back exactly.
    EXPECT_EQ(PropertyList::valueMapFromFile(dir + "out.plist"), m);

    // Kinds the reader has no element for come back as the nearest kind.
    ValueMap other{{"f", Value(0.3f)}, {"u", Value(4000000000u)}, {"none", Value()},
                   {"ik", Value(ValueMapIntKey{{7, Value("seven")}})}};
    ValueMap back = PropertyList::valueMapFromString(PropertyList::toXml(other));
    // NUL cannot be written: "\0 \0" comes back as its one space, still not empty.
    EXPECT_EQ(PropertyList::valueMapFromString(PropertyList::toXml({{"nul", Value(std::string("\0 \0", 3))}}))["nul"],
              Value(" "));
    // These are compared through conversions, because a value may come back as another kind than
    // it was written.
    EXPECT_EQ(back["f"].asFloat(), 0.3f);
    EXPECT_EQ(back["u"].asDouble(), 4000000000.0);
    // A null value leaves no entry, so its key is gone too.
    EXPECT_EQ(back.count("none"), 0u);
    // The integer key 7 comes back as the string "7".
    EXPECT_EQ(back["ik"].asValueMap().at("7"), Value("seven"));
    std::filesystem::remove_all(dir);
}

TEST(PropertyList, BraceStringsParseOrGiveZero) {
    // Spaces, signs and exponents are accepted. Anything else gives zero for the whole point,
    // never half of it: "{1e99,2}" overflows a float in x, and y is dropped as well.
    struct Case { const char* text; Vec2 expected; } points[] = {
        {"{1,2}", {1, 2}}, {"{ 1.5 , -2 }", {1.5f, -2}}, {"  {1e2,+3}  ", {100, 3}}, {"{-0.25,0}", {-0.25f, 0}},
        {"", {}}, {"{1,2", {}}, {"1,2", {}}, {"{1;2}", {}}, {"{a,b}", {}}, {"{1,2,3}", {}}, {"{1,2}x", {}},
        {"{,}", {}}, {"{1 2}", {}}, {"{1,}", {}}, {"{{1,2}}", {}}, {"{1e99,2}", {}}, {"{+-1,2}", {}},
    };
    for (const auto& c : points) {
        EXPECT_EQ(PointFromString(c.text), c.expected) << c.text;
        EXPECT_EQ(SizeFromString(c.text), Size(c.expected.x, c.expected.y)) << c.text;
    }
    // A rectangle needs two brace pairs with a comma between them and one pair around both; four
    // numbers in a flat list give zero.
    struct RectCase { const char* text; Rect expected; } rects[] = {
        {"{{2, 4}, {64, 32}}", {2, 4, 64, 32}}, {"{{0,0},{1,1}}", {0, 0, 1, 1}}, {" { { -1 , 2 } , { 3 , 4 } } ", {-1, 2, 3, 4}},
        {"{{1,2},{3}}", {}}, {"{1,2,3,4}", {}}, {"{{1,2}{3,4}}", {}}, {"{{1,2},{3,4}", {}}, {"{1,2}", {}}, {"", {}},
    };
    for (const auto& c : rects) EXPECT_EQ(RectFromString(c.text), c.expected) << c.text;
}
