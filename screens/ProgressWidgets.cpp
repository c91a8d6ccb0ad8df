/*
 * Builds progress displays from layout files and moves them in one of two ways. ProgressDefault
 * jumps to whatever percentage its owner sets, while the pointer, the markers and the vertical bar
 * advance in a step that runs each frame between runProcess and pauseProcess. Creation goes
 * through createWidget, whose init call loads the layout first and then looks up the named nodes,
 * so a missing node makes create return null. Progress lives in the widget itself, so pausing
 * keeps it and a later runProcess carries on from there.
 */
#include "screens/ProgressWidgets.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ProgressActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/app/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "foundation/AppDelegate.h"
#include "foundation/Common.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

using engine::Vec2;

namespace {

// Each widget schedules on itself, so one key serves all the stepping classes without clashes, and
// pauseProcess finds what runProcess scheduled.
constexpr const char* kStepKey = "progress_step";

// A widget that failed to build never joins its owner.
template <class T, class... Args>
T* createWidget(engine::Node* owner, Args&&... args) {
    T* widget = new (std::nothrow) T();
    if (!widget) return nullptr;
    if (!widget->init(std::forward<Args>(args)...)) {
        widget->release();
        return nullptr;
    }
    // From here the autorelease pool holds the only reference until addChild takes another; with a
    // null owner the caller must add or retain the widget before the pool drains.
    widget->autorelease();
    if (owner) owner->addChild(widget);
    return widget;
}

}  // namespace

// ------------------------------------------------------------------ common part

bool ProgressWidget::initWidget(const char* file) {
    if (!QXLayer::init()) return false;
    _layout = QXLayerJson::create(file);
    if (!_layout) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // A layer normally ignores its anchor when placed; turning that off makes the 0.5 anchor put
    // the layout's middle, not its corner, on the window's centre.
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _layout->setPosition(Vec2(window.width * 0.5f, window.height * 0.5f));
    _layout->setScale(TO_SCALE_HEIGHT);
    addChild(_layout);
    return true;
}

// Needs _layout, so initWidget must have succeeded before. The timer takes over the sprite's
// place, anchor and z order, also when it goes under a different parent.
bool ProgressWidget::makeBar(const char* spriteName, bool horizontal, engine::Node* parent) {
    // The counted reference keeps the sprite alive once removeFromParent drops the parent's hold
    // on it.
    engine::RefPtr<engine::Sprite> bar(_layout->getSubSprite(spriteName));
    if (!bar || !bar->getParent()) return false;
    if (!parent) parent = bar->getParent();
    _timer = engine::ProgressTimer::create(bar.get());
    if (!_timer) return false;
    _timer->setType(engine::ProgressTimer::Type::BAR);
    // The midpoint is the edge the bar grows from: left for a horizontal bar, bottom for a
    // vertical one. The change rate limits growth to that one axis.
    _timer->setMidpoint(horizontal ? Vec2(0, 0.5f) : Vec2(0.5f, 0));
    _timer->setBarChangeRate(horizontal ? Vec2(1, 0) : Vec2(0, 1));
    // Goes through world space because the new parent may differ from the sprite's own; it must
    // come before removeFromParent, after which getParent would be null.
    _timer->setPosition(parent->convertToNodeSpace(bar->getParent()->convertToWorldSpace(bar->getPosition())));
    _timer->setAnchorPoint(bar->getAnchorPoint());
    const int z = bar->getLocalZOrder();
    bar->removeFromParent();
    bar->setPosition(Vec2(0, 0));
    parent->addChild(_timer, z);
    return true;
}

// ------------------------------------------------------------------ ProgressDefault

ProgressDefault* ProgressDefault::create(engine::Node* owner) { return createWidget<ProgressDefault>(owner); }

bool ProgressDefault::init() {
    if (!initWidget(kFile)) return false;
    if (!makeBar("bar", true, _layout->getSubLayer("progress"))) return false;
    engine::Node* star = _layout->getSubNode("starNode");
    engine::Node* area = _layout->getSubNode("starArea");
    if (!star || !area) return false;
    // The star starts at the area's x but keeps its own y, so it travels level whatever the area's
    // height.
    _starStart = star->getParent()->convertToNodeSpace(area->getParent()->convertToWorldSpace(area->getPosition()));
    _starStart.y = star->getPositionY();
    star->setPosition(_starStart);
    return true;
}

