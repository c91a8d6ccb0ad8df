/*
 * Runs a cat treatment in numbered steps: zoom in, wash, shave, pop blisters with a needle, rub
 * sores with an ointment, then show the finish popup. Each tool's three touch handlers carry its
 * step: the grab checks that the step is on, the drag does the work, and the release either sends
 * the tool back or ends the step. Progress is kept in node tags and two counters, so an
 * interrupted drag loses nothing. The needle and ointment steps share the sprites that the needle
 * uncovers and the ointment fades. They also share the hint arrow, the probe node and the cat's
 * hurt reaction, which plays on its own animation track.
 */
#include "games/care/P005_1.h"

#include <numeric>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ColorActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/PLoader.h"
#include "foundation/TipArrowSprite.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"
#include "toolkit/QXTouchEvent.h"

using engine::Node;
using engine::Vec2;

// Built during static initialisation, so the game's number, scene factory and preload function are
// handed over before any scene exists.
static PLoader s_sceneLoader(P005_1::kInfo.gameNumber, &P005_1::createSceneNode, &P005_1::asyncLoadSceneResource);

namespace {

// The bones the blisters (with their burst marks) ride on, blister 1 to 6, and the two fungus spots.
constexpr const char* kBlisterBones[P005_1::kBlisterCount] = {"guadian1", "guadian3", "guadian4",
                                                              "guadian6", "guadian7", "guadian8"};
constexpr const char* kFungusBones[2] = {"guadian2", "guadian5"};

// These values must stay in line with the bare 0, 1 and 2 in runStep and with the step numbers
// passed to the coverage settings, since the handlers compare _step with them.
constexpr int kNeedleStep = 3;
constexpr int kOintmentStep = 4;
constexpr int kEndStep = 5;
constexpr int kToolSaves = TreatmentScene::kSavePosition | TreatmentScene::kSaveZOrder;

// Running actions are stopped first; otherwise a grab's RotateTo still in progress would turn the
// item away from the angle restored here. The scale and rotation must have been saved beforehand.
void restoreItem(Node* item, bool scale, bool rotation) {
    QXBase* base = QXBase::convertToQXBase(item);
    if (!base) return;
    item->stopAllActions();
    if (scale) base->restoreSavedScale(0);
    if (rotation) base->restoreSavedRotation(0);
}

}  // namespace

// ================================================================ creation and entry

bool P005_1::init() {
    if (!TreatmentScene::init()) return false;
    // Both kinds of particles start hidden: praise uses this one, and doBubble shows a sore's own
    // burst when it heals.
    if (Node* praised = findNode("particle_body")) praised->setVisible(false);
    if (Node* bursts = findNode("layer_cat_blisters_particle")) {
        for (int k = 1; k <= kSoreCount; ++k) {
            if (Node* burst = bursts->getChildByName(engine::stringFormat("%02d", k))) burst->setVisible(false);
        }
    }
    return true;
}

// initNeedle has to run before bindNodesToAni, which walks the _blisters list filled there; with
// an empty list no blister would be tied to a bone.
void P005_1::initTools() {
    _catHurting = false;
    if (_animalSkeleton) {
        // The listener clears _catHurting when a hurt animation ends. Without it startHurt would
        // refuse every reaction after the first.
        _animalSkeleton->setCompleteListener([this](int track, int loops) { onCatAnimationComplete(track, loops); });
    }
    initWaterStep();
    initShaveStep();
    initNeedle();
    initOintment();
}

void P005_1::bindNodesToAni() {
    // Bone and mark are picked by position in _blisters, so entry 0 must be blister 1: it rides on
    // guadian1 together with cat_blisters02_1. Blister and mark share a bone so that the mark
    // appears exactly where the blister burst.
    for (unsigned int k = 0; k < _blisters.size() && k < kBlisterCount; ++k) {
        bindSpriteToBone(_blisters[k], kBlisterBones[k]);
        bindSpriteToBone(findSprite(engine::stringFormat("cat_blisters02_%u", k + 1)), kBlisterBones[k]);
    }
    for (int k = 1; k <= 2; ++k) bindSpriteToBone(findSprite(engine::stringFormat("cat_tinea%02d", k)), kFungusBones[k - 1]);
}

