/*
 * Shows a rectangle of a texture as one quad. The creators lead through the initWith... methods to
 * the three-argument initWithTexture, which resets the look and ends in setTextureRect, where
 * positions and texture coordinates are rebuilt. Later picture changes pass through changeTexture
 * and then rebuild what depends on the picture. Colours take a separate path: updateColor marks
 * them stale and refreshQuadColor works them out. draw passes the renderer the addresses of the
 * member quad and command, so both must stay valid and current until rendering is done.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

// Stands in for the texture of a sprite that has none, so its rectangle shows its colour.
Texture2D* whiteTexture() {
    static const std::string kKey = "/engine/white-2x2";  // looked up on every draw: built once
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* t = cache->getTextureForKey(kKey)) return t;
    // Four pixels of 4 bytes each make 16 bytes. With every byte 255 the pixels are opaque white,
    // which reads the same with straight or premultiplied alpha.
    uint8_t white[16];
    std::fill(std::begin(white), std::end(white), uint8_t{255});
    auto* image = new Image();
    Texture2D* texture = image->initWithRawData(white, 2, 2, true) ? cache->addImage(image, kKey) : nullptr;
    // Drops the reference held since new Image(), whether or not the texture was made.
    image->release();
    return texture;
}

// No texture counts as premultiplied, here and in defaultOpacityModifyRGBFor. The two must agree:
// the vertex colour is multiplied by the opacity just when the blend function does not multiply by
// the source alpha itself.
const BlendFunc& defaultBlendFor(const Texture2D* texture) {
    return !texture || texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                        : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

bool defaultOpacityModifyRGBFor(const Texture2D* texture) { return !texture || texture->hasPremultipliedAlpha(); }

}  // namespace

// ---------------------------------------------------------------- creation

Sprite* Sprite::create() {
    return createObject<Sprite>();
}

Sprite* Sprite::create(const std::string& filename) {
    return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    // Checked here because the three-argument initWithTexture accepts null and would make a
    // coloured box instead.
    if (!texture) return nullptr;
    return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createObjectWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::Sprite() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
    _opacityModifyRGB = true;
}

Sprite::~Sprite() = default;

// ---------------------------------------------------------------- initialisers

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    if (!getGLProgramState()) {
        static const std::string kProgram = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;  // built once
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(kProgram));
    }

    // The look goes back to its defaults.
    _flippedX = _flippedY = false;
    // An offset left from an earlier frame would shift the new quad, as updateVertices adds it in.
    _unflippedOffsetFromCenter = Vec2::ZERO;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _texture.reset(texture);
    _spriteFrame.reset();
    _blendFunc = defaultBlendFor(texture);
    _opacityModifyRGB = defaultOpacityModifyRGBFor(texture);
    _realOpacity = 255;
    _realColor = Color3B::WHITE;
    updateCascadeOpacity();
    updateCascadeColor();

    // Comes last because it builds the quad from the texture, flips and offset set above.
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) {
        ENGINE_LOG("refused: empty file name");
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    // A failed load stops here, before initWithTexture has reset anything.
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) {
        ENGINE_LOG("refused: empty file name");
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture && initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    Texture2D* texture = frame->getTexture();
    if (!texture) return false;
    if (!initWithTexture(texture, frame->getRect(), frame->isRotated())) return false;
    // So far the content size is the trimmed rectangle's and no frame is held. This call retains
    // the frame and applies its offset and untrimmed size.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ENGINE_LOG("no sprite frame \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// ---------------------------------------------------------------- picture

void Sprite::changeTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // Defaults follow the texture; what the owner chose stays.
    bool blendWasDefault = _blendFunc == defaultBlendFor(_texture.get());
    // Both tests compare with the defaults of the old texture, so they must run before _texture is
    // replaced. For example, going from a premultiplied to a straight-alpha texture turns
    // ALPHA_PREMULTIPLIED into ALPHA_NON_PREMULTIPLIED, but leaves some other blend function
    // alone. A value set explicitly that equals the old default cannot be told from it and follows
    // the texture too.
    bool modifyWasDefault = _opacityModifyRGB == defaultOpacityModifyRGBFor(_texture.get());
    _texture.reset(texture);
    if (blendWasDefault) _blendFunc = defaultBlendFor(texture);
    if (modifyWasDefault && _opacityModifyRGB != defaultOpacityModifyRGBFor(texture)) {
        _opacityModifyRGB = defaultOpacityModifyRGBFor(texture);
        // The vertex colours depend on this flag, so they are out of date as soon as it changes.
        updateColor();
    }
}

void Sprite::setTexture(Texture2D* texture) {
    changeTexture(texture);
    if (texture && (_rect.size.width <= 0 || _rect.size.height <= 0)) {
        Size size = texture->getContentSize();
        setTextureRect(Rect(0, 0, size.width, size.height));
    } else {
        // The rectangle is in pixels but the coordinates are fractions of the texture size, so the
        // same rectangle needs new coordinates in another texture.
        updateTexCoords();
    }
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    if (!texture) return;
    changeTexture(texture);
    // A whole picture is not trimmed, so an earlier frame's offset must go before the vertices are
    // rebuilt.
    _unflippedOffsetFromCenter = Vec2::ZERO;
    Size size = texture->getContentSize();
    setTextureRect(Rect(0, 0, size.width, size.height));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    // Must come before updateVertices, which centres the quad in the content size.
    setContentSize(untrimmedSize);
    updateVertices();
    updateTexCoords();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    Texture2D* texture = frame->getTexture();
    // Checked before any field is written, so a frame without a texture leaves the sprite as it
    // was.
    if (!texture) {
        ENGINE_LOG("the frame's texture cannot be loaded");
        return;
    }
    _spriteFrame.reset(frame);
    _unflippedOffsetFromCenter = frame->getOffset();
    changeTexture(texture);
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        ENGINE_LOG("no sprite frame \"%s\"", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares what is shown, not the frame object: two frames with the same texture, rectangle
    // and rotation both match, even if their offsets or untrimmed sizes differ.
    return frame && frame->getTexture() == _texture && frame->getRect() == _rect &&
           frame->isRotated() == _rectRotated;
}

// ---------------------------------------------------------------- flips, blend, colour

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    // The positions move only if a trimmed frame's offset has to be mirrored; the picture itself
    // is mirrored by swapping texture coordinates.
    updateVertices();
    updateTexCoords();
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    updateVertices();
    updateTexCoords();
}

void Sprite::setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor() {
    _quadColorStale = true;
    if (_drawn) refreshQuadColor();
}

void Sprite::refreshQuadColor() const {
    if (!_quadColorStale) return;
    _quadColorStale = false;
    Color4B c(_displayedColor, _displayedOpacity);
    if (_opacityModifyRGB) {
        // The product is an int, so it cannot overflow, and the division rounds down: red 200 at
        // opacity 128 gives 25600 / 255 = 100.
        c.r = static_cast<uint8_t>(c.r * _displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * _displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * _displayedOpacity / 255);
    }
    _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = c;
}

void Sprite::setCascadeOpacityEnabled(bool enabled) {
    // Runs before the Node call so that it still reads the old displayed values.
    refreshQuadColor();
    Node::setCascadeOpacityEnabled(enabled);
}

void Sprite::setCascadeColorEnabled(bool enabled) {
    refreshQuadColor();
    Node::setCascadeColorEnabled(enabled);
}

const V3F_C4B_T2F_Quad& Sprite::getQuad() const {
    refreshQuadColor();
    return _quad;
}

// ---------------------------------------------------------------- quad

void Sprite::updateVertices() {
    // A trimmed picture sits inside the untrimmed content rectangle at the frame's offset from the
    // centre; flipping mirrors that offset too.
    Vec2 offset = _unflippedOffsetFromCenter;
    if (_flippedX) offset.x = -offset.x;
    if (_flippedY) offset.y = -offset.y;
    // With an untrimmed size of 100 x 80, a rectangle of 60 x 40 and an offset of (10, -5), the
    // corner is at (10 + 20, -5 + 20) = (30, 15) and the quad spans x from 30 to 90. Flipped in x,
    // the corner moves to -10 + 20 = 10 and the span is 10 to 70, its mirror image within 100.
    _offsetPosition = Vec2(offset.x + (_contentSize.width - _rect.size.width) / 2,
                           offset.y + (_contentSize.height - _rect.size.height) / 2);
    float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    // The rectangle's size is that of the upright picture even when it is stored rotated, so only
    // updateTexCoords has to deal with the rotation.
    float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
}

void Sprite::updateTexCoords() {
    if (!_texture) {
        // The stand-in white texture: any coordinates inside it show the colour.
        _quad.tl.texCoords = Tex2F(0, 0);
        _quad.bl.texCoords = Tex2F(0, 1);
        _quad.tr.texCoords = Tex2F(1, 0);
        _quad.br.texCoords = Tex2F(1, 1);
        return;
    }
    float w = static_cast<float>(_texture->getPixelsWide()), h = static_cast<float>(_texture->getPixelsHigh());
    // A texture without pixels would mean dividing by zero; the former coordinates stay.
    if (w <= 0 || h <= 0) return;
    // Texture coordinates of the picture's corners; v = 0 is the texture's top row.
    Tex2F tl, bl, tr, br;
    if (_rectRotated) {
        // Stored turned a quarter clockwise: the picture's top edge is the region's right edge.
        float left = _rect.origin.x / w, right = (_rect.origin.x + _rect.size.height) / w;
        // Width and height trade places, as the region is as wide as the picture is high. A 30 x
        // 50 picture at (10, 20) in a 100 x 200 texture covers u from 0.1 to 0.6 and v from 0.1 to
        // 0.25.
        float top = _rect.origin.y / h, bottom = (_rect.origin.y + _rect.size.width) / h;
        tl = Tex2F(right, top);
        bl = Tex2F(left, top);
        tr = Tex2F(right, bottom);
        br = Tex2F(left, bottom);
    } else {
        float left = _rect.origin.x / w, right = (_rect.origin.x + _rect.size.width) / w;
        float top = _rect.origin.y / h, bottom = (_rect.origin.y + _rect.size.height) / h;
        tl = Tex2F(left, top);
        bl = Tex2F(left, bottom);
        tr = Tex2F(right, top);
        br = Tex2F(right, bottom);
    }
    // The corners already belong to the upright picture here, so a flip acts the same way on
    // rotated and unrotated regions. Both flips together give a half turn.
    if (_flippedX) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (_flippedY) {
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    _quad.tl.texCoords = tl;
    _quad.bl.texCoords = bl;
    _quad.tr.texCoords = tr;
    _quad.br.texCoords = br;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Tested first, so an empty sprite never asks for the white texture.
    if (_rect.size.width <= 0 || _rect.size.height <= 0) return;
    Texture2D* texture = _texture ? _texture.get() : whiteTexture();
    if (!texture) return;
    refreshQuadColor();
    // From now on updateColor refreshes the quad at once, because the command below points at it.
    _drawn = true;
    _quadCommand.init(_globalZOrder, texture, getGLProgramState(), _blendFunc, &_quad, 1, transform);
    renderer->addCommand(&_quadCommand);
}

}  // namespace engine
