// The wrapper: bodies made for nodes, the step that moves the nodes, the grounds, and the link
// between nodes and bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/app/Director.h"
#include "PhysicsTest.h"
#include "support/LogCapture.h"

namespace physics_test {
namespace {

using engine::Size;
using engine::Vec2;

// Checks how a SimpleBox2d wrapper ties Box2D bodies to scene nodes: sizes and positions in points
// become metres at 32 to one when a body is made, and update() steps the world and writes
// positions and angles back to the nodes. Worlds come from emptyWorld() when only the added bodies
// matter, or from a ground-making overload of creatSimpleBox2d when the ground itself is tested.
// The node keeps its body in its user data and the body keeps its node, and the step relies on the
// second link. Shape records live in the PhysicsLoader singleton, so what one wrapper loads is
// visible to the whole process until it is dropped.
constexpr float kPi = 3.14159265f;
// One frame of a sixtieth of a second. The expected distances below are computed from it, and the
// velocity test's factor of 60 is its inverse, so the two must change together.
constexpr float kDt = 1.0f / 60.0f;

// Box2D puts each new fixture at the head of the body's list, so fixtures made as A, B, C are
// walked as C, B, A. Inserting each at the front turns that round, and tests can index by the
// order of creation. The pointers still belong to the body and die with it.
std::vector<b2Fixture*> fixturesOf(b2Body* body) {
    std::vector<b2Fixture*> out;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) out.insert(out.begin(), f);  // creation order
    return out;
}

// In Box2D two fixtures with the same nonzero group ignore categories and masks, so group 0 leaves
// the decision to those bits, and mask 0xFFFF accepts every category. EXPECT rather than ASSERT
// reports all three values when one is off.
void expectFilter(const b2Fixture* f, uint16_t category, uint16_t mask, int16_t group) {
    EXPECT_EQ(f->GetFilterData().categoryBits, category);
    EXPECT_EQ(f->GetFilterData().maskBits, mask);
    EXPECT_EQ(f->GetFilterData().groupIndex, group);
}

class PhysicsWorld : public PhysicsTest {
protected:
    // A wrapper of a world without ground fixtures and without gravity.
    std::unique_ptr<SimpleBox2d> emptyWorld(bool gravity = false) {
        // The false flag gives a ground body without edges, so nothing can collide with it. The
        // body itself still exists and counts in GetBodyCount().
        std::unique_ptr<SimpleBox2d> box2d(SimpleBox2d::creatSimpleBox2d(engine::Rect(0, 0, 1, 1), false, 0));
        // The wrapper starts with a gravity of its own. Without it a body moves only by the
        // velocity or transform a test gives it, which keeps the expected positions exact.
        if (!gravity) box2d->setBox2dGravity(b2Vec2(0, 0));
        return box2d;
    }
};

TEST_F(PhysicsWorld, GroundIsTheNamedShapeAtTheNodesWorldPosition) {
    Layer* box = Layer::create(scene, Vec2(320, 160), Size(640, 320));
    // The last argument picks one shape of the file by name; the node's position, 320 by 160
    // points, becomes (10, 5) metres.
    std::unique_ptr<SimpleBox2d> box2d(SimpleBox2d::creatSimpleBox2d(box, kShapes, "03"));
    b2Body* ground = box2d->getBodyGround();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    EXPECT_EQ(ground->GetPosition(), b2Vec2(10, 5));
    // The link runs one way here: the node knows the ground body, but the body holds no node.
    EXPECT_EQ(box->getUserData(), ground);
    EXPECT_EQ(ground->GetUserData().pointer, 0u);  // the step never moves the layer
    EXPECT_EQ(box2d->getWorld()->GetGravity(), b2Vec2(0, -100));
    EXPECT_TRUE(box2d->getWorld()->GetAllowSleeping());
    EXPECT_TRUE(box2d->getWorld()->GetContinuousPhysics());

    // Two polygons and a circle; the fixture of an unknown type adds nothing. The ground's
    // filter replaces the file's.
    std::vector<b2Fixture*> fixtures = fixturesOf(ground);
    // ASSERT, because the lines below index the three fixtures.
    ASSERT_EQ(fixtures.size(), 3u);
    EXPECT_EQ(fixtures[0]->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(fixtures[1]->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(fixtures[2]->GetType(), b2Shape::e_circle);
    // The file gives the polygons category 4 and group -1 and the circle category 8, so equal
    // filters of 1 and 0 show that the file's values were overwritten.
    for (const b2Fixture* f : fixtures) expectFilter(f, 1, 0xFFFF, 0);

    // Were the ground copied like other bodies, the step would put the layer back at (320, 160).
    box->setPosition(Vec2(1, 1));
    box2d->update(kDt);
    EXPECT_EQ(box->getPosition(), Vec2(1, 1));
}

TEST_F(PhysicsWorld, BoxBodyHasTheNodesPositionAndSize) {
    Layer* wall = Layer::create(scene, Vec2(320, 160), Size(64, 32));
    auto box2d = emptyWorld();
    // The box takes its angle in radians and keeps the sign, unlike the circle overload with
    // damping, which negates it.
    b2Body* body = box2d->addBoxBody(wall, 0.5f, b2_staticBody);

    EXPECT_EQ(body->GetPosition(), b2Vec2(10, 5));
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    // The pointer is stored as a QXBase*, so the expected value is cast to that base first: a base
    // part of an object may lie at another address than the object. Code reading it back must cast
    // to the same type.
    EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<uintptr_t>(static_cast<QXBase*>(wall)));
    EXPECT_EQ(SimpleBox2d::bodyOfNode(wall), body);

    std::vector<b2Fixture*> fixtures = fixturesOf(body);
    ASSERT_EQ(fixtures.size(), 1u);
    b2AABB bounds;
    b2Transform identity;
    identity.SetIdentity();
    // The identity transform gives the bounds in the body's own space. With the body's turn of
    // half a radian the box would come out wider than the node.
    fixtures[0]->GetShape()->ComputeAABB(&bounds, identity, 0);
    // 64 by 32 points are 2 by 1 metres, so the half extents are 1 and 0.5.
    EXPECT_NEAR(bounds.lowerBound.x, -1, 0.02f);  // the library pads polygons by its skin
    EXPECT_NEAR(bounds.upperBound.x, 1, 0.02f);
    EXPECT_NEAR(bounds.lowerBound.y, -0.5f, 0.02f);
    EXPECT_NEAR(bounds.upperBound.y, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(fixtures[0]->GetDensity(), 1);
    EXPECT_FLOAT_EQ(fixtures[0]->GetFriction(), 0.3f);
    EXPECT_FLOAT_EQ(fixtures[0]->GetRestitution(), 0);
    EXPECT_FALSE(fixtures[0]->IsSensor());
    expectFilter(fixtures[0], 1, 0xFFFF, 0);
}

TEST_F(PhysicsWorld, CircleBodyRadiusFromTheArgumentOrHalfTheNodesWidth) {
    struct Case {
        float radius;
        float metres;
    };
    // A radius of zero or less means half the node's width: 80 / 2 / 32 = 1.25 metres. A positive
    // one is taken in points: 30 / 32 = 0.9375. Half the height would also give 0.9375, so the
    // first two cases tell width from height.
    for (Case c : {Case{0, 1.25f}, Case{-3, 1.25f}, Case{30, 0.9375f}}) {
        SCOPED_TRACE(c.radius);
        Layer* hero = Layer::create(scene, Vec2(64, 96), Size(80, 60));
        auto box2d = emptyWorld();
        b2Body* body = box2d->addCircleBody(hero, 200, 0, 0, c.radius, 1.5f, 2.5f, 0.25f);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        EXPECT_EQ(body->GetPosition(), b2Vec2(2, 3));
        // The angle argument 0.25 arrives with its sign turned.
        EXPECT_FLOAT_EQ(body->GetAngle(), -0.25f);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), 1.5f);
        EXPECT_FLOAT_EQ(body->GetAngularDamping(), 2.5f);
        EXPECT_EQ(SimpleBox2d::bodyOfNode(hero), body);
        std::vector<b2Fixture*> fixtures = fixturesOf(body);
        ASSERT_EQ(fixtures.size(), 1u);
        // The type must be known before the cast below, which checks nothing itself.
        ASSERT_EQ(fixtures[0]->GetType(), b2Shape::e_circle);
        const auto* circle = static_cast<const b2CircleShape*>(fixtures[0]->GetShape());
        EXPECT_FLOAT_EQ(circle->m_radius, c.metres);
        EXPECT_EQ(circle->m_p, b2Vec2(0, 0));
        EXPECT_FLOAT_EQ(fixtures[0]->GetDensity(), 200);
        EXPECT_FLOAT_EQ(fixtures[0]->GetFriction(), 0);
        expectFilter(fixtures[0], 1, 0xFFFF, 0);
    }
}

// The parent is both moved and scaled, so a node gets the right place only if the world position
// is taken back through the whole parent transform.
TEST_F(PhysicsWorld, StepPlacesNodesInTheirParentsSpaceAndTurnsThem) {
    Layer* panel = Layer::create(scene, Vec2(100, 50), Size(400, 400));
    panel->setScale(2);
    Layer* hero = Layer::create(panel, Vec2(10, 20), Size(40, 40));
    auto box2d = emptyWorld();
    b2Body* body = box2d->addCircleBody(hero, 1, 0, 0, 0, 0, 0, 0);
    // Placing the body by hand leaves the node behind until update(). With no gravity and no
    // velocity the step itself adds no movement.
    body->SetTransform(b2Vec2(10, 5), kPi / 2);

    box2d->update(kDt);
    // Box2D turns counterclockwise in radians, nodes turn clockwise in degrees, so pi / 2 becomes
    // -90.
    EXPECT_NEAR(hero->getRotation(), -90, 1e-3f);
    const Vec2 world = panel->convertToWorldSpace(hero->getPosition());
    EXPECT_NEAR(world.x, 320, 1e-3f);
    EXPECT_NEAR(world.y, 160, 1e-3f);
    EXPECT_NE(hero->getPosition(), Vec2(320, 160));  // the parent's space, not the world's
}

TEST_F(PhysicsWorld, SleepingBodiesAreCopiedDisabledOnesAreNot) {
    Layer* sleeper = Layer::create(scene, Vec2(100, 100), Size(20, 20));
    Layer* door = Layer::create(scene, Vec2(200, 100), Size(20, 20));
    auto box2d = emptyWorld();
    b2Body* sleeping = box2d->addCircleBody(sleeper, 1, 0, 0, 0, 0, 0, 0);
    b2Body* disabled = box2d->addBoxBody(door, 0, b2_staticBody);
    // SetTransform does not wake a body, so the sleeper is moved while asleep and its new place
    // can reach the node only if the copy includes sleeping bodies.
    sleeping->SetAwake(false);
    disabled->SetEnabled(false);
    sleeping->SetTransform(b2Vec2(5, 5), 0);
    disabled->SetTransform(b2Vec2(9, 9), 0);

    box2d->update(kDt);
    EXPECT_FALSE(sleeping->IsAwake());
    // 5 metres are 160 points, while the disabled body's node keeps its old place although the
    // body is at (9, 9).
    EXPECT_EQ(sleeper->getPosition(), Vec2(160, 160));
    EXPECT_EQ(door->getPosition(), Vec2(200, 100));

    // Enabling alone moves no node; the next update() does, to 9 * 32 = 288.
    disabled->SetEnabled(true);
    box2d->update(kDt);
    EXPECT_EQ(door->getPosition(), Vec2(288, 288));
}

TEST_F(PhysicsWorld, BodyFallsUnderGravityAndItsNodeFollowsFrameByFrame) {
    Layer* hero = Layer::create(scene, Vec2(300, 600), Size(40, 40));
    auto box2d = emptyWorld(true);
    b2Body* body = box2d->addCircleBody(hero, 1, 0, 0, 0, 0, 0, 0);
    float lastY = hero->getPositionY();
    for (int n = 1; n <= 30; ++n) {
        box2d->update(kDt);
        // Semi-implicit Euler at -100 m/s^2: the drop after n steps is g h^2 n (n + 1) / 2.
        const float drop = 100 * kDt * kDt * n * (n + 1) / 2 * SimpleBox2d::kPointsPerMetre;
        // The first frame drops 100 / 3600 * 32 = 0.89 points, the thirtieth ends 413.3 below the
        // start. The formula holds only if update(kDt) makes exactly one step of that length: two
        // half steps would drop 0.67 in the first frame.
        ASSERT_NEAR(hero->getPositionY(), 600 - drop, 0.01f) << "frame " << n;
        ASSERT_LT(hero->getPositionY(), lastY);
        ASSERT_NEAR(hero->getPositionY(), body->GetPosition().y * SimpleBox2d::kPointsPerMetre, 1e-3f);
        ASSERT_FLOAT_EQ(hero->getPositionX(), 300);
        lastY = hero->getPositionY();
    }
}

// The finger sets the hero's velocity to cover the distance to it in a sixtieth of a second;
// the damping the games then set slows it at once.
TEST_F(PhysicsWorld, LinearVelocityWakesTheBodyAndDampingSlowsIt) {
    for (float damping : {0.0f, 200.0f}) {
        SCOPED_TRACE(damping);
        Layer* hero = Layer::create(scene, Vec2(100, 100), Size(60, 60));
        auto box2d = emptyWorld();
        b2Body* body = box2d->addCircleBody(hero, 200, 0, 0, 30, 0, 0, 0);
        body->SetAwake(false);
        const Vec2 finger(160, 100);
        // 60 points are 1.875 metres, so the speed is 112.5 m/s. That distance stays under the 2
        // metres Box2D by default lets a body travel in one step; a farther finger would be cut
        // short.
        const Vec2 v = (finger - hero->getPositionWorld()) * SimpleBox2d::kMetresPerPoint * 60;
        body->SetLinearVelocity(b2Vec2(v.x, v.y));
        EXPECT_TRUE(body->IsAwake());
        // Damping leaves the velocity alone when set and acts in the next step.
        body->SetLinearDamping(damping);
        box2d->update(kDt);
        // Box2D divides the velocity by 1 + h * damping before moving the body. Without damping
        // the hero reaches 160; with 200 the divisor is 4.33 and it gets to about 113.8.
        EXPECT_NEAR(hero->getPositionX(), 100 + 60 / (1 + kDt * damping), 0.01f);
    }
}

// The games open and close doors by switching the static bodies of walls off and on.
TEST_F(PhysicsWorld, DisabledWallLetsABodyThrough) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        Layer* hero = Layer::create(scene, Vec2(100, 100), Size(60, 60));
        Layer* wall = Layer::create(scene, Vec2(200, 100), Size(20, 400));
        auto box2d = emptyWorld();
        b2Body* body = box2d->addCircleBody(hero, 200, 0, 0, 30, 0, 0, 0);
        box2d->addBoxBody(wall, 0, b2_staticBody);
        // The wall is switched through its node, the way a caller without the body pointer reaches
        // it.
        SimpleBox2d::bodyOfNode(wall)->SetEnabled(!open);
        body->SetLinearVelocity(b2Vec2(10, 0));
        for (int i = 0; i < 60; ++i) box2d->update(kDt);
        // Open, 10 m/s for one second is 320 points, from 100 to 420. Closed, the hero's centre
        // stops at the wall's left face less its radius, 190 - 30 = 160, with one point of slack
        // for the solver.
        if (open)
            EXPECT_NEAR(hero->getPositionX(), 420, 1);
        else
            EXPECT_LT(hero->getPositionX(), 200 - 10 - 30 + 1);
    }
}

