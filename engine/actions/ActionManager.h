#pragma once
// Runs actions on their targets. Each frame it updates a target's actions in the order they were
// added; it retains a target while the target has actions, and each action while it runs.
// Starting or stopping actions on the same node from inside an action's callback, or removing the
// node, is safe:
// - an action is started when it is added and first stepped by the next update (never by the
//   update that is running when it was added);
// - stopping the action that is being stepped takes effect when its step returns, so the rest of
//   that step still runs (a call that follows a RemoveSelf in the same sequence and frame runs,
//   and the node is kept alive until then);
// - a target whose actions are all gone is released after the running update ends.
// An action runs on one target at a time; adding an action that is still running is refused. A
// finished or stopped action can be added again. Main thread only.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Paused applies when the target has no actions yet; otherwise the target keeps its state.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action with the tag, in the order they were added. INVALID_TAG matches nothing.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Every action sharing a bit with flags.
    void removeActionsByFlags(unsigned int flags, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Pauses every target that has running actions; returns them, retained, so they can be
    // resumed (a target freed meanwhile could otherwise leave its address to another node).
    std::vector<RefPtr<Node>> pauseAllRunningActions();
    void resumeTargets(const std::vector<RefPtr<Node>>& targets);

    void update(float dt);

private:
    struct Entry;
    struct Element;

    Element* find(const Node* target) const;
    // Takes the action out of its element and stops and releases it (deferred for the action
    // being stepped). The element may be left empty.
    void detach(Element* element, size_t index);
    // When the outermost call returns: drops removed entries, and deletes the elements left
    // without actions, releasing their targets.
    void collectGarbage();

    std::unordered_map<const Node*, Element*> _targets;
    std::vector<Element*> _order;  // targets in the order they first got an action
    Action* _current = nullptr;    // the action being stepped
    bool _currentRemoved = false;  // it was removed during its step
    bool _updating = false;
    int _busy = 0;                 // depth of update and public calls in progress
    bool _hasGarbage = false;
    uint64_t _tick = 0;            // number of the running (or last) update
};

}  // namespace engine
