/*
 * Runs a poodle care game as a chain of steps: an intro with a flea, clipping the fur, finding the
 * king bug under a magnifier, catching fleas into a jar, spraying lumps away, then the finish
 * popup. runStep starts each step's scene, and touch handlers or the frame update carry it on. The
 * event that completes the intro, the magnifier, the fleas or the spray writes the new _step
 * before its delayed animations end in nextStep, so late touches meet a closed step. The clipping
 * is delegated to _hair. The lumps must be looked up in initTools before bindNodesToAni can attach
 * them to bones.
 */
#include "games/care/P002_1.h"

#include <cmath>
#include <cstdio>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/PLoader.h"
#include "foundation/TZClippingNode.h"
#include "foundation/TipArrowSprite.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {

// Built during static initialisation, so the game number is tied to its creation and preload
// functions before any scene is asked for.
PLoader s_sceneLoader(P002_1::kInfo.gameNumber, &P002_1::createSceneNode, &P002_1::asyncLoadSceneResource);

// With a visible right edge at 1280, the jar waits at x 1480 and stops at x 1140.
constexpr float kJarInset = 140;   // the jar comes in to visible max X - 140
constexpr float kJarParked = 200;  // and waits at visible max X + 200

}  // namespace

Node* P002_1::createSceneNode(void* data) { return createTreatmentScene<P002_1>(data); }

void P002_1::asyncLoadSceneResource() { preloadLayout(kInfo.layoutFile); }

// ===================================================================== creation and entry

void P002_1::initTools() {
    _poodleHurting = false;
    _introSkeleton = _sceneJson->getSubSkeleton("ani_poodleIntro");
    _introSkeleton->stopAllAnimation();
    _introSkeleton->setVisible(false);
    // The listener captures this, and clips on all tracks report here; onAnimalComplete sorts out
    // the one track it cares about.
    _animalSkeleton->setCompleteListener([this](int trackIndex, int) { onAnimalComplete(trackIndex); });
    initShaveStep();
    initMirrorSight();
    initCatchLayer();
    initLump();
    initBug();
    findNode("particle_body")->setVisible(false);
    // The bursts "01" onward are numbered one above the lump index, and updateStep relies on that
    // pairing when it restarts them.
    Node* particles = findNode("layer_particle");
    for (int i = 1; i <= kLumpCount; ++i) particles->getChildByName(numbered("%02d", i))->setVisible(false);
}

void P002_1::startFirstStep() {
    startCoverageCheck();
    nextStep();
}

void P002_1::bindNodesToAni() {
    // The order is the link: entry i carries _lumps[i], so "poddle_lump_01" rides on guadian13.
    // Reordering the table moves lumps to other parts of the body.
    static const char* const kBones[kLumpCount] = {"guadian13", "guadian14", "guadian12", "guadian7",
                                                    "guadian8",  "guadian10", "guadian11"};
    for (int i = 0; i < kLumpCount; ++i) bindSpriteToBone(_lumps[i], kBones[i]);
}

// Keeps track 1 going without a looping clip: each clip that ends there starts the next one,
// chosen by _poodleHurting at that moment. A change of the flag therefore shows only when the
// current clip ends. The chain needs a first clip on track 1, which onBugInJar plays; clips on
// other tracks are ignored.
void P002_1::onAnimalComplete(int trackIndex) {
    if (trackIndex != 1) return;
    if (_poodleHurting) {
        // Half of the winces come with a yelp, and the sound is not started again while it still
        // plays, so quick repeats don't stack up.
        if (engine::rand_0_1() < 0.5f) {
            if (!Common::sound.isPlaying("Poodle:poddle_03")) Common::sound.play("Poodle:poddle_03");
            _animalSkeleton->playAnimation("aniHurt02", false, 1);
        } else {
            _animalSkeleton->playAnimation("aniHurt01", false, 1);
        }
    } else {
        _animalSkeleton->playAnimation("aniIdle02", false, 1);
    }
}

