#pragma once
// The touch and state mix-in of every touchable toolkit node (sprites, buttons, layers, screens,
// popups, skeletons). A toolkit node class derives from an engine node class first and from
// QXBase second:
//
//     class QXSprite : public engine::Sprite, public QXBase { ... };
//
// and keeps this contract:
//   - onEnter calls doOnEnter() before the engine node's own onEnter; onExit calls doOnExit()
//     before the engine node's own onExit (listeners come and go with the stage);
//   - it implements the abstract operations below (textures, content rectangles, clone);
//   - it overrides getQXInstanceTypeHint() to say what it is (QXSprite 1, QXLayer 2,
//     QXSkeletonAnimation 3, a 3-D sprite 4); subclasses inherit the answer. nodeQXInstanceType
//     asks the node itself, so QXBase needs no knowledge of the classes built on it.
//
// The mix-in turns the engine's touches into the events the game reacts to: press, click,
// double click, drag (free, axis-locked, clamped to a rectangle, vetoable), two-finger zoom and
// rotate, touch end and cancel. Every event reaches the game through an overridable hook
// (doEventClick, ...) that calls the callback set by the matching setter (setOnClick, ...); each
// hook gets a QXTouchEvent that lives only for the call.
//
// Beside touches it offers the node services: saved-property snapshots, press feedback (colour,
// opacity and pressed textures), enable and the grey look down the subtree, following another
// node, geometry between nodes, cloning, ready-made actions and three user slots.
//
// Lifetime: the destructor removes the mix-in's listeners, unschedules its timers (the forced
// end and the follow step), gives back the global touch it owned and releases what it retains
// (user object, followed node). Every callback into the mix-in retains its node for the
// duration, so a node may remove or release itself inside its own callback.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/QXJavaBridge.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "toolkit/QXTouchEvent.h"

namespace engine {
class Action;
class Event;
class EventDispatcher;
class EventListenerCustom;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
class Touch;
}  // namespace engine

// What nodeQXInstanceType reports.
enum QXInstanceType : int {
    QXInstanceTypeNone = 0,
    QXInstanceTypeSprite = 1,    // QXSprite and everything built on it (buttons included)
    QXInstanceTypeLayer = 2,     // QXLayer and subclasses
    QXInstanceTypeSkeleton = 3,  // QXSkeletonAnimation
    QXInstanceTypeSprite3D = 4,  // a 3-D toolkit sprite
};

class QXBase {
public:
    using TouchAbleCallback = std::function<bool(engine::Node*, QXTouchEvent*)>;
    using WillMoveToCallback = std::function<bool(engine::Node*, QXTouchEvent*)>;
    using TouchCallback = std::function<void(engine::Node*, QXTouchEvent*)>;
    using SelectedCallback = std::function<void(engine::Node*, bool)>;

    // Id of the engine touch that currently owns a toolkit node; -1 for none.
    static int globalMovingTouchId;
    // The "z order" argument of cloneToNode that keeps the cloned node's own local z-order.
    static constexpr int kKeepZOrder = -99999;
    // Scheduler key prefix of the forced end's one-shot (followed by a running number).
    static constexpr const char* kEndTouchKeyPrefix = "EndTouchId";
    // Custom event the bridge posts when a full-screen advertisement starts.
    static constexpr const char* kFullScreenAdStartedEvent = QXJavaBridge::kFullScreenAdStartedEvent;

    QXBase();
    QXBase(const QXBase&) = delete;
    QXBase& operator=(const QXBase&) = delete;

    // ---------------------------------------------------------------- hooks
    // Each calls its callback when one is set; the two bool hooks answer true without one. The
    // node passed is always nodeInstance().
    virtual bool doEventTouchAble(engine::Node* node, QXTouchEvent* event);
    virtual void doEventClick(engine::Node* node, QXTouchEvent* event);
    virtual void doEventDblClick(engine::Node* node, QXTouchEvent* event);
    virtual bool doEventWillMoveTo(engine::Node* node, QXTouchEvent* event);
    virtual void doEventMoving(engine::Node* node, QXTouchEvent* event);
    virtual void doEventMoveEnded(engine::Node* node, QXTouchEvent* event);
    virtual void doEventSelected(engine::Node* node, bool selected);
    virtual void doEventTouchEnded(engine::Node* node, QXTouchEvent* event);
    virtual void doEventTouchCancelled(engine::Node* node, QXTouchEvent* event);

