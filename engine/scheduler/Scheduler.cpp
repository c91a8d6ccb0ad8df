#include "engine/scheduler/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

struct Scheduler::Timer {
    std::string key;                 // lambdas
    SEL_SCHEDULE selector = nullptr;  // selectors
    Ref* selectorTarget = nullptr;
    SchedulerFunc callback;
    float interval = 0;
    float delay = 0;
    unsigned int repeat = 0;
    bool forever = false;
    bool useDelay = false;
    double elapsed = 0;  // double: a float stops counting small intervals after a long frame
    unsigned int timesExecuted = 0;
    bool removed = false;

    void trigger(float dt) {
        if (selector) {
            RefPtr<Ref> keep(selectorTarget);  // the target may release itself in the call
            (selectorTarget->*selector)(dt);
        } else if (callback) {
            callback(dt);
        }
    }

    // Returns after firing as many times as the elapsed time allows. The first call after a
    // delay gets the frame's delta, as a per-frame call would.
    void advance(float dt) {
        elapsed += dt;
        if (useDelay) {
            if (elapsed < delay) return;
            elapsed -= delay;
            useDelay = false;
            fire(dt);
            if (removed) return;
        }
        if (interval <= 0) {
            float step = static_cast<float>(elapsed);
            elapsed = 0;
            fire(step);
            return;
        }
        // Whole intervals are counted, not subtracted one by one: the count is exact after any dt.
        double due = std::floor(elapsed / interval);
        if (due < 1) return;
        elapsed = std::max(0.0, elapsed - due * interval);
        if (!forever) due = std::min(due, static_cast<double>(repeat) + 1 - timesExecuted);
        for (double i = 0; i < due && !removed; ++i) fire(interval);
    }

    void fire(float dt) {
        ++timesExecuted;
        // Decide before the call: the callback may reschedule the same key.
        bool last = !forever && timesExecuted > repeat;
        if (!last) {
            trigger(dt);
            return;
        }
        removed = true;
        if (selector) {
            trigger(dt);
        } else if (callback) {
            // Keep the callable alive through its own call even though the timer is done.
            SchedulerFunc keep = callback;
            keep(dt);
        }
    }
};

struct Scheduler::UpdateEntry {
    void* target = nullptr;
    Ref* keepAlive = nullptr;  // retained around each call
    std::function<void(float)> update;
    int priority = 0;
    uint64_t arrival = 0;
    bool removed = false;
};

struct Scheduler::TargetEntry {
    void* target = nullptr;
    uint64_t order = 0;  // when it was first scheduled: timers fire target by target in this order
    bool paused = false;
    bool dead = false;    // dropped from _targets; swept from _targetOrder later
    bool listed = false;  // in _walk or _toWalk
    bool dirty = false;   // in _dirty: has removed timers, or may have nothing left
    std::vector<std::unique_ptr<Timer>> timers;

