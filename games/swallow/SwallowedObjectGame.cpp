/*
 * Runs the swallowed-object treatment as a chain of five steps: search with the X-ray window, lift
 * the swallowed things out with a clamp, feed a pill, hunt the germs in a physics box, then
 * celebrate. `_step` is the shared state: touch handlers test it, and the end of a step sets it
 * before nextStep enters the new one. Much of the order rests on delayed calls and on
 * animation-complete listeners, which tell by the track number what has finished. The per-frame
 * update is scheduled by steps 1 and 4 and taken off again by steps 2 and 5.
 */
#include "games/swallow/SwallowedObjectGame.h"

#include <cmath>
#include <functional>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/MissingAsset.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/SimpleBox2d.h"
#include "foundation/TZClippingNode.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr const char* kHum = "P00601:004";
constexpr const char* kPainSound = "P00401:001";
constexpr const char* kVictorySound = "P00602:013";
constexpr const char* kShapeFile = "game/box2d/P006_02.plist";
constexpr const char* kShapeName = "03";
constexpr const char* kUpdateTimeKey = "UpdateTime";
constexpr const char* kVictoryKey = "PlaySoundXiJun";
// One below kTrashFrontZ: during its flight the item is a sibling of "trash_front", so it is drawn
// behind the bin's front and seems to drop inside.
constexpr int kHeldItemZ = 99;
constexpr int kTrashFrontZ = 100;
constexpr int kOverDoorZ = 999999;
constexpr int kHeroPanelZ = 999999;
constexpr int kSlotLayerZ = 9999;
constexpr int kPillOverAnimalZ = 9999;
constexpr float kFollowTime = 0.1f;
constexpr float kGrabPulse = 1.1f;
constexpr float kDoorFadeTime = 0.2f;
constexpr uint8_t kDoorOverOpacity = 230;
// The finger's distance covered in a sixtieth of a second, at 32 points per metre.
constexpr float kVelocityPerPoint = SimpleBox2d::kMetresPerPoint * 60;

engine::CallFunc* call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

void setEnabledTree(Node* node, bool enabled) {
    if (QXBase* base = QXBase::convertToQXBase(node)) base->setEnabled(enabled, true);
}

// Gives null for a null parent, a missing name or a node of another type. Lookups can therefore be
// nested, as for the X-ray skeleton under "xRayLayer", and only the final result needs a test.
template <class T>
T* childOf(Node* parent, const std::string& name) {
    return parent ? dynamic_cast<T*>(parent->getChildByName(name)) : nullptr;
}

void stopParticle(engine::ParticleSystemQuad* particle) {
    if (particle) particle->stopSystem();
}

// Measured in world space, because the nodes compared here hang under different parents and their
// own positions would not share an origin.
float distance(Node* a, Node* b) { return TreatmentScene::worldOf(a).distance(TreatmentScene::worldOf(b)); }

// A fade to nothing, then hidden.
void fadeAway(Node* node, float duration) {
    if (!node) return;
    if (QXBase* base = QXBase::convertToQXBase(node)) base->runActionFadeOut(duration, 0, true, 4, false);
    else node->runAction(engine::Sequence::create(engine::FadeOut::create(duration), engine::Hide::create()));
}

// The target is counted from the saved scale, not the current one, so repeated grabs do not add
// up: a saved 0.8 with factor 1.1 gives 0.88 each time. The node must have saved its scale
// beforehand. With a tag of 0 or more, an earlier action under that tag is stopped first, so two
// of them do not pull at the node together.
void scaleToSaved(Node* node, float factor, int tag = -1) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return;
    engine::Action* scale =
        engine::ScaleTo::create(kFollowTime, base->getSavedScaleX() * factor, base->getSavedScaleY() * factor);
    if (tag >= 0) {
        node->stopActionByTag(tag);
        scale->setTag(tag);
    }
    node->runAction(scale);
}

}  // namespace

// The scene owns the physics world that stepGerms creates. It is still null when the game is left
// before the hunt, and deleting null does nothing.
SwallowedObjectGame::~SwallowedObjectGame() {
    delete _box2d;
    _box2d = nullptr;
}

void SwallowedObjectGame::onExit() {
    // Both repeating callbacks capture `this`, so they are taken off by their keys when the scene
    // leaves, whichever step it was in.
    unschedule(kUpdateTimeKey);
    unschedule(kVictoryKey);
    TreatmentScene::onExit();
}

// ================================================================ creation

bool SwallowedObjectGame::init() {
    if (!PBase::init()) return false;
    initSceneJson(names().info.layoutFile);
    if (!_sceneJson) return false;
    // Has to run before initXRay, initPillsSmall and initPills: it finds the tray, the pills layer
    // and the hunt layer, in which those three look for their own nodes. With another order their
    // lookups would give null.
    initStateGame();
    initXRay();
    initClip();
    initPillsSmall();
    initPills();
    // Drawn once for the scene, since ShowPills, the reach test in onSterilizationWillMoveTo and
    // the slot table must all work with the same number.
    _germCount = engine::Random::range(5, 6);
    if (Node* item = _xrayMachine ? _xrayMachine->getChildByName("layer_item") : nullptr) {
        _xrayParticle = childOf<engine::ParticleSystemQuad>(item->getChildByName("bray"), "particle");
    }
    if (_xrayParticle) {
        _xrayParticle->stopSystem();
        _xrayParticle->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
    }
    // initXRay started the marker's blink already; the layout asks for it once more all the same.
    _sceneJson->playAnimation("aniTipss", false, true, nullptr, nullptr);
    _doorNode = findLayer("layer_onoffDoor");
    return true;
}

void SwallowedObjectGame::initPlate() {
    // The common tray setup stays in use; the tray is then hidden until stepXRay shows it for the
    // zoom.
    TreatmentScene::initPlate();
    if (_plate) _plate->setVisible(false);
}

