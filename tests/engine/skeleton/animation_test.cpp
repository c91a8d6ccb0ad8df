#include <gtest/gtest.h>

#include <cmath>

#include "SkeletonTestUtil.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skeleton.h"

using namespace engine::skeleton;
using skeleton_test::dataPath;
using skeleton_test::readInline;

namespace {

// y of the cubic Bezier (0,0) (cx1,cy1) (cx2,cy2) (1,1) at the x given, solved by bisection.
float bezierAt(float x, float cx1, float cy1, float cx2, float cy2) {
    auto coord = [](double t, double p1, double p2) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        double mid = (lo + hi) / 2;
        (coord(mid, cx1, cx2) < x ? lo : hi) = mid;
    }
    return static_cast<float>(coord((lo + hi) / 2, cy1, cy2));
}

float poseAt(Skeleton& skeleton, const Animation& animation, float time) {
    animation.apply(skeleton, -1, time, false, nullptr);
    const Bone* b = skeleton.findBone("b");
    if (!b) ADD_FAILURE() << "no bone b";
    return b ? b->getX() : std::nanf("");
}

}  // namespace

TEST(SkeletonCurves, LinearSteppedAndBezierKeysSampledAtSetTimes) {
    auto loaded = readInline(R"({
      "bones": [ { "name": "root" }, { "name": "b", "parent": "root", "x": 1000 } ],
      "animations": { "move": { "bones": { "b": { "translate": [
        { "time": 0.5, "x": 0 },
        { "time": 1.5, "x": 100, "curve": "stepped" },
        { "time": 2.5, "x": 200, "curve": [ 0.42, 0, 0.9, 0.4 ] },
        { "time": 3.5, "x": 300 } ] } } } }
    })");
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    ASSERT_NE(loaded.data->findAnimation("move"), nullptr);
    ASSERT_NE(skeleton.findBone("b"), nullptr);
    const Animation& move = *loaded.data->findAnimation("move");
    EXPECT_FLOAT_EQ(move.getDuration(), 3.5f);

    // Before the first key the bone keeps what it had.
    skeleton.findBone("b")->setX(-7);
    EXPECT_FLOAT_EQ(poseAt(skeleton, move, 0.25f), -7);
    struct Sample {
        float time, x;
    };
    const Sample exact[] = {
        {0.5f, 1000}, {1.0f, 1050}, {1.25f, 1075},              // linear, added to the setup x
        {1.5f, 1100}, {2.0f, 1100}, {2.49f, 1100},              // stepped: held to the next key
        {2.5f, 1200}, {3.5f, 1300}, {9.0f, 1300},               // last key held
    };
    for (const Sample& s : exact) EXPECT_NEAR(poseAt(skeleton, move, s.time), s.x, 1e-3) << s.time;
    for (float percent : {0.1f, 0.3f, 0.5f, 0.7f, 0.95f}) {
        float expected = 1200 + 100 * bezierAt(percent, 0.42f, 0, 0.9f, 0.4f);
        EXPECT_NEAR(poseAt(skeleton, move, 2.5f + percent), expected, 0.5) << percent;
    }
}

