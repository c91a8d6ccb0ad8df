/*
 * Plays a parrot through three treatments in turn: a vial fades dirt spots away, a needle sews
 * broken feathers line by line in a close-up, and a comb chosen from a frame straightens folded
 * feathers. The set-up methods look up the layout's nodes, save the tools' resting state and fill
 * the lists that the later steps walk. runStep lays out the tool of the current step, and its
 * touch handlers test _touchNode, the probe of the held tool, against sprites whose tags record
 * progress. Counters tell when a treatment is complete, but the step moves on only when the player
 * lets go of the tool.
 */
#include "games/care/P003_1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/platform/Touch.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/PLoader.h"
#include "foundation/TipArrowSprite.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::Vec2;

static PLoader s_sceneLoader(P003_1::kInfo.gameNumber, &P003_1::createSceneNode, &P003_1::asyncLoadSceneResource);

namespace {

// Values of _step, matching the cases of runStep. The touch handlers compare against them, so a
// tool answers only in its own step. The intro, step 0, has no name here.
constexpr int kVialStep = 1;
constexpr int kNeedleStep = 2;
constexpr int kCombStep = 3;
constexpr int kFinishStep = 4;

// 180 divided by pi, for turning the result of atan2 into degrees, the unit of node rotation.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr int kParticleZOrder = 999999;

// A null probe counts as touching nothing, so _touchNode may be empty between tools. The area is
// not checked and must exist.
bool touches(Node* area, Node* probe) { return probe && GameUtils::isNodeIntersectOtherNode(area, probe); }

// The sprite's picture file without the first `marker` ("_broken", "_fold") in it.
std::string fileWithout(QXSprite* sprite, const std::string& marker) {
    // For example "a_fold.png" with the marker "_fold" becomes "a.png". A name without the marker
    // comes back unchanged, so the same picture would simply be loaded again.
    std::string file = sprite->getSpriteFileName();
    const size_t at = file.find(marker);
    if (at != std::string::npos) file.erase(at, marker.size());
    return file;
}

void setEnabledTree(Node* node, bool enabled) {
    if (QXBase* base = QXBase::convertToQXBase(node)) base->setEnabled(enabled, true);
}

void restoreScaleAndRotation(Node* node) {
    if (QXBase* base = QXBase::convertToQXBase(node)) {
        base->restoreSavedScale();
        base->restoreSavedRotation();
    }
}

engine::CallFunc* call(std::function<void()> fn) { return engine::CallFunc::create(std::move(fn)); }

}  // namespace

// ---------------------------------------------------------------- set-up

void P003_1::initTools() {
    // These three fill _dirtSpots, _brokenFeathers and _foldedFeathers. They have to run before
    // bindNodesToAni, which would otherwise walk empty lists and leave the sprites off the
    // skeleton.
    initVailStep();
    initBrokenLayer();
    initComb();
}

void P003_1::bindNodesToAni() {
    // Bones are matched by place in the list: index 0 goes to "dirty01". This agrees with the
    // numbers of the pictures as long as initVailStep found every spot, because a skipped one
    // moves the rest forward.
    for (size_t i = 0; i < _dirtSpots.size(); ++i) bindSpriteToBone(_dirtSpots[i], numbered("dirty%02d", static_cast<int>(i) + 1));
    // The order follows the picture numbers, not the bone numbers: the first folded feather hangs
    // on "feather3", the fourth on "feather2". A change of order here puts feathers in the wrong
    // place on the wing.
    static const char* const kFeatherBones[kFoldedFeathers] = {"feather3", "feather5", "feather6", "feather2"};
    for (size_t i = 0; i < _foldedFeathers.size(); ++i) bindSpriteToBone(_foldedFeathers[i], kFeatherBones[i]);
    static const char* const kBrokenBones[kBrokenFeathers] = {"feather4", "feather1"};
    for (size_t i = 0; i < _brokenFeathers.size(); ++i) bindSpriteToBone(_brokenFeathers[i], kBrokenBones[i]);
}

