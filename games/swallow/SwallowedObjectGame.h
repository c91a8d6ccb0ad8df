#pragma once
// The swallowed-object treatment, carried by two scene classes (the parrot's P003_2 and the
// panda's P006_2). Five cases of the step machine:
//   1 the X-ray search: a machine whose window shows the animal's inside is dragged over it until
//     the window is on the target marker, then the X-ray button is released there;
//   2 the clamp: four swallowed objects in a glass frame are pulled out and dropped into the bin;
//   3 the pill: one of nine is chosen and fed to the mouth; a white flash leads into the stomach;
//   4 the germ hunt: the pill's hero is dragged through a physics box (the finger sets its
//     velocity) and bursts five or six germs;
//   5 the end: a white flash back to the happy animal and the report card.
// The animal's animations run on numbered tracks, and its one animation-complete listener
// (onAnimalTrackComplete) tells by the track what has finished: the sad call (50), the mouth
// opening (2) and closing (4), the happy jump (5).
//
// What differs between the two games is one SwallowedObjectNames table; the handlers carry the
// names the touch triads are known by.
#include <array>
#include <string>
#include <vector>

#include "games/care/TreatmentScene.h"

namespace engine {
class FiniteTimeAction;
class ParticleSystemQuad;
}  // namespace engine
class SimpleBox2d;
class TZClippingNode;

// Everything the parrot's and the panda's games do differently.
struct SwallowedObjectNames {
    TreatmentGameInfo info;          // number, layout, animal, eye range, the sad idle at creation
    const char* animalLayer;         // parent of "xRayLayer", "ani_paintips" and "particle_face"
    const char* xraySkeleton;        // the inside seen through the window (null: none)
    const char* sadVoice;            // the sad call of step 1
    const char* happyVoice;          // the happy end
    const char* pillVoice;           // while the pill is held
    const char* eatVoice;            // the pill eaten
    int eatTrack;                    // where "aniMouseeat" loops
    float sadRepeatDelay;            // seconds from the end of a sad call to the next
    float xrayMarkerScale;           // the scale "xRayBonePos" gets when the window is built
    bool sadCallStopsAnimal;         // the first sad call stops the animal's animations first
    bool eatenIdleStopsAnimal;       // after the eaten pill the idle starts with all else stopped
    bool zoomChecksLeaving;          // the zoom's callback does nothing while leaving
    bool leavingClearsHum;           // nextStep while leaving clears the on-target flag
    std::array<const char*, 9> breakOffSounds;  // stopped by pill index when an attack breaks off
};

class SwallowedObjectGame : public TreatmentScene {
public:
    static constexpr int kXRayStep = 1;
    static constexpr int kClampStep = 2;
    static constexpr int kPillStep = 3;
    static constexpr int kGermStep = 4;
    static constexpr int kEndStep = 5;

    static constexpr int kGarbageSets = 3;
    static constexpr int kGarbagePerSet = 4;
    static constexpr int kGermSlots = 8;
    static constexpr int kWalls = 4;
    static constexpr int kPillCount = 9;
    static constexpr int kIdleFloatTag = 3;

    // Tracks of the animal's animations.
    static constexpr int kSadCallTrack = 50;
    static constexpr int kMouthOpenTrack = 2;
    static constexpr int kMouthCloseTrack = 4;
    static constexpr int kHappyTrack = 5;
    static constexpr int kTipsTrack = 1;
    // Tracks of the hero and the germs.
    static constexpr int kHeroIdleTrack = 40;
    static constexpr int kHeroAttackTrack = 6;
    static constexpr int kGermAttackedTrack = 10;
    static constexpr int kGermBurstTrack = 1;

    static constexpr float kXRayReach = 50;       // the window on its target
    static constexpr float kAttackReach = 100;    // the hero engages a germ
    static constexpr float kDoorReach = 50;
    static constexpr float kHeroRadius = 30;
    static constexpr float kHeroDensity = 200;
    static constexpr float kHeroDamping = 200;    // set at every move: the hero stops soon after the finger
    static constexpr float kFlashTime = 0.8f;

    ~SwallowedObjectGame() override;

    // The creation order: layout, initStateGame, initXRay, initClip, initPillsSmall, initPills,
    // the germ count, the machine's glow, the marker's blink, the door.
    bool init() override;
    virtual const SwallowedObjectNames& names() const = 0;
    const TreatmentGameInfo& gameInfo() const override { return names().info; }
    void nextStep() override;
    void onExit() override;

    // ---- the reaction listeners, by completed track
    void onAnimalTrackComplete(int track);
    void onXRaySkeletonTrackComplete(int track);

    // ---- set-up
    void initStateGame();
    void initXRay();
    void initClip();
    void initPillsSmall();
    void initPills();

    // ---- step 1
    void showXRay();
    bool onBaryTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onBaryWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onBaryTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onMaskTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onMaskWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onMaskTouchEnded(engine::Node* node, QXTouchEvent* event);
    // How far the machine's picture at `world` must move to be back on the visible rectangle.
    static engine::Vec2 backOnScreen(const engine::Vec2& world, const engine::Rect& visible);

