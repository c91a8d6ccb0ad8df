// The clinic map's scene: its scroll range on narrow and wide screens, drag, spring-back and
// fling, the first-entry tour and the saved position, the rooms of the day's patients, the want
// bubble, the decorations of the gift record, and the cast and plasters of a treated animal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "MapTestSupport.h"
#include "engine/renderer/Image.h"
#include "engine/platform/FileUtils.h"
#include "screens/popups/PopReady.h"
#include "support/ScratchFolder.h"

using namespace map_test;
using engine::Vec2;
using testing_support::stepFrames;

namespace {

// Checks where the map comes to rest and what it shows on entry. The scroll tests place the
// background, drag it, and compare its x with the map's own end positions, which depend on the
// visible width. The others set the patients, the gift record or a finished game first and then
// enter, because rooms, decorations, plasters and cast are laid out from that state during the
// entry. Where one test needs several states it removes the map and enters a new one for each.
class MapSceneTest : public MapTest {
protected:
    // The patients of the next count bubbles to show, in order (a bubble counts when it appears).
    static std::vector<int> bubbleRun(P051* map, int count) {
        // Looks every 0.2 s, at most 400 times (80 s), and returns a shorter list when too few
        // bubbles appear, so callers check the size or the whole list.
        std::vector<int> run;
        int shown = 0;  // the room whose bubble is up, 0 for none
        for (int step = 0; step < 400 && static_cast<int>(run.size()) < count; ++step) {
            testing_support::stepSeconds(0.2f, 0.1f);
            int now = 0;
            for (int room = 1; room <= P051::kRooms; ++room)
                if (map->getRoomSkeleton(room, "gameWant")->isVisible()) now = room;
            // A bubble counts when the room differs from the last look. For a lone patient that
            // works because a look between two bubbles finds none and sets shown back to 0.
            if (now != 0 && now != shown) run.push_back(map->getWantGame());
            shown = now;
        }
        return run;
    }
};

TEST_F(MapSceneTest, TheScrollMarginAndRestRangeFollowTheVisibleWidth) {
    struct Case {
        int width;
        float margin, minX;
    };
    // 4:3 (1024 points visible) and 16:9 (1363).
    for (const Case& c : {Case{1024, 256, 0}, Case{1363, 86.5f, 0}}) {
        // Both margins equal half of what the visible width lacks to 1536: (1536 - 1024) / 2 = 256
        // and (1536 - 1363) / 2 = 86.5.
        SCOPED_TRACE(c.width);
        useWindow(c.width, 768);
        // Makes enterMapAt run a new scene for the changed window instead of reusing the one from
        // the previous width.
        engineScene = nullptr;
        setDay({1});
        P051* map = enterMapAt(-300);
        ASSERT_NE(map, nullptr);
        EXPECT_FLOAT_EQ(P051::scrollMarginFor(static_cast<float>(c.width)), c.margin);
        EXPECT_FLOAT_EQ(map->getScrollMargin(), c.margin);
        EXPECT_FLOAT_EQ(map->getLeftEndX(), c.minX - c.margin);
        const float width = map->getBackground()->getContentSize().width;
        // At the right end the background's right edge lies one margin beyond the visible right
        // edge, mirroring the left end.
        EXPECT_FLOAT_EQ(map->getRightEndX(), c.minX - width + c.width + c.margin);
        map->removeFromParent();
    }
}

TEST_F(MapSceneTest, ADragStopsWithTheBackgroundEdgeOnTheScreenEdgeAndSpringsBackRefusingTouchesMeanwhile) {
    setDay({1});
    P051* map = enterMapAt(-86.5f);  // the left end of the rest range
    QXLayer* background = map->getBackground();
    dragBy(300);
    // The left edge meets the visible left edge, no further.
    EXPECT_FLOAT_EQ(background->getPositionX(), 0);
    // The release in the over-scrolled margin starts the spring-back, and the map counts that as
    // scrolling on its own.
    EXPECT_TRUE(map->isAutoScrolling());
    stepFrames(3);
    // Sampled three frames into the spring-back; it must already be below 0, which shows that the
    // return is gradual and had begun before the refused drag.
    const float during = background->getPositionX();
    dragBy(-200);  // refused: the spring-back goes on
    EXPECT_TRUE(map->isAutoScrolling());
    wait(0.3f);
    EXPECT_FALSE(map->isAutoScrolling());
    EXPECT_FLOAT_EQ(background->getPositionX(), -86.5f);
    EXPECT_LT(during, 0);

    // The other end the same way.
    map->getBackground()->setPositionX(map->getRightEndX());
    dragBy(-400);
    // One margin past the right end is where the background's right edge meets the screen edge, so
    // a drag of 400 gains just 86.5.
    EXPECT_FLOAT_EQ(background->getPositionX(), map->getRightEndX() - 86.5f);
    wait(0.35f);
    EXPECT_FLOAT_EQ(background->getPositionX(), map->getRightEndX());
}

TEST_F(MapSceneTest, AQuickReleaseFlingsOnAndStopsAtTheMarkersASlowOneDoesNot) {
    // 100 points in 0.1 s: t = 0.6, a fling of 222.2; in 0.6 s: t = 1.1, none.
    EXPECT_NEAR(-P051::releaseTerm(100, 100), 222.22f, 0.01f);
    // A fling goes against the sign of the term. Multiplying the term by the drag therefore gives
    // a positive number exactly when the release would not carry on in the drag's direction, which
    // means no fling.
    EXPECT_GT(P051::releaseTerm(100, 600) * 100, 0);
    EXPECT_GT(P051::releaseTerm(-100, 501) * -100, 0) << "every touch longer than 0.5 s";

    struct Case {
        const char* name;
        float startX;
        int frames;  // the drag lasts frames / 60 s
        float endX;
    };
    // The first case ends at -900 + 100 + 222.22 = -577.78. The second lasts 36 / 60 = 0.6 s and
    // gets the drag alone. The third would reach -300 + 100 + 222.22 = -177.78 + 200 = 22.22, past
    // the limit of -86.
    const Case cases[] = {
        {"quick, inside the range", -900, 6, -900 + 100 + 222.22f},
        {"slow", -900, 36, -800},
        // The fling would bring the left marker (86 points into the background) on screen: it
        // ends with the marker on the visible left edge.
        {"quick, cut at the left marker", -300, 6, -86},
    };
    setDay({1});
    P051* map = enterMapAt(-900);
    QXLayer* background = map->getBackground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one map, so a movement left from the case before must be stopped before
        // the background is placed, or it would go on pulling it away.
        background->stopAllActions();
        background->setPositionX(c.startX);
        dragBy(100, c.frames);
        wait(0.6f);
        EXPECT_NEAR(background->getPositionX(), c.endX, 0.5f);
    }
}

