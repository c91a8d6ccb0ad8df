#pragma once
// Coverage surfaces: a render texture that takes the place of a layout sprite, painted through by
// a hidden canvas whose strokes come from a tool's probe, and a pixel count that says when nine
// tenths of the picture are gone (erase: hair under a clipper) or painted (reveal: water under a
// water box).
//
//   - CoverageSurface: the surface itself, the strokes, the composition and the done test; with
//     the pixel-count family (counting, visiting, the four render forms) as statics.
//   - CoverageStep: one surface with its tool, the step's touch triad (grab, drag, release with
//     the miss path), sounds and particle, and the periodic test, filled from one column of
//     per-game values (CoverageStepSettings). A game owns one per surface and forwards its named
//     handlers to it:
//
//         // P005_1.h
//         CoverageStep _hair;
//         // P005_1.cpp, creation (initShaveStep)
//         _hair.init(this, CoverageStepSettings::clipper("cat_hair", 2, 3, 2.5f, "layerHair", "P00501:002",
//                                                        "P00501:003", "hair_p005_01"));
//         bindTriad(_hair.getTool(), &P005_1::onClipperTouchAble, &P005_1::onClipperWillMoveTo,
//                   &P005_1::onClipperTouchEnded);
//         bool P005_1::onClipperTouchAble(engine::Node*, QXTouchEvent* e) { return _hair.touchAble(e); }
//         bool P005_1::onClipperWillMoveTo(engine::Node*, QXTouchEvent* e) { return _hair.willMoveTo(e); }
//         void P005_1::onClipperTouchEnded(engine::Node*, QXTouchEvent* e) { _hair.touchEnded(e); }
//         void P005_1::checkFinishState(float) { _water.check(); _hair.check(); }   // each looks at _step
//
// A surface whose start (or full) count is 0 (an empty sprite, a render texture that could not be
// made or read) never counts as done: the test logs once and finishes nothing. A test whose
// read-back fails counts as not done (logged once), never as all erased.
//
// Main thread only.
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class Image;
class Node;
class RenderTexture;
class Touch;
}  // namespace engine
class QXCanvas;
class QXLayer;
class QXSkeletonAnimation;
class QXSprite;
class QXTouchEvent;
class TreatmentScene;

enum class CoverageMode {
    Erase,   // starts as the sprite's picture and loses it under the strokes
    Reveal,  // starts empty and shows the sprite's picture under the strokes
};

class CoverageSurface {
public:
    static constexpr float kDoneShare = 0.9f;  // done at 90 % (exactly 90 % counts)
    static constexpr const char* kPenImage = "pen/solid_brush.png";

    CoverageSurface();
    ~CoverageSurface();
    CoverageSurface(const CoverageSurface&) = delete;
    CoverageSurface& operator=(const CoverageSurface&) = delete;

    // Takes the sprite's place once: its bounding box (parent space) becomes the rectangle; a
    // render texture of the whole-pixel size over it (linear sampling, the sprite's z-order) and
    // a hidden canvas of the same size and place with the pen "pen/solid_brush.png" at penSize
    // (erase: the canvas sprite blends {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}) join the sprite's
    // parent; erase draws the sprite into the texture. The start count is the sprite's opaque
    // pixels; then the sprite is hidden. False (logged) for a null sprite, a second build, or a
    // texture or canvas that cannot be made.
    bool build(QXSprite* sprite, CoverageMode mode, float penSize);
    bool isBuilt() const { return _render.get() != nullptr; }

    // ---- strokes (synthetic touches at the probe's world position)
    // Touch drawing on, and a dot at the probe.
    void beginStroke(engine::Node* probe);
    // A line from the last point to the probe; with beginWhenOff a drag that comes while touch
    // drawing is off begins a new stroke instead. Then the canvas is composed into the texture.
    void moveStroke(engine::Node* probe, bool beginWhenOff);
    // Touch drawing off, and the stroke ends at the probe.
    void endStroke(engine::Node* probe);
    // The whole canvas into the texture: erase multiplies every pixel by (1 - stroke alpha);
    // reveal draws the canvas, then the sprite with {GL_DST_ALPHA, GL_ZERO}. Rendered at once.
    void compose();

