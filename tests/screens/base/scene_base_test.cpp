// The scene base: metrics, layout, home button, music, finish, moves and zoom.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneBaseTestSupport.h"
#include "bridge/ui/HVModalDialog.h"
#include "bridge/ui/HVPopupMenu.h"
#include "bridge/ui/HVSnapshotLayerJson.h"
#include "engine/base/Clock.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "foundation/GameSaveData.h"
#include "screens/Joystick.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;
using namespace scene_base_test;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

constexpr int kGame = 3;  // the poodle's first game: a paid one with its own music

// Looks at direct children only and needs both the type and the z order to match. Null means the
// scene has no backdrop, which is the expected result on a screen that is not wide.
engine::LayerColor* whiteLayer(PBase* base) {
    for (Node* child : base->getChildren()) {
        auto* layer = dynamic_cast<engine::LayerColor*>(child);
        if (layer && child->getLocalZOrder() == PBase::kWhiteLayerZ) return layer;
    }
    return nullptr;
}

// A node's position is in its parent's space, so the parent does the conversion. The node must
// therefore have a parent.
Vec2 worldOf(const Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 0.5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

// ------------------------------------------------------------------ metrics

TEST_F(SceneBaseTest, WideScreenGetsTheCentredDesignAreaAndAWhiteBackdropExact16To9DoesNot) {
    struct Case {
        int width, height;
        bool wide;
        Rect visible;
    };
    // 1600 / 768 is about 2.08, above 16:9 (about 1.78), so the 1363-point design area is centred
    // and starts at (1600 - 1363) / 2 = 118.5. 1280 / 720 is exactly 16:9 and keeps the whole
    // window.
    const Case cases[] = {
        {1600, 768, true, Rect(118.5f, 0, 1363, 768)},
        {1280, 720, false, Rect(0, 0, 1280, 720)},  // 16:9 exactly is not above the ratio
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        useWindow(c.width, c.height);
        // enter() makes a running scene only when this pointer is null. Clearing it after
        // useWindow() gives each row a scene made for the new window instead of the previous
        // row's.
        engineScene = nullptr;
        auto* base = enter<kGame>();
        EXPECT_EQ(Common::isWideScreenDevice(), c.wide);
        EXPECT_EQ(base->getVisibleRect(), c.visible);
        engine::LayerColor* white = whiteLayer(base);
        ASSERT_EQ(white != nullptr, c.wide);
        if (white) {
            EXPECT_EQ(white->getContentSize(), engine::Size(c.width, c.height));
            EXPECT_EQ(white->getDisplayedOpacity(), 255);
        }
        // The home button's top-left corner sits 10 points inside the visible area's.
        QXSprite* home = base->getHomeButton();
        ASSERT_NE(home, nullptr);
        // The anchor (0, 1) checked below makes the position the button's top-left corner: (128.5,
        // 758) in the wide window and (10, 710) in the other. Its x follows the visible area, its
        // y the window height.
        expectNear(worldOf(home), Vec2(c.visible.getMinX() + 10, c.height - 10));
        EXPECT_EQ(home->getAnchorPoint(), Vec2(0, 1));
        base->removeFromParent();
    }
}

TEST_F(SceneBaseTest, FactoryStoresTheDataPointerAndTheMapHasAMenuInsteadOfAHomeButton) {
    int data = 0;
    // Neither scene here is added to a running scene, so these checks cover what the factory alone
    // has built. The data pointer is compared by address.
    auto* game = NumberedScene<kGame>::createSceneNode(&data);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getSceneData(), &data);
    EXPECT_NE(game->getHomeButton(), nullptr);
    EXPECT_EQ(game->getPopupMenu(), nullptr);

    auto* map = NumberedScene<PBase::kClinicMap>::createSceneNode(nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getHomeButton(), nullptr);
    ASSERT_NE(map->getPopupMenu(), nullptr);
    EXPECT_EQ(map->getPopupMenu()->getParent(), map->getTopUILayer());
    // Without the Java side the store is unknown (the rate item shows) and more games is on.
    for (int tag : {PBase::kMenuMainTag, PBase::kMenuHomeTag, PBase::kMenuMusicTag, PBase::kMenuCameraTag,
                    PBase::kMenuRateTag, PBase::kMenuMoreGameTag}) {
        EXPECT_NE(map->getPopupMenu()->getButtonByTag(tag), nullptr) << tag;
    }
}