Vec2 ProgressDefault::starPositionAt(float percentage) const {
    const engine::Node* area = _layout->getSubNode("starArea");
    // The margin shortens the run, and an area narrower than the margin gives no travel instead of
    // a backward one. With a width of 450 at scale 1 the travel is 400, so 25 percent puts the
    // star 100 right of its start.
    const float travel = std::max(0.0f, area->getContentSize().width * area->getScaleX() - kStarMargin);
    return Vec2(_starStart.x + travel * std::clamp(percentage, 0.0f, 100.0f) / 100.0f, _starStart.y);
}

void ProgressDefault::setPercentage(float percentage) {
    _percentage = std::clamp(percentage, 0.0f, 100.0f);
    // Stops a move still running from an earlier call, which would otherwise pull against the new
    // one.
    _timer->stopAllActions();
    _timer->runAction(engine::ProgressTo::create(kMoveSeconds, _percentage));
    engine::Node* star = _layout->getSubNode("starNode");
    star->stopAllActions();
    star->runAction(engine::MoveTo::create(kMoveSeconds, starPositionAt(_percentage)));
    // Runs inside this call, while bar and star are still moving, and again on every further call
    // that reaches 100.
    if (_percentage >= 100 && _onComplete) _onComplete();
}

void ProgressDefault::show() {
    setVisible(true);
    _layout->playAnimation("progressIn", true, false, nullptr, nullptr);
    runActionDelay(0.2f, [] { Common::sound.play("Common:toolIn"); });
}

// The callback is hung on the timeline's last frame, so it runs when the animation gets there, not
// when hide returns. The visible flag is left alone.
void ProgressDefault::hide(Callback onHidden) {
    _layout->playAnimation("progressOut", true, false, nullptr,
                           [onHidden = std::move(onHidden)](QXActionTimeline* timeline) {
                               if (timeline && onHidden) timeline->setLastFrameCallFunc(onHidden);
                           });
}

// ------------------------------------------------------------------ ProgressPointer

ProgressPointer* ProgressPointer::create(engine::Node* owner, const std::string& name, float totalSeconds,
                                         float goodFrom, float endAt) {
    return createWidget<ProgressPointer>(owner, name, totalSeconds, goodFrom, endAt);
}

bool ProgressPointer::init(const std::string& name, float totalSeconds, float goodFrom,
                           float endAt) {
    if (!initWidget(kFile)) return false;
    _pointer = _layout->getSubNode("pointer");
    engine::Node* endPos = _layout->getSubNode("endPos");
    if (!_pointer || !endPos) return false;
    _name = name;
    // Keeps the division in step valid when the given time is zero or negative.
    _total = totalSeconds > 0 ? totalSeconds : 1;
    _goodFrom = std::clamp(goodFrom, 0.0f, 1.0f);
    // The end can't lie before the good area: 0.6 and 0.4 become 0.6 and 0.6, which leaves no good
    // area and goes from great straight to the end.
    _endAt = std::clamp(endAt, _goodFrom, 1.0f);
    _start = _pointer->getPosition();
    _end = _pointer->getParent()->convertToNodeSpace(endPos->getParent()->convertToWorldSpace(endPos->getPosition()));
    return true;
}

// The end is tested first, so it wins when both limits are equal. With limits 0.5 and 0.8, 0.49 is
// great, 0.5 is good and 0.8 is the end.
int ProgressPointer::stateAt(float fraction) const {
    if (fraction >= _endAt) return StateEnd;
    return fraction >= _goodFrom ? StateGood : StateGreat;
}

void ProgressPointer::runProcess() {
    schedule([this](float dt) { step(dt); }, kStepKey);
}

void ProgressPointer::pauseProcess() { unschedule(kStepKey); }

void ProgressPointer::step(float dt) {
    _elapsed = std::min(_total, _elapsed + dt);
    const float fraction = _elapsed / _total;
    // Position follows the share of the total time, so with an end at 0.8 the pointer halts about
    // four fifths of the way to endPos.
    _pointer->setPosition(_start + (_end - _start) * fraction);
    _state = stateAt(fraction);
    if (_state == StateEnd) {
        // Pausing comes before the callback, so a runProcess called from the callback isn't
        // undone.
        pauseProcess();
        if (_onComplete) _onComplete();
    }
}

