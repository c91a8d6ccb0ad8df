/*
 * Draws brush strokes as a row of stamps, each one a small sprite given its colour, angle and size
 * just before it is visited. Curves are cut into short lines, lines are handed to stampLine(), and
 * its callback places every stamp through _visitSprite(). The pen's look lives on the pooled
 * sprites themselves, so setters loop over the pool and getters read the first sprite. Public
 * drawing calls sit between beginDraw() and endDraw(), whose nesting count decides whether a call
 * starts a new stroke or carries on the current one. The double pen repeats its strokes with a
 * second, inner pen.
 */
#include "toolkit/QXPen.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "bridge/QXUtilsHelpers.h"
#include "engine/base/Random.h"
#include "engine/app/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/RenderTexture.h"
#include "toolkit/QXCanvas.h"

using engine::Color3B;
using engine::Vec2;

namespace {

// Marks _lastPoint as unset when an outermost step opens.
constexpr float kNoPoint = -99999.0f;

engine::Renderer* renderer() { return engine::Director::getInstance()->getRenderer(); }

}  // namespace

// ==================================================================== QXPenSprite

QXPenSprite* QXPenSprite::create(const std::string& file) {
    return engine::createObjectWith<QXPenSprite>([&](QXPenSprite* s) { return s->initWithFile(file); });
}

QXPenSprite* QXPenSprite::createWithTexture(engine::Texture2D* texture) {
    if (!texture) return nullptr;
    return engine::createObjectWith<QXPenSprite>([&](QXPenSprite* s) { return s->initWithTexture(texture); });
}

// ==================================================================== QXPen: set-up

QXPen* QXPen::create(const std::string& brushFile) {
    return engine::createObjectWith<QXPen>([&](QXPen* pen) { return pen->init(brushFile); });
}

QXPen::~QXPen() = default;

bool QXPen::init(const std::string& brushFile) {
    if (!Node::init()) return false;
    _penSprite = QXPenSprite::create(brushFile);
    if (!_penSprite) return false;  // the texture cache logged why
    // The stamp sprite joins the pool so that the look setters, which loop over the pool, reach it
    // too.
    _spritePool.emplace_back(_penSprite);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    _penImageFileName = brushFile;
    return true;
}

// Builds a new pen from the same brush file, then copies the look. The colour palette, the smooth
// colour state and the random rotation are not carried over. Null when the brush cannot be loaded
// again.
QXPen* QXPen::clone() {
    QXPen* copy = QXPen::create(_penImageFileName);
    if (copy) copyLookTo(copy);
    return copy;
}

void QXPen::copyLookTo(QXPen* other) const {
    other->setPenSize(getPenSize());
    // Must follow setPenSize(), which sets both bounds to one value and would wipe out a copied
    // range.
    other->setRandomPenSize(_sizeMin, _sizeMax);
    other->setPenColor(getPenColor());
    other->setPenOpacity(getPenOpacity());
    other->setPenRotate(getPenRotation());
    other->setPenBlendMode(getPenBlendMode());
    other->setDrawStep(_drawStep);
}

void QXPen::copyLookOfFirst(QXPenSprite* sprite) const {
    const QXPenSprite* first = firstSprite();
    if (!first || first == sprite) return;
    sprite->setScaleX(first->getScaleX());
    sprite->setScaleY(first->getScaleY());
    sprite->setOpacity(first->getOpacity());
    sprite->setColor(first->getColor());
    sprite->setRotation(first->getRotation());
    sprite->setBlendFunc(first->getBlendFunc());
}

// ==================================================================== look