// ------------------------------------------------------------------ layout

TEST_F(SceneBaseTest, SecondInitSceneJsonKeepsTheFirstLayout) {
    auto* base = enter<kGame>();
    base->initSceneJson("game/json/infoDialog.json");
    QXLayerJson* first = base->getSceneJson();
    ASSERT_NE(first, nullptr);
    // The second file exists in its own right, but a scene holds one layout for its lifetime here:
    // the call must neither replace the first layout nor add another beside it.
    base->initSceneJson("game/json/snapshot.json");
    EXPECT_EQ(base->getSceneJson(), first);
    EXPECT_EQ(first->getJsonFileName(), "game/json/infoDialog.json");
    int layouts = 0;
    // The comparison gives a bool, which adds 1 for each child that is a layout.
    for (Node* child : base->getChildren()) layouts += dynamic_cast<QXLayerJson*>(child) != nullptr;
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(first->getLocalZOrder(), PBase::kSceneJsonZ);
    expectNear(worldOf(first), Vec2(1363 / 2.0f, 768 / 2.0f));
}

TEST_F(SceneBaseTest, MissingLayoutIsReportedOnceAndTheSceneGoesOnWithout) {
    auto* base = enter<kGame>();
    base->initSceneJson("game/json/no_such_layout.json");
    EXPECT_EQ(base->getSceneJson(), nullptr);
    // The fixture fails a test on a missing asset, so the expected report is taken out here and
    // checked by hand. Exactly one line also shows that the failed load is not reported twice.
    const std::vector<std::string> lines = missing->take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("game/json/no_such_layout.json"), std::string::npos);
    base->popFinish();  // a finish without a layout still counts and shows the card
    // The card appears three seconds after popFinish(), so 3.1 s is just enough to see it.
    stepSeconds(3.1f);
    EXPECT_EQ(cardsShown, 1);
}

// ------------------------------------------------------------------ home button

TEST_F(SceneBaseTest, HomePressesPointFourSecondsApartLeaveOnce) {
    // The first tap sets the leaving flag at once, while the scene switch may come later. The
    // second tap lands in that gap and must add neither a switch nor a button sound, so both
    // recorders show exactly one.
    auto* base = enter<kGame>();
    stepFrames(1);
    tapNode(base->getHomeButton());
    EXPECT_TRUE(base->isLeaving());
    stepSeconds(0.4f);
    tapNode(base->getHomeButton());
    stepSeconds(1.0f);
    EXPECT_EQ(switches, (std::vector<SceneSwitchCall>{{PBase::kClinicMap, nullptr, true}}));
    EXPECT_EQ(plays("Common:button"), 1u);
}

TEST_F(SceneBaseTest, BackKeyLeavesAGameOnlyWhileItsHomeButtonIsEnabled) {
    auto* base = enter<kGame>();
    stepFrames(1);
    // Hiding also disables the button, and the back key obeys that state: the press below must
    // record no switch even after a full second.
    base->hideBackButton();
    pressBack();
    stepSeconds(1.0f);
    EXPECT_TRUE(switches.empty());
    EXPECT_FALSE(base->getHomeButton()->isVisible());

    // The handler is called directly with null arguments, so on this path it must not depend on a
    // sender. The clock then moves on a second to keep the second key press apart from the first.
    base->onBackNoClick(nullptr, nullptr);  // enables the button again
    engine::Clock::advanceMs(1000);
    pressBack();
    stepSeconds(1.0f);
    EXPECT_EQ(switches, (std::vector<SceneSwitchCall>{{PBase::kClinicMap, nullptr, true}}));
}

// ------------------------------------------------------------------ music

