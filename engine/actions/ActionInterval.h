#pragma once
// Actions that take time, and the ways of putting actions together: one after another
// (Sequence), at the same time (Spawn), a number of times (Repeat) or forever (RepeatForever).
//
// Timing. An action is started when it is run and stepped by every following action-manager
// update; each step advances it by that frame's dt, the first step included. So a 1 s action run
// between two frames is at progress dt after the next frame and done after 1 s of frames (60
// frames at dt 1/60), and it is never stepped by the update that is running when it was started.
// A step that reaches the end applies exactly update(1). In a composite, a frame whose dt crosses
// from one child to the next finishes the first with update(1) and starts the next with what is
// left of the dt, in the same step.
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    // Seconds since the start, at most the duration.
    float getElapsed() const { return static_cast<float>(_elapsed); }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void advanceTo(double time) final;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    // Duration in seconds, 0 or more; false for a negative or non-finite one.
    bool initWithDuration(float duration);

protected:
    // Applies the state at `time` seconds (advanceTo has recorded it in _elapsed). Leaves call
    // update(progressAt(time)); composites distribute the time over their children.
    virtual void applyTime(double time) { update(progressAt(time)); }
    // The length in exact seconds. Composites add up their children in double, and the float
    // duration may round below that sum by more than kActionTimeEpsilon (long sequences, large
    // repeat counts): reaching the float end then still means reaching this one.
    virtual double exactDuration() const { return _duration; }

    double _elapsed = 0;
    bool _stepped = false;
};

namespace detail {
// Gathers the arguments of Sequence::create and Spawn::create. A literal nullptr ends the list
// (kept for code written in the terminated style); a null action before it is a failed create
// and makes the whole list invalid.
inline bool gatherActions(std::vector<FiniteTimeAction*>&) { return true; }
template <class... Rest>
bool gatherActions(std::vector<FiniteTimeAction*>&, std::nullptr_t, Rest...) {
    static_assert(sizeof...(Rest) == 0, "nullptr ends the list of actions");
    return true;
}
template <class A, class... Rest>
bool gatherActions(std::vector<FiniteTimeAction*>& out, A* action, Rest... rest) {
    static_assert(std::is_base_of_v<FiniteTimeAction, A>, "only finite-time actions can be combined");
    if (!action) return false;
    out.push_back(action);
    return gatherActions(out, rest...);
}
}  // namespace detail

// Its children one after another. An empty sequence is allowed and does nothing.
class Sequence : public ActionInterval {
public:
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        std::vector<FiniteTimeAction*> actions;
        if (!first || !detail::gatherActions(actions, rest...)) return nullptr;
        actions.insert(actions.begin(), first);
        return create(actions);
    }
    // Null when any entry is null.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    ~Sequence() override;

    Sequence* clone() const override;
    Sequence* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

    bool init(const std::vector<FiniteTimeAction*>& actions);

protected:
    void applyTime(double time) override;
    double exactDuration() const override { return _ends.empty() ? 0.0 : _ends.back(); }

private:
    void startChild(size_t index);

    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<double> _ends;                // end time of each child, seconds from the start
    long _current = -1;                       // index of the running child, -1 before the first
    bool _childRunning = false;
    bool _lastApplied = false;                // a zero-length last child has run
};

// Its children at the same time; it lasts as long as the longest. Shorter children end with
// update(1) when their time is up; the longest ones also take an ease's overshoot.
class Spawn : public ActionInterval {
public:
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        std::vector<FiniteTimeAction*> actions;
        if (!first || !detail::gatherActions(actions, rest...)) return nullptr;
        actions.insert(actions.begin(), first);
        return create(actions);
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

    bool init(const std::vector<FiniteTimeAction*>& actions);

protected:
    void applyTime(double time) override;

private:
    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<char> _finished;
    bool _running = false;
};

// Largest number of body iterations a Repeat or RepeatForever performs in one step. A body that
// takes no time (or far less than a frame) would otherwise run its whole count in one frame;
// with the bound a huge count is worked off over the following frames instead.
constexpr unsigned int kMaxRepeatIterationsPerStep = 1000;

// The body `times` times in a row (0 to 4294967295). Iterations are counted one by one, so the
// body's own actions and callbacks run once per iteration. A zero-length body runs at most
// kMaxRepeatIterationsPerStep times per step, and the repeat is done when all have run.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return _inner; }
    unsigned int getTimes() const { return _times; }
    // Iterations finished since the start.
    unsigned int getIterationsDone() const { return _done; }

    bool init(FiniteTimeAction* action, unsigned int times);

protected:
    void applyTime(double time) override;
    double exactDuration() const override { return _bodyDuration * _times; }

private:
    FiniteTimeAction* _inner = nullptr;
    double _bodyDuration = 0;
    unsigned int _times = 0;
    unsigned int _done = 0;
    bool _bodyRunning = false;
};

// The body again and again until the action is stopped. Runs at most
// kMaxRepeatIterationsPerStep iterations in one step (time beyond that is dropped); a zero-length
// body runs once per step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    FiniteTimeAction* getInnerAction() const { return _inner; }

    bool init(FiniteTimeAction* action);

private:
    FiniteTimeAction* _inner = nullptr;
    double _time = 0;  // time into the current iteration
    bool _bodyRunning = false;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    bool init(float duration) { return initWithDuration(duration); }
};

}  // namespace engine
