#pragma once
// The frame every treatment game stands on: a PBase with the set-up order, the step machine and
// its leaving guard, the tool tray, the tool cycle (entry, grab, drag, miss, exit), the animal's
// reactions, and five shared devices: the spray, the trash bin, the nine-item choice frame, the
// hint arrow and the per-frame update. A game class gives only its own values (node names,
// animations, sounds, factors) and the cases of its steps.
//
// How a game derives from it (P001_1.h / P001_1.cpp):
//
//     class P001_1 : public TreatmentScene {
//     public:
//         static constexpr TreatmentGameInfo kInfo{GameNumberP001_1, "game/json/p001_rabbit_game01.json",
//                                                  "ani_rabbit", 10, "aniSadidle2"};
//         static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P001_1>(data); }
//         static void asyncLoadSceneResource() { preloadLayout(kInfo.layoutFile); }
//         const TreatmentGameInfo& gameInfo() const override { return kInfo; }
//     protected:
//         void initTools() override { initBandage(); initTrash(); initVirus(); ... }   // game's order
//         void bindNodesToAni() override { bindSpriteToBone(_bandageL, "bone_earL"); }
//         void runStep(int step) override;                                            // the cases
//         void updateStep(float dt) override;                                         // per-step work
//         bool onBottleTouchAble(engine::Node* node, QXTouchEvent* event);
//         bool onBottleWillMoveTo(engine::Node* node, QXTouchEvent* event);
//         void onBottleTouchEnded(engine::Node* node, QXTouchEvent* event);
//         void initVirus();
//         QXLayer* _sprayBottle = nullptr;
//     };
//
//     // P001_1.cpp: the one registration record of the game
//     static PLoader s_sceneLoader(P001_1::kInfo.gameNumber, &P001_1::createSceneNode,
//                                  &P001_1::asyncLoadSceneResource);
//
//     void P001_1::initVirus() {                               // a tool's set-up
//         _sprayBottle = _sceneJson->getSubLayer("layer_spraybottle");
//         prepareTool(_sprayBottle, kSavePosition | kSaveZOrder | kSaveScale, true);
//         bindTriad(_sprayBottle, &P001_1::onBottleTouchAble, &P001_1::onBottleWillMoveTo,
//                   &P001_1::onBottleTouchEnded);
//     }
//     void P001_1::runStep(int step) {                         // nextStep has checked _isLeaving
//         switch (step) {
//             case 0: zoomToPlay(1); break;                    // zoom, then _step = 1, nextStep
//             case 2: bringToolOnPlate(_sprayBottle); break;   // tray in, tool enabled on arrival
//             case 5: playHappyEnd({"Rabbit:rabbit_02", "aniHappy", "aniHappyidle", 0.5f, true}); break;
//         }
//     }
//     bool P001_1::onBottleTouchAble(engine::Node* node, QXTouchEvent* event) {
//         if (_step != 2) return false;                        // refused: wrong step
//         grabTool(_sprayBottle, event, 999, 1.2f, _sprayBottle->getChildByName("layer_item"));
//         scheduleUpdate();
//         return true;
//     }
//     bool P001_1::onBottleWillMoveTo(engine::Node* node, QXTouchEvent* event) {
//         followFinger(_sprayBottle, event);                   // placed at the finger, returns false
//         _overEar = GameUtils::isNodeIntersectOtherNode(_touchNode, _earL);
//         return false;
//     }
//     void P001_1::onBottleTouchEnded(engine::Node* node, QXTouchEvent* event) {
//         endEyeFollow();
//         unscheduleUpdate();
//         stopSpray();
//         if (germsLeft()) returnTool(_sprayBottle, kSavePosition | kSaveZOrder | kSaveScale);   // the miss path
//         else finishTool(_sprayBottle, 3);                    // fades, tray out, _step = 3, nextStep
//     }
//
// All node fields are non-owning references into the scene layout's tree. Main thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "screens/PBase.h"
#include "toolkit/QXBase.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class QXLayer;
class QXSkeletonAnimation;
class QXSprite;
class QXTouchEvent;
class TipArrowSprite;