void P002_1::poodleAction() { playSadReaction("Poodle:poddle_01", "aniAction", "aniIdle02"); }

// The flea's layer takes the touches and the jumps, while this child plays the clips and is
// mirrored, so turning the flea never disturbs the layer's own scale.
QXSkeletonAnimation* P002_1::fleaSkeleton(Node* flea) { return flea->getChildByName<QXSkeletonAnimation*>("bugSke"); }

// ===================================================================== the step machine

void P002_1::runStep(int step) {
    switch (step) {
        case 0:
            showBugAni();
            break;
        case 1:
            bringToolOnPlate(_hair.getTool());
            break;
        case 2:
            _magnifier->setVisible(true);
            // The magnifier must not be grabbed while the plate is still sliding in; the plate's
            // callback enables it again.
            _magnifier->setEnabled(false, true);
            showMirrorSight();
            plateIn([this] {
                _magnifier->setEnabled(true, true);
                _bugWant->setVisible(true);
                _bugWant->playAnimation("aniApp", false, 0);
                _bugWant->addAnimation("aniIdle", true, 0);
                // The first hint comes after 3 to 5 seconds, for example 4 s when the random value
                // is 0.5.
                playFindBugTip(2 * engine::rand_0_1() + 3);
            });
            break;
        case 3:
            showCatchLayer();
            break;
        case 4:
            bringToolOnPlate(_sprayBottle, [this] { playButtonArrowTip(3.0f); });
            break;
        case 5:
            runActionDelay(0.5f, [this] { popFinish(); });
            break;
        default:
            break;
    }
}

// ===================================================================== step 0: intro

void P002_1::showBugAni() {
    runActionDelay(0.5f, [this] {
        layerZoomAndMove(findLayer("layer_bg"), findNode("nodePlay"), 0.5f, 0, [this] {
            runActionDelay(0.5f, [this] {
                _introSkeleton->setVisible(true);
                Common::sound.play("P00201:003");
                _introSkeleton->playAnimation("aniBug", false, 0);
                // The delay runs on the intro skeleton, so stopping that node's actions would also
                // cancel the move to step 1.
                _introSkeleton->runActionDelay(1.0f, [this] {
                    poodleAction();
                    _step = 1;
                    nextStep();
                });
            });
        }, true);
    });
}

// ===================================================================== step 1: clipping

void P002_1::initShaveStep() {
    CoverageStepSettings settings = CoverageStepSettings::clipper("poddle_hair", 1, 2, 2.5f, "layerHair", "P00501:002",
                                                                  "P00501:003", "hair_p002_01");
    settings.toolSaves = kSavePosition | kSaveZOrder;
    settings.stopWobbleAtGrab = true;
    _hair.init(this, settings);
    // Only the reaction is added here; the touches and the coverage test are handled by _hair
    // through the forwarding methods below.
    _hair.setOnFinished([this] { poodleAction(); });
    bindTriad(_hair.getTool(), &P002_1::onClipperTouchAble, &P002_1::onClipperWillMoveTo, &P002_1::onClipperTouchEnded);
}

bool P002_1::onClipperTouchAble(Node*, QXTouchEvent* event) { return _hair.touchAble(event); }

bool P002_1::onClipperWillMoveTo(Node*, QXTouchEvent* event) { return _hair.willMoveTo(event); }

void P002_1::onClipperTouchEnded(Node*, QXTouchEvent* event) { _hair.touchEnded(event); }

void P002_1::checkFinishState(float) { _hair.check(); }

// ===================================================================== step 2: the magnifier

