/*
 * Runs a paw treatment after an opening zoom: leaves and thorns go into a bin, wounds are sprayed,
 * then plasters are stuck on and given a chosen design. _step gates the touch handlers, and the
 * last callback of a step sets _step and calls nextStep. A dragged leaf, thorn or plaster is
 * hidden while a copy at the top of the scene follows it. _heldCount counts items in the hand or
 * in flight, and clearing can end only at zero. Set-up must come first, because later steps
 * restore the positions, scales and z-orders saved there.
 */
#include "games/wound/PawWoundGame.h"

#include <algorithm>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/MissingAsset.h"
#include "engine/platform/Touch.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/TipArrowSprite.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

namespace {

// The values of _step. The touch handlers compare against them, so a node that is enabled too
// early still refuses the press.
constexpr int kZoomStep = 0;
constexpr int kClearStep = 1;
constexpr int kSprayStep = 2;
constexpr int kPlasterStep = 3;

// Tracks of the animal: the listener tells by the track what has finished.
constexpr int kIdleTrack = 0;
// Tracks 4 and 5 are also tested with isSkeletonAniCompleted, so that a new reaction does not cut
// off one still playing.
constexpr int kReactionTrack = 4;
constexpr int kHurtTrack = 5;
constexpr int kHappyTrack = 7;

// The copy hangs directly under the scene layout, so this order has to beat the layout's own
// layers and not merely the item's siblings.
constexpr int kHeldCopyZOrder = 9999999;
constexpr int kRaisedZOrder = 9999;
// The three bin orders work together: a thrown item starts at 101, in front of the bin's front at
// 100, and drops to 99 to sink behind it.
constexpr int kFlyingZOrder = 101;
constexpr int kBinFrontZOrder = 100;
constexpr int kLandedZOrder = 99;
constexpr int kBottleZOrder = 100;
constexpr int kPlasterHeldZOrder = 110;
constexpr float kFlightTime = 0.8f;
constexpr float kLeafGrabScale = 1.3f;
constexpr float kDesignPressScale = 1.1f;
const Vec2 kDiyFramePosition(681.5f, 440);
const Vec2 kPlasterRaise(0, 20);
const Vec2 kArrowOffset(50, 50);
constexpr float kArrowRotation = -45;

constexpr const char* kLeafGrabSound = "P00502:001";
constexpr const char* kThornPopSound = "P00502:002";
constexpr const char* kSprayLoopSound = "P00502:003";
constexpr const char* kPlasterBackSound = "P00502:004";
constexpr const char* kPlasterGrabSound = "P00502:005";
constexpr const char* kPlasterStickSound = "P00502:006";

QXBase* qx(Node* node) { return QXBase::convertToQXBase(node); }

// A node without a QXBase side is passed over silently.
void enable(Node* node, bool on) {
    if (QXBase* base = qx(node)) base->setEnabled(on, true);
}

engine::CallFunc* call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

// A 0.1 s scale to the node's saved scale x factor.
void scaleToSaved(Node* node, float factor) {
    // The factor applies to the saved scale, not the current one, so repeated grabs do not add up:
    // a saved 0.8 with factor 1.3 gives 1.04 each time, and factor 1 brings back 0.8.
    if (QXBase* base = qx(node))
        node->runAction(engine::ScaleTo::create(0.1f, base->getSavedScaleX() * factor, base->getSavedScaleY() * factor));
}

// The follow move: the tag-1 action replaced by a 0.1 s move to the finger.
void moveToFinger(Node* node, QXTouchEvent* event) {
    // Without this stop, several moves towards different finger positions would run at once and
    // pull the node between them.
    node->stopActionByTag(TreatmentScene::kFollowActionTag);
    engine::Action* move = engine::MoveTo::create(0.1f, TreatmentScene::fingerInParent(node, event));
    move->setTag(TreatmentScene::kFollowActionTag);
    node->runAction(move);
}

// Binds a node to a bone where it is now, so it holds while the background is zoomed.
void bindWhereItIs(QXSkeletonAnimation* skeleton, Node* node, const std::string& bone) {
    // The offset is measured from the node's present place under its present parent, so any change
    // of parent has to happen before this call.
    if (!skeleton || !node || !node->getParent()) return;
    skeleton->bindNodeToBone(node, bone, skeleton->getBoneOffsetOf(node, bone), false, 0, false, 1);
}

}  // namespace

PawWoundGame::~PawWoundGame() {
    // The layout's nodes are still there: an item held with its copy would keep both alive.
    for (Node* leaf : _leaves)
        if (leaf) releaseHeldCopy(leaf);
    for (Node* thorn : _thorns)
        if (thorn) releaseHeldCopy(thorn);
    if (_plaster) releaseHeldCopy(_plaster);
}

// ================================================================ set-up