void P005_1::startFirstStep() {
    startCoverageCheck();
    nextStep();
}

void P005_1::checkFinishState(float /*elapsed*/) {
    // Both coverage steps are polled on each call, whichever step is on; the elapsed time plays no
    // part.
    _water.check();
    _hair.check();
}

void P005_1::runStep(int step) {
    switch (step) {
        case 0:
            zoomToPlay(1);
            break;
        case 1:
            bringToolOnPlate(_water.getTool());
            break;
        case 2:
            bringToolOnPlate(_hair.getTool());
            break;
        case kNeedleStep:
            // The hint waits for this callback from the tray, so the arrow does not point at a
            // blister before there is a needle to use.
            bringToolOnPlate(_needle, [this] { playButtonArrowTip(3.0f); });
            break;
        case kOintmentStep:
            // The box comes up first, not the ointment itself: a touch on the box opens the
            // choice, and the choice decides which ointment is used.
            bringToolOnPlate(_ointmentBox);
            break;
        case kEndStep:
            runActionDelay(0.5f, [this] { popFinish(); });
            break;
        default:
            break;
    }
}

void P005_1::updateStep(float dt) {
    // Runs only while the ointment is held.
    _rubTime += dt;
}

// ================================================================ the cat

void P005_1::onCatAnimationComplete(int trackIndex, int /*loopCount*/) {
    // Hurt animations run on track 1, the others on track 0. startHurt stopped both, so the idle
    // loop has to be started again here, and ends on track 0 are ignored.
    if (trackIndex != 1 || !_catHurting) return;
    _catHurting = false;
    _animalSkeleton->stopAllAnimation();
    _animalSkeleton->playAnimation("aniIdle", true, 0);
}

// Returns true only when a new reaction starts. While one is running, further pops or rubs neither
// restart it nor, in the needle's case, repeat the cry.
bool P005_1::startHurt(const char* animation) {
    if (_catHurting || !_animalSkeleton) return false;
    _catHurting = true;
    _animalSkeleton->stopAllAnimation();
    _animalSkeleton->playAnimation(animation, false, 1);
    return true;
}

// ================================================================ step 1 and 2: water and clipper

void P005_1::initWaterStep() {
    _water.init(this, CoverageStepSettings::waterBox("cat_water", 1, 2, 3.0f));
    bindTriad(_water.getTool(), &P005_1::onWaterTouchAble, &P005_1::onWaterWillMoveTo, &P005_1::onWaterTouchEnded);
}

void P005_1::initShaveStep() {
    _hair.init(this, CoverageStepSettings::clipper("cat_hair", 2, 3, 2.5f, "layerHair", "P00501:002", "P00501:003",
                                                   "hair_p005_01"));
    // The action plays once and the idle loop is queued behind it on the same track, so the cat
    // does not freeze on the last frame.
    _hair.setOnFinished([this] {
        Common::sound.play("Cat:cat_01");
        _animalSkeleton->playAnimation("aniAction", false, 0);
        _animalSkeleton->addAnimation("aniIdle", true, 0);
    });
    bindTriad(_hair.getTool(), &P005_1::onClipperTouchAble, &P005_1::onClipperWillMoveTo, &P005_1::onClipperTouchEnded);
}

// These six handlers only pass the event on; the coverage object decides whether a grab counts and
// when its step is done.
bool P005_1::onWaterTouchAble(Node*, QXTouchEvent* event) { return _water.touchAble(event); }
bool P005_1::onWaterWillMoveTo(Node*, QXTouchEvent* event) { return _water.willMoveTo(event); }
void P005_1::onWaterTouchEnded(Node*, QXTouchEvent* event) { _water.touchEnded(event); }
bool P005_1::onClipperTouchAble(Node*, QXTouchEvent* event) { return _hair.touchAble(event); }
bool P005_1::onClipperWillMoveTo(Node*, QXTouchEvent* event) { return _hair.willMoveTo(event); }
void P005_1::onClipperTouchEnded(Node*, QXTouchEvent* event) { _hair.touchEnded(event); }