void SwallowedObjectGame::initStateGame() {
    const SwallowedObjectNames& n = names();
    if (Node* bg = findNode("layer_bg")) bg->setVisible(true);

    _trash = findLayer("layer_trash");
    if (_trash) {
        _trash->saveCurrentPosition();
        // Parked below the visible area. stepClamp raises the bin to kTrashInOffset above the
        // lower edge, and closeClampStep sends it back down to this height.
        _trash->setPosition(Vec2(_visibleRect.getMinX() + kTrashXOffset, _visibleRect.getMinY() - kTrashOutOffset));
        _trash->setVisible(false);
        Node* front = _trash->getChildByName("trash_front");
        _trashFront = childOf<QXSprite>(front, "trash_front_B");
        _trashFrontOpen = childOf<QXSprite>(front, "trash_front_K");
        _trashBack = childOf<QXSprite>(_trash, "trash_back");
    }
    initPlate();
    if (Node* glass = findNode("layer_glassframe")) glass->setVisible(false);

    _clamp = findLayer("layer_clip");
    if (_clamp) {
        _clamp->noClickMoveEffect();
        _clamp->setVisible(false);
        // Locked until stepClamp has lowered it into view; the end of that move is what enables
        // it.
        _clamp->setEnabled(false, true);
        bindTriad(_clamp, &SwallowedObjectGame::onMachineClampTouchAble, &SwallowedObjectGame::onMachieClampWillMoveTo,
                  &SwallowedObjectGame::onMachieClampTouchEnded);
        _clamp->saveCurrentScale();
        _clamp->saveCurrentPosition();
        _clamp->saveCurrentRotation();
    }
    if (_trashBack) {
        bindTriad(_trashBack, &SwallowedObjectGame::ontrashBackTouchAble, &SwallowedObjectGame::ontrashBackWillMoverTo,
                  &SwallowedObjectGame::ontrashBackTouchEdned);
        _trashBack->noClickMoveEffect();
        _trashBack->setEnabled(false, true);
    }
    if (QXLayer* machine = _plate ? childOf<QXLayer>(_plate, "layer_bray") : nullptr) {
        machine->noClickMoveEffect();
        machine->setEnabled(true, true);
        machine->setVisible(false);
    }

    _diyFrame = findLayer("layer_diyframe");
    if (_diyFrame) {
        _diyFrame->noClickMoveEffect();
        _diyFrame->setPosition(Vec2(681.5f, 440));
        _diyFrame->setVisible(false);
        _diyFrame->setOpacity(0);
    }
    _choiceItems.clear();
    Node* types = _diyFrame ? _diyFrame->getChildByName("layer_pills_type") : nullptr;
    for (int i = 1; i <= kChoiceItemCount; ++i) {
        QXLayer* item = childOf<QXLayer>(types, numbered("%02d", i));
        if (!item) {
            engine::reportMissingAsset("layout node", numbered("layer_pills_type/%02d", i), n.info.layoutFile);
            continue;
        }
        item->setVisible(true);
        item->noClickMoveEffect();
        // The tag keeps the zero-based number from the layout name, which the place in
        // `_choiceItems` does not: if "03" were missing, "04" would sit at place 2 but still carry
        // tag 3.
        item->setTag(i - 1);
        bindTriad(item, &SwallowedObjectGame::PillsBigOnClickTouchAble, &SwallowedObjectGame::PillsBigOnClickWillMoveTo,
                  &SwallowedObjectGame::PillsBigOnClickTouchEnded);
        item->saveCurrentPosition();
        item->saveCurrentScale();
        _choiceItems.push_back(item);
    }
    _pillBox = _plate ? childOf<QXLayer>(_plate, "layer_box") : nullptr;
    if (_pillBox) {
        _pillBox->setVisible(false);
        _pillBox->noClickMoveEffect();
        bindTriad(_pillBox, &SwallowedObjectGame::onlayerBoxTouchAble, &SwallowedObjectGame::onlayerBoxWillMoveTo,
                  &SwallowedObjectGame::onlayerBoxTouchEnded);
        _pillBox->setTag(1);
        _pillBox->saveCurrentScale();
        _pillBox->setEnabled(false, true);
    }
    _pillsLayer = _plate ? childOf<QXLayer>(_plate, "layer_pills") : nullptr;
    if (_pillsLayer) _pillsLayer->setVisible(false);

    _pillsGame = findLayer("layer_pillsgame");
    if (_pillsGame) {
        _pillsGame->setVisible(false);
        // The draw height of the picture "02" is kept as the lower place of the door overlay:
        // doorTest returns the overlay to it when the hero is below the door.
        if (Node* back = _pillsGame->getChildByName("02")) _doorOverlayBackZ = back->getLocalZOrder();
        _germSlotLayer = childOf<QXLayer>(_pillsGame, "layer_virus_pos");
        if (_germSlotLayer) _germSlotLayer->setLocalZOrder(kSlotLayerZ);
        for (int i = 1; i <= kGermSlots; ++i) {
            QXLayer* slot = childOf<QXLayer>(_germSlotLayer, numbered("pos%02d", i));
            // All slots start hidden and ShowPills shows the ones it draws. A slot missing from
            // the layout is stored as null, so users of the array test the entry before they touch
            // it.
            if (slot) slot->setVisible(false);
            _germSlots[static_cast<size_t>(i - 1)] = slot;
        }
        _doorOverlay = childOf<QXSprite>(_pillsGame, "03");
        // doorTest fades the overlay up to kDoorOverOpacity and back to the value saved here.
        if (_doorOverlay) _doorOverlay->saveCurrentOpacity();
    }

    initAnimal();
    Node* animalLayer = findNode(n.animalLayer);
    _painTips = childOf<QXSkeletonAnimation>(animalLayer, "ani_paintips");
    if (_painTips) {
        _painTips->setVisible(true);
        _painTips->stopAllAnimation();
    }
    if (n.xraySkeleton) {
        // Looked up while "xRayLayer" still hangs under the animal's layer. showXRay later moves
        // that layer into the clipping window, and from then on this path would find nothing.
        _xraySkeleton = childOf<QXSkeletonAnimation>(childOf<Node>(animalLayer, "xRayLayer"), n.xraySkeleton);
        if (_xraySkeleton)
            _xraySkeleton->setCompleteListener([this](int track, int) { onXRaySkeletonTrackComplete(track); });
        else engine::reportMissingAsset("skeleton node", n.xraySkeleton, n.info.layoutFile);
    }
    _frameParticle = _sceneJson->getSubParticle("particle_frame");
    stopParticle(_frameParticle);
    _faceParticle = childOf<engine::ParticleSystemQuad>(animalLayer, "particle_face");
    stopParticle(_faceParticle);
    if (_animalSkeleton) _animalSkeleton->setCompleteListener([this](int track, int) { onAnimalTrackComplete(track); });
}

void SwallowedObjectGame::initXRay() {
    _xrayOnTarget = false;
    _xrayLayer = childOf<QXLayer>(findNode(names().animalLayer), "xRayLayer");
    if (_xrayLayer) _xrayLayer->setVisible(false);
    _xrayMachine = _plate ? childOf<QXLayer>(_plate, "layer_bray") : nullptr;
    // Machine and picture are needed together. If either is missing the function stops here,
    // before the touch handlers are bound, and the report names both nodes.
    if (!_xrayMachine || !_xrayLayer) {
        engine::reportMissingAsset("layout node", "layer_bray / xRayLayer", names().info.layoutFile);
        return;
    }
    _xrayMachine->noClickMoveEffect();
    _xrayMachine->saveCurrentScale();
    _xrayMachineItem = childOf<QXLayer>(_xrayMachine, "layer_item");
    if (_xrayMachineItem) {
        _xrayMachineItem->saveCurrentPosition();
        _xrayMachineItem->saveCurrentScale();
    }
    if (Node* masks = _xrayMachine->getChildByName("masks")) masks->setVisible(false);
    bindTriad(_xrayMachine, &SwallowedObjectGame::onBaryTouchAble, &SwallowedObjectGame::onBaryWillMoveTo,
              &SwallowedObjectGame::onBaryTouchEnded);
    _xrayMachine->setCustomizeTouchRect(engine::Rect(-50, -50, 120, 120), true);
    if (QXBase* button = QXBase::convertToQXBase(_xrayLayer->getChildByName("xRayBtn"))) {
        // One touch reaches the button and the machine below it.
        button->setTouchSwallowsTouches(false);
        // The button lies in the picture layer over the place being searched for. Releasing it
        // while the window is on target is what ends the search, in onMaskTouchEnded.
        bindTriad(button->nodeInstance(), &SwallowedObjectGame::onMaskTouchAble, &SwallowedObjectGame::onMaskWillMoveTo,
                  &SwallowedObjectGame::onMaskTouchEnded);
        button->noClickMoveEffect();
    }
    _xrayMask = childOf<QXSprite>(_xrayMachine, "mask");
    if (_xrayMask) _xrayMask->setVisible(false);
    _xrayTips = childOf<QXSprite>(_xrayLayer, "bray_tips");
    _sceneJson->playAnimation("aniTipss", false, true, nullptr, nullptr);
}

void SwallowedObjectGame::initClip() {
    _glassFrame = findLayer("layer_glassframe");
    for (int s = 0; s < kGarbageSets; ++s) {
        QXLayer* set = childOf<QXLayer>(_glassFrame, numbered("layer_garbage_planne%02d", s + 1));
        // A missing set is stored as null, and its items then become null as well, so the table
        // keeps its shape and later loops skip the gaps.
        _garbageSets[static_cast<size_t>(s)] = set;
        for (int j = 0; j < kGarbagePerSet; ++j) {
            Node* item = set ? set->getChildByName(numbered("garbage%02d", j + 1)) : nullptr;
            _garbageItems[static_cast<size_t>(s)][static_cast<size_t>(j)] = item;
            if (!item) {
                engine::reportMissingAsset("layout node", numbered("garbage%02d", j + 1), names().info.layoutFile);
                continue;
            }
            item->setVisible(false);
            // Each item starts to bob after its own delay, so the group does not move in step. The
            // 31-bit draw divided by 2^31 lies between 0 and 1: a draw of 2^30 gives 0.5, hence 1
            // + 3 * 0.5 = 2.5 s, and the whole range runs from 1 to about 4 s.
            addAdleAction(item, 1 + 3 * static_cast<float>(engine::Random::next31()) * (1.0f / 2147483648.0f));
        }
    }
}

void SwallowedObjectGame::initPillsSmall() {
    for (int i = 1; i <= kPillCount; ++i) {
        QXSprite* pill = childOf<QXSprite>(_pillsLayer, numbered("pills_small%02d", i));
        if (pill) pill->setVisible(false);
        _smallPills[static_cast<size_t>(i - 1)] = pill;
    }
}

void SwallowedObjectGame::initPills() {
    // The heroes are drawn facing left at their saved scale; a negative x scale turns them right.
    // The flag has to match the scale at the start, or the first turn in onSterilizationWillMoveTo
    // would be skipped.
    _heroFacesLeft = true;
    _heroPanel = childOf<QXLayer>(_pillsGame, "panel_Pills");
    if (!_heroPanel) {
        engine::reportMissingAsset("layout node", "panel_Pills", names().info.layoutFile);
        return;
    }
    _heroPanel->setLocalZOrder(kHeroPanelZ);
    _clickParticle = childOf<engine::ParticleSystemQuad>(_heroPanel, "particle_click");
    _winParticle = childOf<engine::ParticleSystemQuad>(_heroPanel, "particle_win");
    stopParticle(_clickParticle);
    stopParticle(_winParticle);
    for (int i = 1; i <= kPillCount; ++i) {
        // Hero and small pill with the same number belong together: `_chosenPill` indexes both
        // arrays, so the two sets of layout names must stay in the same order.
        QXSkeletonAnimation* hero = childOf<QXSkeletonAnimation>(_heroPanel, numbered("ani_pills_%d", i));
        if (hero) {
            hero->setVisible(false);
            hero->saveCurrentScale();
        }
        _heroes[static_cast<size_t>(i - 1)] = hero;
    }
    bindTriad(_heroPanel, &SwallowedObjectGame::onSterilizationTouchAble,
              &SwallowedObjectGame::onSterilizationWillMoveTo, &SwallowedObjectGame::onSterilizationTouchEnded);
    _heroPanel->noClickMoveEffect();
    // No grab before stepGerms has moved the panel in and given it a physics body.
    _heroPanel->setEnabled(false, true);
}

