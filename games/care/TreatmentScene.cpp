/*
 * Drives the treatment games through what they share: building the scene from the layout, stepping
 * through the treatment, and moving tools, trash bin and choice frame. init() builds the scene,
 * and the first step starts once the enter transition is over. From then on a callback stores the
 * next number in _step and calls nextStep(), which hands it to the game's runStep(). Tools are
 * prepared with saved values, brought in on the plate, grabbed, dragged, then either returned to
 * the saved values or finished, which leads to the next step. Layout lookups may give null, so the
 * helpers check their nodes before use.
 */
#include "games/care/TreatmentScene.h"

#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Sprite.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/TipArrowSprite.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::Vec2;

namespace {

// schedule and unschedule must name the same key, otherwise stopCoverageCheck() would leave the
// timer running.
constexpr const char* kCoverageCheckKey = "TreatmentScene.coverageCheck";
constexpr float kCoverageInterval = 0.1f;
constexpr float kBindDelay = 0.1f;
// Shared by the glide to the finger and the press pulses, so a grabbed tool reaches the finger and
// its new size together.
constexpr float kFollowTime = 0.1f;
constexpr float kMissFadeTime = 0.3f;
constexpr float kDoneFadeTime = 0.5f;
constexpr float kShowFadeTime = 0.3f;
constexpr int kShowStyle = 3;
// A thrown item starts at 101, above the bin's front at 100, and ends at 99 behind it, which makes
// it look as if it drops inside.
constexpr int kTrashItemFrontZ = 101;
constexpr int kTrashFrontZ = 100;
constexpr int kTrashItemBehindZ = 99;
// Half of the 0.8 s flight, so the item changes from in front of the bin to behind it midway
// through the jump.
constexpr float kTrashBehindDelay = 0.4f;
constexpr float kTrashFlightTime = 0.8f;
constexpr float kChoiceFramePulse = 1.1f;
constexpr float kChoiceBoxFade = 0.3f;
constexpr float kChoiceFrameInDelay = 0.3f;
constexpr float kChoiceFrameFade = 0.5f;
const Vec2 kChoiceFramePosition(681.5f, 440);
const Vec2 kMissingPosition(-9999, -9999);

// Does nothing for a node that does not convert to QXBase, so plain nodes can be passed too.
void setEnabledTree(Node* node, bool enabled) {
    if (QXBase* base = QXBase::convertToQXBase(node)) base->setEnabled(enabled, true);
}

// A tool's probe: its own child "touch_node", else the one in its "layer_item".
Node* probeOf(Node* tool) {
    if (Node* probe = tool->getChildByName("touch_node")) return probe;
    Node* item = tool->getChildByName("layer_item");
    // Null when neither place has a probe, so _touchNode may be null after bringToolOnPlate().
    return item ? item->getChildByName("touch_node") : nullptr;
}

engine::CallFunc* call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

}  // namespace

// ================================================================ registration and life

void TreatmentScene::preloadLayout(const char* layoutFile) {
    QXLayerJsonPreload::getInstance()->asyncPreload(layoutFile, nullptr, {});
}

TreatmentScene::TreatmentScene() = default;

TreatmentScene::~TreatmentScene() = default;

// The layout comes first because the animal, the plate and the tools are all looked up in it.
// gameInfo() is virtual, which is why this work is done here and not in the constructor, where the
// derived game's version could not be reached.
bool TreatmentScene::init() {
    if (!PBase::init()) return false;
    initSceneJson(gameInfo().layoutFile);
    // Without its layout (logged) a game has nothing to play: it is not made, as with the
    // fever and swallow games, and the switch keeps the screen it came from.
    if (!_sceneJson) return false;
    initAnimal();
    initPlate();
    initTools();
    // Binding waits 0.1 s, so it runs after the game's initTools() has returned and can use the
    // nodes found there.
    runActionDelay(kBindDelay, [this] { bindNodesToAni(); });
    return true;
}

void TreatmentScene::initSceneJson(const std::string& file) {
    PBase::initSceneJson(file);
    // Switched off for the whole layout at once; a game that wants the press effect sets
    // keepPressFeedback in its info.
    if (_sceneJson && !gameInfo().keepPressFeedback) _sceneJson->noClickMoveEffect();
}

// Play starts here and not in init(), so no step runs while the screen is still changing. The
// game's onEntered() comes before the first step and can prepare what that step needs.
void TreatmentScene::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    onEntered();
    registerEyeBones();
    startFirstStep();
}

void TreatmentScene::onExit() {
    // The timer's closure calls back into this scene, so it is removed before the base class
    // handles the exit.
    stopCoverageCheck();
    PBase::onExit();
}

void TreatmentScene::registerEyeBones() {
    if (_animalSkeleton) setEyeBone(_animalSkeleton, "eyel", "eyer", gameInfo().eyeRange);
}

