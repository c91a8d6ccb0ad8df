// The missing-asset report: each failed lookup of a file, a layout node, a timeline animation or a
// skeleton's animation, bone, slot, skin or event logs exactly one line with the fixed prefix,
// and the lookup still answers as before. Lookups that succeed log nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/MissingAsset.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "support/GamePack.h"
#include "support/SceneGlTest.h"
#include "PackSceneTest.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"

using namespace engine;
using testing_support::GamePackPaths;
using testing_support::NoMissingAssets;

namespace {

using MissingAssetReportTest = pack_test::PackSceneTest;

// Runs the lookup and expects exactly the one line, or none for an empty line.
template <class Lookup>
void expectReport(const std::string& line, Lookup lookup) {
    // The guard has to exist before the lookup, since take() hands back the lines logged while it
    // watches. Checks inside the lookup still test the returned value.
    NoMissingAssets guard;
    lookup();
    const std::vector<std::string> lines = guard.take();
    if (line.empty()) {
        EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines[0]);
        return;
    }
    // A fatal check here leaves only this helper, so the test goes on with its next lookup. It
    // also makes sure that lines[0] exists before it is read.
    ASSERT_EQ(lines.size(), 1u) << line;
    EXPECT_EQ(lines[0], std::string(kMissingAssetPrefix) + line);
}

// Creating a layout and reading file data both have to report an absent path, each with its usual
// empty answer: null or no bytes.
TEST_F(MissingAssetReportTest, FilesAndLayoutNodes) {
    expectReport("file \"game/json/absent.json\"", [] { EXPECT_EQ(QXLayerJson::create("game/json/absent.json"), nullptr); });
    expectReport("file \"sound/absent.mp3\"",
                 [] { EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile("sound/absent.mp3").empty()); });
    // Probing whether a file exists reports nothing.
    expectReport("", [] { EXPECT_FALSE(FileUtils::getInstance()->isFileExist("sound/absent.mp3")); });

    QXLayerJson* layout = QXLayerJson::create("game/json/p064_popup.json");
    ASSERT_NE(layout, nullptr);
    expectReport("node \"nope\" in game/json/p064_popup.json", [&] { EXPECT_EQ(layout->getSubNode("nope"), nullptr); });
    // An absent name gives the same text through the typed getter; the kind is named only when the
    // node exists but is of another kind, as with "yes" below.
    expectReport("node \"nope\" in game/json/p064_popup.json", [&] { EXPECT_EQ(layout->getSubSprite("nope"), nullptr); });
    expectReport("node of kind label \"yes\" in game/json/p064_popup.json",
                 [&] { EXPECT_EQ(layout->getSubLabel("yes"), nullptr); });
    // Asking for an index is a probe like isFileExist: -1 is the whole answer and nothing is
    // logged.
    expectReport("", [&] { EXPECT_EQ(layout->getSubNodeIndexByKey("nope"), -1); });
    // Counterpart to the failures above: the same getters with fitting names and kinds must stay
    // silent.
    expectReport("", [&] {
        EXPECT_NE(layout->getSubButton("yes"), nullptr);
        EXPECT_NE(layout->getSubSprite("yes"), nullptr);  // a button is a sprite
        EXPECT_NE(layout->getSubLabel("text"), nullptr);
    });
}

TEST_F(MissingAssetReportTest, TimelineAnimations) {
    QXLayerJson* layout = QXLayerJson::create("game/json/p021_finish.json");
    ASSERT_NE(layout, nullptr);
    scene->addChild(layout);
    expectReport("timeline animation \"nope\"", [&] { layout->playAnimation("nope", true, false, nullptr, nullptr); });
    // The same name fails a second time on the same layout and must be reported again, so a report
    // given once per name would not pass. The duration of an unknown animation is 0.
    expectReport("timeline animation \"nope\"", [&] { EXPECT_EQ(layout->getAnimationDuration("nope"), 0); });
    expectReport("", [&] { EXPECT_NE(layout->playAnimation("aniIn", true, false, nullptr, nullptr), nullptr); });
}

TEST_F(MissingAssetReportTest, SkeletonNames) {
    const std::string base = "game/skeleton/p024_gift/box";
    QXSkeletonAnimation* box = QXSkeletonAnimation::createWithFile(base);
    ASSERT_NE(box, nullptr);
    scene->addChild(box);
    // The skeleton is created from a path without extension, but the report names the .json file.
    const std::string where = " in " + base + ".json";
    expectReport("animation \"nope\"" + where, [&] { EXPECT_EQ(box->playAnimation("nope", false, 0), nullptr); });
    // Queuing an animation and merely finding one must report just like playing it, with the same
    // text.
    expectReport("animation \"nope\"" + where, [&] { EXPECT_EQ(box->addAnimation("nope", false, 1, 0), nullptr); });
    expectReport("animation \"nope\"" + where, [&] { EXPECT_EQ(box->findAnimation("nope"), nullptr); });
    expectReport("bone \"nope\"" + where, [&] { EXPECT_EQ(box->findBone("nope"), nullptr); });
    expectReport("slot \"nope\"" + where, [&] { EXPECT_EQ(box->findSlot("nope"), nullptr); });
    // setSkin answers with a bool, so failure shows as false here and not as null.
    expectReport("skin \"box09\"" + where, [&] { EXPECT_FALSE(box->setSkin("box09")); });
    expectReport("event \"nope\"" + where, [&] { EXPECT_EQ(box->getEvent("nope"), nullptr); });
    // Real names from the same skeleton show that the reports above come from the unknown names
    // and not from the lookups themselves.
    expectReport("", [&] {
        EXPECT_NE(box->playAnimation("aniOpen", false, 0), nullptr);
        EXPECT_NE(box->findBone("body"), nullptr);
        EXPECT_NE(box->findSlot("body"), nullptr);
        EXPECT_TRUE(box->setSkin("box02"));
    });
}

}  // namespace
