/*
 * Declares a listener whose two callbacks are public and assigned after create, as init takes no
 * arguments and leaves them empty.
 */
#pragma once
// Key presses and releases.
#include <functional>
#include <string>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    using KeyCallback = std::function<void(EventKeyboard::KeyCode, Event*)>;

    static EventListenerKeyboard* create();
    bool init();

    EventListenerKeyboard* clone() override;

    // Empty until assigned; calling an empty std::function throws, so test it first.
    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;
};

}  // namespace engine
