// QXBase: fields, listeners and the touch machine (one finger, forced end, the advertisement
// event and the two-finger pinch). The node services live in QXBaseServices.cpp.
#include "toolkit/QXBase.h"

#include <cmath>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXUtilsHelpers.h"
#include "engine/base/CachedCast.h"
#include "engine/app/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scheduler/Scheduler.h"

using engine::Event;
using engine::Node;
using engine::RefPtr;
using engine::Touch;
using engine::Vec2;

// Id of the touch that currently holds the toolkit's nodes, shared by all mix-ins; -1 means none.
// touchBegan sets it and releaseOwnedTouch clears it.
int QXBase::globalMovingTouchId = -1;
// Goes up by one for each scheduled forced end and feeds its schedule key.
int QXBase::s_endTouchCounter = 0;

namespace {

constexpr float kClickSlop = 15.0f;      // points along either world axis that end a click
constexpr float kDirectionStep = 20.0f;  // a move step beyond this sets the drag direction

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

// The blocks a node makes at their first write (callbacks, picture names, touch state): a node that
// never made one reads the block's defaults.
template <class Block>
const Block& blockOrDefaults(const std::unique_ptr<Block>& block) {
    // One instance per block type serves every node that has no block of its own. It is const
    // because a write would change the defaults of all of them.
    static const Block kDefaults;
    return block ? *block : kDefaults;
}

template <class Block>
Block& madeBlock(std::unique_ptr<Block>& block) {
    // An existing block is kept, so a TouchState reference held across a hook still refers to the
    // same object after nested calls.
    if (!block) block = std::make_unique<Block>();
    return *block;
}

}  // namespace

QXBase::QXBase() = default;

const QXBase::Callbacks& QXBase::callbacks() const { return blockOrDefaults(_callbacks); }

QXBase::Callbacks& QXBase::editCallbacks() { return madeBlock(_callbacks); }

const QXBase::PictureNames& QXBase::pictureNames() const { return blockOrDefaults(_pictureNames); }

QXBase::PictureNames& QXBase::editPictureNames() { return madeBlock(_pictureNames); }

const QXBase::TouchState& QXBase::touchState() const { return blockOrDefaults(_touch); }

QXBase::TouchState& QXBase::editTouchState() { return madeBlock(_touch); }

QXBase::~QXBase() {
    // Nothing may call back into a freed mix-in: listeners, the forced end and the follow step.
    removeTouchEventListener();
    // endThisTouch sets this flag when it schedules a callback that captures this; nodes that
    // never forced an end skip the scheduler call.
    if (_scheduledOnSelf) scheduler()->unscheduleAllForTarget(this);
    // A node freed while it owns the touch must not block every other toolkit node.
    releaseOwnedTouch();
}

// ---------------------------------------------------------------- identity

Node* QXBase::nodeInstance() const { return engine::cachedDynamicCast<Node>(const_cast<QXBase*>(this)); }

// The node and the mix-in are separate bases of a toolkit node, hence the dynamic cast. A node
// without the mix-in gives null, which callers use as their test for a toolkit node.
QXBase* QXBase::convertToQXBase(Node* node) { return engine::cachedDynamicCast<QXBase>(node); }

int QXBase::nodeQXInstanceType(Node* node) {
    QXBase* base = convertToQXBase(node);
    return base ? base->getQXInstanceTypeHint() : QXInstanceTypeNone;
}

int QXBase::getQXInstanceType() const { return nodeQXInstanceType(nodeInstance()); }

// ---------------------------------------------------------------- hooks

bool QXBase::doEventTouchAble(Node* node, QXTouchEvent* event) {
    // Without a callback the touch is accepted.
    return callbacks().onTouchAble ? callbacks().onTouchAble(node, event) : true;
}
void QXBase::doEventClick(Node* node, QXTouchEvent* event) { if (callbacks().onClick) callbacks().onClick(node, event); }
void QXBase::doEventDblClick(Node* node, QXTouchEvent* event) { if (callbacks().onDoubleClick) callbacks().onDoubleClick(node, event); }
bool QXBase::doEventWillMoveTo(Node* node, QXTouchEvent* event) {
    // Without a callback the move is allowed. A callback may also change event->point, since
    // touchMoved places the node at whatever point the event holds afterwards.
    return callbacks().onWillMoveTo ? callbacks().onWillMoveTo(node, event) : true;
}
void QXBase::doEventMoving(Node* node, QXTouchEvent* event) { if (callbacks().onMoving) callbacks().onMoving(node, event); }
void QXBase::doEventMoveEnded(Node* node, QXTouchEvent* event) { if (callbacks().onMoveEnded) callbacks().onMoveEnded(node, event); }
void QXBase::doEventSelected(Node* node, bool selected) { if (callbacks().onSelected) callbacks().onSelected(node, selected); }
void QXBase::doEventTouchEnded(Node* node, QXTouchEvent* event) { if (callbacks().onTouchEnded) callbacks().onTouchEnded(node, event); }
void QXBase::doEventTouchCancelled(Node* node, QXTouchEvent* event) {
    if (callbacks().onTouchCancelled) callbacks().onTouchCancelled(node, event);
}

