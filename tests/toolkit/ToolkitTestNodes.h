#pragma once
// Small node classes that carry the touch mix-in the way the toolkit's own nodes do (engine node
// first, QXBase second), and the fixture the toolkit tests share: a running scene of the design
// size, where world points and screen pixels differ only by the flipped y axis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Transform.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"
#include "support/TouchInjector.h"
#include "toolkit/QXBase.h"

namespace toolkit_test {

template <int Kind>
class TestNode : public engine::Node, public QXBase {
public:
    static TestNode* create(const engine::Size& size = engine::Size(100, 100)) {
        auto* node = engine::createObject<TestNode>();
        node->setContentSize(size);
        node->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        return node;
    }

    void onEnter() override {
        doOnEnter();
        engine::Node::onEnter();
    }
    void onExit() override {
        doOnExit();
        engine::Node::onExit();
    }

    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    engine::Size getContentScaleSize() override {
        return engine::Size(getContentSize().width * getScaleX(), getContentSize().height * getScaleY());
    }
    engine::Rect getContentRectInWorld() override {
        return getNodeToWorldAffineTransform().apply(getContentRectInNode());
    }
    engine::Rect getContentRectInNode() override { return engine::Rect(engine::Vec2::ZERO, getContentSize()); }
    QXBase* clone(bool copyCallbacks, bool cloneOtherChildren) override {
        TestNode* copy = create(getContentSize());
        copyProperties(this, copy, copyCallbacks);
        cloneSubNodes(this, copy, copyCallbacks, cloneOtherChildren);
        return copy;
    }
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool) override {
        textureLog.push_back(std::string("+") + suffix + (extra ? extra : ""));
    }
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool) override {
        textureLog.push_back(std::string("-") + suffix);
    }
    int getQXInstanceTypeHint() const override { return Kind; }

    std::vector<std::string> textureLog;
};

using TestSprite = TestNode<QXInstanceTypeSprite>;
using TestLayer = TestNode<QXInstanceTypeLayer>;

class ToolkitTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        QXBase::globalMovingTouchId = -1;
        scene = runEmptyScene();
    }
    void TearDown() override {
        QXBase::globalMovingTouchId = -1;
        EngineTest::TearDown();
    }

    // A 100 x 100 node centred on the world point, added to parent (the scene by default).
    template <class T = TestSprite>
    T* addNode(const engine::Vec2& centre, engine::Node* parent = nullptr) {
        T* node = T::create();
        node->setPosition(centre);
        (parent ? parent : scene)->addChild(node);
        return node;
    }

    // Touches at world points, through the current window.
    static testing_support::TouchInjector touches() { return testing_support::TouchInjector(); }
    static engine::Vec2 screen(const engine::Vec2& world) { return touches().screenOfWorld(world); }
    static void down(const engine::Vec2& world, int id = 0) { touches().down(id, screen(world)); }
    static void move(const engine::Vec2& world, int id = 0) { touches().move(id, screen(world)); }
    static void up(const engine::Vec2& world, int id = 0) { touches().up(id, screen(world)); }
    static void tap(const engine::Vec2& world, int id = 0) { touches().tap(screen(world), id); }

    engine::Scene* scene = nullptr;
};

}  // namespace toolkit_test
