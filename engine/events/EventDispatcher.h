#pragma once
// Dispatches touch, keyboard and custom events to listeners. Listeners with scene-graph priority
// are asked topmost first (reverse draw order of their nodes in the running scene: global z, then
// the order the renderer visits them); fixed-priority listeners with a negative priority come
// before them and the others after, lower values first. Listeners of nodes that are not running,
// or paused through pauseEventListenersForTarget, are skipped.
//
// Changes during a dispatch are safe: a listener added during a dispatch does not receive that
// event; a removed one is never called again and is released once the outermost dispatch ends;
// a new priority takes effect from the next dispatch. The node of a listener is retained around
// each of its callbacks, so a node may remove or free itself inside its own callback.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The dispatcher retains the listener until it is removed. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Fixed priority 0 sorts right after the scene-graph listeners; use a non-zero value.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A custom listener with fixed priority 1, returned for removal.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    // Non-recursive removal only uses the address, so a node's destructor may call it.
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Changes the priority of a fixed-priority listener; scene-graph listeners keep their node's order.
    void setPriority(EventListener* listener, int fixedPriority);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // The root whose draw order ranks the scene-graph listeners (the running scene), given by the
    // one who runs the scenes; without one they are asked in registration order.
    void setSceneRoot(std::function<Node*()> root) { _sceneRoot = std::move(root); }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    bool hasEventListener(const std::string& listenerID) const;

    // For programs that play the game (the host's random player): the nodes of the touch
    // listeners with scene-graph priority that a touch would be offered to now (registered,
    // enabled, not paused, node running), topmost first, each node once. Whether a node is
    // visible or under the finger is the caller's business.
    std::vector<Node*> getTouchTargets();
    // Fingers that a listener with scene-graph priority took since the dispatcher was made: a
    // one-by-one listener's began returned true, or an all-at-once listener was handed the
    // began of fingers no one swallowed.
    uint64_t getSceneGraphTouchClaims() const { return _sceneGraphTouchClaims; }

private:
    struct ListenerList {
        std::vector<EventListener*> fixed;       // sorted by (priority, arrival) unless fixedDirty
        std::vector<EventListener*> sceneGraph;  // in arrival order
        bool fixedDirty = false;
        // sceneGraph topmost first, kept while the draw order it was sorted by holds.
        std::vector<EventListener*> sceneGraphRanked;
        bool rankedValid = false;
        uint64_t rankedVersion = 0;
        const Node* rankedRoot = nullptr;
    };
    // Draw order of the listener nodes in the running scene, kept until the tree's draw order
    // (Node::getDrawOrderVersion), the running scene or the set of listener nodes changes.
    struct DrawOrder {
        bool built = false;
        uint64_t version = 0;
        const Node* root = nullptr;
        std::unordered_map<const Node*, uint64_t> index;
    };
    struct DispatchScope;

    void registerListener(EventListener* listener);
    void releaseWhenIdle(EventListener* listener);
    std::vector<EventListener*> orderedListeners(const std::string& listenerID, DrawOrder& order);
    void buildDrawOrder(DrawOrder& order) const;
    static void rankSceneGraphListeners(ListenerList& list, const DrawOrder& order);
    void collectDrawOrder(Node* node, uint64_t& counter, DrawOrder& order) const;
    template <class Fn>
    void invoke(EventListener* listener, Event* event, Fn&& callback);
    static bool isReceiving(const EventListener* listener, uint64_t arrivalLimit);
    void dispatchTouch(EventTouch* event, uint64_t arrivalLimit);
    void forEachTarget(Node* target, bool recursive, const std::function<void(Node*)>& fn);

    std::unordered_map<std::string, ListenerList> _listeners;
    std::unordered_map<const Node*, std::vector<EventListener*>> _nodeListeners;
    std::vector<EventListener*> _releaseAfterDispatch;
    std::function<Node*()> _sceneRoot;
    DrawOrder _drawOrder;
    int _dispatchDepth = 0;
    uint64_t _nextArrival = 1;
    uint64_t _sceneGraphTouchClaims = 0;
    bool _enabled = true;
};

}  // namespace engine