// A missing skeleton is reported but does not stop the game; later users of _animalSkeleton check
// it for null and skip the animation.
void TreatmentScene::initAnimal() {
    const TreatmentGameInfo& info = gameInfo();
    _animalSkeleton = _sceneJson ? _sceneJson->getSubSkeleton(info.animalName) : nullptr;
    if (!_animalSkeleton) {
        engine::reportMissingAsset("skeleton node", info.animalName, info.layoutFile);
        return;
    }
    // An empty idle name means the game starts its animal without an idle loop.
    if (info.idleAnimation[0] != '\0') _animalSkeleton->playAnimation(info.idleAnimation, true, info.idleTrack);
}

void TreatmentScene::initPlate() {
    _plate = findLayer("layer_plate");
    // Parks the plate to the right of the edge by the same offset that plateIn() later uses to the
    // left of it; the layout's y is kept.
    if (_plate) _plate->setPositionX(_visibleRect.getMaxX() + kPlateOffset);
}

// ================================================================ step machine and update

void TreatmentScene::nextStep() {
    // A step callback that fires while the scene leaves (the home button) starts nothing.
    if (_isLeaving) return;
    // Runs whatever _step holds, so a caller sets _step before calling.
    runStep(_step);
}

void TreatmentScene::update(float dt) {
    QXLayer::update(dt);
    updateStep(dt);
}

// The flag makes a second start harmless, so a step can call this without knowing whether the
// check is on. The finish test runs about ten times a second, not on each frame.
void TreatmentScene::startCoverageCheck() {
    if (_coverageCheckOn) return;
    _coverageCheckOn = true;
    schedule([this](float dt) { checkFinishState(dt); }, kCoverageInterval, kCoverageCheckKey);
}

void TreatmentScene::stopCoverageCheck() {
    if (!_coverageCheckOn) return;
    _coverageCheckOn = false;
    unschedule(kCoverageCheckKey);
}

// ================================================================ set-up pieces

Node* TreatmentScene::findNode(const std::string& name) const {
    // A missing node is logged here and returned as null, so callers need to check the result but
    // not log it again.
    Node* node = _sceneJson ? _sceneJson->getSubNode(name) : nullptr;
    if (!node) engine::reportMissingAsset("layout node", name, gameInfo().layoutFile);
    return node;
}

// The pattern must hold one integer conversion: "badBone%02d" with 3 gives "badBone03".
std::string TreatmentScene::numbered(const char* pattern, int n) { return engine::stringFormat(pattern, n); }

bool TreatmentScene::dragOut(const QXTouchEvent* event) { return event->isDragOut(30, 50, 10); }

void TreatmentScene::restartParticle(Node* node) {
    // The cast gives null both for a null node and for one that is not a particle system, so
    // either is ignored.
    auto* particle = dynamic_cast<engine::ParticleSystem*>(node);
    if (!particle) return;
    particle->setVisible(true);
    particle->resetSystem();
}

// A null parent is accepted and reported as "(none)", so the result of one lookup can be passed
// straight into the next.
Node* TreatmentScene::namedChild(Node* parent, const std::string& name) {
    Node* child = parent ? parent->getChildByName(name) : nullptr;
    if (!child) engine::reportMissingAsset("layout node", name, parent ? parent->getName() : std::string("(none)"));
    return child;
}

// Detaches the copy a tool carries, which may be held in the user reference or in the user object;
// the reference is tried first. The copy stops following before the slots are emptied, and a slot
// that holds something else is left alone. The copy stays in the scene under its parent.
void TreatmentScene::releaseHeldCopy(Node* tool) {
    QXBase* base = QXBase::convertToQXBase(tool);
    if (!base) return;
    Node* copy = static_cast<Node*>(base->getUserRef());
    if (!copy) copy = dynamic_cast<Node*>(tool->getUserObject());
    if (!copy) return;
    if (QXBase* follower = QXBase::convertToQXBase(copy)) follower->followNode(nullptr);
    if (base->getUserRef() == copy) base->setUserRef(nullptr);
    if (tool->getUserObject() == copy) tool->setUserObject(nullptr);
}

