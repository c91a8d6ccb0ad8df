// A particle burst played on a node: where it starts, that it draws, and that it goes when done.
#include <gtest/gtest.h>

#include <string>

#include "bridge/ui/QXUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "support/LogCapture.h"
#include "support/SceneGlTest.h"
#include "toolkit/QXLayer.h"

using engine::Node;
using engine::ParticleSystemQuad;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// A 0.1 s burst of particles that live 0.2 s, drawn with "particle.png" beside the file.
const std::string kBurst = std::string(CLINIC_TEST_DATA_DIR) + "/scene/burst.plist";

class PlayParticleTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        useWindow(200, 200);
    }
};

}  // namespace

TEST_F(PlayParticleTest, StartsAtTheContentCentreDrawsAndRemovesItself) {
    engine::Scene* scene = runEmptyScene();
    Node* node = Node::create();
    node->setContentSize(Size(100, 60));
    node->setPosition(Vec2(40, 40));
    scene->addChild(node);

    ParticleSystemQuad* burst = QXUtils::playParticle(kBurst.c_str(), node);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getParent(), node);
    EXPECT_EQ(burst->getPosition(), Vec2(50, 30));
    EXPECT_TRUE(burst->isAutoRemoveOnFinish());

    testing_support::stepFrames(3);
    EXPECT_GT(burst->getParticleCount(), 0);
    EXPECT_GT(readFrame().countNonTransparent(), 0u) << "the burst draws";
    testing_support::stepSeconds(1.0f);
    EXPECT_EQ(node->getChildrenCount(), 0u) << "gone once its particles are done";
}

TEST_F(PlayParticleTest, AtTheTouchRectangleOfAToolkitNode) {
    engine::Scene* scene = runEmptyScene();
    QXLayer* layer = QXLayer::create();
    ASSERT_NE(layer, nullptr);
    layer->setContentSize(Size(120, 80));
    layer->setPosition(Vec2(30, 20));
    scene->addChild(layer);

    // Without a custom rectangle: the content rectangle.
    Rect content = layer->getContentRectInNode();
    ParticleSystemQuad* a = QXUtils::playParticle(kBurst.c_str(), layer, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPosition(), Vec2(content.getMidX(), content.getMidY()));

    layer->setCustomizeTouchRect(Rect(10, 10, 40, 20), true);
    ParticleSystemQuad* b = QXUtils::playParticle(kBurst.c_str(), layer, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPosition(), Vec2(30, 20));

    // A rectangle in world space is carried into the layer's space.
    layer->setCustomizeTouchRect(Rect(40, 30, 40, 20), false);
    ParticleSystemQuad* c = QXUtils::playParticle(kBurst.c_str(), layer, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getPosition(), Vec2(30, 20));

    // A plain node has no touch rectangle: its content centre.
    Node* plain = Node::create();
    plain->setContentSize(Size(10, 10));
    scene->addChild(plain);
    EXPECT_EQ(QXUtils::playParticle(kBurst.c_str(), plain, true)->getPosition(), Vec2(5, 5));
}

TEST_F(PlayParticleTest, NothingForAMissingFileOrNode) {
    testing_support::LogCapture log;
    Node* node = Node::create();
    EXPECT_EQ(QXUtils::playParticle("particles/none.plist", node), nullptr);
    EXPECT_EQ(QXUtils::playParticle(kBurst.c_str(), nullptr), nullptr);
    EXPECT_EQ(QXUtils::playParticle(nullptr, node), nullptr);
    EXPECT_EQ(node->getChildrenCount(), 0u);
}
