#pragma once
// Draws a physics world for debugging through the engine's renderer: shapes (filled at half
// opacity, outlined), segments, transforms (red x, green y axis), points and, with the library's
// flag, bounding boxes (this version of the library has no particles to draw). Nothing in the
// game creates one; it is for looking at a world while working on it. Main thread only.
//
//     auto* draw = new GLESDebugDraw();
//     draw->SetFlags(b2Draw::e_shapeBit | b2Draw::e_aabbBit);
//     box2d->setDebugRenderer(draw);                         // the wrapper owns it from here
//     ... in some node's draw(renderer, transform, flags):
//     draw->render(box2d->getWorld(), renderer, transform, _globalZOrder);
//
// render() gathers the world's picture as coloured triangles, in points (metres times the ratio)
// in the space of the transform, and queues them; they must stay unchanged until the renderer
// has rendered, so render it once per frame.
#include <box2d/box2d.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/Transform.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"

namespace engine {
class Renderer;
}  // namespace engine

class GLESDebugDraw : public b2Draw {
public:
    // Points per metre; the wrapper's worlds use 32.
    explicit GLESDebugDraw(float ratio = 32.0f);
    ~GLESDebugDraw() override;

    // Makes this the world's debug draw, gathers its picture and queues it on the renderer.
    void render(b2World* world, engine::Renderer* renderer, const engine::Mat4& transform, float globalZ = 0);

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    // size in points.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    float getRatio() const { return _ratio; }

private:
    struct Batch {
        std::vector<engine::V3F_C4B_T2F> verts;
        std::vector<uint16_t> indices;
        engine::TrianglesCommand command;
    };

    // A batch with room for count more vertices.
    Batch& batchFor(size_t count);
    void fill(const b2Vec2* vertices, int32 count, const b2Color& color);
    void outline(const b2Vec2* vertices, int32 count, const b2Color& color);
    void line(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color);
    // Corners in points, counter-clockwise or clockwise, as one convex fan.
    void fan(const engine::Vec2* corners, size_t count, const engine::Color4B& color);

    float _ratio;
    std::vector<std::unique_ptr<Batch>> _batches;
    size_t _used = 0;
};