void P002_1::initMirrorSight() {
    _kingFound = false;
    _magnifier = findLayer("layer_mirror");
    prepareTool(_magnifier, kSavePosition | kSaveZOrder, true);
    bindTriad(_magnifier, &P002_1::onMirrorTouchAble, &P002_1::onMirrorWillMoveTo, &P002_1::onMirrorTouchEnded);
    _magnifierItem = _magnifier->getChildByName<QXLayer*>("layer_item");
    // The inner item is what gets enlarged and straightened during a drag, so its resting rotation
    // and scale are saved for the miss path in onMirrorTouchEnded.
    _magnifierItem->saveCurrentRotation();
    _magnifierItem->saveCurrentScale();
    _lensSprite = findSprite("mirrorClip");
    // Hidden but still needed: it supplies the image and place of the clipping window, and its
    // world position is the lens centre for the distance test.
    _lensSprite->setVisible(false);
    _bugWant = _sceneJson->getSubSkeleton("bugWant");
    _bugWant->setVisible(false);
    _bugWant->stopAllAnimation();
}

void P002_1::initBug() {
    _bugKingLayer = findLayer("layerBugKing");
    _bugKingLayer->setVisible(false);
    _bugKingSpot = findLayer("bugKingLayer");
    _bugKing = _sceneJson->getSubSkeleton("bugKing");
    // Puts the king on one of five markers: a draw of 0 gives "bugKing01", a draw of 4 gives
    // "bugKing05".
    _bugKingSpot->setPosition(findNode(numbered("bugKing%02d", QXUtils::randomInt(5) + 1))->getPosition());
    _bugKing->playAnimation("aniIdle", true, 0);
}

void P002_1::showMirrorSight() {
    // The lens window rides in the magnifier; the king's layer inside it is held on its place in
    // the scene, so it shows only where the lens passes over it.
    _lensClip = TZClippingNode::create(_lensSprite->getSpriteFileName(), false);
    // Without the clipping node the king's layer stays hidden, yet the search can still be
    // completed, since it measures distances and not what is drawn.
    if (!_lensClip) return;
    _lensClip->setPosition(_lensSprite->getPosition());
    _lensSprite->getParent()->addChild(_lensClip, _lensSprite->getLocalZOrder());
    _bugKingLayer->setVisible(true);
    // The move into the lens comes first, because the world position set below is turned into
    // coordinates of the new parent.
    GameUtils::layerChange(_bugKingLayer, _lensClip->getContentLayer(), 0);
    Node* kingPlace = findNode("layerBugKingPos");
    kingPlace->setScale(1.0f);
    _bugKingLayer->setPositionWorld(worldOf(kingPlace));
    _bugKingLayer->followNode(kingPlace, Vec2::ZERO, true, true);
}

// Schedules one hint that re-arms itself after playing, so hints go on until stopFindBugTip.
// Clearing the tag first keeps a second chain from running beside the first.
void P002_1::playFindBugTip(float delay) {
    stopActionByTag(kFindBugTipTag);
    engine::Action* tip = runActionDelay(delay, [this] {
        Common::sound.play("P00201:003");
        _introSkeleton->playAnimation("aniBug", false, 0);
        _introSkeleton->runActionDelay(1.0f, [this] {
            _animalSkeleton->playAnimation("aniAction", false, 0);
            _animalSkeleton->addAnimation("aniIdle02", true, 0);
            Common::sound.play("Poodle:poddle_01");
            playFindBugTip(2 * engine::rand_0_1() + 3);
        });
    });
    tip->setTag(kFindBugTipTag);
}

// A hint has two phases: the tagged wait on this scene and the one-second follow-up on the intro
// skeleton. Both have to be stopped, or the follow-up would start the next wait.
void P002_1::stopFindBugTip() {
    stopActionByTag(kFindBugTipTag);
    _introSkeleton->stopAllActions();
}

bool P002_1::onMirrorTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 2) return false;
    grabTool(_magnifier, event, kHeldZOrder, 1.4f, _magnifierItem);
    // Turns the item upright in the hand; the hints are not stopped here and go on during the
    // search.
    _magnifierItem->runAction(engine::RotateTo::create(0.1f, 0));
    return true;
}

