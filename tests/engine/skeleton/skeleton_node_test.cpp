// The skeleton node: per-frame update order, time scale, listeners through the node, drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "SkeletonTestUtil.h"
#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/skeleton/SkeletonTextureLoader.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/SceneGlTest.h"

using namespace engine;
using engine::skeleton::EventType;
using skeleton_test::dataPath;
using testing_support::EngineTest;
using testing_support::LogCapture;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::SceneGlTest;
using testing_support::stepFrames;

namespace {

SkeletonAnimation* makePatient() {
    return SkeletonAnimation::createWithFile(dataPath("patient.json"), dataPath("patient.atlas"));
}

class SkeletonNodeTest : public EngineTest {};
class SkeletonNodeDrawTest : public SceneGlTest {};

}  // namespace

TEST_F(SkeletonNodeTest, UpdateAppliesTheTracksAndWorldTransformsScaledByTheNodeTimeScale) {
    Scene* scene = runEmptyScene();
    SkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->ownsSkeletonData());
    scene->addChild(node);
    ASSERT_NE(node->setAnimation(0, "aniIdle", true), nullptr);

    // A later per-frame update sees the pose of this frame: the body bone turns 10 degrees at 0.5 s,
    // carrying the head (60 along the body) with it.
    skeleton::Bone* head = node->findBone("head");
    ASSERT_NE(head, nullptr);
    ASSERT_NE(node->findBone("body"), nullptr);
    std::vector<float> seenRotation;
    Node* reader = Node::create();
    scene->addChild(reader);
    Director::getInstance()->getScheduler()->scheduleUpdateFunc(
        reader, [&](float) { seenRotation.push_back(node->findBone("body")->getWorldRotationX()); }, 1, false);

    stepFrames(30);
    ASSERT_EQ(seenRotation.size(), 30u);
    EXPECT_NEAR(seenRotation.back(), 10, 1e-2);
    EXPECT_NEAR(head->getWorldX(), 60 * std::cos(degreesToRadians(10)), 1e-2);
    EXPECT_NEAR(head->getWorldY(), 50 + 60 * std::sin(degreesToRadians(10)), 1e-2);

    // Twice as fast: back at the start of a pass after another 0.25 s.
    node->setTimeScale(2);
    stepFrames(15);
    EXPECT_NEAR(node->findBone("body")->getWorldRotationX(), 0, 1e-2);
    EXPECT_NEAR(node->getCurrent(0)->getTime(), 1.0f, 1e-3);
    Director::getInstance()->getScheduler()->unscheduleUpdate(reader);
}

