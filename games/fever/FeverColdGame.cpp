/*
 * Plays a cold treatment in five steps: thermometer, ice bag, syrup, tissues and throat spray.
 * runStep lays out one step's tool on a sliding plate, and groups of three touch handlers then
 * pick the tool up, test it against its target and either return it or finish the step. A finished
 * step first changes _step, which makes the old tool's handlers refuse touches, and calls nextStep
 * after its closing animations. Completed skeleton tracks drive much of the sequel through
 * onAnimalTrackComplete, so track numbers work as control flow. _busy holds back idle sneezes, and
 * four of the steps end with startFeverFall lowering the same fever bar.
 */
#include "games/fever/FeverColdGame.h"

#include <algorithm>
#include <cstdio>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/ProgressActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/MissingAsset.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/platform/Touch.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/skeleton/Bone.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::Vec2;

namespace {

// Tracks of the animal: each tells the reaction listener what has completed.
enum Track : int {
    // These numbers must differ from one another because onAnimalTrackComplete switches on them.
    // Track 0 has no case there, so it suits loops whose completion should trigger nothing.
    kIdleTrack = 1,
    kSneezeTrack = 3,
    kMouthOpenTrack = 4,
    kPlacedTrack = 5,
    kDrinkTrack = 7,
    kSprayOpenTrack = 9,
    kHealedIdleTrack = 10,
    kSnotTrack = 12,
    kMissTrack = 13,
    kHealedCloseTrack = 15,
    kHappyTrack = 16,
    kTonsilTrack = 20,
    kIceBagSadTrack = 30,
    kSadTrack = 31,
};
// Shares the value 20 with kTonsilTrack without a clash, because it is played on the nostril
// skeletons, which have their own listeners.
constexpr int kNostrilTrack = 20;
constexpr const char* kIdle = "aniColdidle";
// UpdateTime and the fever fall are scheduled under separate keys, so stopping one leaves the
// other running.
constexpr const char* kUpdateTimeKey = "UpdateTime";
constexpr const char* kThermometerKey = "ThermometerUpdateTime";
constexpr const char* kFallSound = "P00402:003";
constexpr const char* kSpraySound = "P00402:005";
constexpr const char* kShrinkSound = "P00402:006";
// Taken off the syrup's scale at each UpdateTime call, not per second. From a scale of 1 it takes
// 54 calls to get to 0.2 or below, and the next call sets the scale to 0.
constexpr float kSyrupStepAmount = 0.015f;
constexpr float kSyrupDoneScale = 0.2f;
constexpr float kTonsilShrink = 0.038f;
constexpr float kTonsilGone = 0.2f;
// The held tonsil stops shrinking at this scale and from then on loses opacity instead.
constexpr float kTonsilHeld = 0.5f;
// Serves as both the opacity lost per puff and the limit below which tonsilsHealed counts the held
// tonsil as faded.
constexpr int kTonsilFade = 20;

void enable(Node* node, bool on) {
    if (QXBase* base = QXBase::convertToQXBase(node)) base->setEnabled(on, true);
}

QXBase* qx(Node* node) { return QXBase::convertToQXBase(node); }

engine::CallFunc* call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

// The 0.1 s follow move (action tag 1) and a scale to the saved scale x factor.
void moveToFinger(Node* tool, QXTouchEvent* event, float scaleFactor) {
    // A follow move still running from an earlier touch would pull the tool towards an old finger
    // position, so it is stopped by its tag first.
    tool->stopActionByTag(TreatmentScene::kFollowActionTag);
    engine::Action* move = engine::MoveTo::create(0.1f, TreatmentScene::fingerInParent(tool, event));
    move->setTag(TreatmentScene::kFollowActionTag);
    tool->runAction(move);
    // The factor applies to the saved scale, not the current one, so repeated grabs do not add up:
    // a saved 0.8 with factor 1.25 gives 1.0 every time.
    if (QXBase* base = qx(tool))
        tool->runAction(engine::ScaleTo::create(0.1f, base->getSavedScaleX() * scaleFactor,
                                                base->getSavedScaleY() * scaleFactor));
}

// Scales a pressed node relative to its saved scale. The action carries the follow tag, so a
// release replaces a press animation that is still running, and a follow move on the same node is
// stopped too.
void scaleToSaved(Node* node, float factor) {
    QXBase* base = qx(node);
    if (!base) return;
    node->stopActionByTag(TreatmentScene::kFollowActionTag);
    engine::Action* scale =
        engine::ScaleTo::create(0.1f, base->getSavedScaleX() * factor, base->getSavedScaleY() * factor);
    scale->setTag(TreatmentScene::kFollowActionTag);
    node->runAction(scale);
}

}  // namespace

// ================================================================ creation

bool FeverColdGame::init() {
    if (!PBase::init()) return false;
    const FeverColdNames& n = names();
    // Kept until the tissue step passes it to snontAnimation, where a value above 0 takes the left
    // branch and 0 the right one.
    _runnyNostril = QXUtils::randomInt(2);
    // The layout must be loaded before the lookups below, since they all search the scene it
    // creates.
    initSceneJson(n.info.layoutFile);
    if (!_sceneJson) return false;

    _markerLayer = findLayer(n.markerLayer);
    _thermometerTips = _markerLayer ? layoutChild<Node>(_markerLayer, "thermometer_tips") : nullptr;
    // The tips stay in place but transparent; grabbing the thermometer fades them in, and its
    // release fades them out.
    if (_thermometerTips) _thermometerTips->setOpacity(0);
    for (int i = 1; i <= 3; ++i) {
        Node* marker = _markerLayer ? layoutChild<Node>(_markerLayer, numbered(n.mouseMarkerPattern, i)) : nullptr;
        if (marker) marker->setVisible(false);
        // A marker that was not found is still pushed as null, so index i keeps matching bone
        // "biantaoti" i + 1 and the fixed indexes 0 to 2 stay valid.
        _mouseMarkers.push_back(marker);
    }
    _sweat = _sceneJson->getSubSkeleton(n.sweat);
    _noseLeft = _sceneJson->getSubSkeleton(n.noseLeft);
    _noseRight = _sceneJson->getSubSkeleton(n.noseRight);
    _smokeParticle = _sceneJson->getSubParticle("smoke");
    if (_smokeParticle) {
        _smokeParticle->setVisible(true);
        // The smoke node is visible but emits nothing until coolIceBag resets the system.
        _smokeParticle->stopSystem();
    }
    // Side 10 is above 0 but not 1, so the call starts the left animation, installs both listeners
    // and leaves both nostrils hidden.
    snontAnimation(_noseLeft, _noseRight, 10);
    // Has to run before the lines below, which read _sprayBottle, _trash and _thermometer as set
    // by initPlate.
    initPlate();
    initAnimation();

    _tonsilArea = findLayer("AntiInflammatoryArea");
    _touchNode = _sprayBottle ? _sprayBottle->getChildByName("touch_node") : nullptr;
    _trashBack = _trash ? layoutChild<QXSprite>(_trash, "trash_back") : nullptr;
    if (_trashBack) {
        _trashBack->noClickMoveEffect();
        bindTriad(_trashBack, &FeverColdGame::onTrashBackTouchAble, &FeverColdGame::onTrashBackWillMoveTo,
                  &FeverColdGame::onTrashBackTouchEnded);
    }
    _thermometerParticle = _sceneJson->getSubParticle("particle_thermometer");
    _iceBagParticle = _sceneJson->getSubParticle("particle_icebag");
    _faceParticle = _sceneJson->getSubParticle("particle_face");
    for (engine::ParticleSystemQuad* particle : {_thermometerParticle, _iceBagParticle, _faceParticle})
        if (particle) particle->stopSystem();
    // This second light starts transparent, and blink fades it in and out while the fever bar is
    // falling.
    if (Node* item = _thermometer ? _thermometer->getChildByName("layer_item") : nullptr)
        if (Node* light2 = item->getChildByName("thermometer_red_light2")) light2->setOpacity(0);
    _thermometerAnchor = findLayer("layer_anchor");
    return true;
}