// What differs between the twelve games at creation and entry.
struct TreatmentGameInfo {
    int gameNumber = 0;               // 1 .. 12
    const char* layoutFile = "";      // "game/json/p001_rabbit_game01.json"
    const char* animalName = "";      // the skeleton node of the animal, "ani_rabbit"
    float eyeRange = 10;              // handed to setEyeBone with "eyel" / "eyer"
    const char* idleAnimation = "";   // looped on idleTrack at creation ("" for none)
    int idleTrack = 0;                // 1 in the paw-wound games
    bool keepPressFeedback = false;   // true only where the layout keeps its press feedback
};

// Per-game values of the spray's smoke puff.
enum class PuffEase {
    Plain,  // scale steps without easing, quadratic in-out on the fade
    Sine,   // sine in-out on both scale steps, circle in-out on the fade
};
struct SpraySettings {
    std::string loopSound;              // loops while the probe is on a target, e.g. "P00101:002"
    std::string puffImage;              // "game/p001_rabbit_game01/spraybottle_smoke02.png"
    engine::Node* puffLayer = nullptr;  // where puffs go; null: the scene layout
    PuffEase ease = PuffEase::Plain;
};

// The happy end of a game's last step.
struct HappyEnd {
    std::string voice;            // "Rabbit:rabbit_02"
    std::string happy;            // "aniHappy", played once on track 0
    std::string happyIdle;        // "aniHappyidle", looping afterwards
    float finishDelay = 0.5f;     // seconds before popFinish
    // true: the idle starts on track 1 when track 0 completes (an animation-complete listener),
    // and the delay counts from then; false: the idle is queued on track 0 and the delay counts
    // from now.
    bool idleOnComplete = false;
};

class TreatmentScene : public PBase {
    friend class CoverageStep;  // the coverage steps run the tool cycle of their scene

public:
    // Which saved properties a tool keeps and gets back after a miss (prepareTool, returnTool).
    enum ToolSave : int {
        kSavePosition = 1,
        kSaveZOrder = 2,
        kSaveScale = 4,
        kSaveRotation = 8,
    };

    // Offsets, times and tags every game shares.
    static constexpr float kPlateOffset = 190;      // tray in at max X - 190, out at max X + 190
    static constexpr float kTrashInOffset = 160;    // bin up at min Y + 160
    static constexpr float kTrashOutOffset = 200;   // bin down at min Y - 200
    static constexpr float kTrashXOffset = 190;     // bin at min X + 190
    static constexpr float kMoveDelay = 0.5f;       // tray and bin moves
    static constexpr float kMoveDuration = 0.5f;
    static constexpr int kFollowActionTag = 1;      // the move or scale that follows the finger
    static constexpr int kSecondaryActionTag = 2;   // a tool's own extra animation
    static constexpr int kHeldZOrder = 999;
    static constexpr int kPuffZOrder = 998;
    static constexpr int kTipArrowZOrder = 9999;
    static constexpr float kSprayPuffInterval = 0.15f;
    static constexpr float kSprayBackDrop = 10;     // the trigger part lowers this far while spraying
    static constexpr float kTrashCloseDelay = 0.3f; // after the last landing
    static constexpr int kChoiceItemCount = 9;
    static constexpr const char* kTipArrowImage = "game/Common/arrowSmall.png";

    // ---------------------------------------------------------------- registration
    // The body of a game's createSceneNode: a new T, the data pointer kept, autoreleased, the
    // creation routine run; null when it fails (the scene switch then keeps the current scene).
    template <class T>
    static engine::Node* createTreatmentScene(void* data) {
        return PBase::createScene<T>(data);
    }
    // The body of a game's asyncLoadSceneResource: the layout's files read in the background.
    static void preloadLayout(const char* layoutFile);

