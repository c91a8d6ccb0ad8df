/*
 * Keeps a tree of reference-counted nodes and carries transforms, colour, opacity and running
 * state down it. A parent holds one reference to each child, while the child points back without
 * owning. Setters mostly store a value and mark the transform dirty; the matrix is rebuilt when
 * next asked for, and visit combines it with the parent's while drawing in z order. Adding a child
 * to a running node enters it and removing it exits it, which resumes or pauses its timers,
 * actions and listeners. Changes that can alter what is drawn, or in which order, also raise a
 * shared version counter.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/Touch.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace engine {

// One counter serves all nodes. It breaks ties between siblings of equal z, so the one added or
// reordered last is drawn on top.
uint64_t Node::s_globalOrderOfArrival = 1;

Node::Node()
    : _scheduler(NodeServices::get().scheduler),
      _actionManager(NodeServices::get().actionManager),
      _eventDispatcher(NodeServices::get().eventDispatcher) {}

Node::~Node() {
    // Nothing may call back into a freed node: drop its timers, actions and listeners.
    _scheduler->unscheduleAllForTarget(this);
    _actionManager->removeAllActionsFromTarget(this);
    _eventDispatcher->removeEventListenersForTarget(this);
    // A child may outlive its parent if something else holds a reference, so its back pointer is
    // cleared before the parent's reference is given up. No exit or cleanup hooks run here.
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
}

Node* Node::create() { return createObject<Node>(); }

bool Node::init() { return true; }

// ---------------------------------------------------------------- z order

void Node::setLocalZOrder(int z) {
    // Setting the same z leaves the order of arrival alone, whereas calling reorderChild directly
    // renews it.
    if (_localZOrder == z) return;
    if (_parent) {
        // The parent has to know, as its list needs sorting again before the next draw.
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
    }
}

void Node::setGlobalZOrder(float z) {
    if (_globalZOrder == z) return;
    _globalZOrder = z;
    ++s_drawOrderVersion;
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& position) {
    if (_position == position) return;
    _position = position;
    markTransformDirty();
}

// Worked out once from the parent's present size and not remembered, so a later resize of the
// parent does not move the node. Half of an 800 x 600 parent gives (400, 300); without a parent
// the result is (0, 0).
void Node::setNormalizedPosition(const Vec2& p) {
    Size parentSize = _parent ? _parent->getContentSize() : Size::ZERO;
    setPosition(Vec2(p.x * parentSize.width, p.y * parentSize.height));
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
void Node::setScaleY(float scaleY) { setScale(_scaleX, scaleY); }

void Node::setRotation(float degrees) {
    // Both angles must match before returning, since the skew setters can make them differ.
    if (_rotationX == degrees && _rotationY == degrees) return;
    _rotationX = _rotationY = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    if (_rotationX == degrees) return;
    _rotationX = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (_rotationY == degrees) return;
    _rotationY = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    if (_skewX == degrees) return;
    _skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (_skewY == degrees) return;
    _skewY = degrees;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (_anchorPoint == anchor) return;
    _anchorPoint = anchor;
    // The anchor in points is derived from both anchor and size, so setContentSize refreshes it
    // too. Anchor (0.5, 0.5) on a 200 x 100 node gives (100, 50).
    _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorPointForPosition == ignore) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (_contentSize == size) return;
    _contentSize = size;
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    // Stays set until the next visit, which passes it down to the subtree as a flag and clears it.
    _contentSizeDirty = true;
    markTransformDirty();
}

// The box is in the parent's space and covers this node's own content rectangle, not its children.
Rect Node::getBoundingBox() const {
    return getNodeToParentAffineTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

void Node::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    ++s_drawOrderVersion;
    // A hidden node is not visited and so misses the dirty flags of ancestors that moved
    // meanwhile. Marking it dirty makes its first visit report a change to the whole subtree.
    if (visible) markTransformDirty();
}

void Node::setUserObject(Ref* object) { _userObject.reset(object); }

void Node::setGLProgramState(GLProgramState* state) { _glProgramState.reset(state); }

// ---------------------------------------------------------------- transforms

// M = T(position [+ anchor when ignored]) * R(rotation skews) * S(scale) * K(skew) * T(-anchor).
const Mat4& Node::getNodeToParentTransform() const {
    if (!_transformDirty) return _transform;
    float x = _position.x, y = _position.y;
    // Adding the anchor here cancels the -anchor shift at the end. With position (10, 20) and
    // anchor (100, 50) the pivot is (110, 70), and an unrotated, unscaled node has its corner back
    // at (10, 20).
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    // Rotation skews as the layout editor draws them: X is a horizontal skew that turns the y
    // axis, Y a vertical one that turns the x axis, each clockwise; equal values rotate.
    float rx = -degreesToRadians(_rotationX), ry = -degreesToRadians(_rotationY);
    float cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry);
    // The first pair is the image of the x axis, the second that of the y axis. A rotation of 90
    // at scale 1 gives about (0, -1) and (1, 0), a quarter turn clockwise with y pointing up.
    AffineTransform rs{cy * _scaleX, sy * _scaleX, -sx * _scaleY, cx * _scaleY, 0, 0};
    if (_skewX != 0 || _skewY != 0) {
        AffineTransform skew{1, std::tan(degreesToRadians(_skewY)), std::tan(degreesToRadians(_skewX)), 1, 0, 0};
        // Skew multiplies from the right, so it acts on a point before scale and rotation do. The
        // usual case of no skew avoids the tangents.
        rs = rs * skew;
    }
    AffineTransform t = AffineTransform::translation(x, y) * rs *
                        AffineTransform::translation(-_anchorPointInPoints.x, -_anchorPointInPoints.y);
    _transform = Mat4::fromAffine(t);
    _transformDirty = false;
    return _transform;
}

// Each ancestor multiplies from the left, so the point passes through the nearest parent first.
// The walk to the root is repeated on each call, though the local matrices are cached.
Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

// Measured from the anchor instead of the bottom-left corner: with the anchor at (100, 50), node
// point (120, 80) becomes (20, 30). The matching world conversion adds the anchor back first.
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

// Reaches the children present now; one added later keeps its own mask.
void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren)
        for (Node* c : _children) c->setCameraMask(mask, true);
}

// ---------------------------------------------------------------- children

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

// Passes the child's present tag along so that adding it does not change the tag. The null tests
// only prevent a read through a null child, which the next overload ignores.
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->_tag : INVALID_TAG); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // A child in two lists would be retained and visited by both parents while pointing back to
    // just one.
    if (!ENGINE_ASSERT(!child->_parent, "refused: the child already has a parent")) return;
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    if (!ENGINE_ASSERT(!child->_parent, "refused: the child already has a parent")) return;
    child->_name = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    // This reference belongs to the child list and is given back in detachChild,
    // removeAllChildrenWithCleanup or the destructor.
    child->retain();
    _children.push_back(child);
    child->_localZOrder = z;
    child->_orderOfArrival = s_globalOrderOfArrival++;
    child->_parent = this;
    child->markTransformDirty();
    _reorderChildDirty = true;
    ++s_drawOrderVersion;
    // A cascading parent applies its tint at once; otherwise the child keeps the displayed values
    // it came with.
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
    // The hooks come last, so they see the child fully attached, with parent, z and colours in
    // place. A parent that is already running has no transition to wait for, so both hooks follow
    // each other directly.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Looks at direct children only and returns the first match in list order, which sorting can
// change when tags repeat.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // Without this test an empty name would match the first unnamed child.
    if (name.empty()) return nullptr;
    for (Node* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) n = n->_parent;
    // Gives null when the topmost node is not a Scene, as in a tree that has not been attached to
    // one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    // A child already on its way out (an exit hook that removes its own node) leaves once.
    if (!child || child->_detaching) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

// Runs the exit hooks, then cleanup, then unlinks. Since a hook can run arbitrary code, including
// changes to this node's list, the index passed in is checked again before the erase.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    RefPtr<Node> keep(child);  // the hooks may drop every other reference to it
    // Exit hooks run while the child is still attached, as their code may look at the parent.
    child->_detaching = true;
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, timers and actions stay registered and onExit has merely paused them, so
    // adding the child to a running parent again resumes them.
    if (cleanup) child->cleanup();
    child->_detaching = false;
    // The hooks may have changed the list; find the child again.
    if (index >= _children.size() || _children[index] != child) {
        auto it = std::find(_children.begin(), _children.end(), child);
        // A hook has already taken the child out, for example through removeAllChildren, which
        // also gave back the list's reference. Releasing here would do so twice.
        if (it == _children.end()) return;
        index = static_cast<size_t>(it - _children.begin());
    }
    child->_parent = nullptr;
    _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
    ++s_drawOrderVersion;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // The list is emptied before any hook runs. A hook that removes one of these children finds
    // nothing to remove, so the list's reference is released once, and children added by a hook go
    // into the new list and stay.
    children.swap(_children);
    ++s_drawOrderVersion;
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->_parent = nullptr;
        child->release();
    }
}

// Only marks the list for sorting; the move happens in sortAllChildren. The new arrival number
// puts the child above its equals even when z is unchanged: for A, B, C at z 0, reordering A to 0
// gives B, C, A.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    _reorderChildDirty = true;
    ++s_drawOrderVersion;
    child->_orderOfArrival = s_globalOrderOfArrival++;
    child->_localZOrder = localZOrder;
}

// Sorting waits until the next visit, so many changes in a frame cost one sort. Pairs of z and
// arrival (1,5), (0,7), (0,6) become (0,6), (0,7), (1,5).
void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    });
    _reorderChildDirty = false;
}

// ---------------------------------------------------------------- running state

// Children are walked over a retained copy: a hook may add, remove or free siblings.
template <class Fn>
static void forEachChildSafely(const std::vector<Node*>& children, Fn fn) {
    std::vector<Node*> copy = children;
    // All are retained before the first call, as a hook on one child may free a later one. A child
    // removed midway still gets its call; one added midway does not.
    for (Node* c : copy) c->retain();
    for (Node* c : copy) fn(c);
    for (Node* c : copy) c->release();
}

void Node::onEnter() {
    // Set before the walk so that a child added by a hook is entered by insertChild, as the copied
    // list does not contain it.
    _running = true;
    forEachChildSafely(_children, [](Node* c) { c->onEnter(); });
    // The node's own timers, actions and listeners start only after its children have entered.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    forEachChildSafely(_children, [](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely(_children, [](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    pause();
    // Cleared before the walk, so a child removed by a hook is not exited a second time by
    // detachChild, and one added now is not entered.
    _running = false;
    forEachChildSafely(_children, [](Node* c) { c->onExit(); });
}

// Clears actions and timers through the whole subtree. Event listeners are left in place; the
// destructor drops them.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely(_children, [](Node* c) { c->cleanup(); });
}

// Affects this node alone. Subtrees are resumed and paused through onEnter and onExit, which call
// this pair on each node.
void Node::resume() {
    _paused = false;
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause() {
    _paused = true;
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

// ---------------------------------------------------------------- colour and opacity

void Node::setOpacity(uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    // Replaces the displayed value just set with one scaled by the parent, if the parent cascades.
    updateCascadeOpacity();
}

namespace {
// A channel under its parent's: value x parent / 255, truncated. Under a full parent (the usual
// case) that is the value itself, exactly, so no division is needed.
uint8_t underParent(uint8_t value, uint8_t parent) {
    // For example, 200 under 128 is 25600 / 255 = 100.39, which becomes 100.
    return parent == 255 ? value : static_cast<uint8_t>(value * parent / 255.0f);
}
}  // namespace

// Starts from the real opacity each time, so repeated updates do not compound. The virtual
// updateColor runs before the children are told. A real 128 under 128 shows as 64, and a fully
// opaque child below it also gets 64 if this node cascades.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = underParent(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (Node* c : _children) c->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // A parent value of 255 changes nothing, so the children return to their own opacity and pass
    // it on where they cascade themselves.
    for (Node* c : _children) c->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

// Works like the opacity cascade, one channel at a time: (255, 100, 0) under (128, 255, 255) gives
// (128, 100, 0).
void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = underParent(_realColor.r, parentColor.r);
    _displayedColor.g = underParent(_realColor.g, parentColor.g);
    _displayedColor.b = underParent(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled)
        for (Node* c : _children) c->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor() {
    // White is the neutral parent, as 255 in each channel leaves the node's own colour unchanged.
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    _displayedColor = _realColor;
    for (Node* c : _children) c->updateDisplayedColor(Color3B::WHITE);
}

// ---------------------------------------------------------------- drawing

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Flags only accumulate on the way down, so one dirty ancestor marks its whole subtree. They
    // are read before the local matrix is fetched, because fetching it clears the transform flag.
    uint32_t flags = parentFlags;
    if (_transformDirty) flags |= kFlagTransformDirty;
    if (_contentSizeDirty) flags |= kFlagContentSizeDirty;
    // Always recomputed: a node may be visited under another parent transform (drawn into a
    // render texture) between two frames of the scene, so a cached product could be stale.
    _modelViewTransform = parentTransform * getNodeToParentTransform();
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Skips the whole subtree and leaves its dirty flags standing for a later visit.
    if (!_visible) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // A null renderer still updates transforms and sort order throughout the visible subtree,
    // without drawing or touching the matrix stack.
    if (renderer) {
        renderer->pushMatrix(MatrixType::MODELVIEW);
        renderer->loadMatrix(MatrixType::MODELVIEW, _modelViewTransform);
    }
    sortAllChildren();
    size_t i = 0;
    // Children with negative z are drawn behind the node's own content and the rest in front, with
    // the index carrying over between the loops. For z values -1, 0 and 2 the order is -1, own
    // content, 0, 2. This relies on the sort just done.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i)
        _children[i]->visit(renderer, _modelViewTransform, flags);
    if (renderer) visitOwnContent(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, _modelViewTransform, flags);
    if (renderer) renderer->popMatrix(MatrixType::MODELVIEW);
}

// ---------------------------------------------------------------- scheduling

namespace {
// A node's keyed callback keeps the node alive through each call: it may remove itself.
SchedulerFunc whileAlive(Node* node, const SchedulerFunc& callback) {
    // An empty callback is passed on as empty; wrapped, it would look callable and throw when
    // invoked.
    if (!callback) return {};
    // The node is captured as a plain pointer, since an owning one would keep it alive for as long
    // as the callback is scheduled. The destructor unschedules its callbacks.
    return [node, callback](float dt) {
        RefPtr<Node> keep(node);
        callback(dt);
    };
}
}  // namespace

void Node::setScheduler(Scheduler* scheduler) {
    if (!scheduler || scheduler == _scheduler) return;
    // Timers on the old scheduler are dropped, not moved, so they must be scheduled again.
    _scheduler->unscheduleAllForTarget(this);
    _scheduler.reset(scheduler);
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

// A node that is not running registers paused; resume in onEnter sets it going. The other schedule
// calls do the same.
void Node::scheduleUpdateWithPriority(int priority) { _scheduler->scheduleUpdate(this, priority, !_running); }

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

bool Node::isScheduled(SEL_SCHEDULE selector) const { return _scheduler->isScheduled(selector, this); }

bool Node::isScheduled(const std::string& key) const { return _scheduler->isScheduled(key, this); }

void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f, kRepeatForever, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, kRepeatForever, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

// No repeats and no interval, so the delay alone decides when the single call comes.
void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) { _scheduler->unschedule(selector, this); }

// The key names the callback within this node and is what unschedule and isScheduled look up.
void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    _scheduler->schedule(whileAlive(this, callback), this, 0.0f, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    _scheduler->schedule(whileAlive(this, callback), this, interval, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    _scheduler->schedule(whileAlive(this, callback), this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    _scheduler->schedule(whileAlive(this, callback), this, 0.0f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

// ---------------------------------------------------------------- actions

void Node::setActionManager(ActionManager* manager) {
    if (!manager || manager == _actionManager) return;
    // Actions in progress are removed from the old manager, not carried over to the new one.
    _actionManager->removeAllActionsFromTarget(this);
    _actionManager.reset(manager);
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node that is paused or not yet running waits for resume. The same
    // pointer is returned, so the caller can pass it to stopAction later.
    _actionManager->addAction(action, this, !_running || _paused);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }
// Names no target, unlike the calls by tag, which are limited to this node.
void Node::stopAction(Action* action) { _actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { _actionManager->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return _actionManager->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return _actionManager->getNumberOfRunningActionsInTarget(this); }
size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return _actionManager->getNumberOfRunningActionsInTargetByTag(this, tag);
}

}  // namespace engine