    // Registers the listeners (when auto register is on).
    virtual void doOnEnter();
    // While auto register is on: forgets the touch in progress and removes the listeners.
    virtual void doOnExit();
    virtual ~QXBase();

    // ---------------------------------------------------------------- settings
    virtual int64_t getDoubleClickSpeed() const { return _touchSettings.doubleClickSpeed; }
    virtual void setDoubleClickSpeed(int64_t ms) { _touchSettings.doubleClickSpeed = ms; }
    virtual bool getClickEffect() const { return _feedback.clickEffect; }
    virtual void setClickEffect(bool on) { _feedback.clickEffect = on; }
    virtual bool getHorizontalMove() const { return _touchSettings.horizontalMove; }
    virtual void setHorizontalMove(bool on) { _touchSettings.horizontalMove = on; }
    virtual bool getVerticalMove() const { return _touchSettings.verticalMove; }
    virtual void setVerticalMove(bool on) { _touchSettings.verticalMove = on; }
    virtual bool getMoveEffect() const { return _feedback.moveEffect; }
    virtual void setMoveEffect(bool on) { _feedback.moveEffect = on; }
    // Drags keep the node's position inside it; a zero width and height means no clamp.
    virtual const engine::Rect& getMoveAbleRect() const { return _touchSettings.moveAbleRect; }
    virtual void setMoveAbleRect(const engine::Rect& rect) { _touchSettings.moveAbleRect = rect; }
    virtual float getZoomMinScale() const { return _touchSettings.zoomMinScale; }
    virtual void setZoomMinScale(float scale) { _touchSettings.zoomMinScale = scale; }
    virtual float getZoomMaxScale() const { return _touchSettings.zoomMaxScale; }
    virtual void setZoomMaxScale(float scale) { _touchSettings.zoomMaxScale = scale; }
    virtual bool getEffectOpacityEnabled() const { return _feedback.effectOpacityEnabled; }
    virtual void setEffectOpacityEnabled(bool on) { _feedback.effectOpacityEnabled = on; }
    virtual uint8_t getEffectOpacity() const { return _feedback.effectOpacity; }
    virtual void setEffectOpacity(uint8_t opacity) { _feedback.effectOpacity = opacity; }
    virtual bool getEffectColorEnabled() const { return _feedback.effectColorEnabled; }
    virtual void setEffectColorEnabled(bool on) { _feedback.effectColorEnabled = on; }
    virtual const engine::Color3B& getEffectColor() const { return _feedback.effectColor; }
    virtual void setEffectColor(const engine::Color3B& color) { _feedback.effectColor = color; }
    // Refuse a new touch while another toolkit node owns one.
    virtual bool getTouchOneNodeOnce() const { return _touchSettings.touchOneNodeOnce; }
    virtual void setTouchOneNodeOnce(bool on) { _touchSettings.touchOneNodeOnce = on; }

    // ---------------------------------------------------------------- listeners and touches
    // addTouchEventListener (click-able or move-able, zoom-able or rotate-able) unless auto
    // register is off.
    virtual void autoAddTouchEventListener();
    // Creates and registers the one-finger listener (with the advertisement listener) and the
    // all-at-once listener, each when asked and not there yet.
    virtual void addTouchEventListener(bool oneFinger, bool allAtOnce);
    virtual void removeTouchEventListener();
    // The custom hit rectangle when one is set, else getContentRectInNode(); edges included.
    virtual bool containsTouchLocation(engine::Touch* touch);

    // The one-finger machine.
    virtual bool touchBegan(engine::Touch* touch, engine::Event* event);
    virtual void touchMoved(engine::Touch* touch, engine::Event* event);
    virtual void touchEnded(engine::Touch* touch, engine::Event* event);
    virtual void touchCancelled(engine::Touch* touch, engine::Event* event);
    // The second finger: pinch zoom and rotate of zoom-able or rotate-able nodes.
    virtual void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

    // The action tag by which the layout timeline binds animations to this node.
    virtual int getAnimationActionTag() const { return _user.animationActionTag; }
    virtual void setAnimationActionTag(int tag) { _user.animationActionTag = tag; }