    bool hasLiveTimers() const {
        return std::any_of(timers.begin(), timers.end(), [](const auto& t) { return !t->removed; });
    }
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::TargetEntry& Scheduler::targetEntry(void* target, bool paused) {
    auto it = _targets.find(target);
    if (it != _targets.end()) {
        // An entry left with nothing (its target may have died during this tick, and a new
        // object taken its address) starts afresh, as a new entry would.
        TargetEntry& entry = *it->second;
        if (!entry.paused && !entry.hasLiveTimers() && !_updateByTarget.count(target)) entry.paused = paused;
        return entry;
    }
    auto entry = std::make_unique<TargetEntry>();
    entry->target = target;
    entry->order = _arrival++;
    entry->paused = paused;
    TargetEntry& ref = *entry;
    _targets.emplace(target, entry.get());
    _targetOrder.push_back(std::move(entry));
    if (!paused) listForWalk(ref);
    return ref;
}

void Scheduler::listForWalk(TargetEntry& entry) {
    if (entry.listed) return;
    entry.listed = true;
    _toWalk.push_back(&entry);
}

void Scheduler::resumeEntry(TargetEntry& entry) {
    entry.paused = false;
    listForWalk(entry);
}

void Scheduler::markDirty(TargetEntry& entry) {
    if (entry.dirty) return;
    entry.dirty = true;
    _dirty.push_back(&entry);
}

Scheduler::Timer* Scheduler::findTimer(const TargetEntry& entry, const std::string& key, SEL_SCHEDULE selector) const {
    for (const auto& t : entry.timers) {
        if (t->removed) continue;
        if (selector ? t->selector == selector : (!t->selector && t->key == key)) return t.get();
    }
    return nullptr;
}

void Scheduler::addTimer(void* target, bool paused, std::unique_ptr<Timer> timer) {
    TargetEntry& entry = targetEntry(target, paused);
    if (Timer* existing = findTimer(entry, timer->key, timer->selector)) {
        // Rescheduling keeps the timer and only changes its interval.
        existing->interval = timer->interval;
        return;
    }
    entry.timers.push_back(std::move(timer));
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    if (!target || key.empty() || !callback) {
        ENGINE_LOG("refused: a timer needs a target, a key and a callback");
        return;
    }
    auto t = std::make_unique<Timer>();
    t->key = key;
    t->callback = callback;
    t->interval = interval;
    t->repeat = repeat;
    t->forever = repeat == kRepeatForever;
    t->delay = delay;
    t->useDelay = delay > 0;
    addTimer(target, paused, std::move(t));
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!target || !selector) return;
    auto t = std::make_unique<Timer>();
    t->selector = selector;
    t->selectorTarget = target;
    t->interval = interval;
    t->repeat = repeat;
    t->forever = repeat == kRepeatForever;
    t->delay = delay;
    t->useDelay = delay > 0;
    addTimer(target, paused, std::move(t));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::scheduleUpdateFunc(void* target, std::function<void(float)> update, int priority, bool paused,
                                   Ref* keepAlive) {
    if (!target) return;
    auto found = _updateByTarget.find(target);
    if (found != _updateByTarget.end()) {
        UpdateEntry* e = found->second;
        if (e->priority == priority) {
            e->update = std::move(update);
            e->keepAlive = keepAlive;
            return;
        }
        // A new priority moves the entry: drop the old one and add afresh.
        e->removed = true;
        _updateByTarget.erase(found);
    }
    targetEntry(target, paused);
    auto e = std::make_unique<UpdateEntry>();
    e->target = target;
    e->keepAlive = keepAlive;
    e->update = std::move(update);
    e->priority = priority;
    e->arrival = _arrival++;
    UpdateEntry* raw = e.get();
    // Entries added during a tick wait in a side list, so the running loop never sees its vector shift.
    if (_updating)
        _pendingUpdates.push_back(std::move(e));
    else
        insertUpdate(std::move(e));
    _updateByTarget[target] = raw;
}

void Scheduler::unscheduleUpdate(void* target) {
    auto found = _updateByTarget.find(target);
    if (found == _updateByTarget.end()) return;
    UpdateEntry* e = found->second;
    e->removed = true;
    _updateByTarget.erase(found);
    if (_updating) {
        auto entry = _targets.find(target);
        if (entry != _targets.end()) markDirty(*entry->second);
        return;
    }
    auto it = std::find_if(_updates.begin(), _updates.end(), [e](const auto& u) { return u.get() == e; });
    if (it != _updates.end()) _updates.erase(it);
    pruneTarget(target);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    if (Timer* t = findTimer(*it->second, key, nullptr)) t->removed = true;
    if (_updating)
        markDirty(*it->second);
    else
        pruneTarget(target);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    if (Timer* t = findTimer(*it->second, "", selector)) t->removed = true;
    if (_updating)
        markDirty(*it->second);
    else
        pruneTarget(target);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    // Every node calls this when it goes; most never had a timer, and without an entry there is
    // nothing to prune.
    auto it = _targets.find(target);
    const bool hasEntry = it != _targets.end();
    if (hasEntry) {
        for (auto& t : it->second->timers) t->removed = true;
        resumeEntry(*it->second);
        if (_updating) markDirty(*it->second);
    }
    unscheduleUpdate(target);
    if (hasEntry && !_updating) pruneTarget(target);
}

void Scheduler::unscheduleAll() {
    for (auto& [target, entry] : _targets) {
        for (auto& t : entry->timers) t->removed = true;
        resumeEntry(*entry);
        markDirty(*entry);
    }
    // The engine's own updates (the action manager's) stay: without them nothing would move.
    auto drop = [this](std::unique_ptr<UpdateEntry>& e) {
        if (e->removed || e->priority == PRIORITY_SYSTEM) return;
        e->removed = true;
        _updateByTarget.erase(e->target);
    };
    for (auto& e : _updates) drop(e);
    for (auto& e : _pendingUpdates) drop(e);
    if (!_updating) collectGarbage();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && findTimer(*it->second, key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && findTimer(*it->second, "", selector) != nullptr;
}

bool Scheduler::isUpdateScheduled(const void* target) const { return _updateByTarget.count(target) != 0; }

void Scheduler::pauseTarget(void* target) {
    if (target) targetEntry(target, true).paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    resumeEntry(*it->second);
    if (_updating)
        markDirty(*it->second);
    else
        pruneTarget(target);
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second->paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard lock(_performMutex);
    _performQueue.push_back(std::move(fn));
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    _updating = true;

    // Per-frame updates by priority; entries added meanwhile start next tick.
    for (size_t i = 0; i < _updates.size(); ++i) {
        UpdateEntry* e = _updates[i].get();
        if (e->removed) continue;
        auto t = _targets.find(e->target);
        if (t != _targets.end() && t->second->paused) continue;
        // The entry may be replaced inside its own call; keep the callable alive, and the target.
        std::function<void(float)> fn = e->update;
        RefPtr<Ref> keep(e->keepAlive);
        fn(dt);
    }

    // Timers, target by target in the order they were first scheduled. Only targets that are not
    // paused are walked: the paused ones (nodes off the stage) leave the walk list here and come
    // back when resumed. Entries are neither dropped nor swept during the tick; targets listed
    // meanwhile wait for the next tick.
    mergeListedTargets();
    const size_t targetCount = _walk.size();
    size_t kept = 0;
    for (size_t i = 0; i < targetCount; ++i) {
        TargetEntry* entry = _walk[i];
        if (entry->dead || entry->paused) {
            entry->listed = false;
            continue;
        }
        _walk[kept++] = entry;
        const size_t timerCount = entry->timers.size();
        for (size_t k = 0; k < timerCount; ++k) {
            Timer* timer = entry->timers[k].get();
            if (timer->removed) continue;
            timer->advance(dt);
            if (timer->removed) markDirty(*entry);
            // A callback may pause its own target: the rest of its timers wait.
            if (entry->paused) break;
        }
    }
    _walk.erase(_walk.begin() + static_cast<std::ptrdiff_t>(kept),
                _walk.begin() + static_cast<std::ptrdiff_t>(targetCount));

    _updating = false;
    collectGarbage();

    std::vector<std::function<void()>> queued;
    {
        std::lock_guard lock(_performMutex);
        queued.swap(_performQueue);
    }
    for (auto& fn : queued) fn();
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> e) {
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), e->priority,
                                [](int priority, const auto& b) { return priority < b->priority; });
    _updates.insert(pos, std::move(e));
}