// Finds the tools on the plate, stores their rest position, scale or z-order, and binds their
// touch handlers. Saving has to happen before any drag, because a missed drop returns a tool to
// these saved values. The choice frame is prepared ahead of the plate check, as it is looked up
// separately.
void FeverColdGame::initPlate() {
    _plate = findLayer("layer_plate");
    _diyFrame = findLayer("layer_diyframe");
    if (_diyFrame) {
        _diyFrame->setPosition(Vec2(681.5f, 440));
        _diyFrame->setVisible(false);
        _diyFrame->setOpacity(0);
        _iceBagTypeLayer = layoutChild<QXLayer>(_diyFrame, "layer_icebag_type");
        _tissueTypeLayer = layoutChild<QXLayer>(_diyFrame, "layer_pepperbox_type");
        ShowVisible(_iceBagTypeLayer, false);
        ShowVisible(_tissueTypeLayer, false);
    }
    if (!_plate) return;
    // The plate waits at an offset from the right edge of the visible area until plateInAfter
    // brings it in.
    _plate->setPositionX(_visibleRect.getMaxX() + kPlateOffset);
    // The tools start hidden because all steps share one plate, and runStep shows what the current
    // step needs.
    for (const char* name : {"layer_thermometer", "layer_icebag", "layer_box", "layer_spraybottle", "layer_pillbottle",
                             "layer_pepperbox"})
        if (Node* child = _plate->getChildByName(name)) child->setVisible(false);

    _trash = findLayer("layer_trash");
    if (_trash) {
        // Saved before the bin is moved below the bottom edge, so the stored position is the one
        // from the layout and not the parked one.
        _trash->saveCurrentPosition();
        _trash->setPosition(Vec2(_visibleRect.getMinX() + kTrashXOffset, _visibleRect.getMinY() - kTrashOutOffset));
        // Two front sprites stand for the lid: this one is shown when it is open, the other when
        // it is closed. openLid and closeLid swap them.
        _trashFrontOpen = findSprite("trash_front_K");
        _trashFront = findSprite("trash_front_B");
        _trash->setVisible(false);
    }

    _thermometer = layoutChild<QXLayer>(_plate, "layer_thermometer");
    if (_thermometer) {
        _thermometer->noClickMoveEffect();
        _thermometer->setEnabled(true);
        // Tag 0 means the tool is at rest and may be grabbed. The touch handler sets 1, and 0
        // comes back only after a missed tool has returned. The spoon, the spray bottle and the
        // ice bags follow the same rule.
        _thermometer->setTag(0);
        bindTriad(_thermometer, &FeverColdGame::onPlateTouchAble, &FeverColdGame::onPlateWIllMoveTo,
                  &FeverColdGame::onPlateTouchEnded);
        _thermometer->saveCurrentPosition();
        _thermometer->saveCurrentScale();
        _thermometer->saveCurrentZOrder();
        // Stays disabled until the opening sneeze completes; the kSneezeTrack case then enables
        // it.
        _thermometer->setEnabled(false, true);
        if (Node* item = _thermometer->getChildByName("layer_item"))
            if (Node* light = item->getChildByName("thermometer_red_light")) light->setVisible(false);
        setProgress();
    }

    _iceBagButton = layoutChild<QXLayer>(_plate, "layer_box");
    if (_iceBagButton) {
        _iceBagButton->setTag(1);
        bindTriad(_iceBagButton, &FeverColdGame::onMedicineClickBtnTouchAble,
                  &FeverColdGame::onMedicineClickBtnWillMoveTo, &FeverColdGame::onMedicineClickBtnTouchEnded);
        _iceBagButton->noClickMoveEffect();
        _iceBagButton->saveCurrentScale();
    }
    _iceBagLayer = layoutChild<QXLayer>(_plate, "layer_icebag");
    if (_iceBagLayer) {
        _iceBagLayer->saveCurrentZOrder();
        _iceBagLayer->saveCurrentScale();
    }

    _pillBottle = layoutChild<QXLayer>(_plate, "layer_pillbottle");
    if (_pillBottle) {
        _syrup = layoutChild<QXSprite>(_pillBottle, "pillbottle_water");
        // UpdateTime counts this copy down and writes it to the sprite, so it must start at the
        // layout's scale.
        if (_syrup) _syrupScale = _syrup->getScale();
        _spoon = layoutChild<QXLayer>(_pillBottle, "layer_spoon");
    }
    if (_spoon) {
        _spoon->saveCurrentScale();
        _spoon->saveCurrentPosition();
        _spoon->noClickMoveEffect();
        _spoon->setEnabled(true);
        bindTriad(_spoon, &FeverColdGame::onPillbottleTouchAble, &FeverColdGame::onPillbottleWIllMoveTo,
                  &FeverColdGame::onPillbottleTouchEnded);
        _spoon->setTag(0);
    }

    _tissueButton = layoutChild<QXLayer>(_plate, "layer_box_Two");
    if (_tissueButton) {
        _tissueButton->noClickMoveEffect();
        _tissueButton->saveCurrentScale();
        bindTriad(_tissueButton, &FeverColdGame::onPepperboxClickBtnTouchAble,
                  &FeverColdGame::onPepperboxClickBtnWIllMoveTo, &FeverColdGame::onPepperboxClickBtnTouchEnded);
        _tissueButton->setVisible(false);
    }
    ShowVisible(_tissueTypeLayer, false);
    _tissueLayer = layoutChild<QXLayer>(_plate, "layer_pepperbox");

    Node* positions = findNode("layer_pos_icebag");
    // Builds several lists side by side. Entry i belongs to the layout names numbered i + 1, so i
    // = 0 gives "icebag01" and "icebag_type01". Each list gets an entry on every pass, even a null
    // one, which lets one choice index address them all.
    for (int n = 1; n <= kChoiceItemCount; ++n) {
        const int i = n - 1;
        Node* position = layoutChild<Node>(positions, numbered("%02d", n));
        if (position) position->setVisible(false);
        _iceBagPositions.push_back(position);
        Node* tip = layoutChild<Node>(positions, numbered("icebag%02d_tips", n));
        if (tip) {
            tip->setVisible(true);
            // Visible but transparent: the tip is shown by fading when the bag is grabbed, and it
            // also serves as the target area for the drop.
            tip->setOpacity(0);
        }
        _iceBagTips.push_back(tip);

        QXSkeletonAnimation* bag = layoutChild<QXSkeletonAnimation>(_iceBagLayer, numbered("icebag%02d", n));
        if (bag) {
            bindTriad(bag, &FeverColdGame::onIcebagTouchAble, &FeverColdGame::onIcebagWIllMoveTo,
                      &FeverColdGame::onIcebagTouchEnded);
            bag->noClickMoveEffect();
            bag->saveCurrentZOrder();
            bag->saveCurrentPosition();
            bag->setVisible(false);
            bag->setTag(0);
        }
        _iceBags.push_back(bag);

        QXLayer* type = layoutChild<QXLayer>(_iceBagTypeLayer, numbered("icebag_type%02d", n));
        if (type) type->setVisible(true);
        _iceBagTypes.push_back(type);
        QXSprite* icon = layoutChild<QXSprite>(type, numbered("icebag%02d", n));
        if (icon) {
            icon->setVisible(true);
            // The tag carries the zero-based choice, which onpicebagTypeSpriteTouchEnded reads
            // back when the icon is released.
            icon->setTag(i);
            bindTriad(icon, &FeverColdGame::onpicebagTypeSpriteTouchAblle, &FeverColdGame::onpicebagTypeSpriteWIllMoveTo,
                      &FeverColdGame::onpicebagTypeSpriteTouchEnded);
            icon->saveCurrentScale();
            icon->noClickMoveEffect();
        }
        _iceBagIcons.push_back(icon);

        QXLayer* trayBox = layoutChild<QXLayer>(_tissueLayer, numbered("%02d", n));
        QXSprite* trayTissue = layoutChild<QXSprite>(trayBox, "pepperbox_pepper");
        if (trayTissue) {
            trayTissue->setTag(i);
            bindTriad(trayTissue, &FeverColdGame::onPlatePepperMedicineTouchAble,
                      &FeverColdGame::onPlatePepperMedicinexWIllMoveTo, &FeverColdGame::onPlatePepperMedicineTouchEnded);
            trayTissue->noClickMoveEffect();
            trayTissue->setVisible(true);
        }
        if (trayBox) {
            trayBox->setVisible(true);
            // Transparent until the player picks a box; only the chosen one is then brought in by
            // Interaction::show.
            trayBox->setOpacity(0);
        }
        _trayTissueBoxes.push_back(trayBox);
        _trayTissues.push_back(trayTissue);

        QXLayer* tissueType = layoutChild<QXLayer>(_tissueTypeLayer, numbered("%02d", n));
        if (tissueType) {
            tissueType->setVisible(true);
            tissueType->saveCurrentPosition();
            tissueType->saveCurrentScale();
        }
        _tissueTypes.push_back(tissueType);
        QXSprite* box = layoutChild<QXSprite>(tissueType, "pepperbox_box");
        QXSprite* boxTissue = layoutChild<QXSprite>(box, "pepperbox_pepper");
        // The box and the tissue in it get the same tag and handlers, so a press on either picks
        // the same kind.
        for (QXSprite* part : {box, boxTissue}) {
            if (!part) continue;
            part->setTag(i);
            part->saveCurrentPosition();
            part->saveCurrentScale();
            bindTriad(part, &FeverColdGame::onpepperBox_pepperTouchAble, &FeverColdGame::onpepperBox_pepperWIllMoveTo,
                      &FeverColdGame::onpepperBox_pepperTouchEnded);
            part->noClickMoveEffect();
        }
        _tissueBoxes.push_back(box);
        _tissueBoxTissues.push_back(boxTissue);
    }

    _sprayBottle = layoutChild<QXLayer>(_plate, "layer_spraybottle");
    if (_sprayBottle) {
        Node* item = _sprayBottle->getChildByName("layer_item");
        Node* back = item ? item->getChildByName("spraybottle_back") : nullptr;
        if (back) {
            _sprayBack = back;
            _sprayPos = back->getChildByName("spraybottle_pos");
            _spraySmoke = back->getChildByName("spraybottle_smoke");
            if (_spraySmoke) _spraySmoke->setVisible(false);
            // Spraying lowers the back part from this saved position, and it returns here when the
            // spray stops.
            if (QXBase* base = qx(back)) base->saveCurrentPosition();
        }
        _sprayBottle->noClickMoveEffect();
        _sprayBottle->setEnabled(true);
        _sprayBottle->saveCurrentScale();
        _sprayBottle->saveCurrentZOrder();
        _sprayBottle->saveCurrentPosition();
        bindTriad(_sprayBottle, &FeverColdGame::onMedicinebottleTouchAble, &FeverColdGame::onMedicinebottleWIllMoveTo,
                  &FeverColdGame::onMedicinebottleTouchEnded);
        _sprayBottle->setTag(0);
    }
}

// Replaces the red sprite of the thermometer with a progress bar drawn from that sprite.
// Everything that reads or changes the fever later goes through _feverBar, which is skipped where
// the sprite is missing.
void FeverColdGame::setProgress() {
    Node* item = _thermometer ? _thermometer->getChildByName("layer_item") : nullptr;
    QXSprite* red = item ? layoutChild<QXSprite>(item, "thermometer_red") : nullptr;
    if (!red) return;
    if (QXBase* base = qx(item)) base->saveCurrentPosition();
    _feverBar = engine::ProgressTimer::create(red);
    _feverBar->setType(engine::ProgressTimer::Type::BAR);
    // Midpoint x 0 with a change rate of 1 on x and 0 on y makes the bar grow from its left end at
    // full height.
    _feverBar->setMidpoint(Vec2(0, 0));
    _feverBar->setBarChangeRate(Vec2(1, 0));
    _feverBar->setPosition(red->getPosition());
    _feverBar->setPercentage(30);
    // The bar takes over the sprite's position and z-order, which are read before the sprite is
    // taken out of the layout.
    item->addChild(_feverBar, red->getLocalZOrder());
    red->removeFromParentAndCleanup(true);
}

void FeverColdGame::initAnimation() {
    const FeverColdNames& n = names();
    _animalSkeleton = _sceneJson->getSubSkeleton(n.info.animalName);
    _front = _sceneJson->getSubSkeleton(n.front);
    // Holds back idle sneezes until startFirstStep clears it.
    _busy = true;
    if (_animalSkeleton) {
        _animalSkeleton->playAnimation(kIdle, true, kIdleTrack);
        _animalSkeleton->setSkin("newteeth00");
        // The listener is told only the track number, so whoever starts an animation picks its
        // follow-up by choosing the track.
        _animalSkeleton->setCompleteListener([this](int track, int) { onAnimalTrackComplete(track); });
    }
    if (_front) {
        _front->setCompleteListener([this](int track, int) {
            // Track 1 is the front part's mouth closing; its looping idle on track 0 completes too
            // and must be ignored.
            if (track != 1 || !_front) return;
            // Lifts the front 100 above the thermometer so that it covers the part in the mouth,
            // and the sweat one higher again. With the thermometer at 0 they get 100 and 101.
            _front->setLocalZOrder((_thermometer ? _thermometer->getLocalZOrder() : 0) + 100);
            if (_sweat) _sweat->setLocalZOrder(_front->getLocalZOrder() + 1);
            _front->setVisible(true);
        });
    }
}

