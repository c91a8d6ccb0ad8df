#pragma once
// A node whose children move at their own rates as the node moves: a child added with a ratio
// and an offset is placed at  offset + p x (ratio - 1),  where p is the node's absolute position
// (its position plus those of all its ancestors) plus the process-wide visit-position offset. A
// ratio of (1, 1) keeps a child fixed to the node, (0, 0) fixed to the screen. Children are placed
// when the node is visited and p has changed. Children added with the plain addChild are ordinary
// children. Main thread only.
//
// The visit-position offset lets code that draws a node somewhere else for a moment (a screen
// capture moves the captured node to the origin) keep the parallax layers arranged as they were
// on screen: set it to minus the shift while drawing, and back to zero after.
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class ParallaxNode : public Node {
public:
    static ParallaxNode* create();

    // Adds the child at local z-order z, placed now and whenever the node moves.
    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The ratio and offset a child was added with; false for ordinary children.
    bool getChildRatio(const Node* child, Vec2* ratio, Vec2* offset) const;

    static void setVisitPositionOffset(const Vec2& offset);
    static const Vec2& getVisitPositionOffset();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    struct Entry {
        Node* child;  // held by the child list
        Vec2 ratio;
        Vec2 offset;
    };
    Vec2 absolutePosition() const;
    static void place(const Entry& entry, const Vec2& position);
    void placeChildren(const Vec2& position);

    std::vector<Entry> _entries;
    Vec2 _lastPosition;
    bool _placed = false;
};

}  // namespace engine
