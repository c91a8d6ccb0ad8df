/*
 * Drives a rabbit ear-care scene as a chain of steps: bin two bandages, spray germs, wipe off dirt
 * with a cotton pad, drip ear drops, then play the happy ending. The set-up binds three touch
 * callbacks to each tool, and these turn touches away unless `_step` matches their step. While a
 * tool is held, the per-frame update sends `_step` to the germ, cotton or ear logic, which counts
 * progress. A step is not closed by that progress itself: the closing move comes from the release
 * handler, or for bandages from the landing in the bin, which sets up the next `runStep`.
 */
#include "games/care/P001_1.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/platform/Touch.h"
#include "engine/skeleton/Bone.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/PLoader.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::Vec2;

// Built during static initialisation, before any scene exists, so the loader holds this game's
// number together with its scene factory and its resource loader.
static PLoader s_sceneLoader(P001_1::kInfo.gameNumber, &P001_1::createSceneNode, &P001_1::asyncLoadSceneResource);

namespace {

// `runStep`, `updateStep` and the touch handlers all compare against these values, so they must
// stay in playing order. Step 0 has no name here: it is the opening zoom that leads to the bandage
// step.
constexpr int kBandageStep = 1;
constexpr int kSprayStep = 2;
constexpr int kCottonStep = 3;
constexpr int kEarDropStep = 4;
constexpr int kHappyStep = 5;

// The finger's location in the space of `parent`.
Vec2 fingerIn(Node* parent, QXTouchEvent* event) { return parent->convertToNodeSpace(event->touch->getLocation()); }

bool touches(Node* area, Node* probe) { return GameUtils::isNodeIntersectOtherNode(area, probe); }

}  // namespace

// ---------------------------------------------------------------- set-up

P001_1::~P001_1() {
    // The layout's nodes are still there: a tool held with its clone (a bandage in the hand, the
    // spray bottle all along) would keep both alive.
    for (Node* tool : {static_cast<Node*>(_bandageL), static_cast<Node*>(_bandageR), static_cast<Node*>(_sprayBottle)})
        releaseHeldCopy(tool);
}

void P001_1::initTools() {
    initGoodEar();
    initBandage();
    initVirus();
    initDirty();
    initWaterBottle();
}

void P001_1::initGoodEar() {
    _goodEarL = findSprite("rabbit_ear_good_L");
    _goodEarR = findSprite("rabbit_ear_good_R");
    // Only their collision rectangles are used.
    if (_goodEarL) _goodEarL->setVisible(false);
    if (_goodEarR) _goodEarR->setVisible(false);
    // Landed drops are counted per ear, and each one lowers that ear's target scale from 1.0.
    // `updateEar` then shrinks the bone towards the target, so counting and shrinking run
    // separately.
    _earDropsL = _earDropsR = 0;
    _earTargetScaleL = _earTargetScaleR = 1.0f;
    _earHealedL = _earHealedR = false;
    _bottleOverEarL = _bottleOverEarR = false;
}

void P001_1::initBandage() {
    _trashPending = 0;
    _bandagesBinned = 0;
    _bandagesAllowed = false;
    initTrash();
    _bandageL = findSprite("bandage_L");
    _bandageR = findSprite("bandage_R");
    for (QXSprite* bandage : {_bandageL, _bandageR}) {
        if (!bandage) continue;
        // The saved scale is needed at the grab, where the bandage is put back to it and then
        // grown by 5 percent.
        prepareTool(bandage, kSaveScale, false);
        bindTriad(bandage, &P001_1::onBandageTouchAble, &P001_1::onBandageWillMoveTo, &P001_1::onBandageTouchEnded);
    }
}