    // ---- counting and the done test
    static constexpr int kUnreadable = -1;  // countPixels when the texture cannot be read back
    // Non-transparent pixels of the texture now (one read-back), or kUnreadable.
    int countPixels();
    // The share the count stands for: erase 1 - count / start, reveal count / full, in floats;
    // 0 when the start count is 0 or the count is kUnreadable.
    float coveredShare(int count) const;
    // The test: nothing (no read-back) once done or when not built; else reads the texture back
    // and sets the done flag when the share is >= 0.9. True only when it has just become done.
    // A start count of 0 logs (once) and never finishes; a failed read-back logs (once) and is
    // not done, as a later test may read it.
    bool checkDone();
    bool isDone() const { return _done; }

    // At the done release: the texture's sprite fades out (opacity-modifies-colour on).
    void fadeOut(float duration);

    QXSprite* getSprite() const { return _sprite; }
    CoverageMode getMode() const { return _mode; }
    const engine::Rect& getRect() const { return _rect; }
    engine::RenderTexture* getRender() const { return _render.get(); }
    QXCanvas* getCanvas() const { return _canvas.get(); }
    // Erase: the opaque count of the sprite at set-up; reveal: the count of the full picture.
    int getPixelsAtStart() const { return _pixelsAtStart; }
    // Read-backs made by countPixels (the test's cost; none once done).
    int getReadBackCount() const { return _readBacks; }

    // ---- the pixel-count family
    // Pixels of a 32-bit RGBA image whose four bytes are not all zero (0 for null).
    static int traverseNotAlphaPixel(const engine::Image* image);
    // The texture read back (what is queued rendered first) and counted; 0 when it cannot be read.
    static int getNotAlphaPixelCount(engine::RenderTexture* render);
    // The sprite drawn alone into a fresh texture of its bounding-box size (whole pixels) and
    // counted; the texture is not kept. 0 when it cannot be made.
    static int getNotAlphaPixelCount(QXSprite* sprite);
    // A layer (canvas included) or sprite saves its visibility and position; then it is shown at
    // (x - rect min X, y - rect min Y) and visited without its parents' transforms. The caller
    // restores the saved values.
    static void visitNode(engine::Node* node, const engine::Rect& rect);
    // Draws into the texture without clearing it, renders at once, restores the visited node.
    static void TZrender(engine::RenderTexture* render, QXSprite* sprite, const engine::Rect& rect);
    static void TZrender(engine::RenderTexture* render, QXSprite* sprite);
    static void TZrender(engine::RenderTexture* render, QXCanvas* canvas, const engine::Rect& rect);
    // The canvas, then the sprite with {GL_DST_ALPHA, GL_ZERO}: the sprite's colour only where
    // the canvas left alpha. The sprite's blend comes back afterwards.
    static void TZrender(engine::RenderTexture* render, QXCanvas* canvas, QXSprite* sprite, const engine::Rect& rect);
    // A fresh touch (id 0) at the probe's world position in screen coordinates, held only by
    // the returned pointer.
    static engine::RefPtr<engine::Touch> probeTouch(engine::Node* probe);

private:
    QXSprite* _sprite = nullptr;  // the layout's; hidden after set-up
    CoverageMode _mode = CoverageMode::Erase;
    engine::Rect _rect;
    engine::RefPtr<engine::RenderTexture> _render;
    engine::RefPtr<QXCanvas> _canvas;
    int _pixelsAtStart = 0;
    bool _done = false;
    bool _zeroLogged = false;
    bool _unreadableLogged = false;
    int _readBacks = 0;
};

