// QXBase: fields, listeners and the touch machine (one finger, forced end, the advertisement
// event and the two-finger pinch). The node services live in QXBaseServices.cpp.
#include "toolkit/QXBase.h"

#include <cmath>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXUtilsHelpers.h"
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

int QXBase::globalMovingTouchId = -1;
int QXBase::s_endTouchCounter = 0;

namespace {

constexpr float kClickSlop = 15.0f;      // points along either world axis that end a click
constexpr float kDirectionStep = 20.0f;  // a move step beyond this sets the drag direction

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

}  // namespace

QXBase::QXBase() = default;

QXBase::~QXBase() {
    // Nothing may call back into a freed mix-in: listeners, the forced end and the follow step.
    removeTouchEventListener();
    scheduler()->unscheduleAllForTarget(this);
    // A node freed while it owns the touch must not block every other toolkit node.
    releaseOwnedTouch();
}

// ---------------------------------------------------------------- identity

Node* QXBase::nodeInstance() const { return dynamic_cast<Node*>(const_cast<QXBase*>(this)); }

QXBase* QXBase::convertToQXBase(Node* node) { return dynamic_cast<QXBase*>(node); }

int QXBase::nodeQXInstanceType(Node* node) {
    QXBase* base = convertToQXBase(node);
    return base ? base->getQXInstanceTypeHint() : QXInstanceTypeNone;
}

int QXBase::getQXInstanceType() const { return nodeQXInstanceType(nodeInstance()); }

// ---------------------------------------------------------------- hooks

bool QXBase::doEventTouchAble(Node* node, QXTouchEvent* event) {
    return _onTouchAble ? _onTouchAble(node, event) : true;
}
void QXBase::doEventClick(Node* node, QXTouchEvent* event) { if (_onClick) _onClick(node, event); }
void QXBase::doEventDblClick(Node* node, QXTouchEvent* event) { if (_onDoubleClick) _onDoubleClick(node, event); }
bool QXBase::doEventWillMoveTo(Node* node, QXTouchEvent* event) {
    return _onWillMoveTo ? _onWillMoveTo(node, event) : true;
}
void QXBase::doEventMoving(Node* node, QXTouchEvent* event) { if (_onMoving) _onMoving(node, event); }
void QXBase::doEventMoveEnded(Node* node, QXTouchEvent* event) { if (_onMoveEnded) _onMoveEnded(node, event); }
void QXBase::doEventSelected(Node* node, bool selected) { if (_onSelected) _onSelected(node, selected); }
void QXBase::doEventTouchEnded(Node* node, QXTouchEvent* event) { if (_onTouchEnded) _onTouchEnded(node, event); }
void QXBase::doEventTouchCancelled(Node* node, QXTouchEvent* event) {
    if (_onTouchCancelled) _onTouchCancelled(node, event);
}

// ---------------------------------------------------------------- callbacks and abilities

void QXBase::setOnTouchAble(TouchAbleCallback callback) { _onTouchAble = std::move(callback); }

void QXBase::setOnClick(TouchCallback callback) {
    _onClick = std::move(callback);
    setClickAble(_onClick || _onDoubleClick);
}

void QXBase::setOnDoubleClick(TouchCallback callback) {
    _onDoubleClick = std::move(callback);
    setClickAble(_onClick || _onDoubleClick);
}

void QXBase::setOnWillMoveTo(WillMoveToCallback callback) {
    _onWillMoveTo = std::move(callback);
    setMoveAble(_onMoving || _onWillMoveTo || _onMoveEnded);
}

void QXBase::setOnMoving(TouchCallback callback) {
    _onMoving = std::move(callback);
    setMoveAble(_onMoving || _onWillMoveTo || _onMoveEnded);
}

void QXBase::setOnMoveEnded(TouchCallback callback) {
    _onMoveEnded = std::move(callback);
    setMoveAble(_onMoving || _onWillMoveTo || _onMoveEnded);
}

void QXBase::setOnSelected(SelectedCallback callback) { _onSelected = std::move(callback); }
void QXBase::setOnTouchEnded(TouchCallback callback) { _onTouchEnded = std::move(callback); }
void QXBase::setOnTouchCancelled(TouchCallback callback) { _onTouchCancelled = std::move(callback); }

