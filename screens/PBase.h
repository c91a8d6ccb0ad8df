#pragma once
// The base of every screen the scene switch builds: the twelve treatment games, the home page (16)
// and the clinic map (17). It sets up what they share: the visible area used for layout, two UI
// layers, the home button and back key (or, on the clinic map, the pop-up menu), the next-step
// button, the banner placeholder, the eye-follow node, the scene layout, per-scene music,
// analytics of entering, leaving and finishing a game, and the finish sequence that shows the
// report card and returns to the clinic map. It also offers the move, fade and zoom helpers the
// games run on their tools.
//
// There is no create: each scene class has a static createSceneNode(void* data) that builds the
// scene, stores the pointer in _sceneData (see storeSceneData), hands it to the autorelease pool
// and runs the virtual init().
//
//     engine::Node* P001_1::createSceneNode(void* data) {
//         return PBase::createScene<P001_1>(data);
//     }
//
// Main thread only.
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "toolkit/QXLayer.h"

namespace engine {
class Action;
class LayerColor;
class Node;
class Touch;
}  // namespace engine
class HVModalDialog;
class HVPopupMenu;
class ParticleSystemQuadEx;
class QXLayerJson;
class QXSkeletonAnimation;
class QXSprite;
class QXTouchEvent;
class VelloranBulk;

class PBase : public QXLayer {
public:
    using Callback = std::function<void()>;

    // Scene numbers the base itself tells apart.
    static constexpr int kHomePage = 16;
    static constexpr int kClinicMap = 17;

    // Z orders and tags.
    static constexpr int kWhiteLayerZ = 5;
    static constexpr int kSceneJsonZ = 10;
    static constexpr int kUILayerZ = 1000;
    static constexpr int kAdsPlaceholderZ = 8000;
    static constexpr int kSnapshotOverlayZ = 9000;
    static constexpr int kLoadingBlackZ = 1000899;
    static constexpr int kFinishParticleZ = 999999;
    static constexpr int kAdsPollTag = 2547;
    static constexpr int kAdsMoveTag = 2548;

    // Pop-up menu tags (clinic map).
    static constexpr int kMenuMainTag = 3101;
    static constexpr int kMenuMusicTag = 3102;
    static constexpr int kMenuHomeTag = 3105;
    static constexpr int kMenuCameraTag = 109;
    static constexpr int kMenuRateTag = 111;
    static constexpr int kMenuMoreGameTag = 125;

    // The store search link for the maker's other apps (more-games item and button).
    static constexpr const char* kMoreGamesLink = "market://search?q=pub:PawMend";

    // The scene factory's common part: a new T, the data pointer stored, autoreleased, then init.
    // Null (and the scene freed) when init fails.
    template <class T>
    static T* createScene(void* data) {
        T* scene = new T();
        scene->storeSceneData(data);
        scene->autorelease();
        if (!scene->init()) return nullptr;
        return scene;
    }

    PBase();
    ~PBase() override;

    // ---------------------------------------------------------------- scene hooks
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---------------------------------------------------------------- virtual operations
    virtual int getGameNumber() = 0;
    // Loads the layout once; later calls keep the first.
    virtual void initSceneJson(const std::string& file);
    // Clinic map: the pop-up menu; any other scene: initBackButton.
    virtual void initPopupMenu();
    virtual void initAdsBanner();
    virtual void startGame() {}
    virtual void pauseGame() {}
    virtual void resumeGame() {}
    virtual void showGameAds();
    virtual void onPopupMenuClick(engine::Node* node, QXTouchEvent* event);
    // frameFile: a picture drawn over the capture (null for none).
    virtual void showSnapshot(const char* frameFile);
    virtual void onSnapshotClick(engine::Node* node, QXTouchEvent* event);
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter() {}
    virtual void onSnapshotClosed();
    virtual void showInfoDialog();
    virtual void playGameBgMusic();
    virtual void hideBackButton();
    virtual void onBackButtonClick(engine::Node* node, QXTouchEvent* event);
    virtual void onBackYesClick(engine::Node* node, QXTouchEvent* event) {}
    virtual void onBackNoClick(engine::Node* node, QXTouchEvent* event);
    virtual void onNextButtonClick();

    // ---------------------------------------------------------------- parts of init
    void initBackButton();
    void initNextButton();
    void initWin32ResetButton();
    void initEyeFollow();

    // ---------------------------------------------------------------- next-step button
    void showNextButton();
    void hideNextButton();
    void playNextTip(float delay);
    void stopNextTip();
    void removeNextButtonTip();
    void addNextButtonTip();
    void updateNextButtonPosition(const engine::Vec2& offset);
    bool onNextButtonTouchAble(engine::Node* node, QXTouchEvent* event);
    bool onNextButtonWillMoveTo(engine::Node* node, QXTouchEvent* event);
    void onNextButtonTouchEnded(engine::Node* node, QXTouchEvent* event);

