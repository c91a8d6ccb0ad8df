/*
 * Cuts a picture into up to nine quads and stretches them to the node's content size. Every
 * initialiser from a picture ends in initWithTexture, which stores the texture, its rectangle and
 * rotation, and resets the content size to the picture's size. Setters that affect geometry or
 * colour only mark the quads dirty; the next draw rebuilds them once and queues a single command.
 * Geometry therefore lags behind the setters until a draw, while blend function and program state
 * are read at each draw and need no rebuild.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {
namespace {


GLProgramState* normalState() {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

GLProgramState* grayState() { return GLProgramState::getOrCreateWithGLProgramName(Scale9Sprite::SHADER_NAME_GRAY); }

// The three spans of one axis of the target: cap, stretched middle, cap.
void spans(float size, float lowCap, float highCap, float out[4]) {
    if (size >= lowCap + highCap) {
        out[0] = 0;
        out[1] = lowCap;
        out[2] = size - highCap;
        out[3] = size;
    } else {
        // Reached with both caps zero only for a negative size; the test keeps the division
        // defined.
        float s = (lowCap + highCap) > 0 ? size / (lowCap + highCap) : 0;
        out[0] = 0;
        out[1] = out[2] = lowCap * s;
        out[3] = size;
    }
}

}  // namespace

const char* const Scale9Sprite::SHADER_NAME_GRAY = GLProgram::SHADER_NAME_POSITION_TEXTURE_GRAY_NO_MVP;

Scale9Sprite* Scale9Sprite::create() { return createObject<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return createObjectWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    return createObjectWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, rect); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return createObjectWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

// Same as the file, rectangle and insets form with a zero rectangle, which selects the whole
// picture.
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return createObjectWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createObjectWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createObjectWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createObjectWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createObjectWith<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    return createObjectWith<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithTexture(texture, rect, false, capInsets); });
}

// Set in the constructor because init runs again with each picture and must not undo an anchor the
// owner has chosen.
Scale9Sprite::Scale9Sprite() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

Scale9Sprite::~Scale9Sprite() = default;

// ------------------------------------------------------------------------------------- initialisers

bool Scale9Sprite::init() {
    // The anchor point is left alone: a node placed before it gets its picture stays where it is.
    if (!Node::init()) return false;
    // A program state already present is kept, so giving the node a new picture does not drop a
    // custom program or the grey state.
    if (!getGLProgramState()) setGLProgramState(_state == State::GRAY ? grayState() : normalState());
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file) { return initWithFile(file, Rect::ZERO); }

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    // An empty name fails here without asking the texture cache.
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect, false, capInsets);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    Texture2D* texture = frame->getTexture();
    // Atlas frames pass on their rectangle and rotation, which texCoordOf needs to find the
    // picture inside the shared texture.
    return texture && initWithTexture(texture, frame->getRect(), frame->isRotated());
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    Texture2D* texture = frame->getTexture();
    return texture && initWithTexture(texture, frame->getRect(), frame->isRotated(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
    // A null result from the lookup is turned into a false return by initWithSpriteFrame.
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name), capInsets);
}

// The common end of the picture initialisers, and repeatable on a live node. It replaces texture,
// rectangle, rotation and sizes, but leaves insets, slicing switch and state alone. A null texture
// is refused before any member changes.
bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture || !init()) return false;
    _texture.reset(texture);
    Size textureSize = texture->getContentSize();
    // A rectangle without positive width and height selects the whole texture.
    _rect = (rect.size.width > 0 && rect.size.height > 0) ? rect : Rect(0, 0, textureSize.width, textureSize.height);
    _rotated = rotated;
    _originalSize = _rect.size;
    // A blend function set by the owner survives a change of picture; otherwise it follows the
    // alpha format of the new texture.
    if (!_blendFuncSet)
        _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                      : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Calls the base version directly, so the dirty flag that this class's own setContentSize
    // would raise is set by hand below.
    Node::setContentSize(_originalSize);
    _quadsDirty = true;
    return true;
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Rect& capInsets) {
    if (!initWithTexture(texture, rect, rotated)) return false;
    // Applied only after the picture was accepted, so a failed call keeps the previous insets.
    setCapInsets(capInsets);
    return true;
}

// ------------------------------------------------------------------------------------- settings

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // Stored as given, without clipping: rebuildQuads clips against whichever picture is current,
    // so insets may be set before there is one.
    _capInsets = capInsets;
    _quadsDirty = true;
}

void Scale9Sprite::setScale9Enabled(bool enabled) {
    _scale9Enabled = enabled;
    _quadsDirty = true;
}

void Scale9Sprite::setContentSize(const Size& size) {
    // Negative sizes become zero, for which rebuildQuads produces no quads.
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
    _quadsDirty = true;
}

void Scale9Sprite::setState(State state) {
    _state = state;
    // Replaces whatever program state is set, including a custom one. If the program state cannot
    // be obtained the previous one stays, although getState already reports the new state.
    if (GLProgramState* s = state == State::GRAY ? grayState() : normalState()) setGLProgramState(s);
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blend) {
    _blendFunc = blend;
    // Stops later picture initialisers from choosing the blend function themselves.
    _blendFuncSet = true;
}

// Colour and opacity are baked into the vertices, so changing them requires new quads.
void Scale9Sprite::updateColor() { _quadsDirty = true; }

// ------------------------------------------------------------------------------------- geometry

Vec2 Scale9Sprite::texCoordOf(float px, float py) const {
    // Picture pixels (from its top-left corner) to texture coordinates (v = 0 on the top row).
    Size t = _texture->getContentSize();
    float tx, ty;
    if (_rotated) {
        // Turned clockwise: the picture's left column is the region's top row.
        tx = _rect.origin.x + (_rect.size.height - py);
        ty = _rect.origin.y + px;
    } else {
        tx = _rect.origin.x + px;
        ty = _rect.origin.y + py;
    }
    return Vec2(tx / t.width, ty / t.height);
}

// Recomputes all quads from picture, insets, content size and displayed colour. It leaves the list
// empty when there is no picture or either size is not positive.
void Scale9Sprite::rebuildQuads() {
    _quads.clear();
    // Cleared before the early returns, so a node with nothing to show does not try again on each
    // draw; the setters raise the flag again when something changes.
    _quadsDirty = false;
    if (!_texture || _originalSize.width <= 0 || _originalSize.height <= 0) return;
    const float w = _originalSize.width, h = _originalSize.height;
    const Size target = _contentSize;
    if (target.width <= 0 || target.height <= 0) return;

    Color4B color(_displayedColor, _displayedOpacity);
    // Premultiplied textures need vertex colours scaled by the opacity too. Red 200 at opacity 128
    // becomes 200 * 128 / 255 = 100. The product is computed as int, so it does not overflow eight
    // bits.
    if (_texture->hasPremultipliedAlpha()) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255);
    }

    auto addQuad = [&](float x0, float y0, float x1, float y1, float px0, float py0, float px1, float py1) {
        // Node space has y up; picture rows run down: the quad's top edge shows row py0.
        if (x1 <= x0 || y1 <= y0) return;
        V3F_C4B_T2F_Quad q;
        Vec2 tl = texCoordOf(px0, py0), bl = texCoordOf(px0, py1), tr = texCoordOf(px1, py0),
             br = texCoordOf(px1, py1);
        q.tl = {Vec3(x0, y1, 0), color, Tex2F(tl.x, tl.y)};
        q.bl = {Vec3(x0, y0, 0), color, Tex2F(bl.x, bl.y)};
        q.tr = {Vec3(x1, y1, 0), color, Tex2F(tr.x, tr.y)};
        q.br = {Vec3(x1, y0, 0), color, Tex2F(br.x, br.y)};
        _quads.push_back(q);
    };

    if (!_scale9Enabled) {
        // Slicing off: one quad maps the whole picture onto the content size, and the insets are
        // ignored.
        addQuad(0, 0, target.width, target.height, 0, 0, w, h);
        return;
    }

    Rect centre = _capInsets;
    // Only a rectangle at the origin without positive size counts as unset. A zero-sized one
    // elsewhere is kept as a cut position: its middle pieces then sample a single line of the
    // picture.
    if (centre.size.width <= 0 && centre.size.height <= 0 && centre.origin.x == 0 && centre.origin.y == 0)
        centre = Rect(w / 3, h / 3, w / 3, h / 3);
    // The origin is clamped first, because the room left for the size depends on it. In a picture
    // 30 wide, insets at x = 25 with width 10 give cx = 25 and cw = 5, so the right cap has width
    // 0.
    float cx = std::clamp(centre.origin.x, 0.0f, w), cy = std::clamp(centre.origin.y, 0.0f, h);
    float cw = std::clamp(centre.size.width, 0.0f, w - cx), ch = std::clamp(centre.size.height, 0.0f, h - cy);

    // Picture stops: x left to right, y top to bottom.
    const float px[4] = {0, cx, cx + cw, w};
    const float py[4] = {0, cy, cy + ch, h};
    // Target stops: x left to right, y bottom to top (the picture's bottom cap lies at y = 0).
    float tx[4], tyUp[4];
    spans(target.width, cx, w - cx - cw, tx);
    // Node space runs upwards, so the low cap is the picture's bottom one (h - cy - ch) and the
    // high cap its top one (cy).
    spans(target.height, h - cy - ch, cy, tyUp);

    for (int row = 0; row < 3; ++row) {      // picture rows, top first
        // Picture row 0 is the top cap and takes the highest target span, between tyUp[2] and
        // tyUp[3].
        int up = 2 - row;                    // the same row counted from the bottom
        for (int col = 0; col < 3; ++col)
            addQuad(tx[col], tyUp[up], tx[col + 1], tyUp[up + 1], px[col], py[row], px[col + 1], py[row + 1]);
    }
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (_quadsDirty) rebuildQuads();
    // Without quads no command is queued. Quads exist only when a texture was set, so the texture
    // passed below is not null.
    if (_quads.empty()) return;
    _command.init(_globalZOrder, _texture.get(), getGLProgramState(), _blendFunc, _quads.data(), _quads.size(), transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