bool P002_1::onMirrorWillMoveTo(Node*, QXTouchEvent* event) {
    followFinger(_magnifier, event);
    // The toolkit then moves the magnifier to the proposed point: it must be the place measured.
    event->point = _magnifier->getPosition();
    // The king's layer rides in the lens until the next frame puts it back on its place, so the
    // distance is the one the lens had after the previous drag step.
    const float d = _lensSprite->getPositionWorld().distance(_bugKingSpot->getPositionWorld());
    // The flag is set before the touch is ended, because onMirrorTouchEnded reads it to choose
    // between success and a return to the plate.
    if (d <= kKingFoundDistance && !_kingFound) {
        Common::sound.play("P00201:004");
        _kingFound = true;
        _magnifier->endThisTouch(event->touch);
    } else if (d > kKingFoundDistance && _kingFound) {
        _kingFound = false;
    }
    return true;
}

// A miss sends the magnifier back and restores its item; a find locks the lens onto the king and
// opens step 3.
void P002_1::onMirrorTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    _magnifier->setEnabled(false, true);
    if (!_kingFound) {
        returnTool(_magnifier, kSavePosition | kSaveZOrder, nullptr, [this] {
            _magnifierItem->stopAllActions();
            _magnifierItem->restoreSavedRotation(0);
            _magnifierItem->restoreSavedScale(0);
        });
        return;
    }
    stopFindBugTip();
    _bugKing->setEnabled(false, true);
    _bugKing->stopAllAnimation();
    _bugKing->playAnimation("aniAction", false, 0);
    _bugKing->addAnimation("aniActionidle", true, 0);
    // Set at once although nextStep runs about 1.1 s later (0.1 move, 0.5 wait, 0.5 delay), so the
    // magnifier can't be grabbed in between.
    _step = 3;
    _magnifier->stopAllActions();
    // The lens exactly onto the king's place: the magnifier keeps its present offset to the lens.
    const Vec2 offset = _magnifier->getPositionWorld() - _lensSprite->getPositionWorld();
    // With the magnifier at world (340, 150) and the lens at (300, 200) the offset is (40, -50); a
    // king at (500, 400) gives the target (540, 350), which is then converted for the magnifier's
    // parent.
    const Vec2 target = _magnifier->getParent()->convertToNodeSpace(_bugKingSpot->getPositionWorld() + offset);
    _magnifier->runAction(Sequence::create(engine::MoveTo::create(0.1f, target), DelayTime::create(0.5f),
                                           CallFunc::create([this] { runActionDelay(0.5f, [this] { nextStep(); }); })));
}

// ===================================================================== step 3: the fleas

void P002_1::initCatchLayer() {
    _catchEnabled = false;
    _bugGame = findLayer("layer_buggame");
    _bugGame->setVisible(false);
    _jar = findLayer("layer_jar");
    _jar->setPositionX(_visibleRect.getMaxX() + kJarParked);
    _jar->setLocalZOrder(1000);
    _jumpArea = findLayer("jumpArea");
    _bugsCaught = 0;
    Node* begin = findNode("bugBeginPos");
    for (int k = 0; k < kFleaCount; ++k) {
        QXLayer* flea = findLayer(numbered("bug_%02d", k + 1));
        // The resting scale is the reference for facing left or right in oneBugJump.
        fleaSkeleton(flea)->saveCurrentScale();
        flea->setTag(k);
        flea->noClickMoveEffect();
        bindTriad(flea, &P002_1::onBugsTouchAble, &P002_1::onBugsWillMoveTo, &P002_1::onBugsTouchEnded);
        flea->setPosition(begin->getPosition());
        flea->setLocalZOrder(begin->getLocalZOrder());
        // Saved after taking the start marker's z-order, so a flea landing on the fur returns to
        // that depth and not to its layout value.
        flea->saveCurrentZOrder();
        _bugs[k] = flea;
    }
}