// ---------------------------------------------------------------- callbacks and abilities

void QXBase::setOnTouchAble(TouchAbleCallback callback) { editCallbacks().onTouchAble = std::move(callback); }

void QXBase::setOnClick(TouchCallback callback) {
    editCallbacks().onClick = std::move(callback);
    // The ability follows both click callbacks: clearing one keeps it on while the other is set,
    // and clearing both turns it off. This replaces whatever an earlier setClickAble chose.
    setClickAble(callbacks().onClick || callbacks().onDoubleClick);
}

void QXBase::setOnDoubleClick(TouchCallback callback) {
    editCallbacks().onDoubleClick = std::move(callback);
    setClickAble(callbacks().onClick || callbacks().onDoubleClick);
}

void QXBase::setOnWillMoveTo(WillMoveToCallback callback) {
    editCallbacks().onWillMoveTo = std::move(callback);
    // The three move callbacks share one ability, so clearing this one leaves the node movable
    // while either of the others is set.
    setMoveAble(callbacks().onMoving || callbacks().onWillMoveTo || callbacks().onMoveEnded);
}

void QXBase::setOnMoving(TouchCallback callback) {
    editCallbacks().onMoving = std::move(callback);
    setMoveAble(callbacks().onMoving || callbacks().onWillMoveTo || callbacks().onMoveEnded);
}

void QXBase::setOnMoveEnded(TouchCallback callback) {
    editCallbacks().onMoveEnded = std::move(callback);
    setMoveAble(callbacks().onMoving || callbacks().onWillMoveTo || callbacks().onMoveEnded);
}

void QXBase::setOnSelected(SelectedCallback callback) { editCallbacks().onSelected = std::move(callback); }
void QXBase::setOnTouchEnded(TouchCallback callback) { editCallbacks().onTouchEnded = std::move(callback); }
void QXBase::setOnTouchCancelled(TouchCallback callback) { editCallbacks().onTouchCancelled = std::move(callback); }