void PawWoundGame::initTools() {
    // Looks up the layout's nodes, saves their resting values, ties the handlers to them and hides
    // what belongs to later steps. The values have to be saved here, before a handler moves or
    // scales anything, because the restore calls in the later steps go back to them.
    if (!_sceneJson) return;
    QXLayer* background = findLayer("layer_bg");
    _animalLayer = layoutChild<QXLayer>(background, "layer_cat");
    _animalArea = layoutChild<Node>(_animalLayer, "cat_area");
    _bodyParticle = _sceneJson->getSubParticle("particle_body");
    // Visible but stopped: the emitter shows nothing until restartParticle sets it going for a
    // praise.
    if (_bodyParticle) {
        _bodyParticle->setVisible(true);
        _bodyParticle->stopSystem();
    }
    if (_animalSkeleton) _animalSkeleton->setCompleteListener([this](int track, int) { onAnimalTrackComplete(track); });

    // The spray bottle waits hidden on the tray.
    _sprayBottle = layoutChild<QXLayer>(_plate, "layer_spraybottle");
    prepareTool(_sprayBottle, kSavePosition | kSaveScale | kSaveZOrder, false);
    enable(_sprayBottle, false);
    _touchNode = layoutChild<Node>(_sprayBottle, "touch_node");
    Node* bottleItem = layoutChild<Node>(_sprayBottle, "layer_item");
    _sprayBack = layoutChild<Node>(bottleItem, "spraybottle_back");
    // sprayFrame pushes this part down from the saved position during a puff and restores it when
    // contact ends.
    if (QXBase* back = qx(_sprayBack)) back->saveCurrentPosition();
    _sprayPos = layoutChild<Node>(_sprayBack, "spraybottle_pos");
    _spraySmoke = layoutChild<Node>(_sprayBack, "spraybottle_smoke");
    if (_spraySmoke) _spraySmoke->setVisible(false);

    // The choice frame: hidden and disabled until the first plaster has landed, so none of its
    // items can be pressed unseen.
    _diyFrame = findLayer("layer_diyframe");
    if (_diyFrame) {
        _diyFrame->setPosition(kDiyFramePosition);
        _diyFrame->setOpacity(0);
        _diyFrame->setVisible(false);
        _diyFrame->setEnabled(false, true);
    }
    if (_sprayBottle) _sprayBottle->setVisible(false);
    Node* frameItems = layoutChild<Node>(_diyFrame, "layer_item");
    _choiceItems.clear();
    for (int n = 1; n <= kChoiceItemCount; ++n) {
        auto* item = layoutChild<QXLayer>(frameItems, numbered("select0%d", n));
        _choiceItems.push_back(item);
        QXSprite* design = layoutChild<QXSprite>(item, numbered("bangdi0%d", n));
        _choicePlasters[static_cast<size_t>(n - 1)] = design;
        if (!design) continue;
        // The tag is the design's index from zero; onChooseWoundTouchEdned records it and adds one
        // for the image number.
        design->setTag(n - 1);
        design->saveCurrentScale();
        design->noClickMoveEffect();
        bindTriad(design, &PawWoundGame::onChooseWoundTouchAble, &PawWoundGame::onChooseWoundWillMoverTo,
                  &PawWoundGame::onChooseWoundTouchEdned);
    }

    _plasterBox = layoutChild<QXLayer>(_plate, "layer_bangdi_box");
    if (_plasterBox) _plasterBox->saveCurrentZOrder();
    _plasterBoxType = layoutChild<QXLayer>(_plasterBox, "bangdi_box_type");
    if (_plasterBoxType) _plasterBoxType->saveCurrentScale();
    if (_plasterBox) _plasterBox->setVisible(false);

    if (_sprayBottle) {
        bindTriad(_sprayBottle, &PawWoundGame::onSprayTouchAble, &PawWoundGame::onSprayWillMoverTo,
                  &PawWoundGame::onSprayTouchEnded);
        // The bottle's tag is its lock: 0 means it can be grabbed, 1 that it is in use or on its
        // way back.
        _sprayBottle->setTag(0);
    }

    _woundLayer = layoutChild<QXLayer>(_animalLayer, "layer_wound");
    // Each point has three stacked sprites: the open wound, the healed skin and the plaster
    // marker. The healed skin is visible at opacity 0 because the spray only fades it in, while
    // the marker stays hidden until a plaster has landed.
    for (int n = 1; n <= kWounds; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        _wounds[i] = layoutChild<QXSprite>(_woundLayer, numbered("wound0%d", n));
        if (_wounds[i]) _wounds[i]->setVisible(true);
        _healedSkins[i] = layoutChild<QXSprite>(_woundLayer, numbered("good0%d", n));
        if (_healedSkins[i]) {
            _healedSkins[i]->setOpacity(0);
            _healedSkins[i]->setVisible(true);
        }
        _woundPlasters[i] = layoutChild<QXSprite>(_woundLayer, numbered("pos_bangdi0%d", n));
        if (_woundPlasters[i]) {
            _woundPlasters[i]->saveCurrentRotation();
            _woundPlasters[i]->setVisible(false);
        }
        _plasterOverWound[i] = false;
        _plasterParticles[i] = layoutChild<engine::ParticleSystemQuad>(_woundLayer, numbered("particle_bangdi0%d", n));
        if (_plasterParticles[i]) {
            _plasterParticles[i]->setVisible(true);
            _plasterParticles[i]->stopSystem();
        }
    }

    // There is one draggable plaster for all the points. Its scale, position, opacity, z-order and
    // rotation are saved while it lies in the box, and plasterBackInBox depends on these values
    // being relative to that parent.
    _plaster = layoutChild<QXSprite>(_plasterBoxType, "bangdi01");
    if (_plaster) {
        _plaster->setVisible(true);
        _plaster->saveCurrentScale();
        bindTriad(_plaster, &PawWoundGame::onWoundplastTouchAble, &PawWoundGame::onWoundplastWillMoverTo,
                  &PawWoundGame::onWoundplastTouchEdned);
        _plaster->saveCurrentPosition();
        _plaster->saveCurrentOpacity();
        _plaster->saveCurrentZOrder();
        _plaster->saveCurrentRotation();
        _plaster->noClickMoveEffect();
        _plaster->setEnabled(true, true);
    }

    initLeaves();

    // The twitch is played once on track 0, in place of the idle; this listener puts the idle loop
    // back when it ends.
    for (QXSkeletonAnimation* thorn : _thornSkeletons) {
        if (!thorn) continue;
        thorn->setCompleteListener([thorn](int track, int) {
            if (track == 0) thorn->playAnimation("aniIdle", true, 0);
        });
    }

    // The hint arrow waits hidden by the first wound point's particle.
    if (engine::ParticleSystemQuad* first = _plasterParticles[0]; first && first->getParent()) {
        if (TipArrowSprite* arrow = TipArrowSprite::create(kTipArrowImage, first->getPosition() + kArrowOffset, 0, 1.0f)) {
            first->getParent()->addChild(arrow, kTipArrowZOrder);
            arrow->setVisible(false);
            arrow->updateRotation(kArrowRotation);
            _tipArrow = arrow;
        }
    }
    _woundDone.fill(false);
    // One entry for each point, all starting at 0. The whole vector is stored after each choice,
    // so a point not yet covered is stored as 0, the same value as the first design.
    _plasterChoices.assign(kWounds, 0);
}