void P002_1::showCatchLayer() {
    loadingBlack(
        1.0f, [this] { _bugGame->setVisible(true); },
        [this] {
            _bugWant->setVisible(false);
            // The first jumps start within 0.3 s, before the jar's 0.5 s delay has passed and
            // catching is allowed. A grab thus never meets a flea whose first jump is still
            // pending on the scene.
            bugsJumpOut();
            runActionDelay(0.5f, [this] {
                moveInItem(_jar, _jar->getPosition(), Vec2(_visibleRect.getMaxX() - kJarInset, _jar->getPositionY()),
                           kMoveDelay, kMoveDuration, [this] { _catchEnabled = true; }, 0);
            });
        },
        0);
}

void P002_1::bugsJumpOut() {
    // Spreads the starts over seven possible delays, 0 to 0.30 s in steps of 0.05, so the fleas
    // don't move as one.
    for (QXLayer* flea : _bugs) runActionDelay(QXUtils::randomInt(7) * 0.05f, [this, flea] { oneBugJump(flea); });
}

// One hop to a random nearby spot, a pause, then a call to itself. The loop lives in the flea's
// own actions, so stopAllActions on the flea ends it.
void P002_1::oneBugJump(QXLayer* flea) {
    const Vec2 from = flea->getPosition();
    Vec2 target = from + GameUtils::randomPostion(-200, 200);
    const Vec2 low = _jumpArea->getPosition();
    const engine::Size size = _jumpArea->getContentSize();
    // Clamps the hop to the jump area, whose position is taken as its lower left corner. With
    // low.x 100 and width 600, a target x of 830 becomes 700.
    if (target.x < low.x) target.x = low.x;
    else if (target.x >= low.x + size.width) target.x = low.x + size.width;
    if (target.y < low.y) target.y = low.y;
    else if (target.y >= low.y + size.height) target.y = low.y + size.height;

    QXSkeletonAnimation* skeleton = fleaSkeleton(flea);
    // Starts from the saved scale each time, so repeated hops to the left don't flip the flea back
    // and forth.
    skeleton->setScaleX(target.x < from.x ? -skeleton->getSavedScaleX() : skeleton->getSavedScaleX());
    // Landing on the fur (either area) brings the flea's own z-order back; elsewhere it stays in front.
    const bool inside = GameUtils::isPointInsideNode(target, findNode("zorderArea01")) ||
                        GameUtils::isPointInsideNode(target, findNode("zorderArea02"));
    skeleton->stopAllAnimation();
    skeleton->playAnimation("aniJump", false, 0);
    skeleton->addAnimation("aniIdle", true, 0);

    // A hop lasts 0.3 to 0.5 s and rises 50 to 100; the flea then rests 1 to 3 s.
    const float d = 0.3f + 0.2f * engine::rand_0_1();
    const float h = 50 + 50 * engine::rand_0_1();
    const float w = 1 + 2 * engine::rand_0_1();
    flea->runAction(Sequence::create(engine::JumpTo::create(d, target, h, 1), DelayTime::create(w),
                                     CallFunc::create([this, flea] { oneBugJump(flea); })));
    // Runs beside the hop: in front of everything from 20% of the flight, and back to its own
    // depth at 80% if it lands on the fur. For d = 0.4 that is 0.08 s and 0.32 s.
    flea->runAction(Sequence::create(DelayTime::create(0.2f * d), CallFunc::create([flea] { flea->setLocalZOrder(999); }),
                                     DelayTime::create(0.6f * d), CallFunc::create([flea, inside] {
                                         if (inside) flea->restoreSavedZOrder();
                                     })));
}

bool P002_1::onBugsTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != 3 || !_catchEnabled) return false;
    Common::sound.play("P00201:004");
    QXSkeletonAnimation* skeleton = fleaSkeleton(node);
    skeleton->stopAllAnimation();
    skeleton->playAnimation("aniCatch", false, 0);
    skeleton->addAnimation("aniCatchidle", true, 0);
    // Ends the hop loop and any pending z-order change, which would otherwise pull the flea from
    // the finger or behind the fur. It must come before the new follow action, or it would cancel
    // that too.
    node->stopAllActions();
    node->setLocalZOrder(1000);
    engine::Action* follow = engine::MoveTo::create(0.1f, fingerInParent(node, event));
    follow->setTag(kFollowActionTag);
    node->runAction(follow);
    return true;
}