void QXPen::setPenColor(const Color3B& color) {
    for (auto& s : _spritePool) s->setColor(color);
}
const Color3B& QXPen::getPenColor() const {
    // The getter returns a reference, so the fallback has to outlive the call.
    static const Color3B kWhite = Color3B::WHITE;
    return firstSprite() ? firstSprite()->getColor() : kWhite;
}
void QXPen::setPenOpacity(uint8_t opacity) {
    for (auto& s : _spritePool) s->setOpacity(opacity);
}
uint8_t QXPen::getPenOpacity() const { return firstSprite() ? firstSprite()->getOpacity() : 255; }
void QXPen::setPenRotate(float degrees) {
    for (auto& s : _spritePool) s->setRotation(degrees);
}
float QXPen::getPenRotation() const { return firstSprite() ? firstSprite()->getRotation() : 0.0f; }
void QXPen::setPenBlendMode(const engine::BlendFunc& blend) {
    for (auto& s : _spritePool) s->setBlendFunc(blend);
}
const engine::BlendFunc& QXPen::getPenBlendMode() const {
    static const engine::BlendFunc kDefault = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    return firstSprite() ? firstSprite()->getBlendFunc() : kDefault;
}
// Erasing ignores the stamp's colour and scales what is already there by one minus the stamp's
// alpha: an alpha of 0.25 leaves 75 percent. Switching it off sets the premultiplied blend, not
// whatever mode was set before.
void QXPen::setPenEraserMode(bool eraser) {
    setPenBlendMode(eraser ? engine::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}
                           : engine::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
}
void QXPen::setPenSize(float size) {
    _sizeMin = _sizeMax = size;
    for (auto& s : _spritePool) s->setScale(size);
}
float QXPen::getPenSize() const { return firstSprite() ? firstSprite()->getScale() : 1.0f; }
// Equal bounds mean a fixed size. Otherwise only the range is stored, and the sprites keep their
// scale until applyStampVariation() picks a size for the next stamp.
void QXPen::setRandomPenSize(float min, float max) {
    if (min == max) {
        setPenSize(min);
        return;
    }
    _sizeMin = min;
    _sizeMax = max;
}
void QXPen::setDrawStep(int step) {
    if (step > 0) _drawStep = step;
}

// The longer side of the scaled brush. The absolute values keep a mirrored, negatively scaled
// brush from giving a negative size.
float QXPen::getPenTextureSize() const {
    const QXPenSprite* first = firstSprite();
    if (!first) return 0.0f;
    const engine::Size size = first->getContentSize();
    return std::max(size.width * std::fabs(first->getScaleX()), size.height * std::fabs(first->getScaleY()));
}

void QXPen::setAntiAliasTexParameters() {
    // The setting belongs to the texture, so it affects every sprite drawn with it, not just this
    // pen's.
    if (firstSprite() && firstSprite()->getTexture()) firstSprite()->getTexture()->setAntiAliasTexParameters();
}

// ==================================================================== colours

void QXPen::setPenColorArray(const std::vector<Color3B>& colors) {
    _penColorArray = colors;
    // The count guards and bounds every palette lookup, so it must change together with the array.
    _penColorCount = static_cast<int>(colors.size());
}

Color3B QXPen::getPenRandomColor() const {
    if (_penColorCount > 0) return _penColorArray[QXUtilsHelpers::randomInt(_penColorCount)];
    // Separate statements fix the order of the three draws; as constructor arguments their order
    // would be unspecified.
    const auto r = static_cast<uint8_t>(QXUtilsHelpers::randomInt(256));
    const auto g = static_cast<uint8_t>(QXUtilsHelpers::randomInt(256));
    const auto b = static_cast<uint8_t>(QXUtilsHelpers::randomInt(256));
    return Color3B(r, g, b);
}

void QXPen::randomPenColor() {
    if (_smoothColorEveryPoint) {
        randomSmoothPenColor();
        return;
    }
    setPenColor(getPenRandomColor());
}

void QXPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    _smoothColorEveryPoint = on;
    // At least one step, because smoothColorAt() divides by this.
    _smoothColorSteps = std::max(1, steps);
}

void QXPen::randomSmoothPenColor() {
    if (_penColorCount == 0) return;
    const int index = QXUtilsHelpers::randomInt(_penColorCount);
    const int step = QXUtilsHelpers::randomInt(_smoothColorSteps);
    setSmoothPenColor(index, step);
}

