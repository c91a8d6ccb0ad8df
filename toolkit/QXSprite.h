#pragma once
// The toolkit's sprite: an engine sprite carrying the touch mix-in, with its picture managed by
// file name. A picture is loaded at once, in the background (the texture cache's loader thread)
// or on demand: a sprite in the deferred state shows the placeholder kPlaceholderFile until its
// loadSpriteTexture, which the layer's texture recursion calls. Pressed and disabled looks are
// file-name variants (a suffix before the extension, or "|" with a whole file name).
//
// Picture states:
//   loaded   isSpriteLoaded(): the named picture is shown (or none for a sprite without a file);
//   deferred not loaded: the placeholder is shown, the file name kept;
//   loading  an asynchronous request in flight: already marked loaded (a second request starts
//            nothing), the old picture still shown, the sprite retained until the engine's
//            success or failure callback (exactly one runs, on the main thread).
//
// Every texture swap of an existing sprite keeps its anchor point, opacity, colour and both
// flips; the content size follows the new picture. A load that fails keeps the old picture.
//
// Protected node (QXProtectedNodeHost): an optional node drawn over the sprite's own picture and
// under its children of local z 0 and above (children below z 0, the picture, the protected node,
// the other children), following the sprite without being one of its children.
//
// Main thread only.
#include <functional>
#include <string>

#include "engine/scene/Sprite.h"
#include "toolkit/QXBase.h"
#include "toolkit/QXProtectedNode.h"

namespace engine {
class SpriteFrame;
class Texture2D;
}  // namespace engine

class QXSprite : public QXProtectedNodeHost<engine::Sprite>, public QXBase {
public:
    // The picture of a sprite whose own picture is not loaded.
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // An empty sprite (no texture), marked loaded.
    static QXSprite* create();
    // initWithFile (file, premultiplied); null when the picture cannot be loaded.
    static QXSprite* create(const std::string& file, bool premultiplied);
    // A sprite on a texture made at run time; a non-null name is recorded as its file name (the
    // sprite stays marked loaded). Null for a null texture.
    static QXSprite* createWithTexture(engine::Texture2D* texture, const char* fileName = nullptr);
    // Null for a null frame.
    static QXSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    // An empty sprite marked frame-based (its reload asks the sprite-frame cache).
    static QXSprite* createWithSpriteFrame();
    // The frame of that name from the sprite-frame cache; the name becomes the file name.
    static QXSprite* createWithSpriteFrameName(const std::string& name);
    // create (file, true).
    static QXSprite* spriteWithFile(const std::string& file);
    // A sprite in the deferred state: the placeholder, with the file name kept for a later load.
    static QXSprite* spriteWithoutLoad(const std::string& file);

    QXSprite();
    ~QXSprite() override;

    // ---------------------------------------------------------------- picture loading
    // The background load's success: swaps to the texture (keeping the look) when it is not null,
    // then releases the sprite when releaseAfter is set.
    virtual void asyncLoadCallback(engine::Texture2D* texture, bool releaseAfter);
    // The background load's failure: the old picture stays; releases the sprite.
    virtual void asyncLoadFailCallback();
    // Enters the deferred state: the placeholder picture (the look is not kept), not loaded, the
    // file name kept.
    virtual void loadLazySpriteTexture();
    // Loads the picture, marks it loaded and records the name. With premultiplied false the
    // picture keeps straight alpha (the engine's premultiply switch is off around the load).
    virtual bool initWithFile(const std::string& file, bool premultiplied);
    // The same for a rectangle of the picture (pixels from its top-left corner).
    virtual bool initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied);
    // The engine's forms mean premultiplied.
    bool initWithFile(const std::string& file) override { return initWithFile(file, true); }
    bool initWithFile(const std::string& file, const engine::Rect& rect) override {
        return initWithFile(file, rect, true);
    }
    // From the sprite-frame cache; the sprite becomes frame-based with the name as file name.
    bool initWithSpriteFrameName(const std::string& name) override;
    bool initWithSpriteFrame(engine::SpriteFrame* frame) override;

    // Deferred to loaded: nothing when already loaded; else the picture of the file name (or
    // frame name), synchronously or in the background. Marked loaded at once either way.
    void loadSpriteTexture(bool async) override;
    // Sets another file and loads it. premultiplied false keeps straight alpha, for synchronous
    // loads only (a background load always premultiplies).
    virtual void loadSpriteTexture(const std::string& file, bool async, bool premultiplied);
    // The pressed (or disabled) variant: suffix + extra put before the extension of the file
    // name; the suffix "|" makes extra the whole file name. Nothing without a file name.
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    // Back: the suffix taken out again; "|" loads the mix-in's normal file name.
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    // Loaded to deferred (the anchor point kept); nothing when not loaded.
    void unloadSpriteTexture() override;

    const std::string& getSpriteFileName() const { return _spriteFileName; }
    // The name only; nothing is loaded.
    void setSpriteFileName(const std::string& file) { _spriteFileName = file; }
    bool isSpriteLoaded() const { return _spriteLoaded; }
    bool isFromSpriteFrame() const { return _fromSpriteFrame; }

    // ---------------------------------------------------------------- geometry
    // Content size times the X scale.
    engine::Size getContentScaleSize() override;
    // The content rectangle through the node-to-world transform (its bounding box).
    engine::Rect getContentRectInWorld() override;
    // (0, 0, content width, content height).
    engine::Rect getContentRectInNode() override;

    // ---------------------------------------------------------------- mix-in
    // The mix-in's flag, then the disabled picture (synchronously) when one is set.
    void setEnabled(bool enabled, bool recursive = false) override;
    // A copy on the same texture with the same file state, look and toolkit children.
    QXBase* clone(bool copyCallbacks, bool cloneOtherChildren) override;
    int getQXInstanceTypeHint() const override { return QXInstanceTypeSprite; }

    // ---------------------------------------------------------------- engine hooks
    // The mix-in's doOnEnter (doOnExit) first, then the engine's and the protected node's. The
    // other forwarding hooks come from QXProtectedNodeHost.
    void onEnter() override;
    void onExit() override;

protected:
    // Straight alpha for one synchronous load while active: the engine's premultiply switch is a
    // lock, so every switch-off is paired with a switch-on on the same path (a failed load too).
    class StraightAlphaScope {
    public:
        explicit StraightAlphaScope(bool active);
        ~StraightAlphaScope();
        StraightAlphaScope(const StraightAlphaScope&) = delete;
        StraightAlphaScope& operator=(const StraightAlphaScope&) = delete;

    private:
        bool _active;
    };

    // Swaps the picture by fn (an engine initialisation, which resets the look) and restores
    // anchor point, opacity, colour, flip X and flip Y in that order.
    bool keepingLook(const std::function<bool()>& fn);
    // The clone's sprite-specific part (file state, look, children), shared by subclasses.
    void copySpriteInto(QXSprite* copy, bool copyCallbacks, bool cloneOtherChildren);

    std::string _spriteFileName;
    bool _spriteLoaded = true;
    bool _fromSpriteFrame = false;
};
