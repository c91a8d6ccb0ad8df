// What the home page shows and says by store, channel and device, checked against the stand-in
// bridge class.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../../base/SceneBaseTestSupport.h"
#include "bridge/java/JavaTestVm.h"
#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"
#include "screens/P050.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXSkeletonAnimation.h"

using engine::Vec2;
using namespace scene_base_test;
using testing_support::JavaStandIn;
using testing_support::StandInRequest;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

class HomePageJavaTest : public SceneBaseTest {
protected:
    void SetUp() override {
        SceneBaseTest::SetUp();
        // A skip raised in the base SetUp ends just that function, so it has to be checked here
        // before the bridge is touched.
        if (IsSkipped()) return;
        restart("", "", "");
    }
    // The bridge as after a launch on a device with these facts.
    void restart(const char* store, const char* channel, const char* device) {
        QXUtils::resetBridgeState();
        QXUtils::resetRequestCaches();
        JavaStandIn::reset();
        JavaStandIn::setAnswer(QX_ACTION_STORE_NAME, store);
        JavaStandIn::setAnswer(QX_ACTION_CHANNEL_NAME, channel);
        JavaStandIn::setAnswer(QX_ACTION_DEVICE_TYPE, device);
        QXUtils::setAdsDisabled(false);
        QXUtils::start();
    }
    P050* enterHome() {
        if (!engineScene) engineScene = runEmptyScene();
        // Takes the previous case's page out before the new one enters. In a loop this happens
        // after restart, so what the old page sends on leaving lands in the new case's record.
        engineScene->removeAllChildren();
        auto* home = static_cast<P050*>(P050::createSceneNode(nullptr));
        EXPECT_NE(home, nullptr);
        engineScene->addChild(home);
        return home;
    }
    // Payloads of the requests of form "void" with this code, in the order recorded; the size
    // tells how often it was sent.
    static std::vector<std::string> sent(int code) {
        std::vector<std::string> payloads;
        for (const StandInRequest& r : JavaStandIn::requests()) {
            if (r.form == "void" && r.code == code) payloads.push_back(r.payload);
        }
        return payloads;
    }
    // Looks up just the three known tags, so a button with another tag would go unnoticed.
    static std::set<int> toolbarTags(P050* home) {
        std::set<int> tags;
        for (int tag : {P050::kTagParents, P050::kTagInfo, P050::kTagMusic}) {
            if (home->getToolbar()->getButtonByTag(tag)) tags.insert(tag);
        }
        return tags;
    }
    // Taps the play button once it has come in and waits for the switch.
    void play(P050* home) {
        // One second after the delay leaves 0.2 s beyond the button's 0.8 s entrance, during which
        // taps are ignored. The later 1.3 s cover the 1.2 s from tap to switch.
        stepSeconds(P050::kPlayButtonDelay + 1);
        tapNode(home->getSkeleton("ani_button"));
        stepSeconds(1.3f);
    }
};

TEST_F(HomePageJavaTest, StoreAndChannelDecideTheToolbarButtons) {
    constexpr int kParents = P050::kTagParents, kInfo = P050::kTagInfo, kMusic = P050::kTagMusic;
    struct Case {
        const char* store;
        const char* channel;
        std::set<int> tags;
    } cases[] = {
        {"GOOGLE_PLAY", "", {kParents, kInfo, kMusic}},
        {"China_Telecom", "", {kMusic}},
        {"Huawei_InTouch", "", {kParents, kMusic}},
        {"VIVO", "", {kParents, kMusic}},
        {"HUAWEI_GAME", "", {kParents, kMusic}},
        {"M4399", "", {kParents, kInfo, kMusic}},
        {"GOOGLE_PLAY", "OPPO", {kParents, kMusic}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.store) + "/" + c.channel);
        restart(c.store, c.channel, "");
        // Comparing sets catches a missing button and a surplus one alike. The channel counts on
        // top of the store: GOOGLE_PLAY alone keeps all three buttons, while with channel OPPO the
        // information button goes.
        EXPECT_EQ(toolbarTags(enterHome()), c.tags);
    }
}

