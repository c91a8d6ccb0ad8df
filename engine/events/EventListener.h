#pragma once
// The base of all listeners. A listener is registered with the event dispatcher either on a node
// (scene-graph priority: asked in the node's draw order, topmost first, and only while the node
// runs) or with a fixed priority. The dispatcher retains it while registered.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { UNKNOWN, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };
    // Listeners with the same id receive the same events; a custom listener's id is its event name.
    using ListenerID = std::string;

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

    // A disabled listener stays registered but receives nothing.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    // Paused through the dispatcher's pause/resumeEventListenersForTarget (its node left the stage
    // or was paused).
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _registered; }
    // The node of a scene-graph listener; null for fixed-priority and unregistered listeners.
    Node* getAssociatedNode() const { return _node; }
    // 0 for scene-graph listeners.
    int getFixedPriority() const { return _fixedPriority; }

    // An unregistered copy with the same callbacks and settings (autoreleased).
    virtual EventListener* clone() = 0;

protected:
    EventListener() = default;
    bool init(Type type, const ListenerID& listenerID);

private:
    friend class EventDispatcher;

    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isEnabled = true;
    bool _paused = false;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    uint64_t _arrival = 0;  // registration order, ties between equal priorities
};

}  // namespace engine
