#pragma once
// The rabbit's ear care (game 1). The rabbit sits with two sore ears; the player
//   step 0  watches the zoom onto the rabbit,
//   step 1  drops the two bandages into the bin,
//   step 2  sprays the germs off the ears (each germ bursts after 0.8 s of contact, added up),
//   step 3  picks one of nine cotton pads and wipes the dirt out of both ears,
//   step 4  holds the ear-drop bottle over each ear until four drops have shrunk it and its
//           swollen look has faded,
//   step 5  sees the rabbit happy, and the finish popup follows.
//
// Per-frame amounts are per update call, as the frame's rule is for this game: contact times and
// the puff timer add dt, while opacities and bone scales move by fixed steps each frame.
//
// Main thread only. Node fields are non-owning references into the scene layout's tree.
#include <vector>

#include "foundation/GameNumber.h"
#include "games/care/TreatmentScene.h"

class QXLayer;
class QXSkeletonAnimation;
class QXSprite;

class P001_1 : public TreatmentScene {
public:
    static constexpr TreatmentGameInfo kInfo{GameNumberP001_1, "game/json/p001_rabbit_game01.json", "ani_rabbit", 10,
                                             "aniSadidle2"};

    // Germs: 4 or 5, each on one of six ear slots (0 .. 2 the left ear, 3 .. 5 the right).
    static constexpr int kGermSlots = 6;
    static constexpr float kGermBurstSeconds = 0.8f;
    static constexpr const char* kGermFile = "game/skeleton/p004/dog_game01/virus%02d";
    // Cotton: each frame of wiping raises the pad's dirt and lowers the ear's (cut to whole
    // opacities: 2 each); a dirt at 25.5 or below is gone.
    static constexpr float kPadDirtPerFrame = 2.1165f;
    static constexpr float kDirtPerFrame = 1.411f;
    static constexpr float kDirtGoneOpacity = 25.5f;
    // Ear drops: four per ear, each lowering the ear's target scale; the ear shrinks toward it
    // while the bottle is over it, and once at 0.87 or below its swollen look fades 4.25 a frame.
    static constexpr int kDropsPerEar = 4;
    static constexpr float kDropScaleStep = 0.0325f;
    static constexpr float kEarShrinkPerFrame = 0.00108333f;
    static constexpr float kEarHealedScale = 0.87f;
    static constexpr float kSwellingFadePerFrame = 4.25f;
    static constexpr float kDropFallSeconds = 0.3f;

    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P001_1>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kInfo.layoutFile); }
    const TreatmentGameInfo& gameInfo() const override { return kInfo; }
    ~P001_1() override;

    // ---------------------------------------------------------------- touch triads
    bool onBandageTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onBandageWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onBandageTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onBottleTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onBottleWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onBottleTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onSelecteBoxTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onSelecteBoxWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onSelecteBoxTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onSelectCottonTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onSelectCottonWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onSelectCottonTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onCottonBoxTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onCottonBoxWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onCottonBoxTouchEnded(engine::Node* node, QXTouchEvent* event);

    bool onWaterBottleTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onWaterBottleWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onWaterBottleTouchEnded(engine::Node* node, QXTouchEvent* event);

protected:
    // ---------------------------------------------------------------- frame hooks
    void initTools() override;
    void bindNodesToAni() override;
    void onEntered() override;
    void runStep(int step) override;
    void updateStep(float dt) override;
    void playButtonArrowTip(float delay) override;
    SpraySettings spraySettings() const override;

    // ---------------------------------------------------------------- set-up, in creation order
    void initGoodEar();
    void initBandage();
    void initVirus();
    void initDirty();
    void initWaterBottle();

    // ---------------------------------------------------------------- steps
    // An attention tip on one visible bandage (picked at random); nothing when both are gone.
    void showBandageTip();
    void onBandageLanded();
    // Each ear's praise once its last germ is gone, and the sad reaction after the last germ.
    void checkOneEarFinishVirus();
    void updateGerms(float dt);
    // The dirt under the pad (the left one first) wiped one frame.
    void updateCotton();
    void checkDirtyFinish();
    // The drop cycle of the ear-drop bottle: from "beginPos" to the probe in 0.3 s, again and
    // again; each landing counts for the ear under the probe.
    void startDropWater();
    void stopDropWater();
    void onDropLanded();
    // One frame of one ear: shrinking while the bottle is over it, then the swelling's fade.
    void updateEar(const char* bone, const char* swollenSlot, float targetScale, bool bottleOver, bool& healed,
                   const char* particle);
    void playSad();
    QXSprite* makeCottonSprite(const std::string& file, const engine::Vec2& at);
    // The spray bottle's visible clone (the bottle's user object).
    engine::Node* sprayClone() const;
    // A tool and its clone hold each other (its user object, the clone's followed node): the
    // clone stops following and the tool lets it go.
    int germsCount() const { return static_cast<int>(_germs.size()); }

    // ---------------------------------------------------------------- fields
    // Ears.
    QXSprite* _goodEarL = nullptr;  // "rabbit_ear_good_L": the left ear's hit area, never shown
    QXSprite* _goodEarR = nullptr;
    float _earTargetScaleL = 1;     // the scale the ear bone may shrink to
    float _earTargetScaleR = 1;
    int _earDropsL = 0;
    int _earDropsR = 0;
    bool _earHealedL = false;       // the swelling has faded out
    bool _earHealedR = false;
    bool _bottleOverEarL = false;   // the ear-drop probe touched that ear at the last drag step
    bool _bottleOverEarR = false;
    int _earsHealed = 0;

    // Bandages.
    bool _bandagesAllowed = false;  // the bin has arrived
    int _bandagesBinned = 0;
    QXSprite* _bandageL = nullptr;
    QXSprite* _bandageR = nullptr;

    // Germs (the three lists in creation order).
    QXLayer* _sprayBottle = nullptr;  // "layer_spraybottle": handlers and probe; its clone is seen
    std::vector<QXSkeletonAnimation*> _germs;
    std::vector<float> _germContactTimes;
    std::vector<bool> _germInContact;
    int _germsLeftL = 0;  // -1 once the ear's praise is scheduled
    int _germsLeftR = 0;
    int _germsBurst = 0;

    // Cotton.
    QXLayer* _cottonBox = nullptr;    // "layer_box": the closed box that opens the choice frame
    QXLayer* _cottonLayer = nullptr;  // "layer_cotton": the tool; its tag is the chosen pad 0 .. 8
    QXSprite* _dirtL = nullptr;       // "rabbit_dirty_L"
    QXSprite* _dirtR = nullptr;
    QXSprite* _cotton = nullptr;      // the pad made at grab, null when none
    QXSprite* _cottonDirt = nullptr;  // the dirt it picks up, null when none
    int _dirtsCleaned = 0;
    bool _dirtDone = false;

    // Ear drops.
    QXLayer* _earDropBottle = nullptr;  // "layer_earpills"; tag 0 free, 1 held or returning
    QXSprite* _waterDrop = nullptr;     // "earpills_water"
    QXSprite* _dropTips = nullptr;      // "tips"
    QXSkeletonAnimation* _waterSplash = nullptr;  // "ani_water"
};