    // ---------------------------------------------------------------- supplied by node classes
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    virtual engine::Size getContentScaleSize() = 0;
    virtual engine::Rect getContentRectInWorld() = 0;
    virtual engine::Rect getContentRectInNode() = 0;

    // ---------------------------------------------------------------- colour and opacity
    // Sets the node's value and, unless the node cascades it, every child's: toolkit children
    // pass it on, plain children just take it.
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const engine::Color3B& color);

    // ---------------------------------------------------------------- ready-made actions
    // Each returns the action run on the node itself (null when none was).
    // setOpacityAndChildren (0), then runActionFadeTo (duration, 255, ...).
    virtual engine::Action* runActionFadeIn(float duration, float delay, bool show, int depth, bool stopFirst);
    // runActionFadeTo with the code -1: from 0 to the current opacity.
    virtual engine::Action* runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                                          bool stopFirst);
    // runActionFadeTo with the code -2: from 0 to the saved opacity (255 for plain children).
    virtual engine::Action* runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                                        bool stopFirst);
    // Fades out after the delay and hides at the end when asked. A toolkit layer that does not
    // cascade opacity is not faded itself: it hides after delay + duration (when asked) and fades
    // its children (toolkit children by this operation with depth - 1, visible plain children
    // directly).
    virtual engine::Action* runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopFirst);
    // Fades to opacity (0..255, or -1 the current opacity, -2 the saved one, both starting from
    // 0) after the delay, showing the node first when asked. Layers that do not cascade opacity
    // pass it to their children as runActionFadeOut does; children get show only while depth > 0.
    virtual engine::Action* runActionFadeTo(float duration, int opacity, float delay, bool show, int depth,
                                            bool stopFirst);
    // Sets the position to current + offset and hides the node; after the delay shows it and
    // moves it back over duration.
    virtual engine::Action* runActionMoveIn(float duration, const engine::Vec2& offset, float delay = 0);
    // After the delay moves by offset over duration, hides the node and puts it back at once.
    virtual engine::Action* runActionMoveOut(float duration, const engine::Vec2& offset, float delay = 0);
    virtual engine::Action* runActionMoveTo(float duration, const engine::Vec2& position, float delay = 0);
    // After the delay the node leaves its parent (with cleanup).
    virtual engine::Action* runActionDelayRemoveSelf(float delay);
    // After the delay (0: the next frame) calls fn. Stopping the returned action cancels the call.
    virtual engine::Action* runActionDelay(float delay, std::function<void()> fn);
    // (delay, call) times times, or forever.
    virtual engine::Action* runActionRepeat(float delay, unsigned int times, std::function<void()> fn);
    virtual engine::Action* runActionRepeatForever(float delay, std::function<void()> fn);

    // A copy of the node (and its toolkit children, and with cloneOtherChildren its plain
    // sprites and colour layers); callbacks copied when asked. Autoreleased.
    virtual QXBase* clone(bool copyCallbacks, bool cloneOtherChildren) = 0;

    // ---------------------------------------------------------------- enable and grey
    // A disabled node takes no new touch and a touch in progress ends without a click. With
    // recursive, every toolkit child too (recursion stops at plain children).
    virtual void setEnabled(bool enabled, bool recursive = false);
    virtual bool isEnabled() const { return _touchSettings.enabled; }
    // The grey look: the shared "gray" program (or back to the engine's standard sprite program,
    // not the one the node had before). With recursive, whether or not the node itself changed,
    // every toolkit child recursively and every plain child that is an engine sprite (its own
    // children are not visited). Layers, which draw nothing themselves, keep their program.
    virtual void setGrayEnabled(bool grey, bool recursive = false);
    virtual bool isGrayEnabled() const { return _feedback.grayEnabled; }

    // Switch the node's texture to its pressed variant and back.
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) = 0;

    // What the node is (QXInstanceType); node classes override it.
    virtual int getQXInstanceTypeHint() const { return QXInstanceTypeNone; }

    // ---------------------------------------------------------------- callbacks and abilities
    // A click or double-click callback makes the node click-able; a moving, move-ended or
    // will-move-to callback makes it move-able (an empty one may so clear the ability).
    void setOnTouchAble(TouchAbleCallback callback);
    void setOnClick(TouchCallback callback);
    void setOnDoubleClick(TouchCallback callback);
    void setOnWillMoveTo(WillMoveToCallback callback);
    void setOnMoving(TouchCallback callback);
    void setOnMoveEnded(TouchCallback callback);
    void setOnSelected(SelectedCallback callback);
    void setOnTouchEnded(TouchCallback callback);
    void setOnTouchCancelled(TouchCallback callback);
    // The click callback (empty when none is set).
    const TouchCallback& getOnClick() const { return callbacks().onClick; }

    // Turning an ability on while the node runs registers the listeners; turning it off removes
    // nothing.
    void setClickAble(bool on);
    bool isClickAble() const { return _touchSettings.clickAble; }
    void setMoveAble(bool on);
    bool isMoveAble() const { return _touchSettings.moveAble; }
    // Also makes the node click-able when on; reanchor moves the pivot between the fingers.
    void setZoomAble(bool on, bool reanchor = false);
    bool isZoomAble() const { return _touchSettings.zoomAble; }
    void setRotateAble(bool on, bool reanchor = false);
    bool isRotateAble() const { return _touchSettings.rotateAble; }

    // 0: scene-graph priority; other: fixed priority. Ignored once a scene-graph listener exists.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return _touchSettings.touchPriority; }
    void setTouchSwallowsTouches(bool swallow);
    bool isTouchSwallowsTouches() const { return _touchSettings.swallowTouches; }
    // Stores the flag (in every toolkit descendant too with recursive); registers nothing itself.
    void setAutoRegisterTouchEventListener(bool on, bool recursive = false);
    bool isAutoRegisterTouchEventListener() const { return _touchSettings.autoRegister; }

    // Hit test by this rectangle, in the node's own space or in world space.
    void setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace);
    const engine::Rect& getCustomizeTouchRect() const { return _touchSettings.customTouchRect; }
    bool isCustomizeTouchRect() const { return _touchSettings.customTouchRectOn; }
    bool isCustomizeTouchRectInNodeSpace() const { return _touchSettings.customTouchRectInNodeSpace; }
    void cancelCustomizeTouchRect() { _touchSettings.customTouchRectOn = false; }
    // The centre of the hit rectangle (the custom one when set, else the content rectangle) in the
    // node's own space.
    engine::Vec2 getTouchRectCentreInNode();
    // Drags add each move's delta to the position (true) or place the node at its start plus the
    // total offset (false).
    void setRelativeMove(bool on) { _touchSettings.relativeMove = on; }
    bool isRelativeMove() const { return _touchSettings.relativeMove; }
    // Accept touches even while the node or an ancestor is invisible.
    void setInvisibleTouchAble(bool on) { _touchSettings.invisibleTouchAble = on; }
    bool isInvisibleTouchAble() const { return _touchSettings.invisibleTouchAble; }

    // The touch in progress still counts as a click (within 15 points of its start).
    bool isClick() const { return touchState().isClick; }
    void setIsClick(bool on) {
        if (on || _touch) editTouchState().isClick = on;
    }
    bool isSelected() const { return touchState().selected; }
    void setIsSelected(bool on) {
        if (on || _touch) editTouchState().selected = on;
    }
    bool isTouching() const { return touchState().touching; }

    // Press feedback off (effects off, white, 255) or on (effects on, the engine's grey, 180).
    QXBase* noClickMoveEffect();
    QXBase* defaultClickMoveEffect();
    // Shows (true) or removes (false: white and 255, not the earlier look) the press feedback.
    void setEffect(bool on);
    // Ends the touch in progress: its moves and its real end are ignored, and on the next
    // scheduler tick the normal end runs with a copy of the touch.
    void endThisTouch(engine::Touch* touch);
    // Drops the touch in progress without any hook.
    void cancelThisTouch(engine::Touch* touch);
    // Forgets the touch in progress (gives back the global touch, ends the pinch).
    void resetVariable();
    // The record for a hook (updates the largest offset).
    QXTouchEvent newTouchEvent(engine::Touch* touch);

    // The node carrying the mix-in (null while it is being built or torn down).
    engine::Node* nodeInstance() const;
    // The mix-in of a node; null for null or a plain node.
    static QXBase* convertToQXBase(engine::Node* node);
    static int nodeQXInstanceType(engine::Node* node);
    int getQXInstanceType() const;

    // ---------------------------------------------------------------- saved properties
    void saveCurrentPosition();
    // duration > 0: a move-to of that duration; otherwise at once.
    void restoreSavedPosition(float duration = 0);
    // Sets enabled to enabledBefore (down the toolkit subtree with recursive), waits delay,
    // moves to the saved position over duration, sets enabledAfter, then calls callback.
    void restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter, bool recursive, float delay,
                              std::function<void()> callback);
    const engine::Vec2& getSavedPosition() const { return _saved.position; }
    void setSavedPosition(const engine::Vec2& position) { _saved.position = position; }

    void saveCurrentScale();
    void restoreSavedScale(float duration = 0);
    float getSavedScale() const { return _saved.scaleX; }
    float getSavedScaleX() const { return _saved.scaleX; }
    float getSavedScaleY() const { return _saved.scaleY; }
    void setSavedScaleX(float scale) { _saved.scaleX = scale; }
    void setSavedScaleY(float scale) { _saved.scaleY = scale; }

    void saveCurrentZOrder();
    void restoreSavedZOrder();
    int getSavedZOrder() const { return _saved.zOrder; }
    void setSavedZOrder(int z) { _saved.zOrder = z; }

    // Truncated to an int.
    void saveCurrentGlobalZOrder();
    void restoreSavedGlobalZOrder();
    int getSavedGlobalZOrder() const { return _saved.globalZOrder; }
    void setSavedGlobalZOrder(int z) { _saved.globalZOrder = z; }

    void saveCurrentRotation();
    void restoreSavedRotation(float duration = 0);
    float getSavedRotation() const { return _saved.rotation; }
    void setSavedRotation(float degrees) { _saved.rotation = degrees; }

    void saveCurrentVisible();
    void restoreSavedVisible();
    bool getSavedVisible() const { return _saved.visible; }
    void setSavedVisible(bool visible) { _saved.visible = visible; }

    void saveCurrentOpacity();
    void restoreSavedOpacity(float duration = 0);
    uint8_t getSavedOpacity() const { return _saved.opacity; }
    void setSavedOpacity(uint8_t opacity) { _saved.opacity = opacity; }

    // With recursive: every toolkit child too, recursively.
    void saveCurrentEnabled(bool recursive = false);
    // setEnabled (saved, false); with recursive this node first, then every toolkit child.
    void restoreSavedEnabled(bool recursive = false);
    bool getSavedEnabled() const { return _saved.enabled; }
    // With recursive also into the direct toolkit children (one level).
    void setSavedEnabled(bool enabled, bool recursive = false);

    // Position, rotation, scale, z-order, global z-order, visibility, enabled (this node) and
    // opacity.
    void saveCurrentProperties();

    // ---------------------------------------------------------------- pressed and disabled images
    // The suffix put before the file extension while pressed ("|": extra is the whole file name).
    void setSelectedSpriteSuffix(const char* suffix, const char* extra = nullptr, bool async = false);
    void setDisabledSpriteSuffix(const char* suffix, const char* extra = nullptr);
    void setSelectedFileName(const char* file) { setSelectedSpriteSuffix("|", file, false); }
    void setDisabledFileName(const char* file) { setDisabledSpriteSuffix("|", file); }
    void setNormalFileName(const std::string& file) { editPictureNames().normalFileName = file; }
    // Null when none is set.
    const char* getSelectedSpriteSuffix() const { return _feedback.hasSelectedSuffix ? pictureNames().selectedSuffix.c_str() : nullptr; }
    const std::string& getSelectedSpriteExtra() const { return pictureNames().selectedExtra; }
    bool isSelectedSpriteAsync() const { return _feedback.selectedAsync; }
    const char* getDisabledSpriteSuffix() const { return _feedback.hasDisabledSuffix ? pictureNames().disabledSuffix.c_str() : nullptr; }
    const std::string& getDisabledSpriteExtra() const { return pictureNames().disabledExtra; }
    const std::string& getNormalFileName() const { return pictureNames().normalFileName; }

    // ---------------------------------------------------------------- following
    // Every frame while both run, keeps the node at the target's world position plus offset (in
    // the node's parent's space), and optionally at its world scale and rotation. Null stops.
    // The target is retained while followed.
    void followNode(engine::Node* target, const engine::Vec2& offset = engine::Vec2::ZERO, bool followScale = false,
                    bool followRotation = false);
    engine::Node* getFollowingNode() const { return _following.node.get(); }
    // The per-frame follow step (scheduled by followNode). Not named update: the engine node's
    // own update must stay a separate function.
    void followUpdate(float dt);

    // ---------------------------------------------------------------- geometry between nodes
    // Nothing without a parent.
    void setPositionWorld(const engine::Vec2& world);
    void setPositionFromNode(engine::Node* other);
    // The plain position without a parent.
    engine::Vec2 getPositionWorld() const;
    engine::Vec2 getPositionInNode(engine::Node* node) const;
    // Both nodes need parents.
    engine::Vec2 getPositionFromNode(engine::Node* other) const;
    // What this node needs (relative to its parent) to look like other.
    engine::Vec2 getScaleFromNode(engine::Node* other) const;
    float getRotationFromNode(engine::Node* other) const;
    engine::Vec2 getRotationFromNodeXY(engine::Node* other) const;
    // This node's look relative to node.
    engine::Vec2 getScaleInNode(engine::Node* node) const;
    float getRotationInNode(engine::Node* node) const;
    engine::Vec2 getRotationInNodeXY(engine::Node* node) const;

    // ---------------------------------------------------------------- cloning
    // The shared part of every clone: callbacks (copyAll), transform, visibility, name, touch
    // settings, hit rectangle, pressed image, selection, enabled state and user tag.
    static void copyProperties(QXBase* src, QXBase* dst, bool copyAll);
    // Clones src's toolkit children into dst (and with cloneOtherChildren copies its plain
    // sprites and colour layers, not recursively).
    static void cloneSubNodes(engine::Node* src, engine::Node* dst, bool copyCallbacks, bool cloneOtherChildren);
    // A clone added to parent that looks exactly like this node on screen; kKeepZOrder keeps the
    // node's local z-order. Returns the clone's mix-in (null when the clone failed).
    QXBase* cloneToNode(engine::Node* parent, int zOrder = kKeepZOrder, bool copyCallbacks = true,
                        bool cloneOtherChildren = true);

    // ---------------------------------------------------------------- user slots
    void setUserTag(float tag) { _user.userTag = tag; }
    float getUserTag() const { return _user.userTag; }
    void setUserString(const std::string& text) { _user.userString = text; }
    const std::string& getUserString() const { return _user.userString; }
    // Retained while set.
    void setUserRef(engine::Ref* object) { _user.userRef.reset(object); }
    engine::Ref* getUserRef() const { return _user.userRef.get(); }

