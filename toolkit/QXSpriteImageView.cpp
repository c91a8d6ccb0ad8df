/*
 * Shows a picture through a nine-slice child and keeps three things in step: the file, the view's
 * content size and the child's size or scale. Loading runs init, which builds a fresh child, then
 * fills it from the file and ends in loadTextureAfter, which settles the size and refits the
 * child. Slicing, cap insets and the grey flag live outside the child, so they can be applied
 * again each time it is rebuilt. Size changes from outside go through setContentSize, while
 * internal ones call the engine sprite directly.
 */
#include "toolkit/QXSpriteImageView.h"

#include "engine/base/Ref.h"
#include "engine/scene/Scale9Sprite.h"

using engine::Rect;
using engine::Scale9Sprite;
using engine::Size;

namespace {

bool isZero(const Size& size) { return size.width == 0 && size.height == 0; }

}  // namespace

QXSpriteImageView* QXSpriteImageView::create() { return engine::createObject<QXSpriteImageView>(); }

QXSpriteImageView* QXSpriteImageView::create(const std::string& file, bool premultiplied) {
    return engine::createObjectWith<QXSpriteImageView>(
        [&](QXSpriteImageView* view) { return view->initWithFile(file, premultiplied); });
}

QXSpriteImageView::QXSpriteImageView() = default;

bool QXSpriteImageView::init() {
    if (!engine::Sprite::init()) return false;
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// May run repeatedly, since init and a deferred load both come here; the earlier child is removed
// first, so one nine-slice sprite remains. The protected node owns the child and _scale9Sprite
// merely points at it.
void QXSpriteImageView::initScale9Sprite() {
    if (_scale9Sprite) _scale9Sprite->removeFromParent();
    Scale9Sprite* sprite = Scale9Sprite::create();
    // A zero anchor fixes the picture's lower-left corner, so resizing or scaling extends it up
    // and to the right across the view.
    sprite->setAnchorPoint(engine::Vec2::ZERO);
    sprite->setScale9Enabled(_scale9Enabled);
    sprite->setCapInsets(_capInsets);
    sprite->setCascadeColorEnabled(true);
    sprite->setCascadeOpacityEnabled(true);
    // A greyed view stays grey across picture changes.
    if (isGrayEnabled()) sprite->setState(Scale9Sprite::State::GRAY);
    getProtectedNode()->addChild(sprite);
    _scale9Sprite = sprite;
}

bool QXSpriteImageView::initWithFile(const std::string& file, bool premultiplied) {
    if (!init()) return false;
    bool loaded;
    {
        // The scope object lives just for this block, so its alpha setting covers this load and
        // ends before the sizing below.
        StraightAlphaScope straight(!premultiplied);
        loaded = _scale9Sprite->initWithFile(file);
    }
    loadTextureAfter(file);
    return loaded;
}

bool QXSpriteImageView::initWithFile(const std::string& file, const Rect& rect, bool premultiplied) {
    if (!init()) return false;
    bool loaded;
    {
        StraightAlphaScope straight(!premultiplied);
        loaded = _scale9Sprite->initWithFile(file, rect);
    }
    loadTextureAfter(file);
    return loaded;
}

// Sizes the node through engine::Sprite because this class's setContentSize would record the
// picture's size as a kept size nobody asked for.
bool QXSpriteImageView::loadTextureAfter(const std::string& file) {
    _spriteLoaded = true;
    _spriteFileName = file;
    // The kept size is set directly: the placeholder of an unloaded view may have replaced it.
    engine::Sprite::setContentSize(_keepContentSize && !isZero(_keptContentSize) ? _keptContentSize
                                                                                 : _scale9Sprite->getContentSize());
    refreshScale9Sprite();
    // The view's own colour and opacity reach the picture by cascading.
    _scale9Sprite->setColor(engine::Color3B::WHITE);
    _scale9Sprite->setOpacity(255);
    return true;
}

// Completes a deferred load from the stored file name; the child is rebuilt first, which discards
// any placeholder.
void QXSpriteImageView::loadSpriteTexture(bool) {
    if (_spriteLoaded) return;
    initScale9Sprite();
    _scale9Sprite->initWithFile(_spriteFileName);
    loadTextureAfter(_spriteFileName);
}

void QXSpriteImageView::loadSpriteTexture(const std::string& file, bool async, bool premultiplied) {
    QXSprite::loadSpriteTexture(file, async, premultiplied);
}

void QXSpriteImageView::asyncLoadCallback(engine::Texture2D*, bool) {}

// The placeholder's size also bypasses setContentSize, so a kept size survives until the real file
// arrives. Clearing _spriteLoaded lets the next loadSpriteTexture do its work.
void QXSpriteImageView::loadLazySpriteTexture() {
    _scale9Sprite->initWithFile(kPlaceholderFile);
    engine::Sprite::setContentSize(_scale9Sprite->getContentSize());
    refreshScale9Sprite();
    _spriteLoaded = false;
}

// With keep on, the first non-zero size wins: after 100 x 50, a call with 200 x 80 changes
// nothing. With keep off each size is applied and recorded, so turning keep on later locks the
// latest one.
void QXSpriteImageView::setContentSize(const Size& size) {
    if (!(_keepContentSize && !isZero(_keptContentSize))) {
        _keptContentSize = size;
        engine::Sprite::setContentSize(size);
    }
    refreshScale9Sprite();
}

// For a 40 x 20 picture in a 100 x 60 view, slicing on gives scale 1 and size 100 x 60; slicing
// off gives size 40 x 20 and scales 2.5 and 3.
void QXSpriteImageView::refreshScale9Sprite() {
    if (!_scale9Sprite) return;
    if (_scale9Sprite->isScale9Enabled()) {
        _scale9Sprite->setScale(1);
        _scale9Sprite->setContentSize(getContentSize());
        return;
    }
    const Size picture = _scale9Sprite->getOriginalSize();
    _scale9Sprite->setContentSize(picture);
    // An empty picture has a zero side, so the division is skipped and the previous scale stays.
    if (picture.width != 0 && picture.height != 0)
        _scale9Sprite->setScale(getContentSize().width / picture.width, getContentSize().height / picture.height);
}

// The flag is stored as well as passed on, so a child built later by initScale9Sprite starts with
// it. The refresh is needed because the two modes fit the picture differently.
void QXSpriteImageView::setScale9Enabled(bool enabled) {
    _scale9Enabled = enabled;
    if (_scale9Sprite) _scale9Sprite->setScale9Enabled(enabled);
    refreshScale9Sprite();
}

void QXSpriteImageView::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    if (_scale9Sprite) _scale9Sprite->setCapInsets(capInsets);
}