// A node's position is given in its parent's space, so the parent does the conversion. Without a
// parent the position is returned unchanged.
Vec2 TreatmentScene::worldOf(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The result is in the space that setPosition and MoveTo expect for this node, whatever layer it
// hangs in.
Vec2 TreatmentScene::fingerInParent(const Node* node, const QXTouchEvent* event) {
    const Vec2 world = event->touch->getLocation();
    const Node* parent = node->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

// Null has two causes: the node is missing, which findNode() logs, or it is of another type, which
// gives no log entry.
QXLayer* TreatmentScene::findLayer(const std::string& name) const {
    auto* layer = dynamic_cast<QXLayer*>(findNode(name));
    return layer;
}

QXSprite* TreatmentScene::findSprite(const std::string& name) const {
    return dynamic_cast<QXSprite*>(findNode(name));
}

// The save argument is a bit mask. Call this while the tool rests at its home place, because the
// saved values are what returnTool() goes back to, and the bits given there should be among those
// saved here. A tool that is grabbed with a scale factor needs kSaveScale, since grabTool() scales
// from the saved value.
void TreatmentScene::prepareTool(Node* tool, int save, bool hide) {
    QXBase* base = QXBase::convertToQXBase(tool);
    if (!base) return;
    base->noClickMoveEffect();
    if (save & kSavePosition) base->saveCurrentPosition();
    if (save & kSaveZOrder) base->saveCurrentZOrder();
    if (save & kSaveScale) base->saveCurrentScale();
    if (save & kSaveRotation) base->saveCurrentRotation();
    if (hide) tool->setVisible(false);
}

void TreatmentScene::bindTriad(Node* tool, QXBase::TouchAbleCallback touchAble, QXBase::WillMoveToCallback willMoveTo,
                               QXBase::TouchCallback touchEnded) {
    QXBase* base = QXBase::convertToQXBase(tool);
    if (!base) return;
    base->setOnTouchAble(std::move(touchAble));
    base->setOnWillMoveTo(std::move(willMoveTo));
    base->setOnTouchEnded(std::move(touchEnded));
}

// False means that nothing was bound, either for lack of a skeleton or because the sprite does not
// convert to QXBase. The offset is taken at the moment of the call.
bool TreatmentScene::bindSpriteToBone(Node* sprite, const std::string& boneName) {
    if (!_animalSkeleton || !QXBase::convertToQXBase(sprite)) return false;
    return _animalSkeleton->bindNodeToBone(sprite, boneName, _animalSkeleton->getBoneOffsetOf(sprite, boneName), false, 0,
                                           false, 1);
}

// ================================================================ steps and tools

void TreatmentScene::zoomToPlay(int next, float delay) {
    QXLayer* background = findLayer("layer_bg");
    Node* marker = findNode("nodePlay");
    if (!background || !marker) return;
    layerZoomAndMove(background, marker, 0.5f, delay, [this, next] {
        // The number changes when the zoom calls back, not when it starts, so touch handlers that
        // test _step still see the old step during the camera move.
        _step = next;
        nextStep();
    }, true);
}

void TreatmentScene::plateIn(Callback done) {
    if (!_plate) return;
    // The slide starts wherever the plate is now but ends at a place measured from the screen
    // edge, so repeated calls do not add up to a drift.
    const Vec2 at = _plate->getPosition();
    moveInItem(_plate, at, Vec2(_visibleRect.getMaxX() - kPlateOffset, at.y), kMoveDelay, kMoveDuration,
               std::move(done), 0);
}

void TreatmentScene::plateOut(Callback done) {
    if (!_plate) return;
    const Vec2 at = _plate->getPosition();
    // The same place where initPlate() parked it, ready for the next plateIn().
    moveOutItem(_plate, at, Vec2(_visibleRect.getMaxX() + kPlateOffset, at.y), kMoveDelay, kMoveDuration,
                std::move(done), 0);
}

// Shows the tool, makes its probe the current _touchNode and slides the plate in. The tool takes
// no touches until the slide has ended; arrived runs after touch is back on.
void TreatmentScene::bringToolOnPlate(Node* tool, Callback arrived) {
    if (!tool) return;
    tool->setVisible(true);
    setEnabledTree(tool, false);
    _touchNode = probeOf(tool);
    // The closure holds a reference, so the tool still exists when the slide ends, even if it was
    // removed from the scene meanwhile.
    engine::RefPtr<Node> held(tool);
    plateIn([held, arrived = std::move(arrived)] {
        setEnabledTree(held.get(), true);
        if (arrived) arrived();
    });
}

void TreatmentScene::grabTool(Node* tool, QXTouchEvent* event, int zOrder, float scaleFactor, Node* scaled,
                              bool withSound) {
    if (!tool) return;
    if (withSound) Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    tool->setLocalZOrder(zOrder);
    // A glide left from an earlier grab would pull the tool to the old finger position while the
    // new one runs.
    tool->stopActionByTag(kFollowActionTag);
    engine::Action* move = engine::MoveTo::create(kFollowTime, fingerInParent(tool, event));
    // The tag lets followFinger() stop this glide alone, without touching the tool's other
    // actions.
    move->setTag(kFollowActionTag);
    tool->runAction(move);
    // Zero or less leaves the size as it is. The factor applies to the saved scale and not the
    // current one, so repeated grabs do not grow the tool: a saved 0.5 with factor 1.2 gives 0.6
    // each time. The scaled node may be a part of the tool and must have its scale saved.
    if (scaleFactor > 0) {
        Node* target = scaled ? scaled : tool;
        if (QXBase* base = QXBase::convertToQXBase(target)) {
            target->runAction(engine::ScaleTo::create(kFollowTime, base->getSavedScaleX() * scaleFactor,
                                                      base->getSavedScaleY() * scaleFactor));
        }
    }
}

bool TreatmentScene::followFinger(Node* tool, QXTouchEvent* event) {
    setEyeFollowPos(event);
    if (!tool) return false;
    // If the finger moves within the first 0.1 s, the glide from grabTool() would still pull
    // towards the place of the first touch.
    tool->stopActionByTag(kFollowActionTag);
    tool->setPosition(fingerInParent(tool, event));
    // The tool has already been placed above; the result is false on both paths.
    return false;
}

// Fades the tool out where it was dropped, puts the saved values back while it cannot be seen,
// then pops it in at home. The restored callback runs before the pop-in, for changes that should
// not be seen; shown runs after it, when the tool can be touched again.
void TreatmentScene::returnTool(Node* tool, int restore, Callback shown, Callback restored) {
    QXBase* base = QXBase::convertToQXBase(tool);
    if (!base) return;
    base->setEnabled(false, true);
    // Ends a glide or a scale change still under way, which would otherwise work against the
    // restore. It also ends actions the game itself started on the tool.
    tool->stopAllActions();
    // base is a plain pointer to the same object, so it stays valid in the closures as long as
    // this reference is held.
    engine::RefPtr<Node> held(tool);
    tool->runAction(engine::Sequence::create(
        engine::FadeOut::create(kMissFadeTime),
        call([held, base, restore, shown = std::move(shown), restored = std::move(restored)] {
            Node* node = held.get();
            // The duration of 0 makes the change at once, so the pop-in starts from the home place
            // and no slide is seen.
            if (restore & kSavePosition) base->restoreSavedPosition(0);
            if (restore & kSaveZOrder) base->restoreSavedZOrder();
            if (restore & kSaveScale) base->restoreSavedScale(0);
            if (restore & kSaveRotation) base->restoreSavedRotation(0);
            if (restored) restored();
            Common::sound.play("Common:popIn");
            Interaction::show(node, kShowStyle, 0, 1, kShowFadeTime, nullptr, call([held, shown] {
                setEnabledTree(held.get(), true);
                if (shown) shown();
            }));
        })));
}

void TreatmentScene::finishTool(Node* tool, int next, bool toLayoutRoot) {
    // Set before the fade, so touch handlers that test _step stop accepting the finished tool at
    // once, while the new step itself waits for the plate to leave.
    _step = next;
    if (tool) {
        setEnabledTree(tool, false);
        // Moved to the layout root, a tool that sat on the plate fades out on its own and does not
        // slide away with it.
        if (toLayoutRoot && _sceneJson) GameUtils::layerChange(tool, _sceneJson, 0);
        // The fade leaves the node at opacity 0 but still visible; Hide then takes it out of
        // drawing.
        tool->runAction(engine::Sequence::create(engine::FadeOut::create(kDoneFadeTime), engine::Hide::create()));
    }
    plateOut([this] { nextStep(); });
}

// ================================================================ reactions

void TreatmentScene::praise(const std::string& particleName, float delay) {
    // The name is captured by value because the closure may run after the caller's string is gone.
    // An empty name gives the sounds without a particle.
    auto run = [this, particleName] {
        Common::sound.play("Effect:vary");
        Common::sound.play("Narrator:girl");
        if (particleName.empty() || !_sceneJson) return;
        engine::ParticleSystemQuad* particle = _sceneJson->getSubParticle(particleName);
        if (!particle) {
            engine::reportMissingAsset("particle node", particleName, gameInfo().layoutFile);
            return;
        }
        particle->setVisible(true);
        particle->resetSystem();
    };
    if (delay > 0) runActionDelay(delay, run);
    else run();
}

void TreatmentScene::playSadReaction(const std::string& voice, const std::string& action, const std::string& idle) {
    Common::sound.play(voice);
    if (!_animalSkeleton) return;
    _animalSkeleton->playAnimation(action, false, 0);
    // Queued behind the reaction on the same track, so the animal returns to its idle loop without
    // a callback.
    _animalSkeleton->addAnimation(idle, true, 0);
}

void TreatmentScene::playHappyEnd(const HappyEnd& end) {
    Common::sound.play(end.voice);
    if (!_animalSkeleton) {
        runActionDelay(end.finishDelay, [this] { popFinish(); });
        return;
    }
    _animalSkeleton->playAnimation(end.happy, false, 0);
    if (!end.idleOnComplete) {
        _animalSkeleton->addAnimation(end.happyIdle, true, 0);
        runActionDelay(end.finishDelay, [this] { popFinish(); });
        return;
    }
    // Copied because the listener runs later, when the caller's HappyEnd may no longer exist.
    const std::string idle = end.happyIdle;
    const float delay = end.finishDelay;
    _animalSkeleton->setCompleteListener([this, idle, delay](int track, int /*loops*/) {
        // Completions on other tracks are ignored, so the delay starts from the happy animation on
        // track 0.
        if (track != 0) return;
        _animalSkeleton->playAnimation(idle, true, 1);
        runActionDelay(delay, [this] { popFinish(); });
        _animalSkeleton->setCompleteListener(nullptr);  // last: this closure may go with it
    });
}

// ================================================================ spray

void TreatmentScene::initSprayParts(Node* back, Node* smoke, Node* source) {
    // Call this while the back part is at rest: its position is saved here, and both the press and
    // the release are measured from it.
    _sprayBack = back;
    _spraySmoke = smoke;
    _sprayPos = source;
    _isSpraying = false;
    _sprayTime = 0;
    if (QXBase* base = QXBase::convertToQXBase(back)) base->saveCurrentPosition();
    if (smoke) {
        smoke->setVisible(false);
        smoke->setOpacity(0);
    }
}

// Meant to be called on each frame of the spray step, with whether the tool is on its target. The
// block under !_isSpraying runs once at the start of a spray; the sound and the puffs are handled
// on each call.
void TreatmentScene::updateSpray(float dt, bool onTarget) {
    if (!onTarget) {
        stopSpray();
        return;
    }
    QXBase* back = QXBase::convertToQXBase(_sprayBack);
    if (!_isSpraying) {
        _isSpraying = true;
        if (_sprayBack && back) {
            _sprayBack->stopAllActions();
            // Measured from the saved position, so a spray that restarts while the part is still
            // moving back does not push it further down each time.
            _sprayBack->runAction(engine::MoveTo::create(0.1f, back->getSavedPosition() - Vec2(0, kSprayBackDrop)));
        }
        if (_spraySmoke) {
            _spraySmoke->stopAllActions();
            _spraySmoke->setVisible(true);
            _spraySmoke->runAction(engine::FadeIn::create(0.1f));
        }
    }
    const std::string loop = spraySettings().loopSound;
    // Started again when it is found silent, so the sound lasts as long as the spray does.
    if (!loop.empty() && !Common::sound.isPlaying(loop)) Common::sound.play(loop);
    _sprayTime += dt;
    if (_sprayTime >= kSprayPuffInterval) {
        // Subtracting keeps the remainder, which holds the average rate steady: with an interval
        // of 0.1 s and 0.115 s gathered, 0.015 s counts towards the next puff. One call makes at
        // most one puff.
        _sprayTime -= kSprayPuffInterval;
        makeSprayPuff();
    }
}

// May be called repeatedly, as updateSpray() does while off target. The flag lets the return move
// and the fade start once, so they are not restarted on each frame; the loop sound is stopped in
// either case.
void TreatmentScene::stopSpray() {
    if (_isSpraying) {
        _isSpraying = false;
        if (_sprayBack) {
            _sprayBack->stopAllActions();
            if (QXBase* back = QXBase::convertToQXBase(_sprayBack)) {
                _sprayBack->runAction(engine::MoveTo::create(0.1f, back->getSavedPosition()));
            }
        }
        if (_spraySmoke) {
            _spraySmoke->stopAllActions();
            _spraySmoke->runAction(engine::FadeOut::create(0.1f));
        }
    }
    const std::string loop = spraySettings().loopSound;
    if (!loop.empty()) Common::sound.stop(loop);
}

void TreatmentScene::makeSprayPuff() {
    const SpraySettings settings = spraySettings();
    // Without a layer of its own, a game's puffs go onto the layout root.
    Node* layer = settings.puffLayer ? settings.puffLayer : _sceneJson;
    if (!layer || !_sprayPos || settings.puffImage.empty()) return;
    QXSprite* puff = QXSprite::create(settings.puffImage, true);
    if (!puff) return;
    Vec2 world = _sprayPos->getPosition();
    if (Node* parent = _sprayPos->getParent()) world = parent->convertToWorldSpace(world);
    // The source and the puff layer can have different parents, so the point goes through world
    // space.
    puff->setPosition(layer->convertToNodeSpace(world));
    // Scales a 31-bit random number to a fraction of 2^31 and then to degrees: 1073741824 gives
    // 0.5, so 180 degrees.
    puff->setRotation(static_cast<float>(engine::Random::next31()) * (1.0f / 2147483648.0f) * 360.0f);
    puff->setScale(0);
    puff->setOpacity(255);
    layer->addChild(puff, kPuffZOrder);

    // Both branches last 1 s: 0.25 + 0.5 + 0.25 for growing and waiting, 0.15 + 0.85 for waiting
    // and fading. Change them together, since the puff is removed when the longer one ends.
    engine::FiniteTimeAction* grow1 = engine::ScaleTo::create(0.25f, 1.0f);
    engine::FiniteTimeAction* grow2 = engine::ScaleTo::create(0.5f, 1.5f);
    engine::FiniteTimeAction* fade = engine::FadeOut::create(0.85f);
    if (settings.ease == PuffEase::Sine) {
        // The cast is valid because scale and fade actions are interval actions; the eased wrapper
        // takes the place of the plain action in the sequence below.
        grow1 = engine::EaseSineInOut::create(static_cast<engine::ActionInterval*>(grow1));
        grow2 = engine::EaseSineInOut::create(static_cast<engine::ActionInterval*>(grow2));
        fade = engine::EaseCircleActionInOut::create(static_cast<engine::ActionInterval*>(fade));
    } else {
        fade = engine::EaseQuadraticActionInOut::create(static_cast<engine::ActionInterval*>(fade));
    }
    puff->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::Sequence::create(grow1, grow2, engine::DelayTime::create(0.25f)),
                              engine::Sequence::create(engine::DelayTime::create(0.15f), fade)),
        engine::RemoveSelf::create()));
}