TEST_F(SceneBaseTest, BackgroundMusicFollowsTheSceneNumber) {
    struct Case {
        int number;
        const char* key;  // "" for none
    };
    const Case cases[] = {{1, "BGM:003"}, {2, "BGM:003"},  {3, "BGM:004"},  {4, "BGM:002"},  {5, "BGM:003"},
                          {6, "BGM:004"}, {7, "BGM:004"},  {8, "BGM:003"},  {9, "BGM:002"},  {10, "BGM:002"},
                          {11, "BGM:002"}, {12, "BGM:004"}, {16, "BGM:001"}, {17, "BGM:005"}, {13, ""}, {0, ""}};
    // Rows 13 and 0 pin the fallback: a number without music gives an empty key rather than some
    // default track.
    for (const Case& c : cases) EXPECT_EQ(PBase::bgMusicKey(c.number), c.key) << c.number;

    // What entering plays: the map's music, looping.
    enter<PBase::kClinicMap>();
    EXPECT_EQ(plays("BGM:005"), 1u);
    // plays() also returns 0 for a key that has no row, so it is the count of 1 above that proves
    // which music started.
    EXPECT_EQ(plays("BGM:004"), 0u);
}

TEST_F(SceneBaseTest, AnalyticsGroupsAndNames) {
    // The range runs past both ends of the numbers in use, so -1, 0 and 18 show that out-of-range
    // input falls in neither group. Scenes 1 and 2 are in neither group as well.
    for (int n = -1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        const bool freeGame = n == 7 || n == 8 || n == 11 || n == 12;
        const bool payGame = (n >= 3 && n <= 6) || n == 9 || n == 10;
        EXPECT_EQ(PBase::isFreeGame(n), freeGame);
        EXPECT_EQ(PBase::isPayGame(n), payGame);
    }
    // The pairs checked fit (n + 1) / 2 in whole numbers: 1 and 2 give 1, 6 gives 3, 12 gives 6.
    // The numbers 0, 13 and 17 have no name and give an empty string.
    EXPECT_EQ(PBase::gameNameId(1), "p001_rabbit");
    EXPECT_EQ(PBase::gameNameId(2), "p001_rabbit");
    EXPECT_EQ(PBase::gameNameId(6), "p003_parrot");
    EXPECT_EQ(PBase::gameNameId(12), "p006_panda");
    EXPECT_EQ(PBase::gameNameId(0), "");
    EXPECT_EQ(PBase::gameNameId(13), "");
    EXPECT_EQ(PBase::gameNameId(17), "");
}

// ------------------------------------------------------------------ finish

TEST_F(SceneBaseTest, SecondPopFinishGivesOneCardOneCallbackAndCountsOnce) {
    auto* base = enter<kGame>();
    base->initSceneJson("game/json/infoDialog.json");
    GameSaveData* save = GameSaveData::getInstance();
    const int finishedBefore = save->getFinishCount();

    base->popFinish();
    // The repeat must change nothing: the card is made, the sound played and playGameCount raised
    // by the first call alone. The card is made at once but shown later, which is why cardsMade
    // and cardsShown are checked apart.
    base->popFinish();
    EXPECT_EQ(cardsMade, (std::vector<int>{kGame}));
    EXPECT_FALSE(base->getSceneJson()->isEnabled());
    EXPECT_EQ(plays("P021:001"), 1u);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("playGameCount", 0), 1);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("playGameDay", -1), save->getTimeGap());

    // 2.9 s and then 0.2 s more put the checks on either side of the three-second delay. The
    // further 4 s would expose a second card left over from the repeated call.
    stepSeconds(2.9f);
    EXPECT_EQ(cardsShown, 0);
    stepSeconds(0.2f);
    EXPECT_EQ(cardsShown, 1);
    stepSeconds(4.0f);
    EXPECT_EQ(cardsShown, 1);

    ASSERT_TRUE(cardOk);
    // Plays and finishes are counted at different moments: playGameCount went up in popFinish(),
    // while the save's finish count and the switch to the map are checked after the card's
    // callback has run.
    cardOk();
    EXPECT_TRUE(save->getIsFinishOne());
    EXPECT_EQ(save->getFinishCount(), finishedBefore + 1);
    EXPECT_EQ(save->getPreBubbleGameIdx(), 0);
    EXPECT_EQ(switches, (std::vector<SceneSwitchCall>{{PBase::kClinicMap, nullptr, true}}));
}

