/*
 * Keeps a list of ratio entries beside the ordinary child list and, when visited, turns a changed
 * position sum into new child positions before the base visit draws them. An entry holds a bare
 * pointer, so the removal overrides drop it before the base class lets the child go. The static
 * offset is shared by all instances and added wherever a position is worked out.
 */
#include "engine/scene/ParallaxNode.h"

#include <algorithm>

namespace engine {

namespace {
Vec2 s_visitPositionOffset;
}  // namespace

ParallaxNode* ParallaxNode::create() { return createObject<ParallaxNode>(); }

void ParallaxNode::setVisitPositionOffset(const Vec2& offset) { s_visitPositionOffset = offset; }

const Vec2& ParallaxNode::getVisitPositionOffset() { return s_visitPositionOffset; }

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
    if (!child) return;
    if (child->getParent()) {
        // No entry is recorded for a child that already has a parent.
        Node::addChild(child, z);  // refused and logged there
        return;
    }
    _entries.push_back({child, ratio, offset});
    place(_entries.back(), absolutePosition() + s_visitPositionOffset);
    Node::addChild(child, z);
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [child](const Entry& e) { return e.child == child; }),
                   _entries.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    _entries.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

bool ParallaxNode::getChildRatio(const Node* child, Vec2* ratio, Vec2* offset) const {
    for (const Entry& e : _entries)
        if (e.child == child) {
            if (ratio) *ratio = e.ratio;
            if (offset) *offset = e.offset;
            return true;
        }
    return false;
}

Vec2 ParallaxNode::absolutePosition() const {
    Vec2 p = _position;
    // Only positions are summed; the scale and rotation of ancestors play no part.
    for (const Node* n = _parent; n; n = n->getParent()) p += n->getPosition();
    return p;
}

void ParallaxNode::place(const Entry& e, const Vec2& p) {
    // With p.x = 100, ratio 0.5 and offset 10 the child gets x = -40, which is 60 after the node's
    // own 100.
    e.child->setPosition(e.offset.x + p.x * (e.ratio.x - 1), e.offset.y + p.y * (e.ratio.y - 1));
}

void ParallaxNode::placeChildren(const Vec2& p) {
    for (const Entry& e : _entries) place(e, p);
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    Vec2 p = absolutePosition() + s_visitPositionOffset;
    if (!_placed || p != _lastPosition) {
        placeChildren(p);
        _lastPosition = p;
        _placed = true;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