void FeverColdGame::ShowVisible(Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// Enters the first step and then clears _busy, from which point finished idle loops may lead to a
// sneeze.
void FeverColdGame::startFirstStep() {
    nextStep();
    _busy = false;
}

// ================================================================ reactions

void FeverColdGame::playIdle(int track, bool stopFirst) {
    // The track decides what the loop leads to: on kIdleTrack its completions count towards a
    // sneeze, on kHealedIdleTrack the first one starts the happy ending. With stopFirst the other
    // tracks are cleared, so no earlier pose stays mixed in.
    if (!_animalSkeleton) return;
    if (stopFirst) _animalSkeleton->stopAllAnimation();
    _animalSkeleton->playAnimation(kIdle, true, track);
}

void FeverColdGame::praiseFace() {
    Common::sound.play("Effect:vary");
    Common::sound.play("Narrator:girl");
    restartParticle(_faceParticle);
}

// Runs the follow-up of a finished track. Looping animations report here at the end of every
// cycle, so a case for a loop has to cope with repeated calls or stop the loop itself.
void FeverColdGame::onAnimalTrackComplete(int track) {
    const FeverColdNames& n = names();
    QXSkeletonAnimation* animal = _animalSkeleton;
    if (!animal) return;
    switch (track) {
        case kIdleTrack:
            ++_idleLoops;
            // Two idle loops pass and the third one sneezes. The count goes on rising while _busy
            // is set, so a sneeze can come at the first loop end after it clears.
            if (_idleLoops > 2 && !_busy) {
                _idleLoops = 0;
                if (!_isLeaving) {
                    Common::sound.play(n.voices.sneeze);
                    animal->playAnimation("aniSneezing", false, kSneezeTrack);
                }
            }
            break;
        case kSneezeTrack:
            playIdle(kIdleTrack, true);
            // The thermometer was picked up in mid-sneeze, when the mouth could not open yet. The
            // idle just started is dropped and the mouth opens now.
            if (_grabbedDuringSneeze) {
                animal->stopAllAnimation();
                animal->playAnimation(n.mouthOpen, false, kMouthOpenTrack);
                _grabbedDuringSneeze = false;
                _busy = true;
            }
            // _thermometerReady stays true, so later sneezes enable the thermometer again. The
            // step and tag tests in onPlateTouchAble still refuse it once it has been placed.
            if (_thermometerReady && _thermometer) _thermometer->setEnabled(true, true);
            break;
        case kDrinkTrack:
            // The drink loop is not cut when the spoon leaves the mouth; it finishes its cycle and
            // ends here.
            if (!_toolOnTarget) {
                Common::sound.stop(n.voices.drink);
                playIdle(kIdleTrack, true);
            }
            // With the syrup gone the animal returns to idle even if the spoon is still held at
            // the mouth.
            if (_syrupDone) playIdle(kIdleTrack, true);
            break;
        case kSprayOpenTrack:
            animal->playAnimation("aniTonsilaction", true, kTonsilTrack);
            break;
        case kHealedIdleTrack:
            // The idle loops, so it must be stopped here or its next completion would start the
            // happy ending and popFinish a second time.
            animal->stopAllAnimation();
            Common::sound.play(n.voices.happy);
            animal->playAnimation(n.happyAnimation, false, kHappyTrack);
            runActionDelay(0, [this] { popFinish(); });
            break;
        case kSnotTrack:
            // The praise comes with the fourth wipe, the same count at which finishTissue ends the
            // step.
            if (_wipeCount > 3) praiseFace();
            // Track 0 is used on purpose of the count: loops on it do not add to _idleLoops.
            animal->playAnimation(kIdle, true, 0);
            break;
        // First link of the ending: the mouth closes, one idle loop plays on kHealedIdleTrack,
        // then the happy animation runs and finally its own idle.
        case kHealedCloseTrack:
            playIdle(kHealedIdleTrack, true);
            break;
        case kHappyTrack:
            animal->stopAllAnimation();
            animal->playAnimation("aniHappyidle2", true, 0);
            break;
        case kIceBagSadTrack:
            playIdle(kIdleTrack);
            closeLid();
            if (_trash) {
                const Vec2 at = _trash->getPosition();
                // The bin drops straight down at its current x. Only after it has gone, and half a
                // second more, does the syrup step begin and _busy clear.
                moveOutItem(_trash, at, Vec2(at.x, _visibleRect.getMinY() - kTrashOutOffset), kMoveDelay,
                            kMoveDuration, [this] {
                                runActionDelay(0.5f, [this] {
                                    _step = kSyrupStep;
                                    _busy = false;
                                    nextStep();
                                });
                            }, 0);
            }
            break;
        // Ends the sad reaction after the syrup and the tissues. Those steps advance on their own,
        // unlike the ice bag, whose track moves the game on.
        case kSadTrack:
            playIdle(kIdleTrack);
            break;
        default:
            break;
    }
}

// Starts one runny nostril and hides the other. Above 0 selects the left, 0 or less the right, and
// any positive value except 1 hides both after the setup.
void FeverColdGame::snontAnimation(QXSkeletonAnimation* left, QXSkeletonAnimation* right, int side) {
    if (!left || !right) return;
    const bool restarts = names().nostrilRestarts;
    if (side > 0) {
        _tissueUnused = false;
        right->setVisible(false);
        left->setVisible(true);
        if (restarts) left->stopAllAnimation();
        left->playAnimation("aniIn", false, kNostrilTrack);
        if (side != 1) {
            left->setVisible(false);
            right->setVisible(false);
        }
    } else {
        left->setVisible(false);
        right->setVisible(true);
        if (restarts) right->stopAllAnimation();
        right->playAnimation("aniIn", false, kNostrilTrack);
        _tissueUnused = true;
    }
    for (QXSkeletonAnimation* nostril : {left, right}) {
        // The entry animation plays once and then hands over to a loop on track 0. Setting the
        // listener on every call keeps both nostrils ready whichever side comes next.
        nostril->setCompleteListener([nostril](int track, int) {
            if (track == kNostrilTrack) nostril->playAnimation("aniSnot", true, 0);
        });
    }
}

// ================================================================ step machine

void FeverColdGame::plateInAfter(float delay, Callback arrived) {
    // The callback is moved into the lambda because the slide may start later, after this call has
    // returned.
    auto in = [this, arrived = std::move(arrived)] {
        plateIn([this, arrived] {
            // The position is saved on arrival and before the callback, so arrived already sees
            // the saved position of the plate in place.
            if (_plate) _plate->saveCurrentPosition();
            if (arrived) arrived();
        });
    };
    if (delay > 0) runActionDelay(delay, in);
    else in();
}

// Sets the stage for one step. A tool is kept disabled while the plate slides and enabled on
// arrival, so it cannot be grabbed in motion. A step without a case does nothing.
void FeverColdGame::runStep(int step) {
    _bgLayer = findLayer("layer_bg");
    const FeverColdNames& n = names();
    switch (step) {
        case 0:
            _step = kThermometerStep;
            nextStep();
            break;
        case kThermometerStep:
            ShowVisible(_thermometer, true);
            if (_bgLayer) layerZoomAndMove(_bgLayer, findNode("nodePlay"), 0.5f, 0, nullptr, true);
            // n is captured by reference and read after the plate has arrived, so names() must
            // return an object that outlives the delayed callbacks.
            plateInAfter(0, [this, &n] {
                if (_isLeaving) return;
                Common::sound.play(n.voices.sneeze);
                if (_animalSkeleton) _animalSkeleton->playAnimation("aniSneezing", false, kSneezeTrack);
                // Set while the sneeze is playing, and the end of that sneeze then enables the
                // thermometer. The player therefore sees the sneeze before the tool responds.
                _thermometerReady = true;
            });
            break;
        case kIceBagStep:
            if (_front) {
                _front->stopAllAnimation();
                _front->setVisible(false);
            }
            ShowVisible(_iceBagButton, true);
            enable(_iceBagButton, false);
            plateInAfter(0.1f, [this] { enable(_iceBagButton, true); });
            break;
        case kSyrupStep:
            // Undoes the block set in throwIceBag while the bag was flying into the bin.
            enable(_trashBack, true);
            ShowVisible(_pillBottle, true);
            ShowVisible(_spoon, true);
            enable(_spoon, false);
            plateInAfter(0.1f, [this] { enable(_spoon, true); });
            break;
        case kTissueStep:
            ShowVisible(_tissueButton, true);
            enable(_tissueButton, false);
            runActionDelay(0.1f, [this] {
                // The nose starts running half a second after the plate has arrived, and the
                // button is enabled with it, so no tissue can be chosen before there is something
                // to wipe.
                plateInAfter(0, [this] {
                    runActionDelay(0.5f, [this] {
                        snontAnimation(_noseLeft, _noseRight, _runnyNostril);
                        enable(_tissueButton, true);
                    });
                });
                // The bin is made visible with its lid closed while still out of place; choosing a
                // tissue box slides it in.
                if (_trash) _trash->setVisible(true);
                if (_trashFront) _trashFront->setVisible(true);
                if (_trashFrontOpen) _trashFrontOpen->setVisible(false);
            });
            break;
        case kSprayStep:
            enable(_sprayBottle, false);
            if (_animalSkeleton) {
                for (int i = 0; i < 3; ++i) {
                    Node* marker = _mouseMarkers[static_cast<size_t>(i)];
                    const std::string bone = numbered("biantaoti%d", i + 1);
                    // Ties each marker to its tonsil bone, with the offset measured before the
                    // mouth opens so that the marker keeps its distance as the bone moves.
                    if (marker) _animalSkeleton->bindNodeToBone(marker, bone, _animalSkeleton->getBoneOffsetOf(marker, bone));
                }
                _animalSkeleton->stopAllAnimation();
                // Completion of this track starts the tonsil loop that plays during the spraying.
                _animalSkeleton->playAnimation(n.mouthOpen, false, kSprayOpenTrack);
            }
            ShowVisible(_sprayBottle, true);
            Common::sound.play(n.voices.thermometer);
            if (_bgLayer) layerZoomAndMove(_bgLayer, findNode("nodeMedicinebottle"), 0.5f, 0, nullptr, true);
            plateInAfter(0.1f, [this] { enable(_sprayBottle, true); });
            break;
        default:
            break;
    }
}

// ================================================================ fever bar

void FeverColdGame::blink(Node* light, Callback done) {
    // Without a light nothing is run, and that includes done.
    if (!light) return;
    light->setVisible(true);
    light->setOpacity(0);
    // One pulse lasts a second, half up and half down. Repeated three times, it calls done after 3
    // seconds.
    auto once = engine::Sequence::create(engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f));
    if (done) light->runAction(engine::Sequence::create(engine::Repeat::create(once, 3), call(std::move(done))));
    else light->runAction(engine::Repeat::create(once, 3));
}

