/*
 * Builds the two kinds of touch listener and keeps the one-by-one kind's list of claimed fingers.
 * Separate listener ids keep the kinds apart, and each clone copies callbacks and settings into a
 * fresh, unregistered listener.
 */
#include "engine/events/EventListenerTouch.h"

#include <algorithm>

namespace engine {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__touch_all_at_once";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() { return createObject<EventListenerTouchOneByOne>(); }

bool EventListenerTouchOneByOne::init() { return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID); }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // _claimedTouches is left out: a finger claimed by the source is not claimed by the copy,
    // which starts with none.
    copy->_needSwallow = _needSwallow;
    copy->setEnabled(isEnabled());
    return copy;
}

// Compares addresses, not finger ids, so a finger is recognised only while the same Touch object
// is passed for its later phases.
bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::any_of(_claimedTouches.begin(), _claimedTouches.end(),
                       [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

// Releases the list's reference, which may free the touch; a touch not in the list changes
// nothing.
void EventListenerTouchOneByOne::dropClaim(const Touch* touch) {
    std::erase_if(_claimedTouches, [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() { return createObject<EventListenerTouchAllAtOnce>(); }

bool EventListenerTouchAllAtOnce::init() { return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID); }

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