// On a running node the listener is added at once; otherwise doOnEnter adds it later. Switching
// off leaves the listener registered, and touchBegan turns touches away by looking at the flags.
void QXBase::setClickAble(bool on) {
    _touchSettings.clickAble = on;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setMoveAble(bool on) {
    _touchSettings.moveAble = on;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setZoomAble(bool on, bool reanchor) {
    _touchSettings.zoomAble = on;
    // A pinch needs the one-finger listener as well: touchesBegan works only while touchBegan has
    // marked a touch as running, and touchBegan refuses a node that is neither clickable nor
    // movable. Switching zoom off does not take the click ability back.
    if (on) _touchSettings.clickAble = true;
    _touchSettings.pinchReanchor = reanchor;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setRotateAble(bool on, bool reanchor) {
    _touchSettings.rotateAble = on;
    if (on) _touchSettings.clickAble = true;
    // Zoom and rotation share this setting, so the later of the two calls decides it for both.
    _touchSettings.pinchReanchor = reanchor;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setTouchPriority(int priority) {
    // Priority 0 with a live listener means it was registered in scene graph order and has no
    // fixed priority to change. The whole call is dropped then, including the stored value: going
    // from 0 to 5 has no effect while registered, going from -3 to 5 does.
    if (_touchSettings.touchPriority == 0 && (_touchSettings.oneFingerListener || _touchSettings.allAtOnceListener)) return;
    _touchSettings.touchPriority = priority;
    if (!_touchSettings.listenerDispatcher) return;
    if (_touchSettings.oneFingerListener) _touchSettings.listenerDispatcher->setPriority(_touchSettings.oneFingerListener.get(), priority);
    if (_touchSettings.allAtOnceListener) _touchSettings.listenerDispatcher->setPriority(_touchSettings.allAtOnceListener.get(), priority);
}

void QXBase::setTouchSwallowsTouches(bool swallow) {
    // The comparison must come before the new value is stored, or a change would not reach the
    // live listener.
    if (swallow != _touchSettings.swallowTouches && _touchSettings.oneFingerListener) _touchSettings.oneFingerListener->setSwallowTouches(swallow);
    _touchSettings.swallowTouches = swallow;
}

static void setAutoRegisterBelow(Node* node, bool on) {
    for (Node* child : node->getChildren()) {
        // Passes false because this function does the descending itself. The walk also goes
        // through plain nodes, so a toolkit node below one is still reached.
        if (QXBase* base = QXBase::convertToQXBase(child)) base->setAutoRegisterTouchEventListener(on, false);
        setAutoRegisterBelow(child, on);
    }
}

// Changes only what later enters, exits and ability setters do; listeners already registered stay
// as they are.
void QXBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    _touchSettings.autoRegister = on;
    if (!recursive) return;
    if (Node* node = nodeInstance()) setAutoRegisterBelow(node, on);
}

// From here on the rectangle replaces the content rectangle in hit tests. In node space it moves
// and scales with the node; otherwise it is fixed in world coordinates.
void QXBase::setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace) {
    _touchSettings.customTouchRect = rect;
    _touchSettings.customTouchRectInNodeSpace = inNodeSpace;
    _touchSettings.customTouchRectOn = true;
}

// Changes the settings only. A pressed look that is already showing is not undone by this call.
QXBase* QXBase::noClickMoveEffect() {
    _feedback.clickEffect = false;
    _feedback.moveEffect = false;
    _feedback.effectColor = engine::Color3B::WHITE;
    _feedback.effectOpacity = 255;
    _feedback.effectColorEnabled = false;
    _feedback.effectOpacityEnabled = false;
    return this;
}

// The pressed look is gray at opacity 180. On release setEffect writes white and 255, not the
// values the node had before the touch.
QXBase* QXBase::defaultClickMoveEffect() {
    _feedback.clickEffect = true;
    _feedback.moveEffect = true;
    _feedback.effectColor = engine::Color3B::GRAY;
    _feedback.effectOpacity = 180;
    _feedback.effectColorEnabled = true;
    _feedback.effectOpacityEnabled = true;
    return this;
}

// ---------------------------------------------------------------- listeners

void QXBase::doOnEnter() { autoAddTouchEventListener(); }

void QXBase::doOnExit() {
    // Without automatic registration both the listeners and the touch state survive an exit, and
    // whoever added the listeners has to remove them.
    if (!_touchSettings.autoRegister) return;
    // Gives up the owned touch, so that a node leaving in mid-touch does not keep the others
    // locked out.
    resetVariable();
    removeTouchEventListener();
}

void QXBase::autoAddTouchEventListener() {
    if (!_touchSettings.autoRegister) return;
    addTouchEventListener(_touchSettings.clickAble || _touchSettings.moveAble, _touchSettings.zoomAble || _touchSettings.rotateAble);
}

// Can be called repeatedly: each kind of listener is made only if it is not there yet, so an
// ability switched on later adds just what it needs. Passing false for a kind does not remove it.
void QXBase::addTouchEventListener(bool oneFinger, bool allAtOnce) {
    Node* node = nodeInstance();
    if (!node || (!oneFinger && !allAtOnce)) return;
    engine::EventDispatcher* dispatcher = node->getEventDispatcher();
    // Kept so that removal uses the dispatcher the listeners were added to and needs no node,
    // which matters when it runs from the destructor.
    _touchSettings.listenerDispatcher.reset(dispatcher);

    // Each callback keeps the node alive while it runs: it may remove or release itself.
    auto keepNode = [this] { return RefPtr<Node>(nodeInstance()); };
    // A non-zero touch priority registers at that fixed priority; 0 selects scene graph order,
    // tied to the node.
    auto registerTouchListener = [&](engine::EventListener* listener) {
        if (_touchSettings.touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, _touchSettings.touchPriority);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    };

    if (oneFinger && !_touchSettings.oneFingerListener) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(_touchSettings.swallowTouches);
        // The returned value tells the dispatcher whether this listener claims the touch and is
        // sent its moves and its end.
        listener->onTouchBegan = [this, keepNode](Touch* t, Event* e) {
            auto keep = keepNode();
            return touchBegan(t, e);
        };
        listener->onTouchMoved = [this, keepNode](Touch* t, Event* e) {
            auto keep = keepNode();
            touchMoved(t, e);
        };
        listener->onTouchEnded = [this, keepNode](Touch* t, Event* e) {
            auto keep = keepNode();
            touchEnded(t, e);
        };
        listener->onTouchCancelled = [this, keepNode](Touch* t, Event* e) {
            auto keep = keepNode();
            touchCancelled(t, e);
        };
        // The reference is stored before registration; it is also what marks this kind as present
        // on the next call.
        _touchSettings.oneFingerListener.reset(listener);
        registerTouchListener(listener);

        // The advertisement listener goes with the one-finger listener, because it ends a touch
        // that only touchBegan can start.
        if (!_touchSettings.adStartListener) {
            auto onAdStarted = [this, keepNode](engine::EventCustom*) {
                auto keep = keepNode();
                onFullScreenAdStarted();
            };
            auto* adListener = engine::EventListenerCustom::create(kFullScreenAdStartedEvent, onAdStarted);
            _touchSettings.adStartListener.reset(adListener);
            dispatcher->addEventListenerWithFixedPriority(adListener, 1);
        }
    }

    if (allAtOnce && !_touchSettings.allAtOnceListener) {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this, keepNode](const std::vector<Touch*>& t, Event* e) {
            auto keep = keepNode();
            touchesBegan(t, e);
        };
        listener->onTouchesMoved = [this, keepNode](const std::vector<Touch*>& t, Event* e) {
            auto keep = keepNode();
            touchesMoved(t, e);
        };
        listener->onTouchesEnded = [this, keepNode](const std::vector<Touch*>& t, Event* e) {
            auto keep = keepNode();
            touchesEnded(t, e);
        };
        listener->onTouchesCancelled = [this, keepNode](const std::vector<Touch*>& t, Event* e) {
            auto keep = keepNode();
            touchesCancelled(t, e);
        };
        _touchSettings.allAtOnceListener.reset(listener);
        registerTouchListener(listener);
    }
}

