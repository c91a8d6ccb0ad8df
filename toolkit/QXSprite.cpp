/*
 * Manages a sprite's picture by name, with the file name, the loaded flag and the frame flag as
 * shared state. The overload taking a file stores the name, clears the loaded flag and calls the
 * flag-checked overload, which picks the sprite-frame cache, a background request or a synchronous
 * load. Textures from the texture cache arrive in asyncLoadCallback, which swaps them in through
 * keepingLook. The suffix methods only work out another name and then go the same way.
 */
#include "toolkit/QXSprite.h"

#include "bridge/QXUtilsHelpers.h"
#include "engine/base/Ref.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

using engine::Color3B;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Texture2D;

// An inactive scope touches the switch at neither end, so ordinary premultiplied loads leave it
// alone.
QXSprite::StraightAlphaScope::StraightAlphaScope(bool active) : _active(active) {
    if (_active) engine::Image::setPNGPremultipliedAlphaEnabled(false);
}

QXSprite::StraightAlphaScope::~StraightAlphaScope() {
    if (_active) engine::Image::setPNGPremultipliedAlphaEnabled(true);
}

// ---------------------------------------------------------------- creation

QXSprite* QXSprite::create() { return engine::createObject<QXSprite>(); }

QXSprite* QXSprite::create(const std::string& file, bool premultiplied) {
    return engine::createObjectWith<QXSprite>([&](QXSprite* s) { return s->initWithFile(file, premultiplied); });
}

QXSprite* QXSprite::createWithTexture(Texture2D* texture, const char* fileName) {
    if (!texture) return nullptr;
    QXSprite* sprite = engine::createObjectWith<QXSprite>([&](QXSprite* s) { return s->initWithTexture(texture); });
    if (sprite && fileName) sprite->_spriteFileName = fileName;
    return sprite;
}

QXSprite* QXSprite::createWithSpriteFrame(engine::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return engine::createObjectWith<QXSprite>([&](QXSprite* s) { return s->initWithSpriteFrame(frame); });
}

QXSprite* QXSprite::createWithSpriteFrame() {
    QXSprite* sprite = create();
    if (sprite) sprite->_fromSpriteFrame = true;
    return sprite;
}

QXSprite* QXSprite::createWithSpriteFrameName(const std::string& name) {
    return engine::createObjectWith<QXSprite>([&](QXSprite* s) { return s->initWithSpriteFrameName(name); });
}

QXSprite* QXSprite::spriteWithFile(const std::string& file) { return create(file, true); }

QXSprite* QXSprite::spriteWithoutLoad(const std::string& file) {
    QXSprite* sprite = create();
    if (!sprite) return nullptr;
    sprite->_spriteFileName = file;
    sprite->loadLazySpriteTexture();
    return sprite;
}

QXSprite::QXSprite() {
    _cascadeOpacityEnabled = true;
    _cascadeColorEnabled = true;
}

QXSprite::~QXSprite() = default;

// ---------------------------------------------------------------- picture loading

bool QXSprite::keepingLook(const std::function<bool()>& fn) {
    // Read before fn runs, because the initialisation resets them. They are put back whatever fn
    // returns, so a failed swap also ends with the old look.
    const engine::Vec2 anchor = getAnchorPoint();
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();
    const bool flippedX = isFlippedX();
    const bool flippedY = isFlippedY();
    const bool ok = fn();
    setAnchorPoint(anchor);
    setOpacity(opacity);
    setColor(color);
    setFlippedX(flippedX);
    setFlippedY(flippedY);
    return ok;
}

bool QXSprite::initWithFile(const std::string& file, bool premultiplied) {
    // Flag and name are set before the load and stay set when it fails.
    _spriteLoaded = true;
    _spriteFileName = file;
    StraightAlphaScope straight(!premultiplied);
    return engine::Sprite::initWithFile(file);
}

bool QXSprite::initWithFile(const std::string& file, const Rect& rect, bool premultiplied) {
    _spriteLoaded = true;
    _spriteFileName = file;
    StraightAlphaScope straight(!premultiplied);
    return engine::Sprite::initWithFile(file, rect);
}

bool QXSprite::initWithSpriteFrameName(const std::string& name) {
    const std::string frameName = name;  // may be our own file name
    _fromSpriteFrame = true;
    _spriteFileName = frameName;
    _spriteLoaded = true;
    return engine::Sprite::initWithSpriteFrameName(frameName);
}

bool QXSprite::initWithSpriteFrame(engine::SpriteFrame* frame) {
    _spriteLoaded = true;
    return engine::Sprite::initWithSpriteFrame(frame);
}

void QXSprite::loadLazySpriteTexture() {
    // The qualified call bypasses this class's initWithFile, which would record the placeholder as
    // the file name and lose the name needed for the later load.
    engine::Sprite::initWithFile(kPlaceholderFile);
    _spriteLoaded = false;
}

