/*
 * Checks the CommonTemplate and GiftTemplate tables as they are built from the game's assets or
 * from a settings fixture. The common rows depend on the language, the channel and the settings
 * file, but a table is rebuilt just when the language name changes, so these tests set their
 * inputs first, call rebuildFor, and let the next lookup build. The gift tests follow the links
 * between rows, which name other gifts by two-digit number, and replay the offering rule for sets
 * of owned gifts.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "FoundationTest.h"
#include "engine/base/Log.h"
#include "foundation/CommonTemplate.h"
#include "foundation/GameSaveData.h"
#include "foundation/GiftTemplate.h"

using namespace foundation_test;

namespace {

using CommonTableTest = FoundationTest;
using GiftTableTest = FoundationTest;

// The marker keeps a missing row apart from a row with an empty value when texts are compared.
std::string value(const char* key) {
    const CommonTemplate* row = CommonTemplate::Tem(key);
    return row ? row->value : "<absent>";
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character after a hit, so overlapping hits count too.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    // An empty text yields no pieces, whatever split would make of it.
    if (!text.empty()) GameSaveData::split(text, ":", out);
    return out;
}

// Whether a gift may be offered while the given gifts (two-digit numbers) are owned.
bool offered(const std::string& number, const std::set<std::string>& owned) {
    // The number must belong to an existing gift, as the row is used without a null check.
    const GiftTemplate* gift = GiftTemplate::Tem("gift" + number);
    // requiredGift holds a bare number such as "01", the same form as the owned set.
    if (!gift->requiredGift.empty() && !owned.count(gift->requiredGift)) return false;
    for (const auto& excluding : pieces(gift->excludedBy))
        if (owned.count(excluding)) return false;
    return true;
}

}  // namespace

TEST_F(CommonTableTest, SevenRowsInBothVariantsWithTheMailForms) {
    const char* keys[] = {"Google:THIS_APP_ID",    "Google:THIS_APP_STORE_URL", "Google:THIS_APP_STORE_URL_LONG",
                          "Google:GOOGLE_ADS_ID",  "Google:GOOGLE_ADS_ID_INTERSTITIAL", "Google:EMAIL_FEEDBACK",
                          "Google:EMAIL_SHARE"};
    std::string feedback[2], share[2];
    for (int variant = 0; variant < 2; ++variant) {
        rebuildFor<CommonTemplate>(variant == 0 ? 1 : 0);  // Chinese, then English
        // The listing has as many rows as there are keys above, so an added row fails here.
        EXPECT_EQ(CommonTemplate::Lis("Google").size(), 7u);
        for (const char* key : keys) EXPECT_FALSE(value(key).empty()) << key;
        EXPECT_EQ(value("Google:THIS_APP_ID"), "73819546dhk");
        EXPECT_EQ(value("Google:GOOGLE_ADS_ID"), "xxxxxxxxxxxxx");
        EXPECT_EQ(value("Google:GOOGLE_ADS_ID_INTERSTITIAL"), "xxxxxxxxxxxxx");
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix.
        EXPECT_EQ(value("Google:THIS_APP_STORE_URL").rfind("market://details?id=", 0), 0u);

        feedback[variant] = value("Google:EMAIL_FEEDBACK");
        EXPECT_EQ(countOf(feedback[variant], "|"), 1u);
        EXPECT_NE(feedback[variant].find('@'), std::string::npos);
        EXPECT_TRUE(feedback[variant].ends_with(" V"));

        share[variant] = value("Google:EMAIL_SHARE");
        // Three bars with one at each end leave two texts between them: "|first|second|".
        EXPECT_EQ(countOf(share[variant], "|"), 3u);
        EXPECT_TRUE(share[variant].starts_with("|") && share[variant].ends_with("|"));
        EXPECT_EQ(countOf(share[variant], "%s"), 1u);
        // A second percent sign would be taken as another conversion with no argument to match it.
        EXPECT_EQ(countOf(share[variant], "%"), 1u) << "the body is used as a format";
    }
    // Differing texts show that the second pass read a new build rather than the first one again.
    EXPECT_NE(feedback[0], feedback[1]);
    EXPECT_NE(share[0], share[1]);
}

TEST_F(CommonTableTest, TheChannelPicksTheLongStoreLinkOfTheChineseVariant) {
    rebuildFor<CommonTemplate>(0);
    // The English link, built with the fixture's empty channel, is the one the cases are compared
    // with.
    const std::string web = value("Google:THIS_APP_STORE_URL_LONG");
    EXPECT_EQ(web.rfind("https://", 0), 0u);

    struct Case {
        int language;
        const char* channel;
        bool channelStore;
    };
    // The link changes just for Chinese together with a HUAWEI channel; either one alone keeps the
    // web link, and so does Chinese on another channel or with none.
    const Case cases[] = {
        {1, "HUAWEI_GAME", true}, {1, "HUAWEI", true}, {1, "OPPO", false},
        {1, "", false},           {0, "HUAWEI", false}, {2, "HUAWEI_GAME", false},
    };
    for (const auto& c : cases) {
        // The lambda owns its copy of the channel and must be in place before the lookup below,
        // which is what builds the table.
        CommonTemplate::setChannelSource([channel = std::string(c.channel)] { return channel; });
        rebuildFor<CommonTemplate>(c.language);
        const std::string link = value("Google:THIS_APP_STORE_URL_LONG");
        EXPECT_EQ(link != web, c.channelStore) << c.language << " " << c.channel << " " << link;
    }
}

TEST_F(CommonTableTest, ServiceIdsComeFromTheSettingsFileWhenItHasThem) {
    useResourceRoot(kFixtures + "settings");
    rebuildFor<CommonTemplate>(1);
    EXPECT_EQ(value("Google:THIS_APP_ID"), "app-id-from-settings");
    EXPECT_EQ(value("Google:GOOGLE_ADS_ID"), "banner-from-settings");
    // The settings fixture does not supply this one, so the built-in value stays while its two
    // neighbours are replaced.
    EXPECT_EQ(value("Google:GOOGLE_ADS_ID_INTERSTITIAL"), "xxxxxxxxxxxxx");
    EXPECT_NE(value("Google:EMAIL_FEEDBACK"), "not a setting: ignored");
    EXPECT_EQ(CommonTemplate::Lis("Google").size(), 7u);
}

TEST_F(GiftTableTest, TwentyGiftsWhoseChainsHoldTogether) {
    std::set<std::string> shown;
    for (int i = 1; i <= 20; ++i) {
        const std::string number = engine::stringFormat("%02d", i);
        const GiftTemplate* gift = GiftTemplate::Tem("gift" + number);
        ASSERT_NE(gift, nullptr) << number;
        GiftTemplate copy = *gift;  // users keep copies
        EXPECT_EQ(copy.key, "gift" + number);
        EXPECT_EQ(copy.count, "1");
        EXPECT_TRUE(copy.kind == "picName" || (copy.kind == "aniName" && copy.group == "penzai")) << number;
        EXPECT_EQ(copy.reserved1, 0);
        EXPECT_EQ(copy.reserved2, 0);
        // insert reports false when an earlier gift already uses the node.
        EXPECT_TRUE(shown.insert(copy.showNode).second) << "each gift shows its own node: " << number;
        auto hidden = pieces(copy.hideNodes);
        // A gift that hid its own node would not be seen, while the base node it replaces has to
        // be among the hidden ones.
        EXPECT_EQ(std::count(hidden.begin(), hidden.end(), copy.showNode), 0) << number;
        if (!copy.baseNode.empty()) {
            EXPECT_EQ(std::count(hidden.begin(), hidden.end(), copy.baseNode), 1) << number;
        }
        if (copy.requiredGift.empty()) {
            // The first gift of a chain, or a single gift: excluded by itself and its successors.
            auto excluded = pieces(copy.excludedBy);
            // Fatal, because front() on an empty vector is undefined.
            ASSERT_FALSE(excluded.empty()) << number;
            EXPECT_EQ(excluded.front(), number);
        } else {
            // A later gift names its predecessor, which must exist and share its group, and lists
            // no exclusions of its own.
            const GiftTemplate* previous = GiftTemplate::Tem("gift" + copy.requiredGift);
            ASSERT_NE(previous, nullptr) << number;
            EXPECT_EQ(previous->group, copy.group) << number;
            EXPECT_TRUE(copy.excludedBy.empty()) << number;
        }
    }
    // Together with the twenty lookups above, this rules out rows outside gift01 to gift20.
    EXPECT_EQ(GiftTemplate::rowCount(), 20u);
}

TEST_F(GiftTableTest, ChainedGiftsAreOfferedInTurnAndSingleGiftsOnce) {
    EXPECT_TRUE(offered("01", {}));
    EXPECT_FALSE(offered("02", {}));
    EXPECT_TRUE(offered("02", {"01"}));
    // A successor looks one link back: 03 needs 02, and owning 01 is not enough.
    EXPECT_FALSE(offered("03", {"01"}));
    EXPECT_TRUE(offered("03", {"02"}));
    // Owning any link of the chain, even without the first, keeps 01 from coming back.
    for (const char* owned : {"01", "02", "03"}) EXPECT_FALSE(offered("01", {owned})) << owned;
    EXPECT_TRUE(offered("04", {}));
    EXPECT_FALSE(offered("04", {"04"}));
    EXPECT_TRUE(offered("13", {"12"}));
    EXPECT_FALSE(offered("12", {"13"}));
    EXPECT_FALSE(offered("20", {"20"}));
}