// Sets up the spray bottle first and the germs after it. If the bottle layer or its clone is
// missing, the method returns early and no germs are created.
void P001_1::initVirus() {
    _germsLeftL = _germsLeftR = 0;
    _isSpraying = false;
    _sprayTime = 0;
    _sprayBottle = findLayer("layer_spraybottle");
    if (!_sprayBottle) return;
    _sprayBottle->noClickMoveEffect();
    if (Node* smoke = findNode("spraybottle_smoke")) smoke->setVisible(false);
    // What the player sees is a clone in the layout at z 999 that follows the hidden bottle, so
    // the bottle stays above everything while held.
    QXBase* clone = _sprayBottle->cloneToNode(_sceneJson, kHeldZOrder, false, true);
    if (!clone) return;
    Node* cloneNode = clone->nodeInstance();
    // The bottle and its clone have different parents, so the position goes through world space
    // into the layout's space.
    cloneNode->setPosition(_sceneJson->convertToNodeSpace(_sprayBottle->getPositionWorld()));
    _sprayBottle->setVisible(false);
    cloneNode->setVisible(false);
    _sprayBottle->setUserRef(cloneNode);
    clone->followNode(_sprayBottle, Vec2::ZERO, true, true);
    // This records the tray position before any drag, and `onBottleTouchEnded` relies on it to
    // send the bottle home.
    _sprayBottle->saveCurrentPosition();
    bindTriad(_sprayBottle, &P001_1::onBottleTouchAble, &P001_1::onBottleWillMoveTo, &P001_1::onBottleTouchEnded);
    if (Node* item = cloneNode->getChildByName("layer_item")) {
        if (QXBase* base = QXBase::convertToQXBase(item)) base->saveCurrentScale();
        if (Node* back = item->getChildByName("spraybottle_back")) {
            initSprayParts(back, back->getChildByName("spraybottle_smoke"), back->getChildByName("spraybottle_pos"));
        }
    }

    _germsBurst = 0;
    // `count` indexes the slot list without a bounds check, so it must never exceed the six
    // entries listed below.
    const int count = QXUtils::randomInt(2) + 4;
    const std::vector<int> slots = GameUtils::getListByString("0,1,2,3,4,5", true);
    _germs.clear();
    _germContactTimes.clear();
    _germInContact.clear();
    // At most three slots per ear and at least four germs: every ear gets one.
    for (int i = 0; i < count; ++i) {
        const int slot = slots[static_cast<size_t>(i)];
        const int kind = QXUtils::randomInt(4) + 1;
        QXSkeletonAnimation* germ = QXSkeletonAnimation::createWithFile(numbered(kGermFile, kind), 1.0f);
        Node* marker = findNode(numbered("virusPos%02d", slot + 1));
        // A slot with no germ or marker is skipped before any counter is raised, so the per-ear
        // counts match the germs really placed.
        if (!germ || !marker || !marker->getParent()) continue;
        germ->setScaleX(marker->getScaleX());
        germ->setScaleY(marker->getScaleY());
        germ->setPosition(marker->getPosition());
        marker->getParent()->addChild(germ, marker->getLocalZOrder());
        germ->playAnimation("aniIdle", true, 0);
        // Tag 0 means the germ can still be sprayed; `updateGerms` sets it to 1 on bursting and
        // skips it from then on.
        germ->setTag(0);
        // The user tag keeps the slot, from which the ear and the bone are derived later. Slot 4,
        // for example, takes its place from `virusPos05`, counts for the right ear because 4 > 2,
        // and is bound to the bone `bingdu5`.
        germ->setUserTag(static_cast<float>(slot));
        ++(slot > 2 ? _germsLeftR : _germsLeftL);
        // The three lists run in parallel: entry n of each describes the same germ. Add to all of
        // them together, and do not erase burst germs from just one.
        _germs.push_back(germ);
        _germContactTimes.push_back(0);
        _germInContact.push_back(false);
    }
    for (const char* name : {"particle_earL", "particle_earR"})
        if (Node* particle = findNode(name)) particle->setVisible(false);
}

void P001_1::initDirty() {
    _dirtDone = false;
    _dirtsCleaned = 0;
    _cottonBox = findLayer("layer_box");
    if (_cottonBox) {
        prepareTool(_cottonBox, kSaveScale, true);
        bindTriad(_cottonBox, &P001_1::onSelecteBoxTouchAble, &P001_1::onSelecteBoxWillMoveTo,
                  &P001_1::onSelecteBoxTouchEnded);
    }
    _cottonLayer = findLayer("layer_cotton");
    if (_cottonLayer) {
        // Nothing is saved for this layer because it is not what moves: a touch on it creates
        // separate pad sprites, and those are dragged.
        prepareTool(_cottonLayer, 0, true);
        bindTriad(_cottonLayer, &P001_1::onCottonBoxTouchAble, &P001_1::onCottonBoxWillMoveTo,
                  &P001_1::onCottonBoxTouchEnded);
    }
    initChoiceFrame(
        "select%02d", [this](Node* n, QXTouchEvent* e) { return onSelectCottonTouchAble(n, e); },
        [this](Node* n, QXTouchEvent* e) { return onSelectCottonWillMoveTo(n, e); },
        [this](Node* n, QXTouchEvent* e) { onSelectCottonTouchEnded(n, e); }, _cottonLayer, "box%02d", _cottonBox);
    _dirtL = findSprite("rabbit_dirty_L");
    _dirtR = findSprite("rabbit_dirty_R");
    for (QXSprite* dirt : {_dirtL, _dirtR}) {
        if (!dirt) continue;
        // Opacity is the measure of remaining dirt. `updateCotton` lowers it from 255, and the
        // hint arrow compares the two sides by it.
        dirt->setOpacity(255);
        dirt->setVisible(true);
    }
}