void QXSprite::unloadSpriteTexture() {
    if (!_spriteLoaded) return;
    // Only the anchor point is carried across; opacity, colour and flips are left as the
    // placeholder's initialisation sets them.
    const engine::Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

void QXSprite::loadSpriteTexture(bool async) {
    // The flag also stays set after a failed load, so calling this again does not retry. Unloading
    // first, or the overload that takes a file, clears it.
    if (_spriteLoaded) return;
    if (_fromSpriteFrame) {
        const std::string name = _spriteFileName;
        keepingLook([&] { return initWithSpriteFrameName(name); });
    } else if (async) {
        // Kept alive until the engine's callback; exactly one of the two runs.
        retain();
        // Both callbacks capture a raw this, which the reference taken above keeps valid;
        // whichever runs gives that reference back.
        engine::TextureCache::getInstance()->addImageAsync(
            _spriteFileName, [this](Texture2D* texture) { asyncLoadCallback(texture, true); },
            [this] { asyncLoadFailCallback(); });
    } else {
        // No reference was taken on this path, hence false. A null result from addImage leaves the
        // old picture in place.
        asyncLoadCallback(engine::TextureCache::getInstance()->addImage(_spriteFileName), false);
    }
    // At once, also for a load still in flight: a second call starts nothing.
    _spriteLoaded = true;
}

void QXSprite::loadSpriteTexture(const std::string& file, bool async, bool premultiplied) {
    _spriteFileName = file;
    // Cleared first, or the check in the other overload would return early and the new file would
    // never load.
    _spriteLoaded = false;
    // A background request may be decoded after this scope has ended, so the switch is left alone
    // for it. Only async false together with premultiplied false turns it off.
    StraightAlphaScope straight(!async && !premultiplied);
    loadSpriteTexture(async);
}

void QXSprite::asyncLoadCallback(Texture2D* texture, bool releaseAfter) {
    if (texture) keepingLook([&] { return initWithTexture(texture); });
    // This may drop the last reference and destroy the sprite, so it comes last and no member may
    // be used after it.
    if (releaseAfter) release();
}

void QXSprite::asyncLoadFailCallback() { release(); }

void QXSprite::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) {
    if (!suffix) return;
    // The whole name comes from extra here, so this case works even when the sprite has no file
    // name of its own.
    if (suffix[0] == '|') {
        if (extra && extra[0]) loadSpriteTexture(extra, async, true);
        return;
    }
    if (_spriteFileName.empty()) return;
    const std::string name = QXUtilsHelpers::addFileSuffix(_spriteFileName, suffix, extra ? extra : "");
    // The variant's name becomes the sprite's file name, which is what removing the suffix later
    // starts from. An unchanged name means no reload.
    if (name != _spriteFileName) loadSpriteTexture(name, async, true);
}

void QXSprite::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    if (!suffix) return;
    if (suffix[0] == '|') {
        // The name shown before a "|" swap cannot be worked out from the current one, so it has to
        // come from the mix-in.
        if (!getNormalFileName().empty()) loadSpriteTexture(getNormalFileName(), async, true);
        return;
    }
    if (_spriteFileName.empty()) return;
    const std::string name = QXUtilsHelpers::removeFileSuffix(_spriteFileName, suffix);
    if (name != _spriteFileName) loadSpriteTexture(name, async, true);
}

// ---------------------------------------------------------------- geometry

Size QXSprite::getContentScaleSize() {
    const Size& size = getContentSize();
    return Size(size.width * getScaleX(), size.height * getScaleX());
}

Rect QXSprite::getContentRectInWorld() { return getNodeToWorldAffineTransform().apply(getContentRectInNode()); }

Rect QXSprite::getContentRectInNode() { return Rect(engine::Vec2::ZERO, getContentSize()); }

// ---------------------------------------------------------------- mix-in

void QXSprite::setEnabled(bool enabled, bool recursive) {
    QXBase::setEnabled(enabled, recursive);
    const char* suffix = getDisabledSpriteSuffix();
    // Without a disabled suffix only the flag changes and the picture stays as it is.
    if (!suffix) return;
    // Always synchronous: a disabled button must look disabled in the same frame.
    if (enabled)
        loadSpriteTextureRemoveSuffix(suffix, false);
    else
        loadSpriteTextureAddSuffix(suffix, getDisabledSpriteExtra().c_str(), false);
}

void QXSprite::copySpriteInto(QXSprite* copy, bool copyCallbacks, bool cloneOtherChildren) {
    // The fields are written directly, so nothing is loaded: a deferred sprite gives a deferred
    // copy that keeps the name for its own later load.
    copy->_spriteFileName = _spriteFileName;
    copy->_fromSpriteFrame = _fromSpriteFrame;
    copy->_spriteLoaded = _spriteLoaded;
    copyProperties(this, copy, copyCallbacks);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->engine::Sprite::setBlendFunc(engine::Sprite::getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    if (_protectedNode) cloneSubNodes(_protectedNode.get(), copy->getProtectedNode(), copyCallbacks, cloneOtherChildren);
    cloneSubNodes(this, copy, copyCallbacks, cloneOtherChildren);
}

QXBase* QXSprite::clone(bool copyCallbacks, bool cloneOtherChildren) {
    QXSprite* copy = create();
    if (!copy) return nullptr;
    if (_texture) {
        // A picture without a frame takes its rectangle and rotation along, so a sprite showing
        // part of a texture is not copied as the whole texture.
        if (_spriteFrame)
            copy->engine::Sprite::initWithSpriteFrame(_spriteFrame.get());
        else
            copy->initWithTexture(_texture.get(), _rect, _rectRotated);
    }
    // Comes after the picture, because initialising the picture resets the opacity, colour and
    // flips copied here.
    copySpriteInto(copy, copyCallbacks, cloneOtherChildren);
    return copy;
}

// ---------------------------------------------------------------- engine hooks

void QXSprite::onEnter() {
    doOnEnter();
    QXProtectedNodeHost::onEnter();
}

void QXSprite::onExit() {
    doOnExit();
    QXProtectedNodeHost::onExit();
}
