#pragma once
// The paw-wound treatment, carried by two scene classes (the poodle's P002_2 and the cat's
// P005_2). The paw carries seven leaves, three thorns with a swelling under each, and six wounds:
//   step 0  the zoom onto the paw,
//   step 1  every leaf and every thorn into the bin (a thorn comes out only once it has been
//           stretched by upward drags); the bin has its own lid, which closes by itself only
//           when nothing is held or flying,
//   step 2  the six wounds sprayed clean (a single touch of the probe clears one; puffs and the
//           loop sound run while the probe is on the paw),
//   step 3  six plasters stuck on, each given one of nine designs; the designs are recorded in
//           GameSaveData for the clinic map,
// then the happy end and the finish popup. The thorns twitch every 180 running frames.
//
// What differs between the two games is one PawWoundNames table (names, bones, voices and two
// small differences of behaviour); the handlers carry the names the touch triads are known by.
// Main thread only. Node fields are non-owning references into the scene layout's tree.
#include <array>
#include <string>
#include <vector>

#include "games/care/TreatmentScene.h"

class GameSaveData;
namespace engine {
class ParticleSystemQuad;
}  // namespace engine

// Everything the poodle's and the cat's games do differently.
struct PawWoundNames {
    TreatmentGameInfo info;
    std::array<const char*, 3> thornBones;  // thorns 1 .. 3 and their swellings
    std::array<const char*, 7> leafBones;   // leaves 1 .. 7
    std::array<const char*, 6> woundBones;  // wound points 1 .. 6 (wound, healed skin, marker, plaster)
    const char* leafVoice;                  // the leaf release's strong reaction
    const char* hurtVoice;                  // a thorn pops out; the spray touches a wound
    const char* happyVoice;                 // the happy end
    bool raiseLeavesWhileHeld;              // the leaf holder draws above the paw while a leaf is held
    const char* landedSound;                // 0.3 s after a plaster has landed
    void (GameSaveData::*storeRecord)(const std::vector<int>&);  // the plaster choice record
};

class PawWoundGame : public TreatmentScene {
public:
    static constexpr int kLeaves = 7;
    static constexpr int kThorns = 3;
    static constexpr int kWounds = 6;
    static constexpr int kItemsToBin = kLeaves + kThorns;
    static constexpr int kTwitchFrames = 180;        // a thorn twitches after this many running frames
    static constexpr float kThornPopScale = 1.1f;    // a move that starts above it pulls the thorn out
    static constexpr float kStretchX = 0.0001f;      // scale added per point of upward travel
    static constexpr float kStretchY = 0.0005f;
    static constexpr float kLandingCheckDelay = 0.3f;
    static constexpr float kChoiceCooldown = 1.0f;
    static constexpr float kPlasterCentre = 0.1f;    // the part of the plaster that must lie on the skin
    static constexpr int kSprayedOpacity = 240;      // a wound at or below it counts as sprayed
    static constexpr const char* kPuffImage = "game/p005_cat_game02/bottle_smoke.png";
    static constexpr const char* kDesignImage = "game/p005_cat_game02/bangdi/bangdi%02d.png";

    ~PawWoundGame() override;
    virtual const PawWoundNames& names() const = 0;
    const TreatmentGameInfo& gameInfo() const override { return names().info; }

    // ---- touch triads (names as the layout's items know them)
    bool onCleanLeavesTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onCleanLeavesWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onClieanLeavesTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onPullOutThornTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onPullOutThornWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onPullOutThornTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool ontrashBackTouchAble(engine::Node* node, QXTouchEvent* event);
    bool ontrashBackWillMoverTo(engine::Node* node, QXTouchEvent* event);
    void ontrashBackTouchEdned(engine::Node* node, QXTouchEvent* event);
    bool onSprayTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onSprayWillMoverTo(engine::Node* node, QXTouchEvent* event);
    void onSprayTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onWoundplastTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onWoundplastWillMoverTo(engine::Node* node, QXTouchEvent* event);
    void onWoundplastTouchEdned(engine::Node* node, QXTouchEvent* event);
    bool onChooseWoundTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onChooseWoundWillMoverTo(engine::Node* node, QXTouchEvent* event);
    void onChooseWoundTouchEdned(engine::Node* node, QXTouchEvent* event);