// Clearing the references is what allows addTouchEventListener to register afresh when the node
// enters again. With no listeners present the call does nothing.
void QXBase::removeTouchEventListener() {
    // The dispatcher may already have dropped them (a reset); removing an unregistered listener
    // does nothing, and our references keep the objects valid until here.
    engine::EventDispatcher* dispatcher = _touchSettings.listenerDispatcher.get();
    if (_touchSettings.adStartListener) {
        if (dispatcher) dispatcher->removeEventListener(_touchSettings.adStartListener.get());
        _touchSettings.adStartListener.reset();
    }
    if (_touchSettings.oneFingerListener) {
        if (dispatcher) dispatcher->removeEventListener(_touchSettings.oneFingerListener.get());
        _touchSettings.oneFingerListener.reset();
    }
    if (_touchSettings.allAtOnceListener) {
        if (dispatcher) dispatcher->removeEventListener(_touchSettings.allAtOnceListener.get());
        _touchSettings.allAtOnceListener.reset();
    }
}

bool QXBase::containsTouchLocation(Touch* touch) {
    Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (_touchSettings.customTouchRectOn) {
        // The touch is brought into the space the rectangle was given in: node space, or world
        // space as reported by the touch.
        Vec2 p = _touchSettings.customTouchRectInNodeSpace ? node->convertTouchToNodeSpace(touch) : touch->getLocation();
        return _touchSettings.customTouchRect.containsPoint(p);
    }
    return getContentRectInNode().containsPoint(node->convertTouchToNodeSpace(touch));
}

Vec2 QXBase::getTouchRectCentreInNode() {
    if (!_touchSettings.customTouchRectOn) {
        engine::Rect r = getContentRectInNode();
        return Vec2(r.getMidX(), r.getMidY());
    }
    Vec2 centre(_touchSettings.customTouchRect.getMidX(), _touchSettings.customTouchRect.getMidY());
    Node* node = nodeInstance();
    // A world-space rectangle has its centre converted to node space; without a node it is
    // returned unconverted.
    return _touchSettings.customTouchRectInNodeSpace || !node ? centre : node->convertToNodeSpace(centre);
}

// ---------------------------------------------------------------- touch machine

bool QXBase::effectRuleHolds() const {
    // Tells whether a touch changes the node's look: the node must be clickable or movable, and
    // that same ability needs its effect switched on or a selected picture suffix. A movable node
    // with only clickEffect set shows nothing.
    return (_touchSettings.clickAble && (_feedback.clickEffect || _feedback.hasSelectedSuffix)) || (_touchSettings.moveAble && (_feedback.moveEffect || _feedback.hasSelectedSuffix));
}

Vec2 QXBase::pointInParent(Touch* touch) const {
    Node* node = nodeInstance();
    Node* parent = node ? node->getParent() : nullptr;
    // Without a parent there is no parent space, so the last known point is used and the touch
    // appears not to have moved there.
    return parent ? parent->convertTouchToNodeSpace(touch) : touchState().lastPoint;
}

QXTouchEvent QXBase::newTouchEvent(Touch* touch) { return newTouchEvent(touch, pointInParent(touch)); }

// Builds the record handed to the hooks. The point and offset are in the parent's space, the other
// distances in world space. It has to run before the last location is updated, since deltaWorld is
// measured from it, and it also widens the stored largest offset.
QXTouchEvent QXBase::newTouchEvent(Touch* touch, const Vec2& point) {
    TouchState& t = editTouchState();
    QXTouchEvent event;
    Vec2 world = touch->getLocation();
    event.point = point;
    event.offset = event.point - t.startPoint;
    event.offsetWorld = world - t.startWorldLocation;
    // Keeps the farthest distance from the start on each axis, without sign: offsets of 10, -30
    // and 5 leave 30.
    t.largestOffset.x = std::max(t.largestOffset.x, std::fabs(event.offsetWorld.x));
    t.largestOffset.y = std::max(t.largestOffset.y, std::fabs(event.offsetWorld.y));
    event.maxOffsetWorld = t.largestOffset;
    event.deltaWorld = world - t.lastWorldLocation;
    event.offsetWorldFromTurn = world - t.turnAnchor;
    event.elapsedMs = QXUtilsHelpers::millisecond() - t.touchStartTime;
    event.touch = touch;
    event.owner = this;
    return event;
}

