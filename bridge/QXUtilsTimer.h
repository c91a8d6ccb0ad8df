#pragma once
// The bridge's one-shot timer: runs closures once on the main loop after a delay, and delivers
// the pending report of the Java side on the next tick.
//
// Closures are scheduled on the engine scheduler with this object as their target, under the key
// "_utilsTimer" followed by a running number, so they never replace each other and none can be
// cancelled. While the frame loop is stopped (during a full-screen advertisement) they wait.
//
// One instance serves as the bridge's timer. It is made when first needed and never released;
// QXUtils::start replaces it by a new one, and the earlier one still runs what it holds.
// Main thread only.
#include <functional>
#include <string>

#include "engine/base/Ref.h"

class QXUtilsTimer : public engine::Ref {
public:
    static QXUtilsTimer* create();
    bool init() { return true; }

    // The bridge's timer, made when there is none.
    static QXUtilsTimer* getBridgeTimer();
    // A new timer becomes the bridge's; returns it.
    static QXUtilsTimer* renewBridgeTimer();

    // Runs fn once, on the main loop, after the delay (with the frame's delta); returns the key.
    static std::string delayExecute(float seconds, const std::function<void(float)>& fn);
    std::string execute(float seconds, const std::function<void(float)>& fn);

    // Runs onTimer once on the next scheduler tick (asking again before then changes nothing).
    void start();
    // Delivers the pending report of the Java side.
    void onTimer(float dt);

    // Keys scheduled so far by every timer (the running number of the last one).
    static int getOneShotCount();
    // Cancels what every bridge timer holds; for tests.
    static void unscheduleAllTimers();
};
