#pragma once
// The scene-graph node: transform, children kept in draw order, colour and opacity cascades,
// the running state and the node's scheduling and action helpers.
//
// Frame order (fixed; game code relies on it): the Director's scheduler tick runs per-frame
// updates by priority (the action manager's update, at system priority, first: actions move
// nodes before node updates read them; skeleton nodes apply their animation and then their
// world transforms in their update; nodes bound to bones follow in the same update), then the
// timers; after the tick the scene is visited and rendered.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Transform.h"
#include "engine/base/Types.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Touch;
class GLProgram;
class GLProgramState;

// Visit flags passed down the tree.
enum : uint32_t {
    kFlagTransformDirty = 1u << 0,
    kFlagContentSizeDirty = 1u << 1,
};

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    Node();
    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- z order
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    // Alias kept for game code written against the older name.
    void setZOrder(int z) { setLocalZOrder(z); }
    int getZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return _globalZOrder; }
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }
    // Changes whenever any node's draw order may have changed (children added or removed, local
    // or global z, visibility), so walks of the draw order can be cached until it moves.
    static uint64_t getDrawOrderVersion() { return s_drawOrderVersion; }

    // --- geometry
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void getPosition(float* x, float* y) const { *x = _position.x; *y = _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    // Position as a fraction of the parent's content size.
    void setNormalizedPosition(const Vec2& p);

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The uniform scale; meaningful when X and Y agree (X is returned otherwise).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Degrees, clockwise. setRotation sets both rotation skews. As in the layout editor, rotation
    // skew X turns the node's y axis (a horizontal skew) and rotation skew Y its x axis.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotationX; }
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return _rotationX; }
    float getRotationSkewY() const { return _rotationY; }

    // Degrees.
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // When set, the position names the node's bottom-left corner; rotation and scale still turn
    // around the anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    // The content rectangle in the parent's space (bounding box of the transformed corners).
    virtual Rect getBoundingBox() const;

    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }

    // --- identity and user data
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    // Retained while set.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return _userObject.get(); }

    // --- children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T getChildByName(const std::string& name) const { return dynamic_cast<T>(getChildByName(name)); }
    template <class T>
    T getChildByTag(int tag) const { return dynamic_cast<T>(getChildByTag(tag)); }
    // In draw order (sorted by local z, then arrival) once the node has been visited or sorted.
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    // Room for this many children in all, so that adding a known number allocates once.
    void reserveChildren(size_t count) { _children.reserve(count); }
    Node* getParent() const { return _parent; }
    virtual void setParent(Node* parent) { _parent = parent; }
    // Cleanup stops the child's actions and timers (recursively) before it leaves.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();
    // The scene this node belongs to, or null when it is not under one.
    Scene* getScene() const;

    // --- running state
    bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and all its children.
    virtual void cleanup();

    // --- colour and opacity
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);

    virtual const Color3B& getColor() const { return _realColor; }
    virtual void setColor(const Color3B& color);
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);

    virtual void setOpacityModifyRGB(bool value) { _opacityModifyRGB = value; }
    virtual bool isOpacityModifyRGB() const { return _opacityModifyRGB; }

    // --- transforms (node space has its origin at the content's bottom-left corner)
    virtual const Mat4& getNodeToParentTransform() const;
    AffineTransform getNodeToParentAffineTransform() const { return getNodeToParentTransform().toAffine(); }
    Mat4 getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    AffineTransform getNodeToWorldAffineTransform() const { return getNodeToWorldTransform().toAffine(); }
    AffineTransform getWorldToNodeAffineTransform() const { return getWorldToNodeTransform().toAffine(); }

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return _cameraMask; }

    // --- drawing
    // Visits children with local z < 0, draws itself, then the rest.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {}
    // What is drawn between the children with local z < 0 and the rest: draw() by default.
    virtual void visitOwnContent(Renderer* renderer, const Mat4& transform, uint32_t flags) {
        draw(renderer, transform, flags);
    }
    // Nodes that are not children but that visitOwnContent visits right after draw(), in the
    // order it visits them (appended to out). Walks of the draw order (the touch dispatcher's
    // ranking of listeners) follow them here, so an override of visitOwnContent that visits extra
    // nodes should report them.
    virtual void appendOwnContentNodes(std::vector<Node*>& /*out*/) const {}
    // The model-view used in the last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // Program used by drawing nodes, retained here.
    void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return _glProgramState.get(); }

    // --- scheduling (targets this node; paused while the node is not running)
    Scheduler* getScheduler() const { return _scheduler.get(); }
    virtual void setScheduler(Scheduler* scheduler);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    bool isScheduled(SEL_SCHEDULE selector) const;
    bool isScheduled(const std::string& key) const;
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    // Pause or resume this node's timers, updates, actions and touch listeners. A paused node's
    // later actions and listeners start paused too. Leaving the stage pauses, entering resumes.
    virtual void resume();
    virtual void pause();
    bool isPaused() const { return _paused; }
    virtual void update(float dt) {}

    // --- actions
    ActionManager* getActionManager() const { return _actionManager.get(); }
    virtual void setActionManager(ActionManager* manager);
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    size_t getNumberOfRunningActionsByTag(int tag) const;

    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }

protected:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);
    void markTransformDirty() { _transformDirty = true; _inverseDirty = true; }
    void updateCascadeOpacity();
    void disableCascadeOpacity();
    void updateCascadeColor();
    void disableCascadeColor();
    // Called after the displayed colour or opacity changed; drawing nodes refresh their vertices.
    virtual void updateColor() {}
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);

    Vec2 _position;
    float _scaleX = 1, _scaleY = 1;
    float _rotationX = 0, _rotationY = 0;
    float _skewX = 0, _skewY = 0;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    bool _visible = true;

    int _localZOrder = 0;
    float _globalZOrder = 0;
    uint64_t _orderOfArrival = 0;
    bool _reorderChildDirty = false;

    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;
    RefPtr<Ref> _userObject;

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _running = false;
    bool _paused = false;
    bool _detaching = false;  // its parent is running its exit hooks on the way out

    uint8_t _realOpacity = 255, _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE, _displayedColor = Color3B::WHITE;
    bool _cascadeOpacityEnabled = false, _cascadeColorEnabled = false;
    bool _opacityModifyRGB = false;

    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    Mat4 _modelViewTransform;
    bool _contentSizeDirty = true;
    unsigned short _cameraMask = 1;

    RefPtr<GLProgramState> _glProgramState;
    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;

private:
    static uint64_t s_globalOrderOfArrival;
    static inline uint64_t s_drawOrderVersion = 1;
};

}  // namespace engine