TEST_F(MapSceneTest, TheFirstEntryToursToTheFarEndAndBackASavedPositionEvenZeroIsKept) {
    setDay({1, 9});  // a patient in room 1: the map starts at its left end
    P051* map = enterMap();
    QXLayer* background = map->getBackground();
    EXPECT_FLOAT_EQ(background->getPositionX(), map->getLeftEndX());
    EXPECT_EQ(plays("Narrator:girl_scene01"), 1u);
    EXPECT_TRUE(map->isAutoScrolling());
    // By now the background is at the far end of the tour, which goes past the right end by the
    // overshoot before turning back.
    wait(1.5f);
    EXPECT_NEAR(background->getPositionX(), map->getRightEndX() - P051::kTourOvershoot, 1);
    // 1.5 + 2.55 = 4.05 s, just over the 4 s of the whole tour.
    wait(2.55f);
    EXPECT_FALSE(map->isAutoScrolling());
    EXPECT_NEAR(background->getPositionX(), map->getLeftEndX(), 0.5f);
    map->removeFromParent();

    // A position of (0, 0) saved at a launch is a position like any other: no tour.
    GameSaveData::getInstance()->setIntoPos(Vec2(0, 0));
    map = enterMap();
    EXPECT_FLOAT_EQ(map->getBackground()->getPositionX(), 0);
    EXPECT_FALSE(map->isAutoScrolling());
    // Still one play from the first entry: coming in with a saved position skips the greeting
    // along with the tour.
    EXPECT_EQ(plays("Narrator:girl_scene01"), 1u);
    EXPECT_FALSE(GameSaveData::getInstance()->hasIntoPos()) << "consumed by the entry";
}