// Prepares the first step: the bin, the leaves and the thorns with their swellings. It also puts
// _step back to the zoom, so it has to run before startFirstStep.
void PawWoundGame::initLeaves() {
    _step = kZoomStep;
    _trash = findLayer("layer_trash");
    _trashFront = findSprite("trash_front_B");
    _trashFrontOpen = findSprite("trash_front_K");
    setLid(false);
    // The bin is parked below the lower edge of the visible area, and the clearing step raises it
    // from there.
    if (_trash) _trash->setPosition(_visibleRect.getMinX() + kTrashXOffset, _visibleRect.getMinY() - kTrashOutOffset);

    _leafHolder = layoutChild<Node>(_animalLayer, "pos_leaf");
    if (QXBase* holder = qx(_leafHolder)) holder->saveCurrentZOrder();
    for (int n = 1; n <= kLeaves; ++n) {
        QXSprite* leaf = layoutChild<QXSprite>(_leafHolder, numbered("leaf0%d", n));
        _leaves[static_cast<size_t>(n - 1)] = leaf;
        if (!leaf) continue;
        bindTriad(leaf, &PawWoundGame::onCleanLeavesTouchAble, &PawWoundGame::onCleanLeavesWillMoveTo,
                  &PawWoundGame::onClieanLeavesTouchEnded);
        // Leaves cannot be picked until the bin has arrived; the callback in runStep enables them.
        leaf->setEnabled(false, true);
        leaf->saveCurrentScale();
        leaf->noClickMoveEffect();
        // The tag is the index into _leaves, which the release handler uses to clear the entry
        // once the leaf has landed.
        leaf->setTag(n - 1);
    }

    _trashLid = layoutChild<QXSprite>(_trash, "trash_back");
    if (_trashLid) {
        bindTriad(_trashLid, &PawWoundGame::ontrashBackTouchAble, &PawWoundGame::ontrashBackWillMoverTo,
                  &PawWoundGame::ontrashBackTouchEdned);
        _trashLid->noClickMoveEffect();
        _trashLid->setEnabled(false, true);
    }

    _thornHolder = layoutChild<Node>(_animalLayer, "pos_spike");
    // Unlike the leaves, the thorns are not disabled here. The step test in
    // onPullOutThornTouchAble turns away presses made during the zoom.
    for (int n = 1; n <= kThorns; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        QXLayer* thorn = layoutChild<QXLayer>(_thornHolder, numbered("layer_spike0%d", n));
        _thorns[i] = thorn;
        _thornSkeletons[i] = layoutChild<QXSkeletonAnimation>(thorn, numbered("spike0%d", n));
        if (_thornSkeletons[i]) _thornSkeletons[i]->playAnimation("aniIdle", true, 0);
        _swellings[i] = layoutChild<QXSprite>(_thornHolder, numbered("swell0%d", n));
        if (!thorn) continue;
        thorn->saveCurrentScale();
        bindTriad(thorn, &PawWoundGame::onPullOutThornTouchAble, &PawWoundGame::onPullOutThornWillMoveTo,
                  &PawWoundGame::onPullOutThornTouchEnded);
        thorn->noClickMoveEffect();
        // A thorn let go before it comes loose returns to this place.
        _thornStartPos[i] = thorn->getPosition();
        thorn->setTag(n - 1);
        thorn->setVisible(true);
        if (_swellings[i]) _swellings[i]->setVisible(true);
    }
}

// Hangs each sprite on a bone so that it moves with the paw. A swelling shares its thorn's bone,
// and the three sprites of a wound point share one, so they stay aligned. A bound node follows its
// bone, which is why the grab handlers unbind an item before it is dragged away.
void PawWoundGame::bindNodesToAni() {
    const PawWoundNames& n = names();
    for (size_t i = 0; i < kThorns; ++i) {
        bindSpriteToBone(_thorns[i], n.thornBones[i]);
        bindSpriteToBone(_swellings[i], n.thornBones[i]);
    }
    for (size_t i = 0; i < kLeaves; ++i) bindSpriteToBone(_leaves[i], n.leafBones[i]);
    for (size_t i = 0; i < kWounds; ++i) {
        bindSpriteToBone(_wounds[i], n.woundBones[i]);
        bindSpriteToBone(_healedSkins[i], n.woundBones[i]);
        bindSpriteToBone(_woundPlasters[i], n.woundBones[i]);
    }
}

// initLeaves has left _step at the zoom, so this enters the zoom step. The update is started as
// well, because the thorns twitch from the beginning.
void PawWoundGame::startFirstStep() {
    nextStep();
    scheduleUpdate();
}

// Brings the animal back to a loop after a one-time reaction. The leaf reactions are started as
// loops on track 4, but the first completed pass arrives here and clears them, so they are seen
// once. After the happy jump the happy idle follows instead of the normal one.
void PawWoundGame::onAnimalTrackComplete(int track) {
    if (!_animalSkeleton) return;
    if (track == kReactionTrack || track == kHurtTrack) {
        _animalSkeleton->clearTracks();
        _animalSkeleton->playAnimation("aniIdle", true, kIdleTrack);
    } else if (track == kHappyTrack) {
        _animalSkeleton->clearTracks();
        _animalSkeleton->playAnimation("aniHappyidle", true, kIdleTrack);
    }
}

// ================================================================ step machine and update

void PawWoundGame::runStep(int step) {
    switch (step) {
        case kZoomStep:
            zoomToPlay(kClearStep);
            break;
        case kClearStep: {
            // The lid and the leaves are enabled only in the callback, once the bin has come up,
            // so no leaf can be thrown at a bin still below the screen.
            if (!_trash) return;
            const Vec2 at = _trash->getPosition();
            moveInItem(_trash, at, Vec2(at.x, _visibleRect.getMinY() + kTrashInOffset), kMoveDelay, kMoveDuration,
                       [this] {
                           enable(_trashLid, true);
                           for (Node* leaf : _leaves) enable(leaf, true);
                       },
                       0);
            break;
        }
        case kSprayStep:
            startSpray();
            break;
        case kPlasterStep:
            startPlasters();
            break;
        default:
            break;
    }
}

// Runs for each frame while the update is scheduled. In the spray step that is while the bottle is
// held, since its touch handlers switch the update on and off.
void PawWoundGame::updateStep(float dt) {
    twitchThorns();
    if (_step == kSprayStep) sprayFrame(dt);
}

void PawWoundGame::twitchThorns() {
    if (_twitchStopped) return;
    // Counted in running frames: the count rests while the update is off (a thorn in the hand).
    if (++_twitchFrames < kTwitchFrames) return;
    QXSkeletonAnimation* thorn = _thornSkeletons[static_cast<size_t>(QXUtils::randomInt(kThorns))];
    if (thorn) {
        thorn->clearTracks();
        thorn->playAnimation("aniAction", false, 0);
    }
    // The count starts again even when the drawn slot holds no skeleton, so an empty slot costs
    // one twitch and not a new draw in each frame.
    _twitchFrames = 0;
}

// Returns the index of a point whose _woundDone is still false, or -1 when none is left. Callers
// have to test for -1 before using it as an index.
int PawWoundGame::pickOpenWound() const {
    // One draw among the points still open: bounded, and never a done point.
    std::vector<int> open;
    for (int i = 0; i < kWounds; ++i)
        if (!_woundDone[static_cast<size_t>(i)]) open.push_back(i);
    if (open.empty()) return -1;
    return open[static_cast<size_t>(QXUtils::randomInt(static_cast<int>(open.size())))];
}

// Points the hint at a random open point, or takes it away when none is left. The spray step aims
// at the wound sprite, the plaster step at the marker, because the wounds are hidden by then.
void PawWoundGame::playButtonArrowTip(float startDelay) {
    const int target = pickOpenWound();
    if (target < 0) {
        stopButtonArrowTip();
        return;
    }
    _arrowTarget = target;
    Node* node = _step == kSprayStep ? static_cast<Node*>(_wounds[static_cast<size_t>(target)])
                                     : static_cast<Node*>(_woundPlasters[static_cast<size_t>(target)]);
    showTipArrow(node, kArrowOffset, kArrowRotation, startDelay);
}

