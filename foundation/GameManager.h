#pragma once
// A process-wide holder for one node kept across scenes: the node (retained) with a tag, and two
// lists that go with it, node names and opacities. clear() lets go of all three together.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}  // namespace engine

class GameManager {
public:
    // Created on first call, lives for the run.
    static GameManager* getInstance();
    static void destroy();

    // Holds the node (retained; the one held before is released) under the tag.
    void setNode(engine::Node* node, int tag);
    engine::Node* getNode() const { return _node.get(); }
    int getTag() const { return _tag; }

    std::vector<std::string>& getNodeNames() { return _nodeNames; }
    std::vector<uint8_t>& getOpacities() { return _opacities; }

    // Releases the node and empties both lists; the tag goes back to -1.
    void clear();

private:
    GameManager() = default;
    ~GameManager();

    engine::RefPtr<engine::Node> _node;
    int _tag = -1;
    std::vector<std::string> _nodeNames;
    std::vector<uint8_t> _opacities;
};