// ================================================================ step 3: the needle

void P005_1::initNeedle() {
    _needle = findLayer("layer_needle");
    prepareTool(_needle, kToolSaves, true);
    bindTriad(_needle, &P005_1::onNeedleLayerTouchAble, &P005_1::onNeedleLayerWillMoveTo,
              &P005_1::onNeedleLayerTouchEnded);
    // The rest pose is saved while the item is still untouched. The grab turns it to 45 degrees,
    // and restoreItem needs the saved values to undo that.
    if (QXBase* item = _needle ? QXBase::convertToQXBase(_needle->getChildByName("layer_item")) : nullptr) {
        item->saveCurrentScale();
        item->saveCurrentRotation();
    }
    _blistersPopped = 0;
    _blisters.clear();
    for (unsigned int k = 1; k <= kBlisterCount; ++k) {
        auto* blister = dynamic_cast<QXSkeletonAnimation*>(findNode(engine::stringFormat("cat_blisters01_%u", k)));
        QXSprite* mark = findSprite(engine::stringFormat("cat_blisters02_%u", k));
        // Pairs with a missing half are left out, yet the step ends only at kBlisterCount pops, so
        // the layout must supply every blister and mark.
        if (!blister || !mark) continue;
        blister->setVisible(true);
        // Tag 0 means whole and 1 means popped; the drag and the hint arrow both read it.
        blister->setTag(0);
        mark->setOpacity(0);
        mark->setVisible(false);
        blister->setUserRef(mark);
        _blisters.push_back(blister);
    }
}

bool P005_1::onNeedleLayerTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kNeedleStep) return false;
    Node* item = _needle->getChildByName("layer_item");
    grabTool(_needle, event, kHeldZOrder, 1.1f, item);
    if (item) item->runAction(engine::RotateTo::create(0.1f, 45));
    return true;
}

bool P005_1::onNeedleLayerWillMoveTo(Node*, QXTouchEvent* event) {
    followFinger(_needle, event);
    // Once all are popped the needle still follows the finger but tests nothing more; the step
    // changes on release.
    if (_blistersPopped >= kBlisterCount) return false;
    // The first whole blister under the probe pops, and only one per drag step: where two
    // overlap, the later one waits for the next step.
    for (QXSkeletonAnimation* blister : _blisters) {
        if (blister->getTag() != 0 || !GameUtils::isNodeInsideOtherNode(_touchNode, blister, engine::Size(1, 1))) continue;
        stopButtonArrowTip();
        Common::sound.play("P00501:004");
        ++_blistersPopped;
        blister->setTag(1);
        // The RefPtr takes its own hold before the blister drops its reference, so the mark is
        // still valid when it is shown below.
        engine::RefPtr<engine::Ref> mark(blister->getUserRef());
        blister->setUserRef(nullptr);
        blister->playAnimation("aniAction", false);
        if (auto* sprite = dynamic_cast<QXSprite*>(mark.get())) {
            sprite->setVisible(true);
            sprite->setOpacity(255);
        }
        // The cry is tied to a newly started reaction: two blisters popped in quick succession
        // give two pops but one cry.
        if (startHurt("aniHurt01")) Common::sound.play("Cat:cat_03");
        if (_blistersPopped == kBlisterCount) praise("particle_body");
        break;
    }
    return false;
}

void P005_1::onNeedleLayerTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    // Popped blisters keep their tags and the count stands, so the next grab carries on from here.
    if (_blistersPopped < kBlisterCount) {
        Node* item = _needle->getChildByName("layer_item");
        returnTool(_needle, kToolSaves, [this] { playButtonArrowTip(3.0f); },
                   [item] { restoreItem(item, true, true); });
        // Unlike the other tools, the needle may be taken again while it comes back.
        _needle->setEnabled(true, true);
        return;
    }
    finishTool(_needle, kOintmentStep, true);
}