    // ---- step 2
    void ShowStomachGarbage(int set);
    static void addAdleAction(engine::Node* node, float delay);
    static void stopAdleAction(engine::Node* node);
    bool onMachineClampTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onMachieClampWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onMachieClampTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool ontrashBackTouchAble(engine::Node* node, QXTouchEvent* event);
    bool ontrashBackWillMoverTo(engine::Node* node, QXTouchEvent* event);
    void ontrashBackTouchEdned(engine::Node* node, QXTouchEvent* event);

    // ---- step 3
    bool onlayerBoxTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onlayerBoxWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onlayerBoxTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool PillsBigOnClickTouchAble(engine::Node* node, QXTouchEvent* event);
    bool PillsBigOnClickWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void PillsBigOnClickTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onHelloMedicineTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onHelloMedicieWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onHelloMedicieTouchEnded(engine::Node* node, QXTouchEvent* event);

    // ---- step 4
    void ShowPills();
    static QXSkeletonAnimation* Virus(int slot);
    static float SwitchTime(int pill);
    void playSoundYingXiong(int pill);
    void stopSound(int pill);
    void MyShowDoorOnOff(int mode);
    void ShowDoor(const std::array<QXLayer*, kWalls>& walls, int index, bool active);
    void UpdateTime(float dt);
    void PlaySoundXiJun(float dt);
    bool onSterilizationTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onSterilizationWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onSterilizationTouchEnded(engine::Node* node, QXTouchEvent* event);

protected:
    void initPlate() override;
    void registerEyeBones() override;
    void runStep(int step) override;
    void chooseItem(int index) override;
    void updateStep(float dt) override;

    void stepXRay();
    void onZoomedIn();
    void sadCall();
    void repeatSadCall();
    void stepClamp();
    void landed();
    void closeClampStep();
    void stepPill();
    void flashIntoStomach();
    void stepGerms();
    void stepEnd();
    void doorTest();
    void onGermBurst(QXLayer* slot);
    void onHeroTrackComplete(int track);
    void painTipsOnce();
    void openLid();
    void closeLid();
    bool lidOpen() const;
    void praiseFrame();
    // The clamp turned back and moved to its saved place (0.3 s turn, 0.5 s ease-back-out move).
    engine::FiniteTimeAction* clampReturn();
    engine::Node* germOf(int germ) const;
    QXSkeletonAnimation* hero() const;

    // ---- shared fields
    QXSkeletonAnimation* _painTips = nullptr;
    QXSkeletonAnimation* _xraySkeleton = nullptr;
    float _tipInterval = 1.0f;
    bool _tipStopped = false;
    bool _xrayDone = false;
    bool _pillEaten = false;
    engine::ParticleSystemQuad* _faceParticle = nullptr;
    int _germCount = 0;
    QXLayer* _doorNode = nullptr;
    bool _xrayOnTarget = false;
    bool _doorLogicOn = false;
    SimpleBox2d* _box2d = nullptr;
    bool _allGermsGone = false;

    // ---- X-ray search
    QXLayer* _xrayMachine = nullptr;
    QXLayer* _xrayMachineItem = nullptr;
    QXSprite* _xrayMask = nullptr;
    QXLayer* _xrayLayer = nullptr;
    QXSprite* _xrayTips = nullptr;
    TZClippingNode* _xrayClipper = nullptr;
    engine::ParticleSystemQuad* _xrayParticle = nullptr;
    bool _xrayGrabbed = false;

    // ---- clamp
    QXLayer* _clamp = nullptr;
    QXLayer* _glassFrame = nullptr;
    std::array<QXLayer*, kGarbageSets> _garbageSets{};
    std::array<std::array<engine::Node*, kGarbagePerSet>, kGarbageSets> _garbageItems{};
    int _garbageSet = 0;
    int _heldItemIndex = 0;
    bool _holding = false;
    int _droppedCount = 0;
    std::vector<engine::Node*> _heldItems;
    bool _allItemsIn = false;
    bool _clampDone = false;
    bool _praised = false;
    engine::ParticleSystemQuad* _frameParticle = nullptr;
    QXSprite* _trashBack = nullptr;

    // ---- pill
    QXLayer* _pillBox = nullptr;
    QXLayer* _pillsLayer = nullptr;
    std::array<QXSprite*, kPillCount> _smallPills{};
    int _chosenPill = 0;
    bool _pillHeld = false;
    int _pillsLayerZ = 0;

    // ---- germ hunt
    QXLayer* _pillsGame = nullptr;
    QXLayer* _heroPanel = nullptr;
    std::array<QXSkeletonAnimation*, kPillCount> _heroes{};
    engine::ParticleSystemQuad* _clickParticle = nullptr;
    engine::ParticleSystemQuad* _winParticle = nullptr;
    engine::ParticleSystemQuad* _heroParticle = nullptr;
    bool _heroFacesLeft = true;
    engine::Vec2 _heroPos;
    QXLayer* _germSlotLayer = nullptr;
    std::array<QXLayer*, kGermSlots> _germSlots{};
    std::array<int, 6> _germSlotIndex{};
    int _germsLeft = 0;
    float _holdTime = 0;
    bool _engaged = false;
    int _engagedGerm = 0;
    std::array<QXLayer*, kWalls> _walls{};
    QXSprite* _doorOverlay = nullptr;
    int _doorOverlayBackZ = 0;
    int _doorSide = 0;  // the door mode in force (1 or 2): the side the hero last passed it from
};
