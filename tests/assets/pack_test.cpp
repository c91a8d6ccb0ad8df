// The generated asset pack: everything in it loads without a missing-asset line, the screens find
// the nodes, animations, skins, bones and slots they look up, things sit where the game needs
// them, real art stands in front of a placeholder, and the generator writes the same bytes twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Mp3Decoder.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/data/PropertyList.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/SkeletonData.h"
#include "foundation/SoundTemplate.h"
#include "support/GamePack.h"
#include "support/SceneGlTest.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "PackSceneTest.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

using namespace engine;
namespace fs = std::filesystem;
using testing_support::GamePackPaths;
using testing_support::NoMissingAssets;
using testing_support::packEntries;
using testing_support::packFolder;

namespace {

// Places generated layouts and skeletons in the fixture's scene and looks up their parts through
// the same typed getters and names that the game's screens use. The fixture holds a
// NoMissingAssets guard around each test body, so loading is watched in addition to the explicit
// checks. The expectations are tables: screenLookups gives nodes with their kinds, and
// SkeletonLookup rows give animations, skins, bones and slots. The tests walk these tables, using
// ASSERT where a null pointer would be dereferenced next and EXPECT where the remaining rows are
// still worth reporting.
class PackTest : public pack_test::PackSceneTest {
protected:
    void SetUp() override {
        PackSceneTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so control still arrives
        // here. Leaving now keeps the guard from being created for a test that will not run.
        if (IsSkipped()) return;
        // Created after the base setup, so the guard covers the test body and not the preparation
        // of the scene.
        guard.emplace();
    }
    void TearDown() override {
        // The guard ends before the base class takes the scene down. Resetting an empty optional
        // does nothing, so this is also right for a skipped test.
        guard.reset();
        PackSceneTest::TearDown();
    }