void QXBase::setClickAble(bool on) {
    _clickAble = on;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setMoveAble(bool on) {
    _moveAble = on;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setZoomAble(bool on, bool reanchor) {
    _zoomAble = on;
    if (on) _clickAble = true;
    _pinchReanchor = reanchor;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setRotateAble(bool on, bool reanchor) {
    _rotateAble = on;
    if (on) _clickAble = true;
    _pinchReanchor = reanchor;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void QXBase::setTouchPriority(int priority) {
    if (_touchPriority == 0 && (_oneFingerListener || _allAtOnceListener)) return;
    _touchPriority = priority;
    if (!_listenerDispatcher) return;
    if (_oneFingerListener) _listenerDispatcher->setPriority(_oneFingerListener.get(), priority);
    if (_allAtOnceListener) _listenerDispatcher->setPriority(_allAtOnceListener.get(), priority);
}

void QXBase::setTouchSwallowsTouches(bool swallow) {
    if (swallow != _swallowTouches && _oneFingerListener) _oneFingerListener->setSwallowTouches(swallow);
    _swallowTouches = swallow;
}

static void setAutoRegisterBelow(Node* node, bool on) {
    for (Node* child : node->getChildren()) {
        if (QXBase* base = QXBase::convertToQXBase(child)) base->setAutoRegisterTouchEventListener(on, false);
        setAutoRegisterBelow(child, on);
    }
}

void QXBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    _autoRegister = on;
    if (!recursive) return;
    if (Node* node = nodeInstance()) setAutoRegisterBelow(node, on);
}

void QXBase::setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace) {
    _customTouchRect = rect;
    _customTouchRectInNodeSpace = inNodeSpace;
    _customTouchRectOn = true;
}

QXBase* QXBase::noClickMoveEffect() {
    _clickEffect = false;
    _moveEffect = false;
    _effectColor = engine::Color3B::WHITE;
    _effectOpacity = 255;
    _effectColorEnabled = false;
    _effectOpacityEnabled = false;
    return this;
}

QXBase* QXBase::defaultClickMoveEffect() {
    _clickEffect = true;
    _moveEffect = true;
    _effectColor = engine::Color3B::GRAY;
    _effectOpacity = 180;
    _effectColorEnabled = true;
    _effectOpacityEnabled = true;
    return this;
}

// ---------------------------------------------------------------- listeners

void QXBase::doOnEnter() { autoAddTouchEventListener(); }

void QXBase::doOnExit() {
    if (!_autoRegister) return;
    resetVariable();
    removeTouchEventListener();
}

void QXBase::autoAddTouchEventListener() {
    if (!_autoRegister) return;
    addTouchEventListener(_clickAble || _moveAble, _zoomAble || _rotateAble);
}

void QXBase::addTouchEventListener(bool oneFinger, bool allAtOnce) {
    Node* node = nodeInstance();
    if (!node || (!oneFinger && !allAtOnce)) return;
    engine::EventDispatcher* dispatcher = node->getEventDispatcher();
    _listenerDispatcher.reset(dispatcher);

    // Each callback keeps the node alive while it runs: it may remove or release itself.
    auto keepNode = [this] { return RefPtr<Node>(nodeInstance()); };
    auto registerTouchListener = [&](engine::EventListener* listener) {
        if (_touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, _touchPriority);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    };

    if (oneFinger && !_oneFingerListener) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(_swallowTouches);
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
        _oneFingerListener.reset(listener);
        registerTouchListener(listener);

        if (!_adStartListener) {
            auto onAdStarted = [this, keepNode](engine::EventCustom*) {
                auto keep = keepNode();
                onFullScreenAdStarted();
            };
            auto* adListener = engine::EventListenerCustom::create(kFullScreenAdStartedEvent, onAdStarted);
            _adStartListener.reset(adListener);
            dispatcher->addEventListenerWithFixedPriority(adListener, 1);
        }
    }

    if (allAtOnce && !_allAtOnceListener) {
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
        _allAtOnceListener.reset(listener);
        registerTouchListener(listener);
    }
}

void QXBase::removeTouchEventListener() {
    // The dispatcher may already have dropped them (a reset); removing an unregistered listener
    // does nothing, and our references keep the objects valid until here.
    engine::EventDispatcher* dispatcher = _listenerDispatcher.get();
    if (_adStartListener) {
        if (dispatcher) dispatcher->removeEventListener(_adStartListener.get());
        _adStartListener.reset();
    }
    if (_oneFingerListener) {
        if (dispatcher) dispatcher->removeEventListener(_oneFingerListener.get());
        _oneFingerListener.reset();
    }
    if (_allAtOnceListener) {
        if (dispatcher) dispatcher->removeEventListener(_allAtOnceListener.get());
        _allAtOnceListener.reset();
    }
}

bool QXBase::containsTouchLocation(Touch* touch) {
    Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (_customTouchRectOn) {
        Vec2 p = _customTouchRectInNodeSpace ? node->convertTouchToNodeSpace(touch) : touch->getLocation();
        return _customTouchRect.containsPoint(p);
    }
    return getContentRectInNode().containsPoint(node->convertTouchToNodeSpace(touch));
}

Vec2 QXBase::getTouchRectCentreInNode() {
    if (!_customTouchRectOn) {
        engine::Rect r = getContentRectInNode();
        return Vec2(r.getMidX(), r.getMidY());
    }
    Vec2 centre(_customTouchRect.getMidX(), _customTouchRect.getMidY());
    Node* node = nodeInstance();
    return _customTouchRectInNodeSpace || !node ? centre : node->convertToNodeSpace(centre);
}

// ---------------------------------------------------------------- touch machine

bool QXBase::effectRuleHolds() const {
    return (_clickAble && (_clickEffect || _hasSelectedSuffix)) || (_moveAble && (_moveEffect || _hasSelectedSuffix));
}

Vec2 QXBase::pointInParent(Touch* touch) const {
    Node* node = nodeInstance();
    Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertTouchToNodeSpace(touch) : _lastPoint;
}

QXTouchEvent QXBase::newTouchEvent(Touch* touch) { return newTouchEvent(touch, pointInParent(touch)); }

QXTouchEvent QXBase::newTouchEvent(Touch* touch, const Vec2& point) {
    QXTouchEvent event;
    Vec2 world = touch->getLocation();
    event.point = point;
    event.offset = event.point - _startPoint;
    event.offsetWorld = world - _startWorldLocation;
    _largestOffset.x = std::max(_largestOffset.x, std::fabs(event.offsetWorld.x));
    _largestOffset.y = std::max(_largestOffset.y, std::fabs(event.offsetWorld.y));
    event.maxOffsetWorld = _largestOffset;
    event.deltaWorld = world - _lastWorldLocation;
    event.offsetWorldFromTurn = world - _turnAnchor;
    event.elapsedMs = QXUtilsHelpers::millisecond() - _touchStartTime;
    event.touch = touch;
    event.owner = this;
    return event;
}

void QXBase::setEffect(bool on) {
    if (_hasSelectedSuffix) {
        if (on)
            loadSpriteTextureAddSuffix(_selectedSuffix.c_str(), _selectedExtra.c_str(), _selectedAsync);
        else
            loadSpriteTextureRemoveSuffix(_selectedSuffix.c_str(), _selectedAsync);
    }
    if (_effectColorEnabled) setColorAndChildren(on ? _effectColor : engine::Color3B::WHITE);
    if (_effectOpacityEnabled) setOpacityAndChildren(on ? _effectOpacity : 255);
}

void QXBase::releaseOwnedTouch() {
    if (_ownedTouchId != -1 && globalMovingTouchId == _ownedTouchId) globalMovingTouchId = -1;
    _ownedTouchId = -1;
}

void QXBase::resetVariable() {
    releaseOwnedTouch();
    _touching = false;
    _twoFingerMode = false;
    _secondFingerSeen = false;
    _lastPinchDistance = 0;
    _lastPinchAngle = 0;
}

bool QXBase::touchBegan(Touch* touch, Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (!_clickAble && !_moveAble) return false;
    if (!_enabled) return false;
    if (!_invisibleTouchAble && !QXUtilsHelpers::isVisibleInParent(node)) return false;
    const int id = touch->getID();
    if (globalMovingTouchId != -1 && globalMovingTouchId != id && _touchOneNodeOnce) return false;
    if (_touching || _secondFingerSeen) return false;
    if (!containsTouchLocation(touch)) return false;

    _ownedTouchId = globalMovingTouchId = _firstFingerId = id;
    _secondFingerId = -1;
    _forcedEnd = false;
    _touching = true;

    const Vec2 world = touch->getLocation();
    _startNodePosition = node->getPosition();
    _startPoint = _lastPoint = pointInParent(touch);
    _startWorldLocation = _lastWorldLocation = _turnAnchor = world;
    _largestOffset = Vec2::ZERO;
    _lastPinchDistance = 0;
    _lastPinchAngle = 0;
    _touchStartTime = QXUtilsHelpers::millisecond();
    _firstMovePending = true;
    _isClick = true;

    QXTouchEvent event = newTouchEvent(touch, _startPoint);
    bool accepted = doEventTouchAble(node, &event);
    if (!accepted || _forcedEnd) {
        // Refused, or ended inside the hook: a claimed touch's later moves and end are ignored.
        releaseOwnedTouch();
        _touching = false;
        _secondFingerSeen = false;
        return accepted;
    }
    if (effectRuleHolds()) setEffect(true);
    return true;
}

void QXBase::touchMoved(Touch* touch, Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    const Vec2 world = touch->getLocation();
    const Vec2 point = pointInParent(touch);

    if (!_twoFingerMode && !_forcedEnd) {
        if (_isClick && (_secondFingerSeen || std::fabs(world.x - _startWorldLocation.x) >= kClickSlop ||
                         std::fabs(world.y - _startWorldLocation.y) >= kClickSlop))
            _isClick = false;

        bool moveVetoed = false;
        if (_moveAble) {
            QXTouchEvent event = newTouchEvent(touch, point);
            const Vec2 step = world - _lastWorldLocation;
            bool horizontal = step.x > kDirectionStep ? true : step.x < -kDirectionStep ? false : _horizontalDirection;
            bool vertical = step.y > kDirectionStep ? true : step.y < -kDirectionStep ? false : _verticalDirection;
            if (!_firstMovePending && (horizontal != _horizontalDirection || vertical != _verticalDirection))
                _turnAnchor = _lastWorldLocation;
            _horizontalDirection = horizontal;
            _verticalDirection = vertical;
            _firstMovePending = false;

            if (!_horizontalMove && !_verticalMove) {
                doEventMoving(node, &event);
            } else {
                Vec2 proposal;
                if (_relativeMove) {
                    proposal = node->getPosition();
                    if (_horizontalMove) proposal.x += point.x - _lastPoint.x;
                    if (_verticalMove) proposal.y += point.y - _lastPoint.y;
                } else {
                    proposal = _startNodePosition;
                    if (_horizontalMove) proposal.x += point.x - _startPoint.x;
                    if (_verticalMove) proposal.y += point.y - _startPoint.y;
                }
                const engine::Rect& r = _moveAbleRect;
                if (r.size.width != 0 || r.size.height != 0) {
                    if (proposal.x < r.getMinX()) proposal.x = r.getMinX();
                    else if (proposal.x > r.getMaxX()) proposal.x = r.getMaxX();
                    if (proposal.y < r.getMinY()) proposal.y = r.getMinY();
                    else if (proposal.y > r.getMaxY()) proposal.y = r.getMaxY();
                }
                event.point = proposal;
                if (!doEventWillMoveTo(node, &event) || !_moveAble || _forcedEnd) {
                    moveVetoed = true;
                } else {
                    node->setPosition(event.point);
                    doEventMoving(node, &event);
                }
            }
        }
        if (!moveVetoed && _clickAble && !_isClick && !_moveAble && (_clickEffect || _hasSelectedSuffix))
            setEffect(_selected);
    }
    _lastPoint = point;
    _lastWorldLocation = world;
}

void QXBase::touchEnded(Touch* touch, Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    if (_forcedEnd || !_touching) return;
    if (effectRuleHolds()) setEffect(_selected);
    QXTouchEvent event = newTouchEvent(touch);
    if (_clickAble && _isClick && !_secondFingerSeen && _enabled) {
        const int64_t now = QXUtilsHelpers::millisecond();
        if (now - _lastClickTime <= _doubleClickSpeed && _onDoubleClick)
            doEventDblClick(node, &event);
        else
            doEventClick(node, &event);
        _lastClickTime = now;
    }
    if (_moveAble && (!_isClick || !_clickAble)) doEventMoveEnded(node, &event);
    releaseOwnedTouch();
    _touching = false;
    _secondFingerSeen = false;
    doEventTouchEnded(node, &event);
}

void QXBase::touchCancelled(Touch* touch, Event* event) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    qxBridgeLog("touchCancelled", "touch cancelled");
    QXTouchEvent record = newTouchEvent(touch);
    doEventTouchCancelled(node, &record);
    touchEnded(touch, event);
}