// A node removed while the world lives loses its body before the next step, and the step never
// touches it again (under AddressSanitizer a touched node would be a use after free).
TEST_F(PhysicsWorld, RemovedNodeLosesItsBodyBeforeTheNextStep) {
    auto box2d = emptyWorld(true);
    bool heroGone = false, germGone = false;
    Layer* hero = Layer::create(scene, Vec2(100, 500), Size(40, 40), &heroGone);
    Layer* slot = Layer::create(scene, Vec2(300, 500), Size(40, 40));
    // Only the slot will be removed, and it has no body of its own, so the wrapper must notice
    // that the germ left the scene with its parent.
    Layer* germ = Layer::create(slot, Vec2(0, 0), Size(40, 40), &germGone);
    box2d->addCircleBody(hero, 1, 0, 0, 0, 0, 0, 0);
    box2d->addCircleBody(germ, 1, 0, 0, 0, 0, 0, 0);
    Layer* keeper = Layer::create(scene, Vec2(500, 500), Size(40, 40));
    b2Body* kept = box2d->addCircleBody(keeper, 1, 0, 0, 0, 0, 0, 0);
    box2d->update(kDt);
    ASSERT_EQ(box2d->getWorld()->GetBodyCount(), 4);  // with the ground

    hero->removeFromParent();    // its only owner was the scene
    slot->removeFromParent();    // the germ leaves with its parent, which is freed
    // Emptying the pool drops references still waiting there, so a node that survives this line is
    // held by the wrapper alone.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_FALSE(heroGone);  // the wrapper still holds them until the next step
    box2d->update(kDt);
    EXPECT_TRUE(heroGone);
    EXPECT_TRUE(germGone);
    // The ground and the keeper remain; removal must not disturb the link of a node that stayed.
    EXPECT_EQ(box2d->getWorld()->GetBodyCount(), 2);
    EXPECT_EQ(SimpleBox2d::bodyOfNode(keeper), kept);
    for (int i = 0; i < 5; ++i) box2d->update(kDt);
}

