#pragma once
// The application delegate: what the game does when the platform has made its GL surface
// (launch), when it goes to the background and when it comes back, and its session timer.
//
// Launch, in order: the GL view ("Hurvo Game" when the glue made none), the 2D projection, the
// design resolution 1363 x 768 (fixed height on windows wider than 16:9, no border otherwise),
// TO_SCALE_WIDTH and TO_SCALE_HEIGHT, the language (Chinese at every launch) with its folder in
// front of the search path, advertisements off on the store "China_Telecom", statistics off and
// 60 frames a second, the splash scene, the bridge, the random seed, the session timer (the
// bridge must be started before it fires), the "Common" sounds and the more-games events.
//
// Main thread only; the lifecycle reports arrive between frames.
#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/platform/Application.h"

namespace engine {
class GLView;
}  // namespace engine

// Visible size over the design resolution (1363 x 768), set once at launch.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// The target of the session's one-shot timers: 2.0 s after launch, and 2.0 s after a return to
// the foreground that followed a long pause, it fetches the more-games data and asks for the
// rating prompt (nothing on the store "Huawei_InTouch").
class SessionTimer : public engine::Ref {
public:
    static constexpr float kDelaySeconds = 2.0f;

    static SessionTimer* create();
    bool init() { return true; }
    ~SessionTimer() override;

    void sessionStart();
    void sessionResume();
    void onSessionStartTimer(float dt);
    void onSessionResumeTimer(float dt);

private:
    void onSessionTimer();
};

class AppDelegate : public engine::Application {
public:
    static constexpr float kDesignWidth = 1363;
    static constexpr float kDesignHeight = 768;
    // A return to the foreground after at least this long in the background counts as a new
    // session.
    static constexpr int64_t kLongPauseMs = 90000;
    static constexpr const char* kWindowName = "Hurvo Game";

    AppDelegate();
    ~AppDelegate() override;

    // Red, green, blue and alpha 8 bits, depth 24, stencil 8.
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The game's design resolution on the view, with the policy its window asks for.
    static void applyDesignResolution(engine::GLView* view);
    // The folder of a language ("zh-cn/" for 1 ... "ar-sa/" for 12); null for English and any
    // other number.
    static const char* languageFolder(int language);

    SessionTimer* getSessionTimer() const { return _sessionTimer.get(); }

private:
    int64_t _lastBackgroundMs = -1;  // -1: no move to the background seen yet
    engine::RefPtr<SessionTimer> _sessionTimer;
};