// ---------------------------------------------------------------- forced end

void QXBase::endThisTouch(Touch* touch) {
    _forcedEnd = true;
    if (!touch) return;
    auto* raw = new Touch();
    RefPtr<Touch> copy(raw);
    raw->release();  // the copy's only owner is the scheduled end
    copy->setTouchInfo(touch->getID(), touch->getLocationInView().x, touch->getLocationInView().y);
    const std::string key = QXUtilsHelpers::stringAddInt(kEndTouchKeyPrefix, ++s_endTouchCounter, 1);
    scheduler()->schedule(
        [this, copy](float) {
            RefPtr<Node> keep(nodeInstance());
            _forcedEnd = false;
            touchEnded(copy.get(), nullptr);
            _forcedEnd = true;
        },
        this, 0, 0, 0, false, key);
}

void QXBase::cancelThisTouch(Touch*) {
    if (effectRuleHolds()) setEffect(_selected);
    _forcedEnd = true;
    resetVariable();
}

void QXBase::onFullScreenAdStarted() {
    if (_forcedEnd || !_touching) return;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    std::vector<Touch*> touches = view->getAllTouches();
    if (!touches.empty()) endThisTouch(touches.front());
}

// ---------------------------------------------------------------- pinch

void QXBase::touchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (!_touching || !(_zoomAble || _rotateAble) || _secondFingerId != -1) return;
    Node* node = nodeInstance();
    if (!node) return;
    for (Touch* touch : touches) {
        if (!touch || touch->getID() == _firstFingerId) continue;
        _twoFingerMode = true;
        _secondFingerSeen = true;
        _secondFingerId = touch->getID();
        _isClick = false;
        const engine::Size& size = node->getContentSize();
        // A node without content keeps its pivot: the fingers' midpoint has no anchor fraction.
        if (_pinchReanchor && !node->isIgnoreAnchorPointForPosition() && size.width != 0 && size.height != 0) {
            Vec2 a = node->convertToNodeSpace(_lastWorldLocation);
            Vec2 b = node->convertTouchToNodeSpace(touch);
            Vec2 mid = a + (b - a) * 0.5f;
            node->setPosition(node->getNodeToParentAffineTransform().apply(mid));
            node->setAnchorPoint(Vec2(mid.x / size.width, mid.y / size.height));
        }
        break;
    }
}

