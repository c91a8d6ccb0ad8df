#pragma once
// Actions that change their target at one moment: they take no time and are done after the step
// (or the point of a sequence) at which they run.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;
    bool isDone() const override { return true; }
    void step(float dt) override { update(1); }
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    Show* clone() const override;
    ActionInstant* reverse() const override;  // Hide
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    Hide* clone() const override;
    ActionInstant* reverse() const override;  // Show
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float t) override;
};

// Removes the target from its parent; with cleanup (the default) its actions and timers stop
// too. The step that removes it still finishes: the node is kept alive until then, so a call that
// follows in the same sequence and frame still runs.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup) { _cleanup = cleanup; return true; }
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;
    bool isCleanup() const { return _cleanup; }

private:
    bool _cleanup = true;
};

// Sets the target's position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position) { _position = position; return true; }
    Place* clone() const override;
    Place* reverse() const override;
    void update(float t) override;

private:
    Vec2 _position;
};

// Calls a function. An empty function is allowed and does nothing, so a missing callback can
// keep its place in a sequence.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);
    bool init(std::function<void()> func) { _func = std::move(func); return true; }
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float t) override;
    // Calls the function now.
    void execute();

private:
    std::function<void()> _func;
};

// Calls a function with the action's target.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> func);
    bool init(std::function<void(Node*)> func) { _func = std::move(func); return true; }
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    void update(float t) override;
    void execute();

private:
    std::function<void(Node*)> _func;
};

}  // namespace engine