TEST_F(MapSceneTest, PatientsIdleInTheirAnimalsRoomsTheOthersStayEmpty) {
    // Two games share a room, in order: 1 and 2 belong to room 1, 11 and 12 to room 6.
    EXPECT_EQ(P051::getAniIdxByGameIdx(1), 1);
    EXPECT_EQ(P051::getAniIdxByGameIdx(2), 1);
    EXPECT_EQ(P051::getAniIdxByGameIdx(11), 6);
    EXPECT_EQ(P051::getAniIdxByGameIdx(12), 6);
    // Game 4 belongs to room 2 but is already treated, so its room must stay empty like those with
    // no patient today.
    setDay({1, 12, 4}, {MissionManager::kWaiting, MissionManager::kWaiting, MissionManager::kTreated});
    P051* map = enterMapAt(-300);
    // Room to game and idle animation. The second game of a room has its own idle, so 12 plays
    // aniIdle02 where 1 plays aniIdle01.
    const std::map<int, std::pair<int, const char*>> waiting = {{1, {1, "aniIdle01"}}, {6, {12, "aniIdle02"}}};
    for (int room = 1; room <= P051::kRooms; ++room) {
        SCOPED_TRACE(room);
        const auto it = waiting.find(room);
        EXPECT_EQ(map->getRoom(room)->isVisible(), it != waiting.end());
        if (it == waiting.end()) continue;
        // The room's tag carries the game number, which tells apart the two games a room can hold.
        EXPECT_EQ(map->getRoom(room)->getTag(), it->second.first);
        QXSkeletonAnimation* animal = map->getRoomSkeleton(room, "gameAni");
        EXPECT_EQ(playing(animal), it->second.second);
        EXPECT_TRUE(animal->getCurrent(0)->getLoop());
    }
    EXPECT_EQ(playing(layoutSkeleton(map, "ani_chuang")), "aniIdle01") << "room 2 is empty";
}

TEST_F(MapSceneTest, WithPatientsOnlyInRooms2And5TheMapStartsAtItsRightEndAndTheFirstBubbleGoesThere) {
    // Games 3 and 10 map to rooms 2 and 5.
    setDay({3, 10});
    P051* map = enterMap();
    EXPECT_TRUE(map->isStartAtRightEnd());
    EXPECT_FLOAT_EQ(map->getBackground()->getPositionX(), map->getRightEndX());
    // The bed shows its other idle when room 2 has a patient; with the room empty it plays
    // aniIdle01.
    EXPECT_EQ(playing(layoutSkeleton(map, "ani_chuang")), "aniIdle02");
    wait(4.1f);  // the tour, then the bubble at once
    const int want = map->getWantGame();
    // Either patient may be first, so the test accepts both and then checks the bubble in the room
    // of the one chosen.
    EXPECT_TRUE(want == 3 || want == 10) << want;
    EXPECT_TRUE(map->getRoomSkeleton(P051::getAniIdxByGameIdx(want), "gameWant")->isVisible());
}

TEST_F(MapSceneTest, TwoBubblesInARowNeverGoToTheSamePatientWhileOthersWaitALonePatientGetsThemAll) {
    setDay({1, 5});
    P051* map = enterMapAt(-300);
    const std::vector<int> two = bubbleRun(map, 5);
    ASSERT_EQ(two.size(), 5u);
    // With two patients this means strict turns, for example 1, 5, 1, 5, 1.
    for (size_t i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]) << i;
    map->removeFromParent();

    setDay({5});
    map = enterMapAt(-300);
    EXPECT_EQ(bubbleRun(map, 3), (std::vector<int>{5, 5, 5}));
}