// Shows or removes the pressed look through up to three independent means: picture suffix, colour
// and opacity. Callers pass t.selected at the end of a touch, so a selected node keeps the look.
void QXBase::setEffect(bool on) {
    if (_feedback.hasSelectedSuffix) {
        if (on)
            loadSpriteTextureAddSuffix(pictureNames().selectedSuffix.c_str(), pictureNames().selectedExtra.c_str(), _feedback.selectedAsync);
        else
            loadSpriteTextureRemoveSuffix(pictureNames().selectedSuffix.c_str(), _feedback.selectedAsync);
    }
    if (_feedback.effectColorEnabled) setColorAndChildren(on ? _feedback.effectColor : engine::Color3B::WHITE);
    if (_feedback.effectOpacityEnabled) setOpacityAndChildren(on ? _feedback.effectOpacity : 255);
}

void QXBase::releaseOwnedTouch() {
    if (!_touch) return;
    // Another node may have taken the shared id over when touchOneNodeOnce is off. If this node
    // owns touch 1 and another has since begun touch 2, the shared id is 2 and must stay.
    if (_touch->ownedTouchId != -1 && globalMovingTouchId == _touch->ownedTouchId) globalMovingTouchId = -1;
    _touch->ownedTouchId = -1;
}

// Leaves forcedEnd as it is, so cancelThisTouch can set it first and still have the rest of the
// touch ignored. The time of the last click also survives.
void QXBase::resetVariable() {
    if (!_touch) return;  // never touched: nothing to forget
    releaseOwnedTouch();
    _touch->touching = false;
    _touch->twoFingerMode = false;
    _touch->secondFingerSeen = false;
    _touch->lastPinchDistance = 0;
    _touch->lastPinchAngle = 0;
}

// Claims a finger for this node. All the tests come before editTouchState, so a touch turned away
// by them leaves the node's state untouched and creates no block for it.
bool QXBase::touchBegan(Touch* touch, Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (!_touchSettings.clickAble && !_touchSettings.moveAble) return false;
    if (!_touchSettings.enabled) return false;
    if (!_touchSettings.invisibleTouchAble && !QXUtilsHelpers::isVisibleInParent(node)) return false;
    const int id = touch->getID();
    // Only a different finger is shut out. The same touch id may pass on several nodes, which
    // happens when listeners do not swallow it.
    if (globalMovingTouchId != -1 && globalMovingTouchId != id && _touchSettings.touchOneNodeOnce) return false;
    // A node follows one finger here. The second finger of a pinch is turned away and arrives
    // through touchesBegan instead.
    if (touchState().touching || touchState().secondFingerSeen) return false;
    if (!containsTouchLocation(touch)) return false;
    TouchState& t = editTouchState();

    // The claim is made before the hook runs, so a hook that ends or cancels the touch finds it in
    // place.
    t.ownedTouchId = globalMovingTouchId = t.firstFingerId = id;
    t.secondFingerId = -1;
    // A forced end lasts until this point: the next accepted finger clears it.
    t.forcedEnd = false;
    t.touching = true;

    const Vec2 world = touch->getLocation();
    t.startNodePosition = node->getPosition();
    t.startPoint = t.lastPoint = pointInParent(touch);
    // All reference points start at the finger, so the first event reports zero offsets.
    t.startWorldLocation = t.lastWorldLocation = t.turnAnchor = world;
    t.largestOffset = Vec2::ZERO;
    t.lastPinchDistance = 0;
    t.lastPinchAngle = 0;
    t.touchStartTime = QXUtilsHelpers::millisecond();
    // The direction flags still hold values from an earlier touch; this keeps the first move from
    // being taken for a turn.
    t.firstMovePending = true;
    t.isClick = true;

    QXTouchEvent event = newTouchEvent(touch, t.startPoint);
    bool accepted = doEventTouchAble(node, &event);
    if (!accepted || t.forcedEnd) {
        // Refused, or ended inside the hook: a claimed touch's later moves and end are ignored.
        releaseOwnedTouch();
        t.touching = false;
        t.secondFingerSeen = false;
        // A refused touch returns false and is not claimed. One ended inside the hook returns true
        // and stays claimed, with forcedEnd making its later moves and end do nothing.
        return accepted;
    }
    if (effectRuleHolds()) setEffect(true);
    return true;
}