void SwallowedObjectGame::registerEyeBones() {
    // Each registration replaces the one before: only the animal's eyes follow the finger.
    if (_xraySkeleton) setEyeBone(_xraySkeleton, "eyel", "eyer", gameInfo().eyeRange);
    TreatmentScene::registerEyeBones();
}

// ================================================================ step machine

void SwallowedObjectGame::nextStep() {
    // nextStep does not advance by itself: callers set `_step` first, and the step it names is
    // entered. Once the scene is leaving, delayed calls may still arrive here, and this test keeps
    // them from starting anything new.
    if (_isLeaving) {
        if (names().leavingClearsHum) _xrayOnTarget = false;
        return;
    }
    runStep(_step);
}

void SwallowedObjectGame::runStep(int step) {
    switch (step) {
        // The start value 0 becomes the first step and goes through nextStep again, so the leaving
        // test applies to this entry as well.
        case 0:
            _step = kXRayStep;
            nextStep();
            break;
        case kXRayStep: stepXRay(); break;
        case kClampStep: stepClamp(); break;
        case kPillStep: stepPill(); break;
        case kGermStep: stepGerms(); break;
        case kEndStep: stepEnd(); break;
        default: break;
    }
}

void SwallowedObjectGame::updateStep(float dt) {
    // The physics world exists from the germ hunt on; in the X-ray step this is skipped.
    if (_box2d) _box2d->update(dt);
    if (_xrayOnTarget) {
        if (_isLeaving) return;
        // The hum is started again whenever it has run out, so it lasts as long as the window
        // stays on target.
        if (!Common::sound.isPlaying(kHum)) Common::sound.play(kHum);
    }
    // Tested per frame as well as on finger moves, because the hero glides on for a while after
    // the last move and may come near the door then. The first grab switches it on.
    if (_doorLogicOn) doorTest();
}

// ================================================================ the animal's reactions

void SwallowedObjectGame::onAnimalTrackComplete(int track) {
    const SwallowedObjectNames& n = names();
    QXSkeletonAnimation* animal = _animalSkeleton;
    switch (track) {
        case kSadCallTrack:
            // The sad call keeps itself going: its end starts the waiting loop, and after the
            // delay repeatSadCall plays it again and so leads back here. The chain breaks once
            // `_xrayDone` is set.
            animal->stopAllAnimation();
            animal->playAnimation("aniSadidle", true, 0);
            if (!_xrayDone) runActionDelay(n.sadRepeatDelay, [this] { repeatSadCall(); });
            break;
        case kMouthCloseTrack:
            // The mouth closes for two reasons. After a missed pill the animal just returns to its
            // idle; after an eaten one the praise comes, and two seconds later the view changes to
            // the stomach, which starts the germ hunt.
            if (_pillEaten) {
                praise("");
                restartParticle(_faceParticle);
                if (n.eatenIdleStopsAnimal) animal->stopAllAnimation();
                animal->playAnimation("aniSadidle", true, 0);
                runActionDelay(2.0f, [this] { flashIntoStomach(); });
            } else {
                animal->stopAllAnimation();
                animal->playAnimation("aniSadidle", true, 0);
            }
            break;
        case kMouthOpenTrack:
            animal->stopAllAnimation();
            animal->playAnimation("aniMouseopenidle", true, 0);
            break;
        case kHappyTrack:
            animal->playAnimation("aniHappyidle", true, 0);
            break;
        default:
            break;
    }
}

void SwallowedObjectGame::onXRaySkeletonTrackComplete(int track) {
    _xraySkeleton->stopAllAnimation();
    _xraySkeleton->playAnimation("aniSadidle", true, 0);
    // Whatever has finished, the picture returns to its idle; only the sad call is repeated. It
    // waits the same delay as the animal's own call, so body and picture stay roughly together.
    if (track != kSadCallTrack || _xrayDone) return;
    runActionDelay(names().sadRepeatDelay, [this] {
        _xraySkeleton->stopAllAnimation();
        _xraySkeleton->playAnimation("aniAction2", false, kSadCallTrack);
    });
}

void SwallowedObjectGame::sadCall() {
    const SwallowedObjectNames& n = names();
    Common::sound.play(n.sadVoice);
    if (n.sadCallStopsAnimal) _animalSkeleton->stopAllAnimation();
    if (_xraySkeleton) _xraySkeleton->playAnimation("aniAction2", false, kSadCallTrack);
    _animalSkeleton->playAnimation("aniAction2", false, kSadCallTrack);
}

void SwallowedObjectGame::repeatSadCall() {
    // A call queued before the search ended plays nothing.
    if (_xrayDone) return;
    _animalSkeleton->stopAllAnimation();
    Common::sound.play(names().sadVoice);
    _animalSkeleton->playAnimation("aniAction2", false, kSadCallTrack);
}

void SwallowedObjectGame::painTipsOnce() {
    // Plays a single round. The listener set in onZoomedIn starts the next after `_tipInterval`,
    // until `_tipStopped` is set; stepPill clears the flag and calls this again to restart the
    // chain.
    if (!_painTips) return;
    Common::sound.play(kPainSound);
    _painTips->playAnimation("aniIdle", false, kTipsTrack);
}

// ================================================================ step 1: the X-ray search

void SwallowedObjectGame::stepXRay() {
    scheduleUpdate();
    // Locked during the zoom and the tray's arrival; onZoomedIn enables the machine once it has
    // been lifted off the tray.
    setEnabledTree(_xrayMachine, false);
    layerZoomAndMove(findLayer("layer_bg"), findNode("nodePlay"), 0.5f, 0.5f, [this] { onZoomedIn(); }, true);
    if (_plate) _plate->setVisible(true);
    if (_xrayMachine) _xrayMachine->setVisible(true);
}

void SwallowedObjectGame::onZoomedIn() {
    if (names().zoomChecksLeaving && _isLeaving) return;
    if (_painTips) {
        // Set before the first painTipsOnce, so the end of the first round is caught too. The
        // listener stays in place and serves the pill step as well.
        _painTips->setCompleteListener([this](int track, int) {
            if (track != kTipsTrack) return;
            runActionDelay(_tipInterval, [this] {
                // The flag is read after the wait, not before it, so a stop that comes during the
                // pause still prevents the next round.
                if (_tipStopped) _painTips->stopAllAnimation();
                else painTipsOnce();
            });
        });
    }
    painTipsOnce();
    runActionDelay(0.5f, [this] { sadCall(); });
    if (!_plate) return;
    const Vec2 at = _plate->getPosition();
    moveInItem(_plate, at, Vec2(_visibleRect.getMaxX() - kPlateOffset, at.y), kMoveDelay, kMoveDuration, [this] {
        _plate->saveCurrentPosition();
        if (!_xrayMachine) return;
        Node* bg = findNode("layer_bg");
        // The machine leaves the tray and becomes a neighbour of the background, above the tray.
        // Otherwise it would slide away with the tray, which the first grab sends off the screen.
        GameUtils::layerChange(_xrayMachine, bg ? bg->getParent() : _sceneJson, 0);
        _xrayMachine->setLocalZOrder(_plate->getLocalZOrder() + 100);
        _xrayMachine->setEnabled(true, true);
    }, 0);
}

bool SwallowedObjectGame::onBaryTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kXRayStep || !_xrayMachine) return false;
    // The window is built on the first grab and kept for the rest of the step. Running showXRay on
    // later grabs would create another clipper each time.
    if (!_xrayGrabbed) {
        showXRay();
        if (_xrayMask) _xrayMask->setVisible(true);
    }
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    _xrayGrabbed = true;
    if (Node* masks = _xrayMachine->getChildByName("masks")) masks->setVisible(true);
    if (_xrayMachine->getTag() != 1 && _xrayMachineItem) {
        // The first grab tilts the picture for good and sends the empty tray away.
        _xrayMachineItem->runAction(engine::RotateTo::create(kFollowTime, _xrayMachineItem->getRotation() + 30));
        const Vec2 at = _plate->getPosition();
        moveOutItem(_plate, at, Vec2(_visibleRect.getMaxX() + kPlateOffset, at.y), kMoveDelay, kMoveDuration, [] {}, 0);
    }
    restartParticle(_xrayParticle);
    scaleToSaved(_xrayMachineItem, kGrabPulse);
    _xrayMachine->setTag(1);
    return true;
}