    // ---------------------------------------------------------------- small helpers
    // A node's name from a numbered pattern: numbered("select%02d", 3) is "select03".
    static std::string numbered(const char* pattern, int n);
    // A new opacity as a node keeps it: cut toward zero to a whole number from 0 to 255.
    static uint8_t cutOpacity(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }
    // The node's position in world space.
    static engine::Vec2 worldOf(const engine::Node* node);
    // The finger of the event in the space of the node's parent (where its position lives).
    static engine::Vec2 fingerInParent(const engine::Node* node, const QXTouchEvent* event);
    // The drag-out rule of the games' tools: the finger has moved far enough away from where the
    // tool was taken to carry it.
    static bool dragOut(const QXTouchEvent* event);
    // A layout particle system shown and started again from its beginning (anything else: nothing).
    static void restartParticle(engine::Node* node);
    // A child of `parent` by name and type; a missing one is reported as a missing asset.
    static engine::Node* namedChild(engine::Node* parent, const std::string& name);
    template <class T>
    static T* layoutChild(engine::Node* parent, const std::string& name) {
        return dynamic_cast<T*>(namedChild(parent, name));
    }

    TreatmentScene();
    ~TreatmentScene() override;

    // The game's constant values (creation, entry, eyes).
    virtual const TreatmentGameInfo& gameInfo() const = 0;
    int getGameNumber() override { return gameInfo().gameNumber; }

    // ---------------------------------------------------------------- life
    // The creation order: PBase's, initSceneJson, the animal (initAnimal), initPlate, initTools,
    // and bindNodesToAni 0.1 s later. Games with another order override it and call the pieces.
    // False when the layout cannot be loaded.
    bool init() override;
    // PBase's, then the layout's press feedback off (unless the game keeps it).
    void initSceneJson(const std::string& file) override;
    // PBase's, then onEntered, registerEyeBones and startFirstStep.
    void onEnterTransitionDidFinish() override;
    // Stops the periodic coverage check if one runs, then PBase's.
    void onExit() override;

    // ---------------------------------------------------------------- step machine
    // Does nothing while the scene is leaving; otherwise runStep(_step).
    virtual void nextStep();

    // ---------------------------------------------------------------- per-frame update
    // The layer's own update, then updateStep. Switched on and off with scheduleUpdate /
    // unscheduleUpdate by the steps that need it.
    void update(float dt) override;

    // ---------------------------------------------------------------- coverage check
    // Runs checkFinishState every 0.1 s until stopCoverageCheck or the scene leaves the stage.
    void startCoverageCheck();
    void stopCoverageCheck();
    // The periodic test of the games with a coverage surface (the time is not used).
    virtual void checkFinishState(float /*elapsed*/) {}

    // ---------------------------------------------------------------- read by tests and games
    int getStep() const { return _step; }
    QXSkeletonAnimation* getAnimalSkeleton() const { return _animalSkeleton; }
    QXLayer* getPlate() const { return _plate; }
    engine::Node* getTouchNode() const { return _touchNode; }
    TipArrowSprite* getTipArrow() const { return _tipArrow; }
    QXLayer* getTrash() const { return _trash; }
    int getTrashPending() const { return _trashPending; }
    bool isTrashBusy() const { return _trashBusy; }
    bool isTrashOpen() const;
    QXLayer* getDiyFrame() const { return _diyFrame; }
    const std::vector<QXLayer*>& getChoiceItems() const { return _choiceItems; }
    float getSprayTime() const { return _sprayTime; }
    bool isSpraying() const { return _isSpraying; }

