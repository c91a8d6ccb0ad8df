#pragma once
// The poodle's coat game (game 3): the matted hair is clipped away with the shaver, the flea king
// is found with a magnifier whose lens is the only window onto it, five hopping fleas are caught
// into a jar, and seven lumps on the skin are sprayed until they are gone; then the poodle is
// happy and the report card comes.
//
// Steps (_step): 0 intro zoom and a flea showing itself, 1 clipping, 2 magnifier search, 3 flea
// catching, 4 lump spray, 5 happy end. Track 1 of the poodle runs its own chain from the first
// "aniIdle02" of step 3 on: idle, or the hurt animations while the spray is over a lump area.
// Main thread only.
#include <array>
#include <string>

#include "engine/base/Types.h"
#include "foundation/GameNumber.h"
#include "games/care/CoverageSurface.h"
#include "games/care/TreatmentScene.h"

namespace engine {
class Node;
class ParticleSystemQuad;
}  // namespace engine
class QXLayer;
class QXSkeletonAnimation;
class QXSprite;
class QXTouchEvent;
class TZClippingNode;

class P002_1 : public TreatmentScene {
public:
    static constexpr TreatmentGameInfo kInfo{GameNumberP002_1, "game/json/p002_poodle_game01.json", "ani_poodle", 5, "aniIdle02"};
    static constexpr int kFleaCount = 5;
    static constexpr int kLumpCount = 7;
    // The action tag of the pending search hint on the scene.
    static constexpr int kFindBugTipTag = 3;
    // The lens must come this close (world points) to the king's place.
    static constexpr float kKingFoundDistance = 10;
    static constexpr float kLumpSprayTime = 0.9f;

    ~P002_1() override;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    const TreatmentGameInfo& gameInfo() const override { return kInfo; }

    // ---- set-up (after the frame's animal and tray, in this order)
    void initShaveStep();
    void initMirrorSight();
    void initCatchLayer();
    void initLump();
    void initBug();

    // ---- step 0
    void showBugAni();

    // ---- step 1: the clipper over the erase surface
    bool onClipperTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onClipperWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onClipperTouchEnded(engine::Node* node, QXTouchEvent* event);
    void checkFinishState(float dt) override;

    // ---- step 2: the magnifier
    void showMirrorSight();
    void playFindBugTip(float delay);
    void stopFindBugTip();
    bool onMirrorTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onMirrorWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onMirrorTouchEnded(engine::Node* node, QXTouchEvent* event);

    // ---- step 3: the fleas
    void showCatchLayer();
    void bugsJumpOut();
    void oneBugJump(QXLayer* flea);
    bool onBugsTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onBugsWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onBugsTouchEnded(engine::Node* node, QXTouchEvent* event);

    // ---- step 4: the spray
    bool onBottleTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onBottleWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onBottleTouchEnded(engine::Node* node, QXTouchEvent* event);
    void playButtonArrowTip(float delay) override;

    // ---- what tests look at
    bool isKingFound() const { return _kingFound; }
    bool isShaveDone() const { return _hair.isDone(); }
    bool isCatchEnabled() const { return _catchEnabled; }
    int getBugsCaught() const { return _bugsCaught; }
    int getLumpsDone() const { return _lumpsDone; }
    bool isPoodleHurting() const { return _poodleHurting; }
    QXLayer* getMagnifier() const { return _magnifier; }
    QXSprite* getLensSprite() const { return _lensSprite; }
    QXLayer* getBugKingSpot() const { return _bugKingSpot; }
    QXLayer* getBugKingLayer() const { return _bugKingLayer; }
    TZClippingNode* getLensClip() const { return _lensClip; }
    QXLayer* getJar() const { return _jar; }
    QXLayer* getJumpArea() const { return _jumpArea; }
    QXLayer* getSprayBottle() const { return _sprayBottle; }
    QXSprite* getLump(int i) const { return _lumps[i]; }
    float getLumpSprayTime(int i) const { return _lumpSprayTimes[i]; }
    const CoverageStep& getHairStep() const { return _hair; }

protected:
    void initTools() override;
    void bindNodesToAni() override;
    void startFirstStep() override;
    void runStep(int step) override;
    void updateStep(float dt) override;
    SpraySettings spraySettings() const override;

    // The poodle's track-1 chain (idle, or hurt while the spray hurts).
    void onAnimalComplete(int trackIndex);
    // The poodle speaks and plays "aniAction", then idles on track 0.
    void poodleAction();
    // A finished flea's flight: the step ends after the fifth.
    void onBugInJar();
    // The flea's skeleton child.
    static QXSkeletonAnimation* fleaSkeleton(engine::Node* flea);

    QXSkeletonAnimation* _introSkeleton = nullptr;

    // step 1
    CoverageStep _hair;  // the matted hair under the clipper "layer_shaver"

    // step 2
    QXLayer* _magnifier = nullptr;
    QXLayer* _magnifierItem = nullptr;
    QXSprite* _lensSprite = nullptr;
    TZClippingNode* _lensClip = nullptr;
    QXLayer* _bugKingLayer = nullptr;
    QXLayer* _bugKingSpot = nullptr;
    QXSkeletonAnimation* _bugKing = nullptr;
    QXSkeletonAnimation* _bugWant = nullptr;
    bool _kingFound = false;

    // step 3
    QXLayer* _bugGame = nullptr;
    QXLayer* _jar = nullptr;
    QXLayer* _jumpArea = nullptr;
    std::array<QXLayer*, kFleaCount> _bugs{};
    bool _catchEnabled = false;
    int _bugsCaught = 0;

    // step 4
    QXLayer* _sprayBottle = nullptr;
    QXLayer* _sprayBottleCopy = nullptr;
    QXLayer* _sprayCopyItem = nullptr;
    bool _poodleHurting = false;
    std::array<QXSprite*, kLumpCount> _lumps{};
    std::array<float, kLumpCount> _lumpSprayTimes{};
    QXLayer* _lumpsArea1 = nullptr;
    QXLayer* _lumpsArea2 = nullptr;
    int _lumpsDone = 0;
};
