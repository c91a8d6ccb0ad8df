/*
 * Shows a finger picture that slides between two points or blinks at one. slide and blink each
 * build one cycle of actions, and runTimes ends the previous run, repeats the cycle and starts it
 * after the delay. kFingerTag links them: it marks what runs on the finger so that stop can find
 * it.
 */
#include "foundation/NoviceFinger.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "foundation/DelayedRun.h"
#include "toolkit/QXSprite.h"

using engine::Vec2;

NoviceFinger* NoviceFinger::create() { return engine::createObject<NoviceFinger>(); }

bool NoviceFinger::init() {
    if (!QXLayer::init()) return false;
    setContentSize(engine::Size(1363, 768));
    _finger = QXSprite::create(kImage, true);
    if (!_finger) return false;
    // The finger's tip is at the picture's top-left corner.
    _finger->setAnchorPoint(Vec2(0, 1));
    _finger->setVisible(false);
    _finger->setOpacity(0);
    addChild(_finger);
    return true;
}

engine::Sequence* NoviceFinger::slideCycle(const Vec2& from, const Vec2& to) {
    // Keeps the speed the same for any distance, with at least 0.1 s when the points are close or
    // equal.
    const float seconds = std::max(0.1f, from.distance(to) / kSpeed);
    return engine::Sequence::create({engine::Place::create(from), engine::Show::create(), engine::FadeIn::create(0.2f),
                                     engine::MoveTo::create(seconds, to), engine::FadeOut::create(0.3f),
                                     engine::Hide::create(), engine::DelayTime::create(0.3f)});
}

void NoviceFinger::runTimes(engine::Sequence* cycle, int times, float delay) {
    stop();
    // Zero or a negative count repeats the cycle until stop is called.
    engine::Action* action = times >= 1 ? static_cast<engine::Action*>(engine::Repeat::create(cycle, times))
                                        : engine::RepeatForever::create(cycle);
    action->setTag(kFingerTag);
    foundation::runAfterDelay(_finger, action, delay, kFingerTag);
}

void NoviceFinger::slide(const Vec2& from, const Vec2& to, int times, float delay) {
    runTimes(slideCycle(from, to), times, delay);
}

void NoviceFinger::blink(const Vec2& at, int times, float delay) {
    runTimes(engine::Sequence::create({engine::Place::create(at), engine::Show::create(), engine::FadeIn::create(0.3f),
                                       engine::FadeOut::create(0.3f), engine::Hide::create(),
                                       engine::DelayTime::create(0.2f)}),
             times, delay);
}

void NoviceFinger::stop() {
    while (_finger->getActionByTag(kFingerTag)) _finger->stopActionByTag(kFingerTag);
    // A cycle cut short can leave the finger half faded, so both values are reset for the next
    // fade-in.
    _finger->setVisible(false);
    _finger->setOpacity(0);
}