void P001_1::initWaterBottle() {
    _earsHealed = 0;
    _earDropBottle = findLayer("layer_earpills");
    if (_earDropBottle) {
        // Tag 0 marks the bottle as ready to be picked up. A grab sets it to 1, which blocks
        // another grab until the bottle has been returned.
        _earDropBottle->setTag(0);
        prepareTool(_earDropBottle, kSavePosition | kSaveRotation | kSaveZOrder | kSaveScale, true);
        bindTriad(_earDropBottle, &P001_1::onWaterBottleTouchAble, &P001_1::onWaterBottleWillMoveTo,
                  &P001_1::onWaterBottleTouchEnded);
    }
    _waterDrop = findSprite("earpills_water");
    if (_waterDrop) {
        _waterDrop->setVisible(false);
        if (Node* begin = findNode("beginPos")) _waterDrop->setPosition(begin->getPosition());
        // Saved only after the move to `beginPos`, since every drop starts its fall from this
        // saved point.
        _waterDrop->saveCurrentPosition();
    }
    _dropTips = findSprite("tips");
    if (_dropTips) _dropTips->setVisible(false);
    _waterSplash = _sceneJson ? _sceneJson->getSubSkeleton("ani_water") : nullptr;
    if (_waterSplash) {
        _waterSplash->setVisible(false);
        _waterSplash->stopAllAnimation();
    }
}

// Needs `initTools` to have run, because the bandages, germs and dirt sprites are found or created
// there. Germs are bound by slot and not by list index, since skipped slots make the two differ.
void P001_1::bindNodesToAni() {
    bindSpriteToBone(_bandageL, "bengdai");
    bindSpriteToBone(_bandageR, "bengdai2");
    for (QXSkeletonAnimation* germ : _germs)
        bindSpriteToBone(germ, numbered("bingdu%d", static_cast<int>(germ->getUserTag()) + 1));
    bindSpriteToBone(_dirtL, "wuzhi1");
    bindSpriteToBone(_dirtR, "wuzhi2");
}

void P001_1::onEntered() { showBandageTip(); }

SpraySettings P001_1::spraySettings() const {
    return {"P00101:002", "game/p001_rabbit_game01/spraybottle_smoke02.png", nullptr, PuffEase::Plain};
}

// ---------------------------------------------------------------- step machine

void P001_1::runStep(int step) {
    switch (step) {
        case 0:
            zoomToPlay(kBandageStep);
            break;
        case kBandageStep:
            // Bandages stay locked until the bin has come in, otherwise one could be thrown before
            // there is a place for it to land.
            trashIn([this] { _bandagesAllowed = true; });
            break;
        case kSprayStep:
            bringToolOnPlate(_sprayBottle);
            break;
        case kCottonStep:
            bringToolOnPlate(_cottonBox);
            break;
        case kEarDropStep:
            if (_cottonLayer) _cottonLayer->setVisible(false);
            // The arrow waits for the bottle's arrival callback, so it does not point at an ear
            // before the tool for it is there.
            bringToolOnPlate(_earDropBottle, [this] { playButtonArrowTip(3); });
            break;
        case kHappyStep:
            playHappyEnd({"Rabbit:rabbit_02", "aniHappy", "aniHappyidle", 0.5f, true});
            break;
        default:
            break;
    }
}