    // The trash bin's tap.
    void onTrashLayerClicked(engine::Node* node, QXTouchEvent* event);

protected:
    // ---------------------------------------------------------------- game hooks
    // One init<Tool> per tool, in the game's order (creation, after initPlate).
    virtual void initTools() {}
    // Binds layout sprites to the animal's bones (bindSpriteToBone); runs 0.1 s after creation.
    virtual void bindNodesToAni() {}
    // The cases of the step machine; a value outside the game's cases does nothing.
    virtual void runStep(int step) = 0;
    // The per-frame work of the current step (after the layer's own update).
    virtual void updateStep(float /*dt*/) {}
    // The game's own start-up at entry, before the eyes are registered (the rabbit's hint).
    virtual void onEntered() {}
    // setEyeBone (_animalSkeleton, "eyel", "eyer", eye range); games with two animals override.
    virtual void registerEyeBones();
    // The first step at entry: nextStep. Games override to start a periodic check or the
    // per-frame update first, or to wait for the player.
    virtual void startFirstStep() { nextStep(); }
    // The hint arrow of the step's current target: the game picks the target and side and calls
    // showTipArrow. Does nothing in games without an arrow.
    virtual void playButtonArrowTip(float /*delay*/) {}
    // Stops the arrow (it hides itself) when there is one.
    virtual void stopButtonArrowTip();
    // The spray's per-game values (asked at each puff and stop).
    virtual SpraySettings spraySettings() const { return {}; }

    // ---------------------------------------------------------------- set-up pieces
    // The animal: _animalSkeleton from the layout, its idle looping (gameInfo's track).
    void initAnimal();
    // The tray "layer_plate" becomes _plate, waiting at visible max X + 190.
    virtual void initPlate();
    // A tool's common set-up: press feedback off, the properties of `save` (ToolSave bits) saved,
    // hidden when `hide`.
    void prepareTool(engine::Node* tool, int save, bool hide);
    // Binds the game's named triad on the tool (member functions of the game class T).
    template <class T>
    void bindTriad(engine::Node* tool, bool (T::*touchAble)(engine::Node*, QXTouchEvent*),
                   bool (T::*willMoveTo)(engine::Node*, QXTouchEvent*),
                   void (T::*touchEnded)(engine::Node*, QXTouchEvent*)) {
        T* self = static_cast<T*>(this);
        bindTriad(tool, [self, touchAble](engine::Node* n, QXTouchEvent* e) { return (self->*touchAble)(n, e); },
                  [self, willMoveTo](engine::Node* n, QXTouchEvent* e) { return (self->*willMoveTo)(n, e); },
                  [self, touchEnded](engine::Node* n, QXTouchEvent* e) { (self->*touchEnded)(n, e); });
    }
    void bindTriad(engine::Node* tool, QXBase::TouchAbleCallback touchAble, QXBase::WillMoveToCallback willMoveTo,
                   QXBase::TouchCallback touchEnded);
    // Bound where it is now (the skeleton's getBoneOffsetOf), without rotation or scale. False
    // (logged) when the bone is missing.
    bool bindSpriteToBone(engine::Node* sprite, const std::string& boneName);
    // The layout node of that name, logged when missing.
    engine::Node* findNode(const std::string& name) const;
    QXLayer* findLayer(const std::string& name) const;
    QXSprite* findSprite(const std::string& name) const;

    // ---------------------------------------------------------------- steps and tools
    // layerZoomAndMove ("layer_bg" onto "nodePlay", 0.5 s, delay, sound on); its callback sets
    // _step = next and calls nextStep.
    void zoomToPlay(int next, float delay = 0.5f);
    // Tray in from where it is to (visible max X - 190, its Y); out to (max X + 190, its Y).
    void plateIn(Callback done);
    void plateOut(Callback done);
    // A step's usual start: the tool shown and disabled (recursive), _touchNode = its probe
    // "touch_node" (its child, else its "layer_item"'s; null when it has none), the tray in; on
    // arrival the tool is enabled (recursive) and `arrived` runs.
    void bringToolOnPlate(engine::Node* tool, Callback arrived = nullptr);
    // Grab: "Common:itemGrab" (when withSound), eyes follow, z-order raised, the tag-1 action
    // replaced by a 0.1 s move to the finger (parent space), and `scaled` (the tool itself when
    // null) scaled to its saved scale x scaleFactor in 0.1 s (no scale when scaleFactor <= 0).
    void grabTool(engine::Node* tool, QXTouchEvent* event, int zOrder, float scaleFactor,
                  engine::Node* scaled = nullptr, bool withSound = true);
    // Drag that keeps the tool on the finger itself: eyes follow, the tag-1 action stopped, the
    // tool placed at the finger in its parent space. Returns false (for the will-move handler).
    bool followFinger(engine::Node* tool, QXTouchEvent* event);
    // A tool that keeps its held copy (cloneToNode) as its user reference or user object, while the
    // copy follows the tool, forms a pair that holds itself: the copy stops following and the tool
    // lets go of it. For a copy's end (thrown, faded) and for the scene's teardown, while the
    // layout's nodes are still there.
    static void releaseHeldCopy(engine::Node* tool);
    // The miss path: the tool disabled and its actions stopped, a 0.3 s fade-out, then the
    // `restore` properties (ToolSave bits) back at once (and `restored` run, for a tool's inner
    // parts), "Common:popIn" and Interaction::show style 3; at the show's end the tool is enabled
    // (recursive) and `shown` runs.
    void returnTool(engine::Node* tool, int restore, Callback shown = nullptr, Callback restored = nullptr);
    // A done tool: disabled (recursive), moved under the scene layout keeping its place when
    // toLayoutRoot, faded out in 0.5 s and hidden, while the tray leaves; _step = next now and
    // nextStep runs from the tray's exit.
    void finishTool(engine::Node* tool, int next, bool toLayoutRoot = false);

