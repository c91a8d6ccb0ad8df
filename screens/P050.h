#pragma once
// The home page (scene 16): the animals and the title come in 0.2 s after the page has appeared,
// the play button 3.2 s after; the play button becomes tappable once its own entrance has ended
// and leads, after its click animation and 0.7 s, to the clinic map. The toolbar holds the
// parents' corner, the information button (both by store and channel) and the music switch.
// The scene base's home button is hidden; the back key is the Java side's quit request.
//
// Main thread only.
#include "screens/PBase.h"

class HVToolbar;

class P050 : public PBase {
public:
    static constexpr const char* kLayoutFile = "game/json/p050_homepage.json";
    static constexpr int kToolbarZ = 10;
    static constexpr int kTagParents = 131;
    static constexpr int kTagInfo = 126;
    static constexpr int kTagMusic = 3102;
    // Seconds after appearing when the animals and title, then the play button, come in.
    static constexpr float kAnimalsDelay = 0.2f;
    static constexpr float kPlayButtonDelay = 3.2f;
    // Seconds between the end of the click animation and the scene switch.
    static constexpr float kLeaveDelay = 0.7f;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    int getGameNumber() override { return kHomePage; }
    bool init() override;
    void initSceneJson(const std::string& file) override;
    void initToolbar();
    void onToolbarClick(engine::Node* node, QXTouchEvent* event);
    void onStartGameBtnClicked(engine::Node* node, QXTouchEvent* event);
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    HVToolbar* getToolbar() const { return _toolbar; }
    QXSkeletonAnimation* getSkeleton(const char* name) const;

private:
    void comeIn(QXSkeletonAnimation* skeleton, bool stopTracksAfter);
    void playButtonComeIn();

    HVToolbar* _toolbar = nullptr;
};
