#pragma once
// The cat's skin care (game 9). Steps, in `_step` order:
//   0 the scene zooms in;
//   1 a water box wets the coat (a reveal surface over "cat_water");
//   2 a clipper takes the hair off (an erase surface over "cat_hair");
//   3 a needle pops six blisters, at most one per drag step, in list order;
//   4 an ointment chosen from nine is rubbed into eight sores (the six burst marks fade, the two
//     fungus spots shrink), five counted rubs each;
//   5 the finish popup, 0.5 s after the tray has left.
// Both surfaces are tested every 0.1 s by checkFinishState, from the entry until the scene leaves
// the stage. A hurt animation (needle or rub) plays on the cat's track 1, one at a time; the end of
// track 1 brings the idle back. Main thread only.
#include <vector>

#include "engine/base/Types.h"
#include "foundation/GameNumber.h"
#include "games/care/CoverageSurface.h"
#include "games/care/TreatmentScene.h"

namespace engine {
class Node;
}  // namespace engine
class QXLayer;
class QXSkeletonAnimation;
class QXTouchEvent;

class P005_1 : public TreatmentScene {
public:
    static constexpr TreatmentGameInfo kInfo{GameNumberP005_1, "game/json/p005_cat_game01.json", "ani_cat", 10,
                                             "aniIdle02"};
    static constexpr unsigned int kBlisterCount = 6;
    static constexpr int kSoreCount = 8;
    static constexpr int kRubsToHeal = 5;
    static constexpr float kRubInterval = 0.1f;  // seconds between two counted rubs
    static constexpr float kRubDistance = 5;     // points the probe must have moved since the last one

    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P005_1>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kInfo.layoutFile); }
    const TreatmentGameInfo& gameInfo() const override { return kInfo; }

    // The creation order, then the praise burst and the eight heal bursts hidden.
    bool init() override;
    // Whether the world point lies in the node's content rectangle, edges included.
    bool isPosInNode(const engine::Vec2& worldPoint, engine::Node* node);
    // The coverage test of steps 1 and 2 (each surface looks at _step itself).
    void checkFinishState(float elapsed) override;

    // What the tests read.
    bool isCatHurting() const { return _catHurting; }
    unsigned int getBlistersPopped() const { return _blistersPopped; }
    int getSoresHealed() const { return _soresHealed; }
    const std::vector<QXSkeletonAnimation*>& getBlisters() const { return _blisters; }
    const std::vector<QXLayer*>& getSores() const { return _sores; }
    const CoverageStep& water() const { return _water; }
    const CoverageStep& hair() const { return _hair; }

protected:
    void initTools() override;
    void bindNodesToAni() override;
    void startFirstStep() override;
    void runStep(int step) override;
    void updateStep(float dt) override;
    void playButtonArrowTip(float delay) override;
    void onChoiceMade(int index) override;

    void initWaterStep();
    void initShaveStep();
    void initNeedle();
    void initOintment();

    bool onWaterTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onWaterWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onWaterTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onClipperTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onClipperWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onClipperTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onNeedleLayerTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onNeedleLayerWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onNeedleLayerTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onSelecteBoxTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onSelecteBoxWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onSelecteBoxTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onSelectOintmentTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onSelectOintmentWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onSelectOintmentTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onOintmentTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onOintmentWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onOintmentTouchEnded(engine::Node* node, QXTouchEvent* event);
    // One counted rub of the sore at the world point p (the probe's place).
    void doBubble(QXLayer* sore, const engine::Vec2& p);

    // The cat's completion listener: the end of a hurt on track 1 brings "aniIdle" back.
    void onCatAnimationComplete(int trackIndex, int loopCount);
    // A hurt animation once on track 1, unless one is playing; true when it started.
    bool startHurt(const char* animation);
    // The chosen ointment's picture "item" (of the variant of _ointment's tag).
    engine::Node* chosenOintmentItem() const;

    bool _catHurting = false;
    CoverageStep _water;
    CoverageStep _hair;
    QXLayer* _needle = nullptr;
    std::vector<QXSkeletonAnimation*> _blisters;  // tag 0 whole, 1 popped; user object: its burst mark
    unsigned int _blistersPopped = 0;
    QXLayer* _ointmentBox = nullptr;
    QXLayer* _ointment = nullptr;                 // tag: the chosen index
    std::vector<QXLayer*> _sores;                 // tag: counted rubs; user tag: 0 fades, 1 shrinks
    int _soresHealed = 0;
    float _rubTime = 0;                           // since the last counted rub, while held
    engine::Vec2 _lastRubPos;                     // world place of the last counted rub
};