    // ---------------------------------------------------------------- reactions
    // "Effect:vary", "Narrator:girl", and the layout particle (when given) shown and restarted;
    // after `delay` seconds when it is above 0.
    void praise(const std::string& particleName, float delay = 0);
    // The animal's voice, `action` once on track 0, `idle` queued after it, looping.
    void playSadReaction(const std::string& voice, const std::string& action, const std::string& idle);
    // The last step: voice, happy animation, happy idle, and popFinish after the delay.
    void playHappyEnd(const HappyEnd& end);

    // ---------------------------------------------------------------- spray
    // The bottle's parts: `back` (the trigger, position saved), `smoke` (hidden, opacity 0) and
    // `source` (where puffs start). _isSpraying false, _sprayTime 0.
    void initSprayParts(engine::Node* back, engine::Node* smoke, engine::Node* source);
    // One frame of the held bottle, after the game's own target work: off target it stops (as
    // stopSpray) and nothing else happens; on target the trigger lowers and the smoke shows (once),
    // the loop sound restarts when it has ended, _sprayTime += dt, and at 0.15 s one puff is made
    // and 0.15 s taken off (the remainder carries on).
    void updateSpray(float dt, bool onTarget);
    // Spraying stops: state cleared, the trigger back in 0.1 s, the smoke faded in 0.1 s (when it
    // was spraying), the loop sound stopped.
    void stopSpray();
    // One smoke puff at the source (normally from updateSpray).
    void makeSprayPuff();

    // ---------------------------------------------------------------- trash bin
    // "layer_trash" below the screen at (min X + 190, min Y - 200), lid closed (tag 0), press
    // feedback off, the tap bound, "trash_front_B" shown and "trash_front_K" hidden.
    void initTrash();
    // Up to (its X, min Y + 160); down to (its X, min Y - 200).
    void trashIn(Callback done = nullptr);
    void trashOut(Callback done = nullptr);
    // The lid ("Common:trashOpen" / "Common:trashClose", tag, fronts swapped); nothing when it is
    // already so.
    void openTrashLid();
    void closeTrashLid();
    // The throw of a released item: pending + 1, busy, the item under the bin at z 101 (behind
    // "trash_front" from 0.4 s), 0.8 s of rotate-by 360 and a jump into "trash_front" (and a scale
    // to endScale when it is above 0), then the item removes itself and `landed` runs after
    // "Common:trashDrop"; the lid closes 0.3 s after the last landing. `landed` decides: more to
    // come (clear _trashBusy) or all in (trashOut and the next step).
    void throwToTrash(engine::Node* item, Callback landed, float endScale = -1);