// ================================================================ trash bin

bool TreatmentScene::isTrashOpen() const { return _trash && _trash->getTag() == 1; }

void TreatmentScene::initTrash() {
    _trash = findLayer("layer_trash");
    _trashFront = findSprite("trash_front_B");
    _trashFrontOpen = findSprite("trash_front_K");
    _trashBusy = false;
    _trashPending = 0;
    if (!_trash) return;
    _trash->setPosition(Vec2(_visibleRect.getMinX() + kTrashXOffset, _visibleRect.getMinY() - kTrashOutOffset));
    // The tag is the lid's state, 0 for closed and 1 for open, as isTrashOpen() reads it. It must
    // agree with the two front sprites set below.
    _trash->setTag(0);
    _trash->noClickMoveEffect();
    _trash->setOnClick([this](Node* node, QXTouchEvent* event) { onTrashLayerClicked(node, event); });
    if (_trashFront) _trashFront->setVisible(true);
    if (_trashFrontOpen) _trashFrontOpen->setVisible(false);
}

void TreatmentScene::trashIn(Callback done) {
    if (!_trash) return;
    const Vec2 at = _trash->getPosition();
    moveInItem(_trash, at, Vec2(at.x, _visibleRect.getMinY() + kTrashInOffset), kMoveDelay, kMoveDuration,
               std::move(done), 0);
}

