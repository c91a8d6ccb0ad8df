// The home page: what it hides at first, the entrance timings, the play button's one tap that
// leads to the clinic map, and the toolbar on a device without store facts.
#include <gtest/gtest.h>

#include <string>

#include "../base/SceneBaseTestSupport.h"
#include "bridge/ui/HVModalDialog.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "screens/P050.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

using engine::Vec2;
using namespace scene_base_test;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// Runs the home page on stepped time and checks what shows, plays and switches at given moments.
// enterHome puts a page into the scene, the test then steps seconds or frames and taps nodes, and
// the results are read from the skeleton tracks, the recorded sounds and the recorded scene
// switches. The steps within a test add up, so changing one wait shifts the later checks against
// the entrance and click timings.
class HomePageTest : public SceneBaseTest {
protected:
    // The home page entered and appeared (no transition: it has appeared once added).
    P050* enterHome() {
        // A scene that already runs is kept, so a test can set one up itself before entering the
        // page.
        if (!engineScene) engineScene = runEmptyScene();
        auto* home = static_cast<P050*>(P050::createSceneNode(nullptr));
        EXPECT_NE(home, nullptr);
        engineScene->addChild(home);
        return home;
    }
    // Returns the name of the animation on a track, or an empty string when the track has no entry
    // or the entry no animation, so comparing with "" checks that a track has stopped.
    static std::string playing(QXSkeletonAnimation* skeleton, int track) {
        const engine::skeleton::TrackEntry* entry = skeleton->getCurrent(track);
        return entry && entry->getAnimation() ? entry->getAnimation()->getName() : "";
    }
};

TEST_F(HomePageTest, AnimalsAndTitleComeInAfterAFifthOfASecondThePlayButtonAfterThreeSeconds) {
    P050* home = enterHome();
    QXSkeletonAnimation* panda = home->getSkeleton("ani_panda");
    QXSkeletonAnimation* parrot = home->getSkeleton("ani_parrot");
    QXSkeletonAnimation* title = home->getSkeleton("ani_title");
    QXSkeletonAnimation* button = home->getSkeleton("ani_button");
    ASSERT_TRUE(panda && parrot && title && button);
    EXPECT_FALSE(home->getHomeButton()->isVisible());
    EXPECT_TRUE(home->getHomeButton()->isEnabled()) << "the back key still asks to quit";
    EXPECT_FALSE(home->getSceneJson()->getSubNode("layer_notice")->isVisible());
    EXPECT_EQ(plays("BGM:001"), 1u);
    EXPECT_EQ(plays("Common:homepage01"), 1u);
    EXPECT_EQ(plays("Narrator:girl_tittle"), 1u);

    // The two steps bracket the 0.2 s delay: at 0.15 s the panda is still hidden, at 0.25 s both
    // animals show and play.
    stepSeconds(0.15f);
    EXPECT_FALSE(panda->isVisible());
    stepSeconds(0.1f);
    for (QXSkeletonAnimation* animal : {panda, parrot}) {
        EXPECT_TRUE(animal->isVisible());
        EXPECT_EQ(playing(animal, 1), "aniIn");
    }
    EXPECT_EQ(playing(title, 1), "aniIn");
    // The animals' entrance lasts 1.2 s, the title's 1 s: then they idle on track 0, the animals
    // with their entrance track stopped, the title over its last entrance frame.
    stepSeconds(1.3f);
    for (QXSkeletonAnimation* animal : {panda, parrot}) {
        EXPECT_EQ(playing(animal, 0), "aniIdle");
        EXPECT_TRUE(animal->getCurrent(0)->getLoop());
        // The clock stands at 0.15 + 0.1 + 1.3 = 1.55 s, past the animals' end at 0.2 + 1.2 = 1.4
        // s. An idle on track 0 alone would not prove that the entrance track was cleared.
        EXPECT_EQ(playing(animal, 1), "");
    }
    EXPECT_EQ(playing(title, 0), "aniIdle");
    EXPECT_FALSE(button->isVisible());
    // Brings the total to 3.25 s, just past the button's three seconds; it was still hidden at
    // 1.55 s.
    stepSeconds(3.25f - 1.55f);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(playing(button, 1), "aniIn");
}