TEST(SkeletonTimelines, KeysAreRelativeToTheSetupPoseAndRotationTurnsTheShortWay) {
    auto loaded = readInline(R"({
      "bones": [ { "name": "root" },
                 { "name": "b", "parent": "root", "x": 10, "rotation": 20, "scaleX": 2, "shearY": 5 } ],
      "animations": { "a": { "bones": { "b": {
        "rotate": [ { "time": 0, "angle": 150 }, { "time": 1, "angle": -170 } ],
        "translate": [ { "time": 0, "x": 5, "y": -3 } ],
        "scale": [ { "time": 0, "x": 1.5 } ],
        "shear": [ { "time": 0, "y": 10 } ] } } } }
    })");
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton skeleton(*loaded.data);
    ASSERT_NE(loaded.data->findAnimation("a"), nullptr);
    ASSERT_NE(skeleton.findBone("b"), nullptr);
    const Animation& a = *loaded.data->findAnimation("a");
    Bone& b = *skeleton.findBone("b");
    a.apply(skeleton, -1, 0, false, nullptr);
    EXPECT_FLOAT_EQ(b.getX(), 15);
    EXPECT_FLOAT_EQ(b.getY(), -3);
    EXPECT_FLOAT_EQ(b.getScaleX(), 3);
    EXPECT_FLOAT_EQ(b.getScaleY(), 1);  // a missing value is the identity
    EXPECT_FLOAT_EQ(b.getShearY(), 15);
    EXPECT_FLOAT_EQ(b.getRotation(), 170);
    // From 150 to -170 is 40 degrees forwards, not 320 back.
    a.apply(skeleton, -1, 0.5f, false, nullptr);
    EXPECT_NEAR(std::remainder(b.getRotation() - (20 + 170), 360.0f), 0, 1e-3);
    // Mixing moves part of the way from the current pose.
    b.setX(0);
    a.apply(skeleton, -1, 0.5f, false, nullptr, 0.25f);
    EXPECT_FLOAT_EQ(b.getX(), 15 * 0.25f);
}

TEST(SkeletonTimelines, SlotKeysDrawOrderAndEventsOfTheFixture) {
    auto atlas = Atlas::createFromFile(dataPath("patient.atlas"), nullptr);
    ASSERT_TRUE(atlas);
    SkeletonJson reader(*atlas);
    auto data = reader.readSkeletonDataFile(dataPath("patient.json"));
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    ASSERT_NE(data->findAnimation("aniAction"), nullptr);
    for (const char* name : {"head", "tail", "belly"}) ASSERT_NE(skeleton.findSlot(name), nullptr) << name;
    ASSERT_NE(skeleton.findBone("head"), nullptr);
    const Animation& action = *data->findAnimation("aniAction");
    Slot& head = *skeleton.findSlot("head");
    const Attachment* headSetup = head.getAttachment();
    std::vector<const Event*> events;

    action.apply(skeleton, -1, 0.3f, false, &events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->data->name, "step");
    EXPECT_EQ(events[0]->intValue, 7);
    EXPECT_FLOAT_EQ(events[0]->time, 0.2f);
    EXPECT_NEAR(head.getColor().r, 1 - 0.3f / 0.8f, 1e-5);
    EXPECT_EQ(head.getAttachment(), headSetup);
    // The head moved to the back at 0.2.
    EXPECT_EQ(skeleton.getDrawOrder()[0], &head);
    EXPECT_EQ(skeleton.getDrawOrder()[1], skeleton.findSlot("tail"));
    EXPECT_EQ(skeleton.getDrawOrder()[3], skeleton.findSlot("belly"));
    // Stepped translate key at 0.4.
    action.apply(skeleton, 0.3f, 0.5f, false, &events);
    EXPECT_FLOAT_EQ(skeleton.findBone("head")->getX(), 70);
    EXPECT_EQ(head.getAttachment(), nullptr);  // hidden by the key at 0.4

    // An attachment set by game code stays until the next key is crossed.
    head.setAttachment(headSetup);
    action.apply(skeleton, 0.5f, 0.55f, false, &events);
    EXPECT_EQ(head.getAttachment(), headSetup);
    head.setAttachment(nullptr);
    events.clear();
    action.apply(skeleton, 0.55f, 0.65f, false, &events);
    EXPECT_EQ(head.getAttachment(), headSetup);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->stringValue, "again");
    EXPECT_EQ(events[0]->intValue, 1);  // the event's own value where the key gives none
    EXPECT_EQ(skeleton.getDrawOrder()[0], skeleton.findSlot("tail"));  // back to the setup order

    // Looping: keys after the last time and from the start of the next pass are both seen.
    events.clear();
    action.apply(skeleton, 0.7f, 1.1f, true, &events);  // 1.1 wraps to 0.3
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->data->name, "step");
    events.clear();
    action.apply(skeleton, 0.7f, 0.3f, false, &events);  // moved backwards: nothing crossed
    EXPECT_TRUE(events.empty());
}