TEST_F(PhysicsWorld, DestroyedWrapperUnlinksNodesAndForgetsEveryShape) {
    Layer* box = Layer::create(scene, Vec2(320, 160), Size(640, 320));
    Layer* hero = Layer::create(scene, Vec2(100, 100), Size(40, 40));
    // A raw pointer, since the test itself ends the wrapper's life while both nodes are still in
    // the scene.
    auto* box2d = SimpleBox2d::creatSimpleBox2d(box, kShapes, "03");
    box2d->addCircleBody(hero, 1, 0, 0, 0, 0, 0, 0);
    // Asking for "03" loads the whole file, so "peg" is there too and must also be forgotten.
    ASSERT_NE(PhysicsLoader::getInstance()->findShape("peg"), nullptr);
    delete box2d;

    // The nodes outlive the bodies, so a link left in place would point at freed memory.
    EXPECT_EQ(box->getUserData(), nullptr);
    EXPECT_EQ(hero->getUserData(), nullptr);
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    EXPECT_EQ(loader->findShape("03"), nullptr);
    EXPECT_EQ(loader->findShape("peg"), nullptr);
    // The capture must exist before the call that logs. A lookup of an unknown name falls back to
    // a zero anchor and logs the name.
    testing_support::LogCapture log;
    EXPECT_EQ(loader->getAnchorPointForShape("03"), Vec2::ZERO);
    EXPECT_TRUE(log.contains("no shape \"03\""));
    // The wrapper's world is gone, so the body comes from a local one. An unknown shape leaves it
    // without fixtures.
    b2World world(b2Vec2(0, 0));
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    loader->addFixturesToBody(body, "03", 1, 0xFFFF, 0);
    EXPECT_EQ(body->GetFixtureList(), nullptr);
}