TEST_F(HomePageJavaTest, TheMusicSwitchSitsFurtherInOnASmallScreen) {
    struct Case {
        const char* device;
        float fromMaxX, fromMinY;
    } cases[] = {{"iPhone7,2", 160, 20}, {"Pixel 7", 115, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        restart("", "", c.device);
        P050* home = enterHome();
        QXButton* music = home->getToolbar()->getButtonByTag(P050::kTagMusic);
        ASSERT_NE(music, nullptr);
        const engine::Rect visible = home->getVisibleRect();
        // If the visible area ended at x = 1000, the switch would sit at 840 on the first device
        // and at 885 on the second.
        EXPECT_EQ(music->getPosition(), Vec2(visible.getMaxX() - c.fromMaxX, visible.getMinY() + c.fromMinY));
    }
}

TEST_F(HomePageJavaTest, ThePlayButtonShowsAnInterstitialExceptOnGooglePlay) {
    for (const char* store : {"GOOGLE_PLAY", "Amazon"}) {
        SCOPED_TRACE(store);
        restart(store, "", "");
        engine::UserDefault::getInstance()->setBoolForKey("isFirstPlay", false);  // the first play never has one
        P050* home = enterHome();
        play(home);
        EXPECT_EQ(sent(QX_ACTION_INTERSTITIAL).size(), std::string(store) == "GOOGLE_PLAY" ? 0u : 1u);
        // The switch comes for both stores, with or without the interstitial.
        EXPECT_EQ(switches.size(), 1u);
        // restart does not empty this list, so without clearing it the second store would count
        // two switches.
        switches.clear();
    }
}

TEST_F(HomePageJavaTest, AppearingShowsMoreGamesAndSignInHidesTheBannerAndLeavingUndoesThem) {
    P050* home = enterHome();
    stepFrames(1);
    EXPECT_EQ(sent(QX_ACTION_SHOW_MORE_GAME_BUTTON).size(), 1u);
    EXPECT_EQ(sent(QX_ACTION_HIDE_BANNER).size(), 1u);
    EXPECT_EQ(sent(QX_ACTION_SHOW_SIGN_IN_BUTTON).size(), 1u);
    EXPECT_TRUE(sent(QX_ACTION_HIDE_SIGN_IN_BUTTON).empty());
    play(home);
    // Sign-in is hidden by playing, while the more-games button stays until the page is removed
    // below. The page is still in the scene here, as the switch was merely recorded, so its
    // toolbar can be tapped.
    EXPECT_EQ(sent(QX_ACTION_HIDE_SIGN_IN_BUTTON).size(), 1u);

    tapNode(home->getToolbar()->getButtonByTag(P050::kTagParents));
    const std::vector<std::string> parents = sent(QX_ACTION_FOR_PARENT_DIALOG);
    ASSERT_EQ(parents.size(), 1u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // what follows the bar is left unchecked.
    EXPECT_EQ(parents[0].rfind("73819546dhk|", 0), 0u) << parents[0];

    EXPECT_TRUE(sent(QX_ACTION_HIDE_MORE_GAME_BUTTON).empty());
    home->removeFromParent();
    EXPECT_EQ(sent(QX_ACTION_HIDE_MORE_GAME_BUTTON).size(), 1u);
}

TEST_F(HomePageJavaTest, TheBackKeyAsksToQuit) {
    enterHome();
    stepFrames(1);
    engine::Clock::advanceMs(1000);
    pressBack();
    stepSeconds(0.5f);
    // The question goes out as one bridge request, and the page itself switches nowhere.
    EXPECT_EQ(sent(16).size(), 1u);
    EXPECT_TRUE(switches.empty());
}

}  // namespace