// ================================================================ hint arrow

void P005_1::playButtonArrowTip(float delay) {
    std::vector<Node*> candidates;
    if (_step == kNeedleStep) candidates.assign(_blisters.begin(), _blisters.end());
    else if (_step == kOintmentStep) candidates.assign(_sores.begin(), _sores.end());
    // The old arrow goes first, so repeated calls never leave two on screen, and a call in another
    // step simply clears it.
    if (_tipArrow) {
        _tipArrow->removeFromParent();
        _tipArrow = nullptr;
    }
    // This also protects the shuffle: with no candidates, order.size() - 1 would wrap round to a
    // huge index.
    if (candidates.empty()) return;
    // A uniform shuffle of the indices with the game's seeded generator; the first untouched one.
    std::vector<size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (size_t i = order.size() - 1; i > 0; --i) {
        std::swap(order[i], order[static_cast<size_t>(QXUtils::randomInt(static_cast<int>(i) + 1))]);
    }
    for (size_t i : order) {
        // For sores the tag counts rubs, so one that has been rubbed even once no longer gets the
        // hint. If none is at 0, no arrow is shown.
        if (candidates[i]->getTag() == 0) {
            showTipArrow(candidates[i], Vec2(50, 50), -45, delay);
            return;
        }
    }
}

// ================================================================ step 4: the ointment

void P005_1::initOintment() {
    _ointmentBox = findLayer("layer_box");
    prepareTool(_ointmentBox, kSaveScale, true);
    bindTriad(_ointmentBox, &P005_1::onSelecteBoxTouchAble, &P005_1::onSelecteBoxWillMoveTo,
              &P005_1::onSelecteBoxTouchEnded);
    _ointment = findLayer("layer_ointment");
    prepareTool(_ointment, kSaveScale | kSavePosition | kSaveZOrder, true);
    bindTriad(_ointment, &P005_1::onOintmentTouchAble, &P005_1::onOintmentWillMoveTo, &P005_1::onOintmentTouchEnded);
    initChoiceFrame(
        "select%02d", [this](Node* n, QXTouchEvent* e) { return onSelectOintmentTouchAble(n, e); },
        [this](Node* n, QXTouchEvent* e) { return onSelectOintmentWillMoveTo(n, e); },
        [this](Node* n, QXTouchEvent* e) { onSelectOintmentTouchEnded(n, e); }, _ointment, "layer_ointment%02d",
        _ointmentBox);

    _soresHealed = 0;
    _sores.clear();
    for (int k = 1; k <= kSoreCount; ++k) {
        // Sores are numbered through, blisters first: with six blisters, k = 7 is the first fungus
        // spot and takes cat_tinea01.
        const bool fungus = k > static_cast<int>(kBlisterCount);
        QXLayer* sore = findLayer(engine::stringFormat("cat_blisters03_%d", k));
        QXSprite* healing = findSprite(fungus ? engine::stringFormat("cat_tinea%02d", k - static_cast<int>(kBlisterCount))
                                              : engine::stringFormat("cat_blisters02_%d", k));
        if (!sore || !healing) continue;
        // Three tags with different meanings: the sore's tag counts its rubs, its user tag tells
        // fungus (1) from blister (0), and the healing sprite's tag holds k - 1, from which
        // doBubble finds the burst. For k = 7 that is 6, giving burst "07".
        sore->setTag(0);
        sore->setUserTag(fungus ? 1 : 0);
        healing->setTag(k - 1);
        sore->setUserRef(healing);
        _sores.push_back(sore);
    }
}

bool P005_1::onSelecteBoxTouchAble(Node*, QXTouchEvent*) {
    if (_step != kOintmentStep) return false;
    _ointmentBox->setTag(0);
    openChoiceFrame();
    return true;
}

bool P005_1::onSelecteBoxWillMoveTo(Node*, QXTouchEvent*) { return false; }