void P003_1::initVailStep() {
    _allDirtCleaned = false;
    _cleanedDirt = 0;
    _vial = findLayer("layer_vail");
    if (_vial) {
        prepareTool(_vial, kSavePosition | kSaveZOrder | kSaveScale, true);
        bindTriad(_vial, &P003_1::onVailTouchAble, &P003_1::onVailWillMoveTo, &P003_1::onVailTouchEnded);
        // The inner item keeps a saved scale of its own, apart from the vial's. onVailTouchEnded
        // restores it once the vial is back at its place.
        if (QXBase* item = QXBase::convertToQXBase(_vial->getChildByName("layer_item"))) item->saveCurrentScale();
    }
    _vialDirt = findSprite("vailDirtySp");
    if (_vialDirt) {
        _vialDirt->setVisible(true);
        // Opacity serves as the fill level: 0 is an empty vial, and updateVial raises it while
        // dirt is being sucked up.
        _vialDirt->setOpacity(0);
    }
    _dirtSpots.clear();
    for (int i = 1; i <= kDirtSpots; ++i) {
        QXSprite* spot = findSprite(numbered("parrot_dirty%02d", i));
        if (!spot) continue;
        // Tag 0 marks a spot as still dirty; cleanSpot sets it to 1. The handlers look only at the
        // tag, never at the opacity, to decide whether a spot still counts.
        spot->setTag(0);
        _dirtSpots.push_back(spot);
        if (Node* particle = findNode(numbered("particle_dirty%02d", i))) particle->setVisible(false);
    }
    if (Node* particle = findNode("particle_body")) particle->setVisible(false);
}

void P003_1::initBrokenLayer() {
    _featherSkeleton = _sceneJson ? _sceneJson->getSubSkeleton("ani_featherSke") : nullptr;
    if (_featherSkeleton) {
        // The close-up stands still on its first frame until a line is sewn.
        engine::skeleton::TrackEntry* idle = _featherSkeleton->playAnimation("aniIdle", false, 0);
        _featherSkeleton->seekAnimation(idle, 0);
        _featherSkeleton->pauseAnimation(idle);
        // The skeleton's tag holds the number of the last "aniAction" played in this close-up, 0
        // for none. sewCurrentLine reads it to choose the next animation.
        _featherSkeleton->setTag(0);
    }
    _frameOpen = false;
    _repairedFeathers = 0;
    _linesActive = false;

    _needle = findLayer("layer_needle");
    if (_needle) {
        prepareTool(_needle.get(), kSavePosition | kSaveZOrder | kSaveScale, true);
        bindTriad(_needle.get(), &P003_1::onNeedleLayerTouchAble, &P003_1::onNeedleLayerWillMoveTo,
                  &P003_1::onNeedleLayerTouchEnded);
        if (QXBase* item = QXBase::convertToQXBase(_needle->getChildByName("layer_item"))) {
            item->saveCurrentScale();
            item->saveCurrentRotation();
        }
    }

    _glassFrame = findLayer("layer_glassframe");
    if (_glassFrame) {
        // The place is set before it is saved, so the saved position is the one given here and not
        // the layout's.
        _glassFrame->setPosition(Vec2(kFramePositionX, kFramePositionY));
        _glassFrame->saveCurrentPosition();
        _glassFrame->setVisible(false);
        _glassFrame->setOpacity(0);
    }

    _brokenFeathers.clear();
    for (int i = 1; i <= kBrokenFeathers; ++i) {
        if (QXSprite* feather = findSprite(numbered("parrot_broken%02d", i))) {
            // The tag follows the feather through its repair: 0 broken, 1 opened in the close-up,
            // 2 repaired. Only a feather with tag 0 can open the frame.
            feather->setTag(0);
            _brokenFeathers.push_back(feather);
        }
    }

    _threadLayers.clear();
    _guideLines.clear();
    _lineTips.clear();
    for (int k = 1; k <= kLinesPerFeather; ++k) {
        QXLayer* thread = findLayer(numbered("lineBgLayer%02d", k));
        Node* line = findNode(numbered("line%02d", k));
        QXSprite* tip = findSprite(numbered("tipsline%02d", k));
        if (!thread || !line || !tip) return;  // the step cannot be played without all five
        // Scale x is the sewn part of the line, from 0 for none to 1 for the whole length.
        // sewCurrentLine lets the thread grow with the needle.
        thread->setScaleX(0);
        // The three lists grow together, so one index means the same line in each of them.
        // _lineIndex counts from 1, hence the "- 1" wherever it is used on a list.
        _threadLayers.push_back(thread);
        if (QXBase* shadow = QXBase::convertToQXBase(findNode(numbered("linebg%02d", k))))
            shadow->followNode(line, Vec2::ZERO, true, true);
        line->setVisible(false);
        line->setOpacity(0);
        _guideLines.push_back(line);
        tip->setVisible(false);
        tip->setOpacity(0);
        _lineTips.push_back(tip);
    }

    // The arrow only suggests a feather. The player may start with either, as
    // onNeedleLayerWillMoveTo accepts any that still has tag 0.
    if (_brokenFeathers.size() == kBrokenFeathers) {
        makeFeatherArrow(_brokenFeathers[static_cast<size_t>(QXUtils::randomInt(kBrokenFeathers))]);
    }
}

