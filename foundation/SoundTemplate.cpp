/*
 * Fills the sound table from constants in the code, one row for each name of each group. InitData
 * joins group and name to a key, finds the row's files by that key, sets the playing parameters
 * that depend on it and hands the row to insertRow. The tables are built at their first use and
 * only read afterwards. They are tied together by the spelling of the keys alone, so a key renamed
 * in the groups has to be renamed in the other tables, the narration lists and the key comparisons
 * too.
 */
#include "foundation/SoundTemplate.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// One group of rows that share a kind and a file naming rule. The pointers refer to string
// literals, which live for the whole run, so nothing here is owned or freed.
struct SoundGroup {
    const char* name;
    const char* kind;
    bool keyNamedFiles;  // the file is named after the whole key, not only after its name part
    // Each name follows the group's name and a colon in the key: P024 and 001 make P024:001.
    std::vector<const char*> names;
};

// Every key of the table, by group.
const std::vector<SoundGroup>& soundGroups() {
    // A row exists only if its name is listed here; the tables below merely change rows that these
    // groups produce. An entry added there without a name here has no effect.
    static const std::vector<SoundGroup> groups = {
        {"BGM", "bgm", true, {"001", "002", "003", "004", "005"}},
        {"Common", "sfx", false,
         {"button", "camera", "close", "popup", "popIn", "MoveIn", "itemGrab", "itemReturn", "trashOpen",
          "trashDrop", "loading1", "loading2", "loading3", "star", "stamp", "fly", "homepage01", "homepage02"}},
        {"Effect", "sfx", false, {"vary", "step03", "bling", "correct", "correct01", "cloth"}},
        {"P021", "sfx", false, {"001"}},
        {"P024", "sfx", false, {"001", "002"}},
        {"P051", "vo", false,
         {"001_01", "001_02", "002_01", "002_02", "003_01", "003_02", "004_01", "004_02", "005_01", "005_02",
          "006_01", "006_02"}},
        {"Narrator", "vo", false,
         {"girl", "girl_01", "girl_02", "girl_03", "girl_04", "girl_tittle", "girl_gift01", "girl_gift02",
          "girl_scene01", "girl_scene03", "girl_scene04", "girl_scene05", "girl_scene06", "girl_scene07",
          "girl_scene08", "girl_scene09", "girl_nextday", "girl_out", "girl_story01", "girl_story02",
          "girl_story03", "girl_story04", "girl_story05", "girl_story06", "girl_story07", "girl_story08",
          "girl_story09", "girl_story10", "girl_story11", "girl_story12"}},
        {"P00101", "sfx", true, {"001", "002", "003", "004", "005"}},
        {"P00102", "sfx", true, {"001"}},
        {"P00201", "sfx", true, {"001", "002", "004", "006", "007"}},
        {"P00202", "sfx", true, {"001"}},
        {"P00301", "sfx", true, {"001", "002", "003", "004"}},
        {"P00302", "sfx", true, {"001"}},
        {"P00401", "sfx", true,
         {"001", "003", "004", "010", "010_1", "011", "011_1", "012", "013", "014", "015", "016", "017"}},
        {"P00402", "sfx", true, {"001", "002", "004", "005"}},
        {"P00501", "sfx", true, {"001", "002", "003", "004", "005"}},
        {"P00502", "sfx", true, {"001", "002", "003", "004", "005", "006"}},
        {"P00601", "sfx", true, {"001", "002", "004", "005", "006", "007", "010", "011", "012"}},
        {"P00602", "sfx", true,
         {"001", "003", "004", "005", "006", "007", "008", "009", "010", "011", "012", "013"}},
        {"Parrot", "vo", false, {"parrot_01", "parrot_02", "parrot_03", "parrot_04"}},
        {"Dog", "vo", false, {"dog_01", "dog_02", "dog_03", "dog_04", "dog_05", "dog_06", "dog_07"}},
        {"Panda", "vo", false, {"panda_01", "panda_02", "panda_03", "panda_04"}},
        {"Rabbit", "vo", false, {"rabbit_01", "rabbit_02", "rabbit_03", "rabbit_04", "rabbit_05", "rabbit_06"}},
        {"Cat", "vo", false, {"cat_01", "cat_02", "cat_03"}},
        {"Poodle", "vo", false, {"poddle_01", "poddle_02", "poddle_03"}},
    };
    return groups;
}

