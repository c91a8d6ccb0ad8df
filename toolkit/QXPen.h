#pragma once
// Pens: a pen turns lines and curves into a row of stamps of one small brush image, drawn into
// whatever render texture is open at the moment (normally the main picture of a QXCanvas).
//
//   QXPen       an engine node that draws nothing itself; each stamp is a QXPenSprite of the brush.
//               Stamps lie every draw-step pixels along the path, the first exactly at the start
//               of a stroke; curves are sampled into the same straight-line stamping.
//   QXPenDouble a pen that repeats every drawing call with an inner pen, each into its own layer.
//
// Stamps are engine render commands (queued rendering), so every stamp of one drawing step needs
// a sprite of its own until the canvas renders the step: the pen pools its stamp sprites and
// reuses them from the first one after each render (resetBatchIndex). The pool grows only when
// one step needs more stamps than any step before.
//
// Strokes: beginDrawContinuousLine ... endDrawContinuousLine. Drawing steps (beginDraw ...
// endDraw) nest inside a stroke, so the last stamp carries from step to step and a short move
// accumulates until it reaches the draw step. A drawLine outside a stroke is a stroke of its own.
//
// Main thread only.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/RenderTypes.h"
#include "engine/scene/Sprite.h"

namespace engine {
class RenderTexture;
class Texture2D;
}  // namespace engine

// One stamp of a pen: an engine sprite of the brush image.
class QXPenSprite : public engine::Sprite {
public:
    static QXPenSprite* create(const std::string& file);
    static QXPenSprite* createWithTexture(engine::Texture2D* texture);
};

class QXPen : public engine::Node {
public:
    // Null when the brush image cannot be loaded.
    static QXPen* create(const std::string& brushFile);
    ~QXPen() override;
    virtual bool init(const std::string& brushFile);

    // ---- strokes and drawing steps (virtual in this order)
    virtual void beginDrawContinuousLine();
    virtual void endDrawContinuousLine();
    virtual void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    virtual void drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                            const engine::Vec2& p3);
    virtual void drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c, const engine::Vec2& p2);
    // A smooth curve through the points; smoothness 0 picks it from the corner angles.
    virtual void drawSmoothLine(const std::vector<engine::Vec2*>& points, float smoothness);
    // Stamp scale; the size range collapses to this value.
    virtual void setPenSize(float size);
    virtual float getPenSize() const;
    virtual void randomPenColor();
    // Spacing in pixels between stamps; values below 1 are ignored.
    virtual void setDrawStep(int step);
    virtual bool isDoublePen() const { return false; }
    virtual QXPen* clone();
    virtual void backupPenColor();
    virtual void restorePenColor();

    void beginDraw();
    void endDraw();
    // The canvas calls it after rendering a step: the next step reuses the pool from its start.
    virtual void resetBatchIndex() { _batchIndex = -1; }
    bool isDrawContinuousLine() const { return _drawContinuousLine; }
    // A target the pen begins and ends itself around each step while a stroke is open.
    void setDrawContinuousLineRender(engine::RenderTexture* render) { _lineRender = render; }
    int getDrawStep() const { return _drawStep; }

    // ---- look, applied to every pooled stamp (read from the first)
    void setPenColor(const engine::Color3B& color);
    const engine::Color3B& getPenColor() const;
    void setPenOpacity(uint8_t opacity);
    uint8_t getPenOpacity() const;
    void setPenRotate(float degrees);
    float getPenRotation() const;
    void setPenBlendMode(const engine::BlendFunc& blend);
    const engine::BlendFunc& getPenBlendMode() const;
    // On: stamps erase ({GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}); off: they paint over.
    void setPenEraserMode(bool eraser);
    // Each stamp gets a scale drawn uniformly from [min, max); equal bounds are a fixed size.
    void setRandomPenSize(float min, float max);
    float getPenSizeMin() const { return _sizeMin; }
    float getPenSizeMax() const { return _sizeMax; }

    // ---- palette and per-stamp variation
    void setPenColorArray(const std::vector<engine::Color3B>& colors);
    engine::Color3B getPenRandomColor() const;
    void setRandomPenColorEveryPoint(bool on) { _randomColorEveryPoint = on; }
    bool isRandomPenColorEveryPoint() const { return _randomColorEveryPoint; }
    void setSmoothPenColorEveryPoint(bool on, int steps);
    bool isSmoothPenColorEveryPoint() const { return _smoothColorEveryPoint; }
    void randomSmoothPenColor();
    engine::Color3B getNextSmoothPenColor();
    void setSmoothPenColor(int index, int step);
    // range must be above 0: stamps turn by a whole number of degrees in (-range, range].
    void setRandomPenRotate(bool on, int range);
    void setPenAutoRotate(bool on) { _penAutoRotate = on; }
    bool isPenAutoRotate() const { return _penAutoRotate; }

    // ---- others
    const std::string& getPenImageFileName() const { return _penImageFileName; }
    // The larger of the first stamp's scaled width and height.
    float getPenTextureSize() const;
    void setAntiAliasTexParameters();
    // The pooled stamps (the first is the pen's own stamp sprite).
    const std::vector<engine::RefPtr<QXPenSprite>>& getSpritePool() const { return _spritePool; }