protected:
    // The press feedback rule: shown for click-able nodes with a click effect or pressed image,
    // and for move-able nodes with a move effect or pressed image.
    bool effectRuleHolds() const;
    // The touch point in the parent's space (the last point without a parent).
    engine::Vec2 pointInParent(engine::Touch* touch) const;
    // newTouchEvent for a touch whose pointInParent is already known (a move step needs it twice).
    QXTouchEvent newTouchEvent(engine::Touch* touch, const engine::Vec2& point);
    void onFullScreenAdStarted();
    void releaseOwnedTouch();

private:
    // The touch in progress: its owner finger, where it started and went, the pinch. Most nodes
    // are never touched: the state lives apart, made by the first touch, like the callbacks.
    struct TouchState {
        int64_t lastClickTime = 0;
        double lastPinchDistance = 0;
        double lastPinchAngle = 0;
        bool forcedEnd = false;
        engine::Vec2 startNodePosition;
        engine::Vec2 startPoint;
        engine::Vec2 startWorldLocation;
        engine::Vec2 lastPoint;
        engine::Vec2 lastWorldLocation;
        engine::Vec2 turnAnchor;
        engine::Vec2 largestOffset;
        int64_t touchStartTime = 0;
        bool horizontalDirection = false;
        bool verticalDirection = false;
        bool firstMovePending = false;
        int ownedTouchId = -1;
        int firstFingerId = -1;
        int secondFingerId = -1;
        bool touching = false;
        bool twoFingerMode = false;
        bool secondFingerSeen = false;
        bool isClick = false;
        bool selected = false;
    };
    std::unique_ptr<TouchState> _touch;
    // The node's touch state (the state before any touch when there was none).
    const TouchState& touchState() const;
    // The state, made on first use.
    TouchState& editTouchState();
    // What the node answers to and how: abilities, hit rectangle, drag limits, listeners.
    struct TouchSettings {
        bool clickAble = false;
        bool moveAble = false;
        bool zoomAble = false;
        bool rotateAble = false;
        bool pinchReanchor = false;
        bool swallowTouches = true;
        int touchPriority = 0;
        bool relativeMove = true;
        bool customTouchRectOn = false;
        bool customTouchRectInNodeSpace = false;
        engine::Rect customTouchRect;
        bool enabled = true;
        bool invisibleTouchAble = false;
        engine::RefPtr<engine::EventListenerTouchOneByOne> oneFingerListener;
        engine::RefPtr<engine::EventListenerTouchAllAtOnce> allAtOnceListener;
        engine::RefPtr<engine::EventListenerCustom> adStartListener;
        // The dispatcher the listeners were registered with (needed when the node is gone).
        engine::RefPtr<engine::EventDispatcher> listenerDispatcher;
        bool autoRegister = true;
        int64_t doubleClickSpeed = 250;
        bool horizontalMove = true;
        bool verticalMove = true;
        engine::Rect moveAbleRect;
        float zoomMinScale = 0.5f;
        float zoomMaxScale = 2.0f;
        bool touchOneNodeOnce = true;
    } _touchSettings;
    // The look while pressed, disabled or grey.
    struct PressFeedback {
        bool grayEnabled = false;
        bool hasSelectedSuffix = false;
        bool selectedAsync = false;
        bool hasDisabledSuffix = false;
        bool clickEffect = true;
        bool moveEffect = true;
        bool effectOpacityEnabled = true;
        uint8_t effectOpacity = 200;
        bool effectColorEnabled = true;
        engine::Color3B effectColor = engine::Color3B::GRAY;
    } _feedback;
    // The names of the pressed and disabled pictures (the suffixes are copied, not kept as
    // pointers). Most nodes have none: they live apart, made by the first setter, like the
    // callbacks.
    struct PictureNames {
        std::string selectedSuffix;
        std::string selectedExtra;
        std::string normalFileName;
        std::string disabledSuffix;
        std::string disabledExtra;
    };
    std::unique_ptr<PictureNames> _pictureNames;
    // The node's names (empty ones when none was ever set).
    const PictureNames& pictureNames() const;
    // The names, made on first use.
    PictureNames& editPictureNames();
    // The snapshot the restore operations go back to.
    struct SavedProperties {
        engine::Vec2 position;
        float scaleX = 1;
        float scaleY = 1;
        int zOrder = 0;
        int globalZOrder = 0;
        float rotation = 0;
        bool enabled = true;
        bool visible = true;
        uint8_t opacity = 255;
    } _saved;
    // The node followed each frame, and how.
    struct Following {
        engine::RefPtr<engine::Node> node;
        engine::Vec2 offset;
        bool scale = false;
        bool rotation = false;
    } _following;
    // Set once the mix-in schedules on itself (the forced end, the follow step): only then has
    // the destructor timers to take away.
    bool _scheduledOnSelf = false;
    // What the hooks call. Most nodes never get one: the set lives apart, made by the first
    // setter, which keeps every node that has none smaller to build and free.
    struct Callbacks {
        TouchCallback onClick;
        TouchCallback onDoubleClick;
        TouchCallback onMoveEnded;
        TouchCallback onMoving;
        TouchAbleCallback onTouchAble;
        SelectedCallback onSelected;
        TouchCallback onTouchEnded;
        WillMoveToCallback onWillMoveTo;
        TouchCallback onTouchCancelled;
    };
    std::unique_ptr<Callbacks> _callbacks;
    // The node's callbacks (an empty set when none was ever given).
    const Callbacks& callbacks() const;
    // The set, made on first use.
    Callbacks& editCallbacks();
    // The game's own slots and the timeline tag.
    struct UserSlots {
        float userTag = -1.0f;
        std::string userString;
        engine::RefPtr<engine::Ref> userRef;
        int animationActionTag = 0;
    } _user;
    static int s_endTouchCounter;
};
