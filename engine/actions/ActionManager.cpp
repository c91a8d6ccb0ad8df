/*
 * Keeps one element per target, holding that target's actions in the order they were added, and
 * steps them once per update. Elements are found through _targets and walked through _order, and
 * both refer to the same objects. Each mutating call that can run callbacks raises _busy, works by
 * index, and lowers it again; a removal only nulls its entry, and the call that brings _busy back
 * to 0 compacts the lists. References are balanced along the way: an action is retained when added
 * and released after stop(), a target is retained with its element and released after the element
 * is deleted.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// Entries and elements are never erased while the manager is busy (inside update or a public
// call, which callbacks and destructors may nest): a removed entry is nulled, and garbage is
// collected when the outermost call returns. So indices stay valid across callbacks, and an
// element, with the reference it holds on its target, outlives every step on it.
struct ActionManager::Entry {
    Action* action;    // retained; null once removed
    uint64_t addedIn;  // the update during which it was added, 0 outside updates
};

struct ActionManager::Element {
    Node* target = nullptr;  // retained
    std::vector<Entry> entries;
    size_t live = 0;  // entries not yet removed
    bool paused = false;
    bool dirty = false;  // has removed entries
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

// A null target is simply not found, because addAction never stores one; callers rely on this
// instead of checking it themselves.
ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = _targets.find(target);
    return it == _targets.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        ENGINE_LOG("no action or no target");
        return;
    }
    if (action->getTarget()) {
        ENGINE_LOG("the action is already running; it is not added again");
        return;
    }
    Element* element = find(target);
    if (!element) {
        element = new Element;
        element->target = target;
        target->retain();
        _targets.emplace(target, element);
        _order.push_back(element);
    }
    // This also covers an element whose actions were all removed but which is not yet collected:
    // it is reused and takes the new paused state, as a fresh one would.
    if (element->live == 0) element->paused = paused;
    action->retain();
    // The first update runs with _tick 1, so stamp 0 never equals a running update. An action
    // added during update 7 is stamped 7, skipped for the rest of it and first stepped in update
    // 8.
    element->entries.push_back({action, _updating ? _tick : 0});
    ++element->live;
    // Starting the action may call back into the manager. With _busy raised, a removal made there
    // only nulls the entry, so the element survives until the start has returned.
    ++_busy;
    action->startWithTarget(target);
    if (--_busy == 0) collectGarbage();
}

// Does nothing for an entry already removed, so loops may pass every index. The entry is nulled
// and live lowered before stop() runs, so a nested call sees the action as gone and cannot stop or
// release it twice.
void ActionManager::detach(Element* element, size_t index) {
    Action* action = element->entries[index].action;
    if (!action) return;
    element->entries[index].action = nullptr;
    element->dirty = true;
    --element->live;
    _hasGarbage = true;
    if (action == _current) {
        _currentRemoved = true;  // update() stops and releases it when its step returns
        return;
    }
    action->stop();
    action->release();
}

void ActionManager::removeAllActions() {
    ++_busy;
    // The size is read again on each pass, so targets appended by callbacks during the loop are
    // cleared too. An action added to a target already passed stays.
    for (size_t i = 0; i < _order.size(); ++i) {
        Element* element = _order[i];
        for (size_t j = 0; j < element->entries.size(); ++j) detach(element, j);
    }
    if (--_busy == 0) collectGarbage();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    ++_busy;
    for (size_t j = 0; j < element->entries.size(); ++j) detach(element, j);
    if (--_busy == 0) collectGarbage();
}

// Looks the element up by the action's own target, so only that target's entries are searched. An
// action that has no entry there is left alone.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    ++_busy;
    for (size_t j = 0; j < element->entries.size(); ++j) {
        if (element->entries[j].action == action) {
            detach(element, j);
            break;
        }
    }
    if (--_busy == 0) collectGarbage();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = tag == Action::INVALID_TAG ? nullptr : find(target);
    if (!element) return;
    ++_busy;
    for (size_t j = 0; j < element->entries.size(); ++j) {
        Action* action = element->entries[j].action;
        if (action && action->getTag() == tag) {
            detach(element, j);
            break;
        }
    }
    if (--_busy == 0) collectGarbage();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = tag == Action::INVALID_TAG ? nullptr : find(target);
    if (!element) return;
    ++_busy;
    for (size_t j = 0; j < element->entries.size(); ++j) {
        // Read afresh for each entry, since stopping an earlier action may have removed this one
        // or appended others.
        Action* action = element->entries[j].action;
        if (action && action->getTag() == tag) detach(element, j);
    }
    if (--_busy == 0) collectGarbage();
}

// Flags 6 removes an action with flags 2, which shares a bit, but not one with flags 9. Zero
// shares no bit with anything, hence the early exit.
void ActionManager::removeActionsByFlags(unsigned int flags, Node* target) {
    Element* element = flags == 0 ? nullptr : find(target);
    if (!element) return;
    ++_busy;
    for (size_t j = 0; j < element->entries.size(); ++j) {
        Action* action = element->entries[j].action;
        if (action && (action->getFlags() & flags) != 0) detach(element, j);
    }
    if (--_busy == 0) collectGarbage();
}

// The returned pointer is not retained for the caller; the manager's own reference ends when the
// action finishes or is removed.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = tag == Action::INVALID_TAG ? nullptr : find(target);
    if (!element) return nullptr;
    for (const Entry& entry : element->entries)
        if (entry.action && entry.action->getTag() == tag) return entry.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    // The size of entries would be too high here while removed entries still wait for collection.
    return element ? element->live : 0;
}

size_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const {
    Element* element = tag == Action::INVALID_TAG ? nullptr : find(target);
    if (!element) return 0;
    return static_cast<size_t>(std::count_if(element->entries.begin(), element->entries.end(), [tag](const Entry& e) {
        return e.action && e.action->getTag() == tag;
    }));
}

// A target without actions has no element, so pausing it leaves no trace; a later addAction
// decides by its own paused argument.
void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* element = find(target);
    return element && element->paused;
}

std::vector<RefPtr<Node>> ActionManager::pauseAllRunningActions() {
    std::vector<RefPtr<Node>> paused;
    for (Element* element : _order) {
        // Targets that were already paused are left out, so handing the result to resumeTargets
        // does not wake them.
        if (!element->paused && element->live > 0) {
            element->paused = true;
            paused.push_back(element->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const std::vector<RefPtr<Node>>& targets) {
    for (const RefPtr<Node>& target : targets) resumeTarget(target.get());
}

void ActionManager::update(float dt) {
    retain();  // a callback may drop the last outside reference to the manager
    ++_tick;
    _updating = true;
    ++_busy;
    // Targets and actions added by callbacks during this update are appended; the stamp skips
    // the new actions until the next update.
    for (size_t i = 0; i < _order.size(); ++i) {
        Element* element = _order[i];
        // The paused flag is tested before each entry, so a callback that pauses the target also
        // holds back its remaining actions in this update.
        for (size_t j = 0; j < element->entries.size() && !element->paused; ++j) {
            Action* action = element->entries[j].action;
            if (!action || element->entries[j].addedIn == _tick) continue;
            _current = action;
            _currentRemoved = false;
            action->step(dt);
            _current = nullptr;
            // detach() has already nulled the entry and corrected the counts, leaving only the
            // stop and release it put off.
            if (_currentRemoved) {
                action->stop();
                action->release();
            } else if (action->isDone()) {
                // Cleared before stop() for the same reason as in detach(): callbacks must find
                // the action already gone.
                element->entries[j].action = nullptr;
                element->dirty = true;
                --element->live;
                _hasGarbage = true;
                action->stop();
                action->release();
            }
        }
    }
    // Reset before collecting, so that an action added by a destructor there is not stamped with
    // an update that is over.
    _updating = false;
    if (--_busy == 0) collectGarbage();
    // May destroy the manager, so no member can be touched after it.
    release();
}

void ActionManager::collectGarbage() {
    if (!_hasGarbage) return;
    // Cleared first, because _busy is 0 by now and a destructor run below may remove actions and
    // collect again.
    _hasGarbage = false;
    // First make the structures whole again, then release: releasing may run destructors that
    // call back into the manager.
    std::vector<Element*> dead;
    size_t kept = 0;
    for (Element* element : _order) {
        if (element->live == 0) {
            dead.push_back(element);
            _targets.erase(element->target);
            continue;
        }
        if (element->dirty) {
            auto& entries = element->entries;
            entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.action; }),
                          entries.end());
            element->dirty = false;
        }
        // Compacts in place and keeps the order: with A, B, C and B empty, C moves to slot 1 and
        // the list is cut to two.
        _order[kept++] = element;
    }
    _order.resize(kept);
    for (Element* element : dead) {
        // Copied out because the element is deleted before the release, which may destroy the
        // node.
        Node* target = element->target;
        delete element;
        target->release();
    }
}

}  // namespace engine