// Lets the bar fall to the next level. One call is made at once and the rest follow from the
// schedule, which ThermometerUpdateTime removes when the level is reached.
void FeverColdGame::startFeverFall() {
    ThermometerUpdateTime(0.1f);
    schedule([this](float dt) { ThermometerUpdateTime(dt); }, kThermometerKey);
}

void FeverColdGame::ThermometerUpdateTime(float dt) {
    if (!_feverBar) return;
    _feverElapsed += dt;
    // Each finished fall lowers the next goal by 20: a _feverStep of 1 aims at 80, 2 at 60 and 3
    // at 40.
    const float target = 100.0f - 20.0f * static_cast<float>(_feverStep);
    if (_feverBar->getPercentage() > target) {
        if (!_feverSoundPlayed) {
            // The sound and the blinking light start once per fall; the flags keep later ticks
            // from restarting them.
            _feverSoundPlayed = true;
            Common::sound.play(kFallSound);
        }
        // The drop depends on the total time of this fall, so it speeds up: 0.1 per call after one
        // second, 0.2 after two.
        _feverBar->setPercentage(_feverBar->getPercentage() - 0.1f * _feverElapsed);
        if (!_feverLightShown) {
            _feverLightShown = true;
            Node* item = _thermometer ? _thermometer->getChildByName("layer_item") : nullptr;
            blink(item ? item->getChildByName("thermometer_red_light2") : nullptr, nullptr);
        }
        return;
    }
    // The goal is reached: the counter is moved on and the time and flags are cleared here, ready
    // for the next treatment's fall.
    ++_feverStep;
    _feverElapsed = 0;
    Common::sound.pause(kFallSound);
    _feverSoundPlayed = _feverLightShown = false;
    unschedule(kThermometerKey);
}

// ================================================================ per-frame selectors

void FeverColdGame::UpdateTime(float) {
    // One selector serves two steps, and _step decides which part runs. The elapsed time is
    // unused, so progress is counted in calls.
    if (_step == kThermometerStep) {
        ++_readingTicks;
        // Without a bar the reading counts as 100, which ends the measuring at once instead of
        // leaving the step stuck.
        const float reading = _feverBar ? _feverBar->getPercentage() : 100;
        // The light needs a reading from 50 to 90 and at least ten calls, and it is started once
        // only. Its end leads to finishReading.
        if (reading >= 50 && reading <= 90 && _readingTicks > 9 && !_readingLightShown) {
            _readingTicks = 0;
            _readingLightShown = true;
            Node* item = _thermometer ? _thermometer->getChildByName("layer_item") : nullptr;
            blink(item ? item->getChildByName("thermometer_red_light") : nullptr, [this] { finishReading(); });
        }
        if (reading >= 100) {
            if (_feverBar) _feverBar->setPercentage(100);
            unschedule(kUpdateTimeKey);
            // The step changes now although nextStep follows 2.4 seconds later (1.9 + 0.5). The
            // selector is unscheduled at the same time, so this block cannot run twice.
            _step = kIceBagStep;
            runActionDelay(1.9f, [this] {
                runActionDelay(0.5f, [this] {
                    if (_front) _front->setVisible(false);
                    if (_thermometer) _thermometer->setLocalZOrder(99999);
                    _busy = false;
                    nextStep();
                });
            });
        }
        return;
    }
    if (_step != kSyrupStep || !_syrup) return;
    // The syrup shrinks while it is above the limit; the first call that finds it at or below the
    // limit goes on to finish it.
    if (_syrup->getScale() > kSyrupDoneScale) {
        _syrupScale -= kSyrupStepAmount;
        _syrup->setScale(_syrupScale);
        return;
    }
    // A scale of 0 also tells onPillbottleWIllMoveTo that nothing is left, so further contact
    // starts no drinking.
    _syrup->setScale(0);
    Common::sound.stop(names().voices.drink);
    // Lets the drink track return to idle at the end of its cycle even while the spoon still
    // touches the mouth.
    _syrupDone = true;
    praiseFace();
    unschedule(kUpdateTimeKey);
}

// Runs when the reading light has finished blinking: zooms the scene to the play view, then turns,
// scales and moves the thermometer to its parking place.
void FeverColdGame::finishReading() {
    runActionDelay(0.5f, [this] {
        _bgLayer = findLayer("layer_bg");
        if (!_bgLayer) return;
        layerZoomAndMove(_bgLayer, findNode("nodePlay"), 0.5f, 0, [this] {
            runActionDelay(0.3f, [this] {
                Node* park = findNode("thermometryPosition");
                if (!_thermometer || !park) return;
                _thermometer->setEnabled(false, true);
                // The thermometer joins the parent of the parking node first, because the
                // position, scale and rotation used as targets below are relative to that parent.
                GameUtils::layerChange(_thermometer, park->getParent(), 0);
                if (_thermometerTips)
                    _thermometerTips->runAction(
                        engine::Sequence::create(engine::FadeOut::create(0.2f), engine::FadeTo::create(0, 0)));
                _thermometer->runAction(engine::EaseSineOut::create(engine::RotateTo::create(0.5f, park->getRotation())));
                _thermometer->runAction(engine::ScaleTo::create(1.0f, park->getScaleX(), park->getScaleY()));
                _thermometer->runAction(engine::EaseSineOut::create(engine::MoveTo::create(0.5f, park->getPosition())));
                if (_front) {
                    _front->stopAllAnimation();
                    _front->setVisible(false);
                }
                runActionDelay(0.3f, [this] { GameUtils::layerChange(_thermometer, _sceneJson, 0); });
            });
        }, true);
    });
}

// ================================================================ step 1: thermometer

bool FeverColdGame::onPlateTouchAble(Node*, QXTouchEvent* event) {
    // Refuses the touch outside this step or while the tool is still held or returning.
    if (_step != kThermometerStep || !_thermometer || _thermometer->getTag() != 0) return false;
    const FeverColdNames& n = names();
    setEyeFollowPos(event);
    _thermometer->setTag(1);
    if (_thermometerTips) _thermometerTips->runAction(engine::FadeIn::create(0.2f));
    // With no sneeze running the mouth opens at once. Otherwise the grab is only noted, and the
    // kSneezeTrack case opens the mouth when the sneeze is over.
    if (_animalSkeleton && _animalSkeleton->isSkeletonAniCompleted(kSneezeTrack)) {
        _animalSkeleton->stopAllAnimation();
        _animalSkeleton->playAnimation(n.mouthOpen, false, kMouthOpenTrack);
        _busy = true;
    } else {
        _grabbedDuringSneeze = true;
    }
    if (!Common::sound.isPlaying(n.voices.thermometer)) Common::sound.play(n.voices.thermometer);
    _thermometer->setLocalZOrder(100);
    moveToFinger(_thermometer, event, 1.25f);
    // The angle is noted before the turn below begins, so that a miss can rotate the thermometer
    // back to it.
    if (!_toolOnTarget) _thermometerRotation = _thermometer->getRotation();
    // Points the thermometer half a turn away from the angle of the tips: tips at 30 degrees give
    // 210. The same sum is used when it is placed.
    _thermometer->runAction(
        engine::RotateTo::create(0.1f, (_thermometerTips ? _thermometerTips->getRotation() : 0) + 180));
    Common::sound.play("Common:itemGrab");
    return true;
}

bool FeverColdGame::onPlateWIllMoveTo(Node*, QXTouchEvent* event) {
    // Worked out again at every move, so the release handler acts on the last position tested.
    _toolOnTarget = GameUtils::isNodeInsideOtherNode(_thermometer, _thermometerAnchor);
    setEyeFollowPos(event);
    return true;
}

// A release off the mouth closes it and brings the thermometer back; a release on it sends the
// plate away and hands over to placeThermometer.
void FeverColdGame::onPlateTouchEnded(Node*, QXTouchEvent*) {
    const FeverColdNames& n = names();
    endEyeFollow();
    Common::sound.stop("Common:itemGrab");
    if (_thermometerTips)
        _thermometerTips->runAction(engine::Sequence::create(engine::FadeOut::create(0.2f), engine::FadeTo::create(0, 0)));
    if (!_toolOnTarget) {
        Common::sound.stop(n.voices.thermometer);
        if (_animalSkeleton) {
            _animalSkeleton->playAnimation(kIdle, true, kIdleTrack);
            // kMissTrack has no case in the listener, so this closing has no follow-up, unlike the
            // same animation on kHealedCloseTrack.
            _animalSkeleton->playAnimation("aniMouseclose02", false, kMissTrack);
            _animalSkeleton->stopAnimation(kMouthOpenTrack);
        }
        _grabbedDuringSneeze = false;
        _busy = false;
        QXLayer* t = _thermometer;
        t->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::Hide::create()));
        // The wait equals the fade-out, so the tool turns and moves back unseen before it pops up
        // in its place.
        t->runActionDelay(0.3f, [this, t] {
            t->runAction(engine::Sequence::create(
                engine::Spawn::create(engine::RotateTo::create(0.1f, _thermometerRotation),
                                      engine::MoveTo::create(0.1f, t->getSavedPosition())),
                call([this, t] {
                    t->restoreSavedZOrder();
                    Common::sound.play("Common:popIn");
                    Interaction::show(t, 3, 0, 1, 0.3f, nullptr, nullptr);
                    // The tag returns to 0 only after the tool has reappeared; a grab before that
                    // would collide with the return actions.
                    t->runActionDelay(0.5f, [t] { t->setTag(0); });
                })));
        });
        return;
    }
    _grabbedDuringSneeze = false;
    plateOut(nullptr);
    Node* one = findNode("noteThermometerOne");
    // The reparenting must come before the conversion below and before placeThermometer, since
    // both give positions relative to the new parent.
    if (one) GameUtils::layerChange(_thermometer, one->getParent(), 0);
    if (_thermometerTips) {
        const Vec2 tips = _thermometer->getParent()->convertToNodeSpace(TreatmentScene::worldOf(_thermometerTips));
        _thermometer->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.2f, tips), engine::RotateTo::create(0.2f, _thermometerTips->getRotation() + 180)));
    }
    _thermometer->setEnabled(false, true);
    placeThermometer();
}

