#pragma once
// The parrot's feather game (game 5). The parrot's plumage is in a bad state; the player
//   step 0  watches the zoom onto the parrot,
//   step 1  sucks three dirt spots off with the cleaning vial (each fades while the vial's mouth
//           is on it, frame by frame),
//   step 2  sews the two broken feathers with the needle: touching one opens a magnifying frame
//           with five guide lines, each sewn by drawing the needle from its start along it,
//   step 3  picks one of nine combs and combs four folded feathers straight, move by move,
//   step 4  sees the parrot happy, and the finish popup follows.
//
// Per-frame amounts are per update call (the vial), per-move amounts per drag event (the needle
// and the comb); new opacities are cut toward zero to a whole number.
//
// Main thread only. Node fields are non-owning references into the scene layout's tree, except
// where a field says it holds a reference.
#include <vector>

#include "engine/base/Ref.h"
#include "foundation/GameNumber.h"
#include "games/care/TreatmentScene.h"

class QXLayer;
class QXSkeletonAnimation;
class QXSprite;

class P003_1 : public TreatmentScene {
public:
    static constexpr TreatmentGameInfo kInfo{GameNumberP003_1, "game/json/p003_parrot_game01.json", "ani_parrot", 5,
                                             "aniSadidle2"};

    static constexpr int kDirtSpots = 3;
    // Vial: a spot loses 4.233 a frame of contact (5 once cut) and is clean at 0.1 or below; the
    // dirt inside the vial gains 2.1165 a frame (2 once cut), at most 255.
    static constexpr float kSpotFadePerFrame = 4.233f;
    static constexpr float kSpotCleanOpacity = 0.1f;
    static constexpr float kVialDirtPerFrame = 2.1165f;
    // Needle: five lines a feather; a move counts only within 10 degrees of the line's direction
    // and adds at most a tenth of the line.
    static constexpr int kBrokenFeathers = 2;
    static constexpr int kLinesPerFeather = 5;
    static constexpr float kLineAngleTolerance = 10;
    static constexpr float kMaxGrowthPerMove = 0.1f;
    static constexpr float kFramePositionX = 605;
    static constexpr float kFramePositionY = 418;
    // Comb: a folded feather loses 3.4 a move over it (4 once cut) and is straight at 25.5 or below.
    static constexpr int kFoldedFeathers = 4;
    static constexpr float kFeatherFadePerMove = 3.4f;
    static constexpr float kFeatherCombedOpacity = 25.5f;

    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P003_1>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kInfo.layoutFile); }
    const TreatmentGameInfo& gameInfo() const override { return kInfo; }
    // Breaks the pairs too: a scene built and dropped without entering the stage (its twins are
    // made at creation) must not keep its feathers alive.
    ~P003_1() override;

    // ---------------------------------------------------------------- touch triads
    bool onVailTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onVailWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onVailTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onNeedleLayerTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onNeedleLayerWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onNeedleLayerTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onSelecteBoxTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onSelecteBoxWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onSelecteBoxTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onCombItemTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onCombItemWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onCombItemTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onCombTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onCombWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onCombTouchEnded(engine::Node* node, QXTouchEvent* event);

protected:
    // ---------------------------------------------------------------- frame hooks
    // Breaks the held pairs (releaseHeldPairs), then the frame's.
    void onExit() override;
    // Breaks the pairs that hold each other (a feather and its twin, the needle and its copy:
    // each keeps the other as its user object or follow target).
    void releaseHeldPairs();
    void initTools() override;
    void bindNodesToAni() override;
    void runStep(int step) override;
    void updateStep(float dt) override;
    void playButtonArrowTip(float delay) override;
    void chooseItem(int index) override;

    // ---------------------------------------------------------------- set-up, in creation order
    void initVailStep();
    void initBrokenLayer();
    void initComb();

    // ---------------------------------------------------------------- step 1: the vial
    void updateVial();
    void cleanSpot(QXSprite* spot, int number);
    // The vial's picture: "vail_1.png" (empty) or "vail_2.png" (held).
    void loadVialPicture(int number);

    // ---------------------------------------------------------------- step 2: the needle
    // The frame opens on the feather being sewn.
    void popBrokenLayer();
    void hideBrokenLayer();
    void finishOneLine();
    void showLinesTip();
    void stopLinesTip();
    // One drag step of sewing the current line at the probe.
    void sewCurrentLine();
    // The fifth line of the open feather is sewn: after the frame closes, `feather` pops back whole.
    void repairFeather(QXSprite* feather);
    // The hint arrow at a broken feather, made hidden (not started).
    void makeFeatherArrow(QXSprite* feather);
    // The needle's visible copy while held (its user object), null when not held.
    engine::Node* needleCopy() const;
    QXLayer* threadLayer(int line) const { return _threadLayers[static_cast<size_t>(line - 1)]; }

    // ---------------------------------------------------------------- step 3: the comb
    void combFeather(QXSprite* feather);

    // ---------------------------------------------------------------- fields
    // Step 1.
    QXLayer* _vial = nullptr;             // "layer_vail"
    QXSprite* _vialDirt = nullptr;        // "vailDirtySp": the dirt collected in the vial
    std::vector<QXSprite*> _dirtSpots;    // "parrot_dirty01" .. 03; tag 0 dirty, 1 cleaned
    int _cleanedDirt = 0;
    bool _allDirtCleaned = false;

    // Step 2.
    // "layer_needle". Held as a reference: the needle leaves the scene inside its own release.
    engine::RefPtr<QXLayer> _needle;
    QXLayer* _glassFrame = nullptr;                // "layer_glassframe"
    QXSkeletonAnimation* _featherSkeleton = nullptr; // "ani_featherSke"; tag: lines sewn (0 .. 5)
    std::vector<QXSprite*> _brokenFeathers;        // "parrot_broken01", 02; tag 0 broken, 1 sewn, 2 repaired
    std::vector<QXLayer*> _threadLayers;           // "lineBgLayer01" .. 05; scale X is the progress
    std::vector<engine::Node*> _guideLines;        // "line01" .. 05
    std::vector<QXSprite*> _lineTips;              // "tipsline01" .. 05
    QXSprite* _currentLineTip = nullptr;
    // The feather whose frame is open: the one repaired when the frame has closed, whatever tag
    // the other one carries by then.
    QXSprite* _sewnFeather = nullptr;
    bool _frameOpen = false;
    bool _linesActive = false;
    int _lineIndex = 0;                            // 1 .. 5 while sewing, 6 after the fifth
    int _repairedFeathers = 0;

    // Step 3.
    QXLayer* _comb = nullptr;                      // "layer_comb"; tag: the chosen comb 0 .. 8
    QXLayer* _combBox = nullptr;                   // "layer_box"
    std::vector<QXSprite*> _foldedFeathers;        // "parrot_feather01" .. 04; tag 0 folded, 1 combed
    int _combedFeathers = 0;
};
