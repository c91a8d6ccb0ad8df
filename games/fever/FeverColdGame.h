#pragma once
// The fever-and-cold treatment, carried by two scene classes (the rabbit's P001_2 and the dog's
// P004_2): a fever display (a thermometer whose red bar is a progress timer) and five steps, each
// with its tool on the tray:
//   1 thermometer in the mouth, the reading climbs to 100;
//   2 an ice bag chosen from nine, laid on the forehead, then thrown into the bin;
//   3 syrup given with a spoon;
//   4 a tissue box chosen from nine, four wipes of the runny nose, each tissue into the bin;
//   5 throat spray on the swollen tonsils, then the happy end.
// After each of steps 2 to 5 the fever bar falls by 20. The animal's animations are played on
// numbered tracks, and its one animation-complete listener (onAnimalTrackComplete) tells by the
// track what has finished: a sneeze, a drink loop, the end of a step, the happy end.
//
// What differs between the two games is one FeverColdNames table (names, voices, the ice bag's
// bone and offset, and the dog's small differences of behaviour); the handlers below carry the
// names the touch triads are known by.
#include <string>
#include <vector>

#include "games/care/TreatmentScene.h"

namespace engine {
class ProgressTimer;
class ParticleSystemQuad;
}  // namespace engine

// The voices of one animal, by role.
struct FeverColdVoices {
    const char* sad;          // the sad reactions
    const char* happy;        // the happy end
    const char* sneeze;       // every sneeze
    const char* drink;        // drinking the syrup
    const char* wipe;         // blowing the nose
    const char* thermometer;  // thermometer grab, start of step 5
};

// Everything the rabbit's and the dog's games do differently.
struct FeverColdNames {
    TreatmentGameInfo info;
    const char* front;              // the front part drawn over the thermometer
    const char* markerLayer;        // holds "thermometer_tips" and the mouth markers
    const char* mouseMarkerPattern; // the three mouth markers bound to the tonsil bones
    const char* sweat;
    const char* noseLeft;
    const char* noseRight;
    const char* mouthOpen;          // the mouth-open animation (tracks 4 and 9)
    const char* iceBagBone;         // the bone the placed ice bag follows
    engine::Vec2 iceBagOffset;      // added to the binding offset
    const char* happyAnimation;     // played once on track 16 at the happy end
    const char* shrinkTonsil;       // the tonsil bone that shrinks to nothing (and decides healing)
    const char* holdTonsil;         // the tonsil held at half size whose slot fades
    bool frontShownAfterClose;      // the front part stays hidden while its mouth closes
    bool nostrilRestarts;           // a nostril stops all its animations before "aniIn"
    FeverColdVoices voices;
};

class FeverColdGame : public TreatmentScene {
public:
    static constexpr int kThermometerStep = 1;
    static constexpr int kIceBagStep = 2;
    static constexpr int kSyrupStep = 3;
    static constexpr int kTissueStep = 4;
    static constexpr int kSprayStep = 5;
    static constexpr int kHealedStep = 6;

    // The creation order: layout, markers, nose, tray and tools, animal, spray, bin, particles.
    bool init() override;
    virtual const FeverColdNames& names() const = 0;
    const TreatmentGameInfo& gameInfo() const override { return names().info; }

    // ---- the reaction listener of the animal, by completed track
    void onAnimalTrackComplete(int track);

    // ---- own operations
    void initPlate() override;
    void initAnimation();
    void setProgress();
    // side > 0: the left nostril runs (and is hidden again unless side is 1); otherwise the right.
    void snontAnimation(QXSkeletonAnimation* left, QXSkeletonAnimation* right, int side);
    static void ShowVisible(engine::Node* node, bool visible);
    void UpdateTime(float dt);
    void ThermometerUpdateTime(float dt);

    // ---- touch triads (names as the layout's tools know them)
    bool onPlateTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onPlateWIllMoveTo(engine::Node* node, QXTouchEvent* event);
    void onPlateTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onMedicineClickBtnTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onMedicineClickBtnWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onMedicineClickBtnTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onpicebagTypeSpriteTouchAblle(engine::Node* node, QXTouchEvent* event);
    bool onpicebagTypeSpriteWIllMoveTo(engine::Node* node, QXTouchEvent* event);
    void onpicebagTypeSpriteTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onIcebagTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onIcebagWIllMoveTo(engine::Node* node, QXTouchEvent* event);
    void onIcebagTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onPillbottleTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onPillbottleWIllMoveTo(engine::Node* node, QXTouchEvent* event);
    void onPillbottleTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onPepperboxClickBtnTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onPepperboxClickBtnWIllMoveTo(engine::Node* node, QXTouchEvent* event);
    void onPepperboxClickBtnTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onpepperBox_pepperTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onpepperBox_pepperWIllMoveTo(engine::Node* node, QXTouchEvent* event);
    void onpepperBox_pepperTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onPlatePepperMedicineTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onPlatePepperMedicinexWIllMoveTo(engine::Node* node, QXTouchEvent* event);
    void onPlatePepperMedicineTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onMedicinebottleTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onMedicinebottleWIllMoveTo(engine::Node* node, QXTouchEvent* event);
    void onMedicinebottleTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onTrashBackTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onTrashBackWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onTrashBackTouchEnded(engine::Node* node, QXTouchEvent* event);

protected:
    void initTools() override {}
    void onEntered() override {}
    void startFirstStep() override;
    void runStep(int step) override;
    void updateStep(float dt) override;
    SpraySettings spraySettings() const override;