void TreatmentScene::trashOut(Callback done) {
    if (!_trash) return;
    const Vec2 at = _trash->getPosition();
    moveOutItem(_trash, at, Vec2(at.x, _visibleRect.getMinY() - kTrashOutOffset), kMoveDelay, kMoveDuration,
                std::move(done), 0);
}

// Changes sound, tag and front sprites together. Go through here and do not set the tag directly,
// or the picture and isTrashOpen() would disagree.
void TreatmentScene::setTrashLid(bool open) {
    if (!_trash) return;
    Common::sound.play(open ? "Common:trashOpen" : "Common:trashClose");
    _trash->setTag(open ? 1 : 0);
    if (_trashFront) _trashFront->setVisible(!open);
    if (_trashFrontOpen) _trashFrontOpen->setVisible(open);
}

void TreatmentScene::openTrashLid() {
    // The check keeps the opening sound from playing again when a drag calls this repeatedly.
    if (_trash && !isTrashOpen()) setTrashLid(true);
}

void TreatmentScene::closeTrashLid() {
    if (isTrashOpen()) setTrashLid(false);
}

void TreatmentScene::onTrashLayerClicked(Node* /*node*/, QXTouchEvent* /*event*/) {
    // Taps do not move the lid while _trashBusy is set, so the child cannot shut it on an item in
    // flight.
    if (_trashBusy || !_trash) return;
    setTrashLid(!isTrashOpen());
}