TEST_F(SkeletonNodeTest, ListenersGetTrackIndexLoopCountAndEventsAndMayRemoveTheNode) {
    Scene* scene = runEmptyScene();
    SkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    scene->addChild(node);

    std::vector<std::string> seen;
    node->setStartListener([&](int track) { seen.push_back("start " + std::to_string(track)); });
    node->setCompleteListener([&](int track, int loops) {
        seen.push_back("complete " + std::to_string(track) + " " + std::to_string(loops));
    });
    node->setEventListener([&](int track, const skeleton::Event* e) {
        seen.push_back("event " + std::to_string(track) + " " + e->data->name);
    });
    skeleton::TrackEntry* entry = node->setAnimation(2, "aniIdle", true);
    ASSERT_NE(entry, nullptr);
    int entryCompletes = 0;
    bool entryDisposed = false;
    node->setTrackCompleteListener(entry, [&](int, int) { ++entryCompletes; });
    node->setTrackDisposeListener(entry, [&](int) { entryDisposed = true; });

    stepFrames(125);  // a little over two passes of the one-second idle
    std::vector<std::string> expected = {"start 2",      "event 2 blink", "complete 2 1",
                                         "event 2 blink", "complete 2 2"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(entryCompletes, 2);

    // Replacing the entry disposes it: its own listeners are told and then forgotten.
    node->setAnimation(2, "aniAction", false);
    EXPECT_TRUE(entryDisposed);
    stepFrames(60);
    EXPECT_EQ(entryCompletes, 2);

    // A complete listener that takes the node off the stage (dropping its last reference) and
    // starts another animation on it: the node lives until its update is over.
    node->setCompleteListener([node](int, int) {
        node->setAnimation(0, "aniIdle", false);
        node->removeFromParent();
    });
    node->setAnimation(1, "aniAction", false);
    stepFrames(60);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SkeletonNodeTest, UnreadableFilesAreRefusedWithALogLine) {
    struct Case {
        std::string json, atlas, logged;
    };
    const Case cases[] = {
        {dataPath("patient.json"), dataPath("missing.atlas"), "skeleton atlas cannot be read"},
        {dataPath("missing.json"), dataPath("patient.atlas"), "skeleton cannot be read"},
        {dataPath("patient.atlas"), dataPath("patient.atlas"), "skeleton cannot be read"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(SkeletonAnimation::createWithFile(c.json, c.atlas), nullptr) << c.json << " " << c.atlas;
        EXPECT_TRUE(log.contains(c.logged)) << c.json << " " << c.atlas;
    }
}

// The fixture's body region alone: a packed 60 x 80 image (from a 64 x 84 original, 2 and 1
// pixels stripped on the left and bottom) turned -90 degrees on a bone 50 above the root.
TEST_F(SkeletonNodeDrawTest, RegionAttachmentIsDrawnWhereItsBoneAndRegionPlaceIt) {
    useWindow(128, 128);
    SkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    for (const char* slot : {"tail", "belly", "head"}) ASSERT_TRUE(node->setAttachment(slot, ""));
    node->setPosition(20, 10);
    renderer().resetStats();
    drawAlone(node);
    PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "skeleton_node_region");
    EXPECT_EQ(renderer().getStats().drawCalls, 1u);

    // In node space the image covers x -11..69, y 20..80; the node stands at (20, 10).
    EXPECT_COLOR_NEAR(frame.at(49, 60), Rgba(255, 0, 0, 255), 0);
    EXPECT_COLOR_NEAR(frame.at(10, 31), Rgba(255, 0, 0, 255), 0);
    EXPECT_COLOR_NEAR(frame.at(7, 60), Rgba(0, 0, 0, 0), 0);
    EXPECT_COLOR_NEAR(frame.at(91, 60), Rgba(0, 0, 0, 0), 0);
    EXPECT_COLOR_NEAR(frame.at(49, 28), Rgba(0, 0, 0, 0), 0);
    EXPECT_COLOR_NEAR(frame.at(49, 92), Rgba(0, 0, 0, 0), 0);
    // Turned -90 degrees, the image's top-left corner (white on the page) lands top-right.
    EXPECT_COLOR_NEAR(frame.at(85, 86), Rgba(255, 255, 255, 255), 0);
    EXPECT_COLOR_NEAR(frame.at(13, 86), Rgba(255, 0, 0, 255), 0);
    EXPECT_EQ(frame.countNonTransparent(), 80u * 60u);
}

// Each page texture gets the filter and wrap of its page header (a mipmapped filter its
// in-level one: pages have no mipmaps).
TEST_F(SkeletonNodeDrawTest, PageTexturesTakeTheFilterAndWrapOfTheirPage) {
    const std::string text =
        "\npatient.png\nsize: 256,128\nformat: RGBA8888\nfilter: MipMapLinearNearest,Linear\nrepeat: none\n"
        "a\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n"
        "\npatient2.png\nsize: 128,64\nformat: RGBA4444\nfilter: Nearest,Nearest\nrepeat: xy\n"
        "b\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";
    std::unique_ptr<skeleton::Atlas> atlas = skeleton::Atlas::createFromText(
        text, std::string(CLINIC_TEST_DATA_DIR) + "/skeleton", skeleton::TextureCacheAtlasLoader::getShared());
    ASSERT_TRUE(atlas);
    Texture2D* linear = skeleton::TextureCacheAtlasLoader::getPageTexture(atlas->getPage(0));
    Texture2D* nearest = skeleton::TextureCacheAtlasLoader::getPageTexture(atlas->getPage(1));
    ASSERT_NE(linear, nullptr);
    ASSERT_NE(nearest, nullptr);
    const Texture2D::TexParams a = linear->getTexParameters(), b = nearest->getTexParameters();
    EXPECT_EQ(a.minFilter, static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(a.magFilter, static_cast<GLenum>(GL_LINEAR));
    EXPECT_EQ(a.wrapS, static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(b.minFilter, static_cast<GLenum>(GL_NEAREST));
    EXPECT_EQ(b.magFilter, static_cast<GLenum>(GL_NEAREST));
    EXPECT_EQ(b.wrapS, static_cast<GLenum>(GL_REPEAT));
    EXPECT_EQ(b.wrapT, static_cast<GLenum>(GL_REPEAT));
    GLint applied = 0;
    glBindTexture(GL_TEXTURE_2D, nearest->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &applied);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(applied, GL_NEAREST);
    // Back to the defaults for the other tests of this binary, which share the cached pictures.
    linear->setTexParameters({});
    nearest->setTexParameters({});
}

// Four half-grey yellow overlays, one per blend mode, on a half-grey green base: each mode's GL
// blend function leaves its own colour. The normal overlay shares the base's texture and blend,
// so the five attachments draw as four commands.
TEST_F(SkeletonNodeDrawTest, SlotBlendModesNodeOpacityAndOneCommandPerRun) {
    const std::string json = R"({
      "skeleton": { "spine": "3.4.02" },
      "bones": [ { "name": "root" } ],
      "slots": [
        { "name": "base", "bone": "root", "attachment": "b", "color": "808080ff" },
        { "name": "normal", "bone": "root", "attachment": "o", "color": "808080ff" },
        { "name": "additive", "bone": "root", "attachment": "o", "color": "808080ff", "blend": "additive" },
        { "name": "multiply", "bone": "root", "attachment": "o", "color": "808080ff", "blend": "multiply" },
        { "name": "screen", "bone": "root", "attachment": "o", "color": "808080ff", "blend": "screen" }
      ],
      "skins": { "default": {
        "base": { "b": { "path": "head", "x": 50, "y": 20, "width": 100, "height": 40 } },
        "normal": { "o": { "path": "tail", "x": 12.5, "y": 20, "width": 25, "height": 40 } },
        "additive": { "o": { "path": "tail", "x": 37.5, "y": 20, "width": 25, "height": 40 } },
        "multiply": { "o": { "path": "tail", "x": 62.5, "y": 20, "width": 25, "height": 40 } },
        "screen": { "o": { "path": "tail", "x": 87.5, "y": 20, "width": 25, "height": 40 } }
      } }
    })";
    const std::string jsonPath = ::testing::TempDir() + "skeleton_blend.json";
    std::ofstream(jsonPath) << json;

    useWindow(128, 128);
    SkeletonAnimation* node = SkeletonAnimation::createWithFile(jsonPath, dataPath("patient.atlas"));
    ASSERT_NE(node, nullptr);
    node->setPosition(10, 10);
    renderer().resetStats();
    drawAlone(node);
    PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "skeleton_node_blend");
    EXPECT_EQ(renderer().getStats().commands, 4u);

    // Source (128, 128, 0) over destination (0, 128, 0).
    EXPECT_COLOR_NEAR(frame.at(22, 30), Rgba(128, 128, 0, 255), 1);  // normal
    EXPECT_COLOR_NEAR(frame.at(47, 30), Rgba(128, 255, 0, 255), 1);  // additive: sum
    EXPECT_COLOR_NEAR(frame.at(72, 30), Rgba(0, 64, 0, 255), 1);     // multiply: product
    EXPECT_COLOR_NEAR(frame.at(97, 30), Rgba(128, 192, 0, 255), 1);  // screen: s + d (1 - s)
    EXPECT_COLOR_NEAR(frame.at(60, 60), Rgba(0, 0, 0, 0), 0);

    // Node opacity cascades into every vertex, premultiplied.
    node->setOpacity(128);
    ASSERT_NE(node->getSkeleton()->findSlot("normal"), nullptr);
    node->getSkeleton()->findSlot("normal")->getColor().a = 0;  // hidden slots are skipped
    drawAlone(node);
    frame = readFrame();
    EXPECT_COLOR_NEAR(frame.at(22, 30), Rgba(0, 64, 0, 128), 1);
}

TEST_F(SkeletonNodeDrawTest, NodeColourSkeletonColourAndSlotColourMultiply) {
    useWindow(128, 128);
    SkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    for (const char* slot : {"tail", "belly", "head"}) ASSERT_TRUE(node->setAttachment(slot, ""));
    node->setPosition(20, 10);
    node->setColor(Color3B(128, 255, 255));                            // halves red
    node->getSkeleton()->setColor(Color4F(1, 1, 1, 0.5f));             // halves alpha
    ASSERT_NE(node->getSkeleton()->findSlot("body"), nullptr);
    node->getSkeleton()->findSlot("body")->setColor(Color4F(0.5f, 1, 1, 1));  // halves red again
    drawAlone(node);
    // Red 255 x 0.5 x 0.5, premultiplied by alpha 0.5.
    EXPECT_COLOR_NEAR(readFrame().at(49, 60), Rgba(32, 0, 0, 128), 1);
}
