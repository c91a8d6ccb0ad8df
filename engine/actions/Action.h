#pragma once
// Base classes of every action. An action is run on one target node by the ActionManager; it is
// started with startWithTarget, stepped each frame, and stopped when done or removed. A retained
// action can be run again after it finished: startWithTarget resets its progress. An action runs
// on one target at a time: while it runs, getTarget() is its target; stop() clears it.
#include <cstdint>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Times closer than this (seconds) count as equal, so that float durations and sums of float
// frame times meet where they should (a 0.5 s action at dt 1/60 ends on frame 30, not 31).
constexpr double kActionTimeEpsilon = 1e-5;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    // The action that plays this one backwards; null when there is none (the "to" actions).
    virtual Action* reverse() const = 0;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called once when the action is removed or finishes. Sets the target to null.
    virtual void stop();
    // Called every frame with the frame's dt.
    virtual void step(float dt) {}
    // t in [0, 1]: progress of the action. Eases may pass values a little outside.
    virtual void update(float t) {}

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;
    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

    // Moves the action to `time` seconds after its start. Composite actions drive their children
    // through this, in exact seconds, so that a child ends exactly where the next one begins.
    // The default applies update() with the progress at that time (1 for an instant action).
    virtual void advanceTo(double time);

protected:
    // time / duration, exactly 1 within kActionTimeEpsilon of the end; not clamped, so an ease
    // that overshoots carries through a composite to its last child.
    float progressAt(double time) const;

    float _duration = 0;
};

// Runs another action faster or slower: each step passes dt x speed to it.
class Speed : public Action {
public:
    static Speed* create(Action* action, float speed);
    ~Speed() override;

    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    Action* getInnerAction() const { return _inner; }

    bool init(Action* action, float speed);

private:
    Action* _inner = nullptr;
    float _speed = 1;
};

}  // namespace engine