void TreatmentScene::throwToTrash(Node* item, Callback landed, float endScale) {
    if (!item || !_trash) return;
    Node* front = _trash->getChildByName("trash_front");
    if (!front) {
        engine::reportMissingAsset("layout node", "trash_front", gameInfo().layoutFile);
        return;
    }
    // Counted after the checks above, so a throw that is refused leaves the count as it was.
    ++_trashPending;
    // The item must be a child of the bin before its position is read: the jump's target, the drop
    // height and the z orders are all relative to the bin's children.
    GameUtils::layerChange(item, _trash, 0);
    item->setLocalZOrder(kTrashItemFrontZ);
    front->setLocalZOrder(kTrashFrontZ);
    _trashBusy = true;
    const float height = calcTrashDropHeight(item->getPosition(), front->getPosition());
    engine::RefPtr<Node> held(item);
    if (QXBase* base = QXBase::convertToQXBase(item)) {
        base->runActionDelay(kTrashBehindDelay, [held] { held->setLocalZOrder(kTrashItemBehindZ); });
    } else {
        item->runAction(engine::Sequence::create(engine::DelayTime::create(kTrashBehindDelay),
                                                 call([held] { held->setLocalZOrder(kTrashItemBehindZ); })));
    }
    std::vector<engine::FiniteTimeAction*> flight{engine::RotateBy::create(kTrashFlightTime, 360),
                                                  engine::JumpTo::create(kTrashFlightTime, front->getPosition(),
                                                                         height, 1)};
    // Zero or less means the item keeps its size during the flight.
    if (endScale > 0) flight.push_back(engine::ScaleTo::create(kTrashFlightTime, endScale));
    item->runAction(engine::Sequence::create(engine::Spawn::create(flight), engine::RemoveSelf::create(),
                                             call([this, landed = std::move(landed)] {
                                                 Common::sound.play("Common:trashDrop");
                                                 runActionDelay(kTrashCloseDelay, [this] {
                                                     --_trashPending;
                                                     // The last item to land closes the lid. With two
                                                     // items in the air the count is 2; the first leaves
                                                     // 1 and the lid stays open, the second leaves 0 and
                                                     // it closes.
                                                     if (isTrashOpen() && _trashPending == 0) closeTrashLid();
                                                 });
                                                 // Runs at landing, before the delayed closing of the
                                                 // lid.
                                                 if (landed) landed();
                                             })));
}