    // ---------------------------------------------------------------- finish
    // Disables the layout, shows bursts and (3 s later) the report card, and counts the game.
    // Only the first call in a scene does anything.
    void popFinish();
    // What a finished treatment leaves for the clinic map in the run state: finished, the day's
    // finish count + 1, no interrupted want bubble.
    static void recordFinish();

    // ---------------------------------------------------------------- analytics groups
    bool isFreeGame();
    bool isPayGame();
    std::string getGameNameId();
    std::string getGameName();
    static bool isFreeGame(int gameNumber);
    static bool isPayGame(int gameNumber);
    static std::string gameNameId(int gameNumber);
    // The background music key of a scene ("" for none).
    static std::string bgMusicKey(int gameNumber);

    // ---------------------------------------------------------------- moves and fades
    // soundType 0 or 1 picks the sound (below); any other value plays none.
    void moveInItem(engine::Node* node, const engine::Vec2& from, const engine::Vec2& to, float delay,
                    float duration, Callback callback, int soundType);
    void moveOutItem(engine::Node* node, const engine::Vec2& from, const engine::Vec2& to, float delay,
                     float duration, Callback callback, int soundType);
    void fadeInItem(engine::Node* node, float delay, float duration, Callback callback, int soundType);
    void fadeOutItem(engine::Node* node, float delay, float duration, Callback callback, int soundType);
    // Zooms the layer onto the marker: the marker's scale is the zoom, and it ends at the centre
    // of the visible area.
    void layerZoomAndMove(QXLayer* layer, engine::Node* marker, float duration, float delay, Callback callback,
                          bool withSound);
    void layerZoomResume(QXLayer* layer, float duration);
    // A white cover that fades in, runs middle, fades out and runs end.
    void loadingBlack(float fadeTime, Callback middle, Callback end, float delay);
    static float calcTrashDropHeight(const engine::Vec2& from, const engine::Vec2& to);
    // Shrinks the sprite to fit the box; never enlarges it.
    static void resetImageScale(QXSprite* sprite, float width, float height);

    // ---------------------------------------------------------------- eyes
    void setEyeBone(QXSkeletonAnimation* skeleton, const std::string& leftBone, const std::string& rightBone,
                    float range);
    void setEyeSprite(QXSprite* left, QXSprite* right, float range);
    void setEyeFollowPos(QXTouchEvent* event);
    void endEyeFollow();

    // ---------------------------------------------------------------- banner
    // The banner poll: slides placeholder and UI layer over dt when the banner's visibility
    // changed since the last poll.
    void refreshAdBanner(float dt);
    // Whether the rate item shows for that store and channel.
    static bool isRateItemShown(const std::string& storeName, const std::string& channel);

    // ---------------------------------------------------------------- fields
    void storeSceneData(void* data) { _sceneData = data; }
    void* getSceneData() const { return _sceneData; }
    const engine::Size& getWinSize() const { return _winSize; }
    const engine::Rect& getVisibleRect() const { return _visibleRect; }
    QXLayerJson* getSceneJson() const { return _sceneJson; }
    QXLayer* getTopUILayer() const { return _topUILayer; }
    QXLayer* getBottomUILayer() const { return _bottomUILayer; }
    QXSprite* getHomeButton() const { return _homeButton; }
    QXSprite* getNextButton() const { return _nextButton; }
    ParticleSystemQuadEx* getNextParticle() const { return _nextParticle; }
    HVPopupMenu* getPopupMenu() const { return _popupMenu; }
    engine::LayerColor* getAdsPlaceholder() const { return _adsPlaceholder; }
    engine::Node* getReportCard() const { return _popFinish; }
    VelloranBulk* getEyeFollow() const { return _eyeFollow; }
    bool isLeaving() const { return _isLeaving; }

protected:
    void* _sceneData = nullptr;
    engine::Size _winSize;
    engine::Size _visibleSize;
    engine::Rect _visibleRect;
    engine::Vec2 _visibleOrigin;
    engine::Node* _popFinish = nullptr;  // the report card, a child of the scene
    QXLayer* _topUILayer = nullptr;
    QXLayer* _bottomUILayer = nullptr;
    QXLayerJson* _sceneJson = nullptr;
    HVPopupMenu* _popupMenu = nullptr;
    engine::LayerColor* _adsPlaceholder = nullptr;
    bool _adsShown = false;
    QXSprite* _homeButton = nullptr;
    bool _isLeaving = false;
    QXSprite* _nextButton = nullptr;
    ParticleSystemQuadEx* _nextParticle = nullptr;
    VelloranBulk* _eyeFollow = nullptr;
    bool _finishing = false;  // popFinish has run

private:
    // The sound of a move or fade; a delay above 0 starts it later.
    static void playItemSound(const char* type0Key, const char* type1Key, int soundType, float delay);
    void sendGroupEvent(const char* freeEvent, const char* payEvent);
    void playFinishBurst(const std::string& file, const engine::Vec2& visiblePoint);
    void onFinishOk();
    void onInfoDialogClick(const std::string& name, HVModalDialog* dialog);
    void addDebugButtons();
};