void P003_1::initComb() {
    _combedFeathers = 0;
    _comb = findLayer("layer_comb");
    if (_comb) {
        prepareTool(_comb, kSavePosition | kSaveZOrder | kSaveScale, true);
        bindTriad(_comb, &P003_1::onCombTouchAble, &P003_1::onCombWillMoveTo, &P003_1::onCombTouchEnded);
        if (QXBase* item = QXBase::convertToQXBase(_comb->getChildByName("layer_item"))) {
            item->saveCurrentScale();
            item->saveCurrentRotation();
        }
    }
    _combBox = findLayer("layer_box");
    if (_combBox) {
        // Only the scale is saved: the box is tapped to open the choice frame and its move handler
        // does nothing, so there is no drag to undo.
        prepareTool(_combBox, kSaveScale, true);
        bindTriad(_combBox, &P003_1::onSelecteBoxTouchAble, &P003_1::onSelecteBoxWillMoveTo,
                  &P003_1::onSelecteBoxTouchEnded);
    }
    initChoiceFrame(
        "layer_item%02d", [this](Node* n, QXTouchEvent* e) { return onCombItemTouchAble(n, e); },
        [this](Node* n, QXTouchEvent* e) { return onCombItemWillMoveTo(n, e); },
        [this](Node* n, QXTouchEvent* e) { onCombItemTouchEnded(n, e); }, _comb, "comb_%d", _combBox);

    // Each folded feather gets a straight twin on top of it, invisible until combing shows it.
    _foldedFeathers.clear();
    for (int i = 1; i <= kFoldedFeathers; ++i) {
        QXSprite* feather = findSprite(numbered("parrot_feather%02d", i));
        // A feather without a parent is passed over because the twin has to be placed beside it,
        // under the same parent.
        if (!feather || !feather->getParent()) continue;
        QXBase* twin = feather->cloneToNode(feather->getParent(), feather->getLocalZOrder(), false, true);
        if (!twin) continue;
        Node* twinNode = twin->nodeInstance();
        twinNode->setPosition(feather->getPosition());
        if (auto* picture = dynamic_cast<QXSprite*>(twinNode))
            picture->loadSpriteTexture(fileWithout(feather, "_fold"), false, true);
        twinNode->setOpacity(0);
        // combFeather finds the twin through this reference, and releaseHeldPairs parts the two
        // again. The twin follows the feather because only the feather itself is bound to a bone
        // in bindNodesToAni.
        feather->setUserRef(twinNode);
        twin->followNode(feather, Vec2::ZERO, true, true);
        // Tag 0 is still folded, 1 is combed. A combed feather is skipped by onCombWillMoveTo.
        feather->setTag(0);
        feather->setOpacity(255);
        _foldedFeathers.push_back(feather);
    }
}

P003_1::~P003_1() {
    // The layout's nodes are still there; after onExit the pairs are already apart.
    releaseHeldPairs();
}

void P003_1::onExit() {
    releaseHeldPairs();
    TreatmentScene::onExit();
}

void P003_1::releaseHeldPairs() {
    // The user reference is used for two pairs here: a folded feather with its straight twin, and
    // the needle with the copy the player holds. This runs on exit and again in the destructor, so
    // a second pass must find nothing left to part.
    for (QXSprite* feather : _foldedFeathers) releaseHeldCopy(feather);
    releaseHeldCopy(_needle.get());
}

// ---------------------------------------------------------------- step machine

void P003_1::runStep(int step) {
    switch (step) {
        case 0:
            runActionDelay(0.5f, [this] { playSadReaction("Parrot:parrot_01", "aniAction", "aniSadidle2"); });
            zoomToPlay(kVialStep);
            break;
        case kVialStep:
            bringToolOnPlate(_vial);
            break;
        case kNeedleStep:
            // The arrow waits for the needle to be on the plate: it is started from the callback,
            // with a delay of its own.
            bringToolOnPlate(_needle.get(), [this] { playButtonArrowTip(3); });
            break;
        case kCombStep:
            // The box comes first, not the comb. The comb appears when chooseItem has a choice,
            // and takes the box's place.
            bringToolOnPlate(_combBox);
            // The box has no probe: the comb's is the one of the step.
            _touchNode = _comb ? _comb->getChildByName("touch_node") : nullptr;
            break;
        case kFinishStep:
            runActionDelay(0.5f, [this] { popFinish(); });
            break;
        default:
            break;
    }
}

// Only the vial needs work per frame. Updates are switched on when it is grabbed and off when it
// is released or the last spot is gone.
void P003_1::updateStep(float /*dt*/) {
    if (_step == kVialStep) updateVial();
}