// Plays the placing as a timeline from the moment of release: at 0.2 s the move to the first note,
// at 1.2 s to the second, at 1.4 s the mouth closes. Half a second later the view zooms in, and
// the reading starts when that zoom ends.
void FeverColdGame::placeThermometer() {
    const FeverColdNames& n = names();
    Node* one = findNode("noteThermometerOne");
    Node* two = findNode("noteThermometerTwo");
    runActionDelay(0.2f, [this, one] {
        if (one) _thermometer->runAction(engine::MoveTo::create(0.2f, one->getPosition()));
        Common::sound.play("Effect:step03");
        Common::sound.play("Narrator:girl");
        restartParticle(_thermometerParticle);
    });
    runActionDelay(1.2f, [this, two] {
        if (two) _thermometer->runAction(engine::MoveTo::create(0.2f, two->getPosition()));
    });
    // The lambda keeps a reference to the names, which must still be alive when the delay has
    // passed.
    runActionDelay(1.4f, [this, &n] {
        Common::sound.stop(n.voices.thermometer);
        auto animalCloses = [this] {
            if (!_animalSkeleton) return;
            _animalSkeleton->playAnimation(kIdle, true, kIdleTrack);
            _animalSkeleton->playAnimation("aniMouseclose02", false, kPlacedTrack);
        };
        if (n.frontShownAfterClose) {
            // The front part is hidden while its mouth closes; its listener shows it.
            _thermometer->runActionDelay(0.1f, [this, animalCloses] {
                if (_animalSkeleton) _animalSkeleton->stopAllAnimation();
                animalCloses();
                if (_front) {
                    _front->setVisible(false);
                    _front->playAnimation(kIdle, true, 0);
                    // Played on track 1 because its completion makes the listener from
                    // initAnimation show the front part above the thermometer.
                    _front->playAnimation("aniMouseclose02", false, 1);
                }
            });
        } else {
            if (_front) {
                _front->setVisible(true);
                _front->playAnimation(kIdle, true, 0);
                _front->playAnimation("aniMouseclose02", false, 1);
                _front->setLocalZOrder(_thermometer->getLocalZOrder() + 100);
            }
            runActionDelay(0, animalCloses);
        }
        runActionDelay(0.5f, [this] {
            if (!_bgLayer) return;
            layerZoomAndMove(_bgLayer, findNode("nodeThermometer"), 0.5f, 0, [this] {
                runActionDelay(0, [this] {
                    _bgLayer = findLayer("layer_bg");
                    // Measuring begins with the first call here; the bar itself starts rising a
                    // second later, so the ten calls needed for the light have normally passed by
                    // then.
                    UpdateTime(1.0f);
                    schedule([this](float dt) { UpdateTime(dt); }, kUpdateTimeKey);
                    runActionDelay(1.0f, [this] {
                        Common::sound.play("P00402:001");
                        // The sine ease slows towards the end: from 30 the bar passes 50 after
                        // about 0.6 s and reaches 100 at 3.4 s. UpdateTime watches these values to
                        // start the light and to end the step.
                        if (_feverBar) _feverBar->runAction(engine::EaseSineOut::create(engine::ProgressTo::create(3.4f, 100)));
                    });
                });
            }, true);
        });
    });
}

// ================================================================ step 2: ice bag

QXSkeletonAnimation* FeverColdGame::iceBag() const { return _iceBags[static_cast<size_t>(_iceBagChoice)]; }

// Opens the choice frame on the press itself and disables the box in the same go, so that it
// cannot be opened twice.
bool FeverColdGame::onMedicineClickBtnTouchAble(Node*, QXTouchEvent*) {
    if (_step != kIceBagStep || !_iceBagButton) return false;
    _choicePressed = true;
    _iceBagButton->setEnabled(false, true);
    _iceBagButton->setTag(0);
    scaleToSaved(_iceBagButton, 1);
    ShowVisible(_iceBagLayer, true);
    _iceBagButton->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create()));
    // Ice bags and tissues share one frame, so one group is shown and the other hidden before it
    // fades in.
    ShowVisible(_iceBagTypeLayer, true);
    ShowVisible(_tissueTypeLayer, false);
    _diyFrame->setLocalZOrder(999);
    _diyFrame->setEnabled(true, true);
    Common::sound.play("Common:popup");
    fadeInItem(_diyFrame, 0.3f, 0.5f, nullptr, 0);
    return true;
}

// Once the finger has been dragged out, the touch is ended and the press no longer counts as a
// choice.
bool FeverColdGame::onMedicineClickBtnWillMoveTo(Node* node, QXTouchEvent* event) {
    if (dragOut(event)) {
        _choicePressed = false;
        node->setTag(1);
        if (QXBase* base = qx(node)) base->endThisTouch(event->touch);
    }
    return false;
}

// Nothing is left to do on release, as the press has already opened the frame; the handler fills
// the third place of the triad.
void FeverColdGame::onMedicineClickBtnTouchEnded(Node*, QXTouchEvent*) {}

bool FeverColdGame::onpicebagTypeSpriteTouchAblle(Node* node, QXTouchEvent*) {
    if (_step != kIceBagStep) return false;
    Common::sound.play("Common:itemGrab");
    // While one icon is held the whole frame is off, which prevents a second icon from being
    // pressed. The release turns it on again.
    _diyFrame->setEnabled(false, true);
    _choicePressed = true;
    scaleToSaved(node, 1.1f);
    return true;
}

// Cancels the choice when the finger drags out: with _choicePressed false the release handler
// stops after restoring the icon. The tissue boxes use this handler as well.
bool FeverColdGame::onpicebagTypeSpriteWIllMoveTo(Node* node, QXTouchEvent* event) {
    if (dragOut(event)) {
        _choicePressed = false;
        if (QXBase* base = qx(node)) base->endThisTouch(event->touch);
    }
    return false;
}

void FeverColdGame::onpicebagTypeSpriteTouchEnded(Node* node, QXTouchEvent*) {
    scaleToSaved(node, 1);
    // Turned on first so that a cancelled press can be tried again; a valid choice disables the
    // frame for good a few lines below.
    _diyFrame->setEnabled(true, true);
    if (!_choicePressed) return;
    for (QXSprite* icon : _iceBagIcons) enable(icon, false);
    ShowVisible(_iceBagButton, false);
    ShowVisible(_iceBagLayer, true);
    _diyFrame->setEnabled(false, true);
    // The clamp keeps the choice inside the lists, which hold kChoiceItemCount entries.
    _iceBagChoice = std::clamp(node->getTag(), 0, kChoiceItemCount - 1);
    QXSkeletonAnimation* bag = iceBag();
    if (bag) {
        Interaction::show(bag, 3, 0, 1, 0.3f, nullptr, nullptr);
        bag->playAnimation("aniIdle", false, 0);
    }
    Common::sound.play("Common:popIn");
    Common::sound.play("Common:close");
    fadeOutItem(_diyFrame, 0, 0.5f, nullptr, 0);
}

bool FeverColdGame::onIcebagTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != kIceBagStep || node->getTag() != 0) return false;
    Common::sound.play("Common:itemGrab");
    _busy = true;
    // The bag is dragged twice: first onto the animal, and later, once _iceBagOn is set, from
    // there to the bin. The first drag shows the target tip, the second opens the lid.
    if (!_iceBagOn) {
        if (Node* tip = _iceBagTips[static_cast<size_t>(_iceBagChoice)]) tip->runAction(engine::FadeIn::create(0.2f));
        node->setTag(1);
        setEyeFollowPos(event);
        _iceBagLayer->setLocalZOrder(100);
    } else {
        // Ordered relative to the bin, because placeIceBag has by then moved the layer to the
        // bin's parent.
        _iceBagLayer->setLocalZOrder((_trash ? _trash->getLocalZOrder() : 0) + 100);
        if (trashLooksClosed()) openLid();
    }
    _iceBagLayer->runAction(engine::ScaleTo::create(0.1f, _iceBagLayer->getSavedScaleX() * 1.1875f,
                                                    _iceBagLayer->getSavedScaleY() * 1.1875f));
    node->stopActionByTag(kFollowActionTag);
    engine::Action* move = engine::MoveTo::create(0.1f, TreatmentScene::fingerInParent(node, event));
    move->setTag(kFollowActionTag);
    node->runAction(move);
    return true;
}

bool FeverColdGame::onIcebagWIllMoveTo(Node* node, QXTouchEvent* event) {
    setEyeFollowPos(event);
    // Tested during the first drag only. The value stays true after the bag has been placed, so in
    // the second drag a release anywhere throws the bag into the bin.
    if (!_iceBagOn) _iceBagOnTarget = GameUtils::isNodeInsideOtherNode(node, _iceBagTips[static_cast<size_t>(_iceBagChoice)]);
    return true;
}

void FeverColdGame::onIcebagTouchEnded(Node* node, QXTouchEvent*) {
    endEyeFollow();
    Common::sound.stop("Common:itemGrab");
    if (Node* tip = _iceBagTips[static_cast<size_t>(_iceBagChoice)]) tip->runAction(engine::FadeOut::create(0.2f));
    QXSkeletonAnimation* bag = dynamic_cast<QXSkeletonAnimation*>(node);
    if (!bag) return;
    if (!_iceBagOnTarget) {
        _busy = false;
        bag->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::Hide::create()));
        // Waits for the fade-out, then moves the bag home unseen, shrinks its layer back and shows
        // it again. The tag makes it available one second later.
        bag->runActionDelay(0.3f, [this, bag] {
            bag->runAction(engine::Sequence::create(
                engine::MoveTo::create(0.1f, bag->getSavedPosition()), call([this, bag] {
                    _iceBagLayer->runAction(engine::ScaleTo::create(0.1f, _iceBagLayer->getSavedScaleX(),
                                                                    _iceBagLayer->getSavedScaleY()));
                    _iceBagLayer->restoreSavedZOrder();
                    Common::sound.play("Common:popIn");
                    Interaction::show(bag, 3, 0, 1, 0.3f, nullptr, nullptr);
                    bag->runActionDelay(1.0f, [bag] { bag->setTag(0); });
                })));
        });
        return;
    }
    if (!_iceBagOn) placeIceBag();
    else throwIceBag();
}

