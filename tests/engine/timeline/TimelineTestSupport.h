#pragma once
// Timelines read from small JSON fixtures, and nodes that record what the timeline does to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"
#include "engine/timeline/ActionTimelineReader.h"
#include "engine/timeline/TimelineTargets.h"
#include "support/EngineFixture.h"

namespace timeline_test {

constexpr float kDt = 1.0f / 60.0f;

// A content object: {"Animation": {"Duration", "Speed", "Timelines"}, "AnimationList"}.
inline std::string contentJson(const std::string& timelines, int duration = 60, float speed = 1,
                               const std::string& animationList = "[]") {
    return R"({"Animation": {"Duration": )" + std::to_string(duration) + R"(, "Speed": )" + std::to_string(speed) +
           R"(, "Timelines": [)" + timelines + R"(]}, "AnimationList": )" + animationList + "}";
}

// One node timeline object.
inline std::string timelineJson(int tag, const std::string& property, const std::string& frames) {
    return R"({"ActionTag": )" + std::to_string(tag) + R"(, "Property": ")" + property + R"(", "Frames": [)" +
           frames + "]}";
}

inline engine::RefPtr<engine::ActionTimeline> readContent(const std::string& json,
                                                          const engine::ActionTimelineReader& reader = {}) {
    engine::JsonPtr doc(engine::Json_create(json.c_str()));
    EXPECT_TRUE(doc) << engine::Json_getError() << " in " << json;
    return engine::RefPtr<engine::ActionTimeline>(reader.createFromContent(doc.get()));
}

// A node with an image a texture frame can set.
class TextureProbe : public engine::Node, public engine::TimelineTextureTarget {
public:
    static TextureProbe* create() { return engine::createObject<TextureProbe>(); }
    void setTimelineTexture(const std::string& name) override { textures.push_back(name); }
    std::vector<std::string> textures;
};

// A node that plays its content with its own timeline.
class NestedProbe : public engine::Node, public engine::TimelineInnerActionTarget {
public:
    static NestedProbe* create() { return engine::createObject<NestedProbe>(); }
    engine::ActionTimeline* getInnerActionTimeline() override { return timeline.get(); }
    engine::RefPtr<engine::ActionTimeline> timeline;
};

class TimelineTest : public testing_support::EngineTest {
protected:
    // A plain node carrying the action tag in its user data, added to parent.
    static engine::Node* tagged(engine::Node* parent, int tag) {
        engine::Node* node = engine::Node::create();
        engine::ActionTimeline::setUserDataActionTag(node, tag);
        parent->addChild(node);
        return node;
    }
    static void steps(engine::ActionTimeline* timeline, int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) timeline->step(dt);
    }
};

}  // namespace timeline_test