// Stops at zero, so an extra release cannot make the count negative and keep landingCheck from
// ever seeing zero.
void PawWoundGame::decrementHeld() {
    if (_heldCount > 0) --_heldCount;
}

// ================================================================ step 1: leaves, thorns, bin

bool PawWoundGame::lidOpen() const { return _trashFrontOpen && _trashFrontOpen->isVisible(); }

// Which of the two front sprites is visible is the lid's whole state; lidOpen reads it back, so
// the two must always be switched together.
void PawWoundGame::setLid(bool open) {
    if (_trashFront) _trashFront->setVisible(!open);
    if (_trashFrontOpen) _trashFrontOpen->setVisible(open);
}

// Does nothing when the lid is already up, so a thorn drag can call it on each move without
// repeating the sound.
void PawWoundGame::openLidWithSound() {
    if (lidOpen()) return;
    Common::sound.play("Common:trashOpen");
    setLid(true);
}

// Puts a clone of the item at the top of the scene and lets it follow the item, which is itself
// hidden. The item stays the node being dragged, while the player sees the clone above all layers.
// The clone is kept in the item's user reference, and dropCopy has to take it out again.
void PawWoundGame::holdCopy(Node* item) {
    QXBase* base = qx(item);
    if (!base || !_sceneJson) return;
    QXBase* copy = base->cloneToNode(_sceneJson, kHeldCopyZOrder, false, true);
    if (copy) {
        copy->followNode(item, Vec2::ZERO, true, true);
        base->setUserRef(copy->nodeInstance());
    }
    item->setVisible(false);
}

void PawWoundGame::dropCopy(Node* item) {
    QXBase* base = qx(item);
    if (!base) return;
    // This reference keeps the copy alive after releaseHeldCopy lets go of it, so that it can
    // still be removed from its parent.
    RefPtr<Node> copy(static_cast<Node*>(base->getUserRef()));
    releaseHeldCopy(item);
    if (copy) copy->removeFromParent();
}

// Takes a leaf off the paw: it is copied, enlarged, unbound from its bone and sent to the finger,
// and the lid opens. _heldCount goes up here and comes down only when the leaf has landed, so the
// bin counts as busy for the whole flight.
bool PawWoundGame::onCleanLeavesTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != kClearStep) return false;
    auto* leaf = dynamic_cast<QXSprite*>(node);
    if (!leaf) return false;
    holdCopy(leaf);
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    Common::sound.play(kLeafGrabSound);
    ++_heldCount;
    leaf->setLocalZOrder(kRaisedZOrder);
    // A leaf is picked once. Disabling it now prevents a second press during the drag or the
    // flight.
    leaf->setEnabled(false, true);
    scaleToSaved(leaf, kLeafGrabScale);
    openLidWithSound();
    if (_animalSkeleton) _animalSkeleton->removeBindNode(leaf);
    // A raised leaf is still drawn within its holder, so for an animal with this flag the holder
    // is raised too. The release handler restores the order for both animals.
    if (names().raiseLeavesWhileHeld && _leafHolder) _leafHolder->setLocalZOrder(kRaisedZOrder);
    leaf->runAction(engine::MoveTo::create(0.1f, fingerInParent(leaf, event)));
    return true;
}

bool PawWoundGame::onCleanLeavesWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    return true;
}

void PawWoundGame::onClieanLeavesTouchEnded(Node* node, QXTouchEvent*) {
    auto* leaf = dynamic_cast<QXSprite*>(node);
    if (!leaf) return;
    // The draw runs from 1 to 10: 1 to 3 bring no reaction, 4 to 6 play aniHurt02, and 7 to 10
    // play the voice with aniAction. A reaction still running on track 4 is left alone.
    const int reaction = QXUtils::randomInt(10) + 1;
    if (_animalSkeleton && reaction >= 4 && _animalSkeleton->isSkeletonAniCompleted(kReactionTrack)) {
        if (reaction <= 6) {
            _animalSkeleton->stopActionByTag(kFollowActionTag);
            _animalSkeleton->clearTracks();
            _animalSkeleton->playAnimation("aniHurt02", true, kReactionTrack);
        } else {
            _animalSkeleton->clearTracks();
            Common::sound.play(names().leafVoice);
            _animalSkeleton->playAnimation("aniAction", true, kReactionTrack);
        }
    }
    // The leaf itself is shown again before its copy goes, since from here on it is the real node
    // that flies.
    leaf->setVisible(true);
    dropCopy(leaf);
    leaf->setEnabled(false, true);
    if (QXBase* holder = qx(_leafHolder)) holder->restoreSavedZOrder();
    endEyeFollow();
    Common::sound.stop("Common:itemGrab");
    const auto index = static_cast<size_t>(leaf->getTag());
    // A leaf is never put back: wherever it is let go, it flies into the bin and is gone.
    throwIntoBin(leaf, true, [this, index] {
        if (index < _leaves.size()) _leaves[index] = nullptr;
    });
}

void PawWoundGame::throwIntoBin(Node* item, bool removeOnLanding, Callback landed) {
    Node* front = _trash ? _trash->getChildByName("trash_front") : nullptr;
    if (!item || !front) return;
    // The lid cannot be tapped shut while something is in the air; landingCheck enables it again.
    enable(_trashLid, false);
    GameUtils::layerChange(item, _trash, 0);
    item->setLocalZOrder(kFlyingZOrder);
    // The delayed calls hold this reference, so the item cannot be freed before its flight has
    // ended.
    RefPtr<Node> held(item);
    // 0.4 s is half the flight, the top of the jump: the item rises in front of the bin and comes
    // down behind its front.
    runActionDelay(0.4f, [held] { held->setLocalZOrder(kLandedZOrder); });
    front->setLocalZOrder(kBinFrontZOrder);
    const float height = calcTrashDropHeight(item->getPosition(), front->getPosition());
    runActionDelay(kFlightTime, [] { Common::sound.play("Common:trashDrop"); });
    // Items are counted when thrown, not when landed. The total can therefore be reached with the
    // last item still flying, which is why landingCheck looks at _heldCount first.
    if (++_trashedCount > kItemsToBin - 1) enable(_trash, false);
    if (QXBase* base = qx(item)) base->restoreSavedScale(0);
    // Leaves are the items removed on landing, so the same flag also tells landingCheck which kind
    // came last.
    const bool byThorn = !removeOnLanding;
    item->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::RotateBy::create(kFlightTime, 360),
                              engine::JumpTo::create(kFlightTime, front->getPosition(), height, 1)),
        call([this, held, removeOnLanding, byThorn, landed = std::move(landed)] {
            if (landed) landed();
            decrementHeld();
            runActionDelay(kLandingCheckDelay, [this, byThorn] { landingCheck(byThorn); });
            if (removeOnLanding) held->removeFromParent();
            else held->setVisible(false);
        })));
}