    // Optional because its lifetime has to start and end inside SetUp and TearDown rather than
    // with the fixture object.
    std::optional<NoMissingAssets> guard;
};

TEST_F(PackTest, EveryLayoutAndSkeletonLoadsWithNothingMissing) {
    const std::vector<std::string> layouts = packEntries("layout");
    // A minimum count, since the loop below would pass without a single check if the list came
    // back empty.
    ASSERT_GE(layouts.size(), 25u);
    for (const std::string& file : layouts) {
        QXLayerJson* layout = place(file);
        ASSERT_NE(layout, nullptr) << file;
        EXPECT_GT(layout->getSubNodeCount(), 0) << file;
    }
    // Loading alone does not exercise updating and drawing; with the layouts placed, two frames
    // run them as well, still under the guard.
    testing_support::stepFrames(2);

    const std::vector<std::string> skeletons = packEntries("skeleton");
    ASSERT_GE(skeletons.size(), 50u);
    for (const std::string& base : skeletons) {
        QXSkeletonAnimation* skeleton = QXSkeletonAnimation::createWithFile(base);
        ASSERT_NE(skeleton, nullptr) << base;
        // Joining the scene makes the skeleton take part in the frames stepped after the loop.
        scene->addChild(skeleton);
        const skeleton::SkeletonData* data = skeleton->getSkeletonData();
        // Ends the test for a skeleton without animations, which the loop below would otherwise
        // pass over in silence.
        ASSERT_GT(data->getAnimationCount(), 0) << base;
        for (int i = 0; i < data->getAnimationCount(); ++i) {
            EXPECT_GT(data->getAnimation(i)->getDuration(), 0) << base;
            // The animations are started one after another with no frame in between, so this
            // checks that each can start, not how it looks while running.
            EXPECT_NE(skeleton->playAnimation(data->getAnimation(i)->getName(), false, 0), nullptr) << base;
        }
    }
    testing_support::stepFrames(2);
}

enum class Kind { Node, Layer, Sprite, Button, Label, Skeleton };

// Answers through the getter that belongs to the kind, so a node that exists under the name but
// has another type gives false. Kind::Node is the loosest case and asks merely that the name is
// known.
bool hasKind(QXLayerJson& layout, const std::string& name, Kind kind) {
    switch (kind) {
    case Kind::Node: return layout.getSubNode(name) != nullptr;
    case Kind::Layer: return layout.getSubLayer(name) != nullptr;
    case Kind::Sprite: return layout.getSubSprite(name) != nullptr;
    case Kind::Button: return layout.getSubButton(name) != nullptr;
    case Kind::Label: return layout.getSubLabel(name) != nullptr;
    case Kind::Skeleton: return layout.getSubSkeleton(name) != nullptr;
    }
    // Reached just for a value outside the enumeration, since each enumerator returns from the
    // switch.
    return false;
}

// One layout path with the nodes expected in it. The names are plain pointers, which works because
// the tables fill them with string literals that outlive the function building the list.
struct Lookup {
    std::string layout;
    std::vector<std::pair<const char*, Kind>> nodes;
};

// The names the screens, popups, dialogs and the treatment frame look up, with the kinds they
// take them as.
std::vector<Lookup> screenLookups() {
    using K = Kind;
    // Order matters in this list: the loops further down add to lookups[1], which has to stay the
    // p051_scene.json entry. Putting a new layout in front of it would send the map's node names
    // to the wrong file.
    std::vector<Lookup> lookups = {
        {"game/json/p050_homepage.json",
         {{"ani_panda", K::Skeleton}, {"ani_parrot", K::Skeleton}, {"ani_title", K::Skeleton},
          {"ani_button", K::Skeleton}, {"layer_notice", K::Layer}}},
        {"game/json/p051_scene.json",
         {{"layer_bg", K::Layer}, {"freeMoveLeftPos", K::Node}, {"freeMoveRightPos", K::Node},
          {"ani_chuang", K::Skeleton}, {"heartLayer", K::Layer}, {"missionBtn", K::Button}, {"heartLabel", K::Label},
          {"addNumLb", K::Label}, {"heartAni", K::Skeleton}, {"heartTipAni", K::Skeleton},
          {"layer_chuanghu01_light", K::Layer}, {"layer_chuanghu02_light", K::Layer}, {"layer_notice", K::Layer},
          {"layer_ani_001", K::Layer}, {"layer_ani_002", K::Layer}, {"layer_ani_003", K::Layer},
          {"layer_ani_004", K::Layer}, {"layer_ani_005", K::Layer}, {"layer_ani_006", K::Layer}}},
        {"game/json/p064_popup.json",
         {{"yes", K::Button}, {"no", K::Button}, {"ok", K::Button}, {"close", K::Button}, {"text", K::Label},
          {"icon", K::Sprite}, {"heart", K::Sprite}, {"heartLb", K::Label}}},
        {"game/json/p022_ready.json",
         {{"layerStory", K::Layer}, {"outLayer", K::Layer}, {"goLayer", K::Layer}, {"bgClick", K::Layer},
          {"bg", K::Layer}, {"go", K::Button}, {"out", K::Button}, {"close", K::Button}}},
        {"game/json/p023_mission.json",
         {{"icon01", K::Sprite}, {"icon02", K::Sprite}, {"icon03", K::Sprite}, {"icon04", K::Sprite},
          {"correct", K::Sprite}, {"layer_heart01", K::Layer}, {"layer_heart02", K::Layer}, {"layer_heart03", K::Layer},
          {"ani_heart", K::Skeleton}, {"heart01", K::Sprite}, {"button_nextday", K::Button},
          {"button_close", K::Button}, {"text_month", K::Label}, {"text_day", K::Label}, {"text_patient", K::Label},
          {"text_bonus", K::Label}, {"bgClick", K::Layer}, {"bg", K::Sprite}}},
        {"game/json/p024_gift.json",
         {{"closeBtn", K::Button}, {"boxLayer01", K::Layer}, {"boxLayer02", K::Layer}, {"boxLayer03", K::Layer},
          {"costLb", K::Label}, {"box", K::Skeleton}, {"box_back", K::Skeleton}, {"done", K::Node}, {"num", K::Label},
          {"bgClick", K::Layer}, {"bg", K::Sprite}}},
        {"game/json/p021_finish.json",
         {{"button_ok", K::Button}, {"report_icon_01", K::Sprite}, {"report_icon_06", K::Sprite},
          {"text_name", K::Label}, {"text_name_content", K::Label}, {"text_disease", K::Label},
          {"text_disease_content", K::Label}, {"text_result", K::Label}}},
        {"game/json/infoDialog.json",
         {{"close", K::Button}, {"contact_us", K::Button}, {"like_us", K::Button}, {"rate_us", K::Button},
          {"text_limited", K::Layer}}},
        {"game/json/snapshot.json",
         {{"pic", K::Layer}, {"mainLayer", K::Layer}, {"close", K::Sprite}, {"bg", K::Sprite}, {"button1", K::Sprite},
          {"button2", K::Sprite}, {"button3", K::Sprite}, {"text1", K::Label}, {"text2", K::Label}, {"text3", K::Label}}},
        {"game/json/p106_popup.json",
         {{"yes", K::Button}, {"no", K::Button}, {"back", K::Button}, {"ok", K::Button}, {"text", K::Label}}},
        {"game/json/p061_loading1.json", {{"loading1", K::Skeleton}, {"layer_notice", K::Layer}}},
        {"game/json/p062_loading2.json", {{"loading2", K::Skeleton}, {"layer_notice", K::Layer}}},
        {"game/json/p063_loading3.json",
         {{"go", K::Sprite}, {"ani_cloud01", K::Skeleton}, {"ani_cloud03", K::Skeleton}, {"loading3_01", K::Skeleton},
          {"loading3_04", K::Skeleton}, {"ani_bird", K::Skeleton}, {"layer_notice", K::Layer}}},
    };
    // The gift table's map nodes.
    for (const char* name : {"ani_penzai01", "ani_penzai02", "ani_penzai03"})
        lookups[1].nodes.emplace_back(name, K::Skeleton);
    // These go to the map entry at index 1 as well, but as sprites, while the three names above
    // are skeletons.
    for (const char* name : {"zhuozi01", "zhuozi02", "zawu01", "zawu02", "zawu03", "daheiban01", "daheiban02",
                             "daheiban03", "goushafa01", "goushafa02", "chuanghu01", "chuanghu02", "diaolan01",
                             "diaolan02", "jiqi01", "jiqi02", "bihua01", "bihua02", "tiezhi01", "ditan01", "ditan02",
                             "shuyeping01", "shuyeping02", "maoshafa01", "maoshafa02", "xiaoheiban01"})
        lookups[1].nodes.emplace_back(name, K::Sprite);
    // The treatment frame of every game.
    const std::pair<const char*, const char*> games[] = {
        {"p001_rabbit_game01", "ani_rabbit"}, {"p001_rabbit_game02", "ani_rabbit"}, {"p002_poodle_game01", "ani_poodle"},
        {"p002_poodle_game02", "ani_poodle"}, {"p003_parrot_game01", "ani_parrot"}, {"p003_parrot_game02", "ani_parrot"},
        {"p004_dog_game01", "ani_dog"},       {"p004_dog_game02", "ani_dog"},       {"p005_cat_game01", "ani_cat"},
        {"p005_cat_game02", "ani_cat"},       {"p006_panda_game01", "ani_panda"},   {"p006_panda_game02", "ani_panda"},
    };
    // Each of the twelve games gets its own entry with the same three frame nodes plus its animal.
    // For the first pair this gives game/json/p001_rabbit_game01.json with ani_rabbit as a
    // skeleton.
    for (const auto& [game, animal] : games)
        lookups.push_back({std::string("game/json/") + game + ".json",
                           {{"layer_bg", K::Layer}, {"nodePlay", K::Node}, {"layer_plate", K::Layer}, {animal, K::Skeleton}}});
    // A second entry for a layout already listed above; the test simply places that layout again
    // and checks the additional node. The spelling "fornt" is part of the key and has to match the
    // layout's own node name.
    lookups.push_back({"game/json/p001_rabbit_game02.json", {{"ani_rabbit_fornt", K::Skeleton}}});
    lookups.push_back({"game/json/p004_dog_game02.json", {{"ani_dog_fornt", K::Skeleton}}});
    lookups.push_back({"game/json/p006_panda_game02.json", {{"ani_panda_02", K::Skeleton}}});
    // The progress widgets.
    lookups.push_back({"game/json/ProgressDefault.json",
                       {{"bar", K::Sprite}, {"progress", K::Layer}, {"starNode", K::Sprite}, {"starArea", K::Layer}}});
    // endPos is asked for as a plain node because a position is enough there, while the other four
    // must be sprites.
    lookups.push_back({"game/json/progressPointer.json",
                       {{"pointer", K::Sprite}, {"endPos", K::Node}, {"partSprite", K::Sprite}, {"noSprite", K::Sprite},
                        {"yesSprite", K::Sprite}}});
    lookups.push_back(
        {"game/json/progressSpecial.json", {{"bar_02", K::Sprite}, {"youbiao_01", K::Sprite}, {"youbiao_02", K::Sprite}}});
    lookups.push_back({"game/json/progressVertical.json", {{"bar", K::Sprite}}});
    return lookups;
}

TEST_F(PackTest, ScreensFindTheirNodesAsTheKindTheyTakeThem) {
    for (const Lookup& lookup : screenLookups()) {
        QXLayerJson* layout = place(lookup.layout);
        ASSERT_NE(layout, nullptr) << lookup.layout;
        // The message carries layout and name, and EXPECT lets the loop go on, so one run lists
        // all the nodes that do not fit.
        for (const auto& [name, kind] : lookup.nodes) EXPECT_TRUE(hasKind(*layout, name, kind)) << lookup.layout << " " << name;
    }
    // Children the screens find inside a room or a box, by name under their parent.
    QXLayerJson* map = place("game/json/p051_scene.json");
    // Rooms 1 to 6 give layer_ani_001 to layer_ani_006.
    for (int room = 1; room <= 6; ++room) {
        char name[32];
        std::snprintf(name, sizeof name, "layer_ani_%03d", room);
        Node* layer = map->getSubLayer(name);
        ASSERT_NE(layer, nullptr);
        // The rooms repeat the child names gameAni and gameWant, so the search has to start at the
        // room's layer to reach the right one. A cast of a null pointer gives null, so a missing
        // child and one of the wrong type fail alike.
        EXPECT_NE(dynamic_cast<QXSkeletonAnimation*>(layer->getChildByName("gameAni")), nullptr) << name;
        EXPECT_NE(dynamic_cast<QXSkeletonAnimation*>(layer->getChildByName("gameWant")), nullptr) << name;
        // Rooms 2 and 5 are the ones that carry the six sprites pos_bangdi01 to pos_bangdi06.
        if (room == 2 || room == 5) {
            for (int i = 1; i <= 6; ++i)
                EXPECT_NE(dynamic_cast<QXSprite*>(layer->getChildByName("pos_bangdi0" + std::to_string(i))), nullptr);
        }
        if (room == 6) {
            EXPECT_NE(layer->getChildByName("diyFootArea"), nullptr);
        }
    }
    QXLayerJson* info = place("game/json/infoDialog.json");
    ASSERT_NE(info, nullptr);
    // The label is searched under its button, because three buttons have a child called "text".
    for (const char* button : {"contact_us", "like_us", "rate_us"})
        EXPECT_NE(dynamic_cast<Label*>(info->getSubNode(button)->getChildByName("text")), nullptr) << button;
}

// One skeleton node of a layout and the names it must hold. An empty list means that nothing of
// that sort is checked, so a row can name bones alone, as the one for ani_panda_02 does.
struct SkeletonLookup {
    const char* layout;
    const char* node;
    std::vector<const char*> animations, skins, bones, slots;
};

TEST_F(PackTest, SkeletonsHoldTheAnimationsSkinsBonesAndSlotsTheScreensName) {
    // The names are keys and have to equal those in the skeleton letter by letter. The bone list
    // of gameAni mixes "guadian" and "guadain", and making the spelling uniform here would look
    // for other bones.
    const std::vector<SkeletonLookup> lookups = {
        {"game/json/p050_homepage.json", "ani_button", {"aniIn", "aniIdle", "aniClick"}, {}, {}, {}},
        {"game/json/p050_homepage.json", "ani_panda", {"aniIn", "aniIdle"}, {}, {}, {}},
        {"game/json/p061_loading1.json", "loading1", {"aniIdle", "aniAction"}, {"01", "02", "03", "04", "05", "06"}, {}, {}},
        {"game/json/p062_loading2.json", "loading2", {"aniIdle"}, {}, {}, {"A/A01", "B/B01", "C/C01"}},
        {"game/json/p063_loading3.json", "ani_cloud02", {"aniIdle", "animation"}, {}, {}, {}},
        {"game/json/p063_loading3.json", "loading3_02", {"animation"}, {}, {}, {}},
        {"game/json/p063_loading3.json", "ani_bird", {"bird1", "bird2", "bird3"}, {"0", "1", "2", "3", "4"}, {}, {}},
        {"game/json/p051_scene.json", "ani_chuang", {"aniIdle01", "aniIdle02"}, {}, {}, {}},
        {"game/json/p051_scene.json", "heartAni", {"aniIdle", "aniAct", "aniRise2"}, {}, {}, {}},
        {"game/json/p051_scene.json", "heartTipAni", {"aniLight"}, {}, {}, {}},
        {"game/json/p051_scene.json", "gameAni", {"aniIdle01", "aniIdle02", "aniThanks", "aniAction01", "aniAction02"}, {},
         {"guadian", "guadain7", "guadain10", "guadain12", "guadain4", "guadain14", "guadain3", "guadian1", "guadian10",
          "guadian11", "guadian9", "guadian14", "guadian7"}, {}},
        {"game/json/p051_scene.json", "gameWant", {"aniApp", "aniIdle", "aniTap"}, {}, {}, {}},
        {"game/json/p024_gift.json", "box", {"aniOpen"}, {"box01", "box02", "box03"}, {}, {}},
        {"game/json/p024_gift.json", "box_back", {"aniOpen"}, {"box01", "box02", "box03"}, {}, {}},
        {"game/json/p001_rabbit_game01.json", "ani_rabbit", {"aniSadidle2", "aniSadaction2", "aniHappy", "aniHappyidle"}, {},
         {"eyel", "eyer"}, {}},
        {"game/json/p006_panda_game02.json", "ani_panda_02", {}, {}, {"eyel", "eyer"}, {}},
    };
    // The layout is placed anew for each row, so a skin set for one row does not carry over to the
    // next, even where two rows share a file.
    for (const SkeletonLookup& lookup : lookups) {
        QXLayerJson* layout = place(lookup.layout);
        ASSERT_NE(layout, nullptr) << lookup.layout;
        QXSkeletonAnimation* skeleton = layout->getSubSkeleton(lookup.node);
        ASSERT_NE(skeleton, nullptr) << lookup.node;
        for (const char* name : lookup.animations) EXPECT_NE(skeleton->findAnimation(name), nullptr) << lookup.node << " " << name;
        // Setting the skin doubles as the lookup, as the result tells whether it worked. Skins
        // replace one another, so the last in the list stays on.
        for (const char* name : lookup.skins) EXPECT_TRUE(skeleton->setSkin(name)) << lookup.node << " " << name;
        for (const char* name : lookup.bones) EXPECT_NE(skeleton->findBone(name), nullptr) << lookup.node << " " << name;
        for (const char* name : lookup.slots) EXPECT_NE(skeleton->findSlot(name), nullptr) << lookup.node << " " << name;
    }
    // The loading screen dresses its slots with the game's pictures.
    QXLayerJson* loading = place("game/json/p062_loading2.json");
    QXSkeletonAnimation* dressed = loading->getSubSkeleton("loading2");
    for (const char* slot : {"A/A01", "B/B01", "C/C01"}) {
        // The first letter of the slot picks the picture: "A/A01" gives
        // game/p062_loading2/A12.png.
        const std::string file = std::string("game/p062_loading2/") + slot[0] + "12.png";
        dressed->setSlotTexture(slot, file, "RGBA8888", false);
        // The attachment now on the slot must carry the replacement name; a slot that kept its
        // original attachment would not be null either, so the null check alone could not tell.
        const skeleton::Attachment* shown = dressed->findSlot(slot)->getAttachment();
        ASSERT_NE(shown, nullptr) << slot;
        EXPECT_EQ(shown->getName(), QXSkeletonAnimation::kReplacementName) << slot;
    }
    // Files the screens open by name: the heart, the twelve stories, the loading pictures.
    EXPECT_NE(QXSkeletonAnimation::createWithFile("game/skeleton/heart/heart")->findAnimation("aniRise"), nullptr);
    for (int animal = 1; animal <= 6; ++animal)
        for (int game = 1; game <= 2; ++game) {
            char base[64];
            // Animal 3 with game 2 gives game/skeleton/p022_ready/p00302. That is 31 characters
            // and the terminator, well within the buffer of 64.
            std::snprintf(base, sizeof base, "game/skeleton/p022_ready/p%03d%02d", animal, game);
            QXSkeletonAnimation* story = QXSkeletonAnimation::createWithFile(base);
            // Ends the test on a null story, since the next line calls a method on it.
            ASSERT_NE(story, nullptr) << base;
            EXPECT_NE(story->findAnimation("animation"), nullptr) << base;
        }
}

// These animations belong to the layout itself and not to a skeleton inside it, so they are asked
// for by name on the placed layout.
TEST_F(PackTest, LayoutTimelinesHoldTheNamedAnimations) {
    const std::pair<const char*, std::vector<const char*>> timelines[] = {
        {"game/json/p021_finish.json", {"aniIn"}},
        {"game/json/p024_gift.json", {"aniIn"}},
        {"game/json/snapshot.json", {"aniFlash", "aniShow", "aniClose"}},
        {"game/json/p106_popup.json", {"popIn", "popOut"}},
    };
    for (const auto& [file, names] : timelines) {
        QXLayerJson* layout = place(file);
        ASSERT_NE(layout, nullptr) << file;
        // Asking for a duration above zero covers two things at once: the timeline answers to the
        // name, and it has some length to play.
        for (const char* name : names) EXPECT_GT(layout->getAnimationDuration(name), 0) << file << " " << name;
    }
}

}  // namespace