// ---------------------------------------------------------------- step 1: the cleaning vial

void P003_1::loadVialPicture(int number) {
    if (QXSprite* picture = findSprite("vailSp"))
        picture->loadSpriteTexture(numbered("game/p003_parrot_game01/vail/vail_%d.png", number), false, true);
}

bool P003_1::onVailTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kVialStep || !_vial) return false;
    GameUtils::stopToolAnimation(_vial);
    loadVialPicture(2);
    // Cleaning runs from the frame update and not from finger moves, so a vial held still over a
    // spot goes on sucking.
    scheduleUpdate();
    grabTool(_vial, event, kHeldZOrder, 1.2f, _vial->getChildByName("layer_item"));
    return true;
}

bool P003_1::onVailWillMoveTo(Node*, QXTouchEvent* event) {
    // Moves bring only the particles and the sound; the fading itself is done in updateVial.
    // Cleaned spots give neither.
    for (QXSprite* spot : _dirtSpots) {
        if (spot->getTag() != 0 || !touches(spot, _touchNode)) continue;
        if (Node* at = _vial->getChildByName("vailParPos"))
            GameUtils::onPlayParticle2(_vial, "dirty_p003", at->getPosition(), "dirty_p003", -9999, 1);
        if (!Common::sound.isPlaying("P00301:001")) Common::sound.play("P00301:001");
    }
    _vial->stopAllActions();
    return followFinger(_vial, event);
}

// Fades each dirty spot under the mouth by a fixed amount per frame, without regard to the frame's
// length. Several spots can fade together. The one that reaches kSpotCleanOpacity is handed to
// cleanSpot with its number counted from 1, which names its particle.
void P003_1::updateVial() {
    bool sucking = false;
    for (size_t i = 0; i < _dirtSpots.size(); ++i) {
        QXSprite* spot = _dirtSpots[i];
        if (spot->getTag() != 0 || !touches(spot, _touchNode)) continue;
        sucking = true;
        const float v = static_cast<float>(spot->getOpacity()) - kSpotFadePerFrame;
        if (v <= kSpotCleanOpacity) cleanSpot(spot, static_cast<int>(i) + 1);
        else spot->setOpacity(cutOpacity(v));
    }
    // One step a frame however many spots are under the mouth.
    if (sucking && _vialDirt)
        _vialDirt->setOpacity(cutOpacity(std::min(255.0f, static_cast<float>(_vialDirt->getOpacity()) + kVialDirtPerFrame)));
}

void P003_1::cleanSpot(QXSprite* spot, int number) {
    // The tag is set before anything else so that no later frame or move takes the spot again.
    // Without it the spot would be counted on every frame of its fade-out.
    spot->setTag(1);
    spot->runAction(engine::FadeOut::create(0.1f));
    ++_cleanedDirt;
    // The count is compared with the spots actually found and not with kDirtSpots, so a layout
    // with fewer of them can still be completed.
    if (_cleanedDirt >= static_cast<int>(_dirtSpots.size())) {
        _allDirtCleaned = true;
        unscheduleUpdate();
    }
    Common::sound.play("Effect:correct");
    if (auto* particle = _sceneJson->getSubParticle(numbered("particle_dirty%02d", number))) {
        particle->setVisible(true);
        particle->resetSystem();
    }
    if (_allDirtCleaned) praise("particle_body");
}

// Letting go decides the outcome. With all dirt gone the vial is finished and the needle's step
// follows; otherwise it goes back to its place. Spots keep the fading they already have, so the
// next grab continues where this one stopped.
void P003_1::onVailTouchEnded(Node*, QXTouchEvent*) {
    unscheduleUpdate();
    Common::sound.stop("P00301:001");
    endEyeFollow();
    if (_allDirtCleaned) {
        playSadReaction("Parrot:parrot_01", "aniAction", "aniSadidle2");
        finishTool(_vial, kNeedleStep, true);
        return;
    }
    GameUtils::removeParticle(_vial, "dirty_p003");
    returnTool(_vial, kSavePosition | kSaveZOrder, nullptr, [this] {
        if (QXBase* item = QXBase::convertToQXBase(_vial->getChildByName("layer_item"))) item->restoreSavedScale();
        if (_vialDirt) _vialDirt->setOpacity(0);  // emptied for the next grab
        loadVialPicture(1);
    });
}

// ---------------------------------------------------------------- step 2: the needle

Node* P003_1::needleCopy() const { return _needle ? static_cast<Node*>(_needle->getUserRef()) : nullptr; }