// Lays the bag on the animal: moves its layer beside the bin, slides the bag to the target spot,
// binds the layer to a bone and then lets the cooling run.
void FeverColdGame::placeIceBag() {
    QXSkeletonAnimation* bag = iceBag();
    Node* binParent = _trash ? _trash->getParent() : _sceneJson;
    GameUtils::layerChange(_iceBagLayer, binParent, 0);
    // Both particle systems go to the same parent as the bag and 10 above it, since z-order
    // compares siblings and they would otherwise not be ranked against the bag.
    for (engine::ParticleSystemQuad* particle : {_iceBagParticle, _faceParticle}) {
        if (!particle) continue;
        GameUtils::layerChange(particle, binParent, 0);
        particle->setLocalZOrder(_iceBagLayer->getLocalZOrder() + 10);
    }
    plateOut(nullptr);
    bag->setEnabled(false, true);
    // Every kind of bag uses the first position. Its world point is converted to the bag's parent,
    // the space in which MoveTo works.
    if (Node* spot = _iceBagPositions[0])
        bag->runAction(engine::MoveTo::create(0.2f, bag->getParent()->convertToNodeSpace(TreatmentScene::worldOf(spot))));
    bag->runActionDelay(0.18f, [this, bag] {
        const FeverColdNames& n = names();
        if (_animalSkeleton) {
            // The distance to the bone as it stands now, plus a correction from the names, keeps
            // the layer where it lies when the bone starts to carry it.
            const Vec2 offset = _animalSkeleton->getBoneOffsetOf(_iceBagLayer, n.iceBagBone) + n.iceBagOffset;
            _animalSkeleton->bindNodeToBone(_iceBagLayer, n.iceBagBone, offset, false, 0, false, 1);
        }
        Common::sound.play("Effect:step03");
        Common::sound.play("Narrator:girl");
        restartParticle(_iceBagParticle);
        // The tag would allow a new grab already, but the bag stays disabled until the cooling is
        // over and the bin has come in.
        bag->setTag(0);
        bag->runActionDelay(1.1f, [this] { coolIceBag(); });
    });
}

// Plays the bag's cooling animation once at half speed, with smoke and fading sweat, and then
// brings in the bin for the second drag.
void FeverColdGame::coolIceBag() {
    QXSkeletonAnimation* bag = iceBag();
    Common::sound.play("P00402:002");
    // The blush goes from the skeleton's atlas page itself, as transparent pixels.
    if (_animalSkeleton) _animalSkeleton->setSlotAttachmentTexture("hongyun", nullptr, static_cast<engine::Image*>(nullptr));
    bag->setTimeScale(0.5f);
    // Set before the animation starts so that its end is not missed. Track 1 is the cooling; the
    // bag's idle on track 0 is ignored.
    bag->setCompleteListener([this, bag](int track, int) {
        if (track != 1) return;
        restartParticle(_faceParticle);
        Common::sound.play("Effect:vary");
        runActionDelay(0, [this, bag] {
            if (_trashFront) _trashFront->setVisible(true);
            if (_trashFrontOpen) _trashFrontOpen->setVisible(false);
            if (_trash) _trash->setVisible(true);
            trashIn([this, bag] {
                // Both lines wait for the bin to arrive, because from here a touch on the bag
                // leads to a throw into it.
                _iceBagOn = true;
                bag->setEnabled(true, true);
            });
        });
    });
    bag->playAnimation("aniAction", false, 1);
    if (_smokeParticle) {
        _smokeParticle->setPosition(_smokeParticle->getParent()->convertToNodeSpace(TreatmentScene::worldOf(_iceBagLayer)));
        _smokeParticle->resetSystem();
    }
    // The smoke stops after 3 seconds whether or not the bag's animation has ended, and the sweat
    // fades at the same moment.
    runActionDelay(3.0f, [this] {
        if (_smokeParticle) _smokeParticle->stopSystem();
        if (_sweat) _sweat->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create()));
    });
}

// Sends an item into the bin in 0.8 seconds and calls landed at the end. The item becomes a child
// of the bin, so it can pass in front of and then behind the bin's front part, and landed decides
// what becomes of it.
void FeverColdGame::flyIntoTrash(Node* item, float endScale, Callback landed) {
    Node* front = _trash ? _trash->getChildByName("trash_front") : nullptr;
    GameUtils::layerChange(item, _trash, 0);
    item->setLocalZOrder(101);
    // The item starts at 101, above the front at 100. Halfway through the flight it drops to 99
    // and so disappears behind the front.
    item->runAction(engine::Sequence::create(engine::DelayTime::create(0.4f), call([item] { item->setLocalZOrder(99); })));
    if (front) front->setLocalZOrder(100);
    const Vec2 to = front ? front->getPosition() : Vec2::ZERO;
    const float h = calcTrashDropHeight(item->getPosition(), _trash->getPosition());
    // Shrinking, one full turn and a single jump run together for the same 0.8 seconds, so landed
    // is called when all three are done.
    item->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.8f, endScale), engine::RotateBy::create(0.8f, 360),
                              engine::JumpTo::create(0.8f, to, h, 1)),
        call(std::move(landed))));
}

void FeverColdGame::throwIceBag() {
    QXSkeletonAnimation* bag = iceBag();
    bag->setEnabled(false, true);
    // The binding must go before the flight, or the skeleton would keep moving the layer that the
    // bag came from.
    if (_animalSkeleton) _animalSkeleton->removeBindNode(_iceBagLayer);
    // Keeps the lid from being tapped shut while the bag is in the air; the syrup step enables it
    // again.
    enable(_trashBack, false);
    runActionDelay(1.0f, [] { Common::sound.play("Common:trashDrop"); });
    flyIntoTrash(bag, 0.4f, [this, bag] {
        bag->setVisible(false);
        startFeverFall();
        runActionDelay(0.8f, [this] {
            if (!_animalSkeleton) return;
            _animalSkeleton->stopAllAnimation();
            Common::sound.play(names().voices.sad);
            // This track carries the game on: its completion closes the lid, sends the bin away
            // and begins the syrup step.
            _animalSkeleton->playAnimation("aniSadaction", false, kIceBagSadTrack);
        });
    });
}

// ================================================================ bin

bool FeverColdGame::trashLooksClosed() const { return _trashFront && _trashFront->isVisible(); }

// The lid's state is kept only in which front sprite is visible, so both must be switched together
// for trashLooksClosed to stay right.
void FeverColdGame::openLid() {
    Common::sound.play("Common:trashOpen");
    if (_trashFrontOpen) _trashFrontOpen->setVisible(true);
    if (_trashFront) _trashFront->setVisible(false);
}

void FeverColdGame::closeLid() {
    Common::sound.play("Common:trashClose");
    if (_trashFrontOpen) _trashFrontOpen->setVisible(false);
    if (_trashFront) _trashFront->setVisible(true);
}

bool FeverColdGame::onTrashBackTouchAble(Node*, QXTouchEvent*) { return true; }

bool FeverColdGame::onTrashBackWillMoveTo(Node* node, QXTouchEvent* event) {
    if (dragOut(event))
        if (QXBase* base = qx(node)) base->endThisTouch(event->touch);
    return false;
}

// A tap toggles the lid. It is blocked by disabling the back sprite during throws, not by a test
// here.
void FeverColdGame::onTrashBackTouchEnded(Node*, QXTouchEvent*) {
    if (trashLooksClosed()) openLid();
    else closeLid();
}

// ================================================================ step 3: syrup

bool FeverColdGame::onPillbottleTouchAble(Node*, QXTouchEvent* event) {
    // The tag refuses a new grab until a released spoon has gone back and reappeared.
    if (_step != kSyrupStep || !_spoon || _spoon->getTag() != 0) return false;
    Common::sound.play("Common:itemGrab");
    _spoon->setTag(1);
    setEyeFollowPos(event);
    _pillBottle->setLocalZOrder(100);
    _spoon->setLocalZOrder(_pillBottle->getLocalZOrder() + 1);
    moveToFinger(_spoon, event, 1.2f);
    return true;
}

// Starts drinking when the spoon's probe meets the mouth and pauses it when they part. The syrup
// left is kept in _syrupScale, so a new contact carries on from the same amount.
bool FeverColdGame::onPillbottleWIllMoveTo(Node*, QXTouchEvent* event) {
    _busy = true;
    setEyeFollowPos(event);
    Node* probe = _spoon->getChildByName("node_spoon");
    Node* mouth = findNode("mouthArea");
    // The inverse of the spoon's scale goes to the overlap test: a scale of 1.25 gives 0.8. The
    // scale must therefore not be 0 during a drag.
    const engine::Size factors(1 / _spoon->getScaleX(), 1 / _spoon->getScaleY());
    const bool touching = probe && mouth && GameUtils::isNodeIntersectOtherNode(probe, mouth, factors);
    if (touching && _syrup && _syrup->getScale() > 0) {
        // Already drinking, so the selector is not scheduled again on every move.
        if (_toolOnTarget) return true;
        if (_animalSkeleton && _animalSkeleton->isSkeletonAniCompleted(kDrinkTrack))
            _animalSkeleton->playAnimation("aniDrink", true, kDrinkTrack);
        const char* drink = names().voices.drink;
        if (!Common::sound.isPlaying(drink)) Common::sound.play(drink);
        _toolOnTarget = true;
        // The first sip is taken at once, and the schedule goes on from there while contact lasts.
        UpdateTime(0.1f);
        schedule([this](float dt) { UpdateTime(dt); }, kUpdateTimeKey);
    } else {
        // Stops the syrup from shrinking. The animation and voice end later, when the drink track
        // completes and finds _toolOnTarget false.
        unschedule(kUpdateTimeKey);
        _toolOnTarget = false;
    }
    return true;
}