void P005_1::onSelecteBoxTouchEnded(Node*, QXTouchEvent*) {}

bool P005_1::onSelectOintmentTouchAble(Node* node, QXTouchEvent* event) {
    return choiceItemTouchAble(node, event, _step == kOintmentStep, false);
}

bool P005_1::onSelectOintmentWillMoveTo(Node* node, QXTouchEvent* event) { return choiceItemWillMoveTo(node, event); }

void P005_1::onSelectOintmentTouchEnded(Node* node, QXTouchEvent* event) { choiceItemTouchEnded(node, event); }

// The index counts from 0 and the layer names from 1, so index 0 selects layer_ointment01. The
// probe moves to the chosen variant's touch_node; the rub test would otherwise measure from an
// earlier tool.
void P005_1::onChoiceMade(int index) {
    Node* variant = _ointment->getChildByName(engine::stringFormat("layer_ointment%02d", index + 1));
    if (!variant) return;
    if (QXBase* item = QXBase::convertToQXBase(variant->getChildByName("item"))) {
        item->saveCurrentScale();
        item->saveCurrentRotation();
    }
    _touchNode = variant->getChildByName("touch_node");
}

Node* P005_1::chosenOintmentItem() const {
    // The ointment layer's tag serves as the chosen index, so it must not be used for anything
    // else during this step.
    Node* variant = _ointment->getChildByName(engine::stringFormat("layer_ointment%02d", _ointment->getTag() + 1));
    return variant ? variant->getChildByName("item") : nullptr;
}

bool P005_1::onOintmentTouchAble(Node*, QXTouchEvent* event) {
    if (_step != kOintmentStep) return false;
    // The clock starts at zero on each grab, so even the first rub has to wait for kRubInterval;
    // the scheduled update makes it advance.
    _rubTime = 0;
    scheduleUpdate();
    // No rub has happened yet, so the first distance is measured from the world origin, which a
    // probe well inside the screen easily exceeds.
    _lastRubPos = Vec2::ZERO;
    Node* item = chosenOintmentItem();
    grabTool(_ointment, event, kHeldZOrder, 1.2f, item);
    if (item) item->runAction(engine::RotateTo::create(0.1f, -45));
    return true;
}

bool P005_1::onOintmentWillMoveTo(Node*, QXTouchEvent* event) {
    followFinger(_ointment, event);
    if (_soresHealed >= kSoreCount || !_touchNode) return false;
    for (QXLayer* sore : _sores) {
        const Vec2 p = _touchNode->getParent()->convertToWorldSpace(_touchNode->getPosition());
        // Healed sores are skipped, so _soresHealed rises once per sore. The arrow goes as soon as
        // the probe touches an unhealed one, even if doBubble then rejects the rub as too early or
        // too close.
        if (isPosInNode(p, sore) && sore->getTag() < kRubsToHeal) {
            stopButtonArrowTip();
            doBubble(sore, p);
        }
    }
    return false;
}

