#pragma once
// A finger that plays a treatment game the way a child does, in world points: down on a tool,
// moves toward a target one frame a move, the held tool's probe kept on a target frame by frame,
// up. Every call injects touches through the window without stepping, except the moves and the
// hold, which step one frame each.
#include <concepts>

#include "EngineFixture.h"
#include "TouchInjector.h"
#include "engine/scene/Node.h"
#include "foundation/GameUtils.h"

namespace testing_support {

// The world centre of a node's collision rectangle (what the games' hit tests use).
inline engine::Vec2 centreOf(engine::Node* node) {
    const engine::Rect r = GameUtils::getCollideRectInNode(node, nullptr);
    return engine::Vec2(r.getMidX(), r.getMidY());
}

// The node's position (its anchor point) in world space.
inline engine::Vec2 worldPositionOf(engine::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

class Finger {
public:
    explicit Finger(int id = 0) : _id(id) {}

    void down(const engine::Vec2& world) {
        _at = world;
        _touches.down(_id, screen(world));
    }
    // Moves in `steps` even moves, one frame after each.
    void moveTo(const engine::Vec2& world, int steps = 6) {
        const engine::Vec2 from = _at;
        for (int i = 1; i <= steps; ++i) {
            const float k = static_cast<float>(i) / static_cast<float>(steps);
            _at = engine::Vec2(from.x + (world.x - from.x) * k, from.y + (world.y - from.y) * k);
            _touches.move(_id, screen(_at));
            stepFrames(1);
        }
    }
    // Moves so that the world point `probe` (a point of the held tool) lands on `target`.
    void bring(const engine::Vec2& probe, const engine::Vec2& target, int steps = 6) {
        moveTo(_at + (target - probe), steps);
    }
    // Brings the centre of the held tool's probe onto the target.
    void bringOnto(engine::Node* probe, const engine::Vec2& target, int steps = 6) {
        bring(centreOf(probe), target, steps);
    }
    // Keeps the probe's centre on the target for `frames` frames, following a target that moves
    // (spots that ride on a swaying animal): each frame the finger moves by the gap between them.
    // `target` gives the target's world point.
    template <std::invocable Target>
    void holdOn(engine::Node* probe, Target target, int frames) {
        for (int i = 0; i < frames; ++i) {
            const engine::Vec2 gap = target() - centreOf(probe);
            if (gap.x * gap.x + gap.y * gap.y > 0.25f) {
                _at = _at + gap;
                _touches.move(_id, screen(_at));
            }
            stepFrames(1);
        }
    }
    void holdOn(engine::Node* probe, engine::Node* target, int frames) {
        holdOn(probe, [target] { return centreOf(target); }, frames);
    }
    void up() { _touches.up(_id, screen(_at)); }
    const engine::Vec2& at() const { return _at; }

private:
    engine::Vec2 screen(const engine::Vec2& world) const { return _touches.screenOfWorld(world); }

    TouchInjector _touches;
    int _id;
    engine::Vec2 _at;
};

}  // namespace testing_support