// Closes the bin once nothing is held or flying, and ends the clearing step when all items have
// been thrown. With one item landed and another still in the hand, the count is 1 and the lid
// stays up; the later landing makes the check again.
void PawWoundGame::landingCheck(bool byThorn) {
    if (_heldCount != 0) return;
    enable(_trashLid, true);
    if (lidOpen()) {
        Common::sound.play("Common:trashClose");
        setLid(false);
    }
    // Two landings close together both reach here with the last item in: the step ends once.
    if (_trashedCount != kItemsToBin || _clearingDone) return;
    _clearingDone = true;
    praise("particle_body");
    enable(_trashLid, false);
    if (byThorn) {
        _twitchStopped = true;
        unscheduleUpdate();
    } else {
        Common::sound.play("Common:trashClose");
    }
    // The nested delays add up to 0.7 + 0 + 0.3 = 1.0 s, which leaves time for the praise before
    // the bin starts to leave. The step changes only when the bin is out.
    runActionDelay(0.7f, [this] {
        runActionDelay(0, [this] {
            runActionDelay(0.3f, [this] {
                if (!_trash) return;
                const Vec2 at = _trash->getPosition();
                moveOutItem(_trash, at, Vec2(at.x, _visibleRect.getMinY() - kTrashOutOffset), kMoveDelay,
                            kMoveDuration, [this] {
                                _step = kSprayStep;
                                nextStep();
                            },
                            0);
            });
        });
    });
}

// For a thorn released without coming loose: nothing flies then, so no landingCheck would follow
// to close the lid.
void PawWoundGame::closeLidIfFree() {
    if (_heldCount == 0 && lidOpen()) {
        Common::sound.play("Common:trashClose");
        setLid(false);
    }
}

// Starts a pull. The thorn stays on its bone for now and is only stretched;
// onPullOutThornWillMoveTo decides when it comes loose. The update stops so that no twitch plays
// during the pull.
bool PawWoundGame::onPullOutThornTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != kClearStep) return false;
    QXBase* thorn = qx(node);
    if (!thorn) return false;
    unscheduleUpdate();
    setEyeFollowPos(event);
    Common::sound.play("Common:itemGrab");
    // The stretch is measured from one move to the next, so the first move needs the press as its
    // starting point.
    _lastThornTouch = event->touch->getLocation();
    openLidWithSound();
    // Both start together; the second is applied last each frame, so it sets the visible scale.
    node->runAction(engine::ScaleTo::create(0.1f, thorn->getSavedScaleX() + 0.1f));
    node->runAction(engine::ScaleTo::create(0.1f, thorn->getSavedScaleY() + 0.05f));
    ++_heldCount;
    return true;
}

// Stretches the thorn with each upward move until its vertical scale passes kThornPopScale, then
// pulls it loose. At that moment it is unbound, copied, brought to the finger and back to its
// saved scale, and its swelling fades.
bool PawWoundGame::onPullOutThornWillMoveTo(Node* node, QXTouchEvent* event) {
    setEyeFollowPos(event);
    const Vec2 finger = event->touch->getLocation();
    QXBase* thorn = qx(node);
    if (!thorn) return false;
    if (node->getScaleY() > kThornPopScale) {
        // The thorn is loose but its scale is still shrinking back. Without this test the next
        // move would pull it out a second time.
        if (_thornPopped) return true;
        const auto i = static_cast<size_t>(node->getTag());
        thorn->setEnabled(false, true);
        // A second count for the same thorn: the press made it 1, this makes it 2, the release
        // brings it to 1 and the landing to 0. The bin therefore stays busy between release and
        // landing.
        ++_heldCount;
        if (_animalSkeleton) _animalSkeleton->removeBindNode(node);
        node->stopActionByTag(kFollowActionTag);
        Common::sound.play(kThornPopSound);
        // From here on the thorn is scaled and turned about its middle, which suits the full turn
        // of its flight to the bin.
        QXUtils::setNodeAnchorPoint2(node, Vec2(0.5f, 0.5f));
        const Vec2 target = node->getParent() ? node->getParent()->convertToNodeSpace(finger) : finger;
        node->runAction(engine::MoveTo::create(0.1f, target));
        node->runAction(engine::EaseSineOut::create(
            engine::ScaleTo::create(0.2f, thorn->getSavedScaleX(), thorn->getSavedScaleY())));
        // The wait puts the cry's animation after the clearTracks further down, which would
        // otherwise wipe it out at once.
        runActionDelay(0.2f, [this] {
            if (_animalSkeleton) _animalSkeleton->playAnimation("aniHurt01", false, kHurtTrack);
        });
        holdCopy(node);
        _thornPopped = true;
        if (i < _swellings.size() && _swellings[i])
            _swellings[i]->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::Hide::create()));
        if (_animalSkeleton) _animalSkeleton->clearTracks();
        Common::sound.play(names().hurtVoice);
        return false;
    }
    // Downward moves do not stretch the thorn, nor do they undo what was gained; they only move
    // the reference point. Short repeated pulls therefore add up.
    if (finger.y > _lastThornTouch.y) {
        const float d = finger.distance(_lastThornTouch);
        node->setScaleX(node->getScaleX() + d * kStretchX);
        node->setScaleY(node->getScaleY() + d * kStretchY);
        openLidWithSound();
    }
    _lastThornTouch = finger;
    return true;
}

// Ends a pull either way: a thorn still fast goes back to its place and scale, a loose one is
// thrown into the bin. The update that the press stopped is started again before this is decided.
void PawWoundGame::onPullOutThornTouchEnded(Node* node, QXTouchEvent*) {
    decrementHeld();
    endEyeFollow();
    Common::sound.stop("Common:itemGrab");
    _twitchStopped = false;
    scheduleUpdate();
    QXBase* thorn = qx(node);
    if (!thorn) return;
    if (!_thornPopped) {
        // The check waits, so another item grabbed in the meantime raises the count and keeps the
        // lid open.
        runActionDelay(kLandingCheckDelay, [this] { closeLidIfFree(); });
        scaleToSaved(node, 1);
        const auto i = static_cast<size_t>(node->getTag());
        Interaction::move(node, 0, i < _thornStartPos.size() ? _thornStartPos[i] : node->getPosition(), 0, 0.1f,
                          Vec2::ZERO, 2, nullptr, call([] {}));
        return;
    }
    // The flag is shared by all the thorns, so it has to be cleared before the next one is pulled.
    _thornPopped = false;
    node->setVisible(true);
    thorn->setEnabled(false, true);
    dropCopy(node);
    throwIntoBin(node, false, nullptr);
}