TEST_F(SceneBaseTest, FinishBurstsStartAtTheVisibleAreaNotTheWindow) {
    useWindow(1600, 768);
    engineScene = nullptr;
    auto* base = enter<kGame>();
    base->initSceneJson("game/json/infoDialog.json");
    base->popFinish();
    std::vector<Vec2> starts;
    // The bursts are children of the layout, so their positions are local to it and worldOf()
    // turns them into screen points. The expected order is the child order: centre, bottom left,
    // bottom right.
    for (Node* child : base->getSceneJson()->getChildren()) {
        if (dynamic_cast<engine::ParticleSystemQuad*>(child)) starts.push_back(worldOf(child));
    }
    const Rect visible = base->getVisibleRect();
    ASSERT_EQ(starts.size(), 3u);
    // In this window the centre is 118.5 + 681.5 = 800, the same as the window's own centre. Only
    // the corners tell the two areas apart: x is 118.5 and 1481.5, not 0 and 1600.
    expectNear(starts[0], Vec2(visible.getMidX(), visible.getMidY()));
    expectNear(starts[1], Vec2(visible.getMinX(), visible.getMinY()));
    expectNear(starts[2], Vec2(visible.getMaxX(), visible.getMinY()));
    EXPECT_EQ(visible.getMinX(), 118.5f);
}

// ------------------------------------------------------------------ moves and fades

TEST_F(SceneBaseTest, MoveSoundsFollowTheirGates) {
    // A row that never plays has silentUntil at 1, so the whole second is checked as silent. A row
    // at 0 skips that check, because its sound may start with the call. Leaving silences a move in
    // but not a move out.
    struct Case {
        const char* name;
        bool moveOut;
        int soundType;
        bool leaving;
        float silentUntil;  // seconds after the call with no sound yet
        size_t plays;       // "Common:MoveIn" plays one second after the call
    };
    const Case cases[] = {
        {"move in", false, 0, false, 0, 1},
        {"move in while leaving", false, 0, true, 1, 0},
        {"move in, type 1 (no such row)", false, 1, false, 1, 0},
        {"move in, type 2 (none)", false, 2, false, 1, 0},
        {"move out while leaving, 0.4 s later", true, 0, true, 0.35f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* base = enter<kGame>();
        if (c.leaving) base->setLeaving();
        Node* item = Node::create();
        // The node starts hidden, so the visibility check at the end shows that the move itself
        // reveals it, even in the rows without a sound.
        item->setVisible(false);
        base->addChild(item);
        // The backend adds up plays over the whole test. Without clearing, the sounds of earlier
        // rows would count towards this one.
        audio.backend().clearEvents();
        if (c.moveOut) {
            base->moveOutItem(item, Vec2(0, 0), Vec2(300, 200), 0, 0.3f, nullptr, c.soundType);
        } else {
            base->moveInItem(item, Vec2(0, 0), Vec2(300, 200), 0, 0.3f, nullptr, c.soundType);
        }
        if (c.silentUntil > 0) {
            stepSeconds(c.silentUntil);
            EXPECT_EQ(plays("Common:MoveIn"), 0u);
        }
        // Brings every row to one second after the call: the move-out row waits 0.35 s and then
        // 0.65 s, which spans its sound at 0.4 s. Silent rows step 0 s here.
        stepSeconds(1.0f - c.silentUntil);
        EXPECT_EQ(plays("Common:MoveIn"), c.plays);
        // The node moves whatever the sound.
        EXPECT_TRUE(item->isVisible());
        expectNear(item->getPosition(), Vec2(300, 200));
        base->removeFromParent();
    }
}

TEST_F(SceneBaseTest, FadesEndAtFullOrNoOpacityAndRunTheirCallbacks) {
    auto* base = enter<kGame>();
    QXSprite* item = QXSprite::create("button/home.png", true);
    base->addChild(item);
    int done = 0;
    base->fadeInItem(item, 0.2f, 0.4f, [&] { ++done; }, 0);
    // Opacity drops to 0 inside the call, before the delay has passed, so the item cannot flash at
    // full strength first. The fade then ends at 0.2 + 0.4 = 0.6 s, within the 0.8 s stepped.
    EXPECT_EQ(item->getOpacity(), 0);
    stepSeconds(0.8f);
    EXPECT_EQ(item->getOpacity(), 255);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    base->fadeOutItem(item, 0, 0.4f, [&] { ++done; }, 0);
    stepSeconds(0.6f);
    // Fading out ends by hiding the node, not just by making it transparent. The counter is
    // shared, so 2 means that each fade has run its callback.
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(done, 2);
    base->fadeInItem(nullptr, 0, 0.4f, nullptr, 0);  // a null node does nothing
}

TEST_F(SceneBaseTest, TrashDropHeightFollowsItsFormula) {
    struct Case {
        float fromY, toY, height;
    };
    // At or above to.y + 100 the result equals from.y: 200, 500 and 600. Below that line it is 500
    // for this to.y, so the value jumps from 500 to 200 at the boundary. The x values stay the
    // same in all rows.
    const Case cases[] = {
        {200, 100, 200},     // from.y == to.y + 100: the formula's second branch
        {199.9f, 100, 500},  // just below it
        {0, 100, 500},
        {500, 100, 500},
        {600, 100, 600},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PBase::calcTrashDropHeight(Vec2(40, c.fromY), Vec2(70, c.toY)), c.height)
            << c.fromY << " over " << c.toY;
    }
}