// The short glide from the grab is dropped at the first drag step so it can't fight the finger.
// The flea is placed here directly, hence the false.
bool P002_1::onBugsWillMoveTo(Node* node, QXTouchEvent* event) {
    node->stopActionByTag(kFollowActionTag);
    node->setPosition(fingerInParent(node, event));
    return false;
}

// Letting go anywhere counts as a catch; there is no test against the jar. Disabling the flea
// first keeps it from being grabbed and counted twice.
void P002_1::onBugsTouchEnded(Node* node, QXTouchEvent*) {
    auto* flea = static_cast<QXLayer*>(node);
    flea->setEnabled(false, true);
    ++_bugsCaught;
    // Done before the drop is computed, since the start, the jar's front and the jump must share
    // the jar's coordinates.
    GameUtils::layerChange(flea, _jar, 0);
    flea->setScale(5.0f / 3.0f);
    flea->setLocalZOrder(101);
    Node* front = _jar->getChildByName("jar_front");
    front->setLocalZOrder(100);
    _jar->getChildByName("jar_mid")->setLocalZOrder(99);
    Common::sound.play("P00201:006");
    const float h = calcTrashDropHeight(flea->getPosition(), front->getPosition());
    // Halfway through the 0.8 s drop the flea goes from 101, before the jar's front (100), to 98,
    // behind its middle (99), so it seems to fall inside.
    flea->runActionDelay(0.4f, [flea] { flea->setLocalZOrder(98); });
    flea->runAction(Sequence::create(Spawn::create(engine::ScaleTo::create(0.8f, 1.0f), engine::RotateBy::create(0.8f, 360),
                                                   engine::JumpTo::create(0.8f, front->getPosition(), h, 1)),
                                     engine::RemoveSelf::create(), CallFunc::create([this] { onBugInJar(); })));
}

void P002_1::onBugInJar() {
    // The count rises at release but this runs at landing. If the last two fleas are both in the
    // air, the first to land passes and sets step 4, and the second is turned away by the step
    // test.
    if (_bugsCaught < kFleaCount || _step != 3) return;
    _step = 4;
    praise("particle_done");
    runActionDelay(1.5f, [this] {
        moveOutItem(_jar, _jar->getPosition(), Vec2(_visibleRect.getMaxX() + kJarParked, _jar->getPositionY()), 0,
                    kMoveDuration, [this] {
                        loadingBlack(1.0f, [this] {
                            // Track 1's chain starts here: idle now, hurt while the spray hurts.
                            _animalSkeleton->stopAllAnimation();
                            _animalSkeleton->playAnimation("aniIdle02", false, 1);
                            _bugKing->setVisible(false);
                            _magnifier->setVisible(false);
                            _plate->setPositionX(_visibleRect.getMaxX() + kPlateOffset);
                            _bugGame->setVisible(false);
                            nextStep();
                        }, nullptr, 0);
                    }, 0);
    });
}

// ===================================================================== step 4: the lump spray

P002_1::~P002_1() {
    // The bottle keeps its copy as its user object and the copy follows the bottle: each holds the
    // other, so the pair is broken while the layout's nodes are still there.
    releaseHeldCopy(_sprayBottle);
}