// The lid is a tap target. A press counts as a tap until dragOut reports that the finger has left.
bool PawWoundGame::ontrashBackTouchAble(Node*, QXTouchEvent*) {
    if (_step != kClearStep) return false;
    _lidTapValid = true;
    return true;
}

bool PawWoundGame::ontrashBackWillMoverTo(Node* node, QXTouchEvent* event) {
    if (dragOut(event)) {
        // Cleared before the touch is ended, so the end handler already finds the tap cancelled
        // and leaves the lid as it is.
        _lidTapValid = false;
        if (QXBase* base = qx(node)) base->endThisTouch(event->touch);
    }
    return false;
}

void PawWoundGame::ontrashBackTouchEdned(Node* node, QXTouchEvent*) {
    node->stopActionByTag(kFollowActionTag);
    if (!_lidTapValid) return;
    if (lidOpen()) setLid(false);
    else openLidWithSound();
}

// ================================================================ step 2: spray

SpraySettings PawWoundGame::spraySettings() const { return {kSprayLoopSound, kPuffImage, nullptr, PuffEase::Sine}; }

// The update is off until the bottle is grabbed, since the frame work of this step belongs to a
// bottle in the hand.
void PawWoundGame::startSpray() {
    playButtonArrowTip(3.0f);
    unscheduleUpdate();
    bringToolOnPlate(_sprayBottle);
}

// A wound counts as sprayed at opacity 239 or less. Contact sets it to 100 at once, so it counts
// in the same call, before its fade has finished; a wound at 255 does not. Missing sprites count
// as done, so they cannot block the step.
bool PawWoundGame::allSprayed() const {
    return std::all_of(_wounds.begin(), _wounds.end(), [](QXSprite* w) { return !w || w->getOpacity() <= 239; });
}

// Refuses the bottle until its tag is back at 0, so it cannot be caught while it fades out or
// returns to the plate.
bool PawWoundGame::onSprayTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kSprayStep || !_sprayBottle || _sprayBottle->getTag() != 0) return false;
    _sprayBottle->setTag(1);
    scheduleUpdate();
    grabTool(_sprayBottle, event, kBottleZOrder, 1.1f);
    return true;
}

bool PawWoundGame::onSprayWillMoverTo(Node*, QXTouchEvent* event) {
    if (_step != kSprayStep || !_sprayBottle) return false;
    setEyeFollowPos(event);
    // The probe at its own size, although the bottle is enlarged.
    const Size probe(1 / _sprayBottle->getScaleX(), 1 / _sprayBottle->getScaleY());
    // One move can touch several wounds, and each of them is healed; _lastSprayedWound then keeps
    // the highest index among them.
    for (int i = 0; i < kWounds; ++i) {
        QXSprite* wound = _wounds[static_cast<size_t>(i)];
        QXSprite* healed = _healedSkins[static_cast<size_t>(i)];
        if (!wound || !_touchNode || !GameUtils::isNodeIntersectOtherNode(_touchNode, wound, probe, Size(1, 1))) continue;
        wound->setOpacity(100);
        // A hidden wound stays hidden if the spray passes again: setOpacity changes its opacity,
        // but nothing here makes it visible.
        wound->runAction(engine::Sequence::create(engine::FadeOut::create(0.1f), engine::Hide::create()));
        if (healed) healed->runAction(engine::FadeIn::create(0.1f));
        _lastSprayedWound = i;
        // The spray may rest on a wound for many moves; the cry starts again only after the last
        // one has finished.
        if (_animalSkeleton && _animalSkeleton->isSkeletonAniCompleted(kHurtTrack)) {
            Common::sound.play(names().hurtVoice);
            _animalSkeleton->playAnimation("aniHurt01", false, kHurtTrack);
        }
    }
    _allSprayed = allSprayed();
    // Praised at the moment the last wound is reached, with the bottle still in the hand. The flag
    // keeps later moves from praising again; the step itself ends on release.
    if (_allSprayed && !_sprayPraised) {
        Common::sound.play("Effect:vary");
        restartParticle(_bodyParticle);
        Common::sound.play("Narrator:girl");
        stopButtonArrowTip();
        _sprayPraised = true;
    }
    return true;
}

// Makes the spray work while the bottle's probe touches the animal or the wound sprayed last.
// Without contact, sound and smoke stop and the moving part returns. With contact, time is
// gathered, and each full interval gives one puff.
void PawWoundGame::sprayFrame(float dt) {
    if (!_touchNode) return;
    Node* last = _wounds[static_cast<size_t>(_lastSprayedWound)];
    const bool contact = (_animalArea && GameUtils::isNodeIntersectOtherNode(_touchNode, _animalArea)) ||
                         (last && GameUtils::isNodeIntersectOtherNode(_touchNode, last));
    QXBase* back = qx(_sprayBack);
    if (!contact) {
        Common::sound.stop(kSprayLoopSound);
        if (_spraySmoke) _spraySmoke->setVisible(false);
        if (back) back->restoreSavedPosition(0);
        return;
    }
    _sprayTime += dt;
    if (_sprayTime < kSprayPuffInterval) return;
    stopButtonArrowTip();
    if (!Common::sound.isPlaying(kSprayLoopSound)) Common::sound.play(kSprayLoopSound);
    if (_spraySmoke) _spraySmoke->setVisible(true);
    if (back) _sprayBack->setPosition(back->getSavedPosition() - Vec2(0, kSprayBackDrop));
    // Subtracting the interval instead of setting zero carries the rest into the next puff, so
    // uneven frames do not slow the rhythm.
    _sprayTime -= kSprayPuffInterval;
    makeSprayPuff();
}