TEST_F(SceneBaseTest, ResetImageScaleShrinksToTheBoxButNeverEnlarges) {
    QXSprite* big = QXSprite::create("button/home.png", true);  // 90 x 90
    big->setScale(2);
    // The ratios come from the unscaled size: 90 / 45 = 2 and 90 / 60 = 1.5. The current scale is
    // divided by the larger one, 2 / 2 = 1, not replaced by it.
    PBase::resetImageScale(big, 45, 60);
    EXPECT_FLOAT_EQ(big->getScale(), 1.0f);  // 90 / 45 = 2 is the larger ratio
    QXSprite* small = QXSprite::create("button/home.png", true);
    small->setScale(0.7f);
    // Here 90 / 200 = 0.45 and 90 / 100 = 0.9. Both are below 1, so the image already fits and its
    // scale of 0.7 stays.
    PBase::resetImageScale(small, 200, 100);
    EXPECT_FLOAT_EQ(small->getScale(), 0.7f);
}

// ------------------------------------------------------------------ zoom

TEST_F(SceneBaseTest, ZoomPutsTheMarkerAtTheVisibleCentreAtItsScale) {
    auto* base = enter<kGame>();
    QXLayer* layer = QXLayer::create();
    layer->setPosition(Vec2(30, -20));
    base->addChild(layer);
    Node* marker = Node::create();
    marker->setPosition(Vec2(1000, 200));
    marker->setScale(1.6f);
    layer->addChild(marker);
    int done = 0;
    // The marker supplies both targets: its place goes to the centre of the visible area and its
    // own scale, 1.6, becomes the layer's. Right after the call it must still be at (30 + 1000,
    // -20 + 200) = (1030, 180), so a change of anchor has to be balanced by the layer's position.
    base->layerZoomAndMove(layer, marker, 0.5f, 0.2f, [&] { ++done; }, true);
    // Nothing jumps when the anchor moves onto the marker.
    expectNear(worldOf(marker), Vec2(1030, 180));
    stepSeconds(1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.6f);
    const Rect visible = base->getVisibleRect();
    expectNear(worldOf(marker), Vec2(visible.getMidX(), visible.getMidY()));
    // The saved position keeps where the layer stood before the zoom, so it can be moved back
    // later.
    EXPECT_EQ(layer->getSavedPosition(), Vec2(30, -20));
}

TEST_F(SceneBaseTest, ZoomOntoAHiddenMarkerOnlyRunsTheCallbackOnTheNextFrame) {
    auto* base = enter<kGame>();
    QXLayer* layer = QXLayer::create();
    base->addChild(layer);
    Node* marker = Node::create();
    marker->setVisible(false);
    marker->setScale(2);
    layer->addChild(marker);
    int done = 0;
    // The marker's scale of 2 would show up in the layer if the zoom ran. The callback still
    // comes, so a caller waiting for it goes on, but never from inside the call itself: done is 0
    // until a frame has passed.
    base->layerZoomAndMove(layer, marker, 0.5f, 0, [&] { ++done; }, true);
    EXPECT_EQ(done, 0);
    stepFrames(1);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
    EXPECT_EQ(layer->getPosition(), Vec2::ZERO);
}