void QXBase::touchMoved(Touch* touch, Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    TouchState& t = editTouchState();
    const Vec2 world = touch->getLocation();
    const Vec2 point = pointInParent(touch);

    // During a pinch or after a forced end only the last locations at the bottom are updated. The
    // pinch depends on that, because touchesMoved measures from the first finger's last location.
    if (!t.twoFingerMode && !t.forcedEnd) {
        // A move of (9, 14) is still a click, while 15 on either axis ends it. The flag is not
        // restored when the finger comes back.
        if (t.isClick && (t.secondFingerSeen || std::fabs(world.x - t.startWorldLocation.x) >= kClickSlop ||
                         std::fabs(world.y - t.startWorldLocation.y) >= kClickSlop))
            t.isClick = false;

        bool moveVetoed = false;
        if (_touchSettings.moveAble) {
            QXTouchEvent event = newTouchEvent(touch, point);
            const Vec2 step = world - t.lastWorldLocation;
            // Small steps keep the previous direction, so jitter does not count as a turn: a step
            // of 25 sets true, -25 sets false, and 12 changes nothing.
            bool horizontal = step.x > kDirectionStep ? true : step.x < -kDirectionStep ? false : t.horizontalDirection;
            bool vertical = step.y > kDirectionStep ? true : step.y < -kDirectionStep ? false : t.verticalDirection;
            // On a turn the anchor moves to the location before this step. The current event was
            // built earlier, so offsetWorldFromTurn uses the new anchor from the next event on.
            if (!t.firstMovePending && (horizontal != t.horizontalDirection || vertical != t.verticalDirection))
                t.turnAnchor = t.lastWorldLocation;
            t.horizontalDirection = horizontal;
            t.verticalDirection = vertical;
            t.firstMovePending = false;

            // With both axes off the node is not moved here; the hook only learns of the finger's
            // movement.
            if (!_touchSettings.horizontalMove && !_touchSettings.verticalMove) {
                doEventMoving(node, &event);
            } else {
                Vec2 proposal;
                // Relative mode adds the latest step to the current position, absolute mode adds
                // the whole offset to the starting one. Take a start of 100, a limit of 120 and a
                // finger going 50 right, then 10 back: relative gives 110 at once, while absolute
                // proposes 140 and stays at 120.
                if (_touchSettings.relativeMove) {
                    proposal = node->getPosition();
                    if (_touchSettings.horizontalMove) proposal.x += point.x - t.lastPoint.x;
                    if (_touchSettings.verticalMove) proposal.y += point.y - t.lastPoint.y;
                } else {
                    proposal = t.startNodePosition;
                    if (_touchSettings.horizontalMove) proposal.x += point.x - t.startPoint.x;
                    if (_touchSettings.verticalMove) proposal.y += point.y - t.startPoint.y;
                }
                const engine::Rect& r = _touchSettings.moveAbleRect;
                // A rectangle with no width and no height means no limit. If only one of them is
                // 0, that axis is pinned: width 0 at x 40 keeps the node at 40.
                if (r.size.width != 0 || r.size.height != 0) {
                    if (proposal.x < r.getMinX()) proposal.x = r.getMinX();
                    else if (proposal.x > r.getMaxX()) proposal.x = r.getMaxX();
                    if (proposal.y < r.getMinY()) proposal.y = r.getMinY();
                    else if (proposal.y > r.getMaxY()) proposal.y = r.getMaxY();
                }
                // The event's point changes meaning here, from the finger's point to the proposed
                // node position. The hook may replace it, and the result is not clamped again.
                event.point = proposal;
                // The ability and the forced end are checked after the hook, because the hook
                // itself may switch moving off or end the touch.
                if (!doEventWillMoveTo(node, &event) || !_touchSettings.moveAble || t.forcedEnd) {
                    moveVetoed = true;
                } else {
                    node->setPosition(event.point);
                    doEventMoving(node, &event);
                }
            }
        }
        // A node that is only clickable loses its pressed look once the finger has left the click
        // range; a movable one keeps it until the touch ends.
        if (!moveVetoed && _touchSettings.clickAble && !t.isClick && !_touchSettings.moveAble && (_feedback.clickEffect || _feedback.hasSelectedSuffix))
            setEffect(t.selected);
    }
    // Must come last: the event, the direction test and the relative move all measure from the
    // previous values.
    t.lastPoint = point;
    t.lastWorldLocation = world;
}

