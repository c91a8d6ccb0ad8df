#include "host/native/HostLoop.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/ui/QXUtils.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/TextureCache.h"
#include "foundation/AppDelegate.h"
#include "foundation/ConfigLanguageSetting.h"
#include "host/native/FrameTimes.h"
#include "host/native/HostInspect.h"
#include "host/native/HostMemory.h"

namespace host {
namespace {

using engine::Director;

ScreenshotWriter s_screenshotWriter;
bool s_started = false;
bool s_finished = false;
// Refreshes so far: the frame drawn by a refresh is the one a screenshot at the next shows.
int64_t s_refreshes = 0;
// On the virtual clock every frame waits for the background loaders and uploads a fixed count
// of textures, so that a replay gives the same frames however the threads run.
bool s_settled = false;
constexpr unsigned kUploadsPerFrame = 4;
// The GL surface of this machine: made before the launch, as the device's surface exists before
// the game finishes launching; kept (never destroyed) for the whole process.
engine::EglContext* s_gl = nullptr;

// The start hook: the game's application object, made once for the process and never destroyed.
engine::Application* application() {
    if (!engine::Application::getInstance()) new AppDelegate();
    return engine::Application::getInstance();
}

engine::GLView* view() { return Director::getInstance()->getOpenGLView(); }

// The locale that names the language of messages, in the order the C library consults them.
std::string processLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

engine::EglContext* glContext() { return s_gl; }

int languageOfLocale(const std::string& locale) {
    // "ll_CC.codeset@modifier": only the language part counts.
    const std::string_view language = std::string_view(locale).substr(0, locale.find_first_of("_.@-"));
    static constexpr std::pair<std::string_view, int> kLanguages[] = {
        {"en", 0}, {"zh", 1}, {"fr", 2}, {"it", 3}, {"de", 4},  {"es", 5},  {"nl", 6},
        {"ru", 7}, {"ko", 8}, {"ja", 9}, {"hu", 10}, {"pt", 11}, {"ar", 12},
    };
    for (const auto& [code, number] : kLanguages)
        if (language == code) return number;
    return 0;
}

void setDesignResolution(engine::GLView* glView) { AppDelegate::applyDesignResolution(glView); }

void setScreenshotWriter(ScreenshotWriter writer) { s_screenshotWriter = std::move(writer); }

void setPaths(const std::string& assetsRoot, const std::string& writableDir) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!assetsRoot.empty()) files->setResourceRoot(assetsRoot);
    if (!writableDir.empty()) files->setWritablePath(writableDir);
}

void useAssetFolders() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths;
    if (const char* art = std::getenv("CLINIC_REAL_ART_DIR"); art && *art) paths.push_back(std::string(art) + "/");
    paths.push_back(files->getResourceRoot());
    if (const char* pack = std::getenv("CLINIC_PACK_DIR"); pack && *pack) paths.push_back(std::string(pack) + "/");
    files->setSearchPaths(paths);
}

bool start(int frameWidth, int frameHeight, bool virtualClock) {
    if (s_started) return true;
    keepLargeBlocksMapped();
    if (frameWidth <= 0 || frameHeight <= 0) {
        ENGINE_LOG("refused frame size %d x %d", frameWidth, frameHeight);
        return false;
    }
    engine::Application* app = application();
    if (virtualClock)
        engine::Clock::useVirtualTime();
    else
        engine::Clock::useRealTime();
    s_settled = virtualClock;
    if (s_settled) engine::TextureCache::getInstance()->setUploadsPerPump(kUploadsPerFrame);
    if (!s_gl) {
        // The context is always RGBA8 with a 24-bit depth and 8-bit stencil buffer.
        app->initGLContextAttrs();
        if (!(engine::Application::getGLContextAttrs() == engine::GLContextAttrs{}))
            ENGINE_LOG("the GL surface is RGBA8, depth 24, stencil 8, not the attributes asked for");
        s_gl = engine::EglContext::create(frameWidth, frameHeight).release();
        if (!s_gl) ENGINE_LOG("no GL ES 2 context: the game runs without drawing");
    }
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        auto* glView = engine::GLView::createWithRect(
            AppDelegate::kWindowName, engine::Rect(0, 0, static_cast<float>(frameWidth), static_cast<float>(frameHeight)));
        if (!glView) return false;
        director->setOpenGLView(glView);
    }
    // Frames are drawn into the context's default framebuffer, which screenshots read.
    if (s_gl) director->initRendering(s_gl);
    // Added after the rendering's purge, so the pages of the textures it drops go back too.
    [[maybe_unused]] static const int s_returnFreedMemoryHook = director->addPurgeHook(returnFreedMemory);
    useAssetFolders();
    // Asked only while no language is stored, as the device's glue answers on a phone.
    ConfigLanguageSetting::setDeviceLanguageSource([] { return languageOfLocale(processLocale()); });
    bool launched = app->applicationDidFinishLaunching();
    s_started = launched;
    return launched;
}