void P003_1::makeFeatherArrow(QXSprite* feather) {
    showTipArrow(feather, Vec2(50, 50), -45, 0);
    // Made now, started by playButtonArrowTip.
    TreatmentScene::stopButtonArrowTip();
    if (_tipArrow) _tipArrow->setVisible(false);
}

// Stops a running tip before starting it again, so a repeated call restarts the delay. Does
// nothing when no arrow has been made.
void P003_1::playButtonArrowTip(float delay) {
    if (!_tipArrow) return;
    _tipArrow->stopTipAni();
    _tipArrow->setVisible(true);
    _tipArrow->playTipAni(HVAniArrowPoke, true, delay, 3, 1);
}

bool P003_1::onNeedleLayerTouchAble(Node*, QXTouchEvent* event) {
    // A copy still in the user reference means that the needle is in the hand or on its way back.
    // Grabbing is refused until onNeedleLayerTouchEnded has cleared the reference, so there is
    // never a second copy.
    if (_step != kNeedleStep || !_needle || needleCopy()) return false;
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    // What the player holds is a copy above everything; the hidden needle carries the probe.
    QXBase* copy = _needle->cloneToNode(_sceneJson, kHeldZOrder, false, true);
    if (!copy) return false;
    Node* copyNode = copy->nodeInstance();
    // Needle and copy have different parents, so the needle's world position is converted into the
    // scene layout's space before use.
    copyNode->setPosition(_sceneJson->convertToNodeSpace(_needle->getPositionWorld()));
    copy->followNode(_needle.get(), Vec2::ZERO, true, true);
    _needle->setUserRef(copyNode);
    _needle->setVisible(false);
    Node* needleItem = _needle->getChildByName("layer_item");
    Node* copyItem = copyNode->getChildByName("layer_item");
    // The size comes from the saved scale and not from the current one: a saved 0.5 gives 0.6 on
    // every grab, so repeated grabs do not add up.
    if (QXBase* saved = QXBase::convertToQXBase(needleItem); saved && copyItem) {
        copyItem->runAction(engine::Spawn::create(engine::RotateTo::create(0.1f, 45),
                                                  engine::ScaleTo::create(0.1f, saved->getSavedScaleX() * 1.2f,
                                                                          saved->getSavedScaleY() * 1.2f)));
    }
    grabTool(_needle.get(), event, _needle->getLocalZOrder(), 0, nullptr, false);
    return true;
}

// The hidden needle follows the finger and the copy follows the needle. With the frame closed, the
// first broken feather under the probe opens it; with the frame open, the same drag sews, but only
// while _linesActive is set. Once both feathers are sewn, the needle just moves.
bool P003_1::onNeedleLayerWillMoveTo(Node*, QXTouchEvent* event) {
    followFinger(_needle.get(), event);
    if (_repairedFeathers >= kBrokenFeathers) return false;
    if (!_frameOpen) {
        for (QXSprite* feather : _brokenFeathers) {
            if (feather->getTag() != 0 || !touches(feather, _touchNode)) continue;
            // Tag and _sewnFeather are set before the frame opens. The tag keeps this feather from
            // opening it again, and hideBrokenLayer later needs to know which one was sewn.
            feather->setTag(1);
            _sewnFeather = feather;
            stopButtonArrowTip();
            popBrokenLayer();
            break;
        }
    } else if (_linesActive) {
        sewCurrentLine();
    }
    return false;
}