protected:
    // The drawing step nesting that carries the last stamp across one stroke.
    void beginDrawStep();
    void endDrawStep();
    // Stamps the segment; false when it neither stamped nor moved the pen. `stamp` puts one stamp
    // at a position, turned from `previous` toward `next`.
    template <class Stamp>
    bool stampLine(const engine::Vec2& from, const engine::Vec2& to, Stamp&& stamp);
    bool _drawLine(const engine::Vec2& from, const engine::Vec2& to);
    // Called when a stroke starts with a segment shorter than one step, before its one stamp.
    virtual void onStrokeDot() {}
    void _drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2, const engine::Vec2& p3);
    void _drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c, const engine::Vec2& p2);
    void _visitSprite(const engine::Vec2& position, const engine::Vec2& previous, const engine::Vec2& next);
    // The stamp sprite for the next stamp of this step: the next pool member, or a new one that
    // looks like the first (made by `make` from the first one's texture) appended to the pool.
    template <class Make>
    QXPenSprite* nextPoolSprite(Make&& make);
    // Colour, rotation and scale of one stamp from the per-stamp modes; then the stamp is drawn.
    void applyStampVariation(QXPenSprite* sprite, const engine::Vec2& previous, const engine::Vec2& next);
    // A new pool member looks like the first one.
    void copyLookOfFirst(QXPenSprite* sprite) const;
    // The pen's look (size range, colour, opacity, rotation, blend, draw step) onto another pen.
    void copyLookTo(QXPen* other) const;
    QXPenSprite* firstSprite() const { return _spritePool.empty() ? nullptr : _spritePool.front().get(); }
    engine::Color3B smoothColorAt(int index, int step) const;

    std::string _penImageFileName;
    QXPenSprite* _penSprite = nullptr;  // also the first pool member
    std::vector<engine::RefPtr<QXPenSprite>> _spritePool;
    int _batchIndex = -1;
    engine::Vec2 _lastPoint;
    bool _strokeStart = false;
    int _drawStep = 1;
    int _drawNesting = 0;
    bool _randomColorEveryPoint = false;
    std::vector<engine::Color3B> _penColorArray;
    int _penColorCount = 0;
    bool _smoothColorEveryPoint = false;
    int _smoothColorSteps = 1;
    int _smoothColorIndex = 0;
    int _smoothColorStep = 0;
    engine::Color3B _backupColor;
    int _backupSmoothIndex = 0;
    int _backupSmoothStep = 0;
    bool _drawContinuousLine = false;
    engine::RenderTexture* _lineRender = nullptr;  // owned by the canvas
    bool _randomRotate = false;
    int _randomRotateRange = 0;
    bool _penAutoRotate = false;
    bool _autoRotatePending = false;
    float _sizeMin = 1.0f;
    float _sizeMax = 1.0f;
};

// Two pens in one: the pen and an inner pen draw every line, each into its own render texture.
class QXPenDouble : public QXPen {
public:
    static QXPenDouble* create(const std::string& file, uint8_t opacity, const std::string& innerFile);
    bool init(const std::string& file, uint8_t opacity, const std::string& innerFile);
    using QXPen::init;

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const engine::Vec2& from, const engine::Vec2& to) override;
    void drawBezier(const engine::Vec2& p0, const engine::Vec2& c1, const engine::Vec2& c2,
                    const engine::Vec2& p3) override;
    void drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& c, const engine::Vec2& p2) override;
    void setPenSize(float size) override;
    void setDrawStep(int step) override;
    bool isDoublePen() const override { return true; }
    void resetBatchIndex() override;
    // A for the pen, B for the inner pen.
    void setPenRender(engine::RenderTexture* a, engine::RenderTexture* b);
    QXPen* getInnerPen() const { return _innerPen; }

private:
    QXPen* _innerPen = nullptr;  // a child
};

// ---------------------------------------------------------------- templates

template <class Stamp>
bool QXPen::stampLine(const engine::Vec2& from, const engine::Vec2& to, Stamp&& stamp) {
    // Within a stroke a segment continues from the last stamp, not from the caller's point.
    engine::Vec2 start = _lastPoint;
    if (_strokeStart) {
        start = from;
        _lastPoint = from;
    }
    const float dist = start.distance(to);
    const float step = static_cast<float>(_drawStep);
    if (dist < step) {
        if (!_strokeStart) return false;
        onStrokeDot();
        if (!_penAutoRotate) stamp(to, _lastPoint, to);
        _lastPoint = to;
    } else {
        float t = (_strokeStart && !_penAutoRotate) ? 0.0f : step;
        for (; t <= dist; t += step) {
            const engine::Vec2 p = start + (to - start) * (t / dist);
            if (_autoRotatePending) {
                stamp(start, start, p);
                _autoRotatePending = false;
            }
            stamp(p, _lastPoint, p);
            _lastPoint = p;
        }
    }
    _strokeStart = false;
    return true;
}

template <class Make>
QXPenSprite* QXPen::nextPoolSprite(Make&& make) {
    ++_batchIndex;
    if (_batchIndex < static_cast<int>(_spritePool.size())) return _spritePool[_batchIndex].get();
    QXPenSprite* first = firstSprite();
    QXPenSprite* sprite = first ? make(first) : nullptr;
    if (!sprite) {
        --_batchIndex;
        return nullptr;
    }
    copyLookOfFirst(sprite);
    _spritePool.emplace_back(sprite);
    return sprite;
}