void SwallowedObjectGame::showXRay() {
    if (!_xrayMask || !_xrayLayer) return;
    // The clipper takes the mask sprite's image, place and draw height and becomes a child of the
    // machine, so the window travels with it. If it cannot be created, the picture layer stays
    // hidden.
    _xrayClipper = TZClippingNode::create(_xrayMask->getSpriteFileName(), false);
    if (!_xrayClipper) return;
    _xrayClipper->setPosition(_xrayMask->getPosition());
    _xrayMask->getParent()->addChild(_xrayClipper, _xrayMask->getLocalZOrder());
    _xrayLayer->setVisible(true);
    GameUtils::layerChange(_xrayLayer, _xrayClipper, 0);
    // The inside picture stays on the animal whatever the machine does; only the part under the
    // window is seen.
    if (Node* marker = childOf<Node>(findNode("layer_bg"), "xRayBonePos")) {
        marker->setScale(names().xrayMarkerScale);
        // The picture is now a child of the clipper, so the marker's world position has to be
        // converted into the clipper's space. Following the marker then makes up for later moves
        // of the window.
        _xrayLayer->setPosition(_xrayClipper->convertToNodeSpace(worldOf(marker)));
        _xrayLayer->followNode(marker, Vec2::ZERO, true, true);
    }
    _xrayMachine->setEnabled(false, true);
    runActionDelay(1.0f, [this] { _xrayMachine->setEnabled(true, true); });
}

bool SwallowedObjectGame::onBaryWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    if (!_xrayMask || !_xrayTips) return true;
    const float d = distance(_xrayMask, _xrayTips);
    // Acts on crossings only: coming within kXRayReach, the limit included, starts the hum, and
    // going beyond it stops the hum. `_xrayOnTarget` is also the condition for the tap that ends
    // the search, so hearing the hum tells the player that a tap will count.
    if (d <= kXRayReach && !_xrayOnTarget) {
        _xrayOnTarget = true;
        if (!Common::sound.isPlaying(kHum)) Common::sound.play(kHum);
    } else if (d > kXRayReach && _xrayOnTarget) {
        Common::sound.stop(kHum);
        _xrayOnTarget = false;
    }
    return true;
}

// Returns the move that brings a point back, zero when none is needed. The left and top margins
// count only once the edge is crossed, the bottom one already from 120 above it. In a rectangle
// from 0 to 640 both ways, x = -30 gives +130 and lands at 100, x = 50 gives 0, y = 50 gives +70
// and lands at 120, and y = 700 gives -160 and lands at 540.
Vec2 SwallowedObjectGame::backOnScreen(const Vec2& p, const engine::Rect& r) {
    // No margin on the right; 100 on the left and at the top, 120 at the bottom.
    float dx = 0;
    if (p.x > r.getMaxX()) dx = r.getMaxX() - p.x;
    else if (p.x < r.getMinX()) dx = (r.getMinX() - p.x) + 100;
    float dy = 0;
    if (p.y > r.getMaxY()) dy = (r.getMaxY() - p.y) - 100;
    else if (p.y < r.getMinY() + 120) dy = (r.getMinY() + 120) - p.y;
    return Vec2(dx, dy);
}

void SwallowedObjectGame::onBaryTouchEnded(Node*, QXTouchEvent*) {
    if (!_xrayMachine) return;
    const Vec2 back = backOnScreen(worldOf(_xrayMachineItem ? _xrayMachineItem : _xrayMachine), _visibleRect);
    // An exact comparison is enough, as both parts stay at their initial 0 while the point is
    // inside. During the slide the machine takes no touch, since a drag and the move would both
    // set its position.
    if (back != Vec2::ZERO) {
        _xrayMachine->setEnabled(false, true);
        _xrayMachine->runAction(engine::Sequence::create(engine::EaseSineOut::create(engine::MoveBy::create(0.5f, back)),
                                                         call([this] { _xrayMachine->setEnabled(true, true); })));
    }
    stopParticle(_xrayParticle);
    endEyeFollow();
    scaleToSaved(_xrayMachineItem, 1);
}

bool SwallowedObjectGame::onMaskTouchAble(Node*, QXTouchEvent*) {
    if (_step == kXRayStep) Common::sound.play("Common:itemGrab");
    return true;
}

bool SwallowedObjectGame::onMaskWillMoveTo(Node*, QXTouchEvent*) { return false; }

void SwallowedObjectGame::onMaskTouchEnded(Node*, QXTouchEvent*) {
    if (!_xrayOnTarget) return;
    // Cleared at once: another release then does nothing, and the per-frame update cannot start
    // the hum again after it is stopped below. `_xrayDone` ends the repeated sad calls and
    // `_tipStopped` the pain tips.
    _xrayOnTarget = false;
    _xrayDone = true;
    _tipStopped = true;
    Common::sound.stop(kHum);
    _step = kClampStep;
    fadeAway(_xrayMachineItem, 0.3f);
    fadeAway(_xrayTips, 0.3f);
    runActionDelay(0, [this] {
        nextStep();
        if (_xrayLayer) _xrayLayer->setVisible(false);
        if (Node* masks = _xrayMachine->getChildByName("masks")) masks->setVisible(false);
    });
}

// ================================================================ step 2: the clamp

void SwallowedObjectGame::addAdleAction(Node* node, float delay) {
    // Up 10 and down 10 cancel out, so the item does not drift over its 4 s cycle, and the highest
    // 32-bit repeat count makes the bob practically endless. The tag sits on the outer sequence,
    // so stopAdleAction ends it even during the start delay.
    auto* bob = engine::Sequence::create(engine::EaseSineInOut::create(engine::MoveBy::create(2, Vec2(0, 10))),
                                         engine::EaseSineInOut::create(engine::MoveBy::create(2, Vec2(0, -10))));
    engine::Action* action =
        engine::Sequence::create(engine::DelayTime::create(delay), engine::Repeat::create(bob, 4294967295u));
    action->setTag(kIdleFloatTag);
    node->runAction(action);
}

void SwallowedObjectGame::stopAdleAction(Node* node) { node->stopActionByTag(kIdleFloatTag); }

void SwallowedObjectGame::ShowStomachGarbage(int set) {
    for (int s = 0; s < kGarbageSets; ++s) {
        if (QXLayer* layer = _garbageSets[static_cast<size_t>(s)]) layer->setVisible(s == set);
    }
    // An index outside the table leaves every set hidden. For a valid one the items are shown as
    // well as their layer, because initClip hid them one by one.
    if (set < 0 || set >= kGarbageSets) return;
    for (Node* item : _garbageItems[static_cast<size_t>(set)])
        if (item) item->setVisible(true);
}

// The lid has no flag of its own: the visible one of the two front sprites is its state, and
// openLid and closeLid swap them. A missing open sprite reads as closed.
bool SwallowedObjectGame::lidOpen() const { return _trashFrontOpen && _trashFrontOpen->isVisible(); }

void SwallowedObjectGame::openLid() {
    if (_trashFrontOpen) _trashFrontOpen->setVisible(true);
    if (_trashFront) _trashFront->setVisible(false);
}

void SwallowedObjectGame::closeLid() {
    if (_trashFrontOpen) _trashFrontOpen->setVisible(false);
    if (_trashFront) _trashFront->setVisible(true);
}

void SwallowedObjectGame::stepClamp() {
    unscheduleUpdate();
    setEnabledTree(_clamp, false);
    setEnabledTree(_trashBack, true);
    Interaction::tip(_clamp, 0, 3.0f, 0, true, 3.0f, 1.0f, nullptr, nullptr);
    closeLid();
    if (Node* closed = _clamp->getChildByName("clip_close_close")) closed->setVisible(false);
    Common::sound.play("Common:popup");
    fadeInItem(_glassFrame, 0, 0.5f, [] {}, 0);
    _clamp->setVisible(true);
    runActionDelay(0.5f, [this] {
        Common::sound.play("P00602:002");
        const Vec2 at = _clamp->getPosition();
        moveInItem(_clamp, at, Vec2(at.x, _visibleRect.getMaxY() - 100), kMoveDelay, kMoveDuration, [this] {
            // The hanging place becomes the saved position, replacing the parked one from
            // initStateGame. clampReturn reads it after each release, so saving before the move
            // has ended would send the clamp to a wrong home.
            _clamp->saveCurrentPosition();
            _clamp->setEnabled(true, true);
        }, 0);
    });
    _garbageSet = engine::Random::range(0, kGarbageSets - 1);
    ShowStomachGarbage(_garbageSet);
    if (_trash) {
        const Vec2 at = _trash->getPosition();
        moveInItem(_trash, at, Vec2(at.x, _visibleRect.getMinY() + kTrashInOffset), kMoveDelay, kMoveDuration,
                   [this] { setEnabledTree(_trashBack, true); }, 0);
    }
}