// Grows the current thread towards the needle and moves on to the next line when it is full. Does
// nothing without a probe or when _lineIndex is outside the list, as it is after the last line of
// a feather.
void P003_1::sewCurrentLine() {
    if (!_touchNode || _lineIndex < 1 || _lineIndex > static_cast<int>(_threadLayers.size())) return;
    QXLayer* thread = threadLayer(_lineIndex);
    const Vec2 p = thread->getParent()->convertToNodeSpace(worldOf(_touchNode));
    // Vector from the thread's start to the needle. With s = (-100, 0) the angle below is 0
    // degrees, and with (-100, 100) it is atan2(100, 100) = 45. The result lies between -180 and
    // 180, so the threads' rotations have to be given in that range too.
    const Vec2 s = p - thread->getPosition();
    // The angle of the needle seen from the line's start, clockwise from (-1, 0), as the line's
    // rotation is measured; compared as written, without bringing either into one turn.
    const float angle = std::atan2(s.y, -s.x) * kRadiansToDegrees;
    // Off the line nothing changes: the thread keeps its length and the tip stays.
    if (std::fabs(angle - thread->getRotation()) > kLineAngleTolerance) return;
    stopLinesTip();
    // Share of the thread's full, unscaled width: 120 points along a thread of 300 give 0.4.
    // Moving back along the line gives a smaller share, and the thread shrinks again.
    float f = s.length() / thread->getContentSize().width;
    // Limits the growth of a single move, so a jump to the far end does not finish the line at
    // once. With a limit of 0.1 and a thread at 0.3, a share of 0.9 is cut to 0.4.
    if (f - thread->getScaleX() >= kMaxGrowthPerMove) f = thread->getScaleX() + kMaxGrowthPerMove;
    if (f >= 1) {
        _guideLines[static_cast<size_t>(_lineIndex - 1)]->setVisible(false);
        thread->runAction(engine::FadeOut::create(0.2f));
        ++_lineIndex;
        // After the last line _lineIndex stays one past the end. That marks the feather as
        // complete for the check in onNeedleLayerTouchEnded, until popBrokenLayer sets it back to
        // 1.
        if (_lineIndex > kLinesPerFeather) {
            _linesActive = false;
            ++_repairedFeathers;
            finishOneLine();
        } else {
            Node* next = _guideLines[static_cast<size_t>(_lineIndex - 1)];
            next->setVisible(true);
            next->setOpacity(0);
            next->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::FadeIn::create(0.2f)));
            _currentLineTip = _lineTips[static_cast<size_t>(_lineIndex - 1)];
            showLinesTip();
        }
        if (_featherSkeleton) {
            // One animation for each finished line: tag 0 plays "aniAction1" and becomes 1. The
            // upper bound keeps the name within the lines there are.
            const int n = std::min(_featherSkeleton->getTag() + 1, kLinesPerFeather);
            _featherSkeleton->playAnimation(numbered("aniAction%d", n), false, 0);
            _featherSkeleton->setTag(n);
        }
        Common::sound.play("P00301:003");
        // The share may have passed 1; the thread must not be stretched beyond its own length
        // while it fades.
        f = 1;
    }
    thread->setScaleX(f);
}

// Marks the frame as open at once, so no other feather can be picked while it fades in. Sewing
// stays off until the first guide line is fully visible, even if the needle is already over it.
void P003_1::popBrokenLayer() {
    _lineIndex = 1;
    _linesActive = false;
    _frameOpen = true;
    Common::sound.play("Common:popup");
    fadeInItem(_glassFrame, 0.3f, 0.5f, [this] {
        runActionDelay(0.5f, [this] {
            Node* first = _guideLines.front();
            first->setVisible(true);
            first->setOpacity(0);
            first->runAction(engine::Sequence::create(engine::FadeIn::create(0.3f), call([this] {
                _linesActive = true;
                _currentLineTip = _lineTips.front();
                showLinesTip();
            })));
        });
    }, 0);
}

void P003_1::showLinesTip() {
    if (!_currentLineTip) return;
    // Ends the blinking that may still run on this tip, since a second endless action would fight
    // the first over the opacity.
    _currentLineTip->stopAllActions();
    _currentLineTip->setVisible(true);
    _currentLineTip->setOpacity(0);
    // Every 6 s: a 3 s wait, then three blinks.
    engine::FiniteTimeAction* blink =
        engine::Sequence::create(engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f));
    _currentLineTip->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(3), engine::Repeat::create(blink, 3))));
}

void P003_1::stopLinesTip() {
    if (!_currentLineTip) return;
    _currentLineTip->stopAllActions();
    _currentLineTip->setVisible(false);
    _currentLineTip->setOpacity(0);
}

// Runs once per feather, after its last line. The frame stays open for another 1.5 s while the
// praise plays, and _frameOpen still blocks the other feather during that time.
void P003_1::finishOneLine() {
    praise("pos_particle");
    runActionDelay(1.5f, [this] { hideBrokenLayer(); });
}

void P003_1::hideBrokenLayer() {
    Common::sound.play("Common:close");
    // The feather of this frame, not whichever carries tag 1 when the frame has closed: the needle
    // may open the other one in between.
    QXSprite* sewn = _sewnFeather;
    fadeOutItem(_glassFrame, 0, 0.5f, [this, sewn] {
        // Puts the close-up back to its unsewn state for the next feather. The finished threads
        // have faded to 0, so their opacity must return to 255, while scale 0 keeps them unseen.
        for (QXLayer* thread : _threadLayers) {
            thread->stopAllActions();
            thread->setScaleX(0);
            thread->setOpacity(255);
        }
        for (Node* line : _guideLines) {
            line->stopAllActions();
            line->setVisible(false);
            line->setOpacity(0);
        }
        if (_featherSkeleton) {
            engine::skeleton::TrackEntry* idle = _featherSkeleton->playAnimation("aniIdle", false, 0);
            _featherSkeleton->seekAnimation(idle, 0);
            _featherSkeleton->pauseAnimation(idle);
            _featherSkeleton->setTag(0);
        }
        _frameOpen = false;
        // The counter already includes the feather just sewn, so 1 means that another is waiting.
        // The arrow then moves to the one still with tag 0.
        if (_repairedFeathers <= 1) {
            for (QXSprite* feather : _brokenFeathers) {
                if (feather->getTag() != 0) continue;
                makeFeatherArrow(feather);
                playButtonArrowTip(3);
                break;
            }
        }
        runActionDelay(0.2f, [this, sewn] { repairFeather(sewn); });
    }, 0);
}