// The colour step/_smoothColorSteps of the way from one palette entry to the next, with the last
// entry blending back into the first. Needs a non-empty palette and an index inside it. The
// arithmetic is done in int, so falling channels work too: from 200 to 100, step 1 of 4 gives 175.
Color3B QXPen::smoothColorAt(int index, int step) const {
    const Color3B& a = _penColorArray[index];
    const Color3B& b = _penColorArray[(index + 1) % _penColorCount];
    auto mix = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * step / _smoothColorSteps); };
    return Color3B(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

Color3B QXPen::getNextSmoothPenColor() {
    if (_penColorCount == 0) return Color3B::WHITE;
    // The step runs up to and including _smoothColorSteps before the index moves on. With 4 steps,
    // step 4 is already the next entry's colour, and the following call returns that colour again
    // as step 0 of the new index.
    if (++_smoothColorStep > _smoothColorSteps) {
        _smoothColorStep = 0;
        _smoothColorIndex = (_smoothColorIndex + 1) % _penColorCount;
    }
    return smoothColorAt(_smoothColorIndex, _smoothColorStep);
}

void QXPen::setSmoothPenColor(int index, int step) {
    if (_penColorCount == 0) return;
    // Surplus steps carry into the index: with 10 steps, step 25 moves two entries on and leaves
    // step 5. A step of exactly 10 is not carried, as it already gives the next entry's colour.
    if (step > _smoothColorSteps) {
        index += step / _smoothColorSteps;
        step %= _smoothColorSteps;
    }
    // The double remainder brings a negative index into range: -1 in a palette of 5 becomes 4.
    _smoothColorIndex = ((index % _penColorCount) + _penColorCount) % _penColorCount;
    _smoothColorStep = std::max(0, step);
    setPenColor(smoothColorAt(_smoothColorIndex, _smoothColorStep));
}

void QXPen::backupPenColor() {
    _backupColor = getPenColor();
    _backupSmoothIndex = _smoothColorIndex;
    _backupSmoothStep = _smoothColorStep;
}

// The index and step go back along with the colour, so a smooth run resumes where it was saved.
void QXPen::restorePenColor() {
    setPenColor(_backupColor);
    _smoothColorIndex = _backupSmoothIndex;
    _smoothColorStep = _backupSmoothStep;
}

void QXPen::setRandomPenRotate(bool on, int range) {
    // A range of zero would make applyStampVariation() take a remainder by zero, so it counts as
    // off.
    _randomRotate = on && range > 0;
    _randomRotateRange = range;
}

// ==================================================================== strokes and steps

void QXPen::beginDrawStep() {
    if (_drawNesting == 0) {
        _lastPoint = Vec2(kNoPoint, kNoPoint);
        _strokeStart = true;
    }
    ++_drawNesting;
}

void QXPen::endDrawStep() { --_drawNesting; }

void QXPen::beginDraw() {
    // The line's render texture is opened only within a continuous line. endDraw() tests the same
    // two fields, so neither may change between the two calls or begin and end stop matching.
    if (_lineRender && _drawContinuousLine) _lineRender->begin();
    beginDrawStep();
}

void QXPen::endDraw() {
    if (_lineRender && _drawContinuousLine) _lineRender->end();
    endDrawStep();
}

void QXPen::beginDrawContinuousLine() {
    _drawContinuousLine = true;
    _autoRotatePending = _penAutoRotate;
    // Clears any count left over, so that the step below really starts a new stroke.
    _drawNesting = 0;
    beginDrawStep();
}

void QXPen::endDrawContinuousLine() {
    if (_autoRotatePending) {
        // The stroke never got far enough for a direction: its one stamp turns a random way.
        beginDraw();
        const Vec2 toward = _lastPoint + Vec2(static_cast<float>(QXUtilsHelpers::randomInt(10)),
                                              static_cast<float>(QXUtilsHelpers::randomInt(10)));
        _visitSprite(_lastPoint, _lastPoint, toward);
        endDraw();
        _autoRotatePending = false;
    }
    // Cleared only after the stamp above, whose beginDraw() and endDraw() need the flag to open
    // and close the render texture. The last call balances the step opened in
    // beginDrawContinuousLine().
    _drawContinuousLine = false;
    endDrawStep();
}

void QXPen::drawLine(const Vec2& from, const Vec2& to) {
    beginDraw();
    _drawLine(from, to);
    endDraw();
}

void QXPen::drawBezier(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3) {
    beginDraw();
    _drawBezier(p0, c1, c2, p3);
    endDraw();
}

void QXPen::drawQuadraticBezier(const Vec2& p0, const Vec2& c, const Vec2& p2) {
    beginDraw();
    _drawQuadraticBezier(p0, c, p2);
    endDraw();
}

// Passes on stampLine()'s result, which _drawBezier() uses to decide whether its starting point
// may advance.
bool QXPen::_drawLine(const Vec2& from, const Vec2& to) {
    return stampLine(from, to, [this](const Vec2& p, const Vec2& prev, const Vec2& next) { _visitSprite(p, prev, next); });
}

void QXPen::_drawBezier(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3) {
    const float length = p0.distance(c1) + c1.distance(c2) + c2.distance(p3);
    // One piece for every 4 units of the control polygon, which is never shorter than the curve. A
    // length of 100 gives 25 pieces; below 4 there are none, and only the closing line is drawn.
    const int n = static_cast<int>(length) / 4;
    Vec2 prev = p0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        const Vec2 q = p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
        // When the line reports false the start stays put, so the next piece is measured from the
        // same point and short pieces add up.
        if (_drawLine(prev, q)) prev = q;
    }
    // t stops short of 1 in the loop, so this line covers the rest of the way to the end point.
    _drawLine(prev, p3);
}

