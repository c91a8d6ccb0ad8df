/*
 * Builds keyboard listeners that share one listener id, with clone copying both callbacks and the
 * enabled state by hand.
 */
#include "engine/events/EventListenerKeyboard.h"

namespace engine {

const std::string EventListenerKeyboard::LISTENER_ID = "__keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() { return createObject<EventListenerKeyboard>(); }

bool EventListenerKeyboard::init() { return EventListener::init(Type::KEYBOARD, LISTENER_ID); }

EventListenerKeyboard* EventListenerKeyboard::clone() {
    // A callback added to the class must be copied here too, or clones lose it.
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    copy->setEnabled(isEnabled());
    return copy;
}

}  // namespace engine
