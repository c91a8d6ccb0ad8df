/*
 * Checks that JSON text becomes the expected tree and that the ways of reading the tree agree with
 * each other. Text goes in through Json_create or Json_createWithLength, a JsonPtr holds the root,
 * and the tests read it by name, by index or by following the child and next links. The batch
 * look-ups are compared with Json_getItem, which serves as their reference. Json_getError is read
 * straight after a parse, because the next parse on that thread replaces the message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"

using namespace engine;

namespace {

// A compact dump of a tree (names, kinds, values, in link order), to compare documents.
std::string dump(const Json* node) {
    std::string out;
    // Array elements and the root carry no name, so they get no "name=" prefix.
    if (node->name) out += std::string(node->name) + "=";
    switch (node->type) {
        case JsonType::Null: out += "null"; break;
        case JsonType::False: out += "false"; break;
        case JsonType::True: out += "true"; break;
        // Both number fields are printed, so a difference in either one shows: the text 1 becomes
        // "1/1.000000".
        case JsonType::Number: out += std::to_string(node->valueInt) + "/" + std::to_string(node->valueFloat); break;
        case JsonType::String: out += "'" + std::string(node->valueString) + "'"; break;
        case JsonType::Array:
        case JsonType::Object:
            out += node->type == JsonType::Array ? "[" : "{";
            for (const Json* c = node->child; c; c = c->next) out += dump(c) + ",";
            out += node->type == JsonType::Array ? "]" : "}";
            // The stored size is printed beside the walked children, so a count that disagrees
            // with the links would show. [1, 2] becomes "[1/1.000000,2/2.000000,]#2".
            out += "#" + std::to_string(node->size);
            break;
    }
    return out;
}

// The tests rely on positions and counts here: the three spellings of "name" sit at 0 to 2, "arr"
// is last at 13, and there are 14 members. Adding or moving a member means updating those numbers.
constexpr const char* kMembers = R"({
    "Name": "first", "NAME": "second", "name": "third",
    "num": 3.75, "neg": -2.5, "int": 7, "t": true, "f": false, "n": null, "s": "12", "one": 1,
    "strTrue": "true", "obj": {"x": 1}, "arr": [10, 20, 30]
})";

}  // namespace

TEST(Json, MembersMatchWithoutCaseFirstInDocumentOrderAndDuplicatesStay) {
    JsonPtr doc(Json_create(kMembers));
    ASSERT_TRUE(doc) << Json_getError();
    EXPECT_EQ(doc->type, JsonType::Object);
    EXPECT_EQ(doc->size, 14);
    // "nAmE" is spelled like no member, yet it finds the same one: the comparison ignores case and
    // the search stops at the first match.
    for (const char* key : {"name", "Name", "NAME", "nAmE"}) EXPECT_STREQ(Json_getString(doc.get(), key, "?"), "first") << key;
    // All three spellings are kept, in order.
    const Json* second = jsonGetItemAt(doc.get(), 1);
    const Json* third = jsonGetItemAt(doc.get(), 2);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(second->valueString, "second");
    EXPECT_STREQ(third->name, "name");
    EXPECT_EQ(Json_getItem(doc.get(), "missing"), nullptr);
    // A null name and a null tree both give null, which is what lets look-ups be nested without a
    // check between them.
    EXPECT_EQ(Json_getItem(doc.get(), nullptr), nullptr);
    EXPECT_EQ(Json_getItem(static_cast<Json*>(nullptr), "name"), nullptr);
    const Json* obj = Json_getItem(doc.get(), "OBJ");
    ASSERT_NE(obj, nullptr);
    ASSERT_NE(obj->child, nullptr);
    EXPECT_EQ(obj->child->valueInt, 1);
}

TEST(Json, AMemberSetFindsWhatEachLookUpWould) {
    JsonPtr doc(Json_create(kMembers));
    ASSERT_TRUE(doc) << Json_getError();
    // Spellings of one name, names that share a first letter and a length ("num", "neg"), one of
    // the same letter and length as a present name but absent ("nix"), prefixes ("nu", "o"), a
    // name given twice, an empty one and absent ones.
    static const JsonMemberNames names{"NAME", "num", "nix", "neg", "nu", "o", "obj", "Name", "", "arr", "missing", "T"};
    // The array has room for the largest set; find() is expected to fill the first names.size()
    // slots.
    const Json* found[JsonMemberNames::kMaxNames];
    // The root is no member's answer, so a slot that find() left alone, say the one for "nix",
    // would fail the comparison instead of passing as a leftover null.
    for (size_t i = 0; i < names.size(); ++i) found[i] = doc.get();  // every slot is written
    names.find(doc.get(), found);
    // Slot i of the result belongs to name i of the set, so this list must repeat the set in the
    // same order.
    const char* asked[] = {"NAME", "num", "nix", "neg", "nu", "o", "obj", "Name", "", "arr", "missing", "T"};
    ASSERT_EQ(names.size(), std::size(asked));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(found[i], Json_getItem(doc.get(), asked[i])) << '"' << asked[i] << '"';
    EXPECT_STREQ(jsonString(found[0], "?"), "first");
    // Slot 11 was asked as "T" and matches the member "t", whose value is true.
    EXPECT_EQ(jsonBool(found[11], false), true);

    // The slots still hold the previous results, so the nulls checked next must have been written
    // by this call.
    names.find(nullptr, found);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(found[i], nullptr);
}

TEST(Json, AFewNamesFindWhatEachLookUpWould) {
    JsonPtr doc(Json_create(kMembers));
    ASSERT_TRUE(doc) << Json_getError();
    // The result is indexed like this array: slot 0 answers "NAME", slot 1 the absent "nix".
    static constexpr const char* kAsked[] = {"NAME", "nix", "nu", "Name", "", "T", "missing"};
    const auto found = jsonFindFew(doc.get(), kAsked);
    for (size_t i = 0; i < std::size(kAsked); ++i)
        EXPECT_EQ(found[i], Json_getItem(doc.get(), kAsked[i])) << '"' << kAsked[i] << '"';
    EXPECT_STREQ(jsonString(found[0], "?"), "first");
    for (const Json* item : jsonFindFew(nullptr, kAsked)) EXPECT_EQ(item, nullptr);
}

TEST(Json, AMemberSetExtendingAnotherKeepsItsIndices) {
    JsonPtr doc(Json_create(kMembers));
    ASSERT_TRUE(doc) << Json_getError();
    // These names take indices 0 to 2 and keep them in the extended set, where the added names
    // follow at 3 to 6.
    static const JsonMemberNames first{"num", "missing", "o"};
    // "NUM" again (the first match still wins), names sharing a bucket with the first set's.
    static const JsonMemberNames both(first, {"obj", "NUM", "neg", "nix"});
    const char* asked[] = {"num", "missing", "o", "obj", "NUM", "neg", "nix"};
    ASSERT_EQ(both.size(), std::size(asked));
    const Json* found[JsonMemberNames::kMaxNames];
    both.find(doc.get(), found);
    for (size_t i = 0; i < both.size(); ++i)
        EXPECT_EQ(found[i], Json_getItem(doc.get(), asked[i])) << '"' << asked[i] << '"';
    // "num" and "NUM" reach the same member, so both slots hold the same node, not just equal
    // values.
    EXPECT_EQ(found[0], found[4]);
    // Extending leaves the smaller set as it was.
    EXPECT_EQ(first.size(), 3u);
}

TEST(Json, TypedGettersFollowTheLayoutRules) {
    JsonPtr doc(Json_create(kMembers));
    ASSERT_TRUE(doc);
    const Json* d = doc.get();

    // The default is for a missing member. A member that is present but not a string gives null
    // instead, so a caller that passes a default can still get null back.
    struct StringCase { const char* key; const char* expected; } strings[] = {
        {"s", "12"}, {"strTrue", "true"}, {"missing", "def"},
        {"num", nullptr}, {"t", nullptr}, {"n", nullptr}, {"obj", nullptr}, {"arr", nullptr},
    };
    for (const auto& c : strings) {
        const char* got = Json_getString(d, c.key, "def");
        if (c.expected)
            EXPECT_STREQ(got, c.expected) << c.key;
        else
            EXPECT_EQ(got, nullptr) << c.key;
    }

    // Fractions are cut toward zero, 3.75 to 3 and -2.5 to -2, and true counts as 1. Strings are
    // not parsed, so "12" gives 0, and the default 99 appears just for the missing member.
    struct IntCase { const char* key; int expected; } ints[] = {
        {"int", 7}, {"num", 3}, {"neg", -2}, {"t", 1}, {"f", 0}, {"n", 0}, {"s", 0}, {"strTrue", 0},
        {"obj", 0}, {"arr", 0}, {"missing", 99},
    };
    for (const auto& c : ints) EXPECT_EQ(Json_getInt(d, c.key, 99), c.expected) << c.key;

    // Unlike the integer getter, this one gives 0 for true.
    struct FloatCase { const char* key; float expected; } floats[] = {
        {"num", 3.75f}, {"neg", -2.5f}, {"int", 7.0f}, {"t", 0.0f}, {"f", 0.0f}, {"n", 0.0f}, {"s", 0.0f},
        {"obj", 0.0f}, {"missing", 9.5f},
    };
    for (const auto& c : floats) EXPECT_EQ(Json_getFloat(d, c.key, 9.5f), c.expected) << c.key;

    // A literal true is the one value here that reads as true; the number 1 and the string "true"
    // do not. Asking with both defaults separates a value that was read from a default that was
    // passed through.
    struct BoolCase { const char* key; bool whenDefaultFalse, whenDefaultTrue; } bools[] = {
        {"t", true, true}, {"f", false, false}, {"one", false, false}, {"strTrue", false, false},
        {"n", false, false}, {"obj", false, false}, {"missing", false, true},
    };
    for (const auto& c : bools) {
        EXPECT_EQ(jsonGetBool(d, c.key, false), c.whenDefaultFalse) << c.key;
        EXPECT_EQ(jsonGetBool(d, c.key, true), c.whenDefaultTrue) << c.key;
    }
}

TEST(Json, ItemAtCountsFromZeroAndStopsAtTheEnd) {
    JsonPtr doc(Json_create(kMembers));
    ASSERT_TRUE(doc);
    Json* arr = Json_getItem(doc.get(), "arr");
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(arr->size, 3);
    const Json* first = jsonGetItemAt(arr, 0);
    const Json* last = jsonGetItemAt(arr, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->valueInt, 10);
    EXPECT_EQ(last->valueInt, 30);
    // An index equal to the size and a negative one both give null.
    EXPECT_EQ(jsonGetItemAt(arr, 3), nullptr);
    EXPECT_EQ(jsonGetItemAt(arr, -1), nullptr);
    EXPECT_EQ(jsonGetItemAt(static_cast<Json*>(nullptr), 0), nullptr);
    const Json* member13 = jsonGetItemAt(doc.get(), 13);
    ASSERT_NE(member13, nullptr);
    EXPECT_STREQ(member13->name, "arr");  // objects count their members
    EXPECT_EQ(jsonGetItemAt(doc.get(), 14), nullptr);
    // A null value has no children, so even index 0 finds nothing.
    EXPECT_EQ(jsonGetItemAt(Json_getItem(doc.get(), "n"), 0), nullptr);
}

TEST(Json, NestedArraysAreWalkedInDocumentOrder) {
    // The empty array sits between siblings, so the reader has to carry on with the next element
    // after a container without children.
    JsonPtr doc(Json_create(R"([[1, 2], [], [[3], {"k": [4, "five"]}], null, 6])"));
    ASSERT_TRUE(doc);
    // The final #5 counts direct elements only; the nested arrays and the object carry counts of
    // their own.
    EXPECT_EQ(dump(doc.get()),
              "[[1/1.000000,2/2.000000,]#2,[]#0,[[3/3.000000,]#1,{k=[4/4.000000,'five',]#2,}#1,]#2,null,6/6.000000,]#5");
}

TEST(Json, NumbersKeepFloatRoundingAndSaturateTheInteger) {
    JsonPtr doc(Json_create(R"([12345678901234, -12345678901234, 3000000000, 2147483647, -2147483648,
                                 -3.7, 1e39, -0.0, 16777217, 18446744073709551615, 0.1])"));
    ASSERT_TRUE(doc) << Json_getError();
    // Cases stand in the order of the numbers above. 3000000000 is past INT_MAX, so the integer
    // saturates while the float keeps 3e9. 16777217 is 2^24 + 1, which a float cannot hold: the
    // float rounds to 16777216 but the integer stays exact, so it cannot be derived from the
    // float.
    struct Case { int valueInt; float valueFloat; } cases[] = {
        {INT_MAX, static_cast<float>(12345678901234.0)},
        {INT_MIN, static_cast<float>(-12345678901234.0)},
        {INT_MAX, 3e9f},
        {INT_MAX, 2147483648.0f},
        {INT_MIN, -2147483648.0f},
        {-3, -3.7f},
        {INT_MAX, HUGE_VALF},
        {0, -0.0f},
        {16777217, 16777216.0f},
        {INT_MAX, static_cast<float>(18446744073709551615.0)},
        {0, 0.1f},
    };
    // This must hold before the loop, which uses the document's size to index the cases.
    ASSERT_EQ(doc->size, static_cast<int>(std::size(cases)));
    for (int i = 0; i < doc->size; ++i) {
        const Json* n = jsonGetItemAt(doc.get(), i);
        ASSERT_NE(n, nullptr) << i;
        EXPECT_EQ(n->type, JsonType::Number) << i;
        EXPECT_EQ(n->valueInt, cases[i].valueInt) << i;
        // The comparison has no tolerance: the result must equal the one float the literal or cast
        // gives.
        EXPECT_EQ(n->valueFloat, cases[i].valueFloat) << i;
    }
}

TEST(Json, StringsAreDecodedAndTextNeedsNoTerminator) {
    JsonPtr doc(Json_create("\xEF\xBB\xBF{\"t\": \"a\\\"b\\n\\u4e2d\\ud83d\\ude00\", \"\\u0041\": 1}"));
    ASSERT_TRUE(doc) << Json_getError();
    EXPECT_STREQ(Json_getString(doc.get(), "t", nullptr), "a\"b\n\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(Json_getInt(doc.get(), "a", 0), 1);

    const std::string buffer = "[1,2]trailing bytes that are not part of it";
    // Length 5 covers exactly "[1,2]". Reading further would meet trailing text, which is an
    // error, as "[1] x" shows in the next test.
    JsonPtr part(Json_createWithLength(buffer.data(), 5));
    ASSERT_TRUE(part) << Json_getError();
    EXPECT_EQ(part->size, 2);

    JsonPtr scalar(Json_create("  \"only\"  "));
    ASSERT_TRUE(scalar);
    EXPECT_EQ(scalar->type, JsonType::String);
    EXPECT_EQ(scalar->name, nullptr);
}

TEST(Json, ParseErrorsGiveNullAndAMessage) {
    // 1e999 is refused although 1e39 parses to infinity in the number test, and a byte order mark
    // with nothing after it counts as an empty document.
    const char* bad[] = {"", "   ", "{", "{\"a\":}", "[1,]", "{'a':1}", "nul", "[1] x", "{\"a\":1}}",
                         "\"\\uZZZZ\"", "1e999", "{\"a\" 1}", "[\"unterminated]", "\xEF\xBB\xBF"};
    for (const char* text : bad) {
        EXPECT_EQ(Json_create(text), nullptr) << text;
        EXPECT_STRNE(Json_getError(), "") << text;
    }
    EXPECT_EQ(Json_create(nullptr), nullptr);
    JsonPtr ok(Json_create("{}"));
    ASSERT_TRUE(ok);
    // A successful parse clears the message left by the failures before it.
    EXPECT_STREQ(Json_getError(), "");
    EXPECT_EQ(ok->size, 0);
    Json_dispose(nullptr);
}

TEST(Json, DeepNestingParsesWithoutRecursion) {
    // A parser that used a stack frame for each level would be likely to run out of stack at this
    // depth.
    constexpr int kDepth = 200000;
    std::string text(kDepth, '[');
    text += std::string(kDepth, ']');
    JsonPtr doc(Json_create(text.c_str()));
    ASSERT_TRUE(doc) << Json_getError();
    // Depth is counted in a loop over the child links, since dump() recurses and would itself need
    // a frame per level.
    int depth = 1;
    for (const Json* n = doc.get(); n->child; n = n->child) ++depth;
    EXPECT_EQ(depth, kDepth);
}

TEST(Json, ReadsALayoutFile) {
    std::string text = FileUtils::getInstance()->getStringFromFile(CLINIC_TEST_DATA_DIR "/data/json/layout.json");
    ASSERT_FALSE(text.empty());
    JsonPtr doc(Json_createWithLength(text.data(), text.size()));
    ASSERT_TRUE(doc) << Json_getError();
    // If "content" were missing, the inner call would give null and the outer one would pass it
    // on, so one assertion covers both steps.
    Json* object = Json_getItem(Json_getItem(doc.get(), "content"), "objectdata");
    ASSERT_TRUE(object);
    Json* children = Json_getItem(object, "Children");
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->size, 2);
    Json* button = children->child;
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->next, nullptr);
    EXPECT_STREQ(Json_getString(button, "ctype", nullptr), "ButtonObjectData");
    EXPECT_EQ(Json_getFloat(Json_getItem(button, "Position"), "Y", 0), -120.0f);
    // The default is true, so false can only have come from the file.
    EXPECT_FALSE(jsonGetBool(button, "VisibleForFrame", true));
    EXPECT_STREQ(Json_getString(button->next, "name", nullptr), "label_\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(Json_getInt(doc.get(), "big", 0), INT_MAX);
}

// Both preloader workers parse layouts at once; each thread sees its own documents and errors.
TEST(JsonThread, TwoThreadsParseAtOnce) {
    const std::string good = kMembers;
    // The reference dump is made before the workers start, from the same text they parse.
    const std::string expected = [&] {
        JsonPtr d(Json_create(good.c_str()));
        return dump(d.get());
    }();
    // Each worker appends to its own vector, so no lock is needed.
    std::vector<std::string> failures[2];
    auto work = [&](int id) {
        for (int i = 0; i < 300; ++i) {
            // Worker 0 gets broken text at i = 0, 3, 6 and worker 1 at i = 2, 5, 8, so one can
            // fail while the other succeeds. An error message shared between threads would then
            // show up as a mismatch.
            bool broken = (i + id) % 3 == 0;
            JsonPtr d(Json_create(broken ? "{\"a\": [1, 2" : good.c_str()));
            if (broken) {
                if (d || std::string(Json_getError()).empty()) failures[id].push_back("bad text accepted");
            } else if (!d || dump(d.get()) != expected || *Json_getError() != '\0') {
                failures[id].push_back("document differs");
            }
        }
    };
    std::thread a(work, 0), b(work, 1);
    // Both joins must come before the vectors are read.
    a.join();
    b.join();
    EXPECT_TRUE(failures[0].empty()) << failures[0].front();
    EXPECT_TRUE(failures[1].empty()) << failures[1].front();
}
