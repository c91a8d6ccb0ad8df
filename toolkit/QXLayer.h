#pragma once
// The toolkit's layer: an engine layer carrying the touch mix-in. Base of every screen, popup,
// game layer, layout, canvas and scroll layer. It adds:
//   - clipping: drawing limited to a clip area by the GL scissor test, set up and restored by two
//     custom render commands around the layer's drawing. Clipped layers nest: an inner clip draws
//     only where it meets the outer one, and nothing when they do not meet;
//   - a protected background node (QXProtectedNodeHost), drawn after the children below z 0 and
//     before the others;
//   - content rectangles from the toolkit children (the layer's hit area is the union of its
//     toolkit children, not its content size);
//   - texture load and unload down the toolkit subtree, and cloning.
// Cascading colour and opacity are on. Main thread only.
#include "engine/renderer/RenderCommand.h"
#include "engine/scene/Layer.h"
#include "toolkit/QXBase.h"
#include "toolkit/QXCaptureFlags.h"
#include "toolkit/QXProtectedNode.h"

class QXLayer : public QXProtectedNodeHost<engine::Layer>, public QXBase {
public:
    static QXLayer* create();

    QXLayer();
    ~QXLayer() override;
    // The engine layer's initialisation (the window's size, position naming the bottom-left).
    bool init() override;

    // ---------------------------------------------------------------- clipping
    // Stores the area (in the layer's own space, or in its parent's with inParentSpace) and
    // switches clipping on. The area is kept when clipping is switched off.
    void setClipArea(const engine::Rect& area, bool inParentSpace = false);
    void setClipEnabled(bool enabled) { _clipEnabled = enabled; }
    bool isClipAreaEnabled() const { return _clipEnabled; }
    const engine::Rect& getClipArea() const { return _clipArea; }
    bool isClipAreaInParentSpace() const { return _clipAreaInParentSpace; }
    // The clip area in frame pixels as computed at the last draw (zero when it met nothing).
    const engine::Rect& getScissorRect() const { return _scissorRect; }

    // ---------------------------------------------------------------- rectangles
    // A hook that may widen the content rectangle before the children are added to it; the
    // edges start at min (99999, 99999) and max (-99999, -99999). Does nothing here.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    // The union of the toolkit children's world rectangles (hidden children count, plain children
    // do not); the layer's own world rectangle when it has no toolkit child.
    engine::Rect getContentRectInWorld() override;
    // getContentRectInWorld in the layer's space: its hit area.
    engine::Rect getContentRectInNode() override;
    // The size of getContentRectInWorld.
    engine::Size getContentScaleSize() override;
    // (0, 0, content width, content height) and its world bounding box.
    virtual engine::Rect getSelfRectInNode();
    virtual engine::Rect getSelfRectInWorld();

    // ---------------------------------------------------------------- textures
    // Shows the layer and loads every toolkit child's textures.
    void loadSpriteTexture(bool async) override;
    // Hides the layer and unloads every toolkit child's textures.
    void unloadSpriteTexture() override;
    // Passed unchanged to every toolkit child.
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;

    // A new layer with the same content size, anchor setting, mix-in properties, protected-node
    // children and children. The clip settings are not copied.
    QXBase* clone(bool copyCallbacks, bool cloneOtherChildren) override;
    int getQXInstanceTypeHint() const override { return QXInstanceTypeLayer; }

    // ---------------------------------------------------------------- engine hooks
    // The mix-in's doOnEnter (doOnExit) first, then the engine's and the protected node's. The
    // other forwarding hooks come from QXProtectedNodeHost.
    void onEnter() override;
    void onExit() override;
    // Forwards to the engine's per-frame step (screens call it first from their own).
    void update(float dt) override;
    // Clipping on: the scissor set-up and restore commands around the engine's visit.
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    // The scissor set-up and its restoration, run by the two custom commands.
    void onBeforeDraw();
    void onAfterDraw();
    // The clip area in frame pixels, from the current transforms and window.
    engine::Rect computeScissorRect() const;

    bool _clipEnabled = false;
    engine::Rect _clipArea;
    bool _clipAreaInParentSpace = false;
    engine::Rect _scissorRect;
    bool _scissorWasOn = false;
    engine::Rect _previousScissorBox;
    engine::CustomCommand _beforeDrawCommand;
    engine::CustomCommand _afterDrawCommand;
};
