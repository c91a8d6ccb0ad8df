#pragma once
// What the Java host (host/java, qx.host.HostMain) drives, as the engine's Android glue drives
// the game on a device: the start hook, one frame per display refresh, touches in screen pixels,
// the back and menu keys, background and foreground, and screenshots. The JNI entry points of
// qx.host.ClinicNative (HostJni.cpp) call these; C++ tools may call them directly.
//
// Main thread only (the host's frame thread).
#include <functional>
#include <string>

namespace engine {
class EglContext;
class GLView;
}  // namespace engine

namespace host {

// Writes the current frame as a PNG at the path. By default the host's GL context writes its
// default framebuffer; a renderer that draws elsewhere installs its own writer. Without either
// (no GL ES 2 on the machine) screenshots are skipped and logged.
using ScreenshotWriter = std::function<bool(const std::string& path)>;
void setScreenshotWriter(ScreenshotWriter writer);

// Where the committed assets and the app's writable folder are (empty: keep the defaults). Before
// start.
void setPaths(const std::string& assetsRoot, const std::string& writableDir);

// The search paths the game starts with: the real-art folder CLINIC_REAL_ART_DIR (when set), the
// committed assets (the resource root), then the generated pack CLINIC_PACK_DIR (when set), so a
// designer's file wins over a placeholder of the same name. start() runs it.
void useAssetFolders();

// The game's design resolution on the director's view, as its start-up sets it: 1363 x 768, fixed
// height on frames wider than 16:9, no border otherwise.
void setDesignResolution(engine::GLView* glView);

// The engine's language number of a POSIX locale name ("zh_CN.UTF-8" -> 1, "fr_FR" -> 2,
// "ko" -> 8, ...), the device's language on this machine. English (0) for "C", "POSIX", the empty
// name and languages the engine has no number for.
int languageOfLocale(const std::string& locale);

// The start hook: creates the game's application delegate (once per process), the GL context
// (headless, an offscreen default framebuffer) and the GL view of the frame size (pixels), makes
// the process's locale the device's language, then launches the game. The clock is virtual (advanced by each frame's dt, starting at a fixed date) or the real
// wall clock. False when the frame size is unusable or the launch failed.
bool start(int frameWidth, int frameHeight, bool virtualClock);
bool isStarted();

// One display refresh: a frame of dt seconds while the frame loop runs; otherwise time passes
// with no frame (virtual clock only). On the virtual clock each refresh first waits for the
// background loaders (settleBackgroundWork) and textures upload a fixed count a frame, so the
// same script gives the same frames. False once the game has ended.
bool step(float dt);
// The frame interval the game asked for, in seconds.
float getAnimationInterval();
bool isAnimating();

enum class TouchPhase { Down = 0, Move = 1, Up = 2, Cancel = 3 };
void touch(TouchPhase phase, int id, float x, float y);

enum class Key { Back = 0, Menu = 1 };
// A press and its release.
void key(Key key);

void enterBackground();
void enterForeground();

// False when nothing could write it.
bool screenshot(const std::string& path);
// The headless GL context that frames are drawn into; null before start or without GL ES 2.
engine::EglContext* glContext();

// From now on prints each touch and key the engine delivers, one line each on standard output:
// "host: touch began 0 at 106.5, 660.9" (phase, finger, design points) and "host: key back"
// (or "menu"), so that a script's input lines can be checked by their effect. Watches without
// claiming a finger from anyone or swallowing anything. After start; a second call does nothing.
void echoInput();

}  // namespace host