bool SwallowedObjectGame::onMachineClampTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kClampStep) return false;
    Interaction::stopTip(_clamp);
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    // The clamp glides to the finger in a tenth of a second instead of jumping. A glide left from
    // an earlier grab is stopped by its tag, so that two moves do not compete.
    _clamp->stopActionByTag(kFollowActionTag);
    engine::Action* move = engine::MoveTo::create(kFollowTime, fingerInParent(_clamp, event));
    move->setTag(kFollowActionTag);
    _clamp->runAction(move);
    return true;
}

bool SwallowedObjectGame::onMachieClampWillMoveTo(Node*, QXTouchEvent* event) {
    if (_step != kClampStep) return false;
    setEyeFollowPos(event);
    Node* probe = _clamp->getChildByName("clip_onClick");
    if (!probe) return true;
    // The inverse of the clamp's own scale, passed to the hit test for the probe: a clamp drawn at
    // 0.8 gives 1.25. Neither scale may be zero.
    const engine::Size probeFactors(1 / _clamp->getScaleX(), 1 / _clamp->getScaleY());
    if (!_holding) {
        for (int j = 0; j < kGarbagePerSet; ++j) {
            Node* item = _garbageItems[static_cast<size_t>(_garbageSet)][static_cast<size_t>(j)];
            if (!item || !GameUtils::isNodeIntersectOtherNode(probe, item, probeFactors)) continue;
            // Only what still floats in the glass frame can be picked.
            Node* set = item->getParent();
            // The hierarchy tells where an item is: in the frame its grandparent is
            // "layer_glassframe", while an item that was lifted or dropped has another parent and
            // is passed over. Without this test the clamp could pick an item out of the bin again.
            if (!set || !set->getParent() || set->getParent()->getName() != "layer_glassframe") continue;
            if (!lidOpen()) {
                Common::sound.play("Common:trashOpen");
                openLid();
            }
            // Holds one entry for each item that is in the jaws or still flying. landed() reads
            // only whether it is empty, so it does not matter which entry a finished flight
            // removes.
            _heldItems.push_back(item);
            Common::sound.play("P00602:003");
            // The bob has to end before the item changes its parent, or it would go on swaying
            // inside the jaws. The position is then set to zero after the change, as it counts
            // from the new parent.
            stopAdleAction(item);
            Node* grip = _clamp->getChildByName("clip_close_onClick");
            GameUtils::layerChange(item, grip, 0);
            item->setPosition(Vec2::ZERO);
            item->setLocalZOrder(kHeldItemZ);
            if (Node* open = _clamp->getChildByName("clip_close_open")) open->setVisible(false);
            if (Node* closed = _clamp->getChildByName("clip_close_close")) {
                closed->setVisible(true);
                closed->setLocalZOrder(kTrashFrontZ);
            }
            _heldItemIndex = j;
            _holding = true;
            break;
        }
        return true;
    }
    // Releasing the clamp away from the bin leaves the item in the jaws, and the bin can be tapped
    // shut in the meantime. The lid is therefore checked again before a drop.
    if (!lidOpen()) {
        Common::sound.play("Common:trashOpen");
        openLid();
    }
    Node* dropZone = _trash ? _trash->getChildByName("trash_click") : nullptr;
    if (!dropZone || !GameUtils::isNodeIntersectOtherNode(probe, dropZone, probeFactors)) return true;
    runActionDelay(0.8f, [] { Common::sound.play("Common:trashDrop"); });
    // Counted when the flight begins, not when it ends, so releasing the clamp just after the last
    // drop already finds the set complete. The bin takes no taps meanwhile; landed() enables it
    // again.
    ++_droppedCount;
    setEnabledTree(_trashBack, false);
    Node* item = _garbageItems[static_cast<size_t>(_garbageSet)][static_cast<size_t>(_heldItemIndex)];
    Node* front = _trash->getChildByName("trash_front");
    if (item && front) {
        GameUtils::layerChange(item, _trash, 0);
        item->setLocalZOrder(kHeldItemZ);
        front->setLocalZOrder(kTrashFrontZ);
        // Item and front are both children of the bin by now, so their heights can be compared.
        // The jump is as high as the gap between them: an item at 300 over a front at 80 jumps 220
        // and ends at 30, which is 50 below the front's position.
        const float h = std::fabs(item->getPositionY() - front->getPositionY());
        const Vec2 target(front->getPositionX(), front->getPositionY() - 50);
        item->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::ScaleTo::create(0.8f, 0.5f), engine::RotateBy::create(0.8f, 360),
                                  engine::JumpTo::create(0.8f, target, h, 1)),
            call([this] {
                // Removed before landed() runs, since the lid closes only when nothing is held or
                // in flight, and this item must no longer count.
                if (!_heldItems.empty()) _heldItems.pop_back();
            }),
            engine::Hide::create(), call([this] { landed(); })));
    }
    if (Node* open = _clamp->getChildByName("clip_close_open")) open->setVisible(true);
    if (Node* closed = _clamp->getChildByName("clip_close_close")) closed->setVisible(false);
    // Free at once, so the next item can be picked while this one is still in the air.
    _holding = false;
    return true;
}

void SwallowedObjectGame::praiseFrame() {
    // The end of the step can be reached by the last landing and by the clamp's release, and
    // sometimes by both; the flag lets the praise come once.
    if (_praised) return;
    _praised = true;
    runActionDelay(0.5f, [this] {
        praise("");
        restartParticle(_frameParticle);
    });
}

void SwallowedObjectGame::landed() {
    runActionDelay(kTrashCloseDelay, [this] {
        // Looked at after the delay: if another item has been picked up or is flying by then, the
        // lid stays open and that item's own landing closes it.
        if (!_heldItems.empty()) return;
        setEnabledTree(_trashBack, true);
        if (lidOpen()) {
            Common::sound.play("Common:trashClose");
            closeLid();
        }
    });
    if (_droppedCount != kGarbagePerSet || _allItemsIn) return;
    // The end of the step by the bin's path (unless the clamp's release has taken it meanwhile).
    setEnabledTree(_trashBack, false);
    _allItemsIn = true;
    _tipInterval = 3.0f;
    if (_step != kClampStep) return;
    praiseFrame();
    // These two seconds give the player time to let go. A release within them takes over the end
    // of the step and changes `_step`, so the inner test drops this path. If none comes,
    // `_clampDone` makes a later release do nothing, and closeClampStep runs once either way.
    runActionDelay(2.0f, [this] {
        if (_step != kClampStep) return;
        _clampDone = true;
        _step = kPillStep;
        setEnabledTree(_clamp, false);
        closeClampStep();
    });
}

void SwallowedObjectGame::closeClampStep() {
    closeLid();
    Common::sound.play("Common:trashClose");
    Vec2 at = _clamp->getPosition();
    moveOutItem(_clamp, at, Vec2(at.x, _visibleRect.getMaxY() + 500), kMoveDelay, kMoveDuration, [] {}, 0);
    // The bin starts to leave half a second after the clamp, and the pill step is entered only
    // when it is out of view, so the tray does not come in over a scene still being cleared.
    runActionDelay(0.5f, [this] {
        const Vec2 from = _trash->getPosition();
        moveOutItem(_trash, from, Vec2(from.x, _visibleRect.getMinY() - kTrashOutOffset), kMoveDelay, kMoveDuration,
                    [this] {
                        _step = kPillStep;
                        nextStep();
                        _droppedCount = 0;
                    },
                    0);
    });
    Common::sound.play("Common:close");
    fadeOutItem(_glassFrame, 0, 0.5f, [] {}, 0);
}

// Turning back takes 0.3 s and moving 0.5 s, side by side, so the whole return lasts 0.5 s. Each
// call builds a new action, which can be run alone or put into a sequence.
engine::FiniteTimeAction* SwallowedObjectGame::clampReturn() {
    return engine::Spawn::create(engine::RotateTo::create(0.3f, _clamp->getSavedRotation()),
                                 engine::EaseBackOut::create(engine::MoveTo::create(0.5f, _clamp->getSavedPosition())));
}

void SwallowedObjectGame::onMachieClampTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    if (_clampDone) return;
    if (_droppedCount > kGarbagePerSet - 1 && _step == kClampStep) {
        // The end of the step by the release (the bin's path then does nothing).
        _step = kPillStep;
        // Set before the last flight ends: landed() sees it and leaves the end of the step to this
        // path.
        _allItemsIn = true;
        _tipInterval = 3.0f;
        _clamp->setEnabled(false, true);
        _clamp->runAction(clampReturn());
        praiseFrame();
        runActionDelay(2.0f, [this] { closeClampStep(); });
        if (Node* open = _clamp->getChildByName("clip_close_open")) open->setVisible(true);
        if (Node* closed = _clamp->getChildByName("clip_close_close")) closed->setVisible(false);
        Interaction::stopTip(_clamp);
        return;
    }
    if (_step != kClampStep) return;
    Interaction::tip(_clamp, 0, 3.0f, 0, true, 3.0f, 1.0f, nullptr, nullptr);
    _clamp->setEnabled(false, true);
    // Enabled again only at home, so a new grab cannot meet the return move. An item in the jaws
    // comes along and stays held for the next try.
    _clamp->runAction(engine::Sequence::create(clampReturn(), call([this] { _clamp->setEnabled(true, true); })));
}

