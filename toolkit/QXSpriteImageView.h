#pragma once
// A toolkit sprite whose picture is shown by a nine-slice sprite held in the protected node, so
// that it can be stretched with cap insets (or stretched whole, with slicing off). The image
// view's own engine sprite has no texture. The layout loader builds one for every image view
// (create or construct, init, then initWithFile); buttons are image views.
//
// Content size: follows the picture unless the keep-content-size flag is on and a size was given
// through setContentSize, which then survives picture changes. The nine-slice sprite always fills
// the content size (resized with slicing on, scaled with it off).
//
// Image views always load synchronously: the async flag of loadSpriteTexture has no effect.
// Main thread only.
#include <string>

#include "engine/renderer/RenderTypes.h"
#include "toolkit/QXSprite.h"

namespace engine {
class Scale9Sprite;
}  // namespace engine

class QXSpriteImageView : public QXSprite {
public:
    // Empty image view (init); null when init fails.
    static QXSpriteImageView* create();
    // initWithFile (file, premultiplied); null when the picture cannot be loaded.
    static QXSpriteImageView* create(const std::string& file, bool premultiplied);

    QXSpriteImageView();

    // Engine sprite initialisation without texture, then a fresh nine-slice sprite.
    bool init() override;
    // init, then the nine-slice sprite from the file (straight alpha with premultiplied false),
    // then loadTextureAfter. False when init fails; a missing file leaves an empty nine-slice.
    bool initWithFile(const std::string& file, bool premultiplied) override;
    bool initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied) override;
    using QXSprite::initWithFile;

    // Marks the file loaded and sizes the node: the kept size when keep-content-size is on and one
    // was given, else the nine-slice sprite's size. Resets the nine-slice's own colour and opacity
    // (the view's reach it by cascading). Returns true.
    virtual bool loadTextureAfter(const std::string& file);
    // The nine-slice sprite greyed (or normal), then the mix-in's grey program handling.
    void setGrayEnabled(bool gray, bool recursive = false) override;

    // Synchronous whatever async says; nothing when loaded.
    void loadSpriteTexture(bool async) override;
    void loadSpriteTexture(const std::string& file, bool async, bool premultiplied) override;
    // Image views load synchronously: nothing to do here.
    void asyncLoadCallback(engine::Texture2D* texture, bool releaseAfter) override;
    // The placeholder in the nine-slice sprite, sized to it; not loaded.
    void loadLazySpriteTexture() override;

    // Stores the size as the kept size (unless a kept size is locked in by keep-content-size) and
    // resizes the nine-slice sprite.
    void setContentSize(const engine::Size& size) override;
    // The nine-slice sprite's blend function (the engine sprite's setter is not virtual: call it
    // on the image view's own type).
    void setBlendFunc(const engine::BlendFunc& blend);
    const engine::BlendFunc& getBlendFunc() const;

    bool isScale9Enabled() const { return _scale9Enabled; }
    void setScale9Enabled(bool enabled);
    const engine::Rect& getCapInsets() const { return _capInsets; }
    void setCapInsets(const engine::Rect& capInsets);
    // Keep a content size given through setContentSize across picture changes.
    void keepContentSize(bool keep) { _keepContentSize = keep; }
    bool isKeepContentSize() const { return _keepContentSize; }
    const engine::Size& getKeptContentSize() const { return _keptContentSize; }

    // A new empty nine-slice sprite in place of the current one, with the current slicing and
    // insets, in the protected node.
    void initScale9Sprite();
    // Makes the nine-slice sprite fill the content size.
    void refreshScale9Sprite();
    engine::Scale9Sprite* getScale9Sprite() const { return _scale9Sprite; }

    QXBase* clone(bool copyCallbacks, bool cloneOtherChildren) override;

protected:
    // The nine-slice sprite as the child of the protected node (not retained beyond that).
    engine::Scale9Sprite* _scale9Sprite = nullptr;
    bool _scale9Enabled = false;
    engine::Rect _capInsets;
    bool _keepContentSize = false;
    engine::Size _keptContentSize;
};