// Runs only while a touch handler has the update scheduled. Steps without per-frame work fall
// through to the default and do nothing.
void P001_1::updateStep(float dt) {
    switch (_step) {
        case kSprayStep:
            updateGerms(dt);
            // A missing touch node counts as not being over an ear. The test uses the invisible
            // good-ear sprites, so hiding them must not be replaced by removing them.
            updateSpray(dt, _touchNode && (touches(_goodEarL, _touchNode) || touches(_goodEarR, _touchNode)));
            break;
        case kCottonStep:
            updateCotton();
            break;
        case kEarDropStep:
            updateEar("earL2", "earL2", _earTargetScaleL, _bottleOverEarL, _earHealedL, "particle_earL");
            updateEar("earR2", "earL3", _earTargetScaleR, _bottleOverEarR, _earHealedR, "particle_earR");
            break;
        default:
            break;
    }
}

void P001_1::playSad() { playSadReaction("Rabbit:rabbit_01", "aniSadaction2", "aniSadidle2"); }

// ---------------------------------------------------------------- step 1: bandages

void P001_1::showBandageTip() {
    // Takes the first bandage in the list that is still visible. A grabbed bandage is hidden for
    // good, so after the first one is binned the tip can only land on the other.
    for (int index : GameUtils::getListByString("0,1", true)) {
        QXSprite* bandage = index == 0 ? _bandageL : _bandageR;
        if (bandage && bandage->isVisible()) {
            Interaction::tip(bandage, 0, 3, 0, true, 5, 1, nullptr, nullptr);
            return;
        }
    }
}

bool P001_1::onBandageTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != kBandageStep) return false;
    if (!_bandagesAllowed) return false;
    QXBase* bandage = QXBase::convertToQXBase(node);
    if (!bandage) return false;
    setEyeFollowPos(event);
    Interaction::stopTip(node);
    Common::sound.play("P00101:001");
    openTrashLid();
    bandage->restoreSavedScale();
    // The bandage has been riding on an ear bone, so it is unbound before it is moved; otherwise
    // the skeleton and the move would both set its position.
    _animalSkeleton->removeBindNode(node);
    QXBase* clone = bandage->cloneToNode(_sceneJson, kHeldZOrder, false, true);
    if (clone) {
        // The reference is how `onBandageTouchEnded` finds the clone again, and how the destructor
        // finds it if the scene closes in mid-drag.
        bandage->setUserRef(clone->nodeInstance());
        clone->followNode(node, Vec2::ZERO, true, true);
    }
    node->setVisible(false);
    // The hidden original runs the actions and the visible clone follows it. With a saved scale of
    // 0.8 it grows to 0.84 while moving to the finger.
    node->runAction(engine::Spawn::create(engine::MoveTo::create(0.1f, event->point),
                                          engine::ScaleTo::create(0.1f, bandage->getSavedScale() * 1.05f)));
    return true;
}

bool P001_1::onBandageWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    return true;
}

void P001_1::onBandageTouchEnded(Node* node, QXTouchEvent*) {
    endEyeFollow();
    QXBase* bandage = QXBase::convertToQXBase(node);
    Node* clone = bandage ? static_cast<Node*>(bandage->getUserRef()) : nullptr;
    if (!clone) return;
    // Every release throws: the clone flies into the bin.
    engine::RefPtr<Node> keep(clone);
    // This gives up the bandage's hold on the clone. `keep` has to be taken first, or the clone
    // could be destroyed before `throwToTrash` receives it.
    releaseHeldCopy(node);
    throwToTrash(clone, [this] { onBandageLanded(); }, 0.3f);
}

void P001_1::onBandageLanded() {
    // Counting happens on landing and not on release, so the step cannot end while a bandage is
    // still in the air. The first landing frees the bin and tips the other bandage; the second
    // sends the bin away and only then moves on.
    ++_bandagesBinned;
    if (_bandagesBinned < 2) {
        _trashBusy = false;
        showBandageTip();
        return;
    }
    playSad();
    trashOut([this] {
        _step = kSprayStep;
        nextStep();
    });
}

// ---------------------------------------------------------------- step 2: germ spray

Node* P001_1::sprayClone() const {
    return _sprayBottle ? static_cast<Node*>(_sprayBottle->getUserRef()) : nullptr;
}

bool P001_1::onBottleTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kSprayStep) return false;
    Node* clone = sprayClone();
    if (!clone) return false;
    _sprayTime = 0;
    // Germs are worn down by the per-frame update, so it runs from the grab to the release and
    // contact counts even when the finger rests still.
    scheduleUpdate();
    grabTool(_sprayBottle, event, kHeldZOrder, 1.2f, clone->getChildByName("layer_item"));
    _sprayBottle->setVisible(false);
    clone->setVisible(true);
    return true;
}