void P003_1::repairFeather(QXSprite* feather) {
    // Only a feather that was opened and not yet repaired gets through, so the picture is swapped
    // a single time.
    if (!feather || feather->getTag() != 1) return;
    feather->setTag(2);
    feather->setVisible(false);
    feather->loadSpriteTexture(fileWithout(feather, "_broken"), false, true);
    feather->setVisible(true);
    feather->setScale(0);
    // The ease runs a little past full size and settles back, which makes the repaired feather pop
    // out.
    feather->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.3f, 1)));
    GameUtils::playParticle(feather, "particles/step03.plist", Vec2::ZERO, kParticleZOrder, true);
    playSadReaction("Parrot:parrot_01", "aniAction", "aniSadidle2");
}

// Has two endings. When both feathers are sewn, the needle leaves for good and the comb's step
// begins after the plate is out. Otherwise the copy fades away and the needle reappears at its
// place.
void P003_1::onNeedleLayerTouchEnded(Node*, QXTouchEvent*) {
    if (!_needle) return;
    _needle->stopActionByTag(kFollowActionTag);
    endEyeFollow();
    Node* copy = needleCopy();
    QXBase* copyBase = QXBase::convertToQXBase(copy);
    if (_repairedFeathers >= kBrokenFeathers) {
        // Set at once and not after the plate's exit, so that the needle can no longer be grabbed
        // in between.
        _step = kCombStep;
        if (copyBase) {
            // The copy must stop following before the needle is taken away; it then fades on its
            // own and is removed when its 0.5 s are over.
            copyBase->followNode(nullptr);
            copyBase->runActionFadeOut(0.5f, 0, true, 1, true);
            copy->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
        }
        _needle->setUserRef(nullptr);
        // The needle leaves the scene inside its own release: _needle keeps it alive until the scene
        // goes, and the step's probe (its child) is forgotten.
        _needle->removeFromParent();
        _touchNode = nullptr;
        plateOut([this] { nextStep(); });
        return;
    }
    if (_lineIndex >= 1 && _lineIndex <= static_cast<int>(_threadLayers.size())) {
        // An unfinished line loses its thread: it is sewn in one drag.
        QXLayer* thread = threadLayer(_lineIndex);
        // Opacity and scale are reset only after the fade, ready for the next try. _lineIndex is
        // left alone, so lines finished earlier stay done and the next drag starts with this one.
        thread->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), call([thread] {
            thread->setOpacity(255);
            thread->setScaleX(0);
        })));
    }
    if (!copyBase) return;
    copyBase->runActionFadeOut(0.3f, 0, false, 1, true);
    // The callback below removes the copy from its parent while the copy's own action is running.
    // This reference keeps it alive until the callback has been released.
    engine::RefPtr<Node> held(copy);
    copy->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), call([this, held] {
        _needle->restoreSavedPosition();
        _needle->restoreSavedZOrder();
        _needle->restoreSavedScale();
        restoreScaleAndRotation(_needle->getChildByName("layer_item"));
        if (QXBase* base = QXBase::convertToQXBase(held.get())) base->followNode(nullptr);
        held->removeFromParent();
        _needle->setVisible(true);
        _needle->setOpacity(0);
        Common::sound.play("Common:popIn");
        // Free to be grabbed again once it is back.
        Interaction::show(_needle.get(), 3, 0, 1, 0.3f, nullptr, call([this] { _needle->setUserRef(nullptr); }));
    })));
}

// ---------------------------------------------------------------- step 3: the comb of nine

bool P003_1::onSelecteBoxTouchAble(Node*, QXTouchEvent*) {
    if (_step != kCombStep) return false;
    openChoiceFrame();
    return true;
}

bool P003_1::onSelecteBoxWillMoveTo(Node*, QXTouchEvent*) { return false; }

void P003_1::onSelecteBoxTouchEnded(Node*, QXTouchEvent*) {}

bool P003_1::onCombItemTouchAble(Node* node, QXTouchEvent* event) {
    return choiceItemTouchAble(node, event, _step == kCombStep);
}

