#pragma once
// Shows part of a sprite's picture by a percentage: a bar growing from a midpoint, or a radial
// sweep around it (clockwise from twelve o'clock, counter-clockwise when reversed). Drawn as
// triangles with the sprite's texture, program and blend function. ProgressTo and ProgressFromTo
// act on it. Main thread only.
//
// The sprite is not a child and is not drawn itself: its picture (texture rectangle, flips, frame
// offset), colour and opacity are taken every frame. Its position, anchor and transform are not
// used: the timer's content size is the sprite's, and the picture fills it as the sprite's quad
// fills the sprite. The timer's own colour and opacity (and those cascaded to it) tint the picture
// further.
//
// Geometry in the picture's unit square ((0, 0) bottom-left, (1, 1) top-right):
// - bar: the shown rectangle is centred on the midpoint and spans, on each axis,
//   (1 - rate) + rate x percentage / 100 of the side, moved back inside the square where it would
//   leave it. A rate of (1, 0) with midpoint (0, y) grows from the left edge; (0, 1) with (x, 0)
//   from the bottom.
// - radial: the sector from straight up around the midpoint, percentage / 100 of a full turn.
#include <vector>

#include "engine/actions/ProgressActions.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node, public PercentageTarget {
public:
    enum class Type { RADIAL, BAR };

    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);

    ProgressTimer();
    ~ProgressTimer() override;
    virtual bool initWithSprite(Sprite* sprite);

    Type getType() const { return _type; }
    void setType(Type type) { _type = type; }
    // 0..100 (clamped); 0 at creation.
    float getPercentage() const override { return _percentage; }
    void setPercentage(float percentage) override;
    Sprite* getSprite() const { return _sprite.get(); }
    // Retained; the content size becomes the sprite's. Null is ignored.
    void setSprite(Sprite* sprite);
    // Clamped to the unit square; (0.5, 0.5) at creation.
    const Vec2& getMidpoint() const { return _midpoint; }
    void setMidpoint(const Vec2& midpoint);
    // How much each axis of the bar grows with the percentage, 0..1 each; (1, 1) at creation.
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    void setBarChangeRate(const Vec2& rate);
    // Radial timers sweep counter-clockwise when set.
    bool isReverseDirection() const { return _reverseDirection; }
    void setReverseDirection(bool reverse) { _reverseDirection = reverse; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The triangles last built by draw (node space), for inspection.
    const std::vector<V3F_C4B_T2F>& getVertices() const { return _verts; }

private:
    void buildBar(const V3F_C4B_T2F_Quad& quad, const Color4B& color);
    void buildRadial(const V3F_C4B_T2F_Quad& quad, const Color4B& color);
    V3F_C4B_T2F vertexAt(const V3F_C4B_T2F_Quad& quad, const Vec2& unit, const Color4B& color) const;
    Color4B vertexColor() const;

    Type _type = Type::RADIAL;
    float _percentage = 0;
    RefPtr<Sprite> _sprite;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 1};
    bool _reverseDirection = false;

    std::vector<V3F_C4B_T2F> _verts;
    std::vector<uint16_t> _indices;
    TrianglesCommand _command;
};

}  // namespace engine