bool SwallowedObjectGame::ontrashBackTouchAble(Node*, QXTouchEvent*) { return _step == kClampStep; }

bool SwallowedObjectGame::ontrashBackWillMoverTo(Node*, QXTouchEvent* event) {
    if (dragOut(event)) _trashBack->endThisTouch(event->touch);
    return false;
}

void SwallowedObjectGame::ontrashBackTouchEdned(Node*, QXTouchEvent*) {
    _trashBack->stopActionByTag(kFollowActionTag);
    if (lidOpen()) {
        Common::sound.play("Common:trashClose");
        closeLid();
    } else {
        Common::sound.play("Common:trashOpen");
        openLid();
    }
}

// ================================================================ step 3: the pill

void SwallowedObjectGame::stepPill() {
    // The flag was set at the end of the search. Cleared here, it lets the pain tips repeat until
    // the pill is eaten.
    _tipStopped = false;
    painTipsOnce();
    setEnabledTree(_pillBox, false);
    runActionDelay(0.5f, [this] {
        if (_pillBox) _pillBox->setVisible(true);
        if (!_plate) return;
        const Vec2 at = _plate->getPosition();
        moveInItem(_plate, at, Vec2(_visibleRect.getMaxX() - kPlateOffset, at.y), kMoveDelay, kMoveDuration,
                   [this] { setEnabledTree(_pillBox, true); }, 0);
    });
}

bool SwallowedObjectGame::onlayerBoxTouchAble(Node*, QXTouchEvent*) {
    if (_step != kPillStep || !_pillBox) return false;
    // The press itself opens the choice, so the box is locked at once against a second press, and
    // nothing is left for the release to do.
    _pillBox->setEnabled(false, true);
    _pillBox->setTag(0);
    scaleToSaved(_pillBox, 1, kFollowActionTag);
    fadeAway(_pillBox, 0.3f);
    Common::sound.play("Common:popup");
    fadeInItem(_diyFrame, 0.3f, 0.5f, [] {}, 0);
    if (_pillsLayer) _pillsLayer->setVisible(true);
    return true;
}

bool SwallowedObjectGame::onlayerBoxWillMoveTo(Node*, QXTouchEvent* event) {
    if (dragOut(event)) {
        _pillBox->setTag(1);
        _pillBox->endThisTouch(event->touch);
    }
    return false;
}

void SwallowedObjectGame::onlayerBoxTouchEnded(Node*, QXTouchEvent*) {}

bool SwallowedObjectGame::PillsBigOnClickTouchAble(Node* node, QXTouchEvent* event) {
    setEyeFollowPos(event);
    // The frame is only shown in the pill step: no step test.
    choiceItemTouchAble(node, event, true);
    // Off from the press until PillsBigOnClickTouchEnded turns it on again, so the frame itself
    // takes no touch while an item is held.
    if (_diyFrame) _diyFrame->setEnabled(false);
    return true;
}

bool SwallowedObjectGame::PillsBigOnClickWillMoveTo(Node* node, QXTouchEvent* event) {
    if (dragOut(event)) setEyeFollowPos(event);
    return choiceItemWillMoveTo(node, event);
}

void SwallowedObjectGame::PillsBigOnClickTouchEnded(Node* node, QXTouchEvent* event) {
    endEyeFollow();
    if (_diyFrame) _diyFrame->setEnabled(true);
    choiceItemTouchEnded(node, event);
}

void SwallowedObjectGame::chooseItem(int index) {
    if (index < 0 || index >= kPillCount) return;
    // This one number decides the small pill shown on the tray, the hero of the hunt, the time a
    // germ resists him and his attack sound. The range test above keeps it valid for those arrays.
    _chosenPill = index;
    QXSprite* pill = _smallPills[static_cast<size_t>(index)];
    Common::sound.play("Common:popIn");
    if (pill) Interaction::show(pill, 3, 0, 1.0f, 0.3f, nullptr, nullptr);
    Common::sound.play("Common:close");
    fadeOutItem(_diyFrame, 0.3f, 0.5f, [] {}, 0);
    // The choice is final: all items are locked while the frame fades away.
    for (QXLayer* item : _choiceItems) item->setEnabled(false, true);
    if (!pill) return;
    pill->saveCurrentScale();
    pill->saveCurrentPosition();
    bindTriad(pill, &SwallowedObjectGame::onHelloMedicineTouchAble, &SwallowedObjectGame::onHelloMedicieWillMoveTo,
              &SwallowedObjectGame::onHelloMedicieTouchEnded);
    pill->noClickMoveEffect();
}

bool SwallowedObjectGame::onHelloMedicineTouchAble(Node* node, QXTouchEvent* event) {
    setEyeFollowPos(event);
    // `_pillHeld` covers more than the drag. After a miss it stays set until the pill is back on
    // the tray and shown again, so the pill cannot be caught halfway through its return.
    if (_step != kPillStep || _pillHeld) return false;
    Common::sound.play("Common:itemGrab");
    _pillHeld = true;
    Common::sound.play(names().pillVoice);
    // The mouth opening is started only if none is running on that track; a quick new try would
    // otherwise begin it again in mid-movement.
    if (_animalSkeleton->isSkeletonAniCompleted(kMouthOpenTrack)) {
        _animalSkeleton->stopAllAnimation();
        _animalSkeleton->playAnimation("aniMouseopen", false, kMouthOpenTrack);
    }
    // Kept for the way back: onHelloMedicieWillMoveTo lifts the layer above the animal, and a miss
    // restores this height. The restore comes before `_pillHeld` is cleared, so the lifted value
    // is never taken for the original.
    _pillsLayerZ = _pillsLayer->getLocalZOrder();
    node->stopActionByTag(kFollowActionTag);
    engine::Action* move = engine::MoveTo::create(kFollowTime, fingerInParent(node, event));
    move->setTag(kFollowActionTag);
    node->runAction(move);
    scaleToSaved(node, kGrabPulse);
    return true;
}

bool SwallowedObjectGame::onHelloMedicieWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    _pillsLayer->setLocalZOrder(kPillOverAnimalZ);
    return true;
}

void SwallowedObjectGame::onHelloMedicieTouchEnded(Node* node, QXTouchEvent*) {
    const SwallowedObjectNames& n = names();
    Node* mouth = findNode("mouthParts");
    endEyeFollow();
    Common::sound.stop(n.pillVoice);
    QXBase* pill = QXBase::convertToQXBase(node);
    if (!mouth || !pill) return;
    // Rectangles that only share an edge count as a hit.
    const bool hit =
        GameUtils::isNodeIntersectOtherNode(node, mouth, engine::Size(1 / node->getScaleX(), 1 / node->getScaleY()));
    if (!hit) {
        // A missed pill fades out where it was dropped and gets its saved size back while hidden.
        // The delayed part below starts when the 0.3 s fade is over, carries it home unseen and
        // pops it up there.
        node->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::Hide::create(),
                                                 engine::ScaleTo::create(kFollowTime, pill->getSavedScaleX(),
                                                                         pill->getSavedScaleY())));
        if (_animalSkeleton->isSkeletonAniCompleted(kMouthCloseTrack)) {
            _animalSkeleton->stopAllAnimation();
            _animalSkeleton->playAnimation("aniMouseclose", false, kMouthCloseTrack);
        }
        runActionDelay(0.3f, [this, node, pill] {
            Interaction::move(node, 0, pill->getSavedPosition(), 0, kFollowTime, Vec2::ZERO, 2.0f, nullptr,
                              call([this, node] {
                                  _pillsLayer->setLocalZOrder(_pillsLayerZ);
                                  Common::sound.play("Common:popIn");
                                  Interaction::show(node, 3, 0, 1.0f, 0.3f, nullptr, nullptr);
                                  runActionDelay(0.5f, [this] { _pillHeld = false; });
                              }));
        });
        return;
    }
    _animalSkeleton->stopAllAnimation();
    Common::sound.play(n.eatVoice);
    _animalSkeleton->playAnimation("aniMouseeat", true, n.eatTrack);
    _tipStopped = true;
    // Set at once, which closes the pill step to touches, but the hunt is entered much later: two
    // seconds of eating, the closing mouth, two seconds of praise and the flash come first.
    _step = kGermStep;
    node->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::Hide::create()));
    const Vec2 at = _plate->getPosition();
    moveOutItem(_plate, at, Vec2(_visibleRect.getMaxX() + kPlateOffset, at.y), kMoveDelay, kMoveDuration, [] {}, 0);
    runActionDelay(2.0f, [this] {
        _animalSkeleton->stopAllAnimation();
        _animalSkeleton->playAnimation("aniMouseclose", false, kMouthCloseTrack);
        // Marks the close just started as the one after eating, so onAnimalTrackComplete goes on
        // to the stomach and not back to the idle. It has to be set before that animation ends.
        _pillEaten = true;
    });
}