    // The tray in (0.5 s, as every step's entry) after `delay` seconds.
    void plateInAfter(float delay, Callback arrived);
    void startFeverFall();
    void blink(engine::Node* light, Callback done);
    bool trashLooksClosed() const;
    void openLid();
    void closeLid();
    void praiseFace();
    // The idle on `track` after stopping all (when stopFirst).
    void playIdle(int track, bool stopFirst = false);
    void placeThermometer();
    void finishReading();
    void placeIceBag();
    void coolIceBag();
    void throwIceBag();
    void finishTissue();
    // The 0.8 s flight of an item into "trash_front" (scale, turn, jump); `landed` after it.
    void flyIntoTrash(engine::Node* item, float endScale, Callback landed);
    void sprayTick();
    bool tonsilsHealed() const;
    void finishSpray();
    QXSkeletonAnimation* iceBag() const;

    // ---- fields
    int _runnyNostril = 0;
    float _thermometerRotation = 0;
    QXLayer* _markerLayer = nullptr;
    engine::Node* _thermometerTips = nullptr;
    std::vector<engine::Node*> _mouseMarkers;
    QXSkeletonAnimation* _noseLeft = nullptr;
    QXSkeletonAnimation* _noseRight = nullptr;
    bool _tissueUnused = false;
    int _idleLoops = 0;
    bool _busy = true;
    QXSkeletonAnimation* _sweat = nullptr;
    QXSkeletonAnimation* _front = nullptr;
    engine::ParticleSystemQuad* _smokeParticle = nullptr;
    engine::ParticleSystemQuad* _thermometerParticle = nullptr;
    engine::ParticleSystemQuad* _iceBagParticle = nullptr;
    engine::ParticleSystemQuad* _faceParticle = nullptr;
    int _readingTicks = 0;
    bool _grabbedDuringSneeze = false;
    QXLayer* _bgLayer = nullptr;
    QXLayer* _thermometer = nullptr;
    engine::ProgressTimer* _feverBar = nullptr;
    bool _thermometerReady = false;
    QXLayer* _thermometerAnchor = nullptr;
    QXLayer* _iceBagButton = nullptr;
    QXLayer* _iceBagLayer = nullptr;
    std::vector<engine::Node*> _iceBagTips;
    std::vector<engine::Node*> _iceBagPositions;
    int _iceBagChoice = 0;
    bool _iceBagOn = false;
    QXLayer* _iceBagTypeLayer = nullptr;
    std::vector<QXSkeletonAnimation*> _iceBags;
    std::vector<QXLayer*> _iceBagTypes;
    std::vector<QXSprite*> _iceBagIcons;
    QXLayer* _pillBottle = nullptr;
    QXLayer* _spoon = nullptr;
    QXSprite* _syrup = nullptr;
    float _syrupScale = 1;
    bool _syrupDone = false;
    QXLayer* _tissueButton = nullptr;
    QXLayer* _tissueLayer = nullptr;
    QXLayer* _tissueTypeLayer = nullptr;
    std::vector<QXLayer*> _tissueTypes;
    std::vector<QXSprite*> _tissueBoxes;
    std::vector<QXSprite*> _tissueBoxTissues;
    std::vector<QXLayer*> _trayTissueBoxes;
    std::vector<QXSprite*> _trayTissues;
    int _tissueChoice = 0;
    QXSprite* _flyingTissue = nullptr;
    QXSprite* _touchedTrayTissue = nullptr;
    std::vector<QXSprite*> _tissuesInFlight;
    bool _wipeLatched = false;
    int _wipeCount = 0;
    bool _tissueInHand = false;
    bool _wiggleRunning = false;
    bool _tissueReleased = false;
    QXSprite* _trashBack = nullptr;
    QXLayer* _sprayBottle = nullptr;
    QXLayer* _tonsilArea = nullptr;
    bool _tonsilPraised = false;
    float _feverElapsed = 0;
    int _feverStep = 1;
    bool _feverSoundPlayed = false;
    bool _feverLightShown = false;
    bool _toolOnTarget = false;
    bool _readingLightShown = false;
    bool _iceBagOnTarget = false;
};
