/*
 * Keeps a Box2D world and scene nodes together: node positions go in when a body is made, and
 * simulated positions come back after each step. The creators differ in where the fixtures of the
 * static ground come from. The methods that add a body for a node make it with makeBody, tie it to
 * the node with link and then give it its fixtures. update relies on that link and has a fixed
 * order: bodies of removed nodes go, the world steps, the nodes are moved.
 */
#include "foundation/SimpleBox2d.h"

#include <cmath>
#include <vector>

#include "engine/app/Director.h"
#include "engine/scene/Node.h"
#include "foundation/GLESDebugDraw.h"
#include "foundation/PhysicsLoader.h"
#include "toolkit/QXBase.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Each edge spans 360 / 16 = 22.5 degrees of the ring.
constexpr int kRingEdges = 16;

b2Vec2 toMetres(const engine::Vec2& points) {
    return b2Vec2(points.x * SimpleBox2d::kMetresPerPoint, points.y * SimpleBox2d::kMetresPerPoint);
}

// Box2D clones the shape inside CreateFixture, so callers may pass a shape from their own stack.
b2Fixture* addFixture(b2Body* body, const b2Shape& shape, float density, float friction, float restitution) {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.restitution = restitution;
    def.isSensor = false;
    def.filter.categoryBits = 1;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    return body->CreateFixture(&def);
}

void addCircleFixture(b2Body* body, QXBase* node, float radius, float density, float friction, float restitution) {
    b2CircleShape circle;
    // With radius 0 and a node 64 points wide this gives 32 points, a circle of 1 metre radius.
    const float points = radius > 0 ? radius : node->nodeInstance()->getContentSize().width / 2;
    circle.m_radius = points * SimpleBox2d::kMetresPerPoint;
    addFixture(body, circle, density, friction, restitution);
}

}  // namespace

SimpleBox2d::SimpleBox2d() : _world(std::make_unique<b2World>(b2Vec2(0, -100))) {
    _world->SetAllowSleeping(true);
    _world->SetContinuousPhysics(true);
}

SimpleBox2d* SimpleBox2d::creatSimpleBox2d(QXBase* node, const std::string& shapeFile, const std::string& shapeName) {
    auto* box2d = new SimpleBox2d();
    box2d->_ground = box2d->makeBody(b2_staticBody, toMetres(node->getPositionWorld()), 0);
    // The reference keeps the ground's node alive until the destructor has cleared its user data.
    // The node is not put in _linkedNodes, so leaving its parent does not destroy the ground.
    box2d->_groundNode = node->nodeInstance();
    box2d->_groundNode->setUserData(box2d->_ground);
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->addShapesWithFile(shapeFile);
    loader->addFixturesToBody(box2d->_ground, shapeName, 1, 0xFFFF, 0);
    return box2d;
}

SimpleBox2d* SimpleBox2d::creatSimpleBox2d(const engine::Vec2& centre, float radius) {
    auto* box2d = new SimpleBox2d();
    box2d->_ground = box2d->makeBody(b2_staticBody, toMetres(centre), 0);
    const float r = radius * kMetresPerPoint;
    for (int i = 0; i < kRingEdges; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / kRingEdges;
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / kRingEdges;
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(r * std::cos(a0), r * std::sin(a0)), b2Vec2(r * std::cos(a1), r * std::sin(a1)));
        addFixture(box2d->_ground, edge, 0, 0.3f, 0);
    }
    return box2d;
}

SimpleBox2d* SimpleBox2d::creatSimpleBox2d(const engine::Rect& rect, bool withGround, float angle) {
    auto* box2d = new SimpleBox2d();
    box2d->_groundAngle = angle;
    engine::Rect area = rect;
    // Only a rectangle with both sides zero stands for the visible screen; one with a single zero
    // side is used as given.
    if (area.size.width == 0 && area.size.height == 0) {
        auto* director = engine::Director::getInstance();
        area = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    }
    const engine::Vec2 centre(area.origin.x + area.size.width / 2, area.origin.y + area.size.height / 2);
    // Box2D angles grow anticlockwise and node rotations clockwise, hence the minus: 90 degrees
    // becomes about -1.57 radians.
    box2d->_ground = box2d->makeBody(b2_staticBody, toMetres(centre), -angle / kDegreesPerRadian);
    if (withGround) {
        const float hw = area.size.width / 2 * kMetresPerPoint;
        const float hh = area.size.height / 2 * kMetresPerPoint;
        // Corners are relative to the body's centre: an area of 320 by 480 points gives hw = 5 and
        // hh = 7.5 metres. The modulo below joins the last corner to the first.
        const b2Vec2 corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (int i = 0; i < 4; ++i) {
            b2EdgeShape edge;
            edge.SetTwoSided(corners[i], corners[(i + 1) % 4]);
            addFixture(box2d->_ground, edge, 0, 0.3f, 0);
        }
    }
    return box2d;
}

