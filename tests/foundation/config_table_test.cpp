/*
 * Checks the tables that follow the language: the generic ConfigDataTemplate through a small
 * counting row type, XmlTable as the reader of attribute rows, MessageTemplate on real and fixture
 * files, and the choice of language itself. Setting a language builds nothing; the next lookup
 * does, and then just if the language name differs from the one the table was built for. The
 * counting row's key list and build counter are static and outlast a test, so tests set the keys
 * before forcing a rebuild and compare the counter with an earlier reading.
 */
#include <string>
#include <vector>

#include "FoundationTest.h"
#include "engine/base/Log.h"
#include "foundation/ConfigDataTemplate.h"
#include "foundation/MessageTemplate.h"
#include "foundation/XmlTable.h"
#include "support/LogCapture.h"

using namespace foundation_test;

namespace {

// A table whose rows record the language they were built for, and how often the table was built.
struct CountingRow : ConfigDataTemplate<CountingRow> {
    std::string key;
    std::string language;
    // Position in the key list, which tells which of two rows with the same key was kept.
    int order = 0;
    // InitData hands insertRow no separate key, so the table has to get it from the row.
    const std::string& rowKey() const { return key; }

    static inline int builds = 0;
    static inline std::vector<std::string> keys = {"a", "b"};
    static void InitData() {
        std::string name;
        // Ends here while the language name is unchanged; without this return a lookup would build
        // the table again. Otherwise name receives the language to build for.
        if (!beginRebuild(&name)) return;
        ++builds;
        int order = 0;
        for (const auto& k : keys) {
            auto row = std::make_unique<CountingRow>();
            row->key = k;
            row->language = name;
            // Counts repeated keys too, so {"a", "b", "a"} numbers its rows 0, 1, 2 and a kept
            // first "a" shows 0.
            row->order = order++;
            insertRow(std::move(row));
        }
    }
};

std::vector<std::string> keysOf(const std::vector<CountingRow*>& rows) {
    std::vector<std::string> keys;
    for (const auto* row : rows) keys.push_back(row->key);
    return keys;
}

using ConfigTableTest = FoundationTest;

}  // namespace

TEST_F(ConfigTableTest, BuiltOnceAndRebuiltOnlyWhenTheLanguageNameChanges) {
    CountingRow::keys = {"a", "b", "a"};
    rebuildFor<CountingRow>(1);
    // Read after rebuildFor, whose own lookup under another language may already have built once.
    const int builds = CountingRow::builds + 1;  // the first lookup below builds

    ASSERT_NE(CountingRow::Tem("a"), nullptr);
    EXPECT_EQ(CountingRow::Tem("a")->language, "Chinese");
    EXPECT_EQ(CountingRow::Tem("a")->order, 0) << "the first row of a key stays";
    EXPECT_EQ(CountingRow::Tem("absent"), nullptr);
    // The repeated "a" and the failed lookup leave two rows.
    EXPECT_EQ(CountingRow::rowCount(), 2u) << "an absent key is not added";
    EXPECT_EQ(CountingRow::builds, builds);

    setLanguage(2);
    EXPECT_EQ(CountingRow::Tem("b")->language, "French");
    EXPECT_EQ(CountingRow::builds, builds + 1);
    EXPECT_EQ(CountingRow::loadedLanguage(), "French");

    // 6 and 13 are different numbers with the same name: nothing to rebuild.
    setLanguage(6);
    CountingRow::Tem("a");
    setLanguage(13);
    CountingRow::Tem("a");
    // One build for "French" and one for "Default"; the move from 6 to 13 adds none.
    EXPECT_EQ(CountingRow::builds, builds + 2);
}