bool P001_1::onBottleWillMoveTo(Node*, QXTouchEvent* event) { return followFinger(_sprayBottle, event); }

// Adds up contact time per germ and bursts the germ once the total reaches `kGermBurstSeconds`.
// One pass over the list can wear down or burst several germs that overlap the touch node.
void P001_1::updateGerms(float dt) {
    if (_germsBurst >= germsCount() || !_touchNode) return;
    for (size_t n = 0; n < _germs.size(); ++n) {
        QXSkeletonAnimation* germ = _germs[n];
        if (germ->getTag() != 0) continue;
        if (!GameUtils::isNodeIntersectOtherNode(germ, _touchNode)) {
            // The contact time stays: contact adds up over several passes.
            if (_germInContact[n]) {
                _germInContact[n] = false;
                germ->playAnimation("aniIdle", true, 0);
            }
            continue;
        }
        // Contact lasts many frames, so the sound is started only when it is not already playing.
        // If a burst stops it while another germ is still being sprayed, this line starts it
        // again.
        if (!Common::sound.isPlaying("P00401:003")) Common::sound.play("P00401:003");
        const float t = _germContactTimes[n] + dt;
        if (t >= kGermBurstSeconds) {
            // The tag changes before anything is counted, which ensures that a germ adds to
            // `_germsBurst` and lowers its ear's counter only once.
            germ->setTag(1);
            ++_germsBurst;
            germ->playAnimation("aniBoom", false, 0);
            Common::sound.stop("P00401:003");
            Common::sound.play("P00401:010");
            Common::sound.play("P00401:010_1");
            --(static_cast<int>(germ->getUserTag()) > 2 ? _germsLeftR : _germsLeftL);
            checkOneEarFinishVirus();
            continue;
        }
        _germContactTimes[n] = t;
        // The flag limits the switch to one call per contact; without it the looping animation
        // would restart on every frame.
        if (!_germInContact[n]) {
            _germInContact[n] = true;
            germ->playAnimation("aniIdle2", true, 0);
        }
    }
}

// Called after each burst. An ear's counter going 2, 1, 0 earns its praise at 0 and is then set to
// -1, so later bursts on the other ear do not praise it again. An ear starting with no germs would
// be praised at the first burst anywhere, which is why both need one.
void P001_1::checkOneEarFinishVirus() {
    if (_germsLeftL == 0) {
        _germsLeftL = -1;
        praise("particle_earL", 0.3f);
    }
    if (_germsLeftR == 0) {
        _germsLeftR = -1;
        praise("particle_earR", 0.3f);
    }
    // The step itself ends on the release that follows.
    if (_germsBurst >= germsCount()) playSad();
}

void P001_1::onBottleTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    unscheduleUpdate();
    stopSpray();
    Node* clone = sprayClone();
    if (!clone) return;
    QXBase* cloneBase = QXBase::convertToQXBase(clone);
    if (_germsBurst < germsCount()) {
        // Back onto the tray. Only the position was saved, so the scale and z-order become the
        // toolkit's defaults (1 and 0).
        if (cloneBase) cloneBase->runActionFadeOut(0.3f, 0, false, 1, true);
        // The bottle travels home while the clone fades. The callback then hides the clone and
        // puts its opacity back to 255, because the next grab only makes it visible and would
        // otherwise show a faded bottle.
        returnTool(_sprayBottle, kSavePosition | kSaveZOrder | kSaveScale, nullptr, [this, clone] {
            clone->setVisible(false);
            if (QXBase* base = QXBase::convertToQXBase(clone)) base->setOpacityAndChildren(255);
            _sprayBottle->setOpacity(0);
            if (Node* item = clone->getChildByName("layer_item")) {
                // Any running action is stopped before the scale is restored, since it could
                // overwrite the restored value on the next frame.
                item->stopAllActions();
                if (QXBase* base = QXBase::convertToQXBase(item)) base->restoreSavedScale();
            }
        });
        return;
    }
    // With every germ burst, the clone is released from the bottle before it fades, so that it no
    // longer depends on the bottle's way out.
    if (cloneBase) {
        cloneBase->followNode(nullptr);
        cloneBase->runActionFadeOut(0.5f, 0, true, 1, true);
    }
    finishTool(_sprayBottle, kCottonStep, true);
}

