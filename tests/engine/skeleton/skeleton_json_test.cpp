/*
 * Reads skeleton JSON against an atlas and checks the data that comes out, or the error and log
 * line when the read is refused. The input is the patient fixture on disk, a short JSON text given
 * to a helper that builds a small atlas, or a randomly damaged copy of the fixture. Data that must
 * also be playable goes into a Skeleton and an AnimationState, which are stepped in the order
 * update, apply, updateWorldTransform. Tests that check messages create their LogCapture before
 * the read, because the messages are written during it.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "SkeletonTestUtil.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/MeshAttachment.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Skin.h"
#include "support/LogCapture.h"

using namespace engine::skeleton;
using skeleton_test::dataPath;
using skeleton_test::readInline;

namespace {

// Attachments in the data point at regions owned by the atlas, so the atlas has to live longer.
// Members are destroyed in reverse order of declaration, so keeping the atlas first means the data
// goes before it.
struct FileSkeleton {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

// Data stays null both when the atlas cannot be made and when the JSON is refused, so callers need
// to test just that one member.
FileSkeleton readPatient(AtlasTextureLoader* loader = nullptr) {
    FileSkeleton out;
    out.atlas = Atlas::createFromFile(dataPath("patient.atlas"), loader);
    if (!out.atlas) return out;
    SkeletonJson reader(*out.atlas);
    out.data = reader.readSkeletonDataFile(dataPath("patient.json"));
    return out;
}

// Drives every animation of the data on a fresh instance for a few frames.
void exercise(const SkeletonData& data) {
    Skeleton skeleton(data);
    AnimationState state(data);
    for (int i = 0; i < data.getAnimationCount(); ++i) {
        // Alternates tracks 0 and 1 and loops the even animations, so from the second animation on
        // two tracks pose the skeleton together.
        state.setAnimation(i % 2, data.getAnimation(i), i % 2 == 0);
        // 20 steps of 0.07 s make 1.4 s. That is longer than the undamaged fixture's animations
        // (1.0 s and 0.8 s), so a looping one wraps and a single pass runs beyond its end.
        for (int f = 0; f < 20; ++f) {
            // The order matters: update moves the track times on, apply turns them into bone and
            // slot values, and the world transforms computed from those are what the bounds are
            // measured with.
            state.update(0.07f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            (void)skeleton.getBounds();
        }
    }
    // Goes through the skins on the pose the animations left, so attachments of the different
    // skins are measured too.
    for (int i = 0; i < data.getSkinCount(); ++i) {
        skeleton.setSkin(data.getSkin(i));
        skeleton.updateWorldTransform();
        (void)skeleton.getBounds();
    }
}

}  // namespace

TEST(SkeletonJson, ReadsTheFixtureFile) {
    testing_support::LogCapture log;
    FileSkeleton patient = readPatient();
    ASSERT_TRUE(patient.data);
    const SkeletonData& data = *patient.data;
    EXPECT_EQ(data.getHash(), "pAt13nT");
    EXPECT_EQ(data.getVersion(), "3.4.02");
    EXPECT_FLOAT_EQ(data.getWidth(), 180);

    ASSERT_EQ(data.getBoneCount(), 5);
    const BoneData* head = data.findBone("head");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->parent, data.findBone("body"));
    EXPECT_FLOAT_EQ(head->rotation, 90);
    EXPECT_FLOAT_EQ(head->length, 30);
    const BoneData* tailBone = data.findBone("tail");
    const BoneData* bodyBone = data.findBone("body");
    ASSERT_NE(tailBone, nullptr);
    ASSERT_NE(bodyBone, nullptr);
    // Checked as a pair to show that the two inherit flags are read independently: one is off
    // while the other keeps its value.
    EXPECT_FALSE(tailBone->inheritScale);
    EXPECT_TRUE(tailBone->inheritRotation);
    EXPECT_EQ(bodyBone->color, (engine::Color4F{1, 0, 0, 1}));

    ASSERT_EQ(data.getSlotCount(), 4);
    const SlotData* headSlot = data.findSlot("head");
    const SlotData* bellySlot = data.findSlot("belly");
    const SlotData* tailSlot = data.findSlot("tail");
    ASSERT_NE(headSlot, nullptr);
    ASSERT_NE(bellySlot, nullptr);
    ASSERT_NE(tailSlot, nullptr);
    EXPECT_EQ(headSlot->bone, head);
    EXPECT_NEAR(headSlot->color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(headSlot->blendMode, BlendMode::Additive);
    EXPECT_EQ(bellySlot->blendMode, BlendMode::Multiply);
    EXPECT_EQ(tailSlot->attachmentName, "tail");

    ASSERT_EQ(data.getSkinCount(), 2);
    const Skin* defaultSkin = data.getDefaultSkin();
    ASSERT_TRUE(defaultSkin);
    const Skin* skin02 = data.findSkin("02");
    ASSERT_TRUE(skin02);
    // Attachments are keyed by slot index and name. The cast gives null for an absent attachment
    // as well as for one of another type, so the next assertion covers both.
    auto* tail = dynamic_cast<const MeshAttachment*>(defaultSkin->getAttachment(data.findSlotIndex("tail"), "tail"));
    ASSERT_TRUE(tail);
    EXPECT_TRUE(tail->isWeighted());
    EXPECT_EQ(tail->getVertexCount(), 4);
    // A weighted mesh stores an x, y pair per bone influence rather than per vertex: 6 x 2 = 12,
    // where four unweighted vertices would give 8.
    EXPECT_EQ(tail->getDeformLength(), 12);  // six bone influences
    auto* belly = dynamic_cast<const MeshAttachment*>(defaultSkin->getAttachment(data.findSlotIndex("belly"), "belly"));
    ASSERT_TRUE(belly);
    EXPECT_FALSE(belly->isWeighted());
    EXPECT_EQ(belly->getHullLength(), 8);
    EXPECT_EQ(belly->getEdges().size(), 8u);
    EXPECT_EQ(belly->getTriangles(), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    // A linked mesh takes its geometry from the parent but has a region of its own, so its
    // vertices equal the parent's while its texture coordinates differ.
    auto* linked = dynamic_cast<const MeshAttachment*>(skin02->getAttachment(data.findSlotIndex("belly"), "belly"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->getParentMesh(), belly);
    EXPECT_EQ(linked->getVertices(), belly->getVertices());
    EXPECT_EQ(linked->getRegion(), patient.atlas->findRegion("belly02"));
    EXPECT_NE(linked->getUVs(), belly->getUVs());
    // The name used for lookup and the path to the picture are separate: skin 02 keeps the name
    // head and points it at head02.
    auto* head02 = dynamic_cast<const RegionAttachment*>(skin02->getAttachment(data.findSlotIndex("head"), "head"));
    ASSERT_TRUE(head02);
    EXPECT_EQ(head02->getPath(), "head02");

    ASSERT_EQ(data.getEventCount(), 2);
    const auto* blink = data.findEvent("blink");
    const auto* step = data.findEvent("step");
    ASSERT_NE(blink, nullptr);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(blink->stringValue, "eyes");
    EXPECT_EQ(step->intValue, 0);
    ASSERT_EQ(data.getAnimationCount(), 2);
    const auto* idle = data.findAnimation("aniIdle");
    const auto* action = data.findAnimation("aniAction");
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(idle->getDuration(), 1.0f);
    EXPECT_FLOAT_EQ(action->getDuration(), 0.8f);
    EXPECT_EQ(data.findAnimation("aniRun"), nullptr);

    // Constraints at the top and inside an animation: said once for the file.
    EXPECT_EQ(log.count("constraints not supported"), 1u);
}

TEST(SkeletonJson, ScaleMultipliesLengthsAndPositions) {
    auto atlas = Atlas::createFromFile(dataPath("patient.atlas"), nullptr);
    ASSERT_TRUE(atlas);
    SkeletonJson reader(*atlas);
    // The scale has to be set before the read, since it goes into the values of the data being
    // built.
    reader.setScale(0.5f);
    auto data = reader.readSkeletonDataFile(dataPath("patient.json"));
    ASSERT_TRUE(data);
    const BoneData* body = data->findBone("body");
    const BoneData* headBone = data->findBone("head");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(headBone, nullptr);
    // With scale 0.5 the body's y goes from 50 to 25 and its length from 60 to 30. Angles are not
    // lengths, so the head's rotation stays 90.
    EXPECT_FLOAT_EQ(body->y, 25);
    EXPECT_FLOAT_EQ(body->length, 30);
    EXPECT_FLOAT_EQ(headBone->rotation, 90);
    ASSERT_NE(data->getDefaultSkin(), nullptr);
    // 3 is the index of the head slot, the last of the four.
    auto* head = dynamic_cast<const RegionAttachment*>(data->getDefaultSkin()->getAttachment(3, "head"));
    ASSERT_NE(head, nullptr);
    // The scale is worked into the width (50 becomes 25) and the attachment's own scale stays 1;
    // changing both would shrink the picture twice.
    EXPECT_FLOAT_EQ(head->getWidth(), 25);
    EXPECT_FLOAT_EQ(head->getScaleX(), 1);
}

TEST(SkeletonJson, MalformedInputIsRefusedWithALogLine) {
    // A fragment without outer braces, so that a case can add its skins or animations after it. It
    // defines one bone and one slot, which makes index 0 the sole valid index for either.
    const std::string bones = R"("bones": [ { "name": "root" } ], "slots": [ { "name": "s", "bone": "root" } ])";
    struct Case {
        std::string json;
        std::string error;  // part of the reader's error text
    };
    // The meshes have six uv numbers, so three vertices, and triangle index 3 is one too many. As
    // many vertex numbers as uv numbers means unweighted; otherwise each vertex is a bone count
    // followed by bone, x, y and weight per influence. So the 15 numbers are three vertices of one
    // influence, the first naming bone 5, while a count of 9 would need 36 numbers where 6 follow.
    // The deform key writes two values from offset 5, ending at 7 in a mesh of 6.
    const Case cases[] = {
        {"", "invalid JSON"},
        {"{ \"bones\": [ ", "invalid JSON"},
        {"[1, 2]", "not an object"},
        {R"({ "bones": [ { "name": "a", "parent": "b" } ] })", "parent bone not found: b"},
        {R"({ "bones": [ { "x": 1 } ] })", "no name"},
        {R"({ "bones": [ { "name": "root", "color": "zz" } ] })", "bad colour"},
        {R"({ "bones": [ { "name": "root" } ], "slots": [ { "name": "s", "bone": "arm" } ] })", "bone not found: arm"},
        {"{" + bones + R"(, "skins": { "default": { "other": { "r": {} } } } })", "slot not found: other"},
        {"{" + bones + R"(, "skins": { "default": { "s": { "missing": {} } } } })", "region not found"},
        {"{" + bones + R"(, "skins": { "default": { "s": { "r": { "type": "mesh", "uvs": [0, 0, 1, 1, 1, 0],
             "triangles": [0, 1, 3], "vertices": [0, 0, 1, 1, 1, 0] } } } } })", "triangle index out of range"},
        {"{" + bones + R"(, "skins": { "default": { "s": { "r": { "type": "mesh", "uvs": [0, 0, 1, 1, 1, 0],
             "triangles": [0, 1, 2], "vertices": [1, 5, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1] } } } } })",
         "bad vertex bone index"},
        {"{" + bones + R"(, "skins": { "default": { "s": { "r": { "type": "mesh", "uvs": [0, 0, 1, 1, 1, 0],
             "triangles": [0, 1, 2], "vertices": [9, 0, 0, 0, 1, 0, 0] } } } } })", "bad weighted vertex"},
        {"{" + bones + R"(, "skins": { "default": { "s": { "r": { "type": "linkedmesh", "parent": "p" } } } } })",
         "parent mesh not found: p"},
        {"{" + bones + R"(, "animations": { "a": { "bones": { "arm": { "rotate": [ { "time": 0 } ] } } } } })",
         "bone not found: arm"},
        {"{" + bones + R"(, "animations": { "a": { "bones": { "root": { "rotate": [ { "time": 1 }, { "time": 0 } ] } } } } })",
         "out of time order"},
        {"{" + bones + R"(, "animations": { "a": { "bones": { "root": { "rotate": 5 } } } } })", "keys"},
        {"{" + bones + R"(, "animations": { "a": { "events": [ { "time": 0, "name": "boom" } ] } } })",
         "event not found: boom"},
        {"{" + bones + R"(, "animations": { "a": { "drawOrder": [ { "offsets": [ { "slot": "s", "offset": 4 } ] } ] } } })",
         "bad offset"},
        {"{" + bones + R"(, "skins": { "default": { "s": { "r": { "type": "mesh", "uvs": [0, 0, 1, 1, 1, 0],
             "triangles": [0, 1, 2], "vertices": [0, 0, 1, 1, 1, 0] } } } },
             "animations": { "a": { "deform": { "default": { "s": { "r": [ { "offset": 5, "vertices": [1, 2] } ] } } } } } })",
         "out of range"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        testing_support::LogCapture log;
        // The atlas holds a region named r, so the cases using r get as far as their own fault,
        // and the name missing fails the region lookup.
        auto loaded = readInline(c.json, {"r"});
        EXPECT_EQ(loaded.data, nullptr) << c.json;
        EXPECT_NE(loaded.error.find(c.error), std::string::npos) << c.json << "\n error: " << loaded.error;
        EXPECT_TRUE(log.contains("skeleton json")) << c.json;
    }
    testing_support::LogCapture log;
    // An atlas without regions is enough here, because the read ends at the absent file before a
    // region is looked up.
    auto atlas = Atlas::createFromText(skeleton_test::atlasText({}), "", nullptr);
    SkeletonJson reader(*atlas);
    EXPECT_EQ(reader.readSkeletonDataFile(dataPath("missing.json")), nullptr);
    EXPECT_TRUE(log.contains("file not found"));
}

TEST(SkeletonJson, UnsupportedPartsAreSkippedNotFatal) {
    testing_support::LogCapture log;
    // Mixes parts the reader handles with ones it does not: region r must survive beside the
    // unsupported attachments in the same slot, and the unknown slot timeline must not cost the
    // whole file.
    auto loaded = readInline(R"({
      "bones": [ { "name": "root", "transform": "onlyTranslation" } ],
      "slots": [ { "name": "s", "bone": "root", "attachment": "r" } ],
      "skins": [ { "name": "default", "attachments": { "s": {
          "r": {}, "p": { "type": "path", "vertices": [] }, "c": { "type": "clipping" }, "pt": { "type": "point" } } } } ],
      "animations": { "a": { "slots": { "s": { "twoColor": [ { "time": 0 } ] } } } }
    })", {"r"});
    ASSERT_TRUE(loaded.data) << loaded.error;
    const Skin* skin = loaded.data->getDefaultSkin();
    ASSERT_TRUE(skin);  // the newer list form of skins
    EXPECT_TRUE(skin->getAttachment(0, "r"));
    // A skipped attachment is simply absent from the skin; no placeholder is stored under its
    // name.
    EXPECT_FALSE(skin->getAttachment(0, "p"));
    // This input states inheritance as a single transform word, which has to be translated into
    // the separate flags.
    EXPECT_FALSE(loaded.data->getBone(0)->inheritRotation);
    EXPECT_TRUE(log.contains("path attachments not supported"));
    EXPECT_TRUE(log.contains("slot timeline twoColor not supported"));
}

// Damaged files (bytes changed at random, with a fixed seed) are refused or read into data
// that can be played; never a crash or an out-of-bounds access (the suite runs under ASan).
TEST(SkeletonJson, DamagedFilesNeverCrash) {
    testing_support::LogCapture quiet;
    bool ok = false;
    const std::string json = engine::FileUtils::getInstance()->getStringFromFile(dataPath("patient.json"), &ok);
    const std::string atlasText = engine::FileUtils::getInstance()->getStringFromFile(dataPath("patient.atlas"), &ok);
    ASSERT_TRUE(ok);
    auto atlas = Atlas::createFromText(atlasText, "", nullptr);
    ASSERT_TRUE(atlas);
    // The standard fixes the output of mt19937 for a given seed, and the code uses plain
    // remainders instead of library distributions, so a failing round can be repeated on another
    // platform.
    std::mt19937 random(20240601);
    // Mostly JSON punctuation and number characters, so that many damaged texts still parse and
    // reach the checks behind the parser.
    const std::string alphabet = "{}[]:,\"-.0123456789e1x ";
    int readOk = 0;
    for (int round = 0; round < 600; ++round) {
        std::string damaged = json;
        int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            // The size is taken again for each change because an erase shortens the text. At most
            // 3 x 8 = 24 characters go, so the remainder never divides by zero for a fixture
            // longer than that.
            size_t at = random() % damaged.size();
            // One change in four removes 1 to 8 characters, and erase stops at the end of the
            // string by itself. The others overwrite one character.
            if (random() % 4 == 0) damaged.erase(at, 1 + random() % 8);
            else damaged[at] = alphabet[random() % alphabet.size()];
        }
        SkeletonJson reader(*atlas);
        auto data = reader.readSkeletonData(damaged);
        if (!data) continue;
        ++readOk;
        exercise(*data);
    }
    // Guards the test itself: if each round were refused, nothing would have been played and the
    // loop would prove little.
    EXPECT_GT(readOk, 0);
    // The second half swaps the roles: the JSON stays intact and one character of the atlas text
    // is changed.
    for (int round = 0; round < 300; ++round) {
        std::string damaged = atlasText;
        size_t at = random() % damaged.size();
        // The literal has seven characters, so the remainder by 7 never picks its terminating
        // zero.
        damaged[at] = "\n:, -9x"[random() % 7];
        auto damagedAtlas = Atlas::createFromText(damaged, "", nullptr);
        if (!damagedAtlas) continue;
        SkeletonJson reader(*damagedAtlas);
        if (auto data = reader.readSkeletonData(json)) exercise(*data);
    }
}

// Workers read skeletons while others play them: no state is shared between readers, and data
// is only read by the instances that share it.
TEST(SkeletonJsonThread, ReadAndPlayFromSeveralThreads) {
    testing_support::LogCapture quiet;
    FileSkeleton shared = readPatient();
    ASSERT_TRUE(shared.data);
    // Runs on both threads. It first reads its own copies, then plays the shared data. Results go
    // to the caller's references, a separate pair per thread, so the threads write to no common
    // variable.
    auto work = [&](std::vector<float>& trace, int& reads) {
        // Declared outside the loop so that it outlives the atlases that are given it.
        skeleton_test::RecordingTextureLoader loader;
        loader.pictures[dataPath("patient.png")] = {256, 128};
        for (int i = 0; i < 8; ++i) {
            FileSkeleton own = readPatient(&loader);
            // Good reads are counted here and compared on the main thread after the joins.
            if (own.data && own.data->getBoneCount() == 5 && own.data->getAnimationCount() == 2) ++reads;
        }
        // The changing pose and track times live in these two objects, so each thread needs its
        // own; the data beneath them is shared.
        Skeleton skeleton(*shared.data);
        skeleton.setSkin("02");
        AnimationState state(*shared.data);
        state.setAnimation(0, "aniIdle", true);
        state.setAnimation(1, "aniAction", true);
        // 120 frames of 1/60 s are 2 s: two passes of the idle and two and a half of the action,
        // so both loops wrap while the other thread works.
        for (int f = 0; f < 120; ++f) {
            state.update(1 / 60.0f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            trace.push_back(skeleton.getBounds().size.width);
        }
    };
    std::vector<float> traceA, traceB;
    int readsA = 0, readsB = 0;
    // std::thread copies its arguments, so std::ref is needed to let the worker fill these
    // variables.
    std::thread a(work, std::ref(traceA), std::ref(readsA));
    std::thread b(work, std::ref(traceB), std::ref(readsB));
    // Both joins must come before the results are read, and before the shared data goes out of
    // scope.
    a.join();
    b.join();
    EXPECT_EQ(readsA, 8);
    EXPECT_EQ(readsB, 8);
    // Exact float comparison is intended: the same steps on the same data must give the same
    // widths, and a difference would point to interference between the threads.
    EXPECT_EQ(traceA, traceB);
}

// A name repeated in one slot replaces the earlier attachment; a linked mesh replaced that way
// must not be linked afterwards (its memory is gone).
TEST(SkeletonJson, ARepeatedLinkedMeshNameKeepsTheLastOne) {
    // The two entries named r are alike except for the width, which therefore tells which one was
    // kept.
    auto loaded = readInline(R"({
      "bones": [ { "name": "root" } ],
      "slots": [ { "name": "s", "bone": "root", "attachment": "r" } ],
      "skins": { "default": { "s": {
          "m": { "type": "mesh", "uvs": [0, 0, 1, 1, 1, 0], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 1, 1, 0] },
          "r": { "type": "linkedmesh", "parent": "m", "path": "m", "width": 1 },
          "r": { "type": "linkedmesh", "parent": "m", "path": "m", "width": 2 } } } }
    })", {"m"});
    ASSERT_TRUE(loaded.data) << loaded.error;
    const SkeletonData& data = *loaded.data;
    const Skin* skin = data.getDefaultSkin();
    auto* linked = dynamic_cast<const MeshAttachment*>(skin->getAttachment(data.findSlotIndex("s"), "r"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->getWidth(), 2);
    // The linked mesh names no skin, so its parent is found in the skin and slot it belongs to
    // itself.
    EXPECT_EQ(linked->getParentMesh(), skin->getAttachment(data.findSlotIndex("s"), "m"));
}