// One column of per-game values of a coverage step.
struct CoverageStepSettings {
    CoverageMode mode = CoverageMode::Erase;
    std::string toolName;           // "layer_shaver" / "layer_waterbox"
    std::string spriteName;         // "poddle_hair", "cat_water", ...
    int activeStep = 1;             // the value of _step while the surface is active
    int nextStep = 2;               // _step after the done release
    float penSize = 2.5f;
    int toolSaves = 0;              // TreatmentScene::ToolSave bits saved at set-up
    std::string skeletonName;       // "ani_shaver" / "ani_waterbox"
    std::string actionAnimation = "aniAction";
    std::string hairLayerName;      // the layer that counts as over the hair ("" for none)
    std::string runningSound;       // loops while held
    std::string cuttingSound;       // while over the hair ("" for none)
    std::string particleName;       // kept at the probe while over the hair ("" for none)
    bool stopWobbleAtGrab = false;  // GameUtils::stopToolAnimation before the grab
    bool testAtRelease = false;     // the done test at every release instead of every 0.1 s
    float fadeOutTime = 0.2f;       // the surface's fade at the done release
    std::string doneParticle = "particle_body";  // the praise's layout particle

    // The clipper column (erase) and the water-box column (reveal) with the values every game
    // shares; the rest as given.
    static CoverageStepSettings clipper(const std::string& spriteName, int activeStep, int nextStep, float penSize,
                                        const std::string& hairLayerName, const std::string& runningSound,
                                        const std::string& cuttingSound, const std::string& particleName);
    static CoverageStepSettings waterBox(const std::string& spriteName, int activeStep, int nextStep, float penSize);
};

class CoverageStep {
public:
    using Callback = std::function<void()>;

    // The step's set-up (initShaveStep / initWaterStep): the done flag cleared; the tool found,
    // its properties saved, press feedback off, hidden (its triad is bound by the game to its
    // named handlers, which forward here); its "layer_item" saves rotation and scale (the water
    // box: rotation only); the surface built over the sprite. False when the tool or surface is
    // missing (logged).
    bool init(TreatmentScene* scene, const CoverageStepSettings& settings);

    // ---- the triad the game's named handlers forward to
    // Grab: false unless _step is the active value; then the tool's grab and a stroke begins.
    bool touchAble(QXTouchEvent* event);
    // Drag: sounds and particle, the stroke, the composition; true (the tool follows the finger).
    bool willMoveTo(QXTouchEvent* event);
    // Release: the stroke ends; done: the next step (tray out, nextStep); otherwise the miss path
    // (the canvas keeps its strokes).
    void touchEnded(QXTouchEvent* event);

    // The periodic test (every 0.1 s from the scene): nothing unless _step is the active value
    // and the surface is not done; when it becomes done, the praise (or onDone when set).
    void check();

    // Replaces the praise when the surface becomes done.
    void setOnDone(Callback callback) { _onDone = std::move(callback); }
    // Runs at the done release, after _step has moved on (the animal's reaction).
    void setOnFinished(Callback callback) { _onFinished = std::move(callback); }
    // Runs when a tool sent back by a miss is on its tray again and enabled.
    void setOnReturned(Callback callback) { _onReturned = std::move(callback); }

    CoverageSurface& surface() { return _surface; }
    const CoverageSurface& surface() const { return _surface; }
    const CoverageStepSettings& settings() const { return _settings; }
    QXLayer* getTool() const { return _tool; }
    engine::Node* getItem() const { return _item; }
    engine::Node* getProbe() const { return _probe; }
    QXSkeletonAnimation* getToolSkeleton() const { return _toolSkeleton; }
    bool isDone() const { return _surface.isDone(); }

private:
    bool isClipper() const { return _settings.mode == CoverageMode::Erase; }
    void clipperSoundsAndParticle();
    void finish();
    void sendBack();
    void becameDone();

    TreatmentScene* _scene = nullptr;
    CoverageStepSettings _settings;
    CoverageSurface _surface;
    QXLayer* _tool = nullptr;               // the tool layer
    engine::Node* _item = nullptr;          // its "layer_item"
    engine::Node* _probe = nullptr;         // its "touch_node"
    QXSkeletonAnimation* _toolSkeleton = nullptr;
    engine::Node* _hairLayer = nullptr;
    Callback _onDone;
    Callback _onFinished;
    Callback _onReturned;
};
