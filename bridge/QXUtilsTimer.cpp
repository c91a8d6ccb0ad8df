/*
 * Hands closures to the engine scheduler with a timer object as their target, so each fires once
 * after its delay. The static call goes through the current bridge timer, which is created on
 * first use. Bridge timers stay in one list for the run, and that list is also how their pending
 * work is cancelled together.
 */
#include "bridge/QXUtilsTimer.h"

#include <string>
#include <vector>

#include "bridge/QXJavaBridge.h"
#include "engine/app/Director.h"
#include "engine/scheduler/Scheduler.h"

namespace {

QXUtilsTimer* s_bridgeTimer = nullptr;
// Every timer ever made: a replaced timer keeps running what it holds.
std::vector<engine::RefPtr<QXUtilsTimer>> s_timers;
int s_oneShotCounter = 0;

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

}  // namespace

// A timer made here is not entered in s_timers, so unscheduleAllTimers does not reach it.
QXUtilsTimer* QXUtilsTimer::create() { return engine::createObject<QXUtilsTimer>(); }

QXUtilsTimer* QXUtilsTimer::getBridgeTimer() {
    if (!s_bridgeTimer) renewBridgeTimer();
    return s_bridgeTimer;
}

QXUtilsTimer* QXUtilsTimer::renewBridgeTimer() {
    auto* timer = new QXUtilsTimer();
    s_timers.emplace_back(timer);  // the list's reference keeps it for the run
    timer->release();              // drop the one new() gave
    s_bridgeTimer = timer;
    return timer;
}

std::string QXUtilsTimer::delayExecute(float seconds, const std::function<void(float)>& fn) {
    return getBridgeTimer()->execute(seconds, fn);
}

std::string QXUtilsTimer::execute(float seconds, const std::function<void(float)>& fn) {
    // One counter serves all timers: the first key is "_utilsTimer1", and a renewed timer counts
    // on from there.
    ++s_oneShotCounter;
    std::string key = "_utilsTimer" + std::to_string(s_oneShotCounter);
    scheduler()->schedule(fn, this, 0.0f, 0, seconds, false, key);
    return key;
}

void QXUtilsTimer::start() {
    scheduler()->schedule(schedule_selector(QXUtilsTimer::onTimer), this, 0.0f, 0, 0.0f, false);
}

void QXUtilsTimer::onTimer(float) { QXJavaBridge::deliverPendingReport(); }

int QXUtilsTimer::getOneShotCount() { return s_oneShotCounter; }

void QXUtilsTimer::unscheduleAllTimers() {
    for (const auto& timer : s_timers) scheduler()->unscheduleAllForTarget(timer.get());
}