bool isStarted() { return s_started; }

bool step(float dt) {
    if (s_finished) return false;
    ++s_refreshes;
    Director* director = Director::getInstance();
    if (s_settled) settleBackgroundWork();
    // A game that asked to end gets one more frame, which takes its scene down.
    if (director->isAnimating() || director->isEnded()) {
        {
            FrameTimes::Work work;
            director->stepFrame(dt);
        }
        FrameTimes::instance().endFrame(frameGroupOfRunningScene(), s_refreshes);
        // What the device's buffer swap does: the frame's drawing is handed to the rasterizer.
        // Without it the software driver keeps queuing every frame's draws (and their vertex
        // data) and the process grows by the frame.
        if (s_gl) glFlush();
    } else
        engine::Clock::advance(dt);  // the world's time goes on while no frame is drawn
    s_finished = director->isEnded();
    return !s_finished;
}

float getAnimationInterval() { return static_cast<float>(Director::getInstance()->getAnimationInterval()); }

bool isAnimating() { return Director::getInstance()->isAnimating(); }

void touch(TouchPhase phase, int id, float x, float y) {
    engine::GLView* v = view();
    if (!v) return;
    FrameTimes::Work work;  // the dispatch and the game's handlers, counted with the next frame
    switch (phase) {
        case TouchPhase::Down: v->touchBegin(id, x, y); break;
        case TouchPhase::Move: v->touchMove(id, x, y); break;
        case TouchPhase::Up: v->touchEnd(id, x, y); break;
        case TouchPhase::Cancel: v->touchCancel(id, x, y); break;
    }
}

void key(Key k) {
    engine::GLView* v = view();
    if (!v) return;
    FrameTimes::Work work;
    if (k == Key::Back) {
        v->handleBackKey(true);
        v->handleBackKey(false);
    } else {
        v->handleMenuKey(true);
        v->handleMenuKey(false);
    }
}

void enterBackground() {
    FrameTimes::Work work;
    if (s_started) application()->applicationDidEnterBackground();
}

void enterForeground() {
    FrameTimes::Work work;
    if (s_started) application()->applicationWillEnterForeground();
}

bool screenshot(const std::string& path) {
    if (s_screenshotWriter) return s_screenshotWriter(path);
    if (s_gl) return s_gl->saveFrame(path);
    ENGINE_LOG("no GL context; screenshot %s skipped", path.c_str());
    return false;
}

void echoInput() {
    static bool s_echoing = false;
    if (s_echoing || !s_started) return;
    s_echoing = true;
    // Ahead of every listener the game may add, so that nothing is swallowed before it is seen.
    constexpr int kFirst = -1000000;
    auto say = [](const char* phase, engine::Touch* t) {
        const engine::Vec2 p = t->getLocation();
        std::printf("host: touch %s %d at %.1f, %.1f\n", phase, t->getID(), p.x, p.y);
        std::fflush(stdout);
    };
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [say](engine::Touch* t, engine::Event*) {
        say("began", t);
        return true;  // to hear the finger's moves and end; not swallowed, so everyone else sees it too
    };
    touches->onTouchMoved = [say](engine::Touch* t, engine::Event*) { say("moved", t); };
    touches->onTouchEnded = [say](engine::Touch* t, engine::Event*) { say("ended", t); };
    touches->onTouchCancelled = [say](engine::Touch* t, engine::Event*) { say("cancelled", t); };
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [](engine::EventKeyboard::KeyCode code, engine::Event*) {
        if (code == engine::EventKeyboard::KeyCode::KEY_BACK)
            std::printf("host: key back\n");
        else if (code == engine::EventKeyboard::KeyCode::KEY_MENU)
            std::printf("host: key menu\n");
        else
            std::printf("host: key %d\n", static_cast<int>(code));
        std::fflush(stdout);
    };
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(touches, kFirst);
    dispatcher->addEventListenerWithFixedPriority(keys, kFirst);
}

}  // namespace host