TEST_F(HomePageTest, TapsBeforeTheEntranceEndAreIgnoredOneTapLeadsToTheMapAndLaterTapsDoNothing) {
    P050* home = enterHome();
    QXSkeletonAnimation* button = home->getSkeleton("ani_button");
    stepSeconds(P050::kPlayButtonDelay + 0.1f);
    tapNode(button);  // during its 0.8 s entrance
    // Now 0.6 s into the 0.8 s entrance; the next half second brings it to 1.1 s. The early tap
    // must neither sound nor be kept for later.
    stepSeconds(0.5f);
    EXPECT_EQ(plays("Common:homepage02"), 0u);
    stepSeconds(0.5f);  // entrance over
    EXPECT_EQ(playing(button, 0), "aniIdle");
    EXPECT_TRUE(switches.empty());

    // The first tap after the entrance counts: it sounds once, starts aniClick on track 1 and
    // disables the button at once, which is what stops the taps that follow.
    tapNode(button);
    EXPECT_EQ(plays("Common:homepage02"), 1u);
    EXPECT_EQ(playing(button, 1), "aniClick");
    EXPECT_FALSE(button->isEnabled());
    stepFrames(2);
    tapNode(button);
    // aniClick lasts 0.5 s, then 0.7 s to the switch.
    stepSeconds(1.1f);
    // About 1.13 s after the tap, just short of the 0.5 + 0.7 = 1.2 s to the switch. Another tap
    // here must not restart the wait, so the next 0.2 s have to bring the switch.
    EXPECT_TRUE(switches.empty());
    tapNode(button);
    stepSeconds(0.2f);
    // Comparing the whole list checks the target and the other arguments as well as the count of
    // one.
    EXPECT_EQ(switches, (std::vector<SceneSwitchCall>{{PBase::kClinicMap, nullptr, false}}));
    EXPECT_EQ(playing(button, 0), "aniIdle");
    // Two more seconds give a switch started by one of the ignored taps time to show up.
    stepSeconds(2);
    EXPECT_EQ(switches.size(), 1u);
    EXPECT_EQ(plays("Common:homepage02"), 1u);
}

TEST_F(HomePageTest, WithoutStoreFactsTheToolbarHasAllThreeButtonsAtTheirCornersAndTheMusicSwitchWorks) {
    P050* home = enterHome();
    HVToolbar* toolbar = home->getToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->getLocalZOrder(), P050::kToolbarZ);
    // Positions are measured from the visible rectangle, so the expectations hold for whatever
    // area the window shows. With anchor (1, 1) the parents button's own top right corner lies 15
    // points in from both edges.
    const engine::Rect visible = home->getVisibleRect();
    struct Expected {
        int tag;
        Vec2 position, anchor;
    } expected[] = {
        {P050::kTagParents, Vec2(visible.getMaxX() - 15, visible.getMaxY() - 15), Vec2(1, 1)},
        {P050::kTagInfo, Vec2(visible.getMinX() + 10, visible.getMinY() + 20), Vec2(0, 0)},
        {P050::kTagMusic, Vec2(visible.getMaxX() - 115, visible.getMinY() + 25), Vec2(1, 0)},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.tag);
        QXButton* button = toolbar->getButtonByTag(e.tag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), e.position);
        EXPECT_EQ(button->getAnchorPoint(), e.anchor);
    }
    // The mute setting is read first because the test does not fix its starting value; it checks
    // that one tap flips it.
    const bool muted = QXUtils::getIsBGMusicMute();
    tapNode(toolbar->getButtonByTag(P050::kTagMusic));
    EXPECT_EQ(QXUtils::getIsBGMusicMute(), !muted);
}

TEST_F(HomePageTest, TheInformationButtonOpensTheInfoDialog) {
    P050* home = enterHome();
    stepFrames(1);
    tapNode(home->getToolbar()->getButtonByTag(P050::kTagInfo));
    stepFrames(1);
    HVModalDialog* dialog = nullptr;
    // The dialog is looked for among the scene's direct children, beside the home page and not
    // inside it. The cast gives null for other nodes, and the last dialog found is kept.
    for (engine::Node* child : engineScene->getChildren()) {
        if (auto* d = dynamic_cast<HVModalDialog*>(child)) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    auto* layout = dynamic_cast<QXLayerJson*>(dialog->getContentNode());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getJsonFileName(), "game/json/infoDialog.json");
}

}  // namespace
