/*
 * Moves timed actions forward and shares time out among the children of composites. step() adds dt
 * to the clock and calls advanceTo, which records the time and calls applyTime; a leaf turns that
 * into update(progress), while a composite calls advanceTo on its children. An ease enters through
 * update() instead, which composites convert back to seconds. Composites retain their children
 * from init to destruction and track what is running, so that a restart or stop also stops a child
 * in progress. RepeatForever has no duration and keeps its own clock.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---------------------------------------------------------------- ActionInterval

bool ActionInterval::initWithDuration(float duration) {
    // NaN would pass the comparison with 0, so it is the isfinite test that refuses it.
    if (!std::isfinite(duration) || duration < 0) return false;
    _duration = duration;
    return true;
}

// Without _stepped, a zero-length action would count as done before it had run at all. The epsilon
// absorbs rounding from adding up many small dt values.
bool ActionInterval::isDone() const { return _stepped && _elapsed >= _duration - kActionTimeEpsilon; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _stepped = false;
}

void ActionInterval::step(float dt) {
    // Time beyond the end is cut off: at 0.98 s of a 1 s action, a dt of 0.05 gives 1 s, not 1.03
    // s. Composites call advanceTo directly and skip this clamp, which lets an ease's overshoot
    // reach their children.
    double time = std::clamp(_elapsed + dt, 0.0, static_cast<double>(_duration));
    advanceTo(time);
}

void ActionInterval::advanceTo(double time) {
    // A time just short of the end is lifted to the exact end, while max keeps an overshoot such
    // as 1.1 s of 1 s.
    if (time >= _duration - kActionTimeEpsilon) time = std::max(time, exactDuration());
    // The clock is set before applyTime, which may run callbacks: they see the new time, and a
    // restart made by one is not overwritten afterwards.
    _elapsed = time;
    _stepped = true;
    applyTime(time);
}

namespace {

bool retainAll(const std::vector<FiniteTimeAction*>& actions) {
    // All entries are checked before the first retain, so a failure leaves no reference count
    // raised.
    for (FiniteTimeAction* a : actions)
        if (!a) return false;
    for (FiniteTimeAction* a : actions) a->retain();
    return true;
}

void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) a->release();
    actions.clear();
}

// Copies of the children, or their reverses; empty with `ok` false when one has none.
template <class F>
std::vector<FiniteTimeAction*> mapChildren(const std::vector<FiniteTimeAction*>& actions, F f, bool& ok) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    // An empty list also gives an empty result, so `ok` is what tells it from a failure.
    ok = true;
    for (FiniteTimeAction* a : actions) {
        FiniteTimeAction* mapped = f(a);
        if (!mapped) {
            ok = false;
            return {};
        }
        out.push_back(mapped);
    }
    return out;
}

// Lengths up to the epsilon count as zero, not just an exact 0.
bool isZeroLength(const FiniteTimeAction* a) { return a->getDuration() <= kActionTimeEpsilon; }

}  // namespace

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Sequence>(actions); }

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    std::vector<double> ends;
    for (FiniteTimeAction* a : actions) {
        if (!a) return false;
        total += a->getDuration();
        // Children of 1, 0 and 2 s give the ends 1, 1 and 3; a zero-length child shares its
        // predecessor's end.
        ends.push_back(total);
    }
    // _actions is filled only after the retains succeed, so the destructor of a failed sequence
    // releases nothing it does not own.
    if (!initWithDuration(static_cast<float>(total)) || !retainAll(actions)) return false;
    _actions = actions;
    _ends = std::move(ends);
    return true;
}

Sequence::~Sequence() { releaseAll(_actions); }

Sequence* Sequence::clone() const {
    bool ok;
    auto copies = mapChildren(_actions, [](FiniteTimeAction* a) { return a->clone(); }, ok);
    return create(copies);
}

Sequence* Sequence::reverse() const {
    bool ok;
    // Both the order and the children are reversed: A, B becomes reverse of B, then reverse of A.
    std::vector<FiniteTimeAction*> backwards(_actions.rbegin(), _actions.rend());
    auto reversed = mapChildren(backwards, [](FiniteTimeAction* a) { return a->reverse(); }, ok);
    return ok ? create(reversed) : nullptr;
}

bool Sequence::isDone() const {
    if (!ActionInterval::isDone()) return false;
    if (_actions.empty()) return true;
    // Reaching the end time is not enough. A last child that repeats a zero-length body 2500 times
    // needs three steps at 1000 iterations per step, and the sequence has to wait for it.
    return _current == static_cast<long>(_actions.size()) - 1 && _actions.back()->isDone();
}

void Sequence::startWithTarget(Node* target) {
    // Must come before the base call, so that the old child is stopped before the sequence takes
    // the new target.
    if (_childRunning) _actions[_current]->stop();
    _childRunning = false;
    ActionInterval::startWithTarget(target);
    // The first child is started by the first applyTime, not here, and later ones when their turn
    // comes, so they start from the state their predecessors left.
    _current = -1;
    _lastApplied = false;
}

void Sequence::stop() {
    // Earlier children were stopped as they finished, so at most the current one is left to stop.
    if (_childRunning) _actions[_current]->stop();
    _childRunning = false;
    _current = -1;
    ActionInterval::stop();
}

// Uses the double sum of the children, not the float duration. Since this calls advanceTo,
// applyTime has to be overridden as well: the base version would call update again without end.
void Sequence::update(float t) { advanceTo(t * static_cast<double>(_ends.empty() ? 0 : _ends.back())); }

void Sequence::startChild(size_t index) {
    _current = static_cast<long>(index);
    _actions[index]->startWithTarget(_target);
    _childRunning = true;
}

// With the ends 1 and 3, a time of 1.5 finishes child 0 at its 1 s, starts child 1 and advances
// that to 0.5 s. The index moves only forward here: if an ease swings back before the current
// child's begin, that child gets a negative time and the earlier one is not resumed.
void Sequence::applyTime(double time) {
    const size_t n = _actions.size();
    if (n == 0) return;
    if (_current < 0) startChild(0);
    // Finish every child whose end the time has passed; the next starts in the same step.
    while (static_cast<size_t>(_current) + 1 < n && time >= _ends[_current] - kActionTimeEpsilon) {
        FiniteTimeAction* child = _actions[_current];
        double begin = _current == 0 ? 0 : _ends[_current - 1];
        // The child gets its own length, not the overshoot, which goes into the next child.
        child->advanceTo(_ends[_current] - begin);
        // Has to be asked before stop(): a nested Sequence that was stopped has lost its position
        // and no longer reports that it is done.
        if (!child->isDone()) return;  // a zero-length repeat still working off its count
        child->stop();
        _childRunning = false;
        startChild(static_cast<size_t>(_current) + 1);
    }
    // The last child takes an overshooting ease too; a zero-length one runs only once.
    FiniteTimeAction* child = _actions[_current];
    bool last = static_cast<size_t>(_current) + 1 == n;
    // An ease beyond 1 can update the sequence several times past its end; without this test a
    // callback in last place would run each time.
    if (last && _lastApplied) return;
    double begin = _current == 0 ? 0 : _ends[_current - 1];
    child->advanceTo(time - begin);
    // A zero-length Repeat that still has iterations left is not marked, so the next step
    // continues it.
    if (last && isZeroLength(child) && child->isDone()) _lastApplied = true;
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createObject<Spawn>(actions); }

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) return false;
        // The longest child sets the length; with no children it stays 0.
        longest = std::max(longest, a->getDuration());
    }
    if (!initWithDuration(longest) || !retainAll(actions)) return false;
    _actions = actions;
    _finished.assign(actions.size(), 0);
    return true;
}

Spawn::~Spawn() { releaseAll(_actions); }

Spawn* Spawn::clone() const {
    bool ok;
    auto copies = mapChildren(_actions, [](FiniteTimeAction* a) { return a->clone(); }, ok);
    return create(copies);
}

Spawn* Spawn::reverse() const {
    bool ok;
    auto reversed = mapChildren(_actions, [](FiniteTimeAction* a) { return a->reverse(); }, ok);
    return ok ? create(reversed) : nullptr;
}

bool Spawn::isDone() const {
    if (!ActionInterval::isDone()) return false;
    // A child can outlast the spawn's time, such as a zero-length Repeat with a large count, so
    // the children are asked too.
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_finished[i] && !_actions[i]->isDone()) return false;
    return true;
}

void Spawn::startWithTarget(Node* target) {
    if (_running)
        for (FiniteTimeAction* a : _actions) a->stop();
    ActionInterval::startWithTarget(target);
    std::fill(_finished.begin(), _finished.end(), 0);
    // Unlike in a Sequence, the children all start at once, before any of them has been advanced.
    for (FiniteTimeAction* a : _actions) a->startWithTarget(target);
    _running = true;
}

void Spawn::stop() {
    // Children that finished early are not stopped at their own end but here, together with the
    // rest.
    if (_running)
        for (FiniteTimeAction* a : _actions) a->stop();
    _running = false;
    ActionInterval::stop();
}

void Spawn::update(float t) { advanceTo(t * static_cast<double>(_duration)); }

void Spawn::applyTime(double time) {
    for (size_t i = 0; i < _actions.size(); ++i) {
        // A finished child gets no more time, so a callback does not run again at every later
        // step.
        if (_finished[i]) continue;
        FiniteTimeAction* child = _actions[i];
        double d = child->getDuration();
        // Zero-length children run once; shorter ones end at their own end; the longest follow
        // the spawn's time, overshoot included.
        if (isZeroLength(child) || (d < _duration - kActionTimeEpsilon && time >= d - kActionTimeEpsilon)) {
            // With children of 1 s and 3 s, a time of 1.2 gives the first exactly 1 s and marks it
            // finished, while the second gets 1.2 s.
            child->advanceTo(d);
            if (child->isDone()) _finished[i] = 1;
        } else {
            child->advanceTo(time);
        }
    }
}

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) { return createObject<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    // Multiplied in double; a count of 0 gives a valid repeat of zero length.
    double total = static_cast<double>(action->getDuration()) * times;
    if (!initWithDuration(static_cast<float>(total))) return false;
    action->retain();
    _inner = action;
    _bodyDuration = action->getDuration();
    _times = times;
    return true;
}

Repeat::~Repeat() {
    // The pointer is null when init failed.
    if (_inner) _inner->release();
}

Repeat* Repeat::clone() const { return create(_inner->clone(), _times); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* reversed = _inner->reverse();
    return reversed ? create(reversed, _times) : nullptr;
}

// Goes by the count, not the time, because the iteration limit can leave work after the end time
// is reached. With 0 times it is done after its first step.
bool Repeat::isDone() const { return _stepped && _done >= _times; }

void Repeat::startWithTarget(Node* target) {
    if (_bodyRunning) _inner->stop();
    _bodyRunning = false;
    ActionInterval::startWithTarget(target);
    _done = 0;
    // With 0 times the body is not started, so it has no effect on the target.
    if (_times > 0) {
        _inner->startWithTarget(target);
        _bodyRunning = true;
    }
}

void Repeat::stop() {
    if (_bodyRunning) _inner->stop();
    _bodyRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float t) { advanceTo(t * _bodyDuration * _times); }

void Repeat::applyTime(double time) {
    unsigned int budget = kMaxRepeatIterationsPerStep;
    while (_done < _times) {
        // The end is computed from the count instead of summed up, so rounding errors do not build
        // up. For a 0.5 s body, a time of 1.2 passes the ends 0.5 and 1.0, and the third iteration
        // is advanced to 0.2 s.
        double end = (static_cast<double>(_done) + 1) * _bodyDuration;
        if (time < end - kActionTimeEpsilon) break;
        if (budget == 0) return;  // the rest of the count follows in the next steps
        --budget;
        _inner->advanceTo(_bodyDuration);
        // The body still has work of its own, so the same iteration is tried again at the next
        // step.
        if (!_inner->isDone()) return;
        _inner->stop();
        _bodyRunning = false;
        ++_done;
        // No new start after the last iteration, which would leave a body running that nobody
        // advances.
        if (_done < _times) {
            _inner->startWithTarget(_target);
            _bodyRunning = true;
        }
    }
    // After the last iteration the body gets no more time, so an ease's overshoot at the end is
    // dropped.
    if (_done < _times) _inner->advanceTo(time - static_cast<double>(_done) * _bodyDuration);
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) { return createObject<RepeatForever>(action); }

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) return false;
    action->retain();
    _inner = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const { return create(_inner->clone()); }

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* reversed = _inner->reverse();
    return reversed ? create(reversed) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    if (_bodyRunning) _inner->stop();
    Action::startWithTarget(target);
    _time = 0;
    _inner->startWithTarget(target);
    _bodyRunning = true;
}

void RepeatForever::stop() {
    if (_bodyRunning) _inner->stop();
    _bodyRunning = false;
    Action::stop();
}

void RepeatForever::step(float dt) {
    const double d = _inner->getDuration();
    // Taking d from the time would make no progress here, and the loop below would use up its
    // whole budget in each step.
    if (d <= kActionTimeEpsilon) {
        // A body that takes no time runs once per step.
        _inner->advanceTo(0);
        if (_inner->isDone()) {
            _inner->stop();
            _inner->startWithTarget(_target);
        }
        return;
    }
    _time += dt;
    unsigned int budget = kMaxRepeatIterationsPerStep;
    // With d 0.5, a clock at 0.4 and a dt of 0.7 give 1.1: the current iteration and one more
    // finish, and the next is advanced to 0.1 s.
    while (_time >= d - kActionTimeEpsilon) {
        _inner->advanceTo(d);
        // _time keeps its value, so the next step comes straight back to this unfinished
        // iteration.
        if (!_inner->isDone()) return;
        _inner->stop();
        // The loop may be entered slightly before d, so the difference can fall just below 0.
        _time = std::max(_time - d, 0.0);
        _inner->startWithTarget(_target);
        if (--budget == 0) {
            _time = 0;  // the rest of this step's time is dropped; the new iteration starts next step
            return;
        }
    }
    _inner->advanceTo(_time);
}

// ---------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float duration) { return createObject<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return create(_duration); }
// A wait is the same in both directions, so a reversed Sequence keeps its pauses.
DelayTime* DelayTime::reverse() const { return create(_duration); }

}  // namespace engine
