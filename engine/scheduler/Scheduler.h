#pragma once
// Timers and per-frame updates. Targets are any object (a node or a plain object), named by
// address; the scheduler does not keep them, so a target must unschedule itself before it dies
// (Node does so in its destructor). A Ref target of a selector or a per-frame update (and a node
// of its own keyed callbacks) is retained around each call, so it may remove or release itself
// inside the call. Scheduling and unscheduling from inside a callback is safe: removals take
// effect at once (a removed timer never fires again), additions from the next tick.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

using SchedulerFunc = std::function<void(float)>;
using SEL_SCHEDULE = void (Ref::*)(float);
#define schedule_selector(sel) static_cast<::engine::SEL_SCHEDULE>(&sel)

// Repeat count meaning "until unscheduled".
constexpr unsigned int kRepeatForever = UINT_MAX - 1;

class Scheduler : public Ref {
public:
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    static constexpr int PRIORITY_NON_SYSTEM_MIN = PRIORITY_SYSTEM + 1;

    Scheduler();
    ~Scheduler() override;

    // One frame: per-frame updates by priority (lower first), then timers, then functions posted
    // from other threads. dt is scaled by the time scale.
    void update(float dt);

    // Keyed lambdas. repeat = extra runs after the first (0: once); kRepeatForever: forever.
    // A call gets the interval as its dt (the frame's dt for the first call after a delay and for
    // per-frame timers); a timer that missed several intervals in one frame runs once for each.
    // Scheduling a key that already exists on the target only changes its interval.
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused, const std::string& key);
    // Member-function selectors on a Ref target.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    // Per-frame update(dt) of the target, ordered by priority (lower first), then by arrival.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        Ref* keepAlive = nullptr;
        if constexpr (std::is_base_of_v<Ref, T>) keepAlive = target;
        scheduleUpdateFunc(target, [target](float dt) { target->update(dt); }, priority, paused, keepAlive);
    }
    // keepAlive, when given, is retained around each call of update.
    void scheduleUpdateFunc(void* target, std::function<void(float)> update, int priority, bool paused,
                            Ref* keepAlive = nullptr);
    void unscheduleUpdate(void* target);

    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleAllForTarget(void* target);
    // Every timer and update except the system-priority updates (the engine's own, such as the
    // action manager's).
    void unscheduleAll();

    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isUpdateScheduled(const void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Thread-safe: runs fn on the main thread at the end of the next update.
    void performFunctionInMainThread(std::function<void()> fn);

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetEntry;

    TargetEntry& targetEntry(void* target, bool paused);
    Timer* findTimer(const TargetEntry& entry, const std::string& key, SEL_SCHEDULE selector) const;
    void addTimer(void* target, bool paused, std::unique_ptr<Timer> timer);
    // Drops removed timers and updates, and the targets left with nothing; outside update() only.
    void collectGarbage();
    // The same for one target: what a call on that target leaves behind, in constant time.
    void pruneTarget(const void* target);
    void dropEntry(std::unordered_map<const void*, TargetEntry*>::iterator it);
    void sweepDeadTargets();
    void insertUpdate(std::unique_ptr<UpdateEntry> e);
    void listForWalk(TargetEntry& entry);
    void resumeEntry(TargetEntry& entry);
    void markDirty(TargetEntry& entry);
    void mergeListedTargets();

    std::unordered_map<const void*, TargetEntry*> _targets;  // the live entries
    // Owns the entries; timers fire target by target in this order (first scheduled first).
    // Dropped entries stay, marked dead, until enough of them gather to be swept in one pass.
    std::vector<std::unique_ptr<TargetEntry>> _targetOrder;
    size_t _deadTargets = 0;
    std::vector<TargetEntry*> _walk;    // the targets whose timers a tick advances, in that order
    std::vector<TargetEntry*> _toWalk;  // resumed or new since the last tick
    std::vector<TargetEntry*> _dirty;   // touched by this tick: pruned after it
    std::vector<std::unique_ptr<UpdateEntry>> _updates;  // sorted by priority, then arrival
    std::vector<std::unique_ptr<UpdateEntry>> _pendingUpdates;
    std::unordered_map<const void*, UpdateEntry*> _updateByTarget;
    uint64_t _arrival = 0;
    bool _updating = false;
    float _timeScale = 1.0f;

    std::mutex _performMutex;
    std::vector<std::function<void()>> _performQueue;
};

}  // namespace engine