void Scheduler::dropEntry(std::unordered_map<const void*, TargetEntry*>::iterator it) {
    it->second->dead = true;
    _targets.erase(it);
    ++_deadTargets;
}

void Scheduler::pruneTarget(const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    auto& timers = it->second->timers;
    std::erase_if(timers, [](const auto& t) { return t->removed; });
    if (!timers.empty() || it->second->paused || _updateByTarget.count(target)) return;
    dropEntry(it);
    sweepDeadTargets();
}

// Sweep once the dead make up half the list: each drop stays constant time on average.
void Scheduler::sweepDeadTargets() {
    if (_deadTargets <= 32 || _deadTargets * 2 <= _targetOrder.size()) return;
    auto dead = [](const TargetEntry* e) { return e->dead; };
    std::erase_if(_walk, dead);
    std::erase_if(_toWalk, dead);
    std::erase_if(_dirty, dead);
    std::erase_if(_targetOrder, [](const auto& e) { return e->dead; });
    _deadTargets = 0;
}

// Targets listed since the last walk join it in the order they were first scheduled.
void Scheduler::mergeListedTargets() {
    if (_toWalk.empty()) return;
    auto byOrder = [](const TargetEntry* a, const TargetEntry* b) { return a->order < b->order; };
    std::sort(_toWalk.begin(), _toWalk.end(), byOrder);
    const size_t middle = _walk.size();
    _walk.insert(_walk.end(), _toWalk.begin(), _toWalk.end());
    _toWalk.clear();
    std::inplace_merge(_walk.begin(), _walk.begin() + static_cast<std::ptrdiff_t>(middle), _walk.end(), byOrder);
}

// What the tick left behind: only the targets it touched are looked at.
void Scheduler::collectGarbage() {
    for (auto& e : _pendingUpdates) insertUpdate(std::move(e));
    _pendingUpdates.clear();
    // Every live update has its entry in _updateByTarget: more entries means some were removed.
    if (_updates.size() != _updateByTarget.size()) std::erase_if(_updates, [](const auto& e) { return e->removed; });
    std::vector<TargetEntry*> dirty;
    dirty.swap(_dirty);
    for (TargetEntry* entry : dirty) {
        entry->dirty = false;
        if (entry->dead) continue;
        auto& timers = entry->timers;
        std::erase_if(timers, [](const auto& t) { return t->removed; });
        if (timers.empty() && !entry->paused && !_updateByTarget.count(entry->target))
            dropEntry(_targets.find(entry->target));
    }
    sweepDeadTargets();
}

}  // namespace engine