void FeverColdGame::onPillbottleTouchEnded(Node*, QXTouchEvent*) {
    _toolOnTarget = false;
    endEyeFollow();
    unschedule(kUpdateTimeKey);
    Common::sound.stop("Common:itemGrab");
    Node* front = _pillBottle->getChildByName("pillbottle_bottle_front");
    // One below the bottle's front part, so a front at 5 puts the spoon at 4 and it stands inside
    // the bottle.
    const int behindFront = (front ? front->getLocalZOrder() : 0) - 1;
    QXLayer* spoon = _spoon;
    // The same limit as in UpdateTime: a release just after the syrup reaches it counts as
    // finished, even before the call that sets the scale to 0.
    if (_syrup && _syrup->getScale() <= kSyrupDoneScale) {
        runActionDelay(1.0f, [this] {
            if (!_animalSkeleton) return;
            _animalSkeleton->stopAllAnimation();
            Common::sound.play(names().voices.sad);
            _animalSkeleton->playAnimation("aniSadaction", false, kSadTrack);
        });
        startFeverFall();
        spoon->setLocalZOrder(behindFront);
        // Changed at the release and not after the animations, so the spoon refuses touches from
        // now on.
        _step = kTissueStep;
        // Keeps a finished idle loop from starting a sneeze over the sad reaction that follows.
        _busy = true;
        spoon->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::Hide::create()));
        spoon->runActionDelay(0.3f, [spoon] {
            spoon->runAction(engine::Sequence::create(
                engine::MoveTo::create(0.1f, spoon->getSavedPosition()),
                engine::ScaleTo::create(0.1f, spoon->getSavedScaleX(), spoon->getSavedScaleY())));
        });
        runActionDelay(0.5f, [this, spoon, behindFront] {
            _step = kTissueStep;
            _busy = true;
            unschedule(kUpdateTimeKey);
            plateOut([this] {
                // The bottle and spoon are hidden only when the plate is out, and then the tissue
                // step may use the same plate.
                runActionDelay(0.5f, [this] {
                    ShowVisible(_pillBottle, false);
                    ShowVisible(_spoon, false);
                    nextStep();
                });
            });
            spoon->setLocalZOrder(behindFront);
        });
        return;
    }
    spoon->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::Hide::create()));
    // Idle loops went on counting during the drag; without this reset a sneeze could follow right
    // after the release.
    _idleLoops = 0;
    _busy = false;
    spoon->setLocalZOrder(behindFront);
    // The spoon waits until it has faded out, goes home, regains its scale and pops up; only then
    // does its tag allow a new grab.
    spoon->runActionDelay(0.3f, [spoon] {
        Interaction::move(spoon, 0, spoon->getSavedPosition(), 0, 0.1f, Vec2::ZERO, 2, nullptr, call([spoon] {
            spoon->runAction(engine::ScaleTo::create(0.1f, spoon->getSavedScaleX(), spoon->getSavedScaleY()));
            spoon->runActionDelay(0.1f, [spoon] {
                Common::sound.play("Common:popIn");
                Interaction::show(spoon, 3, 0, 1, 0.3f, nullptr, nullptr);
                spoon->runActionDelay(0.5f, [spoon] { spoon->setTag(0); });
            });
        }));
    });
}

// ================================================================ step 4: tissues

bool FeverColdGame::onPepperboxClickBtnTouchAble(Node*, QXTouchEvent*) {
    if (_step != kTissueStep || !_tissueButton) return false;
    _tissueButton->setEnabled(false, true);
    _tissueButton->setTag(0);
    scaleToSaved(_tissueButton, 1);
    // The reverse of the ice bag step: the shared frame now shows the tissue boxes and hides the
    // bags.
    ShowVisible(_tissueTypeLayer, true);
    ShowVisible(_iceBagTypeLayer, false);
    _diyFrame->setLocalZOrder(999);
    _tissueButton->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create()));
    _diyFrame->setEnabled(true, true);
    Common::sound.play("Common:popup");
    fadeInItem(_diyFrame, 0.3f, 0.5f, nullptr, 0);
    return true;
}

bool FeverColdGame::onPepperboxClickBtnWIllMoveTo(Node* node, QXTouchEvent* event) {
    if (dragOut(event)) {
        node->setTag(1);
        if (QXBase* base = qx(node)) base->endThisTouch(event->touch);
    }
    return false;
}

void FeverColdGame::onPepperboxClickBtnTouchEnded(Node*, QXTouchEvent*) {}

bool FeverColdGame::onpepperBox_pepperTouchAble(Node* node, QXTouchEvent*) {
    if (_step != kTissueStep) return false;
    _diyFrame->setEnabled(false, true);
    _choicePressed = true;
    Common::sound.play("Common:itemGrab");
    // The whole kind is enlarged, not the touched node, because the press may have hit either the
    // box or the tissue in it.
    scaleToSaved(_tissueTypes[static_cast<size_t>(std::clamp(node->getTag(), 0, kChoiceItemCount - 1))], 1.1f);
    return true;
}

bool FeverColdGame::onpepperBox_pepperWIllMoveTo(Node* node, QXTouchEvent* event) {
    return onpicebagTypeSpriteWIllMoveTo(node, event);
}

void FeverColdGame::onpepperBox_pepperTouchEnded(Node* node, QXTouchEvent*) {
    const int index = std::clamp(node->getTag(), 0, kChoiceItemCount - 1);
    scaleToSaved(_tissueTypes[static_cast<size_t>(index)], 1);
    _diyFrame->setEnabled(true, true);
    if (!_choicePressed) return;
    // The choice is final, so all the kinds are disabled and not only the chosen one.
    for (QXLayer* type : _tissueTypes) enable(type, false);
    _diyFrame->setEnabled(false, true);
    ShowVisible(_tissueButton, false);
    ShowVisible(_tissueLayer, true);
    _tissueChoice = index;
    Interaction::show(_trayTissueBoxes[static_cast<size_t>(index)], 3, 0, 1, 0.3f, nullptr, nullptr);
    Common::sound.play("Common:close");
    Common::sound.play("Common:popIn");
    fadeOutItem(_diyFrame, 0, 0.5f, nullptr, 0);
    // The bin comes in with the choice, since every tissue pulled from the tray ends up in it.
    trashIn(nullptr);
}

bool FeverColdGame::onPlatePepperMedicineTouchAble(Node* node, QXTouchEvent* event) {
    // One tissue at a time: the lock is taken here and released when the tissue has landed, or at
    // once if no sprite could be made.
    if (_step != kTissueStep || _tissueInHand) return false;
    _tissueInHand = true;
    setEyeFollowPos(event);
    Common::sound.play("Common:itemGrab");
    if (trashLooksClosed()) openLid();
    _wiggleRunning = false;
    _tissueReleased = false;
    _touchedTrayTissue = dynamic_cast<QXSprite*>(node);
    // A new sprite follows the finger while the tray's tissue stays as the touch target. The file
    // number is the choice plus one, so choice 0 loads pepper_01.png.
    _flyingTissue = QXSprite::create(numbered("game/p004_dog_game02/pepper/pepper_%02d.png", _tissueChoice + 1), true);
    if (_flyingTissue) {
        _flyingTissue->saveCurrentScale();
        _sceneJson->addChild(_flyingTissue, 999);
        // Starts where the tray's tissue is, converted to the scene's space because the sprite is
        // a child of the scene.
        _flyingTissue->setPosition(_sceneJson->convertToNodeSpace(TreatmentScene::worldOf(node)));
        _flyingTissue->setScale(0.65f);
        _flyingTissue->setOpacity(0);
        engine::Action* move = engine::EaseQuadraticActionOut::create(engine::MoveTo::create(0.3f, TreatmentScene::fingerInParent(_flyingTissue, event)));
        move->setTag(kFollowActionTag);
        _flyingTissue->runAction(move);
        _flyingTissue->runAction(engine::FadeIn::create(0.3f));
        _tissuesInFlight.push_back(_flyingTissue);
    }
    if (QXSprite* trayTissue = _trayTissues[static_cast<size_t>(_tissueChoice)]) trayTissue->setOpacity(0);
    // Assumes an unused tissue until it touches the nose; finishTissue reads this flag to tell a
    // wipe from a mere throw.
    _tissueUnused = true;
    return true;
}

bool FeverColdGame::onPlatePepperMedicinexWIllMoveTo(Node* node, QXTouchEvent* event) {
    setEyeFollowPos(event);
    if (!_flyingTissue) return false;
    // The opening move would fight with the position set on the next line, so it is stopped as
    // soon as the finger moves.
    _flyingTissue->stopActionByTag(kFollowActionTag);
    _flyingTissue->setPosition(TreatmentScene::fingerInParent(_flyingTissue, event));
    Node* nose = findNode("NoseArea");
    const engine::Size factors(1 / node->getScaleX(), 1 / node->getScaleY());
    if (!nose || !GameUtils::isNodeIntersectOtherNode(_flyingTissue, nose, factors)) return false;
    // The latch makes a tissue count as one wipe however often it crosses the nose. finishTissue
    // opens it again for the next tissue.
    if (!_wipeLatched) {
        _wiggleRunning = true;
        // Pairs of x offset and seconds for a sideways shake that dies down. The offsets cancel
        // out (-4 + 8 - 4, then -3 + 6 - 3 and so on), so the shake by itself leaves no shift.
        static const float kWiggle[][2] = {{-4, 0.017f}, {8, 0.051f},   {-4, 0.085f},   {-3, 0.0119f}, {6, 0.0153f},
                                           {-3, 0.0187f}, {-2, 0.0221f}, {4, 0.0255f},  {-2, 0.0272f}, {-1, 0.017f},
                                           {2, 0.051f},  {-1, 0.013f},  {0, 0.017f}};
        std::vector<engine::FiniteTimeAction*> moves;
        for (const auto& m : kWiggle) moves.push_back(engine::MoveBy::create(m[1], Vec2(m[0], 0)));
        // If the finger was lifted during the shake, the throw was held back and is started here.
        moves.push_back(call([this] {
            _wiggleRunning = false;
            if (_tissueReleased) finishTissue();
        }));
        _flyingTissue->runAction(engine::Sequence::create(moves));
        ++_wipeCount;
        if (_animalSkeleton && _animalSkeleton->isSkeletonAniCompleted(kSnotTrack)) {
            _animalSkeleton->stopAllAnimation();
            _animalSkeleton->playAnimation("aniNosesnot", false, kSnotTrack);
        }
        const char* wipe = names().voices.wipe;
        if (!Common::sound.isPlaying(wipe)) Common::sound.play(wipe);
        _wipeLatched = true;
    }
    runActionDelay(0.3f, [this] {
        ShowVisible(_noseLeft, false);
        ShowVisible(_noseRight, false);
    });
    _tissueUnused = false;
    return false;
}

void FeverColdGame::onPlatePepperMedicineTouchEnded(Node*, QXTouchEvent*) {
    _tissueReleased = true;
    // The release is noted first and the throw left to the end of the shake; otherwise the shake
    // and the flight would move the same sprite.
    if (_wiggleRunning) return;
    finishTissue();
}

