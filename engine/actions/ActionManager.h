#pragma once
// Runs actions on their targets. Each frame it updates a target's actions in the order they were
// added; it retains a target while the target has actions. Starting or stopping actions on the
// same node from inside an action's callback, or removing the node, is safe.
#include <cstddef>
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

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeActionsByFlags(unsigned int flags, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every target that has running actions; returns them so they can be resumed.
    std::vector<Node*> pauseAllRunningActions();
    void resumeTargets(const std::vector<Node*>& targets);

    void update(float dt);

private:
    struct Element;
    Element* find(const Node* target) const;
    void deleteElementIfDone(Element* element);

    std::unordered_map<const Node*, Element*> _targets;
    std::vector<Element*> _order;  // targets in the order they first got an action
    Element* _current = nullptr;
    bool _currentSalvaged = false;
};

}  // namespace engine