TEST_F(MapSceneTest, ABubbleTappedComesBackToItsPatientAtOnceWhenTheStoryCloses) {
    setDay({1, 5});
    P051* map = enterMapAt(-300);
    int want = 0;
    for (int i = 0; i < 100 && !want; ++i) {
        wait(0.1f);
        // The patient is taken once the bubble can be seen, not merely chosen. If none shows in
        // 100 tries of 0.1 s, want stays 0 and the test stops below.
        if (map->getRoomSkeleton(P051::getAniIdxByGameIdx(map->getWantGame()), "gameWant")->isVisible())
            want = map->getWantGame();
    }
    ASSERT_NE(want, 0);
    QXLayer* room = map->getRoom(P051::getAniIdxByGameIdx(want));
    tapNode(room);
    EXPECT_EQ(map->getCurrentGame(), want);
    // The tap moves the patient from the bubble to this remembered value and clears the bubble.
    // Closing the story moves it back, so at each moment one of the two holds the game.
    EXPECT_EQ(GameSaveData::getInstance()->getPreBubbleGameIdx(), want);
    EXPECT_EQ(map->getWantGame(), 0);
    ASSERT_TRUE(waitUntil([map] { return map->getPopReady() && map->getPopReady()->areButtonsEnabled(); }));
    map->getPopReady()->close(0);
    // Two frames are far less than the usual pause between bubbles, so a bubble now is the
    // remembered one and not the next in turn.
    stepFrames(2);
    EXPECT_EQ(map->getWantGame(), want);
    EXPECT_TRUE(map->getRoomSkeleton(P051::getAniIdxByGameIdx(want), "gameWant")->isVisible());
    EXPECT_EQ(GameSaveData::getInstance()->getPreBubbleGameIdx(), 0);
}