TEST_F(ConfigTableTest, GroupListingTakesWholeGroupsOnly) {
    // The near misses matter here: "Comm", "CommonX" and "Common0" share letters with "Common" but
    // are other groups, and "girl_01" merely starts like "girl".
    CountingRow::keys = {"Common:close", "Common:button", "Common", "CommonX:a", "Common0:z", "Comm:y",
                         "Narrator:girl", "Narrator:girl_01", ":odd", "Common:MoveIn"};
    rebuildFor<CountingRow>(0);

    struct Case {
        std::string group;
        std::vector<std::string> keys;
    };
    // A group takes the key equal to its name and the keys that go on with a colon, in byte order,
    // so the capital M comes before b. "Common0:z" sorts between "Common" and "Common:MoveIn", as
    // '0' is below ':', and must be passed over without ending the listing.
    const std::vector<std::string> common = {"Common", "Common:MoveIn", "Common:button", "Common:close"};
    const Case cases[] = {
        {"Common", common},
        {"Common:", common},
        {"Comm", {"Comm:y"}},
        {"CommonX", {"CommonX:a"}},
        {"Narrator:girl", {"Narrator:girl"}},
        {":", {":odd"}},
        {"", {}},
        {"Zoo", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(CountingRow::Lis(c.group)), c.keys) << "group " << c.group;
}

TEST_F(ConfigTableTest, LanguageComesFromTheStoreOrTheDevice) {
    struct Case {
        int stored;  // -2: nothing stored
        int device;
        int language;
        const char* name;
        const char* messageFile;
    };
    // Both a missing entry and a stored -1 follow the device, while a stored 0 is a real choice
    // and wins over device language 1. English and "Default" share the file without a suffix.
    const Case cases[] = {
        {-2, 8, 8, "Korean", "configXml/MessageTemplate_Korean.xml"},
        {-1, 2, 2, "French", "configXml/MessageTemplate_French.xml"},
        {1, 8, 1, "Chinese", "configXml/MessageTemplate_Chinese.xml"},
        {6, 8, 6, "Default", "configXml/MessageTemplate.xml"},
        {0, 1, 0, "English", "configXml/MessageTemplate.xml"},
    };
    for (const auto& c : cases) {
        store()->setFilePath("");
        // Drops the setting made for the previous case. The store and the device source must be
        // ready before instance() is called again below.
        ConfigLanguageSetting::release();
        if (c.stored != -2) store()->setIntegerForKey("LanguageType", c.stored);
        ConfigLanguageSetting::setDeviceLanguageSource([device = c.device] { return device; });
        auto* setting = ConfigLanguageSetting::instance();
        EXPECT_EQ(setting->getCurLanguage(), c.language) << c.stored;
        EXPECT_EQ(setting->getCurLanguageName(), c.name) << c.stored;
        EXPECT_EQ(MessageTemplate::fileForLanguage(setting->getCurLanguageName()), c.messageFile) << c.stored;
    }
}

TEST_F(ConfigTableTest, LanguageNamesAndAStoredChoiceThatSurvivesARestart) {
    // Indexed by language number; 6 and 13 share the name "Default", and so does the out-of-range
    // -1 below.
    const char* names[] = {"English", "Chinese", "French",  "Italian",   "German",     "Spanish", "Default",
                           "Russian", "Korean",  "Japanese", "Hungarian", "Portuguese", "Arabic",  "Default"};
    for (int n = 0; n < 14; ++n) EXPECT_EQ(ConfigLanguageSetting::languageName(n), names[n]) << n;
    EXPECT_EQ(ConfigLanguageSetting::languageName(-1), "Default");

    setLanguage(5);
    // After the reload and the release, neither unsaved values nor the old object can supply the
    // 5, so it must come from what setLanguage flushed.
    store()->reload();  // only what was flushed is left
    ConfigLanguageSetting::release();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 5);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Spanish");
}