    // ---------------------------------------------------------------- choice frame
    // "layer_diyframe" at (681.5, 440), position saved, hidden, opacity 0; the nine items named by
    // itemPattern ("select%02d", 1 .. 9): press feedback off, tag = index 0 .. 8, scale saved,
    // the game's item triad bound (which forwards to the choiceItem* helpers below).
    // `toolLayer` holds the nine variants named by variantPattern ("box%02d"), hidden; `closedBox`
    // is the step's box that opens the frame.
    void initChoiceFrame(const std::string& itemPattern, QXBase::TouchAbleCallback touchAble,
                         QXBase::WillMoveToCallback willMoveTo, QXBase::TouchCallback touchEnded,
                         QXLayer* toolLayer, const std::string& variantPattern, QXLayer* closedBox);
    // The box's grab: the box pulses to 1.1 (tag 1), box and frame disabled, the box fades out,
    // "Common:popup", and the frame fades in (0.3 s delay, 0.5 s) and is enabled at its end.
    void openChoiceFrame();
    // The shared item triad; the game's named handlers call these. touchAble: false unless
    // `inStep`; `_choicePressed` and the 1.1 pulse. willMoveTo: a drag-out ends the touch without
    // a choice; always false. touchEnded: back to the saved scale, and when still pressed the
    // choice is made (chooseItem).
    bool choiceItemTouchAble(engine::Node* item, QXTouchEvent* event, bool inStep, bool withSound = true);
    bool choiceItemWillMoveTo(engine::Node* item, QXTouchEvent* event);
    void choiceItemTouchEnded(engine::Node* item, QXTouchEvent* event);
    // The choice of item `index` (0 .. 8): the variant shown with its pop, the arrow started
    // (playButtonArrowTip with choiceArrowDelay), the frame closed; at its end the tool layer's
    // tag = index and it is enabled; then onChoiceMade.
    virtual void chooseItem(int index);
    virtual void onChoiceMade(int /*index*/) {}
    virtual float choiceArrowDelay() const { return 3; }

    // ---------------------------------------------------------------- hint arrow
    // The previous arrow removed; a new one at target position + offset, in the target's parent
    // at z 9999, turned to `rotation`, poking forever with a 3 s pause, the first round after
    // `delay`.
    void showTipArrow(engine::Node* target, const engine::Vec2& offset, float rotation, float delay);

    // ---------------------------------------------------------------- fields
    int _step = 0;                                  // the case nextStep runs next
    QXSkeletonAnimation* _animalSkeleton = nullptr; // the animal (eye bones "eyel", "eyer")
    QXLayer* _plate = nullptr;                      // the tool tray "layer_plate"
    engine::Node* _touchNode = nullptr;             // the probe "touch_node" of the tool in use
    TipArrowSprite* _tipArrow = nullptr;            // the current hint arrow, null when none

    // Trash bin.
    QXLayer* _trash = nullptr;                      // "layer_trash"; its tag is the lid: 0 closed, 1 open
    QXSprite* _trashFront = nullptr;                // "trash_front_B", the closed front
    QXSprite* _trashFrontOpen = nullptr;            // "trash_front_K", the open front
    bool _trashBusy = false;                        // an item is flying in: taps on the bin ignored
    int _trashPending = 0;                          // thrown items whose lid check has not run

    // Spray.
    float _sprayTime = 0;                           // seconds since the last puff
    bool _isSpraying = false;
    engine::Node* _sprayBack = nullptr;             // the trigger part
    engine::Node* _spraySmoke = nullptr;            // the smoke sprite
    engine::Node* _sprayPos = nullptr;              // the smoke source marker

    // Choice frame.
    QXLayer* _diyFrame = nullptr;                   // "layer_diyframe"
    std::vector<QXLayer*> _choiceItems;             // the nine items, in order
    bool _choicePressed = false;                    // the item under the finger still counts as a tap
    QXLayer* _choiceTool = nullptr;                 // the tool layer that shows the chosen variant
    std::string _choiceVariantPattern;              // its variants' names ("box%02d")
    QXLayer* _choiceBox = nullptr;                  // the closed box that opens the frame

private:
    void onCoverageTick(float dt);
    void setTrashLid(bool open);

    bool _coverageCheckOn = false;
};