TEST_F(SceneBaseTest, LoadingBlackRunsItsCallbacksBetweenTheFadesAndStaysTransparent) {
    auto* base = enter<kGame>();
    std::vector<std::string> calls;
    // The two times add up to 0.2 + 0.3 = 0.5 s, so the middle callback falls between the checks
    // at 0.45 s and 0.55 s. By 0.95 s the second fade is over as well and the end callback has
    // run, once.
    base->loadingBlack(0.3f, [&] { calls.push_back("middle"); }, [&] { calls.push_back("end"); }, 0.2f);
    stepSeconds(0.45f);
    EXPECT_TRUE(calls.empty());
    stepSeconds(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"middle"}));
    stepSeconds(0.4f);
    EXPECT_EQ(calls, (std::vector<std::string>{"middle", "end"}));
    Node* cover = nullptr;
    for (Node* child : base->getChildren()) {
        // The cover is still a child after the end callback; it is found by its z order and must
        // be fully transparent so the scene shows through.
        if (child->getLocalZOrder() == PBase::kLoadingBlackZ) cover = child;
    }
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getOpacity(), 0);
}

// ------------------------------------------------------------------ next-step button

TEST_F(SceneBaseTest, NextButtonTakesAReleaseInsideOnlyOnceShown) {
    auto* base = enter<kGame>();
    QXSprite* next = base->getNextButton();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(next->isEnabled());
    // The button exists from the start, hidden and disabled. Showing it takes time, so the test
    // waits 1.5 s and asserts that it is enabled before tapping; a tap on a disabled button would
    // prove nothing.
    base->showNextButton();
    stepSeconds(1.5f);
    EXPECT_TRUE(next->isVisible());
    ASSERT_TRUE(next->isEnabled());
    tapNode(next);
    stepFrames(2);
    // The count comes from the NumberedScene override, which then passes the click on to PBase.
    // The button is disabled within two frames of the tap but takes longer to disappear, so a
    // second tap in between has no effect.
    EXPECT_EQ(base->nextClicks, 1);
    EXPECT_FALSE(next->isEnabled());
    stepSeconds(1.5f);
    EXPECT_FALSE(next->isVisible());
}

// ------------------------------------------------------------------ the map's menu