// ---------------------------------------------------------------- step 3: cotton wipe

bool P001_1::onSelecteBoxTouchAble(Node*, QXTouchEvent*) {
    // The box is never dragged: a touch in the step only opens the choice frame.
    if (_step == kCottonStep) openChoiceFrame();
    return false;
}

bool P001_1::onSelecteBoxWillMoveTo(Node*, QXTouchEvent*) { return false; }

void P001_1::onSelecteBoxTouchEnded(Node*, QXTouchEvent*) {}

bool P001_1::onSelectCottonTouchAble(Node* node, QXTouchEvent* event) {
    return choiceItemTouchAble(node, event, _step == kCottonStep);
}

bool P001_1::onSelectCottonWillMoveTo(Node* node, QXTouchEvent* event) { return choiceItemWillMoveTo(node, event); }

void P001_1::onSelectCottonTouchEnded(Node* node, QXTouchEvent* event) { choiceItemTouchEnded(node, event); }

QXSprite* P001_1::makeCottonSprite(const std::string& file, const Vec2& at) {
    QXSprite* sprite = QXSprite::create(file, true);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    // Both sprites start fully transparent. The clean pad fades in at once, while the dirty one
    // stays unseen until wiping raises its opacity.
    sprite->setOpacity(0);
    _sceneJson->addChild(sprite, kHeldZOrder);
    return sprite;
}

bool P001_1::onCottonBoxTouchAble(Node*, QXTouchEvent* event) {
    // One pad at a time: the previous one must have finished fading.
    if (_step != kCottonStep || _cotton || _cottonDirt) return false;
    setEyeFollowPos(event);
    Common::sound.play("P00101:003");
    const Vec2 at = _sceneJson->convertToNodeSpace(_cottonLayer->getPositionWorld());
    // The layer's tag is zero-based and the file names start at one: tag 2 loads `cotton_03.png`.
    _cotton = makeCottonSprite(numbered("game/p001_rabbit_game01/cotton/cotton_%02d.png", _cottonLayer->getTag() + 1), at);
    _cottonDirt = makeCottonSprite("game/p001_rabbit_game01/cotton/cotton_dirty.png", at);
    if (!_cotton || !_cottonDirt) return false;
    engine::Action* move = engine::EaseQuadraticActionOut::create(engine::MoveTo::create(0.3f, fingerIn(_sceneJson, event)));
    // The tag lets the first finger movement cancel the glide; otherwise the glide would keep
    // pulling the pad back for the rest of its 0.3 seconds.
    move->setTag(kFollowActionTag);
    _cotton->runAction(move);
    _cotton->runAction(engine::FadeIn::create(0.3f));
    scheduleUpdate();
    return true;
}

bool P001_1::onCottonBoxWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    if (!_cotton || !_cottonDirt) return false;
    _cotton->stopActionByTag(kFollowActionTag);
    _cotton->setPosition(fingerIn(_cotton->getParent(), event));
    _cottonDirt->setPosition(fingerIn(_cottonDirt->getParent(), event));
    // The visibility tests leave out an ear that is already wiped, whose sprite still has a
    // position but is hidden.
    const bool onDirt = (GameUtils::isNodeInsideOtherNode(_cotton, _dirtL) && _dirtL->isVisible()) ||
                        (GameUtils::isNodeInsideOtherNode(_cotton, _dirtR) && _dirtR->isVisible());
    if (onDirt) {
        stopButtonArrowTip();
        GameUtils::onPlayParticle2(_cotton, "flashing", fingerIn(_cotton, event), "flashing", -9999, 1);
    }
    return false;
}

void P001_1::updateCotton() {
    if (!_cotton || !_cottonDirt) return;
    // The left dirt is always tried first.
    QXSprite* dirt = nullptr;
    if (GameUtils::isNodeInsideOtherNode(_cotton, _dirtL) && _dirtL->isVisible()) dirt = _dirtL;
    else if (GameUtils::isNodeInsideOtherNode(_cotton, _dirtR) && _dirtR->isVisible()) dirt = _dirtR;
    if (!dirt) return;
    if (!Common::sound.isPlaying("P00101:004")) Common::sound.play("P00101:004");
    // The pad darkens as the ear clears, both by a fixed amount per frame and not by elapsed time.
    // The cap keeps a long wipe from passing full opacity.
    _cottonDirt->setOpacity(cutOpacity(std::min(255.0f, _cottonDirt->getOpacity() + kPadDirtPerFrame)));
    float v = dirt->getOpacity() - kDirtPerFrame;
    if (v <= kDirtGoneOpacity) {
        // Hiding the sprite is what keeps the same dirt from being found and counted again on the
        // next frame. Its opacity then goes to 0, which makes the hint arrow prefer the other ear.
        dirt->setVisible(false);
        checkDirtyFinish();
        praise(dirt == _dirtL ? "particle_earL" : "particle_earR");
        v = 0;
    }
    dirt->setOpacity(cutOpacity(v));
}