    // The animal's reaction listener, by completed track.
    void onAnimalTrackComplete(int track);

protected:
    void initTools() override;
    void bindNodesToAni() override;
    void startFirstStep() override;
    void runStep(int step) override;
    void updateStep(float dt) override;
    void playButtonArrowTip(float startDelay) override;
    SpraySettings spraySettings() const override;

    void initLeaves();
    // Step pieces.
    void startSpray();
    void startPlasters();
    void happyEnd();
    // A leaf or thorn released: thrown into the bin; `landed` after it has landed.
    void throwIntoBin(engine::Node* item, bool removeOnLanding, Callback landed);
    // 0.3 s after a landing: lid enabled and closed when nothing is held; the tenth ends step 1.
    void landingCheck(bool byThorn);
    void closeLidIfFree();
    bool lidOpen() const;
    void setLid(bool open);
    void openLidWithSound();
    // The held copy shown above everything while the item follows the finger.
    void holdCopy(engine::Node* item);
    void dropCopy(engine::Node* item);
    void twitchThorns();
    void sprayFrame(float dt);
    void makePuff();
    bool allSprayed() const;
    void plasterMiss();
    void plasterHit(int target);
    void plasterBackInBox(bool comeBack);
    // A random wound point not done, or -1 when every point is done.
    int pickOpenWound() const;
    void decrementHeld();

    // ---- fields (in the order of the design; node fields point into the layout)
    int _trashedCount = 0;
    bool _clearingDone = false;  // the tenth item is in and the bin is on its way out
    QXLayer* _animalLayer = nullptr;
    engine::Node* _leafHolder = nullptr;
    std::array<QXSprite*, kLeaves> _leaves{};
    engine::ParticleSystemQuad* _bodyParticle = nullptr;
    bool _plasterBusy = false;
    int _heldCount = 0;
    engine::Node* _thornHolder = nullptr;
    std::array<QXLayer*, kThorns> _thorns{};
    std::array<QXSprite*, kThorns> _swellings{};
    std::array<engine::Vec2, kThorns> _thornStartPos{};
    engine::Vec2 _lastThornTouch;
    bool _thornPopped = false;
    bool _twitchStopped = false;
    int _twitchFrames = 0;
    std::array<QXSkeletonAnimation*, kThorns> _thornSkeletons{};

    QXLayer* _woundLayer = nullptr;
    std::array<QXSprite*, kWounds> _wounds{};
    std::array<QXSprite*, kWounds> _healedSkins{};
    QXLayer* _sprayBottle = nullptr;
    bool _allSprayed = false;
    int _lastSprayedWound = 0;
    engine::Node* _animalArea = nullptr;
    bool _sprayPraised = false;
    QXLayer* _plasterBox = nullptr;
    QXLayer* _plasterBoxType = nullptr;
    std::array<QXSprite*, kWounds> _woundPlasters{};
    QXSprite* _plaster = nullptr;
    std::array<bool, kWounds> _plasterOverWound{};
    int _plasterTarget = 0;
    int _plastersStuck = -1;
    bool _choiceBusy = false;
    bool _plasterClonePending = false;
    std::array<engine::ParticleSystemQuad*, kWounds> _plasterParticles{};

    std::array<bool, kWounds> _woundDone{};
    int _arrowTarget = 0;
    std::array<QXSprite*, kChoiceItemCount> _choicePlasters{};
    std::vector<int> _plasterChoices = std::vector<int>(kWounds, 0);
    QXSprite* _trashLid = nullptr;
    bool _lidTapValid = false;
};