TEST_F(SceneBaseTest, RateItemIsLeftOutForTheListedStoresAndChannel) {
    struct Case {
        const char* store;
        const char* channel;
        bool shown;
    };
    // Names are compared exactly, case included: "VIVO" hides the item and "vivo" does not, and
    // likewise "OPPO" and "oppo" as the channel. "HUAWEI" as a channel is not listed, so the item
    // shows.
    const Case cases[] = {{"VIVO", "", false},         {"M4399", "", false},        {"HUAWEI_GAME", "", false},
                          {"Huawei_InTouch", "", false}, {"China_Telecom", "", false}, {"GOOGLE_PLAY", "OPPO", false},
                          {"GOOGLE_PLAY", "", true},   {"", "HUAWEI", true},        {"vivo", "oppo", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(PBase::isRateItemShown(c.store, c.channel), c.shown) << c.store << " / " << c.channel;
    }
}

TEST_F(SceneBaseTest, CameraItemTwiceWithinTwoSecondsOpensOneSnapshot) {
    auto* map = enter<PBase::kClinicMap>();
    stepFrames(1);
    Node* camera = Node::create();
    camera->setTag(PBase::kMenuCameraTag);
    map->onPopupMenuClick(camera, nullptr);
    // Moves the clock without running frames, so the second click comes 1.5 s after the first,
    // inside the two-second limit.
    engine::Clock::advanceMs(1500);
    map->onPopupMenuClick(camera, nullptr);
    int dialogs = 0;
    // The snapshot dialog is added to the running engine scene, beside the map rather than under
    // it, so that is where the search looks.
    for (Node* child : engineScene->getChildren()) dialogs += dynamic_cast<HVSnapshotLayerJson*>(child) != nullptr;
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(plays("Common:camera"), 1u);
    EXPECT_FALSE(map->getPopupMenu()->isVisible()) << "the menu stays out of the picture while it shows";
}

TEST_F(SceneBaseTest, SnapshotCloseBringsTheMenuBack) {
    auto* map = enter<PBase::kClinicMap>();
    stepFrames(1);
    map->showSnapshot(nullptr);
    EXPECT_FALSE(map->getPopupMenu()->isVisible());
    Node* close = Node::create();
    close->setName("close");
    // The handler tells the buttons apart by node name, so a bare node named "close" is enough to
    // stand for the real button.
    map->onSnapshotClick(close, nullptr);
    EXPECT_TRUE(map->getPopupMenu()->isVisible());
    EXPECT_EQ(plays("Common:close"), 1u);
}

TEST_F(SceneBaseTest, InfoDialogShowsTwoOfItsThreeItemsAndClosesFromItsCloseButton) {
    auto* map = enter<PBase::kClinicMap>();
    stepFrames(1);
    Node* rate = Node::create();
    rate->setTag(PBase::kMenuRateTag);
    map->onPopupMenuClick(rate, nullptr);
    HVModalDialog* dialog = nullptr;
    for (Node* child : engineScene->getChildren()) {
        if (auto* d = dynamic_cast<HVModalDialog*>(child)) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    // Closing removes the dialog from its parent, which may drop the last reference. This one
    // keeps the object alive, so getParent() can still be read at the end.
    engine::RefPtr<HVModalDialog> held(dialog);  // to see it leave
    auto* layout = dynamic_cast<QXLayerJson*>(dialog->getContentNode());
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(layout->getSubNode("like_us")->isVisible());
    EXPECT_TRUE(layout->getSubNode("rate_us")->isVisible());
    EXPECT_EQ(layout->getSubNode("close")->getTag(), HVToolbar::kTagBackButton);
    auto* label = layout->getSubNode("contact_us")->getChildByName<engine::Label*>("text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Contact us");
    // Gives the dialog a second to finish opening before the tap, and the 1.5 s after it let the
    // closing finish before the parent is checked.
    stepSeconds(1.0f);
    tapNode(layout->getSubNode("close"));
    stepSeconds(1.5f);
    EXPECT_EQ(dialog->getParent(), nullptr) << "closed and removed";
    EXPECT_EQ(plays("Common:close"), 1u);
}

TEST_F(SceneBaseTest, JoystickClampsItsThumbToTheRadius) {
    engineScene = runEmptyScene();
    Joystick* stick = Joystick::create(Vec2(200, 200), 100, "button/home.png", "button/next.png", false);
    ASSERT_NE(stick, nullptr);
    engineScene->addChild(stick);
    stepFrames(1);
    testing_support::TouchInjector touches;
    touches.down(0, touches.screenOfWorld(Vec2(210, 200)));
    // The thumb is 60 points right of the centre (200, 200) with a radius of 100, so the velocity
    // is 60 / 100 = 0.6 and the direction (1, 0). Velocity is thus a share of the radius, from 0
    // to 1.
    touches.move(0, touches.screenOfWorld(Vec2(260, 200)));
    stepFrames(1);
    EXPECT_NEAR(stick->getVelocity(), 0.6f, 1e-3f);
    expectNear(stick->getDirection(), Vec2(1, 0), 1e-3f);
    // 300 points up is three times the radius: the velocity stops at 1 and the thumb at 200 + 100
    // = 300. Direction still follows the finger.
    touches.move(0, touches.screenOfWorld(Vec2(200, 500)));  // far beyond the radius
    stepFrames(60);
    EXPECT_FLOAT_EQ(stick->getVelocity(), 1.0f);
    expectNear(stick->getDirection(), Vec2(0, 1), 1e-3f);
    // Relies on the thumb being the stick's last child. The same pointer is used again after the
    // release to check that it has returned to the centre.
    Node* thumb = stick->getChildren().back();
    expectNear(thumb->getPosition(), Vec2(200, 300), 0.5f);
    touches.up(0, touches.screenOfWorld(Vec2(200, 500)));
    stepFrames(60);
    EXPECT_FLOAT_EQ(stick->getVelocity(), 0.0f);
    expectNear(thumb->getPosition(), Vec2(200, 200), 0.5f);
    // A touch outside the pad is not taken unless it follows the finger.
    touches.down(1, touches.screenOfWorld(Vec2(600, 600)));
    // (600, 600) is about 566 points from the centre, far outside the pad. The move shows that a
    // touch refused on its way down is not picked up later either.
    touches.move(1, touches.screenOfWorld(Vec2(650, 600)));
    stepFrames(1);
    EXPECT_FLOAT_EQ(stick->getVelocity(), 0.0f);
    touches.up(1, touches.screenOfWorld(Vec2(650, 600)));
}