SimpleBox2d::~SimpleBox2d() {
    PhysicsLoader::getInstance()->reset();
    // The nodes outlive the world here only as far as others hold them: none keeps a body pointer.
    for (auto& [body, node] : _linkedNodes)
        if (node->getUserData() == body) node->setUserData(nullptr);
    // The comparison spares a node whose user data has since been replaced by something else.
    if (_groundNode && _groundNode->getUserData() == _ground) _groundNode->setUserData(nullptr);
    // The world holds a plain pointer to the debug renderer, so the world goes first.
    _world.reset();
    _debugRenderer.reset();
}

void SimpleBox2d::setBox2dGravity(const b2Vec2& gravity) {
    if (_world) _world->SetGravity(gravity);
}

void SimpleBox2d::setWorldAllowSleeping(bool allow) { _world->SetAllowSleeping(allow); }

b2Body* SimpleBox2d::makeBody(b2BodyType type, const b2Vec2& position, float angle) {
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.angle = angle;
    return _world->CreateBody(&def);
}

void SimpleBox2d::link(b2Body* body, QXBase* node) {
    // Has to be stored as a QXBase*, since update casts the number back to exactly that type; the
    // Node* of the same object may be another address.
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(node);
    engine::Node* instance = node->nodeInstance();
    instance->setUserData(body);
    _linkedNodes.insert_or_assign(body, engine::RefPtr<engine::Node>(instance));
}

b2Body* SimpleBox2d::addBoxBody(QXBase* node, float angle, b2BodyType type) {
    b2Body* body = makeBody(type, toMetres(node->getPositionWorld()), angle);
    link(body, node);
    const engine::Size& size = node->nodeInstance()->getContentSize();
    b2PolygonShape box;
    // SetAsBox takes half extents: a node of 64 by 32 points gives 1 and 0.5, a box of 2 by 1
    // metres.
    box.SetAsBox(size.width / 2 * kMetresPerPoint, size.height / 2 * kMetresPerPoint);
    addFixture(body, box, 1, 0.3f, 0);
    return body;
}

b2Body* SimpleBox2d::addCircleBody(QXBase* node, float density, float friction, float restitution, float radius,
                                   float linearDamping, float angularDamping, float angle) {
    b2Body* body = makeBody(b2_dynamicBody, toMetres(node->getPositionWorld()), -angle);
    body->SetLinearDamping(linearDamping);
    body->SetAngularDamping(angularDamping);
    link(body, node);
    addCircleFixture(body, node, radius, density, friction, restitution);
    return body;
}

b2Body* SimpleBox2d::addCircleBody(QXBase* node, float radius, const engine::Vec2& offset) {
    b2Body* body = makeBody(b2_dynamicBody, toMetres(node->getPositionWorld() + offset), 0);
    link(body, node);
    addCircleFixture(body, node, radius, 1, 0.3f, 0);
    return body;
}

b2Body* SimpleBox2d::addBodyByPlist(QXBase* node, b2BodyType type, const std::string& shapeFile,
                                    const std::string& shapeName, float angle) {
    b2Body* body = makeBody(type, toMetres(node->getPositionWorld()), angle);
    link(body, node);
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->addShapesWithFile(shapeFile);
    loader->addFixturesToBodyWithFilter(body, shapeName);
    node->nodeInstance()->setAnchorPoint(loader->getAnchorPointForShape(shapeName));
    return body;
}

// The cast is unchecked, so the node's user data must be null or a body set by this class.
b2Body* SimpleBox2d::bodyOfNode(engine::Node* node) { return node ? static_cast<b2Body*>(node->getUserData()) : nullptr; }

void SimpleBox2d::dropBodiesOfRemovedNodes() {
    for (auto it = _linkedNodes.begin(); it != _linkedNodes.end();) {
        engine::Node* node = it->second.get();
        if (node->getParent()) {
            ++it;
            continue;
        }
        if (node->getUserData() == it->first) node->setUserData(nullptr);
        // The iterator still supplies the body here, so the entry is erased only afterwards.
        _world->DestroyBody(it->first);
        it = _linkedNodes.erase(it);  // lets go of the node, which may free it
    }
}

void SimpleBox2d::update(float dt) {
    // Box2D does not allow bodies to be destroyed while it steps, so this comes before Step; it
    // also keeps removed nodes out of the loop below.
    dropBodiesOfRemovedNodes();
    _world->Step(dt, kVelocityIterations, kPositionIterations);
    for (b2Body* body = _world->GetBodyList(); body; body = body->GetNext()) {
        auto* node = reinterpret_cast<QXBase*>(body->GetUserData().pointer);
        if (!node || !body->IsEnabled()) continue;
        const b2Vec2& p = body->GetPosition();
        node->setPositionWorld(engine::Vec2(p.x * kPointsPerMetre, p.y * kPointsPerMetre));
        if (engine::Node* instance = node->nodeInstance()) instance->setRotation(-(body->GetAngle() * kDegreesPerRadian));
    }
}

void SimpleBox2d::setDebugRenderer(GLESDebugDraw* renderer) {
    // Deletes the previous renderer while the world still points to it, so the next line has to
    // follow at once. Null turns debug drawing off.
    _debugRenderer.reset(renderer);
    _world->SetDebugDraw(renderer);
}