// Rewrites the quadratic as the cubic with the same shape, so one routine draws both. On one axis,
// points 0, 30 and 90 give inner control points 20 and 50.
void QXPen::_drawQuadraticBezier(const Vec2& p0, const Vec2& c, const Vec2& p2) {
    const double c1x = p0.x + (static_cast<double>(c.x) - p0.x) * 2.0 / 3.0;
    const double c1y = p0.y + (static_cast<double>(c.y) - p0.y) * 2.0 / 3.0;
    const double c2x = c1x + (static_cast<double>(p2.x) - p0.x) / 3.0;
    const double c2y = c1y + (static_cast<double>(p2.y) - p0.y) / 3.0;
    _drawBezier(p0, Vec2(static_cast<float>(c1x), static_cast<float>(c1y)),
                Vec2(static_cast<float>(c2x), static_cast<float>(c2y)), p2);
}

namespace {

// Incoming (a) and outgoing (b) control points at p1 of a curve through p0, p1, p2.
void computeControlPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, float s, Vec2& a, Vec2& b) {
    // Zero asks for a smoothness taken from the angle at p1. It rises from 0 at 15 degrees to one
    // third at 135: 75 degrees gives 60 / 90 / 3, about 0.22. At 0 both control points fall on p1,
    // which leaves the corner sharp.
    if (s == 0.0f) {
        const float angle = QXUtilsHelpers::subDegree(QXUtilsHelpers::twoPointDegreeNormal(&p0, &p1),
                                                      QXUtilsHelpers::twoPointDegreeNormal(&p2, &p1));
        if (angle <= 15.0f) s = 0.0f;
        else if (angle >= 135.0f) s = 1.0f / 3.0f;
        else s = (angle - 15.0f) / 90.0f / 3.0f;
    }
    const double d1 = p1.distance(p0);
    const double d2 = p2.distance(p1);
    // Splits s in proportion to the two neighbouring distances: with s = 0.4 and distances 10 and
    // 30, k1 is 0.1 and k2 is 0.3. Both control points lie on a line through p1 parallel to p0-p2,
    // so the curve has no kink there. The test avoids dividing by zero when all three points
    // coincide.
    const double k1 = d1 + d2 > 0 ? s * d1 / (d1 + d2) : 0.0;
    const double k2 = s - k1;
    const Vec2 span = p0 - p2;
    a = p1 + span * static_cast<float>(k1);
    b = p1 - span * static_cast<float>(k2);
}

}  // namespace

// Draws one curve through all the points, which must not be null. A list counts as closed only
// when its first and last points are exactly equal.
void QXPen::drawSmoothLine(const std::vector<Vec2*>& points, float smoothness) {
    const size_t n = points.size();
    if (n == 0) return;
    if (n == 1) return drawLine(*points[0], *points[0]);
    if (n == 2) return drawLine(*points[0], *points[1]);
    const bool closed = *points.front() == *points.back();
    // With a closed list the point before the last stands in front, so the first point gets
    // control points too.
    std::vector<Vec2> p;
    if (closed) p.push_back(*points[n - 2]);
    for (const Vec2* q : points) p.push_back(*q);
    std::vector<Vec2> a(p.size()), b(p.size());
    for (size_t i = 1; i + 1 < p.size(); ++i) computeControlPoint(p[i - 1], p[i], p[i + 1], smoothness, a[i], b[i]);
    beginDraw();
    if (closed) {
        // p[1] .. p[n]: every segment a cubic; the last one closes on the first point.
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const Vec2 out = b[i];
            // For the closed list A, B, C, A, p is C, A, B, C, A. The last segment, C to A, ends
            // on the final entry, which has no control points of its own, so it borrows those of
            // the first A at p[1].
            const Vec2 in = (i + 2 < p.size()) ? a[i + 1] : a[1];
            _drawBezier(p[i], out, in, p[i + 1]);
        }
    } else {
        // The end points of an open line have no control points, so the first and last segments
        // are quadratic. Four points give quadratic, cubic, quadratic; three give just the two
        // quadratics.
        _drawQuadraticBezier(p[0], a[1], p[1]);
        for (size_t i = 1; i + 2 < p.size(); ++i) _drawBezier(p[i], b[i], a[i + 1], p[i + 1]);
        _drawQuadraticBezier(p[n - 2], b[n - 2], p[n - 1]);
    }
    endDraw();
}

// ==================================================================== stamps

