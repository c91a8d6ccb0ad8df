#pragma once
// The dog's teeth game (game 7). The dog sits with a swollen cheek; a tap on it zooms in and opens
// the mouth, and the player works through nine steps:
//
//   0  the dog waits, sad, with a hint at the cheek        until the cheek is tapped
//   1  four germs on the gums                               each pulled 50 points off, it bursts
//   2  toothbrush: 26 plaque spots                          plaque left <= 10 %, brush released
//   3  water pick: 4 or 5 black teeth                       blackness left <= 10 %, pick released
//   4  syringe                                              dropped on the mouth and settled
//   5  its plunger                                          pushed 110 points left
//   6  the bad tooth, the bin comes up                      pulled 20 points down, thrown away
//   7  nine new teeth                                       one tapped
//   8  the mouth closes on the new tooth                    happy end, then the report card
//
// Unlike the other games the entry hook starts no step: the cheek tap does. Brushing and rinsing
// run in the per-frame update while their tool is held.
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "foundation/GameNumber.h"
#include "games/care/TreatmentScene.h"

namespace engine {
class Node;
class ParticleSystemQuad;
class Touch;
}  // namespace engine
class QXBase;
class QXLayer;
class QXSkeletonAnimation;
class QXSprite;
class QXTouchEvent;
class TipArrowSprite;

class P004_1 : public TreatmentScene {
public:
    static constexpr TreatmentGameInfo kInfo{GameNumberP004_1, "game/json/p004_dog_game01.json", "ani_dog", 10,
                                             "aniSadidle", 0};
    static constexpr int kGermCount = 4;
    static constexpr int kPlaqueCount = 26;
    static constexpr int kBlackToothCount = 19;
    static constexpr int kNewToothCount = 9;
    // For black tooth k (0 .. 18), the dog's plaque slot that belongs to it (1 .. 26).
    static constexpr int kBlackToothPlaque[kBlackToothCount] = {21, 10, 3, 8, 22, 6, 7, 9, 4, 2,
                                                                23, 16, 24, 15, 17, 19, 20, 5, 18};
    // The eleven inner-mouth nodes, shown only while the mouth is open.
    static const std::vector<std::string>& mouthesName();

    // Lets go of the bad tooth's copy: the copy follows the tooth, so the two would keep each
    // other alive after the scene.
    ~P004_1() override;

    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P004_1>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kInfo.layoutFile); }
    const TreatmentGameInfo& gameInfo() const override { return kInfo; }

    void onEnter() override;
    void onExit() override;
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;

    // ---- read-outs for tests and tools
    const std::vector<int>& getBlackIndices() const { return _blackIndices; }
    int getGermsRemoved() const { return _germsRemoved; }
    int getDirtCleaned() const { return _dirtCleaned; }
    int getBlackCleaned() const { return _blackCleaned; }
    bool isToothOut() const { return _toothOut; }

protected:
    // ---- set-up, in the order of creation (after the frame's initPlate)
    void initTools() override;
    void initVirus();
    void initBrush();
    void initWash();
    void initWorkDrum();
    void initBadTooth();
    void initNewToothLayer();

    // ---- the frame's hooks
    // The intro reaction instead of a first step: the player's tap on the cheek starts the game.
    void startFirstStep() override;
    void runStep(int step) override;
    void updateStep(float dt) override;

    // ---- the dog
    void playAniDogSadAction(float delay);
    void playDogPainAni();
    void playDogIdleAni();
    void setMousevisible(bool visible);
    // Empties the plaque slots of every tooth not chosen black for this play.
    void setUpPlaque();

    // ---- step 0 and 1: the cheek and the germs
    void onPustulesClicked(engine::Node* node, QXTouchEvent* event);
    void showVirus();
    bool onVirusTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onVirusWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onVirusTouchEnded(engine::Node* node, QXTouchEvent* event);
    void addVirusAddtion(QXSkeletonAnimation* germ);

    // ---- step 2 and 3: brush and water pick
    bool onBrushTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onBrushWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onBrushTouchEnded(engine::Node* node, QXTouchEvent* event);
    void finishBrush();
    bool onWashTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onWashWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onWashTouchEnded(engine::Node* node, QXTouchEvent* event);
    void finishWash();
    // The brush's or the pick's grab in its step: its skeleton works, "layer_item" turns upright
    // (and grows by scaleFactor when above 0), the update runs.
    bool grabCleaner(QXLayer* tool, int step, QXTouchEvent* event, float scaleFactor, const char* skeleton);
    void brushTeeth(float dt);
    void rinseTeeth(float dt);
    void makeBubble(engine::Node* parent);

    // ---- step 4 .. 8: syringe, plunger, bad tooth, new tooth, the end
    bool onWorkDrumTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onWorkDrumWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onWorkDrumTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onPushDrumTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onPushDrumWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onPushDrumTouchEnded(engine::Node* node, QXTouchEvent* event);
    void playButtonArrowTip(float delay) override;
    void startBadTeethTips(float delay);
    void stopBadTeethTips();
    bool onBadToothTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onBadToothWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onBadToothTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onNewToothTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onNewToothWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onNewToothTouchEnded(engine::Node* node, QXTouchEvent* event);
    // The pick of new tooth `index` (0 .. 8), once the item's tap has ended.
    void chooseItem(int index) override;

    // ---- small helpers
    // The touch location in the node's parent space.
    static engine::Vec2 touchInParent(engine::Node* node, engine::Touch* touch);
    // 3 to 5 seconds, for the sighs and the tooth's wobble.
    static float randomPause();

    QXSprite* _pustules = nullptr;
    // The frame's fields serve the rest: _step, _animalSkeleton (the dog), _plate, _touchNode,
    // _tipArrow (the plunger's arrow, made once), the bin's, and the choice frame's (_choicePressed:
    // the touch on a new tooth still counts as a pick).
    QXSkeletonAnimation* _tipsSkeleton = nullptr;
    QXLayer* _faceArea = nullptr;
    bool _germPulled = false;
    engine::Vec2 _germGrabOffset;
    int _germsRemoved = 0;
    std::vector<QXSkeletonAnimation*> _germs;
    std::vector<engine::Node*> _mouthNodes;
    float _bubbleTime = 0;
    QXLayer* _brush = nullptr;
    std::vector<QXSprite*> _dirtSprites;
    std::vector<QXLayer*> _dirtAreas;
    int _dirtCleaned = 0;
    bool _isInPain = false;
    QXLayer* _waterPick = nullptr;
    std::vector<QXSprite*> _blackTeeth;
    std::vector<QXLayer*> _blackAreas;
    std::vector<int> _blackIndices;
    bool _isRinsing = false;
    QXLayer* _blackTeethLayer = nullptr;
    engine::ParticleSystemQuad* _blackParticle = nullptr;
    int _blackCleaned = 0;
    QXLayer* _syringe = nullptr;
    QXSprite* _syringeTip = nullptr;
    engine::Vec2 _lastTouch;
    QXSprite* _plunger = nullptr;
    QXSprite* _syringeLiquid = nullptr;
    bool _toothOut = false;
    QXSkeletonAnimation* _badTooth = nullptr;
    QXSprite* _newTooth = nullptr;
};