void P005_1::doBubble(QXLayer* sore, const Vec2& p) {
    // The interval is taken before the distance test: a rub that passes the interval but has not
    // moved far enough still starts a new interval, and where two sores are under the probe only
    // the first gets past the interval in one drag step.
    if (_rubTime < kRubInterval) return;
    _rubTime = 0;
    // _lastRubPos stays as it is on this return, so slow movement adds up from the last counted
    // rub until it is far enough.
    if (p.distance(_lastRubPos) < kRubDistance) return;

    if (!Common::sound.isPlaying("P00501:005")) Common::sound.play("P00501:005");
    const int c = sore->getTag() + 1;
    sore->setTag(c);
    auto* healing = dynamic_cast<QXSprite*>(sore->getUserRef());
    if (c >= kRubsToHeal) {
        ++_soresHealed;
        Common::sound.play("Effect:correct");
        Node* bursts = findNode("layer_cat_blisters_particle");
        Node* burst = bursts && healing ? bursts->getChildByName(engine::stringFormat("%02d", healing->getTag() + 1)) : nullptr;
        if (auto* system = dynamic_cast<engine::ParticleSystem*>(burst)) {
            // The burst was hidden in init; resetSystem makes it play from the start at the moment
            // of healing.
            system->setVisible(true);
            system->resetSystem();
        }
        if (_soresHealed == kSoreCount) praise("particle_body", 0.5f);
    }
    if (healing) {
        // An earlier step of healing may still be running. Stopping it by tag keeps two actions
        // from pulling the same sprite towards different values.
        healing->stopActionByTag(kFollowActionTag);
        engine::Action* heal = nullptr;
        if (sore->getUserTag() == 0) {
            // Each rub takes off a fifth: opacity goes to 204 after one rub and 153 after two.
            // Fungus spots shrink instead, to 0.8 and then 0.6. The last rub goes straight to 0,
            // so neither leaves a trace.
            heal = engine::FadeTo::create(0.5f, static_cast<uint8_t>(c >= kRubsToHeal ? 0 : 255 - 51 * c));
        } else {
            heal = engine::ScaleTo::create(0.5f, c >= kRubsToHeal ? 0.0f : 1.0f - 0.2f * static_cast<float>(c));
        }
        heal->setTag(kFollowActionTag);
        healing->runAction(heal);
    }

    // A dab of the chosen ointment where the probe rubbed; it fades and stays, transparent.
    if (QXSprite* dab = QXSprite::create(
            engine::stringFormat("game/p005_cat_game01/ointment/ointment_color%02d.png", _ointment->getTag() + 1), true)) {
        sore->addChild(dab);
        // The dab is a child of the sore and moves with it, so the world point has to be converted
        // into the sore's own space.
        dab->setPosition(sore->convertToNodeSpace(p));
        dab->setScale(0.8f);
        dab->setOpacity(153);
        const float rotation = 180.0f - static_cast<float>(QXUtils::randomInt(360));
        dab->setRotation(rotation);
        // The start angle can be anything in a full circle, and the dab then drifts by -9 to +10
        // degrees while it grows, so neighbouring dabs do not look alike.
        const float turned = rotation + 10.0f - static_cast<float>(QXUtils::randomInt(20));
        dab->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::RotateTo::create(1.0f, turned), engine::ScaleTo::create(1.0f, 1.0f)),
            engine::FadeTo::create(2.0f, 0)));
    }
    _lastRubPos = p;
    startHurt("aniHurt02");
}

void P005_1::onOintmentTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    // Stops the rub clock, which is needed only while the ointment is held.
    unscheduleUpdate();
    _ointment->stopActionByTag(kFollowActionTag);
    if (_soresHealed < kSoreCount) {
        Node* item = chosenOintmentItem();
        // Sores keep their rub counts, so healing resumes at the next grab. The item is captured
        // now because the callback runs later.
        returnTool(_ointment, kToolSaves, nullptr, [this, item] {
            playButtonArrowTip(3.0f);
            restoreItem(item, true, true);
        });
        return;
    }
    // The happy end at once; the finish popup follows the tray's exit (step 5).
    Common::sound.play("Cat:cat_02");
    // A hurt reaction still running on track 1 must end here; its completion would otherwise put
    // aniIdle over the happy animation.
    _animalSkeleton->stopAllAnimation();
    _animalSkeleton->playAnimation("aniHappy", false, 0);
    _animalSkeleton->addAnimation("aniHappyidle", true, 0);
    finishTool(_ointment, kEndStep, true);
}

// ================================================================ geometry

bool P005_1::isPosInNode(const Vec2& worldPoint, Node* node) {
    if (!node) return false;
    // Testing in the node's own space takes its position, scale and rotation into account. The
    // edges count as inside: in a node 100 wide, x = 100 is a hit and 101 is not.
    const Vec2 local = node->convertToNodeSpace(worldPoint);
    const engine::Size& size = node->getContentSize();
    return local.x >= 0 && local.x <= size.width && local.y >= 0 && local.y <= size.height;
}