void QXBase::touchEnded(Touch* touch, Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    // Ignores an end whose touch was already finished, cancelled or forced to end, so the end
    // hooks run once per touch.
    if (!_touch || _touch->forcedEnd || !_touch->touching) return;
    TouchState& t = *_touch;
    // Runs before the hooks, so a look set by a click callback is not overwritten afterwards.
    if (effectRuleHolds()) setEffect(t.selected);
    QXTouchEvent event = newTouchEvent(touch);
    if (_touchSettings.clickAble && t.isClick && !t.secondFingerSeen && _touchSettings.enabled) {
        const int64_t now = QXUtilsHelpers::millisecond();
        // With a doubleClickSpeed of 300, clicks at 1000 and 1250 ms give one click and then one
        // double click. The first is reported at once, without waiting for a second. Without a
        // double-click callback both count as plain clicks.
        if (now - t.lastClickTime <= _touchSettings.doubleClickSpeed && callbacks().onDoubleClick)
            doEventDblClick(node, &event);
        else
            doEventClick(node, &event);
        t.lastClickTime = now;
    }
    // A node that is both clickable and movable reports either a click or a finished move. One
    // that is only movable reports the end even if the finger stayed still.
    if (_touchSettings.moveAble && (!t.isClick || !_touchSettings.clickAble)) doEventMoveEnded(node, &event);
    // The touch is given up before the last hook, so that hook already finds the node free for a
    // new touch.
    releaseOwnedTouch();
    t.touching = false;
    t.secondFingerSeen = false;
    doEventTouchEnded(node, &event);
}

void QXBase::touchCancelled(Touch* touch, Event* event) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    qxBridgeLog("touchCancelled", "touch cancelled");
    QXTouchEvent record = newTouchEvent(touch);
    // The cancel hook comes first and the usual end path follows, so a running touch also gets its
    // end hook. After a forced end the cancel hook still runs, but touchEnded returns early.
    doEventTouchCancelled(node, &record);
    touchEnded(touch, event);
}

// ---------------------------------------------------------------- forced end

void QXBase::endThisTouch(Touch* touch) {
    // Takes effect at once, so the finger's remaining moves and its real end are ignored. The end
    // hooks run later, from the scheduled call; with a null touch only this flag is set.
    editTouchState().forcedEnd = true;
    if (!touch) return;
    // The end runs after this call has returned, so it uses a copy with the same id and position
    // instead of relying on the original object.
    auto* raw = new Touch();
    RefPtr<Touch> copy(raw);
    raw->release();  // the copy's only owner is the scheduled end
    copy->setTouchInfo(touch->getID(), touch->getLocationInView().x, touch->getLocationInView().y);
    // The counter gives each forced end its own key, keeping one pending end apart from another.
    const std::string key = QXUtilsHelpers::stringAddInt(kEndTouchKeyPrefix, ++s_endTouchCounter, 1);
    _scheduledOnSelf = true;
    // Zero interval, repeat and delay make it run once, from the scheduler and outside the current
    // touch call.
    scheduler()->schedule(
        [this, copy](float) {
            RefPtr<Node> keep(nodeInstance());
            // touchEnded refuses a forced end, so the flag is lifted for this one call. It is set
            // again afterwards to keep the finger's real end out.
            _touch->forcedEnd = false;
            touchEnded(copy.get(), nullptr);
            _touch->forcedEnd = true;
        },
        this, 0, 0, 0, false, key);
}

void QXBase::cancelThisTouch(Touch*) {
    // Drops the touch without calling a hook, unlike endThisTouch, which still delivers the end.
    // The look goes back to the selected state and later moves are ignored.
    TouchState& t = editTouchState();
    if (effectRuleHolds()) setEffect(t.selected);
    t.forcedEnd = true;
    resetVariable();
}

void QXBase::onFullScreenAdStarted() {
    // Each node with a one-finger listener hears the event, but only one in the middle of a touch
    // has something to end.
    if (!_touch || _touch->forcedEnd || !_touch->touching) return;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    std::vector<Touch*> touches = view->getAllTouches();
    if (!touches.empty()) endThisTouch(touches.front());
}

// ---------------------------------------------------------------- pinch

void QXBase::touchesBegan(const std::vector<Touch*>& touches, Event*) {
    // A pinch can only join a running one-finger touch. touchBegan resets secondFingerId, so each
    // such touch takes on at most one second finger.
    if (!_touch || !_touch->touching || !(_touchSettings.zoomAble || _touchSettings.rotateAble) || _touch->secondFingerId != -1) return;
    TouchState& t = *_touch;
    Node* node = nodeInstance();
    if (!node) return;
    for (Touch* touch : touches) {
        // The first finger can be in the same list and must not be paired with itself.
        if (!touch || touch->getID() == t.firstFingerId) continue;
        t.twoFingerMode = true;
        t.secondFingerSeen = true;
        t.secondFingerId = touch->getID();
        // A touch that became a pinch must not end as a click.
        t.isClick = false;
        const engine::Size& size = node->getContentSize();
        // A node without content keeps its pivot: the fingers' midpoint has no anchor fraction.
        if (_touchSettings.pinchReanchor && !node->isIgnoreAnchorPointForPosition() && size.width != 0 && size.height != 0) {
            // The last world location is where the first finger was last seen, since touchMoved
            // keeps it up to date.
            Vec2 a = node->convertToNodeSpace(t.lastWorldLocation);
            Vec2 b = node->convertTouchToNodeSpace(touch);
            Vec2 mid = a + (b - a) * 0.5f;
            // Moves the pivot between the fingers without shifting the picture. The position has
            // to be set first, because the transform depends on the old anchor. With content of
            // 200 x 100 and a midpoint at (50, 50), the anchor becomes (0.25, 0.5).
            node->setPosition(node->getNodeToParentAffineTransform().apply(mid));
            node->setAnchorPoint(Vec2(mid.x / size.width, mid.y / size.height));
        }
        break;
    }
}