// ------------------------------------------------------------------ ProgressSpecial

ProgressSpecial::Area ProgressSpecial::areaOf(float f) {
    // The flags overlap, so several can be true at once: 0.7 sets operate, good and goodLater, 0.9
    // sets operate, goodLater and burnt, and 1.0 swaps burnt for ended.
    return Area{f >= 0.5f, f < 0.5f, f >= 0.5f && f < 0.65f, f >= 0.65f && f < 0.85f, f >= 0.65f,
                f >= 0.85f && f < 1.0f, f >= 1.0f};
}

ProgressSpecial* ProgressSpecial::create(engine::Node* owner, const std::vector<float>& markerSeconds) {
    return createWidget<ProgressSpecial>(owner, markerSeconds);
}

bool ProgressSpecial::init(const std::vector<float>& markerSeconds) {
    if (markerSeconds.empty() || markerSeconds.size() > 2) return false;
    if (!initWidget(kFile)) return false;
    engine::Node* bar = _layout->getSubNode("bar_02");
    if (!bar) return false;
    // The box is in the space of the bar's parent, and marker x values are taken from it directly,
    // so the layout must keep bar and markers in matching coordinates.
    const engine::Rect box = bar->getBoundingBox();
    _barStartX = box.getMinX();
    _barWidth = box.size.width;
    static const char* const kNames[] = {"youbiao_01", "youbiao_02"};
    for (size_t i = 0; i < 2; ++i) {
        engine::Node* node = _layout->getSubNode(kNames[i]);
        // Both marker nodes must exist in the layout even when one time is given; the spare one is
        // hidden and gets no entry in _markers.
        if (!node) return false;
        node->setVisible(i < markerSeconds.size());
        if (i >= markerSeconds.size()) continue;
        node->setPositionX(_barStartX);
        _markers.push_back({node, markerSeconds[i] > 0 ? markerSeconds[i] : 1, 0});
    }
    return true;
}

float ProgressSpecial::getFraction(size_t marker) const {
    // An index out of range counts as not started, so getArea reports notGood for it.
    if (marker >= _markers.size()) return 0;
    return std::min(1.0f, _markers[marker].elapsed / _markers[marker].seconds);
}

engine::Node* ProgressSpecial::getMarker(size_t marker) const {
    return marker < _markers.size() ? _markers[marker].node : nullptr;
}

void ProgressSpecial::runProcess() {
    schedule([this](float dt) { step(dt); }, kStepKey);
}

void ProgressSpecial::pauseProcess() { unschedule(kStepKey); }

void ProgressSpecial::step(float dt) {
    for (Marker& marker : _markers) {
        // Each marker stops at its own time while the other goes on. Stepping continues until
        // pauseProcess, even with all markers at the end. On a bar 200 wide, a 4 second marker
        // stands 50 from the start after 1 second.
        marker.elapsed = std::min(marker.seconds, marker.elapsed + dt);
        marker.node->setPositionX(_barStartX + _barWidth * marker.elapsed / marker.seconds);
    }
}

// ------------------------------------------------------------------ ProgressVertical

ProgressVertical* ProgressVertical::create(engine::Node* owner) { return createWidget<ProgressVertical>(owner); }

bool ProgressVertical::init() { return initWidget(kFile) && makeBar("bar", false); }

// A rate out of range falls back to the default instead of the nearest limit: 5 gives 0.1, not 1.
void ProgressVertical::setRate(float rate) { _rate = rate >= 0 && rate <= 1 ? rate : kDefaultRate; }

void ProgressVertical::runProcess() {
    schedule([this](float dt) { step(dt); }, kStepKey);
}

void ProgressVertical::pauseProcess() { unschedule(kStepKey); }

void ProgressVertical::step(float) {
    // The frame time is ignored, so the filling speed follows the frame rate: at 0.1 a frame an
    // empty bar needs about 1000 frames.
    _timer->setPercentage(std::min(100.0f, _timer->getPercentage() + _rate));
    if (_timer->getPercentage() >= 100) {
        pauseProcess();
        if (_onComplete) _onComplete();
    }
}