// Keys outside the key-named groups whose file is named after the whole key as well.
const std::set<std::string>& keyNamedFileKeys() {
    // These keys override the flag of their group one by one: P024:002 gets sound/P024_002.mp3,
    // while P024:001 follows its group and gets sound/001.mp3.
    static const std::set<std::string> keys = {
        "P024:002",         "Common:trashOpen", "Common:trashDrop", "Common:loading1",
        "Common:loading2",  "Common:loading3",  "Common:homepage01",
    };
    return keys;
}

// Rows whose files do not follow the naming rules; an empty text is a row without a file.
const std::map<std::string, std::string>& fileExceptions() {
    // An entry here wins over both naming rules. Several paths for one key are joined by colons,
    // so a path must not contain a colon itself. For P051 every name has an entry, so the naming
    // rules are not reached for that group. A row with an empty text is still inserted, so its key
    // is part of the table.
    static const std::map<std::string, std::string> files = {
        {"Common:popIn", "sound/popin.mp3"},
        {"Common:MoveIn", "sound/itemin.mp3"},
        {"Common:itemGrab", "sound/001.mp3"},
        {"Common:itemReturn", "sound/002.mp3"},
        {"Common:stamp", "sound/000.mp3"},
        {"Common:homepage02", "sound/Homepage_button.mp3"},
        {"P021:001", "sound/show_001.mp3"},
        {"P051:001_01", "sound/rabbit_rabbit04.mp3"},
        {"P051:001_02", "sound/rabbit_03.mp3"},
        {"P051:002_01", "sound/poddle_01.mp3"},
        {"P051:002_02", "sound/poddle_poddle04.mp3"},
        {"P051:003_01", "sound/parrot_parrot01.mp3"},
        {"P051:003_02", "sound/parrot_parrot01.mp3"},
        {"P051:004_01", "sound/dog_01.mp3"},
        {"P051:004_02", "sound/dog_05.mp3"},
        {"P051:005_01", "sound/cat_cat01.mp3"},
        {"P051:005_02", "sound/cat_cat03.mp3"},
        {"P051:006_01", "sound/panda_panda05.mp3"},
        {"P051:006_02", "sound/panda_panda03.mp3"},
        {"Narrator:girl", "sound/girl_01.mp3:sound/girl_02.mp3:sound/girl_03.mp3:sound/girl_04.mp3"},
        {"P00101:001", "sound/comb.mp3"},
        {"P00101:002", "sound/P00402_005.mp3"},
        {"P00102:001", ""},
        {"P00201:001", "sound/razor_idle.mp3"},
        {"P00201:002", "sound/razor_action_1.mp3:sound/razor_action_2.mp3:sound/razor_action_3.mp3"},
        {"P00201:004", "sound/P00201_004_1.mp3:sound/P00201_004_2.mp3:sound/P00201_004_3.mp3"},
        {"P00201:007", "sound/P00402_005.mp3"},
        {"P00202:001", ""},
        {"P00301:001", "sound/P00101_004.mp3"},
        {"P00301:003", "sound/P00301_003_1.mp3:sound/P00301_003_2.mp3:sound/P00301_003_3.mp3"},
        {"P00302:001", ""},
        {"P00401:003", "sound/P00401_003_1.mp3:sound/P00401_003_2.mp3:sound/P00401_003_3.mp3"},
        {"P00401:010", "sound/P00401_010_1.mp3:sound/P00401_010_2.mp3:sound/P00401_010_3.mp3"},
        {"P00401:010_1", "sound/P00401_010_1_1.mp3"},
        {"P00402:002", "sound/P00402_006.mp3"},
        {"P00501:001", "sound/water02.mp3"},
        {"P00501:002", "sound/razor_idle.mp3"},
        {"P00501:003", "sound/razor_action_1.mp3:sound/razor_action_2.mp3:sound/razor_action_3.mp3"},
        {"P00601:001", "sound/razor_idle.mp3"},
        {"P00601:002", "sound/razor_action_1.mp3:sound/razor_action_2.mp3:sound/razor_action_3.mp3"},
        {"P00601:010", "sound/P001_003.mp3"},
        {"P00601:011", "sound/P003_016.mp3"},
        {"P00601:012", "sound/P003_010_1.mp3:sound/P003_010_2.mp3"},
        {"P00602:007", "sound/P00602_006.mp3"},
        {"Parrot:parrot_01", "sound/parrot_parrot01.mp3"},
        {"Panda:panda_01", "sound/panda_panda03.mp3"},
        {"Rabbit:rabbit_01", "sound/rabbit_rabbit04.mp3"},
        // As stored: the second file is listed twice.
        {"Cat:cat_03", "sound/cat_03_1.mp3:sound/cat_03_2.mp3:sound/cat_03_2.mp3"},
        {"Poodle:poddle_03", "sound/poddle_03_1.mp3:sound/poddle_03_2.mp3:sound/poddle_03_3.mp3"},
    };
    return files;
}