TEST_F(PhysicsWorld, RingGroundOfSixteenEdges) {
    std::unique_ptr<SimpleBox2d> box2d(SimpleBox2d::creatSimpleBox2d(Vec2(320, 320), 64));
    b2Body* ground = box2d->getBodyGround();
    EXPECT_EQ(ground->GetPosition(), b2Vec2(10, 10));
    std::vector<b2Fixture*> edges = fixturesOf(ground);
    // Sixteen edges take 22.5 degrees each. Their ends are relative to the body at the ring's
    // centre, so each lies 64 / 32 = 2 metres from the origin.
    ASSERT_EQ(edges.size(), 16u);
    for (const b2Fixture* f : edges) {
        ASSERT_EQ(f->GetType(), b2Shape::e_edge);
        const auto* edge = static_cast<const b2EdgeShape*>(f->GetShape());
        EXPECT_NEAR(edge->m_vertex1.Length(), 2, 1e-5f);
        EXPECT_NEAR(edge->m_vertex2.Length(), 2, 1e-5f);
    }
}

TEST_F(PhysicsWorld, RectangleGroundTurnedAboutItsCentre) {
    std::unique_ptr<SimpleBox2d> box2d(SimpleBox2d::creatSimpleBox2d(engine::Rect(0, 0, 640, 320), true, 30));
    b2Body* ground = box2d->getBodyGround();
    EXPECT_EQ(ground->GetPosition(), b2Vec2(10, 5));
    // The 30 degrees given are clockwise, as for nodes, and become -pi / 6 in the body, while
    // getGroundAngle() returns the degrees as passed.
    EXPECT_NEAR(ground->GetAngle(), -kPi / 6, 1e-5f);
    EXPECT_FLOAT_EQ(box2d->getGroundAngle(), 30);
    std::vector<b2Fixture*> edges = fixturesOf(ground);
    ASSERT_EQ(edges.size(), 4u);
    const auto* bottom = static_cast<const b2EdgeShape*>(edges[0]->GetShape());
    // The edge is level because vertices are in the body's space; the turn is held by the body's
    // angle alone.
    EXPECT_EQ(bottom->m_vertex1, b2Vec2(-10, -5));
    EXPECT_EQ(bottom->m_vertex2, b2Vec2(10, -5));

    // A zero rectangle is the visible screen; without the flag the ground has no edges.
    std::unique_ptr<SimpleBox2d> screen(SimpleBox2d::creatSimpleBox2d(engine::Rect::ZERO, false, 0));
    auto* director = engine::Director::getInstance();
    // The visible area need not start at zero, so its origin is part of the centre.
    const Vec2 centre = director->getVisibleOrigin() + Vec2(director->getVisibleSize().width / 2,
                                                            director->getVisibleSize().height / 2);
    EXPECT_NEAR(screen->getBodyGround()->GetPosition().x, centre.x / 32, 1e-4f);
    EXPECT_NEAR(screen->getBodyGround()->GetPosition().y, centre.y / 32, 1e-4f);
    EXPECT_EQ(screen->getBodyGround()->GetFixtureList(), nullptr);
}