// Direction of (dx, dy) counter-clockwise from +x, in [0, 360); (dx, dy) is not zero.
static double fingerAngle(double dx, double dy) {
    // The axis cases come first, which also keeps the division below away from a zero dx.
    if (dx == 0) return dy > 0 ? 90 : 270;
    if (dy == 0) return dx > 0 ? 0 : 180;
    // Gives the angle as if both parts were positive; the signs then choose the quadrant. With
    // equal lengths it is about 45, so (-1, 1) gives 135, (-1, -1) gives 225 and (1, -1) gives
    // 315.
    const double base = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.29578f;
    if (dy > 0 && dx < 0) return 180 - base;
    if (dy < 0 && dx < 0) return 180 + base;
    if (dy < 0 && dx > 0) return 360 - base;
    return base;
}

// Limits the size of the scale but keeps its sign, so a mirrored node stays mirrored: -0.1 with a
// minimum of 0.5 becomes -0.5.
static float clampScale(float s, float minScale, float maxScale) {
    if (std::fabs(s) < minScale) return std::copysign(minScale, s);
    if (std::fabs(s) > maxScale) return std::copysign(maxScale, s);
    return s;
}

void QXBase::touchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!_touch || !_touch->touching || !_touch->twoFingerMode || _touch->forcedEnd) return;
    TouchState& t = *_touch;
    Node* node = nodeInstance();
    if (!node) return;
    for (Touch* touch : touches) {
        // Only a move of the second finger updates the node. The first finger's moves are recorded
        // by touchMoved and count the next time the second one moves.
        if (!touch || touch->getID() != t.secondFingerId) continue;
        const Vec2 world = touch->getLocation();
        const double dx = static_cast<double>(world.x) - t.lastWorldLocation.x;
        const double dy = static_cast<double>(world.y) - t.lastWorldLocation.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Zero means nothing has been measured yet. The first move only records the distance, so
        // the node does not jump when the pinch starts.
        if (t.lastPinchDistance != 0) {
            if (_touchSettings.zoomAble) {
                const double width = engine::Director::getInstance()->getWinSize().width;
                // The change in distance is taken relative to the window width: from 200 to 250 in
                // a width of 1000 gives 1 + 2 x 50 / 1000 = 1.1.
                const float factor = static_cast<float>(1.0 + 2.0 * (d - t.lastPinchDistance) / width);
                const float sx = clampScale(node->getScaleX() * factor, _touchSettings.zoomMinScale, _touchSettings.zoomMaxScale);
                if (node->getScaleX() == node->getScaleY()) {
                    node->setScale(sx);
                } else {
                    // Unequal scales get the same factor but are clamped separately, so their
                    // ratio can change at a limit.
                    const float sy = clampScale(node->getScaleY() * factor, _touchSettings.zoomMinScale, _touchSettings.zoomMaxScale);
                    node->setScaleX(sx);
                    node->setScaleY(sy);
                }
            }
            // Coinciding fingers have no direction: the rotation stays as it is.
            if (_touchSettings.rotateAble && (dx != 0 || dy != 0)) {
                const double angle = fingerAngle(dx, dy);
                if (t.lastPinchAngle != 0) {
                    // Turning the fingers counter-clockwise lowers the rotation. Passing the zero
                    // direction works through the fold below: from 350 to 10 degrees, a rotation
                    // of 100 becomes 440 and then 80, which is the expected 20 less.
                    double rotation = node->getRotation() - (angle - t.lastPinchAngle);
                    if (rotation > 360)
                        rotation -= 360;
                    else if (rotation < 0)
                        rotation += 360;
                    node->setRotation(static_cast<float>(rotation));
                }
                t.lastPinchAngle = angle;
            }
        }
        // Stored after use and for every handled move, so each step is measured from the one
        // before.
        t.lastPinchDistance = d;
        break;
    }
}

void QXBase::touchesEnded(const std::vector<Touch*>&, Event*) {
    if (!_touch) return;  // never touched: no pinch to end
    TouchState& t = *_touch;
    // Any lifted finger ends the pinch, and the first finger can then drag again. secondFingerSeen
    // stays set until the touch ends, so what follows the pinch is not taken for a click.
    t.twoFingerMode = false;
    t.lastPinchDistance = 0;
    t.lastPinchAngle = 0;
}

void QXBase::touchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    qxBridgeLog("touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}
