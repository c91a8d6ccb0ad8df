/*
 * Builds listeners for named events: the event name becomes the listener id, so clone can recreate
 * its source from that id and the stored callback.
 */
#include "engine/events/EventListenerCustom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const Callback& callback) {
    return createObject<EventListenerCustom>(eventName, callback);
}

bool EventListenerCustom::init(const std::string& eventName, const Callback& callback) {
    _onCustomEvent = callback;
    return EventListener::init(Type::CUSTOM, eventName);
}

EventListenerCustom* EventListenerCustom::clone() {
    auto* copy = create(getEventName(), _onCustomEvent);
    // create starts the copy enabled, so a disabled source must pass its state on.
    if (copy) copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
