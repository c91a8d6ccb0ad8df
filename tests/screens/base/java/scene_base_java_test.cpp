// What the scene base says to the Java side and how it follows the Java side's banner, checked
// against the stand-in bridge class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneBaseTestSupport.h"
#include "bridge/java/JavaTestVm.h"
#include "engine/base/Clock.h"
#include "engine/scene/LayerColor.h"

using engine::Vec2;
using namespace scene_base_test;
using testing_support::JavaStandIn;
using testing_support::StandInRequest;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// Codes are matched as plain numbers: sent() picks recorded requests by kQuit and kAnalytics,
// while kBannerVisible and kBannerSize key the canned answers given to JavaStandIn::setAnswer.
constexpr int kQuit = 16;
constexpr int kAnalytics = 43;
constexpr int kBannerVisible = 57;
constexpr int kBannerSize = 102;

class SceneBaseJavaTest : public SceneBaseTest {
protected:
    void SetUp() override {
        SceneBaseTest::SetUp();
        if (IsSkipped()) return;
        JavaStandIn::reset();
        QXUtils::setAdsDisabled(false);
        QXUtils::start();
    }
    // The void requests of one code, payloads in order.
    static std::vector<std::string> sent(int code) {
        std::vector<std::string> payloads;
        for (const StandInRequest& r : JavaStandIn::requests()) {
            if (r.form == "void" && r.code == code) payloads.push_back(r.payload);
        }
        return payloads;
    }
};

}  // namespace

TEST_F(SceneBaseJavaTest, BackKeyByScene) {
    struct Case {
        const char* name;
        int number;
        bool hideHomeButton;
        size_t quitRequests;
        size_t leaves;
    };
    const Case cases[] = {
        {"home page", PBase::kHomePage, false, 1, 0},
        {"home page, home button disabled", PBase::kHomePage, true, 0, 0},
        {"game", 3, false, 0, 1},
        {"game, home button disabled", 3, true, 0, 0},
        // The map's pop-up menu is drawn above the map's own back key, so its home item takes
        // the key: the home page, not the quit request.
        {"clinic map", PBase::kClinicMap, false, 0, 1},
    };
    // The rows share one engine scene, so both recorders are emptied first and the row's scene is
    // removed last. A scene left behind could still answer the next row's back key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JavaStandIn::reset();
        switches.clear();
        // enter() takes the number as a template argument, so the run-time number has to select
        // among three instantiations. The casts give the three unrelated types the common type the
        // conditional needs.
        PBase* base = c.number == PBase::kHomePage ? static_cast<PBase*>(enter<PBase::kHomePage>())
                      : c.number == 3             ? static_cast<PBase*>(enter<3>())
                                                  : static_cast<PBase*>(enter<PBase::kClinicMap>());
        stepFrames(1);
        if (c.hideHomeButton) base->hideBackButton();
        engine::Clock::advanceMs(1000);
        pressBack();
        stepSeconds(0.5f);
        EXPECT_EQ(sent(kQuit).size(), c.quitRequests);
        ASSERT_EQ(switches.size(), c.leaves);
        // The ASSERT above guards switches[0]. Game 3 expects {kClinicMap, nullptr, true}; the map
        // expects {kHomePage, nullptr, false}, because only a switch to the map counts as coming
        // from a game here.
        if (c.leaves) {
            const int to = c.number == PBase::kClinicMap ? PBase::kHomePage : PBase::kClinicMap;
            EXPECT_EQ(switches[0], (SceneSwitchCall{to, nullptr, to == PBase::kClinicMap}));
        }
        base->removeFromParent();
    }
}

TEST_F(SceneBaseJavaTest, PlaceholderFollowsTheBannerOnceEachWay) {
    // The size answer is in place before enter(), so it is ready for anything the scene asks while
    // it is being built.
    JavaStandIn::setAnswer(kBannerSize, "{300,50}");
    auto* base = enter<3>();
    engine::LayerColor* placeholder = base->getAdsPlaceholder();
    ASSERT_NE(placeholder, nullptr);
    const float h = placeholder->getContentSize().height;
    ASSERT_GT(h, 0);
    const engine::Rect visible = base->getVisibleRect();
    // Both targets hang on the bottom edge of the visible area: with that edge at 0 and h = 60,
    // outside is y = -5 and inside is y = 60.
    const Vec2 outside(0, visible.getMinY() - 5), inside(0, visible.getMinY() + h);
    const Vec2 bottomSaved = base->getBottomUILayer()->getSavedPosition();
    const Vec2 topSaved = base->getTopUILayer()->getSavedPosition();
    EXPECT_EQ(placeholder->getPosition(), Vec2(0, visible.getMaxY() + h + 5)) << "starts above the top";
    // Entering shows the banner at the bottom.
    EXPECT_EQ(sent(12).size(), 1u);

    JavaStandIn::setAnswer(kBannerVisible, "Y");
    stepSeconds(0.45f);
    EXPECT_EQ(placeholder->getPosition(), inside);
    EXPECT_EQ(base->getBottomUILayer()->getPosition(), bottomSaved + Vec2(0, h + 10));
    EXPECT_EQ(base->getTopUILayer()->getPosition(), topSaved);
    // A banner that stays up starts no further moves.
    stepSeconds(1.0f);
    // Positions alone would not reveal a move restarted towards the same target, so the test looks
    // for a running action under the tag.
    EXPECT_EQ(placeholder->getActionByTag(PBase::kAdsMoveTag), nullptr);
    EXPECT_EQ(base->getBottomUILayer()->getActionByTag(PBase::kAdsMoveTag), nullptr);

    JavaStandIn::setAnswer(kBannerVisible, "N");
    stepSeconds(0.45f);
    EXPECT_EQ(placeholder->getPosition(), outside);
    EXPECT_EQ(base->getBottomUILayer()->getPosition(), bottomSaved);
    base->removeFromParent();

    // Advertisements off: no placeholder, no banner.
    JavaStandIn::reset();
    // The reset above also drops the first scene's request 12, which would otherwise fail the
    // final check. Advertisements go off before enter(), since the placeholder's absence is
    // checked on a newly made scene.
    QXUtils::setAdsDisabled(true);
    auto* plain = enter<3>();
    EXPECT_EQ(plain->getAdsPlaceholder(), nullptr);
    EXPECT_TRUE(sent(12).empty());
}

// The list is compared whole, so order and absence both count: game 7 reports as free, scene 1
// adds nothing, game 3 reports as paid, then come the finish lines and last the way back. The day
// is read from the save because it is not a fixed number.
TEST_F(SceneBaseJavaTest, AnalyticsOfEnteringLeavingAndFinishing) {
    enter<7>();  // a free game
    enter<1>();  // in neither group
    auto* paid = enter<3>();
    paid->initSceneJson("game/json/infoDialog.json");
    paid->popFinish();
    ASSERT_TRUE(cardOk);
    cardOk();
    stepFrames(1);
    engine::Clock::advanceMs(1000);
    paid->onBackButtonClick(nullptr, nullptr);
    const int day = GameSaveData::getInstance()->getTimeGap();
    EXPECT_EQ(sent(kAnalytics), (std::vector<std::string>{
                                    "gameIn_free,p004_dog",
                                    "gameIn_pay,p002_poodle",
                                    "gameTime,time1",
                                    "gameDay,day" + std::to_string(day),
                                    "gameFinish_pay,p002_poodle",
                                    "gameBack_pay,p002_poodle",
                                }));
}
