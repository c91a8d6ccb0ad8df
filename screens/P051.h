#pragma once
// The clinic map (scene 17), the hub every screen returns to: a background wider than the screen
// that the player drags sideways (with a spring-back at its ends and a fling), six rooms whose
// waiting patients idle and, one at a time, show a want bubble, the heart counter and the mission
// button at the top right, and the decorations bought as gifts.
//
// Its three parts, one source file each:
//   - P051.cpp: building, the background, the first-entry tour, rooms and touches, narration,
//     the want bubble, decorations, and the cast and plasters on an animal just treated;
//   - P051DayFlow.cpp: the story of a patient and the launch of its treatment, sending a patient
//     away, the hearts that fly in after a treatment, the mission card and the change of day;
//   - P051Gift.cpp: the heart tip, the once-per-installation gift spotlight, the gift popup and
//     the flight of a bought gift to its place.
//
// Popups are made on first use and kept, at fixed z orders on the scene (below). Every map
// instance starts afresh: each return to the map builds a new one.
//
// Main thread only.
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "screens/PBase.h"

namespace engine {
class Label;
}  // namespace engine
class PopDialog;
class PopGift;
class PopMission;
class PopReady;
class QXButton;

class P051 : public PBase {
public:
    static constexpr const char* kLayoutFile = "game/json/p051_scene.json";
    static constexpr const char* kNextDayLayoutFile = "game/json/p063_loading3.json";
    static constexpr int kRooms = 6;

    // Z orders on the scene.
    static constexpr int kHeartZ = 999;
    static constexpr int kPopGiftZ = 1000;
    static constexpr int kPopMissionZ = 1001;
    static constexpr int kPopReadyZ = 1002;
    static constexpr int kPopDialogZ = 1003;
    static constexpr int kNextDayZ = 1004;
    static constexpr int kGuideZ = 99999;

    // Action tags: on the background (spring-back and fling), on the scene (narration timer).
    static constexpr int kBackgroundMoveTag = 1;
    static constexpr int kNarrationTag = 1512;
    // Tags of the HUD items.
    static constexpr int kHeartTag = 1;
    static constexpr int kMissionTag = 2;

    // Background: the spring-back and fling times; how far the tour goes past the far end.
    static constexpr float kSpringBackSeconds = 0.3f;
    static constexpr float kFlingSeconds = 0.5f;
    static constexpr float kTourOvershoot = 128;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    // Room 1..6 of a GameNumber 1..12.
    static int getAniIdxByGameIdx(int game);
    // The scroll margin for a visible width: 256 - (width - 1024) / 2.
    static float scrollMarginFor(float visibleWidth);
    // The speed term of a release d points from the touch start after elapsedMs: the fling
    // distance is its negative, and there is none when its product with d is positive.
    static float releaseTerm(float d, int64_t elapsedMs);
    // The heart x offsets of an arrival, taken from the back.
    static std::vector<float> heartOffsetsFor(int hearts);

    P051();
    ~P051() override;

    // ---------------------------------------------------------------- scene
    int getGameNumber() override { return kClinicMap; }
    bool init() override;
    void initSceneJson(const std::string& file) override;
    void onEnterTransitionDidFinish() override;
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;

    void initHudLayer();
    void initGameInto();
    void updateGameInto();
    void updateDiyDate();
    void showDecoItems();
    // Shows or hides every layout node named in the ":"-joined list.
    void setItemNodeVisible(const std::string& names, bool visible);
    void fadingWindowLight(engine::Node* light);
    void playRandomSceneSound(float delay);
    void autoMoveRoom();
    // The move by dx that a fling ends with, cut at the fling markers; y is 0 when uncut.
    engine::Vec2 checkIsFreeArea(float dx);

    // ---------------------------------------------------------------- want bubble
    void showOneWant(bool unused, float delay, bool preferStartSide);
    void playWantAni(QXSkeletonAnimation* bubble, float delay);
    float stopWantAni(bool withVoice);

    // ---------------------------------------------------------------- touches
    bool onSceneTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onSceneWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onSceneTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onGameIntoTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onGameIntoWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onGameIntoTouchEnded(engine::Node* node, QXTouchEvent* event);
    bool onHudItemTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onHudItemWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onHudItemTouchEnded(engine::Node* node, QXTouchEvent* event);

