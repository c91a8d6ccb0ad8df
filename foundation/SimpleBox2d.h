#pragma once
// One physics world for a game, and the link between its bodies and toolkit nodes.
//
// The world is in metres, the screen in points, 32 points to the metre; node world positions
// are physics positions after scaling (the physics origin is the world origin). A node rotation
// in degrees is minus the body angle in radians in degrees.
//
// A body made for a node keeps the node's toolkit mix-in (QXBase*) in its user data pointer, and
// the node's user data is the body (bodyOfNode reads it back). The owning game calls update
// every frame: the world steps, then every enabled body with a node puts its node at its
// position and angle. The ground body has no node of its own, so the step never moves one.
//
// The link cannot dangle: the wrapper holds a reference to every node it links, and a node that
// has left its parent (removed from the scene) loses its body before the next step; the
// reference is then let go. When the wrapper goes, the nodes still alive forget their bodies.
// Bodies the wrapper made are destroyed only by the wrapper (the library tells nobody of a body
// destroyed through the world).
//
// A plain heap object: made by creatSimpleBox2d, deleted by its owner. Destroying it empties the
// shape loader (every file's shapes) and deletes the world with its bodies and the debug
// renderer. Main thread only.
#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class Node;
}  // namespace engine
class GLESDebugDraw;
class QXBase;

class SimpleBox2d {
public:
    static constexpr float kPointsPerMetre = 32.0f;
    static constexpr float kMetresPerPoint = 0.03125f;
    static constexpr float kDegreesPerRadian = 57.29578f;
    static constexpr int32 kVelocityIterations = 8;
    static constexpr int32 kPositionIterations = 1;

    // A world whose ground is a static body at the node's world position with the fixtures of
    // the named shape of the shape file (filter 1 / 0xFFFF / 0). The node's user data is the
    // ground. Gravity (0, -100), sleeping allowed, continuous physics on.
    static SimpleBox2d* creatSimpleBox2d(QXBase* node, const std::string& shapeFile, const std::string& shapeName);
    // A world whose ground is a ring of 16 straight edges of the radius (points) around the centre.
    static SimpleBox2d* creatSimpleBox2d(const engine::Vec2& centre, float radius);
    // A world; with withGround its ground is the four edges of the rectangle (points; the visible
    // screen when the rectangle is zero) turned by angle degrees (clockwise, as node rotations)
    // about its centre.
    static SimpleBox2d* creatSimpleBox2d(const engine::Rect& rect, bool withGround, float angle);

    ~SimpleBox2d();
    SimpleBox2d(const SimpleBox2d&) = delete;
    SimpleBox2d& operator=(const SimpleBox2d&) = delete;

    // Sets the world's gravity (metres per second squared).
    void setBox2dGravity(const b2Vec2& gravity);
    void setWorldAllowSleeping(bool allow);

    // A body of the type at the node's world position, angle in radians as given, with one box
    // fixture of the node's content size (density 1, friction 0.3, restitution 0, filter
    // 1 / 0xFFFF / 0).
    b2Body* addBoxBody(QXBase* node, float angle, b2BodyType type);
    // A dynamic body at the node's world position, its angle minus the angle argument, with one
    // circle fixture at its centre: the radius in points, or half the node's content width when
    // it is not positive.
    b2Body* addCircleBody(QXBase* node, float density, float friction, float restitution, float radius,
                          float linearDamping, float angularDamping, float angle);
    // A dynamic circle body at the node's world position plus the offset (points): density 1,
    // friction 0.3, restitution 0, radius as for the other.
    b2Body* addCircleBody(QXBase* node, float radius, const engine::Vec2& offset);
    // A body of the type at the node's world position with the named shape of the file (loaded
    // now) and the file's filters; the node takes the shape's anchor point.
    b2Body* addBodyByPlist(QXBase* node, b2BodyType type, const std::string& shapeFile, const std::string& shapeName,
                           float angle);

    // The body a node was given (its user data), null for none.
    static b2Body* bodyOfNode(engine::Node* node);

    // One step of dt seconds (8 velocity iterations, 1 position iteration), then the nodes follow
    // their bodies. Schedules nothing itself: the owning game calls it from its own update.
    void update(float dt);
    // Nothing: the world draws only through a debug renderer.
    void draw() {}

    b2World* getWorld() const { return _world.get(); }
    b2Body* getBodyGround() const { return _ground; }
    float getGroundAngle() const { return _groundAngle; }

    // Takes the debug renderer (deleted with the wrapper) and makes it the world's debug draw.
    void setDebugRenderer(GLESDebugDraw* renderer);
    GLESDebugDraw* getDebugRenderer() const { return _debugRenderer.get(); }

private:
    SimpleBox2d();
    b2Body* makeBody(b2BodyType type, const b2Vec2& position, float angle);
    // Both ways: the body's user data is the mix-in, the node's user data the body.
    void link(b2Body* body, QXBase* node);
    // Destroys the bodies of nodes that have left their parents.
    void dropBodiesOfRemovedNodes();

    std::unique_ptr<b2World> _world;
    b2Body* _ground = nullptr;
    engine::RefPtr<engine::Node> _groundNode;
    std::unique_ptr<GLESDebugDraw> _debugRenderer;
    float _groundAngle = 0;
    std::unordered_map<b2Body*, engine::RefPtr<engine::Node>> _linkedNodes;
};