// Notes which wounds are healed, so the hint aims at the others, and fades the bottle out. If
// wounds remain, the bottle comes back for another turn; otherwise the plate leaves and the
// plasters follow.
void PawWoundGame::onSprayTouchEnded(Node*, QXTouchEvent*) {
    if (!_sprayBottle) return;
    for (size_t i = 0; i < kWounds; ++i)
        if (_wounds[i] && _wounds[i]->getOpacity() <= kSprayedOpacity) _woundDone[i] = true;
    endEyeFollow();
    Common::sound.stop(kSprayLoopSound);
    Common::sound.stop("Common:itemGrab");
    QXLayer* bottle = _sprayBottle;
    bottle->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::Hide::create(),
                                               call([bottle] { bottle->restoreSavedZOrder(); })));
    // The puffs depend on the update, so stopping it here ends them with the release.
    unscheduleUpdate();
    if (_spraySmoke) _spraySmoke->setVisible(false);
    _allSprayed = allSprayed();
    if (!_allSprayed) {
        playButtonArrowTip(0);
        // The 0.3 s matches the fade-out, so the bottle is shrunk and moved home unseen before it
        // pops in again.
        runActionDelay(0.3f, [this, bottle] {
            scaleToSaved(bottle, 1);
            Interaction::move(bottle, 0, bottle->getSavedPosition(), 0, 0.1f, Vec2::ZERO, 2, nullptr, call([this, bottle] {
                Common::sound.play("Common:popIn");
                Interaction::show(bottle, 3, 0, 1.0f, 0.3f, nullptr, nullptr);
                // The lock opens half a second after the bottle starts to reappear, when its 0.3 s
                // entrance is over.
                runActionDelay(0.5f, [bottle] { bottle->setTag(0); });
            }));
        });
        return;
    }
    // On this path the tag also stays at 1, so the bottle cannot be grabbed while the step closes.
    bottle->setEnabled(false, true);
    runActionDelay(0.3f, [bottle] {
        scaleToSaved(bottle, 1);
        Interaction::move(bottle, 0, bottle->getSavedPosition(), 0, 0.1f, Vec2::ZERO, 2, nullptr, call([] {}));
    });
    // One second leaves room for the 0.3 s fade and the way home before the plate is moved.
    runActionDelay(1.0f, [this] {
        plateOut([this] {
            _step = kPlasterStep;
            nextStep();
        });
    });
}

// ================================================================ step 3: plasters and designs

void PawWoundGame::startPlasters() {
    // _woundDone is used a second time: in the spray step it meant healed, from here on it means
    // covered by a plaster.
    _woundDone.fill(false);
    if (_plaster) {
        _plaster->setEnabled(false, true);
        // The resting place of the plaster is 20 above its saved position; each later return to
        // the box ends at the same height.
        _plaster->setPosition(_plaster->getSavedPosition() + kPlasterRaise);
    }
    if (_plasterBox) _plasterBox->setVisible(true);
    if (_sprayBottle) _sprayBottle->setVisible(false);
    runActionDelay(0.3f, [this] {
        plateIn([this] {
            enable(_plaster, true);
            playButtonArrowTip(3.0f);
        });
    });
}

// _plasterBusy is set on the grab and cleared only when the plaster is back in the box, after a
// miss or after a chosen design. Until then no new grab is accepted.
bool PawWoundGame::onWoundplastTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kPlasterStep || _plasterBusy || !_plaster || !_plasterBoxType) return false;
    setEyeFollowPos(event);
    _plasterBusy = true;
    Common::sound.play(kPlasterGrabSound);
    _plaster->setLocalZOrder(kPlasterHeldZOrder);
    // With a saved box scale of 1 this gives (1 - 0.2) x 1.1 = 0.88.
    const float scale = (_plasterBoxType->getSavedScale() - 0.2f) * 1.1f;
    _plaster->runAction(engine::ScaleTo::create(0.1f, scale));
    moveToFinger(_plaster, event);
    // The copy is made on the first move, not on the press, so a press without a move leaves no
    // copy to clean up.
    _plasterClonePending = true;
    return true;
}

bool PawWoundGame::onWoundplastWillMoverTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    if (!_plaster) return false;
    if (_plasterClonePending) {
        holdCopy(_plaster);
        _plasterClonePending = false;
    }
    // Only a tenth of the plaster's own size about its centre has to lie on the healed skin.
    const Size centre(kPlasterCentre / _plaster->getScaleX(), kPlasterCentre / _plaster->getScaleY());
    // _plasterTarget keeps the last point touched even after the plaster has moved on, so the
    // release also has to look at _plasterOverWound. Dragged over point 2 and off again, the
    // target is still 2, but its flag is false and the release is a miss.
    for (int i = 0; i < kWounds; ++i) {
        QXSprite* healed = _healedSkins[static_cast<size_t>(i)];
        const bool over = healed && GameUtils::isNodeIntersectOtherNode(_plaster, healed, centre, Size(1, 1));
        _plasterOverWound[static_cast<size_t>(i)] = over;
        if (over) _plasterTarget = i;
    }
    return true;
}

// A hit needs the plaster over the target and a marker there that is still hidden. A visible
// marker means the point already has its plaster, so the drop counts as a miss.
void PawWoundGame::onWoundplastTouchEdned(Node*, QXTouchEvent*) {
    endEyeFollow();
    Common::sound.stop("Common:itemGrab");
    const auto t = static_cast<size_t>(_plasterTarget);
    if (!_plasterOverWound[t] || !_woundPlasters[t] || _woundPlasters[t]->isVisible()) plasterMiss();
    else plasterHit(_plasterTarget);
}

// Fades out the copy and the plaster, then sends the plaster back to the box. It is free again
// about 1.2 s after the release: 0.5 s here, 0.2 s of waiting and 0.5 s of rising in
// plasterBackInBox.
void PawWoundGame::plasterMiss() {
    QXSprite* plaster = _plaster;
    if (!plaster) return;
    if (auto* copy = static_cast<Node*>(plaster->getUserRef()))
        copy->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::Hide::create()));
    // The copy is removed after its 0.2 s fade has ended. The plaster may be made visible here
    // because its opacity is already 0.
    runActionDelay(0.5f, [this, plaster] {
        if (_plasterBox) _plasterBox->restoreSavedZOrder();
        plaster->setVisible(true);
        dropCopy(plaster);
    });
    plaster->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::Hide::create(), call([plaster] {
        plaster->restoreSavedZOrder();
        plaster->setOpacity(0);
    })));
    runActionDelay(0.5f, [this] { plasterBackInBox(true); });
}

// Returns the plaster to the box with its saved values. With comeBack it then rises into view and
// frees itself; without it, it stays transparent and the caller decides whether it appears again.
void PawWoundGame::plasterBackInBox(bool comeBack) {
    QXSprite* plaster = _plaster;
    if (!plaster || !_plasterBoxType) return;
    // The parent has to change first: the saved position and scale were taken inside the box and
    // mean something else under the wound layer.
    GameUtils::layerChange(plaster, _plasterBoxType, 0);
    plaster->restoreSavedScale(0);
    plaster->restoreSavedPosition(0);
    plaster->restoreSavedRotation(0);
    if (!comeBack) {
        plaster->restoreSavedZOrder();
        plaster->setOpacity(0);
        return;
    }
    // Back from a miss: the sound first, then it rises into its place and is free again.
    runActionDelay(0.1f, [] { Common::sound.play(kPlasterBackSound); });
    runActionDelay(0.2f, [this, plaster] {
        plaster->runAction(engine::Spawn::create(
            engine::EaseBackOut::create(engine::MoveTo::create(0.5f, plaster->getSavedPosition() + kPlasterRaise)),
            engine::Show::create(), engine::FadeIn::create(0.5f)));
        runActionDelay(0.5f, [this] { _plasterBusy = false; });
    });
}