TEST_F(PhysicsWorld, CircleBodyWithOffsetAndBodyFromShapeFile) {
    Layer* ball = Layer::create(scene, Vec2(64, 64), Size(32, 32));
    Layer* peg = Layer::create(scene, Vec2(128, 64), Size(32, 32));
    auto box2d = emptyWorld();
    b2Body* circle = box2d->addCircleBody(ball, 0, Vec2(32, -32));
    // The offset is in points and added before the conversion: (64 + 32) / 32 = 3 and (64 - 32) /
    // 32 = 1.
    EXPECT_EQ(circle->GetPosition(), b2Vec2(3, 1));
    EXPECT_EQ(circle->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(circle->GetFixtureList()->GetShape()->m_radius, 0.5f);

    b2Body* body = box2d->addBodyByPlist(peg, b2_kinematicBody, kShapes, "peg", 0.5f);
    EXPECT_EQ(body->GetType(), b2_kinematicBody);
    EXPECT_EQ(body->GetPosition(), b2Vec2(4, 2));
    // Here the angle is in radians and keeps its sign.
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
    EXPECT_EQ(SimpleBox2d::bodyOfNode(peg), body);
    std::vector<b2Fixture*> fixtures = fixturesOf(body);
    ASSERT_EQ(fixtures.size(), 1u);
    // Unlike the ground made from a file, this body keeps the filter written there.
    expectFilter(fixtures[0], 2, 0xFFFF, 0);  // the file's own filter
    EXPECT_FLOAT_EQ(fixtures[0]->GetDensity(), 3);
    EXPECT_EQ(peg->getAnchorPoint(), Vec2(0.5f, 0.5f));

    box2d->setWorldAllowSleeping(false);
    EXPECT_FALSE(box2d->getWorld()->GetAllowSleeping());
}

}  // namespace
}  // namespace physics_test