void P001_1::checkDirtyFinish() {
    if (_dirtDone) return;
    ++_dirtsCleaned;
    // The first ear leaves the step open. The second sets `_dirtDone`, which the release handler
    // reads to move on.
    if (_dirtsCleaned > 1) {
        playSad();
        _dirtDone = true;
        // The pad can still be dragged; it wipes no more.
        unscheduleUpdate();
    }
}

void P001_1::onCottonBoxTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    unscheduleUpdate();
    // The loop takes the addresses of the members so each callback can clear its own pointer once
    // the fade is over. Until then `onCottonBoxTouchAble` refuses a new pad. The pointer is
    // cleared before `RemoveSelf`, so it never refers to a removed sprite.
    for (QXSprite** pad : {&_cotton, &_cottonDirt}) {
        if (!*pad) continue;
        (*pad)->stopAllActions();
        (*pad)->runAction(engine::Sequence::create(engine::FadeOut::create(0.5f), engine::CallFunc::create([pad] { *pad = nullptr; }),
                                                   engine::RemoveSelf::create()));
    }
    if (_dirtDone) {
        // Changed at once and not in the callback, so the cotton handlers already refuse touches
        // while the plate is leaving.
        _step = kEarDropStep;
        plateOut([this] { nextStep(); });
    } else {
        playButtonArrowTip(3);
    }
}

// ---------------------------------------------------------------- step 4: ear drops

bool P001_1::onWaterBottleTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kEarDropStep || _earDropBottle->getTag() != 0) return false;
    scheduleUpdate();
    _earDropBottle->setTag(1);
    grabTool(_earDropBottle, event, kHeldZOrder, 0);
    _dropTips->setVisible(true);
    if (Node* item = _earDropBottle->getChildByName("layer_item")) {
        item->stopActionByTag(kSecondaryActionTag);
        // Dripping starts only when the bottle has finished tipping. The whole sequence carries a
        // tag so that a quick release can cancel it before `startDropWater` is reached.
        engine::Action* tilt = engine::Sequence::create(engine::RotateTo::create(0.1f, -135),
                                                        engine::CallFunc::create([this] { startDropWater(); }));
        tilt->setTag(kSecondaryActionTag);
        item->runAction(tilt);
    }
    return true;
}

void P001_1::startDropWater() {
    if (!_waterDrop || !_touchNode) return;
    _waterDrop->setVisible(true);
    _waterDrop->restoreSavedPosition();
    QXSprite* drop = _waterDrop;
    // Each round puts the drop back at its start, lets it fall and reports the landing. The repeat
    // count is the largest 32-bit value, so in practice the cycle runs until `stopDropWater` stops
    // it by tag. The fall's end point is read once, when the cycle is built.
    engine::Action* cycle = engine::Repeat::create(
        engine::Sequence::create(engine::CallFunc::create([drop] { drop->restoreSavedPosition(); }),
                                 engine::MoveTo::create(kDropFallSeconds, _touchNode->getPosition()),
                                 engine::CallFunc::create([this] { onDropLanded(); })),
        4294967295u);
    cycle->setTag(kFollowActionTag);
    _waterDrop->runAction(cycle);
}

void P001_1::stopDropWater() {
    if (!_waterDrop) return;
    _waterDrop->stopActionByTag(kFollowActionTag);
    _waterDrop->setVisible(false);
}

void P001_1::onDropLanded() {
    const bool onLeft = touches(_goodEarL, _touchNode);
    const bool onRight = touches(_goodEarR, _touchNode);
    // The splash plays for any hit, even on an ear that already has all its drops.
    if (onLeft || onRight) {
        Common::sound.play("P00101:005");
        _waterSplash->setVisible(true);
        _waterSplash->playAnimation("aniAction", false, 0);
    }
    if (_earsHealed > 1) return;
    // A drop on both ears counts for the left one while it has fewer than four.
    if (onLeft && _earDropsL < kDropsPerEar) {
        ++_earDropsL;
        _earTargetScaleL -= kDropScaleStep;
    } else if (onRight && _earDropsR < kDropsPerEar) {
        ++_earDropsR;
        _earTargetScaleR -= kDropScaleStep;
    }
}