TEST_F(MapSceneTest, DecorationsShowTheOwnedStageOfEachGroupOrItsBase) {
    struct Case {
        const char* record;
        std::set<std::string> shown;
    };
    // Names from several groups, including stages that no case owns. Each case lists exactly what
    // shows, so a name left out of its set must be hidden.
    const std::vector<std::string> watched = {"ani_penzai01", "ani_penzai02", "ani_penzai03", "zhuozi01", "zhuozi02",
                                              "zawu01",       "zawu02",       "zawu03",       "jiqi01",   "jiqi02"};
    // With no gifts the table and the sundries show their base, while the plants have none. Gift
    // 03 shows the third plant, and 05 replaces zawu01 with zawu02.
    const Case cases[] = {
        {"0", {"zhuozi01", "zawu01"}},
        {"0:01", {"ani_penzai01", "zhuozi01", "zawu01"}},
        {"0:03:05", {"ani_penzai03", "zhuozi01", "zawu02"}},
    };
    setDay({1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        StoredKeys::gotGifts.set(c.record);
        P051* map = enterMapAt(-300);
        for (const std::string& name : watched)
            EXPECT_EQ(layoutNode(map, name)->isVisible(), c.shown.count(name) == 1) << name;
        map->removeFromParent();
    }
}

TEST_F(MapSceneTest, ATreatedPoodleOrCatWearsItsSixChosenPlastersBoundToItsBones) {
    struct Case {
        int game, room;
        std::vector<int> choices;
    };
    // Choices count from 0 and the picture files from 1, so choice 8 is bangdi09.png. Repeats are
    // allowed, as in the second case.
    const Case cases[] = {{4, 2, {0, 8, 2, 3, 4, 5}}, {10, 5, {7, 1, 1, 0, 6, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        // Game 1 is left waiting so that the day does not end with this treatment.
        setDay({c.game, 1});
        // Each animal has its own list in the run state, and it must be filled before the entry
        // that dresses the animal.
        if (c.game == 4) GameSaveData::getInstance()->setP002_2Bound(c.choices);
        else GameSaveData::getInstance()->setP005_2Bound(c.choices);
        finishedGame(c.game, 1, -300);
        P051* map = enterMap();
        QXLayer* room = map->getRoom(c.room);
        auto plaster = [room](int i) { return dynamic_cast<QXSprite*>(room->getChildByName("pos_bangdi0" + std::to_string(i))); };
        EXPECT_FALSE(plaster(1)->isVisible()) << "bound 0.1 s later";
        wait(0.15f);
        std::vector<Vec2> before;
        for (int i = 1; i <= 6; ++i) {
            EXPECT_TRUE(plaster(i)->isVisible());
            char file[64];
            // The poodle's plasters come from the cat's folder too, so one path serves both cases.
            std::snprintf(file, sizeof file, "game/p005_cat_game02/bangdi/bangdi%02d.png", c.choices[i - 1] + 1);
            EXPECT_NE(plaster(i)->getSpriteFileName().find(file), std::string::npos) << plaster(i)->getSpriteFileName();
            before.push_back(worldOf(plaster(i)));
        }
        // Bound: they keep their place on the animal as it moves.
        QXSkeletonAnimation* animal = map->getRoomSkeleton(c.room, "gameAni");
        // With the animation stopped, the bones move by the shift alone; a changing pose would add
        // its own movement to the measured one.
        animal->stopAllAnimation();
        animal->setPosition(animal->getPosition() + Vec2(40, -20));
        stepFrames(1);
        for (int i = 1; i <= 6; ++i) {
            // Compares displacements, not positions, so the test need not know where on the animal
            // each plaster sits.
            const Vec2 moved = worldOf(plaster(i)) - before[i - 1];
            EXPECT_NEAR(moved.x, 40, 0.5f);
            EXPECT_NEAR(moved.y, -20, 0.5f);
        }
        map->removeFromParent();
    }
}

TEST_F(MapSceneTest, ATreatedPandaWearsItsDecoratedCastFittedToItsAreaAndBound) {
    testing_support::ScratchFolder scratch("map_cast", {});
    engine::Image picture;
    // 200 x 100 pixels of 4 bytes; the picture is wider than high, so the fit has to follow the
    // width.
    std::vector<uint8_t> pixels(200 * 100 * 4, 200);
    ASSERT_TRUE(picture.initWithRawData(pixels.data(), 200, 100, false));
    ASSERT_TRUE(picture.saveToFile(scratch.path() + "/p006_diy_foot.png", false));
    // Has to come after the save and before the entry, so that no earlier file lookup keeps the
    // new picture from being found.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    setDay({11, 1});
    finishedGame(11, 1, -300);
    P051* map = enterMap();
    QXLayer* room = map->getRoom(6);
    engine::Node* area = room->getChildByName("diyFootArea");
    QXSprite* cast = nullptr;
    // The cast is found by its picture's file name among the room's children.
    for (engine::Node* child : room->getChildren())
        if (auto* sprite = dynamic_cast<QXSprite*>(child); sprite && sprite->getSpriteFileName().find("p006_diy_foot") != std::string::npos)
            cast = sprite;
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->getLocalZOrder(), area->getLocalZOrder());
    EXPECT_EQ(cast->getPosition(), area->getPosition());
    // The width decides: 80 / 200 = 0.4 gives 80 x 40. Fitting the height, 80 / 100, would make it
    // 160 wide.
    EXPECT_FLOAT_EQ(cast->getScale(), 80.0f / 200.0f) << "shrunk into the 80 x 80 area";
    wait(0.15f);
    QXSkeletonAnimation* panda = map->getRoomSkeleton(6, "gameAni");
    // Measured after the wait, so that what follows tests the bound cast and not its first
    // placing.
    const Vec2 before = worldOf(cast);
    panda->stopAllAnimation();
    panda->setPosition(panda->getPosition() + Vec2(25, 5));
    stepFrames(1);
    EXPECT_NEAR((worldOf(cast) - before).x, 25, 0.5f);
    EXPECT_NEAR((worldOf(cast) - before).y, 5, 0.5f);
}

}  // namespace