// Splits the bottle in two: the original takes touches and gives the position, and the copy is
// what the player sees in the drag. The original's place is saved here for the miss path.
void P002_1::initLump() {
    _poodleHurting = false;
    _lumpsDone = 0;
    _sprayBottle = findLayer("layer_spraybottle");
    _sprayBottle->noClickMoveEffect();
    findNode("spraybottle_smoke")->setVisible(false);
    // What the player sees while dragging: a copy on top of everything that follows the bottle.
    _sprayBottleCopy = dynamic_cast<QXLayer*>(_sprayBottle->cloneToNode(_sceneJson, kHeldZOrder, false, true));
    _sprayBottleCopy->setPositionWorld(_sprayBottle->getPositionWorld());
    _sprayBottle->setVisible(false);
    _sprayBottleCopy->setVisible(false);
    _sprayBottle->setUserObject(_sprayBottleCopy);
    _sprayBottleCopy->followNode(_sprayBottle, Vec2::ZERO, true, true);
    // Scale and z-order are saved with the position: the miss path puts all three back.
    prepareTool(_sprayBottle, kSavePosition | kSaveScale | kSaveZOrder, false);
    bindTriad(_sprayBottle, &P002_1::onBottleTouchAble, &P002_1::onBottleWillMoveTo, &P002_1::onBottleTouchEnded);
    _sprayCopyItem = _sprayBottleCopy->getChildByName<QXLayer*>("layer_item");
    _sprayCopyItem->saveCurrentScale();
    Node* back = _sprayCopyItem->getChildByName("spraybottle_back");
    // The spray parts come from the copy, because the original is hidden during the drag.
    initSprayParts(back, back->getChildByName("spraybottle_smoke"), back->getChildByName("spraybottle_pos"));
    for (int i = 0; i < kLumpCount; ++i) {
        _lumps[i] = findSprite(numbered("poddle_lump_%02d", i + 1));
        // Tag 0 means still to be treated, 1 means healed; updateStep and the arrow tip both go by
        // it.
        _lumps[i]->setTag(0);
        _lumpSprayTimes[i] = 0.0f;
    }
    _lumpsArea1 = findLayer("lumpsArea01");
    _lumpsArea2 = findLayer("lumpsArea02");
}

SpraySettings P002_1::spraySettings() const {
    SpraySettings settings;
    settings.loopSound = "P00101:002";
    settings.puffImage = "game/p002_poodle_game01/bottle/bottle_smoke_02.png";
    settings.puffLayer = _sceneJson->getSubNode("layer_particle")->getParent();
    return settings;
}

// Shuffles the lump indices and points at the first untreated one, so each remaining lump is
// equally likely. When none is left, an arrow still showing is removed.
void P002_1::playButtonArrowTip(float delay) {
    std::array<int, kLumpCount> order{};
    for (int i = 0; i < kLumpCount; ++i) order[i] = i;
    for (int i = kLumpCount - 1; i > 0; --i) std::swap(order[i], order[QXUtils::randomInt(i + 1)]);
    for (int i : order) {
        if (_lumps[i]->getTag() == 0) {
            showTipArrow(_lumps[i], Vec2(50, 50), -45, delay);
            return;
        }
    }
    if (_tipArrow) {
        _tipArrow->removeFromParent();
        _tipArrow = nullptr;
    }
}

bool P002_1::onBottleTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 4) return false;
    _sprayTime = 0;
    // Frame updates run only while the bottle is held; onBottleTouchEnded switches them off.
    scheduleUpdate();
    grabTool(_sprayBottle, event, kHeldZOrder, 1.2f, _sprayCopyItem);
    // Swaps the visible node only; the hidden original still follows the finger and the copy
    // follows it.
    _sprayBottle->setVisible(false);
    _sprayBottleCopy->setVisible(true);
    return true;
}

bool P002_1::onBottleWillMoveTo(Node*, QXTouchEvent* event) { return followFinger(_sprayBottle, event); }