void QXSpriteImageView::setBlendFunc(const engine::BlendFunc& blend) {
    if (_scale9Sprite) _scale9Sprite->setBlendFunc(blend);
}

// Falls back to the engine sprite's blend function while there is no nine-slice child to ask.
const engine::BlendFunc& QXSpriteImageView::getBlendFunc() const {
    return _scale9Sprite ? _scale9Sprite->getBlendFunc() : engine::Sprite::getBlendFunc();
}

void QXSpriteImageView::setGrayEnabled(bool gray, bool recursive) {
    if (_scale9Sprite) _scale9Sprite->setState(gray ? Scale9Sprite::State::GRAY : Scale9Sprite::State::NORMAL);
    QXBase::setGrayEnabled(gray, recursive);
}

QXBase* QXSpriteImageView::clone(bool copyCallbacks, bool cloneOtherChildren) {
    QXSpriteImageView* copy = create();
    if (!copy) return nullptr;
    if (!_spriteFileName.empty() && _spriteLoaded) {
        copy->initWithFile(_spriteFileName, true);
        // A zero kept size means none was given: the copy keeps its picture's size.
        if (!isZero(_keptContentSize)) copy->setContentSize(_keptContentSize);
    } else if (!_spriteFileName.empty()) {
        // Deferred: the copy loads the file on its next loadSpriteTexture.
        copy->_spriteFileName = _spriteFileName;
        // Written straight to the field, leaving the copy's present size alone; loadTextureAfter
        // applies it once the file loads if keep is on.
        copy->_keptContentSize = _keptContentSize;
        copy->_spriteLoaded = false;
    } else {
        copy->_keptContentSize = _keptContentSize;
    }
    copyProperties(this, copy, copyCallbacks);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    if (_scale9Sprite) copy->setBlendFunc(_scale9Sprite->getBlendFunc());
    copy->_keepContentSize = _keepContentSize;
    copy->setCapInsets(_capInsets);
    // This setter ends in a refresh, so the copy's picture is fitted again under the copied
    // slicing mode.
    copy->setScale9Enabled(_scale9Enabled);
    cloneSubNodes(this, copy, copyCallbacks, cloneOtherChildren);
    return copy;
}
