#pragma once
// Runs an action on a node now, or after a delay from a wrapper that holds the action until then.
// Stopping the wrapper (by its tag, or with all of the node's actions) drops the action unseen.
#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"

namespace foundation {

// A delay of 0 or less runs the action at once; otherwise a wrapper [delay; run the action] tagged
// wrapperTag runs instead. The action keeps its own tag either way.
inline void runAfterDelay(engine::Node* target, engine::Action* action, float delay, int wrapperTag) {
    if (delay <= 0) {
        target->runAction(action);
        return;
    }
    engine::RefPtr<engine::Action> kept(action);
    auto* wrapper = engine::Sequence::create(
        engine::DelayTime::create(delay), engine::CallFunc::create([target, kept] { target->runAction(kept.get()); }));
    wrapper->setTag(wrapperTag);
    target->runAction(wrapper);
}

}  // namespace foundation
