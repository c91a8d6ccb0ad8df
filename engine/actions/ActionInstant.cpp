/*
 * Applies a single change to a node, or calls a function, the moment the action runs.
 * ActionInstant::step ignores dt and calls update(1), and the update methods here ignore t, so
 * calling update again repeats the effect. The node actions do nothing without a target. No
 * earlier state is recorded, so a reverse is the opposite action or a copy, not an undo.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() { return createObject<Show>(); }
Show* Show::clone() const { return create(); }
// Reversing a Show hides the node even if it was visible before the Show ran.
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float t) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return createObject<Hide>(); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float t) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createObject<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }
void ToggleVisibility::update(float t) {
    // Reads the visibility at the moment it runs, so two toggles in a row cancel out.
    if (_target) _target->setVisible(!_target->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createObject<RemoveSelf>(cleanup); }
RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }
// The reverse removes the node too; it does not add it back.
RemoveSelf* RemoveSelf::reverse() const { return create(_cleanup); }
void RemoveSelf::update(float t) {
    // The action manager keeps the target alive until the step that runs this returns.
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

Place* Place::create(const Vec2& position) { return createObject<Place>(position); }
Place* Place::clone() const { return create(_position); }
// The position from before is not kept, so the reverse places the node at the same point.
Place* Place::reverse() const { return create(_position); }
void Place::update(float t) {
    if (_target) _target->setPosition(_position);
}

CallFunc* CallFunc::create(std::function<void()> func) { return createObject<CallFunc>(std::move(func)); }
// Copies the function object: state captured by value is separate in the clone, state captured by
// reference is shared.
CallFunc* CallFunc::clone() const { return create(_func); }
CallFunc* CallFunc::reverse() const { return create(_func); }
void CallFunc::update(float t) { execute(); }
void CallFunc::execute() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (!_func) return;
    // The function may drop the last reference to this action (by stopping the sequence that
    // holds it, say): keep the action, and so the function, alive until it returns.
    RefPtr<CallFunc> self(this);
    _func();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) { return createObject<CallFuncN>(std::move(func)); }
CallFuncN* CallFuncN::clone() const { return create(_func); }
CallFuncN* CallFuncN::reverse() const { return create(_func); }
void CallFuncN::update(float t) { execute(); }
void CallFuncN::execute() {
    if (!_func) return;
    RefPtr<CallFuncN> self(this);
    // The target is handed over without a null test, unlike in the node actions above.
    _func(_target);
}

}  // namespace engine