// Narrations that must not talk over each other. Keys that are not rows never play, so never block.
constexpr const char* kGiftAndSceneNarrations =
    "Narrator:girl_scene01,Narrator:girl_scene02,Narrator:girl_scene03,Narrator:girl_scene04,"
    "Narrator:girl_scene05,Narrator:girl_gift01";
// Keys are separated by commas here, since each key already contains a colon. The lists are not
// symmetrical: girl_scene06 is given this list and so names girl_scene01, but the list given to
// girl_scene01 does not name girl_scene06. A new narration may therefore need an entry in both
// lists.
constexpr const char* kStoryNarrations =
    "Narrator:girl_tittle,Narrator:girl_gift01,Narrator:girl_gift02,Narrator:girl_scene01,"
    "Narrator:girl_scene03,Narrator:girl_scene07,Narrator:girl_scene08,Narrator:girl_scene09,"
    "Narrator:girl_nextday,Narrator:girl_out,Narrator:girl_story01";

// Sets only what differs for certain keys; other fields keep the values the row was made with. The
// tests are independent of each other, so one key may match several. The key has to be set before
// the call.
void applyPlayingParameters(SoundTemplate& row) {
    const std::string& key = row.key;
    // The colon in the prefix limits the match to the BGM group, whose rows all loop. Looping
    // belongs to the key and not to the file: P00601:001 and P00201:001 both use razor_idle.mp3,
    // but only the first is set to loop here.
    if (key.starts_with("BGM:") || key == "P00401:012" || key == "P00501:002" || key == "P00601:001") {
        row.loop = true;
    }
    if (key == "Common:trashDrop") row.volume = 0.4f;
    if (key == "Common:stamp") row.delay = 0.5f;
    // This too goes by key: P00201:002 lists the same three files as these two rows but gets no
    // duration here.
    if (key == "P00501:003" || key == "P00601:002") row.duration = 0.6f;
    if (key == "Narrator:girl_gift01" || key == "Narrator:girl_scene01" || key == "Narrator:girl_scene03") {
        row.blockingKeys = kGiftAndSceneNarrations;
    }
    if (key == "Narrator:girl_scene04" || key == "Narrator:girl_scene05" || key == "Narrator:girl_scene06") {
        row.blockingKeys = kStoryNarrations;
    }
    if (key == "P00101:001") row.blockingKeys = "Tool:comb";
}

}  // namespace

void SoundTemplate::InitData() {
    // When beginRebuild returns false, no row is made or inserted.
    if (!beginRebuild()) return;
    for (const SoundGroup& group : soundGroups()) {
        for (const char* name : group.names) {
            auto row = std::make_unique<SoundTemplate>();
            row->key = std::string(group.name) + ":" + name;
            row->kind = group.kind;
            row->playMode = "NoRepetitionRandom";
            // The exception is looked up first, then the key-named rule, then the plain one.
            // P00201:002 takes its three files from the exceptions, P00201:006 becomes
            // sound/P00201_006.mp3 through its group's flag, and Effect:bling becomes
            // sound/bling.mp3.
            if (auto it = fileExceptions().find(row->key); it != fileExceptions().end()) {
                row->files = it->second;
            } else if (group.keyNamedFiles || keyNamedFileKeys().count(row->key)) {
                // The file name has an underscore where the key has its colon, which keeps the
                // colon free as the separator between paths.
                row->files = std::string("sound/") + group.name + "_" + name + ".mp3";
            } else {
                // The group is left out of the path, so equal names in two such groups would share
                // one file.
                row->files = std::string("sound/") + name + ".mp3";
            }
            // Comes before the insertion because the move below empties row.
            applyPlayingParameters(*row);
            insertRow(std::move(row));
        }
    }
}

bool SoundTemplate::isSoundKeyExist(const std::string& key) {
    // Looks only for the row: a key whose file text is empty counts as existing, so a true result
    // does not promise a file to play.
    return Tem(key) != nullptr;
}