// ================================================================ choice frame

void TreatmentScene::initChoiceFrame(const std::string& itemPattern, QXBase::TouchAbleCallback touchAble,
                                     QXBase::WillMoveToCallback willMoveTo, QXBase::TouchCallback touchEnded,
                                     QXLayer* toolLayer, const std::string& variantPattern, QXLayer* closedBox) {
    _diyFrame = findLayer("layer_diyframe");
    _choiceTool = toolLayer;
    _choiceVariantPattern = variantPattern;
    _choiceBox = closedBox;
    _choiceItems.clear();
    _choicePressed = false;
    if (!_diyFrame) return;
    _diyFrame->setPosition(kChoiceFramePosition);
    _diyFrame->saveCurrentPosition();
    // Hidden and fully transparent, the state from which openChoiceFrame() fades it in.
    _diyFrame->setVisible(false);
    _diyFrame->setOpacity(0);
    for (int i = 0; i < kChoiceItemCount; ++i) {
        // Layout names count from 1 and tags from 0, so the item numbered 3 has tag 2. A missing
        // item is skipped without shifting the tags of the others, so a tag need not match the
        // place in _choiceItems.
        const std::string name = numbered(itemPattern.c_str(), i + 1);
        QXLayer* item = findLayer(name);
        if (!item) continue;
        item->noClickMoveEffect();
        item->setTag(i);
        item->saveCurrentScale();
        // Passed as copies, not moved, because each further item needs the same callbacks.
        bindTriad(item, touchAble, willMoveTo, touchEnded);
        _choiceItems.push_back(item);
    }
    if (_choiceTool) _choiceTool->setVisible(false);
    if (_choiceBox) {
        _choiceBox->saveCurrentScale();
        _choiceBox->noClickMoveEffect();
    }
}

void TreatmentScene::openChoiceFrame() {
    if (!_diyFrame) return;
    if (_choiceBox) {
        _choiceBox->stopActionByTag(kFollowActionTag);
        engine::Action* pulse = engine::ScaleTo::create(kFollowTime, _choiceBox->getSavedScaleX() * kChoiceFramePulse,
                                                        _choiceBox->getSavedScaleY() * kChoiceFramePulse);
        pulse->setTag(kFollowActionTag);
        _choiceBox->runAction(pulse);
        // Switched off at once, so a second tap cannot open the frame again during the fade.
        _choiceBox->setEnabled(false, true);
        _choiceBox->runAction(engine::FadeOut::create(kChoiceBoxFade));
    }
    // Touch stays off until the fade-in is done, so no item can be chosen from a half-visible
    // frame. The frame's delay of 0.3 s equals the box's fade time, so one goes before the other
    // comes.
    _diyFrame->setEnabled(false, true);
    Common::sound.play("Common:popup");
    fadeInItem(_diyFrame, kChoiceFrameInDelay, kChoiceFrameFade, [this] { _diyFrame->setEnabled(true, true); }, 0);
}

