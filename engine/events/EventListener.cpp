/*
 * Stores the type and listener id that a derived init passes in.
 */
#include "engine/events/EventListener.h"

namespace engine {

bool EventListener::init(Type type, const ListenerID& listenerID) {
    _type = type;
    _listenerID = listenerID;
    return true;
}

}  // namespace engine
