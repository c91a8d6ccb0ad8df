#pragma once
// A private action manager stepped with a fixed dt, nodes that run on it, and probes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace actions_test {

constexpr float kDt = 1.0f / 60.0f;

// A node that counts the live instances of its kind.
class ProbeNode : public engine::Node {
public:
    static inline int alive = 0;
    static ProbeNode* create() { return engine::createObject<ProbeNode>(); }
    ProbeNode() { ++alive; }
    ~ProbeNode() override { --alive; }
};

// Records what the action system does to it.
class RecordingAction : public engine::ActionInterval {
public:
    static RecordingAction* create(float duration) { return engine::createObject<RecordingAction>(duration); }
    bool init(float duration) { return initWithDuration(duration); }
    RecordingAction* clone() const override { return create(_duration); }
    RecordingAction* reverse() const override { return create(_duration); }
    void startWithTarget(engine::Node* target) override {
        ActionInterval::startWithTarget(target);
        ++starts;
    }
    void stop() override {
        ++stops;
        ActionInterval::stop();
    }
    void update(float t) override { updates.push_back(t); }

    int starts = 0;
    int stops = 0;
    std::vector<float> updates;
};

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        drain();
        manager = new engine::ActionManager();
    }
    void TearDown() override {
        manager->removeAllActions();  // targets and the manager hold each other while actions run
        nodes.clear();
        drain();
        manager->release();
        EXPECT_EQ(ProbeNode::alive, 0);
    }

    static void drain() { engine::AutoreleasePool::getInstance()->clear(); }

    // A node on this test's manager, running unless asked otherwise, kept until the test ends.
    engine::Node* makeNode(bool running = true) {
        engine::Node* node = engine::Node::create();
        adopt(node, running);
        nodes.emplace_back(node);
        return node;
    }
    void adopt(engine::Node* node, bool running = true) {
        node->setActionManager(manager);
        if (running) node->onEnter();
    }

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) manager->update(dt);
    }

    engine::ActionManager* manager = nullptr;
    std::vector<engine::RefPtr<engine::Node>> nodes;
};

}  // namespace actions_test