// Direction of (dx, dy) counter-clockwise from +x, in [0, 360); (dx, dy) is not zero.
static double fingerAngle(double dx, double dy) {
    if (dx == 0) return dy > 0 ? 90 : 270;
    if (dy == 0) return dx > 0 ? 0 : 180;
    const double base = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.29578f;
    if (dy > 0 && dx < 0) return 180 - base;
    if (dy < 0 && dx < 0) return 180 + base;
    if (dy < 0 && dx > 0) return 360 - base;
    return base;
}

static float clampScale(float s, float minScale, float maxScale) {
    if (std::fabs(s) < minScale) return std::copysign(minScale, s);
    if (std::fabs(s) > maxScale) return std::copysign(maxScale, s);
    return s;
}

void QXBase::touchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!_touching || !_twoFingerMode || _forcedEnd) return;
    Node* node = nodeInstance();
    if (!node) return;
    for (Touch* touch : touches) {
        if (!touch || touch->getID() != _secondFingerId) continue;
        const Vec2 world = touch->getLocation();
        const double dx = static_cast<double>(world.x) - _lastWorldLocation.x;
        const double dy = static_cast<double>(world.y) - _lastWorldLocation.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (_lastPinchDistance != 0) {
            if (_zoomAble) {
                const double width = engine::Director::getInstance()->getWinSize().width;
                const float factor = static_cast<float>(1.0 + 2.0 * (d - _lastPinchDistance) / width);
                const float sx = clampScale(node->getScaleX() * factor, _zoomMinScale, _zoomMaxScale);
                if (node->getScaleX() == node->getScaleY()) {
                    node->setScale(sx);
                } else {
                    const float sy = clampScale(node->getScaleY() * factor, _zoomMinScale, _zoomMaxScale);
                    node->setScaleX(sx);
                    node->setScaleY(sy);
                }
            }
            // Coinciding fingers have no direction: the rotation stays as it is.
            if (_rotateAble && (dx != 0 || dy != 0)) {
                const double angle = fingerAngle(dx, dy);
                if (_lastPinchAngle != 0) {
                    double rotation = node->getRotation() - (angle - _lastPinchAngle);
                    if (rotation > 360)
                        rotation -= 360;
                    else if (rotation < 0)
                        rotation += 360;
                    node->setRotation(static_cast<float>(rotation));
                }
                _lastPinchAngle = angle;
            }
        }
        _lastPinchDistance = d;
        break;
    }
}

void QXBase::touchesEnded(const std::vector<Touch*>&, Event*) {
    _twoFingerMode = false;
    _lastPinchDistance = 0;
    _lastPinchAngle = 0;
}

void QXBase::touchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    qxBridgeLog("touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}
