/*
 * Delivers touch, keyboard and custom events by looking up a listener list by string ID, ordering
 * it, and calling each listener that still qualifies when its turn comes. Registration files a
 * listener under its ID and, if it has a node, under that node too; removal undoes both. Each
 * dispatch walks a copied list, so callbacks may add or remove listeners freely, and the final
 * release of removed ones waits until the dispatch depth returns to zero. Scene-graph listeners
 * are ranked by a cached walk of the node tree, which is rebuilt when the tree's version, the root
 * or the set of listener nodes changes.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/EventTouch.h"
#include "engine/scene/Node.h"

namespace engine {

// Counts nested dispatches; removed listeners are released when the outermost one ends.
struct EventDispatcher::DispatchScope {
    explicit DispatchScope(EventDispatcher* d) : dispatcher(d) { ++dispatcher->_dispatchDepth; }
    ~DispatchScope() {
        // A nested dispatch leaves the pending releases alone, because the outer one still holds
        // raw listener pointers in its own ordered copy.
        if (--dispatcher->_dispatchDepth > 0) return;
        // Releasing may free nodes whose destructors remove more listeners; those go at once.
        std::vector<EventListener*> pending;
        // The depth is already zero here, so a removal triggered by these releases takes the
        // immediate path in releaseWhenIdle and does not push into the vector being walked.
        pending.swap(dispatcher->_releaseAfterDispatch);
        for (EventListener* l : pending) l->release();
    }
    EventDispatcher* dispatcher;
};

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// ---------------------------------------------------------------- registration

void EventDispatcher::registerListener(EventListener* listener) {
    // This reference belongs to the registration; removeEventListener gives it back through
    // releaseWhenIdle.
    listener->retain();
    listener->_registered = true;
    // A listener added to a paused node waits for the node's resume, as its older ones do.
    listener->_paused = listener->_node && listener->_node->isPaused();
    // The number breaks ties between equal priorities and also tells a running dispatch which
    // listeners came too late. It grows with each registration, so a listener that is removed and
    // added back moves behind its equals.
    listener->_arrival = _nextArrival++;
    ListenerList& list = _listeners[listener->_listenerID];
    if (listener->_node) {
        list.sceneGraph.push_back(listener);
        list.rankedValid = false;
        std::vector<EventListener*>& ofNode = _nodeListeners[listener->_node];
        if (ofNode.empty()) _drawOrder.built = false;  // a node the cached order left out
        ofNode.push_back(listener);
    } else {
        // The new listener goes to the end whatever its priority; the sort is put off until
        // orderedListeners next needs this list.
        list.fixed.push_back(listener);
        list.fixedDirty = true;
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ENGINE_LOG("refused: null listener or node");
        return;
    }
    if (listener->_registered) {
        ENGINE_LOG("refused: the listener is already registered");
        return;
    }
    // A non-null node is what marks a listener as scene-graph: registration, removal and
    // setPriority all choose their path by it. It has to be set before registerListener runs.
    listener->_node = node;
    listener->_fixedPriority = 0;
    registerListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) {
        ENGINE_LOG("refused: null listener");
        return;
    }
    if (listener->_registered) {
        ENGINE_LOG("refused: the listener is already registered");
        return;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    registerListener(listener);
}

// The event name serves as the listener ID, so dispatching an event of that name finds this
// listener. Priority 1 places it after the scene-graph listeners and after fixed priorities below
// 1.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// During a dispatch, ordered copies further up the stack may still hold this pointer and will read
// its registered flag, so the memory must outlive them. Outside a dispatch nothing here walks such
// a copy and the release is immediate.
void EventDispatcher::releaseWhenIdle(EventListener* listener) {
    if (_dispatchDepth > 0)
        _releaseAfterDispatch.push_back(listener);
    else
        listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // A second removal does nothing, which keeps the registration's single reference from being
    // released twice.
    if (!listener || !listener->_registered) return;
    // Clearing the flag first is what stops a running dispatch from calling this listener, since
    // its copy of the list still contains the pointer and isReceiving checks the flag.
    listener->_registered = false;
    auto it = _listeners.find(listener->_listenerID);
    if (it != _listeners.end()) {
        ListenerList& list = it->second;
        // Erasing keeps the remaining order, so a sorted fixed list stays sorted and needs no
        // dirty mark. The ranked copy still contains the pointer, however, and must be
        // invalidated.
        std::erase(listener->_node ? list.sceneGraph : list.fixed, listener);
        if (listener->_node) list.rankedValid = false;
        if (list.fixed.empty() && list.sceneGraph.empty()) _listeners.erase(it);
    }
    if (listener->_node) {
        auto nodeIt = _nodeListeners.find(listener->_node);
        if (nodeIt != _nodeListeners.end()) {
            std::erase(nodeIt->second, listener);
            if (nodeIt->second.empty()) _nodeListeners.erase(nodeIt);
        }
        // Cleared only now, because both lookups above need the node to find the right list. From
        // here on the listener can be registered again with another node or with a fixed priority.
        listener->_node = nullptr;
    }
    // Fingers it claimed get no further callbacks.
    if (listener->_type == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    // This must stay the last step: it may destroy the listener.
    releaseWhenIdle(listener);
}

void EventDispatcher::forEachTarget(Node* target, bool recursive, const std::function<void(Node*)>& fn) {
    if (!target) return;
    fn(target);
    if (!recursive) return;
    // Walks a copy, so that a change to the target's child list made while fn runs does not
    // invalidate the iteration.
    std::vector<Node*> children = target->getChildren();
    for (Node* child : children) forEachTarget(child, true, fn);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    forEachTarget(target, recursive, [this](Node* node) {
        auto it = _nodeListeners.find(node);
        if (it == _nodeListeners.end()) return;
        // Copied because removeEventListener erases from this very vector, and drops the whole map
        // entry once the last listener is gone.
        std::vector<EventListener*> listeners = it->second;
        for (EventListener* l : listeners) removeEventListener(l);
    });
}

// Gathers both kinds of listener under the name before removing any, since the list entry
// disappears from the map together with its last listener.
void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    auto it = _listeners.find(eventName);
    if (it == _listeners.end()) return;
    std::vector<EventListener*> listeners = it->second.fixed;
    listeners.insert(listeners.end(), it->second.sceneGraph.begin(), it->second.sceneGraph.end());
    for (EventListener* l : listeners) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    for (auto& [id, list] : _listeners) {
        all.insert(all.end(), list.fixed.begin(), list.fixed.end());
        all.insert(all.end(), list.sceneGraph.begin(), list.sceneGraph.end());
    }
    // Releasing one listener may free a node that removes another: retain the batch meanwhile.
    for (EventListener* l : all) l->retain();
    for (EventListener* l : all) removeEventListener(l);
    for (EventListener* l : all) l->release();
}

// Sets a flag on the listeners registered at this moment. Listeners added later are not touched
// here; they take their flag from the node's own paused state in registerListener.
void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    forEachTarget(target, recursive, [this](Node* node) {
        auto it = _nodeListeners.find(node);
        if (it == _nodeListeners.end()) return;
        for (EventListener* l : it->second) l->_paused = true;
    });
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    forEachTarget(target, recursive, [this](Node* node) {
        auto it = _nodeListeners.find(node);
        if (it == _nodeListeners.end()) return;
        for (EventListener* l : it->second) l->_paused = false;
    });
}

// Does nothing for unregistered or scene-graph listeners. The arrival number is kept, so among
// equal priorities the listener still ranks by when it was registered, not by when its priority
// changed.
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->_registered || listener->_node) return;
    if (listener->_fixedPriority == fixedPriority) return;
    listener->_fixedPriority = fixedPriority;
    auto it = _listeners.find(listener->_listenerID);
    if (it != _listeners.end()) it->second.fixedDirty = true;
}

// Paused and disabled listeners count as well, since only list membership is checked.
bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    auto it = _listeners.find(listenerID);
    return it != _listeners.end() && (!it->second.fixed.empty() || !it->second.sceneGraph.empty());
}

// ---------------------------------------------------------------- ordering

// The renderer's order: children with local z < 0, then the node (with the nodes it draws as its
// own content, appendOwnContentNodes), then the other children, each
// list sorted by local z and then arrival (the order sortAllChildren gives, computed here on a
// copy so that a dispatch never reorders a list someone may be walking).
void EventDispatcher::collectDrawOrder(Node* node, uint64_t& counter, DrawOrder& order) const {
    auto drawsBefore = [](const Node* a, const Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder() ||
               (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
    };
    const std::vector<Node*>& children = node->getChildren();
    std::vector<Node*> sorted;
    const std::vector<Node*>* list = &children;
    // The copy and sort are paid for only when the children are out of order.
    if (!std::is_sorted(children.begin(), children.end(), drawsBefore)) {
        sorted = children;
        std::sort(sorted.begin(), sorted.end(), drawsBefore);
        list = &sorted;
    }
    size_t i = 0;
    // Indexes grow in drawing order. A node with leaf children A (z -1) and B (z 0) and no own
    // content gives A 0, the node 1 and B 2, so touches are offered to B, then the node, then A.
    for (; i < list->size() && (*list)[i]->getLocalZOrder() < 0; ++i) collectDrawOrder((*list)[i], counter, order);
    if (_nodeListeners.count(node)) order.index[node] = counter;
    // Counts nodes without listeners too. Each node thus keeps the same index when the order is
    // rebuilt only because a new listener node appeared, and lists ranked earlier at the same
    // version and root remain correct.
    ++counter;
    std::vector<Node*> ownContent;  // drawn with the node itself, before its other children
    node->appendOwnContentNodes(ownContent);
    for (Node* extra : ownContent) collectDrawOrder(extra, counter, order);
    for (; i < list->size(); ++i) collectDrawOrder((*list)[i], counter, order);
}

void EventDispatcher::buildDrawOrder(DrawOrder& order) const {
    Node* root = _sceneRoot ? _sceneRoot() : nullptr;
    // Comparing the root as well as the version catches a switch to another scene. With no root
    // the index stays empty, and ranking falls back to registration order.
    if (order.built && order.version == Node::getDrawOrderVersion() && order.root == root) return;
    order.built = true;
    order.version = Node::getDrawOrderVersion();
    order.root = root;
    order.index.clear();
    uint64_t counter = 0;
    if (root) collectDrawOrder(root, counter, order);
}

// A snapshot: the dispatch walks it while callbacks change the real lists. The scene-graph part is
// ranked again only when its listeners or the draw order changed.
std::vector<EventListener*> EventDispatcher::orderedListeners(const std::string& listenerID, DrawOrder& order) {
    std::vector<EventListener*> out;
    auto it = _listeners.find(listenerID);
    if (it == _listeners.end()) return out;
    ListenerList& list = it->second;
    if (list.fixedDirty) {
        std::sort(list.fixed.begin(), list.fixed.end(), [](const EventListener* a, const EventListener* b) {
            return a->_fixedPriority < b->_fixedPriority ||
                   (a->_fixedPriority == b->_fixedPriority && a->_arrival < b->_arrival);
        });
        list.fixedDirty = false;
    }
    out.reserve(list.fixed.size() + list.sceneGraph.size());
    // Splits the sorted fixed list around the scene-graph block: priorities 5, -2, 0 and -7 come
    // out as -7, -2, the scene-graph listeners, 0, 5.
    auto firstNonNegative = std::find_if(list.fixed.begin(), list.fixed.end(),
                                         [](const EventListener* l) { return l->_fixedPriority >= 0; });
    out.insert(out.end(), list.fixed.begin(), firstNonNegative);

    if (!list.sceneGraph.empty()) {
        buildDrawOrder(order);
        // Each list remembers the version and root it was ranked by, because the shared draw order
        // may have been rebuilt on behalf of another listener ID since then.
        if (!list.rankedValid || list.rankedVersion != order.version || list.rankedRoot != order.root)
            rankSceneGraphListeners(list, order);
        out.insert(out.end(), list.sceneGraphRanked.begin(), list.sceneGraphRanked.end());
    }

    out.insert(out.end(), firstNonNegative, list.fixed.end());
    return out;
}

void EventDispatcher::rankSceneGraphListeners(ListenerList& list, const DrawOrder& order) {
    struct Keyed {
        EventListener* listener;
        bool drawn;
        float globalZ;
        uint64_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.sceneGraph.size());
    // Looks up the sort keys once per listener, so the comparisons below need no hash lookups.
    for (EventListener* l : list.sceneGraph) {
        auto found = order.index.find(l->_node);
        bool drawn = found != order.index.end();
        keyed.push_back({l, drawn, l->_node->getGlobalZOrder(), drawn ? found->second : 0});
    }
    // Topmost first; nodes outside the running scene come last, in registration order.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.drawn != b.drawn) return a.drawn;
        if (a.drawn) {
            // Global z outranks draw position: a node at global z 1 with index 2 comes before
            // nodes at global z 0 with indexes 7 and 3, which follow in that order. Two listeners
            // on one node tie on both keys and fall through to arrival.
            if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
            if (a.index != b.index) return a.index > b.index;
        }
        return a.listener->_arrival < b.listener->_arrival;
    });
    list.sceneGraphRanked.clear();
    for (const Keyed& k : keyed) list.sceneGraphRanked.push_back(k.listener);
    list.rankedValid = true;
    list.rankedVersion = order.version;
    list.rankedRoot = order.root;
}

// ---------------------------------------------------------------- dispatch

// arrivalLimit: the first registration number given after the dispatch began. A listener
// registered later (also one removed and added back meanwhile) waits for the next dispatch.
bool EventDispatcher::isReceiving(const EventListener* l, uint64_t arrivalLimit) {
    // Tested right before each call rather than when the list is built, since an earlier callback
    // in the same dispatch may have removed, disabled or paused this listener.
    if (!l->isRegistered() || !l->isEnabled() || l->isPaused()) return false;
    // If the next number is 12 when the dispatch begins, a listener registered by a callback gets
    // 12 or more and is skipped.
    if (l->_arrival >= arrivalLimit) return false;
    const Node* node = l->getAssociatedNode();
    return !node || node->isRunning();
}

template <class Fn>
void EventDispatcher::invoke(EventListener* listener, Event* event, Fn&& callback) {
    // The node may remove or release itself inside the callback; it dies after the call.
    RefPtr<Node> keepAlive(listener->_node);
    // The callback may remove the listener, which nulls its node pointer; keepAlive holds its own
    // reference and does not depend on that field afterwards.
    event->_currentTarget = listener->_node;
    callback();
    event->_currentTarget = nullptr;
}

// A disabled dispatcher drops the event; nothing is queued for later. The event's type decides the
// casts below, so it must match the object's real class.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || !event) return;
    DispatchScope scope(this);
    // Lets the same event object be dispatched again after an earlier round stopped it.
    event->_isStopped = false;
    const uint64_t arrivalLimit = _nextArrival;
    switch (event->getType()) {
        case Event::Type::TOUCH: dispatchTouch(static_cast<EventTouch*>(event), arrivalLimit); break;
        case Event::Type::KEYBOARD: {
            auto* keyEvent = static_cast<EventKeyboard*>(event);
            for (EventListener* l : orderedListeners(EventListenerKeyboard::LISTENER_ID, _drawOrder)) {
                // The type test guards the cast below: all kinds share one map keyed by string, so
                // a custom listener whose name equals this ID would land in the same list.
                if (!isReceiving(l, arrivalLimit) || l->getType() != EventListener::Type::KEYBOARD) continue;
                auto* keyboard = static_cast<EventListenerKeyboard*>(l);
                const auto& callback = keyEvent->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
                if (callback) invoke(l, event, [&] { callback(keyEvent->getKeyCode(), event); });
                if (event->isStopped()) break;
            }
            break;
        }
        case Event::Type::CUSTOM: {
            auto* custom = static_cast<EventCustom*>(event);
            for (EventListener* l : orderedListeners(custom->getEventName(), _drawOrder)) {
                if (!isReceiving(l, arrivalLimit) || l->getType() != EventListener::Type::CUSTOM) continue;
                auto* listener = static_cast<EventListenerCustom*>(l);
                if (listener->_onCustomEvent) invoke(l, event, [&] { listener->_onCustomEvent(custom); });
                if (event->isStopped()) break;
            }
            break;
        }
    }
}

// Runs in two phases. Each finger is first offered to the one-by-one listeners in order, until one
// swallows it; the fingers left over then go together to the all-at-once listeners. If one of two
// fingers is swallowed, the second phase sees only the other.
void EventDispatcher::dispatchTouch(EventTouch* event, uint64_t arrivalLimit) {
    using Code = EventTouch::EventCode;
    const Code code = event->getEventCode();
    const std::vector<Touch*> touches = event->getTouches();
    // Both lists are fixed before the first callback, so what the one-by-one phase changes does
    // not reorder the second phase.
    std::vector<EventListener*> oneByOne = orderedListeners(EventListenerTouchOneByOne::LISTENER_ID, _drawOrder);
    std::vector<EventListener*> allAtOnce = orderedListeners(EventListenerTouchAllAtOnce::LISTENER_ID, _drawOrder);
    std::vector<Touch*> unswallowed;
    unswallowed.reserve(touches.size());

    for (Touch* touch : touches) {
        if (!touch) continue;
        bool swallowed = false;
        for (EventListener* l : oneByOne) {
            if (!isReceiving(l, arrivalLimit) || l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
            if (code == Code::BEGAN) {
                if (!listener->onTouchBegan) continue;
                bool claimed = false;
                invoke(l, event, [&] { claimed = listener->onTouchBegan(touch, event); });
                // A listener removed inside its began callback claims nothing.
                if (claimed && listener->isRegistered()) {
                    // The node is still set here, because removal, which would clear it, was ruled
                    // out by the check above.
                    if (listener->getAssociatedNode()) ++_sceneGraphTouchClaims;
                    listener->_claimedTouches.emplace_back(touch);
                    swallowed = listener->isSwallowTouches();
                }
            } else {
                // Moves, ends and cancels reach only listeners that claimed this finger when it
                // began; the others neither see it nor swallow it.
                if (!listener->hasClaimed(touch)) continue;
                const EventListenerTouchOneByOne::TouchCallback* callback =
                    code == Code::MOVED   ? &listener->onTouchMoved
                    : code == Code::ENDED ? &listener->onTouchEnded
                                          : &listener->onTouchCancelled;
                if (*callback) invoke(l, event, [&] { (*callback)(touch, event); });
                // A claimer that swallows does so even without a callback for this phase, so the
                // finger stays hidden from later listeners throughout.
                swallowed = listener->isSwallowTouches();
            }
            if (event->isStopped() || swallowed) break;
        }
        // Stopping the event also withholds the remaining fingers, and the return further down
        // then skips the all-at-once phase.
        if (event->isStopped()) break;
        if (!swallowed) unswallowed.push_back(touch);
    }
    if (code == Code::ENDED || code == Code::CANCELLED) {
        // The fingers are free again, also for claimers that were skipped (paused, disabled, or
        // the dispatch stopped).
        for (EventListener* l : oneByOne) {
            // Claims are dropped only after all fingers were delivered, since hasClaimed must
            // still answer true while the callbacks run. Removed listeners need no cleanup; their
            // claims went with the removal.
            if (!l->isRegistered() || l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
            for (Touch* touch : touches) static_cast<EventListenerTouchOneByOne*>(l)->dropClaim(touch);
        }
    }

    if (event->isStopped() || unswallowed.empty()) return;
    for (EventListener* l : allAtOnce) {
        if (!isReceiving(l, arrivalLimit) || l->getType() != EventListener::Type::TOUCH_ALL_AT_ONCE) continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
        const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
        switch (code) {
            case Code::BEGAN: callback = &listener->onTouchesBegan; break;
            case Code::MOVED: callback = &listener->onTouchesMoved; break;
            case Code::ENDED: callback = &listener->onTouchesEnded; break;
            case Code::CANCELLED: callback = &listener->onTouchesCancelled; break;
        }
        if (!*callback) continue;
        // Counted before the call, while the node is still known, as the callback may remove the
        // listener. Two such listeners that are both handed three fingers add 6.
        if (code == Code::BEGAN && l->getAssociatedNode()) _sceneGraphTouchClaims += unswallowed.size();
        invoke(l, event, [&] { (*callback)(unswallowed, event); });
        if (event->isStopped()) break;
    }
}

std::vector<Node*> EventDispatcher::getTouchTargets() {
    std::vector<Node*> nodes;
    // One-by-one listeners come first, as in dispatchTouch, so the topmost-first order holds
    // within each kind. A node with both kinds keeps the place it got from the first.
    for (const std::string* id : {&EventListenerTouchOneByOne::LISTENER_ID, &EventListenerTouchAllAtOnce::LISTENER_ID}) {
        for (EventListener* l : orderedListeners(*id, _drawOrder)) {
            Node* node = l->getAssociatedNode();
            // Passing the next unused arrival number makes the limit exclude nobody, so all
            // listeners registered so far can qualify.
            if (!node || !isReceiving(l, _nextArrival)) continue;
            if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
        }
    }
    return nodes;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on this stack frame and delivery is synchronous, so listeners must not keep
    // the event pointer after their callback returns.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

}  // namespace engine