void QXPen::_visitSprite(const Vec2& position, const Vec2& previous, const Vec2& next) {
    QXPenSprite* sprite = _penSprite;
    // In queue mode a stamp is not rendered straight away, so each takes a sprite from the pool
    // instead of moving the one still waiting to be drawn.
    if (QXCanvas::isUseRenderQueueMode())
        sprite = nextPoolSprite([](QXPenSprite* first) { return QXPenSprite::createWithTexture(first->getTexture()); });
    if (!sprite) return;
    sprite->setPosition(position);
    applyStampVariation(sprite, previous, next);
}

void QXPen::applyStampVariation(QXPenSprite* sprite, const Vec2& previous, const Vec2& next) {
    // Random colour takes precedence over smooth colour, and likewise random rotation over
    // automatic rotation.
    if (_randomColorEveryPoint) sprite->setColor(getPenRandomColor());
    else if (_smoothColorEveryPoint) sprite->setColor(getNextSmoothPenColor());
    if (_randomRotate) {
        const long r = engine::Random::next31();
        // With a range of 30, remainders 0 to 59 give angles from 30 down to -29.
        sprite->setRotation(static_cast<float>(_randomRotateRange - static_cast<int>(r % (2L * _randomRotateRange))));
    } else if (_penAutoRotate) {
        sprite->setRotation(-QXUtilsHelpers::radianToDegree(QXUtilsHelpers::twoPointRadianNormal(&next, &previous)));
    }
    if (_sizeMin != _sizeMax)
        sprite->setScale(_sizeMin + static_cast<float>(engine::Random::nextDouble()) * (_sizeMax - _sizeMin));
    engine::Renderer* r = renderer();
    // The stamp is visited by hand with an identity parent, so the pen node's own transform does
    // not move it. The dirty flag makes the sprite's changed transform count.
    sprite->visit(r, engine::Mat4::IDENTITY, engine::kFlagTransformDirty);
    // Immediate mode draws every stamp at once with the one stamp sprite.
    if (!QXCanvas::isUseRenderQueueMode()) r->render();
}

// ==================================================================== QXPenDouble

QXPenDouble* QXPenDouble::create(const std::string& file, uint8_t opacity, const std::string& innerFile) {
    return engine::createObjectWith<QXPenDouble>(
        [&](QXPenDouble* pen) { return pen->init(file, opacity, innerFile); });
}

// The overrides below use _innerPen unchecked, so none may run before it is created here. The
// opacity goes to the outer pen alone.
bool QXPenDouble::init(const std::string& file, uint8_t opacity, const std::string& innerFile) {
    if (!QXPen::init(file)) return false;
    setPenOpacity(opacity);
    _innerPen = QXPen::create(innerFile);
    if (!_innerPen) return false;
    addChild(_innerPen, 1);
    return true;
}

void QXPenDouble::beginDrawContinuousLine() {
    QXPen::beginDrawContinuousLine();
    _innerPen->beginDrawContinuousLine();
}
void QXPenDouble::endDrawContinuousLine() {
    QXPen::endDrawContinuousLine();
    _innerPen->endDrawContinuousLine();
}
// The outer pen finishes completely, closing its render texture if it opened one, before the inner
// pen starts.
void QXPenDouble::drawLine(const Vec2& from, const Vec2& to) {
    QXPen::drawLine(from, to);
    _innerPen->drawLine(from, to);
}
void QXPenDouble::drawBezier(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3) {
    QXPen::drawBezier(p0, c1, c2, p3);
    _innerPen->drawBezier(p0, c1, c2, p3);
}
void QXPenDouble::drawQuadraticBezier(const Vec2& p0, const Vec2& c, const Vec2& p2) {
    QXPen::drawQuadraticBezier(p0, c, p2);
    _innerPen->drawQuadraticBezier(p0, c, p2);
}
void QXPenDouble::setPenSize(float size) {
    QXPen::setPenSize(size);
    _innerPen->setPenSize(size);
}
void QXPenDouble::setDrawStep(int step) {
    QXPen::setDrawStep(step);
    _innerPen->setDrawStep(step);
}
void QXPenDouble::resetBatchIndex() {
    QXPen::resetBatchIndex();
    _innerPen->resetBatchIndex();
}
// Each pen gets its own target, because each opens and closes its own while drawing a continuous
// line.
void QXPenDouble::setPenRender(engine::RenderTexture* a, engine::RenderTexture* b) {
    setDrawContinuousLineRender(a);
    _innerPen->setDrawContinuousLineRender(b);
}