    // ---------------------------------------------------------------- day flow
    void calcAddHeartCount();
    void addHeartToHeartSke(engine::Node* room);
    void updateHeart(int points);
    void popReadyLayer(int game, bool fromMission);
    void popDialogLayer(bool endsDay);
    void cancelOneGuest();
    void popMissionLayer();
    void resetMission();
    void popChangeDay();
    void onChangeDayBtnClicked(engine::Node* node, QXTouchEvent* event);

    // ---------------------------------------------------------------- gifts
    void showHeartBoartAction();
    void addGuideCircle();
    void popGiftLayer();
    void giftFly();
    void autoMoveRoomByGift(float dx, engine::Node* target);
    // The heart count that lights the tip: "showHearts", or the lowest offered price while it is
    // still a marker (0, or -1 after a purchase drew new prices).
    static int tipHearts();

    // ---------------------------------------------------------------- what tests and the host read
    QXLayer* getRoom(int room) const;
    QXSkeletonAnimation* getRoomSkeleton(int room, const char* child) const;
    QXLayer* getBackground() const { return _background; }
    QXLayer* getHeartLayer() const { return _heartLayer; }
    QXButton* getMissionButton() const { return _missionButton; }
    QXSkeletonAnimation* getHeartTip() const { return _heartTip; }
    engine::Label* getAddNumLabel() const { return _addNumLabel; }
    QXLayerJson* getNextDayLayout() const { return _nextDayLayout; }
    PopReady* getPopReady() const { return _popReady; }
    PopMission* getPopMission() const { return _popMission; }
    PopGift* getPopGift() const { return _popGift; }
    PopDialog* getPopDialog() const { return _popDialog; }
    float getScrollMargin() const { return _scrollMargin; }
    float getLeftEndX() const { return _leftEndX; }
    float getRightEndX() const { return _rightEndX; }
    bool isAutoScrolling() const { return _autoScrolling; }
    bool isPopupOpen() const { return _popupOpen; }
    bool isStartAtRightEnd() const { return _startAtRightEnd; }
    int getWantGame() const { return _wantGame; }
    int getCurrentGame() const { return _currentGame; }
    int getHeartsToLaunch() const { return _heartsToLaunch; }
    int getHeartPoints() const { return _heartPoints; }
    const std::vector<float>& getHeartOffsets() const { return _heartOffsets; }
    bool isDayChanging() const { return _dayChanging; }

private:
    // The game's room layer and its child by name.
    QXLayer* roomOfGame(int game) const;
    // The arrival of a finished treatment (entering, step 2).
    void arrive();
    void onHeartArrived();
    void playCounterBurst();
    // The gift tutorial at the end of the tour (showTip false) or of an arrival (true).
    void checkGiftGuide(bool showTip);
    void showTipWhenAffordable();
    void launchGame();
    void onReadyClosed();
    void onDialogYes();
    void showNextDayScreen();
    // The reload of the map for the new day, once.
    void reloadForNewDay();
    // Binds the node to the bone of the skeleton where it is now on screen.
    static void bindWhereItIs(QXSkeletonAnimation* skeleton, engine::Node* node, const std::string& bone);
    void bindPlasters(int room, const std::vector<int>& choices, const char* const bones[]);

    QXLayerJson* _nextDayLayout = nullptr;  // children of the scene (the scene keeps them)
    bool _popupOpen = false;
    QXLayer* _heartLayer = nullptr;  // layout nodes (the layout's registry keeps them)
    QXButton* _missionButton = nullptr;
    engine::Label* _addNumLabel = nullptr;
    engine::Vec2 _addNumLabelPos;
    bool _autoScrolling = false;
    engine::Vec2 _lastTouch;
    float _touchStartX = 0;
    float _scrollMargin = 0;
    float _rightEndX = 0;
    float _leftEndX = 0;
    QXLayer* _background = nullptr;
    bool _startAtRightEnd = false;
    bool _touchArmed = false;
    bool _readyOpening = false;
    int _currentGame = 0;
    PopReady* _popReady = nullptr;
    PopMission* _popMission = nullptr;
    PopGift* _popGift = nullptr;
    bool _dialogEndsDay = false;
    PopDialog* _popDialog = nullptr;
    int _wantGame = 0;
    bool _patientInHand = false;
    bool _wantRunning = false;
    QXSkeletonAnimation* _heartTip = nullptr;
    bool _heartsCredited = false;
    std::vector<float> _heartOffsets;
    int _heartsToLaunch = 0;
    int _heartPoints = 0;
    bool _heartBurstDone = false;
    // The change of day has started: nothing more may start it again until the reload.
    bool _dayChanging = false;
    bool _reloadRequested = false;
};
