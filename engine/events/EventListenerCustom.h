/*
 * Binds one callback to one event name; the name is kept only as the base's listener id, which
 * getEventName reads back.
 */
#pragma once
// Receives the custom events of one name.
#include <functional>
#include <string>

#include "engine/events/EventCustom.h"
#include "engine/events/EventListener.h"

namespace engine {

class EventListenerCustom : public EventListener {
public:
    using Callback = std::function<void(EventCustom*)>;

    static EventListenerCustom* create(const std::string& eventName, const Callback& callback);
    bool init(const std::string& eventName, const Callback& callback);

    const std::string& getEventName() const { return getListenerID(); }

    EventListenerCustom* clone() override;

private:
    friend class EventDispatcher;

    // Set by init, with no setter; the friend declaration opens it to the dispatcher.
    Callback _onCustomEvent;
};

}  // namespace engine
