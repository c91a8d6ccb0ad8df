/*
 * Checks the game's sound table against expectations written out by hand: how many rows each group
 * has, which files a key plays, and each row's kind, volume, timing, loop and blocking list. Group
 * names lead to rows through Lis and full keys through Tem, while isSoundKeyExist answers for keys
 * that may be missing. The group sizes serve as the index for the tests that walk the whole table,
 * so a new group must be entered there before its rows are examined. Rows are compared as plain
 * data; no sound is played.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FoundationTest.h"
#include "foundation/SoundTemplate.h"

using namespace foundation_test;

namespace {

using SoundTableTest = FoundationTest;

// Adding a sound means raising its group's size here and the total of 167 in the first test; the
// sizes in this map add up to that total.
const std::map<std::string, size_t> kGroupSizes = {
    {"BGM", 5},    {"Common", 18}, {"Effect", 6},  {"P021", 1},   {"P024", 2},   {"P051", 12},
    {"Narrator", 30}, {"P00101", 5}, {"P00102", 1}, {"P00201", 5}, {"P00202", 1}, {"P00301", 4},
    {"P00302", 1}, {"P00401", 13}, {"P00402", 4}, {"P00501", 5}, {"P00502", 6}, {"P00601", 9},
    {"P00602", 12}, {"Parrot", 4}, {"Dog", 7},     {"Panda", 4},  {"Rabbit", 6}, {"Cat", 3},
    {"Poodle", 3},
};

// Gathers the rows by asking for each known group, so a row in an unlisted group would be missed.
// The comparison with rowCount in the first test closes that gap.
std::vector<SoundTemplate*> allRows() {
    std::vector<SoundTemplate*> rows;
    for (const auto& [group, size] : kGroupSizes) {
        const auto& listed = SoundTemplate::Lis(group);
        rows.insert(rows.end(), listed.begin(), listed.end());
    }
    return rows;
}

// A key without a colon is returned whole, because find then gives npos and substr runs to the
// end.
std::string groupOf(const std::string& key) { return key.substr(0, key.find(':')); }

}  // namespace

TEST_F(SoundTableTest, HoldsTheKeysOfEveryGroup) {
    for (const auto& [group, size] : kGroupSizes) EXPECT_EQ(SoundTemplate::Lis(group).size(), size) << group;
    std::set<std::string> keys;
    // The set drops duplicates, so reaching 167 shows that the keys are unique as well as
    // complete.
    for (const auto* row : allRows()) keys.insert(row->key);
    EXPECT_EQ(keys.size(), 167u);
    EXPECT_EQ(SoundTemplate::rowCount(), 167u) << "no row outside the known groups";

    // The listing compares bytes: capitals first.
    const auto& common = SoundTemplate::Lis("Common");
    // Stops the test before front() and the index 1 are used on a list that may be too short.
    ASSERT_EQ(common.size(), 18u);
    EXPECT_EQ(common.front()->key, "Common:MoveIn");
    EXPECT_EQ(common[1]->key, "Common:button");
    EXPECT_TRUE(std::is_sorted(common.begin(), common.end(), [](auto* a, auto* b) { return a->key < b->key; }));
}

TEST_F(SoundTableTest, FilesFollowTheNamingRulesAndTheirExceptions) {
    // Several files for one key stand in a single string, joined by colons, and an empty string is
    // a row without a file. Since the whole string is compared, order and repetition count:
    // Cat:cat_03 names its second file twice and must keep doing so.
    const std::pair<const char*, const char*> cases[] = {
        // Named after the whole key.
        {"BGM:003", "sound/BGM_003.mp3"},
        {"P00401:011_1", "sound/P00401_011_1.mp3"},
        {"P00602:013", "sound/P00602_013.mp3"},
        {"P024:002", "sound/P024_002.mp3"},
        {"Common:trashOpen", "sound/Common_trashOpen.mp3"},
        {"Common:trashDrop", "sound/Common_trashDrop.mp3"},
        {"Common:loading2", "sound/Common_loading2.mp3"},
        {"Common:homepage01", "sound/Common_homepage01.mp3"},
        // Named after the part after the colon.
        {"Dog:dog_03", "sound/dog_03.mp3"},
        {"Common:button", "sound/button.mp3"},
        {"P024:001", "sound/001.mp3"},
        {"Effect:correct01", "sound/correct01.mp3"},
        {"Narrator:girl_story12", "sound/girl_story12.mp3"},
        {"Poodle:poddle_02", "sound/poddle_02.mp3"},
        // Exceptions.
        {"Common:homepage02", "sound/Homepage_button.mp3"},
        {"Common:stamp", "sound/000.mp3"},
        {"P021:001", "sound/show_001.mp3"},
        {"P051:004_02", "sound/dog_05.mp3"},
        {"Narrator:girl", "sound/girl_01.mp3:sound/girl_02.mp3:sound/girl_03.mp3:sound/girl_04.mp3"},
        {"P00102:001", ""},
        {"P00202:001", ""},
        {"P00302:001", ""},
        {"P00301:001", "sound/P00101_004.mp3"},
        {"P00401:010_1", "sound/P00401_010_1_1.mp3"},
        {"P00601:012", "sound/P003_010_1.mp3:sound/P003_010_2.mp3"},
        {"Rabbit:rabbit_01", "sound/rabbit_rabbit04.mp3"},
        {"Cat:cat_03", "sound/cat_03_1.mp3:sound/cat_03_2.mp3:sound/cat_03_2.mp3"},
        // Rows that share a file.
        {"P00101:002", "sound/P00402_005.mp3"},
        {"P00201:007", "sound/P00402_005.mp3"},
        {"P00402:005", "sound/P00402_005.mp3"},
    };
    for (const auto& [key, files] : cases) {
        const SoundTemplate* row = SoundTemplate::Tem(key);
        // A missing key gives null, so the test stops here before reading the row's files.
        ASSERT_NE(row, nullptr) << key;
        EXPECT_EQ(row->files, files) << key;
    }
}

TEST_F(SoundTableTest, KindsAndPlayingParameters) {
    // The groups whose rows are voices. BGM has a kind of its own and every other group is an
    // effect, so P051 is a voice group while P021 and P024 are not.
    const std::set<std::string> voices = {"P051", "Narrator", "Parrot", "Dog", "Panda", "Rabbit", "Cat", "Poodle"};
    // The pieces join into one comma-separated string without spaces, so the comma that ends a
    // piece is part of the value. A list may name keys without a row: girl_scene02 here and
    // Tool:comb further down are both absent from the table.
    const std::string listG =
        "Narrator:girl_scene01,Narrator:girl_scene02,Narrator:girl_scene03,Narrator:girl_scene04,"
        "Narrator:girl_scene05,Narrator:girl_gift01";
    const std::string listS =
        "Narrator:girl_tittle,Narrator:girl_gift01,Narrator:girl_gift02,Narrator:girl_scene01,"
        "Narrator:girl_scene03,Narrator:girl_scene07,Narrator:girl_scene08,Narrator:girl_scene09,"
        "Narrator:girl_nextday,Narrator:girl_out,Narrator:girl_story01";
    // The member defaults are what an ordinary row must hold, so the map below names only the
    // differences. A row that gains a loop or a delay without an entry there fails the test.
    struct Special {
        float volume = 1.0f, duration = 0.0f, delay = 0.0f;
        bool loop = false;
        std::string blocking = {};
    };
    std::map<std::string, Special> special = {
        {"BGM:001", {.loop = true}},          {"BGM:002", {.loop = true}},       {"BGM:003", {.loop = true}},
        {"BGM:004", {.loop = true}},          {"BGM:005", {.loop = true}},       {"P00401:012", {.loop = true}},
        {"P00501:002", {.loop = true}},       {"P00601:001", {.loop = true}},    {"Common:trashDrop", {.volume = 0.4f}},
        {"Common:stamp", {.delay = 0.5f}},    {"P00501:003", {.duration = 0.6f}}, {"P00601:002", {.duration = 0.6f}},
        {"Narrator:girl_gift01", {.blocking = listG}},  {"Narrator:girl_scene01", {.blocking = listG}},
        {"Narrator:girl_scene03", {.blocking = listG}}, {"Narrator:girl_scene04", {.blocking = listS}},
        {"Narrator:girl_scene05", {.blocking = listS}}, {"Narrator:girl_scene06", {.blocking = listS}},
        {"P00101:001", {.blocking = "Tool:comb"}},
    };
    for (const auto* row : allRows()) {
        std::string group = groupOf(row->key);
        // The group alone decides the kind. Common:stamp is an effect, for example, and Dog:dog_03
        // a voice.
        std::string kind = group == "BGM" ? "bgm" : voices.count(group) ? "vo" : "sfx";
        EXPECT_EQ(row->kind, kind) << row->key;
        EXPECT_EQ(row->playMode, "NoRepetitionRandom") << row->key;
        // The lookup is guarded by count, so ordinary rows get a default record and the map does
        // not grow.
        Special expected = special.count(row->key) ? special[row->key] : Special{};
        EXPECT_FLOAT_EQ(row->volume, expected.volume) << row->key;
        EXPECT_FLOAT_EQ(row->duration, expected.duration) << row->key;
        EXPECT_FLOAT_EQ(row->delay, expected.delay) << row->key;
        EXPECT_EQ(row->loop, expected.loop) << row->key;
        EXPECT_EQ(row->blockingKeys, expected.blocking) << row->key;
    }
}

TEST_F(SoundTableTest, KeysTheGamesAskForButTheTableLacks) {
    // Several of these are near misses of real keys. "Common:movein" and "narrator:girl" differ
    // only in case, and "Common" is a group name without a key, so the lookup must match the full
    // key exactly.
    for (const char* key : {"Narrator:girl_scene02", "Tool:comb", "Common:trashClose", "Effect:followlight_p006_02",
                            "P00201:003", "P00401:002", "P00401:0010", "P00402:003", "P00601:008", "P00602:002",
                            "Common:itemIn", "Common:UI4", "Common:movein", "narrator:girl", "P008:015", "P007:001",
                            "Common", ""}) {
        EXPECT_FALSE(SoundTemplate::isSoundKeyExist(key)) << key;
    }
    EXPECT_TRUE(SoundTemplate::isSoundKeyExist("Common:MoveIn"));
    const size_t rows = SoundTemplate::rowCount();
    // The count was taken before the language changes, so rows added or dropped by the change
    // would show.
    setLanguage(2);  // the same rows in every language
    EXPECT_TRUE(SoundTemplate::isSoundKeyExist("P00401:011_1"));
    EXPECT_EQ(SoundTemplate::rowCount(), rows);
}