// Throws the tissue into the bin and decides what follows: an unused one only frees the tray, a
// wipe makes the nose run again, and the fourth wipe ends the step.
void FeverColdGame::finishTissue() {
    QXSprite* tissue = _flyingTissue;
    if (QXSprite* trayTissue = _trayTissues[static_cast<size_t>(_tissueChoice)])
        trayTissue->runAction(engine::FadeIn::create(0.5f));
    endEyeFollow();
    Common::sound.stop("Common:itemGrab");
    runActionDelay(0.8f, [] { Common::sound.play("Common:trashDrop"); });
    if (!tissue) {
        _tissueInHand = false;
        return;
    }
    // Every tissue leaves the list of tissues in flight as it lands, the last wipe's too.
    auto dropFromFlight = [this, tissue] {
        // Only the pointer value is compared here, so this may run after the sprite has been
        // removed from its parent.
        _tissuesInFlight.erase(std::remove(_tissuesInFlight.begin(), _tissuesInFlight.end(), tissue),
                               _tissuesInFlight.end());
        if (_flyingTissue == tissue) _flyingTissue = nullptr;
    };
    const bool wiped = !_tissueUnused;
    if (wiped && _wipeCount > 3) {
        runActionDelay(1.0f, [this] {
            if (!_animalSkeleton) return;
            _animalSkeleton->stopAllAnimation();
            Common::sound.play(names().voices.sad);
            _animalSkeleton->playAnimation("aniSadaction", false, kSadTrack);
        });
        // No further tissue may be taken while the last one flies and the step closes.
        enable(_trayTissues[static_cast<size_t>(_tissueChoice)], false);
        enable(_trashBack, false);
        flyIntoTrash(tissue, 0.3f, [this, tissue, dropFromFlight] {
            tissue->removeFromParent();
            dropFromFlight();
            startFeverFall();
            // Changed on landing; nextStep comes only after the plate has left and another second
            // has passed.
            _step = kSprayStep;
            runActionDelay(0.3f, [this] {
                if (_trash) _trash->setVisible(true);
                closeLid();
                trashOut([this] { _tissueInHand = false; });
                plateOut([this] {
                    runActionDelay(1.0f, [this] {
                        ShowVisible(_tissueLayer, false);
                        enable(_trashBack, true);
                        nextStep();
                    });
                });
            });
        });
        return;
    }
    if (wiped) {
        // A nostril is drawn anew for each wipe, and the delay lets the tissue get clear before
        // the nose runs again.
        const int r = GameUtils::randomInt(2);
        runActionDelay(0.5f, [this, r] { snontAnimation(_noseLeft, _noseRight, r); });
        _runnyNostril = 0;
        _wipeLatched = false;
    }
    enable(_trashBack, false);
    flyIntoTrash(tissue, 0.3f, [this, tissue, dropFromFlight] {
        tissue->removeFromParent();
        dropFromFlight();
        enable(_trashBack, true);
        _tissueInHand = false;
        runActionDelay(0.3f, [this] {
            // The tray is free again before this check, so another tissue may be out by now; the
            // lid then stays open until no tissue is left in flight.
            if (_tissuesInFlight.empty() && !trashLooksClosed()) closeLid();
        });
    });
}

// ================================================================ step 5: throat spray

SpraySettings FeverColdGame::spraySettings() const {
    return {kSpraySound, "game/p004_dog_game02/medicinebottle_smoke.png", nullptr, PuffEase::Sine};
}

bool FeverColdGame::onMedicinebottleTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kSprayStep || !_sprayBottle || _sprayBottle->getTag() != 0) return false;
    Common::sound.play("Common:itemGrab");
    _sprayTime = 0;
    // Per-frame updates are needed only while the bottle is held: they start here and stop in
    // onMedicinebottleTouchEnded.
    scheduleUpdate();
    _sprayBottle->setTag(1);
    setEyeFollowPos(event);
    _sprayBottle->setLocalZOrder(100);
    _sprayBottle->runAction(engine::ScaleTo::create(0.1f, _sprayBottle->getSavedScaleX() * 1.1f,
                                                    _sprayBottle->getSavedScaleY() * 1.1f));
    _sprayBottle->stopActionByTag(kFollowActionTag);
    engine::Action* move = engine::MoveTo::create(0.1f, TreatmentScene::fingerInParent(_sprayBottle, event));
    move->setTag(kFollowActionTag);
    _sprayBottle->runAction(move);
    return true;
}

bool FeverColdGame::onMedicinebottleWIllMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    if (_step != kSprayStep) return false;
    const engine::Size factors(1 / _sprayBottle->getScaleX(), 1 / _sprayBottle->getScaleY());
    QXBase* back = qx(_sprayBack);
    // Handles just the look of the spray, the smoke and the lowered back part. The shrinking is
    // timed in updateStep, so it goes on while the finger rests.
    if (_touchNode && _tonsilArea && GameUtils::isNodeIntersectOtherNode(_touchNode, _tonsilArea, factors)) {
        if (!_isSpraying) {
            ShowVisible(_spraySmoke, true);
            // Always computed from the saved position, so entering and leaving the area repeatedly
            // does not make the part drift.
            if (back) _sprayBack->setPosition(back->getSavedPosition() - Vec2(0, kSprayBackDrop));
            _isSpraying = true;
        }
        return true;
    }
    Common::sound.stop(kSpraySound);
    ShowVisible(_spraySmoke, false);
    if (back) _sprayBack->setPosition(back->getSavedPosition());
    _isSpraying = false;
    return true;
}

// Adds up the time the nozzle spends on the tonsils and puffs once per interval. Time outside the
// area is not counted, but what has been collected is kept.
void FeverColdGame::updateStep(float dt) {
    if (_step != kSprayStep || !_touchNode || !_tonsilArea) return;
    if (!GameUtils::isNodeIntersectOtherNode(_touchNode, _tonsilArea)) {
        Common::sound.stop(kSpraySound);
        return;
    }
    _sprayTime += dt;
    if (_sprayTime < kSprayPuffInterval) return;
    sprayTick();
}

// One puff: shrinks the tonsils, then draws the spray. If a bone is missing the shrinking is
// skipped and the puff still appears.
void FeverColdGame::sprayTick() {
    if (!Common::sound.isPlaying(kSpraySound)) Common::sound.play(kSpraySound);
    const FeverColdNames& n = names();
    engine::skeleton::Bone* shrink = _animalSkeleton ? _animalSkeleton->findBone(n.shrinkTonsil) : nullptr;
    engine::skeleton::Bone* hold = _animalSkeleton ? _animalSkeleton->findBone(n.holdTonsil) : nullptr;
    engine::skeleton::Bone* third = _animalSkeleton ? _animalSkeleton->findBone("biantaoti3") : nullptr;
    if (shrink && hold && third) {
        const int o = _animalSkeleton->getSlotOpacity(n.holdTonsil);
        if (shrink->getScaleX() > kTonsilGone) {
            Common::sound.play(kShrinkSound);
            const float f = shrink->getScaleX() - kTonsilShrink;
            shrink->setScaleX(f);
            shrink->setScaleY(f);
            // holdTonsil must name a different bone from shrinkTonsil: this branch puts the held
            // bone back to 0.5, which would keep a shared one from ever getting down to 0.2.
            if (hold->getScaleX() <= kTonsilHeld) {
                hold->setScaleX(kTonsilHeld);
                hold->setScaleY(kTonsilHeld);
                _animalSkeleton->setSlotOpacity(n.holdTonsil, static_cast<uint8_t>(o > kTonsilFade ? o - kTonsilFade : 0));
            } else {
                hold->setScaleX(f);
                hold->setScaleY(f);
            }
            third->setScaleX(f);
            third->setScaleY(f);
        } else {
            // The shrinking bone has reached its limit, so the remaining tonsils vanish in a
            // single puff.
            for (engine::skeleton::Bone* bone : {shrink, third}) {
                bone->setScaleX(0);
                bone->setScaleY(0);
            }
            if (!_tonsilPraised) {
                // Puffs go on for as long as the bottle is held, so the flag keeps the praise to
                // one.
                _tonsilPraised = true;
                praiseFace();
            }
            for (const char* slot : {"biantaoti1", "biantaoti2", "biantaoti3"}) _animalSkeleton->setSlotOpacity(slot, 0);
        }
    }
    // The interval is subtracted instead of resetting to 0, so time left over counts towards the
    // next puff and the rhythm does not slip with the frame rate.
    _sprayTime -= kSprayPuffInterval;
    makeSprayPuff();
}

bool FeverColdGame::tonsilsHealed() const {
    const FeverColdNames& n = names();
    engine::skeleton::Bone* shrink = _animalSkeleton ? _animalSkeleton->findBone(n.shrinkTonsil) : nullptr;
    return shrink && shrink->getScaleX() < kTonsilGone && _animalSkeleton->getSlotOpacity(n.holdTonsil) < kTonsilFade;
}

// Ends the spraying in every case, then either finishes the step or returns the bottle for another
// try. The tonsils keep the size they have reached.
void FeverColdGame::onMedicinebottleTouchEnded(Node*, QXTouchEvent*) {
    unscheduleUpdate();
    endEyeFollow();
    for (const char* key : {"Common:itemGrab", kSpraySound, kShrinkSound}) Common::sound.stop(key);
    _isSpraying = false;
    ShowVisible(_spraySmoke, false);
    if (QXBase* back = qx(_sprayBack)) _sprayBack->setPosition(back->getSavedPosition());
    QXLayer* bottle = _sprayBottle;
    bottle->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, bottle->getSavedScaleX(), bottle->getSavedScaleY()),
                                               engine::FadeOut::create(0.3f), engine::Hide::create()));
    // Once healed the bottle fades out and is not brought back, and its tag stays 1.
    if (tonsilsHealed()) {
        finishSpray();
        return;
    }
    // Brings the bottle back to its saved place and z-order, and allows a new grab one second
    // after it reappears.
    bottle->runActionDelay(0.3f, [bottle] {
        Interaction::move(bottle, 0, bottle->getSavedPosition(), 0, 0.1f, Vec2::ZERO, 2, nullptr, call([bottle] {
            bottle->restoreSavedZOrder();
            Common::sound.play("Common:popIn");
            Interaction::show(bottle, 3, 0, 1, 0.3f, nullptr, nullptr);
            bottle->runActionDelay(1.0f, [bottle] { bottle->setTag(0); });
        }));
    });
}

void FeverColdGame::finishSpray() {
    // Comes first so that the spray handlers and updateStep, which test for kSprayStep, do nothing
    // from now on.
    _step = kHealedStep;
    _bgLayer = findLayer("layer_bg");
    // The outer markers shrink to nothing, while the middle one is kept at 0.8 or more until it is
    // hidden as the mouth closes.
    if (_mouseMarkers[0]) _mouseMarkers[0]->setScale(0);
    if (_mouseMarkers[2]) _mouseMarkers[2]->setScale(0);
    if (Node* middle = _mouseMarkers[1])
        if (middle->getScaleX() <= 0.8f) middle->setScale(0.8f);
    runActionDelay(0.5f, [this] {
        plateOut([this] {
            runActionDelay(0.13f, [this] { ShowVisible(_mouseMarkers[1], false); });
            if (_animalSkeleton) {
                _animalSkeleton->stopAllAnimation();
                // Starts the chain in onAnimalTrackComplete that ends with popFinish.
                _animalSkeleton->playAnimation("aniMouseclose02", false, kHealedCloseTrack);
            }
            // The last fall of the fever bar waits for the zoom to end, so it is seen in the play
            // view.
            if (_bgLayer) layerZoomAndMove(_bgLayer, findNode("nodePlay"), 0.5f, 0, [this] { startFeverFall(); }, true);
        });
    });
}