void SwallowedObjectGame::flashIntoStomach() {
    loadingBlack(kFlashTime, nullptr, nullptr, 0);
    // The step is entered when the flash time is over. The animal is stopped then and stays still
    // during the hunt; onGermBurst starts its idle again at the end.
    runActionDelay(kFlashTime, [this] {
        nextStep();
        _animalSkeleton->stopAllAnimation();
    });
}

// ================================================================ step 4: the germ hunt

float SwallowedObjectGame::SwitchTime(int pill) {
    // Seconds of attack a germ withstands, by pill: index 4 needs 1.5 s, index 5 needs 3.3 s.
    // UpdateTime compares its summed time with this, and an index outside the table gives 0.
    static constexpr float kTimes[kPillCount] = {2.0f, 2.0f, 2.5f, 2.5f, 1.5f, 3.3f, 1.6f, 1.5f, 1.5f};
    return pill >= 0 && pill < kPillCount ? kTimes[pill] : 0;
}

QXSkeletonAnimation* SwallowedObjectGame::Virus(int slot) {
    // Four looks are shared out by slot number: slots 0 to 3 use virus01 to virus04, and slot 4
    // begins with virus01 again.
    return QXSkeletonAnimation::createWithFile(numbered("game/skeleton/p004/dog_game01/virus%02d", slot % 4 + 1), 1.0f);
}

void SwallowedObjectGame::playSoundYingXiong(int pill) {
    // The attack sounds follow the pill's index from number 4 on: pill 0 plays "P00602:004" and
    // pill 8 plays "P00602:012".
    if (pill >= 0 && pill < kPillCount) Common::sound.play(numbered("P00602:%03d", pill + 4));
}

void SwallowedObjectGame::stopSound(int pill) {
    if (pill >= 0 && pill < kPillCount) Common::sound.stop(names().breakOffSounds[static_cast<size_t>(pill)]);
}

QXSkeletonAnimation* SwallowedObjectGame::hero() const { return _heroes[static_cast<size_t>(_chosenPill)]; }

Node* SwallowedObjectGame::germOf(int germ) const {
    // Goes from germ to slot to skeleton: if germ 2 drew slot 5, its skeleton is the child
    // "virusSke" of "pos06". Null when the slot or the child is missing.
    QXLayer* slot = _germSlots[static_cast<size_t>(_germSlotIndex[static_cast<size_t>(germ)])];
    return slot ? slot->getChildByName("virusSke") : nullptr;
}

void SwallowedObjectGame::stepGerms() {
    _tipStopped = true;
    scheduleUpdate();
    PlaySoundXiJun(0.1f);
    // Runs through the whole hunt but stays silent until `_allGermsGone` is set. From then on it
    // starts the victory sound again each time it has ended, until stepEnd removes it.
    schedule([this](float dt) { PlaySoundXiJun(dt); }, kVictoryKey);
    QXBase* box = QXBase::convertToQXBase(findNode("layer_Box"));
    if (!box || !_heroPanel || !_pillsGame) return;
    // The world has to exist before ShowPills, which adds the germs and walls to it. With zero
    // gravity the hero does not sink, and moves by the velocity the finger gives him.
    _box2d = SimpleBox2d::creatSimpleBox2d(box, kShapeFile, kShapeName);
    _box2d->setBox2dGravity(b2Vec2(0, 0));
    ShowPills();
    _pillsGame->setVisible(true);
    QXSkeletonAnimation* h = hero();
    if (h) {
        h->setVisible(true);
        h->playAnimation("aniIdle", true, kHeroIdleTrack);
        h->setCompleteListener([this](int track, int) { onHeroTrackComplete(track); });
    }
    Node* note = _pillsGame->getChildByName("note_Pos");
    const Vec2 to = note ? note->getPosition() : _heroPanel->getPosition();
    _heroPanel->runAction(engine::Sequence::create(
        engine::EaseSineOut::create(engine::MoveTo::create(1.0f, to)), engine::DelayTime::create(0.1f), call([this] {
            // The body is added after the panel has arrived, so the move action and the physics do
            // not both drive the node. Only then may the player grab it.
            _box2d->addCircleBody(_heroPanel, kHeroDensity, 0, 0, kHeroRadius, 0, 0, 0);
            _heroPanel->setEnabled(true, true);
        })));
}

void SwallowedObjectGame::ShowPills() {
    for (int i = 0; i < _germCount; ++i) {
        int r = 0;
        bool taken = true;
        // Draws again until the slot is new: after a 3, a second 3 is refused and a 1 is taken.
        // The range has at least as many values as there are germs, so a free one is left for
        // each.
        while (taken) {
            r = engine::Random::range(0, _germCount);
            taken = false;
            for (int k = 0; k < i; ++k) taken = taken || _germSlotIndex[static_cast<size_t>(k)] == r;
        }
        _germSlotIndex[static_cast<size_t>(i)] = r;
        QXLayer* slot = _germSlots[static_cast<size_t>(r)];
        if (!slot) continue;
        Node* old = slot->getChildByName("virusSke");
        QXSkeletonAnimation* germ = Virus(r);
        if (germ && old) {
            germ->setPosition(old->getPosition());
            germ->setScaleX(old->getScaleX());
            germ->setScaleY(old->getScaleY());
            // The new germ takes over place, size and name of the layout's placeholder, which is
            // then removed. The name matters, because germOf finds the skeleton by it.
            germ->setName(old->getName());
            slot->addChild(germ, old->getLocalZOrder());
            germ->playAnimation("aniIdle", true, 0);
            old->removeFromParent();
        }
        // A static body makes the germ an obstacle for the hero; onGermBurst switches it off.
        _box2d->addBoxBody(slot, 0, b2_staticBody);
        ++_germsLeft;
        slot->setVisible(true);
    }
    for (int w = 1; w <= kWalls; ++w) {
        QXLayer* wall = findLayer(numbered("layer_Box%02d", w));
        _walls[static_cast<size_t>(w - 1)] = wall;
        if (wall) _box2d->addBoxBody(wall, 0, b2_staticBody);
    }
    // Comes after the loop, since it switches the bodies that the walls have just received.
    MyShowDoorOnOff(1);
}

void SwallowedObjectGame::ShowDoor(const std::array<QXLayer*, kWalls>& walls, int index, bool active) {
    if (index < 0 || index >= kWalls || !walls[static_cast<size_t>(index)]) return;
    // A disabled body stays in the world but collides with nothing, so a wall can be opened and
    // closed without being rebuilt. Box2D forbids this change during a world step; doorTest runs
    // after the step or from a touch.
    if (b2Body* body = SimpleBox2d::bodyOfNode(walls[static_cast<size_t>(index)])) body->SetEnabled(active);
}

void SwallowedObjectGame::MyShowDoorOnOff(int mode) {
    if (mode != 1 && mode != 2) return;
    // Mode 1: walls 1 and 2 open, 3 and 4 solid; mode 2 the other way about.
    const bool firstPair = mode == 2;
    ShowDoor(_walls, 0, firstPair);
    ShowDoor(_walls, 1, firstPair);
    ShowDoor(_walls, 2, !firstPair);
    ShowDoor(_walls, 3, !firstPair);
    _doorSide = mode;
}

void SwallowedObjectGame::doorTest() {
    if (!_doorNode || !_heroPanel || distance(_heroPanel, _doorNode) >= kDoorReach) return;
    // The hero's and the door's heights in one space; the door changes only when the hero comes
    // from the other side, so one pass starts one fade.
    const float doorY = worldOf(_doorNode).y;
    // With the door at height 300, a hero at 320 gives mode 2 and the overlay is raised and faded
    // to 230; at 280 mode 1 takes it back. At exactly 300, or when the mode is already in force,
    // nothing changes.
    const int mode = _heroPos.y > doorY ? 2 : (_heroPos.y < doorY ? 1 : 0);
    if (mode == 0 || mode == _doorSide) return;
    if (_doorOverlay) {
        _doorOverlay->setLocalZOrder(mode == 2 ? kOverDoorZ : _doorOverlayBackZ);
        _doorOverlay->runAction(
            engine::FadeTo::create(kDoorFadeTime, mode == 2 ? kDoorOverOpacity : _doorOverlay->getSavedOpacity()));
    }
    MyShowDoorOnOff(mode);
}