// Sticks the plaster on a point: it moves into the wound layer, shrinks from double size to the
// marker's place and scale, and the design frame opens. The marker then takes over, so the one
// plaster can be used again.
void PawWoundGame::plasterHit(int target) {
    const auto t = static_cast<size_t>(target);
    QXSprite* plaster = _plaster;
    QXSprite* marker = _woundPlasters[t];
    QXSprite* healed = _healedSkins[t];
    if (!plaster || !marker || !healed || !_woundLayer) return;
    if (_plasterBox) _plasterBox->restoreSavedZOrder();
    plaster->setVisible(true);
    dropCopy(plaster);
    GameUtils::layerChange(plaster, _woundLayer, 0);
    plaster->setScale(plaster->getSavedScaleX() * 2, plaster->getSavedScaleY() * 2);
    // Bound after the change of parent, since the offset is measured there.
    // onChooseWoundTouchEdned undoes the binding before the plaster goes back.
    bindWhereItIs(_animalSkeleton, plaster, names().woundBones[t]);
    plaster->setLocalZOrder(kRaisedZOrder);
    stopButtonArrowTip();
    // Set before the hint is next started, so the arrow no longer picks this point.
    _woundDone[t] = true;
    plaster->runAction(engine::Spawn::create(
        {engine::EaseQuinticActionOut::create(engine::MoveTo::create(0.5f, healed->getPosition())),
         engine::EaseQuinticActionOut::create(engine::RotateBy::create(0.5f, marker->getRotation())),
         engine::EaseQuinticActionOut::create(engine::ScaleTo::create(0.5f, marker->getScaleX(), marker->getScaleY())),
         call([this, plaster, marker] {
             Common::sound.play(kPlasterStickSound);
             runActionDelay(0.3f, [this, plaster, marker] {
                 Common::sound.play(names().landedSound);
                 fadeInItem(_diyFrame, 0.3f, 0.5f,
                            [this, plaster, marker] {
                                enable(_diyFrame, true);
                                // The swap happens in one callback, so the point is never seen
                                // bare. The count rises here too, before a design can be chosen,
                                // and the choice handler relies on it to know whether this was the
                                // last plaster.
                                plaster->setOpacity(0);
                                marker->setVisible(true);
                                ++_plastersStuck;
                            },
                            0);
             });
         })}));
    // The plaster has left the finger; a leftover true would describe the previous drag.
    _plasterOverWound[t] = false;
}

// _choiceBusy keeps a second design from being pressed until the cooldown after the release has
// run out.
bool PawWoundGame::onChooseWoundTouchAble(Node* node, QXTouchEvent*) {
    if (_step != kPlasterStep || _choiceBusy) return false;
    _choiceBusy = true;
    Common::sound.play("Common:itemGrab");
    _choicePressed = true;
    scaleToSaved(node, kDesignPressScale);
    return true;
}

bool PawWoundGame::onChooseWoundWillMoverTo(Node* node, QXTouchEvent* event) {
    if (dragOut(event)) {
        // Cleared before the touch is ended, so the end handler only puts the scale back and
        // chooses nothing.
        _choicePressed = false;
        if (QXBase* base = qx(node)) base->endThisTouch(event->touch);
    }
    return false;
}

// Puts the chosen design on the marker, stores all choices and closes the frame. Once the frame is
// gone, the plaster returns to the box for the next point, or the happy end follows. The scale and
// the cooldown come first because a cancelled press needs them too.
void PawWoundGame::onChooseWoundTouchEdned(Node* node, QXTouchEvent*) {
    scaleToSaved(node, 1);
    runActionDelay(kChoiceCooldown, [this] { _choiceBusy = false; });
    if (!_choicePressed) return;
    // The sprite bangdi03 has tag 2: 2 is stored and image number 3 is loaded.
    const int design = node->getTag();
    const auto t = static_cast<size_t>(_plasterTarget);
    if (QXSprite* marker = _woundPlasters[t]) marker->loadSpriteTexture(numbered(kDesignImage, design + 1), false, true);
    _plasterChoices[t] = design;
    (GameSaveData::getInstance()->*names().storeRecord)(_plasterChoices);
    // The plaster has to be off its bone before it returns to the box, or the skeleton would go on
    // placing it on the paw.
    if (_animalSkeleton && _plaster) _animalSkeleton->removeBindNode(_plaster);
    Common::sound.play("Common:close");
    fadeOutItem(_diyFrame, 0, 0.5f,
                [this, t] {
                    runActionDelay(0.2f, [this, t] {
                        Common::sound.play("Effect:correct");
                        restartParticle(_plasterParticles[t]);
                    });
                    // With four plasters stuck there is another round; with the fifth the test
                    // fails and the end follows.
                    const bool more = _plastersStuck <= 4;
                    if (more) playButtonArrowTip(3.0f);
                    // Goes back transparent while the frame's particle plays; the rise into view
                    // comes half a second later.
                    plasterBackInBox(false);
                    if (!more || !_plaster) return;
                    QXSprite* plaster = _plaster;
                    runActionDelay(0.5f, [this, plaster] {
                        plaster->runAction(engine::Spawn::create(
                            engine::EaseBackOut::create(
                                engine::MoveTo::create(0.5f, plaster->getSavedPosition() + kPlasterRaise)),
                            engine::FadeIn::create(0.5f)));
                        runActionDelay(0.1f, [] { Common::sound.play(kPlasterBackSound); });
                        runActionDelay(0.5f, [this] { _plasterBusy = false; });
                    });
                },
                0);
    // _plasterBusy also stays true after the last plaster, because the code that clears it is left
    // out in that case. The 2 s let the frame fade and the last particle play before the end
    // begins.
    if (_plastersStuck > 4) {
        enable(_plaster, false);
        runActionDelay(2.0f, [this] { happyEnd(); });
    }
}

// Plays the happy jump once; its completion on track 7 brings the happy idle through
// onAnimalTrackComplete. Meanwhile the plate leaves to the right, and popFinish follows 2 s after
// the start, whether or not the jump has ended.
void PawWoundGame::happyEnd() {
    if (_animalSkeleton) _animalSkeleton->clearTracks();
    Common::sound.play(names().happyVoice);
    Common::sound.play("Effect:vary");
    Common::sound.play("Narrator:girl");
    restartParticle(_bodyParticle);
    if (_animalSkeleton) _animalSkeleton->playAnimation("aniHappy", false, kHappyTrack);
    if (_plate) {
        const Vec2 at = _plate->getPosition();
        moveOutItem(_plate, at, Vec2(_visibleRect.getMaxX() + kPlateOffset, at.y), kMoveDelay, kMoveDuration, [] {}, 0);
    }
    runActionDelay(2.0f, [this] { popFinish(); });
}