// Adds contact time for each lump under the spray probe. Several lumps can gain in the same frame,
// and the times outlast a release, so a lump can be healed over several drags.
void P002_1::updateStep(float dt) {
    if (_step != 4) return;
    if (_lumpsDone < kLumpCount) {
        for (int i = 0; i < kLumpCount; ++i) {
            QXSprite* lump = _lumps[i];
            // The lump's area is enlarged by a quarter, so spraying close beside it counts too.
            if (lump->getTag() != 0 ||
                !GameUtils::isNodeIntersectOtherNode(lump, _touchNode, engine::Size(1.25f, 1.25f), engine::Size(1, 1)))
                continue;
            const float t = _lumpSprayTimes[i] + dt;
            if (t >= kLumpSprayTime) {
                lump->setTag(1);
                ++_lumpsDone;
                lump->runAction(engine::FadeOut::create(0.1f));
                Common::sound.play("Effect:correct");
                restartParticle(findNode("layer_particle")->getChildByName(numbered("%02d", i + 1)));
                if (_lumpsDone == kLumpCount) praise("particle_body");
            } else {
                _lumpSprayTimes[i] = t;
                // The lump fades as it is treated: at t = 0.4 the opacity is 0.6 * 255 = 153. This
                // needs kLumpSprayTime to be at most 1, or the value would go negative before the
                // cast.
                lump->setOpacity(static_cast<uint8_t>((1 - t) * 255));
            }
        }
    }
    // Contact time counts anywhere; the look, the sound, the smoke and the wince only over the areas.
    const bool over = GameUtils::isNodeIntersectOtherNode(_touchNode, _lumpsArea1) ||
                      GameUtils::isNodeIntersectOtherNode(_touchNode, _lumpsArea2);
    if (over) {
        stopButtonArrowTip();
        // Goes false with the last lump, so the poodle stops wincing even if the spray stays over
        // it.
        _poodleHurting = _lumpsDone < kLumpCount;
    } else {
        _poodleHurting = false;
    }
    // Called off the areas as well, so the spray effect learns that contact has ended.
    updateSpray(dt, over);
}

void P002_1::onBottleTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    unscheduleUpdate();
    stopSpray();
    _poodleHurting = false;
    // With lumps left, the bottle goes back for another try; otherwise the step closes.
    if (_lumpsDone < kLumpCount) {
        _sprayBottle->setEnabled(false, true);
        _sprayBottle->stopActionByTag(kFollowActionTag);
        _sprayBottleCopy->runAction(Sequence::create(engine::FadeOut::create(0.3f), CallFunc::create([this] {
            // The original is put back while still hidden and is then shown at opacity 0, so the
            // pop-in starts from its place with no visible jump. It takes touches again only when
            // that has finished.
            _sprayBottle->restoreSavedScale(0);
            _sprayBottle->restoreSavedPosition(0);
            _sprayBottle->restoreSavedZOrder();
            _sprayBottleCopy->setVisible(false);
            _sprayBottleCopy->setOpacity(255);
            _sprayBottle->setVisible(true);
            _sprayBottle->setOpacity(0);
            _sprayCopyItem->stopAllActions();
            _sprayCopyItem->restoreSavedScale(0);
            Common::sound.play("Common:popIn");
            Interaction::show(_sprayBottle, 3, 0, 1, 0.3f, nullptr, CallFunc::create([this] {
                _sprayBottle->setEnabled(true, true);
                playButtonArrowTip(3.0f);
            }));
        })));
        return;
    }
    runActionDelay(0.5f, [this] {
        Common::sound.play("Poodle:poddle_02");
        // Played on track 0, so its end does not feed the track 1 chain in onAnimalComplete.
        _animalSkeleton->playAnimation("aniHappy", false, 0);
        _animalSkeleton->addAnimation("aniHappyidle", true, 0);
    });
    _step = 5;
    _sprayBottle->setEnabled(false, true);
    // The copy lets go before the bottle changes parent, so it fades out where the player released
    // it.
    _sprayBottleCopy->followNode(nullptr);
    GameUtils::layerChange(_sprayBottle, _sceneJson, 0);
    _sprayBottleCopy->runAction(Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create()));
    plateOut([this] {
        layerZoomAndMove(findLayer("layer_bg"), findNode("nodeEnd"), 0.5f, 0.5f, [this] { nextStep(); }, true);
    });
}
