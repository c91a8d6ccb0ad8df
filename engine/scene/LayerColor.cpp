/*
 * Turns a colour and a size into four coloured vertices and queues them as two triangles. The size
 * reaches the vertex positions through setContentSize, while colour and opacity come down Node's
 * cascade, which ends in the virtual updateColor. Both paths write to the same vertex array, and
 * draw only hands that array to the renderer. LayerGradient replaces just the colour step, so
 * geometry and drawing are shared, and it must have its own fields set before the base initialiser
 * runs.
 */
#include "engine/scene/LayerColor.h"

#include <cmath>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/SceneHost.h"

namespace engine {

namespace {
// Two triangles over bl, br, tl, tr.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
}  // namespace

// ---------------------------------------------------------------- LayerColor

LayerColor* LayerColor::create() { return createObject<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    return createObjectWith<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createObjectWith<LayerColor>([&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

LayerColor::LayerColor() {
    // Gives every vertex a known value; what a vertex holds beyond position and colour is written
    // nowhere else in this class.
    for (V3F_C4B_T2F& v : _verts) v = V3F_C4B_T2F{};
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = SceneHost::get()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

// The real colour and opacity are stored directly, then the two cascade calls work out the
// displayed values and fill the vertices. The first call still uses the earlier displayed opacity;
// the second writes the final alpha.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _realColor = Color3B(color.r, color.g, color.b);
    _realOpacity = color.a;
    updateCascadeColor();
    updateCascadeOpacity();
    setContentSize(Size(width, height));
    updateVertices();
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, _contentSize.height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(_contentSize.width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

// The virtual override catches each size change, including the window size set by Layer::init and
// the changeWidth family, so positions follow the content size.
void LayerColor::setContentSize(const Size& size) {
    Layer::setContentSize(size);
    updateVertices();
}

// The corner order must match kQuadIndices, whose triangles share the edge from corner 1 to corner
// 2. A 200 x 100 layer gets (0,0), (200,0), (0,100), (200,100).
void LayerColor::updateVertices() {
    float w = _contentSize.width, h = _contentSize.height;
    _verts[0].vertices = Vec3(0, 0, 0);
    _verts[1].vertices = Vec3(w, 0, 0);
    _verts[2].vertices = Vec3(0, h, 0);
    _verts[3].vertices = Vec3(w, h, 0);
}

void LayerColor::updateColor() {
    Color4B c(_displayedColor, _displayedOpacity);
    for (V3F_C4B_T2F& v : _verts) v.colors = c;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_contentSize.width <= 0 || _contentSize.height <= 0) return;
    TrianglesCommand::Triangles triangles;
    triangles.verts = _verts;
    triangles.vertCount = 4;
    triangles.indices = kQuadIndices;
    triangles.indexCount = 6;
    // The renderer receives the command's address, so the command is a member; a local would be
    // gone once draw returns.
    _command.init(_globalZOrder, GLuint{0}, getGLProgramState(), _blendFunc, triangles, transform);
    renderer->addCommand(&_command);
}

// ---------------------------------------------------------------- LayerGradient

LayerGradient* LayerGradient::create() { return createObject<LayerGradient>(); }

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return createObjectWith<LayerGradient>([&](LayerGradient* l) { return l->initWithColor(start, end); });
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    return createObjectWith<LayerGradient>([&](LayerGradient* l) { return l->initWithColor(start, end, vector); });
}

bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0, -1));
}

// The gradient's fields come first because the base initialiser calls the virtual updateColor,
// which reads them.
bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    _endColor = Color3B(end.r, end.g, end.b);
    _startOpacity = start.a;
    _endOpacity = end.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The node's own opacity scales both ends; it starts opaque.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

// The start colour is the node's own colour, so a cascading parent tints it; the end colour is
// used as stored.
void LayerGradient::setStartColor(const Color3B& color) { setColor(color); }

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    _alongVector = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
    _compressedInterpolation = compressed;
    updateColor();
}

void LayerGradient::updateColor() {
    float length = _alongVector.length();
    // Avoids dividing by zero. While the vector is zero, other setters store their values but the
    // vertices keep the old colours.
    if (length == 0) return;
    // Corners are at (+-1, +-1); a corner's share of the start colour falls linearly along the
    // direction, from 1 where the direction begins to 0 where it ends. Compression stretches the
    // direction so that the nearest and farthest corners get exactly the start and end colours.
    const float c = std::sqrt(2.0f);
    Vec2 u = _alongVector / length;
    if (_compressedInterpolation) u = u * (c / (std::fabs(u.x) + std::fabs(u.y)));

    float opacity = _displayedOpacity / 255.0f;
    Color4F start(_displayedColor, _startOpacity / 255.0f * opacity);
    Color4F end(_endColor, _endOpacity / 255.0f * opacity);
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};  // bl, br, tl, tr
    for (int i = 0; i < 4; ++i) {
        // With u = (0,-1) compressed to (0,-1.414), the top corners get s = 1 and the bottom ones
        // 0. Uncompressed, they get about 0.854 and 0.146. In both modes the dot product stays
        // within +-c, so s stays within 0 to 1.
        float s = (c - corners[i].dot(u)) / (2 * c);
        _verts[i].colors = Color4B(Color4F(end.r + (start.r - end.r) * s, end.g + (start.g - end.g) * s,
                                           end.b + (start.b - end.b) * s, end.a + (start.a - end.a) * s));
    }
}

}  // namespace engine