TEST_F(ConfigTableTest, XmlTableReadsRowsOfAnyElementName) {
    XmlTable table;
    table.parse(kFixtures + "xml/table.xml");
    const auto& rows = table.queryAttributes();
    std::vector<std::string> keys;
    for (const auto& [key, row] : rows) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "entities", "n", "nested", "spaces", "text first"}));

    EXPECT_EQ(table.queryAttribute("a")->convertToString("Text"), "b") << "the first row of a key stays";
    // Entities are decoded, and the trailing bytes are two Chinese characters in UTF-8, three
    // bytes each.
    EXPECT_EQ(table.queryAttribute("entities")->convertToString("Text"), "<b> & \"q\" 's' \xE4\xB8\xAD\xE6\x96\x87");
    // Leading, doubled and trailing spaces and the line break are kept, not trimmed or folded.
    EXPECT_EQ(table.queryAttribute("spaces")->convertToString("Text"), "  two  spaces\nand a line  ");
    // The row is filed under "text first" although its Key attribute is "k", so the row key does
    // not come from an attribute of that name.
    EXPECT_EQ(table.queryAttribute("text first")->convertToString("Key"), "k");
    EXPECT_EQ(table.queryAttribute("inner"), nullptr) << "only children of the root are rows";
    EXPECT_EQ(table.queryAttribute("missing"), nullptr);

    const XmlTableAttributes& n = *table.queryAttribute("n");
    // The arguments here are attribute names, and their values are in the fixture. A missing
    // attribute reads as an empty text or as zero instead of failing.
    EXPECT_EQ(n.convertToString("Absent"), "");
    EXPECT_EQ(n.convertToInt("Int"), 42);
    EXPECT_EQ(n.convertToInt("Neg"), -7);
    // Held at the largest 32-bit int instead of wrapping round.
    EXPECT_EQ(n.convertToInt("Huge"), 2147483647);
    // The same attribute reads as 2.5 below; as an int it loses its fraction.
    EXPECT_EQ(n.convertToInt("Float"), 2);
    EXPECT_EQ(n.convertToInt("Empty"), 0);
    EXPECT_EQ(n.convertToInt("Absent"), 0);
    EXPECT_FLOAT_EQ(n.convertToFloat("Float"), 2.5f);
    EXPECT_FLOAT_EQ(n.convertToFloat("Absent"), 0.0f);
    EXPECT_TRUE(n.convertToBool("True"));
    EXPECT_TRUE(n.convertToBool("One"));
    EXPECT_FALSE(n.convertToBool("Yes"));
    EXPECT_FALSE(n.convertToBool("Empty"));
}

TEST_F(ConfigTableTest, XmlTableIsEmptyForFilesItCannotUse) {
    // The malformed file must leave no rows either, not even those that might be read before the
    // error.
    for (const char* file : {"xml/wrong_root.xml", "xml/empty.xml", "xml/malformed.xml", "xml/missing.xml"}) {
        XmlTable table;
        table.parse(kFixtures + file);
        EXPECT_TRUE(table.queryAttributes().empty()) << file;
    }
}

// XML forbids repeating an attribute within an element, so a strict parser would refuse the whole
// file. Here the first value wins, later attributes of the row are still read, and so are the rows
// after it.
TEST_F(ConfigTableTest, XmlTableKeepsTheFirstOfARepeatedAttributeAndReadsTheRest) {
    // Has to exist before the parse, so that the two reports counted at the end are captured.
    testing_support::LogCapture log;
    XmlTable table;
    table.parse(kFixtures + "xml/duplicate_attribute.xml");
    std::vector<std::string> keys;
    for (const auto& [key, row] : table.queryAttributes()) keys.push_back(key);
    ASSERT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table.queryAttribute("a")->convertToString("Text"), "first");
    const XmlTableAttributes& b = *table.queryAttribute("b");
    EXPECT_EQ(b.convertToString("Text"), "say \"hi\"");
    EXPECT_EQ(b.convertToString("Other"), "1");
    EXPECT_EQ(b.convertToString("Last"), "z");
    EXPECT_EQ(table.queryAttribute("c")->convertToString("Text"), "after the repeats");
    EXPECT_EQ(log.count("repeats attribute"), 2u);
}

