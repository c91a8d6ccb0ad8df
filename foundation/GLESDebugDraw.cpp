/*
 * Turns the drawing callbacks of a physics world into coloured triangles. Circles become polygons,
 * lines become thin rectangles, and every shape passes through fan() into the current batch.
 * render() works in strict phases: it empties the batches, lets the world call the Draw methods,
 * then queues one command per batch in use. Batches are kept from frame to frame to reuse their
 * memory, and _used tells how many hold this frame's picture.
 */
#include "foundation/GLESDebugDraw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"

namespace {

constexpr int kCircleSegments = 24;
constexpr float kLineWidth = 1.0f;      // points
constexpr float kAxisLength = 0.4f;     // metres, of a drawn transform
constexpr float kFillOpacity = 0.5f;    // of a solid shape's inside, against its outline
// Indices are 16 bits wide, so one batch can address vertices 0 to 65535, which makes 65536.
constexpr size_t kMaxVertices = std::numeric_limits<uint16_t>::max() + size_t{1};

engine::Color4B toColor(const b2Color& c, float alpha) {
    // Clamps first, then adds 0.5 to round to nearest: 0.5 becomes 128, and 1.7 becomes 255
    // instead of wrapping round.
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return engine::Color4B(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

// The corners of a circle, counter-clockwise.
std::vector<b2Vec2> circleCorners(const b2Vec2& centre, float radius) {
    std::vector<b2Vec2> corners;
    for (int i = 0; i < kCircleSegments; ++i) {
        // Steps of 15 degrees. The first corner is not repeated at the end; outline() closes the
        // ring.
        const float a = 2 * b2_pi * static_cast<float>(i) / kCircleSegments;
        corners.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    return corners;
}

}  // namespace

GLESDebugDraw::GLESDebugDraw(float ratio) : _ratio(ratio) { SetFlags(e_shapeBit); }

GLESDebugDraw::~GLESDebugDraw() = default;

void GLESDebugDraw::render(b2World* world, engine::Renderer* renderer, const engine::Mat4& transform, float globalZ) {
    for (size_t i = 0; i < _used; ++i) {
        _batches[i]->verts.clear();
        _batches[i]->indices.clear();
    }
    _used = 0;
    world->SetDebugDraw(this);
    world->DebugDraw();
    engine::GLProgramState* state =
        engine::GLProgramState::getOrCreateWithGLProgramName(engine::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    // Queued only after the world has finished drawing, because each command points into its
    // batch's vectors and further growth could move their storage.
    for (size_t i = 0; i < _used; ++i) {
        Batch& b = *_batches[i];
        engine::TrianglesCommand::Triangles triangles{b.verts.data(), b.indices.data(), b.verts.size(), b.indices.size()};
        b.command.init(globalZ, GLuint{0}, state, engine::BlendFunc::ALPHA_NON_PREMULTIPLIED, triangles, transform);
        renderer->addCommand(&b.command);
    }
}

GLESDebugDraw::Batch& GLESDebugDraw::batchFor(size_t count) {
    // A shape is never split, since its indices refer to a single batch: with 65534 vertices
    // stored, a rectangle of 4 opens the next one. count itself must not exceed the limit.
    if (_used == 0 || _batches[_used - 1]->verts.size() + count > kMaxVertices) {
        // Batches are held by pointer, so growing this list does not move the commands inside
        // them.
        if (_used == _batches.size()) _batches.push_back(std::make_unique<Batch>());
        ++_used;
    }
    return *_batches[_used - 1];
}

void GLESDebugDraw::fan(const engine::Vec2* corners, size_t count, const engine::Color4B& color) {
    if (count < 3) return;
    Batch& b = batchFor(count);
    const auto first = static_cast<uint16_t>(b.verts.size());
    for (size_t i = 0; i < count; ++i)
        b.verts.push_back({engine::Vec3(corners[i].x, corners[i].y, 0), color, engine::Tex2F()});
    // All triangles share the first corner, so n corners give n - 2 of them: a rectangle yields
    // (0, 1, 2) and (0, 2, 3), each offset by first.
    for (size_t i = 1; i + 1 < count; ++i) {
        b.indices.push_back(first);
        b.indices.push_back(static_cast<uint16_t>(first + i));
        b.indices.push_back(static_cast<uint16_t>(first + i + 1));
    }
}

void GLESDebugDraw::fill(const b2Vec2* vertices, int32 count, const b2Color& color) {
    std::vector<engine::Vec2> corners;
    for (int32 i = 0; i < count; ++i) corners.emplace_back(vertices[i].x * _ratio, vertices[i].y * _ratio);
    fan(corners.data(), corners.size(), toColor(color, kFillOpacity));
}

void GLESDebugDraw::outline(const b2Vec2* vertices, int32 count, const b2Color& color) {
    // The remainder joins the last corner back to the first.
    for (int32 i = 0; i < count; ++i) line(vertices[i], vertices[(i + 1) % count], color);
}

// A segment as a thin rectangle of the line width.
void GLESDebugDraw::line(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    const engine::Vec2 a(p1.x * _ratio, p1.y * _ratio), b(p2.x * _ratio, p2.y * _ratio);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    // Avoids dividing by zero for a segment without length; written this way it also rejects NaN.
    if (!(length > 0)) return;
    // Half the line width at right angles to the segment: from (0, 0) to (10, 0) this is (0, 0.5),
    // so the rectangle spans y from -0.5 to 0.5.
    const engine::Vec2 n = engine::Vec2(-dy / length, dx / length) * (kLineWidth / 2);
    const engine::Vec2 corners[4] = {a - n, b - n, b + n, a + n};
    fan(corners, 4, toColor(color, 1));
}

void GLESDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    outline(vertices, vertexCount, color);
}

void GLESDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    // The inside goes first so that the opaque outline lies on top of it.
    fill(vertices, vertexCount, color);
    outline(vertices, vertexCount, color);
}

void GLESDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    std::vector<b2Vec2> corners = circleCorners(center, radius);
    outline(corners.data(), kCircleSegments, color);
}

void GLESDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) {
    std::vector<b2Vec2> corners = circleCorners(center, radius);
    fill(corners.data(), kCircleSegments, color);
    outline(corners.data(), kCircleSegments, color);
    // The radius along the axis makes the body's rotation visible.
    line(center, center + radius * axis, color);
}

void GLESDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) { line(p1, p2, color); }

void GLESDebugDraw::DrawTransform(const b2Transform& xf) {
    // At the default ratio an axis is 0.4 * 32 = 12.8 points long.
    line(xf.p, xf.p + kAxisLength * xf.q.GetXAxis(), b2Color(1, 0, 0));
    line(xf.p, xf.p + kAxisLength * xf.q.GetYAxis(), b2Color(0, 1, 0));
}

void GLESDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    // Only the centre is scaled by the ratio; size is already in points, so the square keeps its
    // size whatever the ratio.
    const float h = size / 2;
    const engine::Vec2 c(p.x * _ratio, p.y * _ratio);
    const engine::Vec2 corners[4] = {c + engine::Vec2(-h, -h), c + engine::Vec2(h, -h), c + engine::Vec2(h, h),
                                     c + engine::Vec2(-h, h)};
    fan(corners, 4, toColor(color, 1));
}
