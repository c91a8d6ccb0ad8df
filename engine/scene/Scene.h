#pragma once
// The root of a running node tree, the size of the window.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithSize(const Size& size);
    bool init() override;
    virtual bool initWithSize(const Size& size);
    // Transitions take the outgoing scene down themselves.
    virtual bool isTransition() const { return false; }
};

}  // namespace engine