bool TreatmentScene::choiceItemTouchAble(Node* item, QXTouchEvent* /*event*/, bool inStep, bool withSound) {
    QXBase* base = QXBase::convertToQXBase(item);
    if (!inStep || !base) return false;
    if (withSound) Common::sound.play("Common:itemGrab");
    // Marks a press that may still become a choice. Dragging out clears it, and
    // choiceItemTouchEnded() chooses nothing without it.
    _choicePressed = true;
    item->stopActionByTag(kFollowActionTag);
    engine::Action* pulse = engine::ScaleTo::create(kFollowTime, base->getSavedScaleX() * kChoiceFramePulse,
                                                    base->getSavedScaleY() * kChoiceFramePulse);
    pulse->setTag(kFollowActionTag);
    item->runAction(pulse);
    return true;
}

bool TreatmentScene::choiceItemWillMoveTo(Node* item, QXTouchEvent* event) {
    if (dragOut(event)) {
        // Cleared before the touch is ended, so an end callback from that call finds no press left
        // to act on.
        _choicePressed = false;
        if (QXBase* base = QXBase::convertToQXBase(item)) base->endThisTouch(event->touch);
    }
    return false;
}

void TreatmentScene::choiceItemTouchEnded(Node* item, QXTouchEvent* /*event*/) {
    QXBase* base = QXBase::convertToQXBase(item);
    if (!base) return;
    item->stopActionByTag(kFollowActionTag);
    engine::Action* back = engine::ScaleTo::create(kFollowTime, base->getSavedScaleX(), base->getSavedScaleY());
    back->setTag(kFollowActionTag);
    // The item returns to its saved size even when the press was cancelled.
    item->runAction(back);
    if (!_choicePressed) return;
    _choicePressed = false;
    chooseItem(item->getTag());
}

// Shows the tool variant that matches the index, hides its siblings and fades the frame out. The
// tool is visible meanwhile but takes no touches until the frame is gone.
void TreatmentScene::chooseItem(int index) {
    if (_choiceTool) {
        _choiceTool->setEnabled(false, true);
        _choiceTool->setVisible(true);
    }
    // Blocks a second choice while the frame fades out.
    if (_diyFrame) _diyFrame->setEnabled(false, true);
    if (_choiceBox) _choiceBox->setVisible(false);
    for (int i = 0; i < kChoiceItemCount && _choiceTool; ++i) {
        // Index 2 shows the variant numbered 3, in line with the tags given in initChoiceFrame().
        const std::string name = numbered(_choiceVariantPattern.c_str(), i + 1);
        Node* variant = _choiceTool->getChildByName(name);
        if (!variant) {
            engine::reportMissingAsset("layout node", name, gameInfo().layoutFile);
            continue;
        }
        if (i != index) {
            variant->setVisible(false);
            continue;
        }
        variant->setOpacity(0);
        Common::sound.play("Common:popIn");
        Interaction::show(variant, kShowStyle, 0, 1, kShowFadeTime, nullptr, nullptr);
    }
    playButtonArrowTip(choiceArrowDelay());
    Common::sound.play("Common:close");
    fadeOutItem(_diyFrame, 0, kChoiceFrameFade, [this, index] {
        if (_choiceTool) {
            // The tag records the choice and is set before onChoiceMade(), so the game can read it
            // from the tool there.
            _choiceTool->setTag(index);
            _choiceTool->setEnabled(true, true);
        }
        onChoiceMade(index);
    }, 0);
}

// ================================================================ hint arrow

void TreatmentScene::showTipArrow(Node* target, const Vec2& offset, float rotation, float delay) {
    if (_tipArrow) {
        // Never two arrows: the old one goes before the new one comes.
        _tipArrow->removeFromParent();
        // Cleared before the early returns below, so no pointer to the removed arrow is kept. A
        // call with a null target therefore just takes the arrow away.
        _tipArrow = nullptr;
    }
    if (!target || !target->getParent()) return;
    // The arrow is a sibling of the target, so the offset is in the parent's space and the arrow
    // does not follow if the target moves later. A target at (300, 200) with offset (0, 80) puts
    // it at (300, 280).
    TipArrowSprite* arrow = TipArrowSprite::create(kTipArrowImage, target->getPosition() + offset, 0, 1.0f);
    if (!arrow) return;
    target->getParent()->addChild(arrow, kTipArrowZOrder);
    _tipArrow = arrow;
    arrow->setVisible(false);
    arrow->updateRotation(rotation);
    stopButtonArrowTip();
    arrow->setVisible(true);
    arrow->playTipAni(HVAniArrowPoke, true, delay, 3, 1);
}

void TreatmentScene::stopButtonArrowTip() {
    // The pointer is kept, so the next showTipArrow() can still remove this arrow.
    if (_tipArrow) _tipArrow->stopTipAni();
}