TEST_F(ConfigTableTest, MessageTableFollowsTheLanguageFile) {
    useResourceRoot(kFixtures + "messages");
    rebuildFor<MessageTemplate>(6);  // "Default": configXml/MessageTemplate.xml
    ASSERT_NE(MessageTemplate::Tem("a"), nullptr);
    EXPECT_EQ(MessageTemplate::Tem("a")->Key, "a");
    EXPECT_EQ(MessageTemplate::Tem("a")->Text, "b");
    // The three bytes are a heart sign in UTF-8.
    EXPECT_EQ(MessageTemplate::textOf("popup:heart"), "Not enough \xE2\x99\xA5");
    // The row exists with an empty text. textOf gives the same result for an absent key, so Tem is
    // what tells the two apart.
    EXPECT_EQ(MessageTemplate::Tem("no:text")->Text, "");
    EXPECT_EQ(MessageTemplate::textOf("absent"), "");
    EXPECT_EQ(MessageTemplate::rowCount(), 3u);

    setLanguage(8);  // the Korean file has the wrong root
    // The rows of the previous language are gone even though the new file gave none.
    EXPECT_EQ(MessageTemplate::Tem("a"), nullptr);
    EXPECT_EQ(MessageTemplate::rowCount(), 0u);
    setLanguage(2);  // there is no French file here
    // A missing language file does not fall back to MessageTemplate.xml, which does hold "a".
    EXPECT_EQ(MessageTemplate::Tem("a"), nullptr);
}

// Every text key the screens look up, in every language the game ships.
TEST_F(ConfigTableTest, EveryLanguageHasATextForEveryKeyTheScreensUse) {
    std::vector<std::string> keys = {"p021:name",     "p021:diagnosis",  "p021:treatment", "p021:rabbit",
                                     "p021:poodle",   "p021:parrot",     "p021:dog",       "p021:cat",
                                     "p021:panda",    "p023:patient",    "p023:bonus",     "popup:heart",
                                     "popup:nextday", "popup:out",       "gift:done",      "snapshot:share",
                                     "snapshot:email", "snapshot:photos", "info:contact_us", "info:like_us",
                                     "info:rate_us",  "notifi:nextday",  "notifi:thirdday", "notifi:fourthday"};
    // Padded to two digits, so 5 gives "p021:05", unlike the month and day keys below. The list
    // covers 1 to 9; its repeats merely check a key again.
    for (int disease : {5, 1, 7, 9, 8, 4, 2, 1, 6, 9, 3, 4}) keys.push_back(engine::stringFormat("p021:%02d", disease));
    for (int month = 1; month <= 12; ++month) keys.push_back(engine::stringFormat("p023:month%d", month));
    for (int day = 1; day <= 31; ++day) keys.push_back(engine::stringFormat("p023:day%d", day));

    // Chinese, French, Korean and English, by language number.
    for (int language : {1, 2, 8, 0}) {
        rebuildFor<MessageTemplate>(language);
        for (const auto& key : keys) EXPECT_FALSE(MessageTemplate::textOf(key).empty()) << language << " " << key;
        // The notification texts must also contain the separator "|||", not just be present.
        for (const char* key : {"notifi:nextday", "notifi:thirdday", "notifi:fourthday"}) {
            EXPECT_NE(MessageTemplate::textOf(key).find("|||"), std::string::npos) << language << " " << key;
        }
    }
    rebuildFor<MessageTemplate>(1);
    EXPECT_EQ(MessageTemplate::textOf("p021:name"), "\xE5\xA7\x93\xE5\x90\x8D");  // Chinese
    // The name changes from Chinese to English here, so the next lookup rebuilds without
    // rebuildFor.
    setLanguage(0);
    EXPECT_EQ(MessageTemplate::textOf("p021:name"), "Name");
}

TEST_F(ConfigTableTest, XmlTableReadsTextInMemoryAsItReadsTheFile) {
    for (const char* file : {"xml/table.xml", "xml/wrong_root.xml", "xml/malformed.xml"}) {
        XmlTable fromFile, fromText;
        fromFile.parse(kFixtures + file);
        fromText.parseText(engine::FileUtils::getInstance()->getStringFromFile(kFixtures + file));
        // Compares whole tables, keys and attributes alike. For the wrong root and the malformed
        // text both sides are empty, so parseText must reject what parse rejects.
        EXPECT_EQ(fromText.queryAttributes(), fromFile.queryAttributes()) << file;
    }
}