bool SwallowedObjectGame::onSterilizationTouchAble(Node*, QXTouchEvent*) {
    if (_step != kGermStep) return false;
    _doorLogicOn = true;
    restartParticle(_clickParticle);
    // Each grab starts a new trail. The one before fades out where it is and then leaves the
    // panel, so a long hunt does not pile up finished systems.
    if (_heroParticle) {
        _heroParticle->stopSystem();
        _heroParticle->setAutoRemoveOnFinish(true);
    }
    _heroParticle = engine::ParticleSystemQuad::create("particles/followlight_p006_02.plist");
    if (_heroParticle) {
        QXSkeletonAnimation* h = hero();
        _heroPanel->addChild(_heroParticle, h ? h->getLocalZOrder() - 1 : 0);
        _heroParticle->setPosition(Vec2(50, 50));
        // The new trail waits silently; the first move in onSterilizationWillMoveTo sets it going,
        // so a mere tap leaves none.
        _heroParticle->stopSystem();
    }
    Common::sound.play("Common:itemGrab");
    _heroPos = worldOf(_heroPanel);
    return true;
}

bool SwallowedObjectGame::onSterilizationWillMoveTo(Node*, QXTouchEvent* event) {
    if (_germsLeft < 1) return false;
    if (_heroParticle && !_heroParticle->isActive()) _heroParticle->resetSystem();
    if (!Common::sound.isPlaying("Effect:followlight_p006_02")) Common::sound.play("Effect:followlight_p006_02");
    const Vec2 finger = event->touch->getLocation();
    _heroPos = worldOf(_heroPanel);
    QXSkeletonAnimation* h = hero();
    if (h) {
        const float saved = h->getSavedScaleX();
        // One point of tolerance on each side keeps the hero from flipping to and fro: at x = 400
        // a finger at 402 turns him right, one at 400.5 changes nothing.
        if (finger.x > _heroPos.x + 1 && _heroFacesLeft) {
            _heroFacesLeft = false;
            h->setScaleX(-saved);
        } else if (finger.x < _heroPos.x - 1 && !_heroFacesLeft) {
            _heroFacesLeft = true;
            h->setScale(saved);
        }
    }
    // The physics moves the hero: its velocity would cover the distance to the finger in a sixtieth
    // of a second, and the strong damping stops it soon after the finger stops.
    if (b2Body* body = SimpleBox2d::bodyOfNode(_heroPanel)) {
        // At 16 points' distance the speed is 16 * 60 / 32 = 30 metres per second, which makes
        // half a metre, the same 16 points, in a sixtieth of a second. Each move replaces the
        // velocity, so speeds do not add up.
        const Vec2 v = (finger - _heroPos) * kVelocityPerPoint;
        body->SetLinearVelocity(b2Vec2(v.x, v.y));
        body->SetLinearDamping(kHeroDamping);
    }
    for (int i = 0; i < _germCount; ++i) {
        QXLayer* slot = _germSlots[static_cast<size_t>(_germSlotIndex[static_cast<size_t>(i)])];
        // The first germ within reach is taken and `_engaged` shuts out the rest, so one germ is
        // attacked at a time.
        if (!slot || _engaged || distance(_heroPanel, slot) >= kAttackReach) continue;
        if (h) h->setScaleX(worldOf(_heroPanel).x > worldOf(slot).x ? h->getSavedScaleX() : -h->getSavedScaleX());
        _heroPanel->setEnabled(false, true);
        _engagedGerm = i;
        // Called once directly, so the attack starts without waiting for the next frame; it counts
        // as 0.1 s of the time needed. `_engagedGerm` must be set before it, because UpdateTime
        // looks the germ up by that number.
        UpdateTime(0.1f);
        schedule([this](float dt) { UpdateTime(dt); }, kUpdateTimeKey);
        _engaged = true;
        // The hero stays at the germ until it has burst.
        _heroPanel->endThisTouch(event->touch);
    }
    if (_engaged) {
        QXLayer* slot = _germSlots[static_cast<size_t>(_germSlotIndex[static_cast<size_t>(_engagedGerm)])];
        if (slot && distance(_heroPanel, slot) > kAttackReach) {
            stopSound(_chosenPill);
            _engaged = false;
            if (h) {
                h->stopAllAnimation();
                h->playAnimation("aniIdle", true, kHeroIdleTrack);
            }
            unschedule(kUpdateTimeKey);
        }
    }
    doorTest();
    return false;
}

void SwallowedObjectGame::onSterilizationTouchEnded(Node*, QXTouchEvent*) { stopParticle(_heroParticle); }

void SwallowedObjectGame::UpdateTime(float dt) {
    _holdTime += dt;
    QXSkeletonAnimation* h = hero();
    // The attack is a single-run animation, started again with its sound each time it has ended,
    // so it fills however long the chosen pill needs.
    if (h && h->isSkeletonAniCompleted(kHeroAttackTrack)) {
        h->stopAllAnimation();
        h->playAnimation("aniAction", false, kHeroAttackTrack);
        if (!_isLeaving) playSoundYingXiong(_chosenPill);
    }
    auto* germ = dynamic_cast<QXSkeletonAnimation*>(germOf(_engagedGerm));
    if (!germ) return;
    if (germ->isSkeletonAniCompleted(kGermAttackedTrack)) germ->playAnimation("aniIdle2", false, kGermAttackedTrack);
    if (_holdTime < SwitchTime(_chosenPill)) return;
    // Taken off before the burst begins, so that later frames cannot burst the same germ and count
    // it twice.
    unschedule(kUpdateTimeKey);
    germ->stopAllAnimation();
    germ->playAnimation("aniBoom", false, kGermBurstTrack);
    if (_isLeaving) return;
    Common::sound.stop("P00401:003");
    Common::sound.play("P00401:010_1");
    Common::sound.play("P00401:010");
    // Counted when the burst starts. The hero's running attack may end before the germ has
    // vanished, and onHeroTrackComplete then already knows whether to show the win or the idle.
    --_germsLeft;
    QXLayer* slot = _germSlots[static_cast<size_t>(_germSlotIndex[static_cast<size_t>(_engagedGerm)])];
    germ->setCompleteListener([this, slot](int track, int) {
        if (track == kGermBurstTrack) onGermBurst(slot);
    });
}

void SwallowedObjectGame::onGermBurst(QXLayer* slot) {
    _heroPanel->setEnabled(true, true);
    if (b2Body* body = SimpleBox2d::bodyOfNode(slot)) body->SetEnabled(false);
    slot->setVisible(false);
    // The reach test in onSterilizationWillMoveTo does not look at visibility, so the empty slot
    // is also moved far away; left in place, it could be attacked again.
    slot->setPosition(Vec2(1000, 1000));
    _holdTime = 0;
    _engaged = false;
    if (_germsLeft >= 1) return;
    _step = kEndStep;
    _allGermsGone = true;
    // Three seconds for the hero's win and the victory sound. `_step` has already changed, so no
    // new grab is accepted meanwhile.
    runActionDelay(3.0f, [this] {
        _animalSkeleton->playAnimation("aniSadidle", true, 0);
        nextStep();
    });
}

void SwallowedObjectGame::onHeroTrackComplete(int track) {
    if (track != kHeroAttackTrack) return;
    QXSkeletonAnimation* h = hero();
    h->stopAllAnimation();
    // The last germ turns the end of the attack into the win loop; with germs left the hero goes
    // back to waiting.
    if (_germsLeft < 1) {
        restartParticle(_winParticle);
        h->playAnimation("aniWin", true, 0);
    } else {
        h->playAnimation("aniIdle", true, 0);
    }
}

void SwallowedObjectGame::PlaySoundXiJun(float) {
    if (_allGermsGone && !Common::sound.isPlaying(kVictorySound)) Common::sound.play(kVictorySound);
}

// ================================================================ step 5: the end

void SwallowedObjectGame::stepEnd() {
    // Ends the physics and the door test along with the update. The world itself is kept until the
    // destructor deletes it.
    unscheduleUpdate();
    unschedule(kVictoryKey);
    loadingBlack(kFlashTime, nullptr, nullptr, 0);
    runActionDelay(kFlashTime, [this] {
        // The stomach goes away behind the white screen.
        if (_pillsGame) _pillsGame->setVisible(false);
        if (QXSkeletonAnimation* h = hero()) h->setVisible(false);
        runActionDelay(0.5f, [this] {
            _animalSkeleton->stopAllAnimation();
            Common::sound.play(names().happyVoice);
            _animalSkeleton->playAnimation("aniHappy", false, kHappyTrack);
        });
        // Both delays count from the same moment: the happy animation starts after 0.5 s and
        // popFinish follows at 1 s, half a second into it.
        runActionDelay(1.0f, [this] { popFinish(); });
    });
}