bool P001_1::onWaterBottleWillMoveTo(Node*, QXTouchEvent* event) {
    followFinger(_earDropBottle, event);
    // Both flags keep their last values after the release.
    _bottleOverEarL = touches(_goodEarL, _touchNode);
    if (_bottleOverEarL) stopButtonArrowTip();
    _bottleOverEarR = touches(_goodEarR, _touchNode);
    if (_bottleOverEarR) stopButtonArrowTip();
    return false;
}

// Runs each frame for one ear in two phases: shrink the bone towards its target, then fade the
// swollen slot. Bone and slot are passed separately because their names can differ, as `earR2` and
// `earL3` do.
void P001_1::updateEar(const char* bone, const char* swollenSlot, float targetScale, bool bottleOver, bool& healed,
                       const char* particle) {
    engine::skeleton::Bone* ear = _animalSkeleton->findBone(bone);
    if (!ear) return;
    float c = ear->getScaleX() - kEarShrinkPerFrame;
    // The target is a floor. With the bone at 1.0 and no drop landed the target is also 1.0, so
    // the ear keeps its size however long the bottle hovers.
    if (c <= targetScale) c = targetScale;
    if (c <= kEarHealedScale) {
        // Shrunk as far as the drops allow: the swollen look fades.
        float v = static_cast<float>(_animalSkeleton->getSlotOpacity(swollenSlot)) - kSwellingFadePerFrame;
        // Only a value below zero counts as healed, so a fade that ends on exactly 0 is recognised
        // one frame later. This branch keeps running afterwards, and `healed` makes the count and
        // the praise happen once.
        if (v < 0) {
            v = 0;
            if (!healed) {
                healed = true;
                ++_earsHealed;
                praise(particle);
            }
        }
        _animalSkeleton->setSlotOpacity(swollenSlot, cutOpacity(v));
    } else if (bottleOver) {
        ear->setScaleX(c);
        ear->setScaleY(c);
    }
}

void P001_1::onWaterBottleTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    stopDropWater();
    _earDropBottle->stopActionByTag(kFollowActionTag);
    // The per-frame update keeps running: an ear whose flag is still set goes on shrinking.
    if (_earsHealed >= 2) {
        finishTool(_earDropBottle, kHappyStep);
        return;
    }
    playButtonArrowTip(3);
    Node* item = _earDropBottle->getChildByName("layer_item");
    // Stops a tilt that is still under way, as its last action would start the drops after the
    // bottle was let go.
    if (item) item->stopActionByTag(kSecondaryActionTag);
    returnTool(
        _earDropBottle, kSavePosition | kSaveZOrder | kSaveScale, [this] { _earDropBottle->setTag(0); },
        [this, item] {
            _dropTips->setVisible(false);
            if (item) item->setRotation(0);
        });
}

// ---------------------------------------------------------------- hint arrow

void P001_1::playButtonArrowTip(float delay) {
    const Vec2 rightSide(50, 50), leftSide(-50, 50);
    // Ties go to the left: at the start both dirts are at 255, so the comparison fails and the
    // left arrow shows. Once the left is at 0 and the right still at 255, it points right. In
    // other steps no arrow is shown.
    if (_step == kCottonStep) {
        // The dirtier ear.
        if (_dirtL->getOpacity() < _dirtR->getOpacity()) showTipArrow(_dirtR, rightSide, -45, delay);
        else showTipArrow(_dirtL, leftSide, -135, delay);
    } else if (_step == kEarDropStep) {
        // The more swollen ear; the dirt sprites ride on the ear bones even when hidden.
        engine::skeleton::Bone* left = _animalSkeleton->findBone("earL2");
        engine::skeleton::Bone* right = _animalSkeleton->findBone("earR2");
        if (!left || !right) return;
        if (left->getScaleX() >= right->getScaleX()) showTipArrow(_dirtL, leftSide, -135, delay);
        else showTipArrow(_dirtR, rightSide, -45, delay);
    }
}