bool P003_1::onCombItemWillMoveTo(Node* node, QXTouchEvent* event) { return choiceItemWillMoveTo(node, event); }

void P003_1::onCombItemTouchEnded(Node* node, QXTouchEvent* event) { choiceItemTouchEnded(node, event); }

// Swaps the box for the comb with the chosen picture. Comb and choice frame are both disabled
// first and the comb is enabled again only when the frame has faded out, so no touch lands on
// either during the change.
void P003_1::chooseItem(int index) {
    if (!_comb) return;
    setEnabledTree(_comb, false);
    _comb->setVisible(true);
    if (_diyFrame) _diyFrame->setEnabled(false, true);
    if (_combBox) _combBox->setVisible(false);
    // The comb shows the chosen picture only.
    if (Node* item = _comb->getChildByName("layer_item")) {
        // The index counts from 0 and the pictures from 1: index 2 shows "comb_3" and hides the
        // others. The loop ends at the first number that has no picture.
        for (int n = 1; n <= kChoiceItemCount; ++n) {
            Node* picture = item->getChildByName(numbered("comb_%d", n));
            if (!picture) break;
            picture->setVisible(n == index + 1);
        }
    }
    _comb->setOpacity(0);
    Common::sound.play("Common:popIn");
    Interaction::show(_comb, 3, 0, 1, 0.3f, nullptr, nullptr);
    Common::sound.play("Common:close");
    fadeOutItem(_diyFrame, 0, 0.5f, [this, index] {
        _comb->setTag(index);
        setEnabledTree(_comb, true);
    }, 0);
}

bool P003_1::onCombTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kCombStep || !_comb) return false;
    Node* item = _comb->getChildByName("layer_item");
    grabTool(_comb, event, kHeldZOrder, 1.2f, item);
    if (item) item->runAction(engine::RotateTo::create(0.1f, 30));
    return true;
}

bool P003_1::onCombWillMoveTo(Node*, QXTouchEvent* event) {
    followFinger(_comb, event);
    if (_combedFeathers >= kFoldedFeathers) return false;
    // Each move takes one step off every folded feather under the comb. Unlike the vial, a comb
    // held still does nothing.
    for (QXSprite* feather : _foldedFeathers)
        if (feather->getTag() == 0 && touches(feather, _touchNode)) combFeather(feather);
    return false;
}

// Cross-fades a folded feather into its straight twin. The two opacities add up to 255: with the
// feather at 200 the twin is at 55. At kFeatherCombedOpacity the feather is counted and tagged,
// and timed fades finish the change.
void P003_1::combFeather(QXSprite* feather) {
    const engine::Size probe = _touchNode->getContentSize();
    GameUtils::onPlayParticle2(_touchNode, "hair_p003_01", Vec2(probe.width / 2, probe.height / 2), "hair_p003_01",
                               9999, 1);
    if (!Common::sound.isPlaying("P00301:004")) Common::sound.play("P00301:004");
    Node* twin = static_cast<Node*>(feather->getUserRef());
    const float v = static_cast<float>(feather->getOpacity()) - kFeatherFadePerMove;
    if (v <= kFeatherCombedOpacity) {
        ++_combedFeathers;
        feather->setTag(1);
        feather->runAction(engine::FadeOut::create(0.3f));
        GameUtils::playParticle(feather, "particles/correct.plist", Vec2::ZERO, kParticleZOrder, true);
        if (twin) twin->runAction(engine::FadeIn::create(0.3f));
        // Equality makes the praise come once, with the last feather. The count is held against
        // kFoldedFeathers, so the step relies on the layout supplying all of them.
        if (_combedFeathers == kFoldedFeathers) praise("particle_body");
    }
    feather->setOpacity(cutOpacity(v));
    if (twin) twin->setOpacity(cutOpacity(255 - v));
}

void P003_1::onCombTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    if (!_comb) return;
    Node* item = _comb->getChildByName("layer_item");
    if (_combedFeathers < kFoldedFeathers) {
        // The tilt from the grab may still be running; it is stopped so that it cannot turn the
        // item again while the comb returns.
        if (item) item->stopAllActions();
        returnTool(_comb, kSavePosition | kSaveZOrder | kSaveScale, nullptr, [item] { restoreScaleAndRotation(item); });
        return;
    }
    Common::sound.play("Parrot:parrot_02");
    if (_animalSkeleton) {
        // The happy animation plays once and the looping idle is queued behind it, so the parrot
        // stays happy into the final step.
        _animalSkeleton->playAnimation("aniHappy2", false, 0);
        _animalSkeleton->addAnimation("aniHappyidle2", true, 0);
    }
    finishTool(_comb, kFinishStep, true);
}
