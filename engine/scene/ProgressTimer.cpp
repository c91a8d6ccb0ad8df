/*
 * Cuts a sprite's quad down to the part a percentage reveals and submits it as triangles. The
 * setters only store clamped state; draw rebuilds the geometry from that state and the sprite's
 * current quad each time it runs. The bar and radial builders work in the picture's unit square,
 * and vertexAt maps their points onto the sprite's real positions and texture coordinates. Both
 * append to _verts and _indices, which draw must empty first, and leaving _indices empty is how
 * they report that there is nothing to show.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

constexpr float kEpsilon = 1e-6f;

Vec2 clampToUnit(const Vec2& v) { return Vec2(std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f)); }

Vec3 lerp3(const Vec3& a, const Vec3& b, float t) {
    return Vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

Tex2F lerpTex(const Tex2F& a, const Tex2F& b, float t) { return Tex2F(a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t); }

// Angle of (dx, dy) in the sweep direction from straight up, in [0, 2 pi).
float sweepAngle(float dx, float dy, bool reverse) {
    // Passing x before y makes atan2 measure from straight up and grow clockwise: (1, 0) gives pi
    // / 2, and (-1, 0) gives -pi / 2, which the next line turns into 3 pi / 2. Negating dx mirrors
    // the sweep.
    float a = std::atan2(reverse ? -dx : dx, dy);
    return a < 0 ? a + 2 * kPi : a;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new (std::nothrow) ProgressTimer();
    if (timer && timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

ProgressTimer::ProgressTimer() = default;

ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    // A null sprite fails here, so create deletes the timer and returns null.
    if (!sprite || !Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    _type = Type::RADIAL;
    _percentage = 0;
    _midpoint = Vec2(0.5f, 0.5f);
    _barChangeRate = Vec2(1, 1);
    _reverseDirection = false;
    return true;
}

void ProgressTimer::setPercentage(float percentage) {
    // The finite test is needed because clamp would let NaN through into the vertices. Infinity
    // also becomes 0, not 100.
    _percentage = std::isfinite(percentage) ? std::clamp(percentage, 0.0f, 100.0f) : 0.0f;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite || sprite == _sprite) return;
    _sprite.reset(sprite);
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { _midpoint = clampToUnit(midpoint); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { _barChangeRate = clampToUnit(rate); }

// ---------------------------------------------------------------- geometry

Color4B ProgressTimer::vertexColor() const {
    // The sprite's own colour and opacity, tinted by the timer's displayed ones.
    const Color3B& sc = _sprite->getColor();
    // Two half opacities multiply to about a quarter. The combined value also scales the colour
    // below when the sprite uses premultiplied colours, so fading the timer darkens the RGB in
    // step.
    float opacity = _sprite->getOpacity() / 255.0f * (_displayedOpacity / 255.0f);
    float r = sc.r / 255.0f * (_displayedColor.r / 255.0f);
    float g = sc.g / 255.0f * (_displayedColor.g / 255.0f);
    float b = sc.b / 255.0f * (_displayedColor.b / 255.0f);
    if (_sprite->isOpacityModifyRGB()) {
        r *= opacity;
        g *= opacity;
        b *= opacity;
    }
    return Color4B(Color4F(r, g, b, opacity));
}

V3F_C4B_T2F ProgressTimer::vertexAt(const V3F_C4B_T2F_Quad& q, const Vec2& unit, const Color4B& color) const {
    V3F_C4B_T2F v;
    // Bilinear: a point on the bottom edge and one on the top edge at unit.x, then between them at
    // unit.y. Texture coordinates use the same weights, so the picture is cropped rather than
    // squeezed, and flips held in the quad's corners carry over.
    v.vertices = lerp3(lerp3(q.bl.vertices, q.br.vertices, unit.x), lerp3(q.tl.vertices, q.tr.vertices, unit.x), unit.y);
    v.texCoords =
        lerpTex(lerpTex(q.bl.texCoords, q.br.texCoords, unit.x), lerpTex(q.tl.texCoords, q.tr.texCoords, unit.x), unit.y);
    v.colors = color;
    return v;
}

void ProgressTimer::buildBar(const V3F_C4B_T2F_Quad& quad, const Color4B& color) {
    float alpha = _percentage / 100.0f;
    // Half the shown span on each axis. With rate (1, 0), midpoint (0, 0.5) and 40%, half is (0.2,
    // 0.5), so x runs from -0.2 to 0.2 and slides to 0..0.4, while y stays 0..1.
    Vec2 half = Vec2((1 - _barChangeRate.x) + _barChangeRate.x * alpha, (1 - _barChangeRate.y) + _barChangeRate.y * alpha) * 0.5f;
    Vec2 lo = _midpoint - half, hi = _midpoint + half;
    // Keep the rectangle inside the square by sliding it back.
    if (lo.x < 0) { hi.x -= lo.x; lo.x = 0; }
    // The span is at most 1, so sliding back from one side does not push the rectangle out of the
    // other.
    if (hi.x > 1) { lo.x -= hi.x - 1; hi.x = 1; }
    if (lo.y < 0) { hi.y -= lo.y; lo.y = 0; }
    if (hi.y > 1) { lo.y -= hi.y - 1; hi.y = 1; }
    if (hi.x - lo.x <= kEpsilon || hi.y - lo.y <= kEpsilon) return;
    _verts.push_back(vertexAt(quad, lo, color));                 // bl
    _verts.push_back(vertexAt(quad, Vec2(hi.x, lo.y), color));   // br
    _verts.push_back(vertexAt(quad, Vec2(lo.x, hi.y), color));   // tl
    _verts.push_back(vertexAt(quad, hi, color));                 // tr
    _indices = {0, 1, 2, 3, 2, 1};
}

void ProgressTimer::buildRadial(const V3F_C4B_T2F_Quad& quad, const Color4B& color) {
    const float theta = 2 * kPi * _percentage / 100.0f;
    if (theta <= kEpsilon) return;
    const Vec2 c = _midpoint;
    const bool rev = _reverseDirection;

    // Fan: centre, straight up to the top edge, the corners passed on the way, the end point.
    std::vector<Vec2> fan;
    fan.push_back(c);
    fan.emplace_back(c.x, 1);
    struct Corner {
        Vec2 p;
        float angle;
    };
    std::vector<Corner> corners;
    for (const Vec2& p : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        float dx = p.x - c.x, dy = p.y - c.y;
        // A midpoint lying on this corner has no direction to it.
        if (std::fabs(dx) < kEpsilon && std::fabs(dy) < kEpsilon) continue;
        float a = sweepAngle(dx, dy, rev);
        // A corner straight above the midpoint has angle 0 and is left out, as the fan already
        // starts there.
        if (a > kEpsilon && a < theta) corners.push_back({p, a});
    }
    // The list above is in clockwise order, so a reversed sweep would otherwise visit the corners
    // backwards and fold the fan over itself.
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    for (const Corner& k : corners) fan.push_back(k.p);

    // Where the ray at theta leaves the square.
    Vec2 d(std::sin(theta) * (rev ? -1.0f : 1.0f), std::cos(theta));
    float t = 2;  // the square's diagonal is shorter
    // t becomes the distance to the nearest side the ray heads for; the epsilon tests skip sides
    // it runs parallel to. From the centre at 40% (144 degrees), d is about (0.588, -0.809), t is
    // 0.5 / 0.809 = 0.618, and the ray leaves at about (0.863, 0).
    if (d.x > kEpsilon) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -kEpsilon) t = std::min(t, -c.x / d.x);
    if (d.y > kEpsilon) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -kEpsilon) t = std::min(t, -c.y / d.y);
    fan.push_back(clampToUnit(c + d * t));

    for (const Vec2& p : fan) _verts.push_back(vertexAt(quad, p, color));
    // Each triangle joins the centre to two neighbouring rim points. A full turn from the centre
    // has 7 points and 5 triangles, the last rim point meeting the first.
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        _indices.push_back(0);
        _indices.push_back(static_cast<uint16_t>(i));
        _indices.push_back(static_cast<uint16_t>(i + 1));
    }
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _verts.clear();
    _indices.clear();
    if (!_sprite) return;
    const Rect& rect = _sprite->getTextureRect();
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    Color4B color = vertexColor();
    if (_type == Type::BAR)
        buildBar(quad, color);
    else
        buildRadial(quad, color);
    if (_indices.empty()) return;
    TrianglesCommand::Triangles triangles;
    // Pointers are taken only after building, since growing the vectors can move their storage.
    triangles.verts = _verts.data();
    triangles.vertCount = _verts.size();
    triangles.indices = _indices.data();
    triangles.indexCount = _indices.size();
    _command.init(_globalZOrder, _sprite->getTexture(), _sprite->getGLProgramState(), _sprite->getBlendFunc(), triangles,
                  transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
