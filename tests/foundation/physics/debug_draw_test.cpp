// The debug renderer draws a world's fixtures through the engine's renderer.
#include <gtest/gtest.h>

#include <memory>

#include "PhysicsTest.h"
#include "engine/scene/Node.h"
#include "foundation/GLESDebugDraw.h"
#include "support/SceneGlTest.h"

namespace physics_test {
namespace {

using engine::Size;
using engine::Vec2;
using testing_support::Rgba;

// A node that draws the wrapper's world in its own space, as a game would for debugging.
class WorldView : public engine::Node {
public:
    static WorldView* create(SimpleBox2d* box2d) {
        auto* view = engine::createObject<WorldView>();
        view->_box2d = box2d;
        return view;
    }
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t) override {
        _box2d->getDebugRenderer()->render(_box2d->getWorld(), renderer, transform, _globalZOrder);
    }

private:
    SimpleBox2d* _box2d = nullptr;
};

class DebugDraw : public testing_support::SceneGlTest {
protected:
    void TearDown() override {
        PhysicsLoader::getInstance()->reset();
        SceneGlTest::TearDown();
    }
};

TEST_F(DebugDraw, ShowsAFixtureByItsPixels) {
    useWindow(64, 64);
    engine::Scene* scene = runEmptyScene();
    std::unique_ptr<SimpleBox2d> box2d(SimpleBox2d::creatSimpleBox2d(engine::Rect(0, 0, 1, 1), false, 0));
    auto* wall = physics_test::Layer::create(scene, Vec2(32, 32), Size(20, 20));
    box2d->addBoxBody(wall, 0, b2_staticBody);
    auto* hero = physics_test::Layer::create(scene, Vec2(12, 52), Size(12, 12));
    box2d->addCircleBody(hero, 1, 0, 0, 0, 0, 0, 0);
    box2d->setDebugRenderer(new GLESDebugDraw());

    WorldView* view = WorldView::create(box2d.get());
    view->setPosition(Vec2(0, 0));
    drawAlone(view);
    testing_support::PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "physics_debug_draw");

    // Static bodies are drawn green: the inside at half opacity, the outline solid.
    EXPECT_COLOR_NEAR(frame.at(32, 32), Rgba(64, 115, 64, 64), 2);
    // The edges at 22 and 42, one point wide: a solid row on each side, whichever pixel row the
    // rasterizer picks for a line centred on a pixel boundary.
    auto solidRowNear = [&](int y) { return frame.at(32, y - 1).a == 255 || frame.at(32, y).a == 255; };
    EXPECT_TRUE(solidRowNear(22));
    EXPECT_TRUE(solidRowNear(42));
    EXPECT_EQ(frame.at(32, 10), Rgba(0, 0, 0, 0));
    EXPECT_EQ(frame.at(50, 32), Rgba(0, 0, 0, 0));
    // The awake dynamic circle in its own colour (0.9, 0.7, 0.7).
    Rgba inside = frame.at(14, 52);
    EXPECT_GT(inside.r, inside.g);
    EXPECT_GT(inside.a, 0);
    EXPECT_EQ(frame.at(12, 40), Rgba(0, 0, 0, 0));

    // Drawn where the node is: moved in the view, the picture moves with it.
    view->setPosition(Vec2(10, 0));
    drawAlone(view);
    frame = readFrame();
    EXPECT_EQ(frame.at(24, 32), Rgba(0, 0, 0, 0));
    EXPECT_COLOR_NEAR(frame.at(50, 32), Rgba(64, 115, 64, 64), 2);
}

}  // namespace
}  // namespace physics_test
