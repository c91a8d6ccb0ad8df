/*
 * Runs a treatment game on a panda's foot, from shaving and an X-ray to a bone puzzle, a plaster
 * cast and its decoration, and ends by saving a picture of the cast. runStep opens a step, touch
 * handlers bound in threes (may start, moves, ended) carry it on, and the handler that completes
 * it changes _step before nextStep is called, which shuts the old step's handlers. Much of the
 * state sits on the nodes: a tag tells an item's index or whether a tool is free, and a user
 * object marks a drag or stroke in progress. The init methods must run before the first step,
 * because the handlers use the nodes and saved places they record.
 */
#include "games/care/P006_1.h"

#include <GLES2/gl2.h>

#include <cstdio>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "foundation/Common.h"
#include "foundation/DrawLayer.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/PLoader.h"
#include "foundation/QXPenHue.h"
#include "foundation/TZClippingNode.h"
#include "toolkit/QXCanvas.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXScrollLayer.h"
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

// No code below uses this object by name. Its constructor runs during static initialisation and
// receives the game number with the two functions that build the scene and preload its layout.
PLoader s_sceneLoader(P006_1::kInfo.gameNumber, &P006_1::createSceneNode, &P006_1::asyncLoadSceneResource);

constexpr const char* kLogTag = "P006_1";
constexpr const char* kHumSound = "P00601:004";
// The order is the category index used throughout: the tags of the main buttons, _lists, the
// handler table in initGypsumSlideBar and the cases of the reset button. Reordering one means
// reordering all of them.
constexpr const char* kCategoryNames[P006_1::kCategoryCount] = {"pen", "color", "texture", "tattoo"};
constexpr const char* kPenLight = "game/Common/sidebar/icon_p006_01/iconminip006_pen_light.png";
constexpr const char* kColorLight = "game/Common/sidebar/icon_p006_01/iconnimip006_color_light.png";
constexpr const char* kTextureLight = "game/Common/sidebar/icon_p006_01/iconnimip006_texture_light.png";

QXBase* baseOf(Node* node) { return QXBase::convertToQXBase(node); }

}  // namespace

Node* P006_1::createSceneNode(void* data) { return createTreatmentScene<P006_1>(data); }

void P006_1::asyncLoadSceneResource() { preloadLayout(kInfo.layoutFile); }

// An empty result means that there is no temporary folder, so a caller must test for it before
// using the path. No separator is added between the folder and the file name.
std::string P006_1::castPicturePath() {
    const std::string folder = QXUtils::getTemporaryFolderPath();
    return folder.empty() ? std::string() : folder + kCastPictureName;
}

P006_1::~P006_1() {
    // A dragged sticker and its item hold each other (user object and follow) until the drop.
    for (QXScrollLayer* scroll : _lists) {
        // A list that the layout did not provide stays null in _lists, see initGypsumSlideBar.
        if (!scroll) continue;
        for (Node* item : scroll->getChildren()) releaseHeldCopy(item);
    }
}

// ===================================================================== creation and the steps

void P006_1::initTools() {
    _footParticle = dynamic_cast<engine::ParticleSystem*>(findNode("particle_foot"));
    if (_footParticle) _footParticle->setVisible(false);
    if (Node* particle = findNode("particle_diy")) particle->setVisible(false);
    initShaveStep();
    initXRay();
    initBoneLayer();
    initGypsum();
    initGypsumSlideBar();
}

// Entry actions of the steps. Where a step begins with a camera move, the rest of its start waits
// in the callback of that move, so nothing can be handled before the picture has settled.
void P006_1::runStep(int step) {
    switch (step) {
        case 0:
            layerZoomAndMove(findLayer("layer_bg"), findNode("nodePlay"), 0.5f, 0.5f, [this] {
                // The zoom takes time and the player may have left meanwhile; the game must not
                // advance then.
                if (_isLeaving) return;
                _step = 1;
                Common::sound.play("Panda:panda_01");
                _animalSkeleton->playAnimation("aniAction2", false, 0);
                _animalSkeleton->addAnimation("aniSadidle", true, 0);
                nextStep();
            }, true);
            break;
        case 1:
            bringToolOnPlate(_hair.getTool());
            GameUtils::spriteFadeInOut(_tipsLine, 3.0f);
            break;
        case 2:
            // Updates run from here until step 3 begins; updateStep needs them to keep the hum of
            // the X-ray machine going.
            scheduleUpdate();
            layerZoomAndMove(findLayer("layer_bg"), findNode("nodeXrayPlay"), 0.5f, 0.5f, [this] { showXRay(); }, true);
            break;
        case 3:
            unscheduleUpdate();
            showBoneLayer();
            break;
        case 4:
            bringToolOnPlate(_gypsum);
            break;
        case 5:
            showLayer();
            // The bar takes no touches while it slides in, and gets them back in the callback at
            // the end of the move. Only x changes: from the parked place right of the screen to
            // the screen's right edge.
            _sidebar->setEnabled(false, true);
            moveInItem(_sidebar, _sidebar->getPosition(), Vec2(_visibleRect.getMaxX(), _sidebar->getPositionY()),
                       kMoveDelay, kMoveDuration, [this] { _sidebar->setEnabled(true, true); }, 0);
            break;
        case 6:
            layerZoomAndMove(findLayer("layer_bg"), findNode("nodeEnd"), 0.5f, 0, [this] {
                runActionDelay(0.5f, [this] { popFinish(); });
            }, true);
            break;
        default:
            break;
    }
}

// Starts the hum again whenever it has run out and the window is still on target. Leaving the
// target does not cut the sound: the current play runs to its end and is just not repeated.
void P006_1::updateStep(float) {
    if (_step == 2 && _xrayOnTarget && !Common::sound.isPlaying(kHumSound)) Common::sound.play(kHumSound);
}

// ===================================================================== step 1: the shave

void P006_1::initShaveStep() {
    _hairTouched = false;
    _tipsLine = findSprite("tips_line");
    if (_tipsLine) _tipsLine->setOpacity(0);
    CoverageStepSettings settings = CoverageStepSettings::clipper("panda_foot_hair", 1, 2, 4.0f, "layerFootHair",
                                                                  "P00601:001", "P00601:002", "hair_p006_01");
    // These are the properties recorded for the clipper so that it can go back to its place as it
    // was.
    settings.toolSaves = kSavePosition | kSaveScale | kSaveZOrder;
    settings.stopWobbleAtGrab = true;
    settings.testAtRelease = true;
    _hair.init(this, settings);
    _hair.setOnDone([this] {
        if (_tipsLine) {
            // The pulsing must stop before the opacity is set, or the running fade would bring the
            // line back.
            _tipsLine->stopAllActions();
            _tipsLine->setOpacity(0);
        }
        praise("particle_foot");
    });
    _hair.setOnReturned([this] {
        // The hint pulses from the start of step 1 and is stopped by the first contact with the
        // hair. If the clipper comes back without having touched any, the pulse is still running
        // and needs no restart.
        if (_hairTouched) GameUtils::spriteFadeInOut(_tipsLine, 3.0f);
    });
    // The handlers bound here wrap those of _hair, which do the real work, and add the handling of
    // the hint line.
    bindTriad(_hair.getTool(), &P006_1::onClipperTouchAble, &P006_1::onClipperWillMoveTo, &P006_1::onClipperTouchEnded);
}

bool P006_1::onClipperTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 1) return false;
    _hairTouched = false;
    return _hair.touchAble(event);
}

bool P006_1::onClipperWillMoveTo(Node*, QXTouchEvent* event) {
    // The flag is cleared at every grab and set at the first contact, so the intersection test is
    // skipped for the rest of the drag and the hint is stopped once per grab.
    if (!_hairTouched && GameUtils::isNodeIntersectOtherNode2(_hair.getProbe(), findNode("layerFootHair"))) {
        _hairTouched = true;
        GameUtils::spriteStopFadeInOut(_tipsLine);
    }
    return _hair.willMoveTo(event);
}

void P006_1::onClipperTouchEnded(Node*, QXTouchEvent* event) { _hair.touchEnded(event); }

// ===================================================================== step 2: the X-ray machine

void P006_1::initXRay() {
    _xrayOnTarget = _xrayGrabbed = false;
    findNode("xRayLayer")->setVisible(false);
    _xrayMachine = findLayer("layer_xray");
    _xrayMachine->noClickMoveEffect();
    // The enlargement at the first grab is reckoned from this saved scale.
    _xrayMachine->saveCurrentScale();
    bindTriad(_xrayMachine, &P006_1::onXRayMachineTouchAble, &P006_1::onXRayMachineWillMoveTo,
              &P006_1::onXRayMachineTouchEnded);
    QXLayer* button = findLayer("xRayBtn");
    // The button does not swallow its touches, so a touch that begins on it can also reach the
    // drag handlers of the machine.
    button->setTouchSwallowsTouches(false);
    button->setOnClick([this](Node* node, QXTouchEvent* event) { onXRayMachineClicked(node, event); });
    _xrayBack = findSprite("xray_back");
    _xrayTips = findSprite("xray_tips");
    _sceneJson->playAnimation("aniTips", false, true, nullptr, {});
}

void P006_1::showXRay() {
    // The clipper takes its shape from the picture of the window and stands at the same place in
    // the same parent. Bones moved into it are therefore visible only through the window.
    _xrayClipper = TZClippingNode::create(_xrayBack->getSpriteFileName(), false);
    // Without a clipper the bones stay hidden, but the machine still comes down and the step can
    // still be completed.
    if (_xrayClipper) {
        _xrayClipper->setPosition(_xrayBack->getPosition());
        _xrayBack->getParent()->addChild(_xrayClipper, _xrayBack->getLocalZOrder());
        QXLayer* bones = findLayer("xRayLayer");
        bones->setVisible(true);
        GameUtils::layerChange(bones, _xrayClipper->getContentLayer(), 0);
        Node* marker = findNode("xRayBonePos");
        marker->setScale(0.55f);
        bones->setPositionWorld(worldOf(marker));
        // The clipper travels with the machine when it is dragged, and the bones are now inside
        // it. Following the marker ties them to the marker's place instead of the window's, so the
        // window can pass over them.
        bones->followNode(marker, Vec2::ZERO, true, true);
    }
    Common::sound.play("Common:MoveIn");
    _xrayMachine->setVisible(true);
    // A drag during the drop would compete with the MoveBy for the position, so touches come back
    // only when the drop has ended. The move is relative: the machine must stand kXRayDrop above
    // its working place beforehand.
    _xrayMachine->setEnabled(false);
    _xrayMachine->runAction(Sequence::create(
        engine::EaseElasticOut::create(engine::MoveBy::create(1.0f, Vec2(0, -kXRayDrop))),
        CallFunc::create([this] { _xrayMachine->setEnabled(true); })));
}

bool P006_1::onXRayMachineTouchAble(Node*, QXTouchEvent* event) {
    // Only a touch on the front part picks up the machine, not one anywhere in its layer.
    if (_step != 2 || !GameUtils::isTouchInsideNode(event->touch, findNode("xray_front_01"))) return false;
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    // The machine grows at its first grab and keeps that size for the rest of the step: with a
    // saved scale of 0.8 it goes to 1.04, and later grabs leave it there.
    if (!_xrayGrabbed) {
        _xrayGrabbed = true;
        _xrayMachine->runAction(engine::ScaleTo::create(0.1f, _xrayMachine->getSavedScale() * 1.3f));
    }
    return true;
}

bool P006_1::onXRayMachineWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    // Both places are taken in world space, since the machine moves and the mark does not share
    // its parent's coordinates by necessity. A distance of exactly kXRayReach counts as on target,
    // and the flag changes only when the border is crossed, so the hum is not started anew at each
    // move.
    const float d = worldOf(_xrayBack).distance(worldOf(_xrayTips));
    if (d <= kXRayReach && !_xrayOnTarget) {
        _xrayOnTarget = true;
        if (!Common::sound.isPlaying(kHumSound)) Common::sound.play(kHumSound);
    } else if (d > kXRayReach && _xrayOnTarget) {
        _xrayOnTarget = false;
    }
    return true;
}

void P006_1::onXRayMachineTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    // The window glides back onto the screen, never lower than min Y + 120.
    const Vec2 at = worldOf(_xrayBack);
    const engine::Rect& r = _visibleRect;
    // The offset that brings the window's place back to the nearest edge, or 0 when it is inside.
    // With a right edge of 1000 and the window at 1040, dx is -40.
    const float dx = at.x > r.getMaxX() ? r.getMaxX() - at.x : at.x < r.getMinX() ? r.getMinX() - at.x : 0;
    const float low = r.getMinY() + kXRayLowMargin;
    const float dy = at.y > r.getMaxY() ? r.getMaxY() - at.y : at.y < low ? low - at.y : 0;
    // An exact comparison is enough here, because 0 is assigned and not computed when the place is
    // inside.
    if (dx == 0 && dy == 0) return;
    Node* parent = _xrayMachine->getParent();
    // Turns the world offset into the parent's space as the difference of two converted points,
    // which cancels the parent's position and leaves its scale and rotation. Under a parent scaled
    // by 2, a world offset of -40 becomes -20.
    const Vec2 by = parent->convertToNodeSpace(at + Vec2(dx, dy)) - parent->convertToNodeSpace(at);
    _xrayMachine->setEnabled(false);
    _xrayMachine->runAction(Sequence::create(engine::EaseSineOut::create(engine::MoveBy::create(0.5f, by)),
                                             CallFunc::create([this] { _xrayMachine->setEnabled(true); })));
}

void P006_1::onXRayMachineClicked(Node*, QXTouchEvent*) {
    // A click counts only while the window is on target. Once _step is 3, a second click is
    // refused here and updateStep no longer restarts the hum stopped below.
    if (!_xrayOnTarget || _step != 2) return;
    if (Common::sound.isPlaying(kHumSound)) Common::sound.stop(kHumSound);
    Common::sound.play("Narrator:girl");
    _step = 3;
    nextStep();
}

// ===================================================================== step 3: the bone puzzle

void P006_1::initBoneLayer() {
    _placedBones = 0;
    _boneGame = findLayer("layer_bonegame");
    _boneGame->setVisible(false);
    findNode("layer_bone_pos")->setVisible(true);
    // Names count from 01 and tags from 0, so the bone with tag 2 belongs to badBonePos03. The
    // goals stay hidden until their bone is picked up.
    for (int k = 0; k < kBoneCount; ++k) findNode(numbered("badBonePos%02d", k + 1))->setVisible(false);
    findNode("xray_panda_bone_good")->setVisible(false);
    // One layout of the broken bones is drawn at random for each play and the others are hidden.
    _bonePlan = QXUtils::randomInt(kPlanCount);
    for (int p = 0; p < kPlanCount; ++p) findNode(numbered("layer_plan%d", p + 1))->setVisible(p == _bonePlan);
    Node* plan = findNode(numbered("layer_plan%d", _bonePlan + 1));
    for (int k = 0; k < kBoneCount; ++k) {
        // The bone is looked up inside the chosen plan and not in the whole scene, because the
        // same bone names are used for whichever plan was drawn.
        auto* bone = plan->getChildByName<QXSprite*>(numbered("badBone%02d", k + 1));
        _bones[k] = bone;
        bone->noClickMoveEffect();
        bone->setTag(k);
        // The order and place saved here are where a bone goes back to after a miss.
        bone->saveCurrentZOrder();
        bone->saveCurrentPosition();
        bindTriad(bone, &P006_1::onBadBoneTouchAble, &P006_1::onBadBoneWillMoveTo, &P006_1::onBadBoneTouchEnded);
        // Each bone starts to float after its own delay of 1 to 4 s, for example 2.5 s for a
        // random value of 0.5, so that they do not bob in unison.
        addAdleAction(bone, 1 + 3 * engine::rand_0_1());
    }
}

void P006_1::addAdleAction(Node* node, float delay) {
    // The two moves cancel out, so the bone is back at its starting height after every 4 s round.
    auto* bob = Sequence::create(engine::EaseSineInOut::create(engine::MoveBy::create(2.0f, Vec2(0, 10))),
                                 engine::EaseSineInOut::create(engine::MoveBy::create(2.0f, Vec2(0, -10))));
    // The count is the largest 32-bit value; at 4 s a round the floating has no end in practice.
    // The tag lets stopAdleAction end it without touching the node's other actions.
    engine::Action* idle = Sequence::create(DelayTime::create(delay), engine::Repeat::create(bob, 4294967295u));
    idle->setTag(kIdleFloatTag);
    node->runAction(idle);
}

void P006_1::stopAdleAction(Node* node) { node->stopActionByTag(kIdleFloatTag); }

void P006_1::showBoneLayer() {
    Common::sound.play("P00601:005");
    // A white flash over the whole scene, below the user-interface layers.
    engine::LayerColor* white = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), _visibleRect.getMaxX(),
                                                           _visibleRect.getMaxY());
    white->setIgnoreAnchorPointForPosition(false);
    white->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The layer is as wide as the right edge's coordinate, not as the visible width, and is
    // centred on the visible area. With edges at 100 and 1100 it is 1100 wide around 600 and
    // reaches from 50 to 1150, which covers the view.
    white->setPosition(Vec2(_visibleRect.getMidX(), _visibleRect.getMidY()));
    _sceneJson->getParent()->addChild(white, _sceneJson->getLocalZOrder() + 1);
    // The puzzle appears under the opaque white, so the change is not seen until the flash fades.
    // The X-ray machine is hidden only after the fade.
    _boneGame->setVisible(true);
    white->runAction(Sequence::create(DelayTime::create(0.5f), engine::EaseSineIn::create(engine::FadeOut::create(0.5f)),
                                      CallFunc::create([this] { _xrayMachine->setVisible(false); }),
                                      engine::RemoveSelf::create()));
}

bool P006_1::onBadBoneTouchAble(Node* node, QXTouchEvent* event) {
    // A negative tag marks a bone that is already placed or still flying, and such a bone cannot
    // be picked up.
    if (_step != 3 || node->getTag() < 0) return false;
    Common::sound.play("P00601:006");
    stopAdleAction(node);
    node->stopActionByTag(kFollowActionTag);
    node->setLocalZOrder(100);
    // The bone glides to the finger instead of jumping. The action has a tag so that the first
    // move or the release can stop it.
    engine::Action* follow = engine::MoveTo::create(0.1f, fingerInParent(node, event));
    follow->setTag(kFollowActionTag);
    node->runAction(follow);
    Node* target = findNode(numbered("badBonePos%02d", node->getTag() + 1));
    target->setVisible(true);
    // The goal starts invisible and the tip action makes it pulse while the bone is held.
    target->setOpacity(0);
    Interaction::tip(target, 1, 0, 0, true, 5, 1, nullptr, nullptr);
    return true;
}

bool P006_1::onBadBoneWillMoveTo(Node* node, QXTouchEvent* event) {
    // A glide still running from the grab would overwrite the position set here. This handler
    // places the bone itself and returns false.
    node->stopActionByTag(kFollowActionTag);
    node->setPosition(fingerInParent(node, event));
    return false;
}

void P006_1::onBadBoneTouchEnded(Node* node, QXTouchEvent* event) {
    node->stopActionByTag(kFollowActionTag);
    const int k = node->getTag();
    if (k < 0) return;
    // Locks the bone during its flight. The index lives on in k, which the callbacks need to find
    // the goal and to restore the tag.
    node->setTag(-1);
    Node* target = findNode(numbered("badBonePos%02d", k + 1));
    // The finger decides, not the bone.
    if (!GameUtils::isTouchInsideNode(event->touch, target)) {
        target->stopAllActions();
        if (QXBase* base = baseOf(target)) base->runActionFadeOut(0.1f, 0, false, 0, false);
        QXBase* bone = baseOf(node);
        // After a miss the bone flies home, and only on arrival does it get back its index, its
        // order and its floating. Until then the tag of -1 keeps it from being caught in flight,
        // which would leave it with a wrong resting place.
        node->runAction(Sequence::create(
            engine::EaseBackOut::create(engine::MoveTo::create(0.3f, bone->getSavedPosition())),
            CallFunc::create([this, node, bone, k] {
                node->setTag(k);
                bone->restoreSavedZOrder();
                addAdleAction(node, 0);
            })));
        return;
    }
    ++_placedBones;
    // The goal has another parent than the bone, so its world place is converted into the bone's
    // own parent space. The tag stays at -1, which fixes the bone there for good.
    const Vec2 place = node->getParent()->convertToNodeSpace(worldOf(target));
    node->runAction(Sequence::create(engine::MoveTo::create(0.1f, place), CallFunc::create([this, k] {
        Common::sound.play("Effect:step03");
        restartParticle(findNode(numbered("particle_bone%02d", k + 1)));
    })));
    // The bone is counted at the drop and not at the end of its glide. The step number changes at
    // once after the last one, while nextStep waits for the animation and the black fade.
    if (_placedBones < kBoneCount) return;
    _step = 4;
    Common::sound.play("P00601:008");
    _sceneJson->playAnimation("aniAction", false, false, nullptr, {});
    runActionDelay(2.8f, [this] {
        praise("particle_good");
        // The puzzle is hidden and the foot picture exchanged while the screen is black, so the
        // player does not see the swap.
        loadingBlack(1.0f, [this] {
            _boneGame->setVisible(false);
            findNode("panda_foot_01")->setVisible(false);
            findNode("panda_foot_02")->setVisible(true);
            layerZoomAndMove(findLayer("layer_bg"), findNode("nodeDiyPlay"), 0, 0, [this] { nextStep(); }, true);
        }, nullptr, 2.0f);
    });
}

// ===================================================================== step 4: the plaster

void P006_1::initGypsum() {
    findNode("panda_foot_01")->setVisible(true);
    findNode("panda_foot_02")->setVisible(false);
    _castColor = findSprite("gypsum_color_pos");
    _castTexture = findSprite("gypsum_texture_pos");
    // Tag -1 means that no colour or texture has been chosen yet, which makes any first choice
    // count as a change. The user string keeps the original picture file for the reset button.
    for (QXSprite* cast : {_castColor, _castTexture}) {
        cast->setVisible(false);
        cast->setTag(-1);
        cast->setUserString(cast->getSpriteFileName());
    }
    _gypsum = findLayer("layer_gypsum");
    // Tag 0 means the plaster can be picked up; 1 means it is held or on its way back to the tray.
    _gypsum->setTag(0);
    prepareTool(_gypsum, kSaveZOrder | kSavePosition | kSaveScale, true);
    bindTriad(_gypsum, &P006_1::onGypsumLayerTouchAble, &P006_1::onGypsumLayerWillMoveTo,
              &P006_1::onGypsumLayerTouchEnded);
    _footDiy = findLayer("layerFootDiy");
}

bool P006_1::onGypsumLayerTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 4 || _gypsum->getTag() != 0) return false;
    _gypsum->setTag(1);
    grabTool(_gypsum, event, 100, 1.2f);
    return true;
}

bool P006_1::onGypsumLayerWillMoveTo(Node*, QXTouchEvent* event) { return followFinger(_gypsum, event); }

void P006_1::onGypsumLayerTouchEnded(Node*, QXTouchEvent* event) {
    endEyeFollow();
    if (!GameUtils::isTouchInsideNode(event->touch, _footDiy)) {
        // The glide begun at the grab has to end before the way back starts. The tag returns to 0
        // only on arrival, so the plaster cannot be grabbed on the way.
        _gypsum->stopActionByTag(kFollowActionTag);
        returnTool(_gypsum, kSavePosition | kSaveZOrder | kSaveScale, [this] { _gypsum->setTag(0); });
        return;
    }
    praise("particle_foot");
    Common::sound.play("P00601:009");
    // A follow action left over from the drag would pull against the landing move below.
    _gypsum->stopAllActions();
    // The plaster is taken out of its old parent so that it does not leave with the tray, which
    // plateOut sends away while the landing is still running.
    GameUtils::layerChange(_gypsum, _sceneJson, 0);
    Common::sound.play("Panda:panda_01");
    _animalSkeleton->playAnimation("aniAction2", false, 0);
    _animalSkeleton->addAnimation("aniSadidle", true, 0);
    // The plaster lands at the size the cast has on screen.
    Node* picture = _gypsum->getChildByName("layer_item")->getChildByName("gypsum");
    // The picture inside the tool must appear as large as the cast, whose size on screen is the
    // product of the three scales. With 0.8, 1 and 1.5 for these and 0.6 for the picture, the tool
    // goes to 2, and 2 times 0.6 is the wanted 1.2.
    const float s = _castColor->getScale() * findNode("layer_panda")->getScale() * findNode("layer_bg")->getScale() /
                    picture->getScale();
    const Vec2 place = _gypsum->getParent()->convertToNodeSpace(worldOf(_castColor));
    // The real cast appears when the plaster has landed on it, and the tool then removes itself.
    // _gypsum must not be used after that.
    _gypsum->runAction(Sequence::create(Spawn::create(engine::MoveTo::create(0.1f, place), engine::ScaleTo::create(0.1f, s)),
                                        CallFunc::create([this] { _castColor->setVisible(true); }),
                                        engine::RemoveSelf::create()));
    _step = 5;
    plateOut([this] { nextStep(); });
}

// ===================================================================== step 5: the decoration

void P006_1::initGypsumSlideBar() {
    _mainIndex = -1;
    _penIndex = -1;
    _sidebarBusy = false;
    _diyFinished = false;
    const float maxX = _visibleRect.getMaxX();
    _sidebar = findLayer("layer_sidebar");
    // The bar waits outside the right edge until step 5 slides it in.
    _sidebar->setPositionX(maxX + kSidebarParked);
    _sidebar->saveCurrentPosition();
    _sidebarMini = findLayer("layer_sidebarmini");
    // The place is saved between the two settings on purpose: a closed drawer returns to the
    // screen's edge, while before its first opening it waits further out.
    _sidebarMini->setPositionX(maxX);
    _sidebarMini->saveCurrentPosition();
    _sidebarMini->setPositionX(maxX + kSidebarParked);
    for (int i = 0; i < kCategoryCount; ++i) {
        QXSprite* button = findSprite(numbered("mainItem%02d", i + 1));
        button->setTag(i);
        button->noClickMoveEffect();
        bindTriad(button, &P006_1::onMainItemTouchAble, &P006_1::onMainItemWillMoveTo, &P006_1::onMainItemTouchEnded);
    }
    using Able = bool (P006_1::*)(Node*, QXTouchEvent*);
    using Ended = void (P006_1::*)(Node*, QXTouchEvent*);
    struct Triad {
        Able able;
        Able willMove;
        Ended ended;
    };
    // One row per category, in the order of kCategoryNames. The three functions of a row are bound
    // to every item of that category's list.
    static const Triad kTriads[kCategoryCount] = {
        {&P006_1::onPenTouchAble, &P006_1::onPenWillMoveTo, &P006_1::onPenTouchEnded},
        {&P006_1::onColorTouchAble, &P006_1::onColorWillMoveTo, &P006_1::onColorTouchEnded},
        {&P006_1::onTextureTouchAble, &P006_1::onTextureWillMoveTo, &P006_1::onTextureTouchEnded},
        {&P006_1::onTattooTouchAble, &P006_1::onTattooWillMoveTo, &P006_1::onTattooTouchEnded},
    };
    for (int i = 0; i < kCategoryCount; ++i) {
        QXScrollLayer* scroll = _sceneJson->getSubScrollLayer(numbered("ScrollView_%02d", i + 1));
        _lists[i] = scroll;
        if (!scroll) {
            // The entry stays null and the loop goes on; code that walks _lists has to skip it.
            engine::logFormat(engine::LogPriority::Warn, kLogTag, "no list ScrollView_%02d", i + 1);
            continue;
        }
        scroll->saveCurrentPosition();
        // Tag 0 means that the list has not been shown yet; openDrawer plays its introduction once
        // and sets it to 1.
        scroll->setTag(0);
        // The pen list has one item more than the others. Tags count from 0 and names from 01, so
        // the item named 01 has tag 0, which for the pens is the one with the changing hue.
        const int count = i == 0 ? kPenCount : kPenCount - 1;
        for (int n = 0; n < count; ++n) {
            Node* item = scroll->getChildByName(numbered("%02d", n + 1));
            QXBase* base = baseOf(item);
            if (!base) continue;
            item->setTag(n);
            base->noClickMoveEffect();
            base->saveCurrentScale();
            bindTriad(item, kTriads[i].able, kTriads[i].willMove, kTriads[i].ended);
        }
    }
    findSprite("button_reset")->setOnClick([this](Node* node, QXTouchEvent* event) { onDiyResetButtonClicked(node, event); });
}

void P006_1::showLayer() {
    // The drawing surface finds its shape by name in the parent, so the copy of the cast must
    // already be there with its name set when DrawLayer::create runs.
    auto* block = dynamic_cast<QXSprite*>(_castColor->cloneToNode(_castColor->getParent(), _castColor->getLocalZOrder(), false, true));
    if (!block) return;
    block->setPosition(_castColor->getPosition());
    block->setName("gypsumBlock");
    // This blend gives source times the alpha already present and drops the old colour. Where that
    // alpha is 0 nothing shows, where it is 1 the source shows in full, which keeps the result
    // within a shape.
    _drawLayer = DrawLayer::create(block->getParent(), "gypsumBlock", engine::BlendFunc{GL_DST_ALPHA, GL_ZERO});
    if (_drawLayer) {
        _drawLayer->setAnchorPoint(Vec2(0.5f, 0.5f));
        _drawLayer->setIgnoreAnchorPointForPosition(false);
        _drawLayer->setPosition(block->getPosition());
        _drawLayer->setRotation(block->getRotation());
        block->getParent()->addChild(_drawLayer, block->getLocalZOrder() + 20);
    }
    _diyFoot = findLayer("layerDiyFoot");
    _diyFoot->noClickMoveEffect();
    bindTriad(_diyFoot, &P006_1::onPenCanvasTouchAble, &P006_1::onPenCanvasWillMoveTo, &P006_1::onPenCanvasTouchEnded);
}

// ---------------------------------------------------------------- the drawer

bool P006_1::onMainItemTouchAble(Node*, QXTouchEvent*) {
    if (!decorating() || _sidebarBusy) return false;
    Common::sound.play("P00601:010");
    return true;
}

bool P006_1::onMainItemWillMoveTo(Node*, QXTouchEvent*) { return false; }

void P006_1::onMainItemTouchEnded(Node* node, QXTouchEvent* event) {
    // A touch that turned into a drag does not choose a category.
    if (!event->isClick()) return;
    const int t = node->getTag();
    // From the closed state, tapping button 2 opens its list, tapping 2 again closes it, and
    // tapping 0 instead switches lists. _mainIndex is changed first, because showSecondScroll
    // picks the button pictures from it.
    if (_mainIndex == -1) {
        _mainIndex = t;
        showSecondScroll(Drawer::Open);
    } else if (_mainIndex == t) {
        _mainIndex = -1;
        showSecondScroll(Drawer::Close);
    } else {
        _mainIndex = t;
        showSecondScroll(Drawer::Switch);
    }
}

void P006_1::showSecondScroll(Drawer direction) {
    _sidebarBusy = true;
    for (int i = 0; i < kCategoryCount; ++i) {
        const char* look = i == _mainIndex ? "click" : "normal";
        char file[96];
        // The longest path built here has 47 characters, well within the buffer. After a close
        // _mainIndex is -1, so all four buttons get the normal look.
        std::snprintf(file, sizeof file, "game/Common/sidebar/iconp006_%s_%s.png", kCategoryNames[i], look);
        findSprite(numbered("mainItem%02d", i + 1))->loadSpriteTexture(file, false, true);
        std::snprintf(file, sizeof file, "game/Common/sidebar/sidebar_front_%s.png", look);
        findSprite(numbered("mainItem%02d_back", i + 1))->loadSpriteTexture(file, false, true);
    }
    switch (direction) {
        case Drawer::Open: openDrawer(); break;
        case Drawer::Close: closeDrawer(nullptr); break;
        // The drawer slides out with the old list still in it, and the new one is made visible
        // only in openDrawer, when the panel is at the edge.
        case Drawer::Switch: closeDrawer([this] { openDrawer(); }); break;
    }
}

void P006_1::openDrawer() {
    QXScrollLayer* shown = nullptr;
    for (int i = 0; i < kCategoryCount; ++i) {
        if (!_lists[i]) continue;
        _lists[i]->setVisible(i == _mainIndex);
        // If the chosen list is missing, shown stays null, the introduction is skipped and an
        // empty drawer slides in.
        if (i == _mainIndex) shown = _lists[i];
    }
    const bool first = shown && shown->getTag() == 0;
    if (first) {
        // The first showing starts at the list's far end and glides back to its start.
        shown->setTag(1);
        shown->setFirstPageLoaded(false);
        shown->showLast(false, false);
    }
    _sidebarMini->setEnabled(false, true);
    // The drawer moves in by its drawn width: with a right edge of 1000, a width of 300 and a
    // scale of 0.8 it stops at x 760.
    const Vec2 to(_visibleRect.getMaxX() - _sidebarMini->getContentSize().width * _sidebarMini->getScaleX(),
                  _sidebarMini->getPositionY());
    moveInItem(_sidebarMini, _sidebarMini->getPosition(), to, 0, kMoveDuration, [this, shown, first] {
        auto ready = [this] {
            _sidebarMini->setEnabled(true, true);
            _sidebarBusy = false;
        };
        // A list seen before is ready as soon as the drawer stands. At its first showing, touches
        // wait another 0.5 s for the glide to the saved position.
        if (!first) {
            ready();
            return;
        }
        shown->runAction(Sequence::create(engine::MoveTo::create(0.5f, shown->getSavedPosition()), CallFunc::create(ready)));
    }, 0);
}

// Slides the panel to the place saved at the screen's edge, then calls done, which may be empty. A
// switch passes openDrawer here.
void P006_1::closeDrawer(Callback done) {
    _sidebarMini->setEnabled(false, true);
    moveOutItem(_sidebarMini, _sidebarMini->getPosition(), _sidebarMini->getSavedPosition(), 0, kMoveDuration,
                [this, done] {
                    _sidebarMini->setEnabled(true, true);
                    _sidebarBusy = false;
                    if (done) done();
                }, -1);
}

// ---------------------------------------------------------------- list items

void P006_1::pressItem(Node* item, float factor) {
    // A press or release still scaling is stopped first. Both go by the saved scale and not the
    // current one, so quick repeated taps cannot make an item creep in size: saved at 0.8, a
    // factor of 1.05 always leads to 0.84.
    item->stopAllActions();
    if (QXBase* base = baseOf(item)) item->runAction(engine::ScaleTo::create(0.1f, base->getSavedScale() * factor));
}

void P006_1::releaseItem(Node* item) {
    item->stopAllActions();
    if (QXBase* base = baseOf(item)) item->runAction(engine::ScaleTo::create(0.1f, base->getSavedScale()));
}

void P006_1::markItem(QXSprite*& mark, const char* file, Node* item) {
    // The mark is created at the first choice and moved from then on. As a sibling just below the
    // item it scrolls along with the list. If creation fails the pointer stays null and the next
    // choice tries again.
    if (!mark) {
        mark = QXSprite::create(file, true);
        if (!mark) return;
        item->getParent()->addChild(mark, item->getLocalZOrder() - 1);
    }
    mark->setVisible(true);
    mark->setPosition(item->getPosition());
    mark->setLocalZOrder(item->getLocalZOrder() - 1);
}

bool P006_1::onPenTouchAble(Node* node, QXTouchEvent*) {
    if (!decorating()) return false;
    Common::sound.play("P00601:010");
    pressItem(node, 1.05f);
    return true;
}

bool P006_1::onPenWillMoveTo(Node*, QXTouchEvent*) { return false; }

void P006_1::onPenTouchEnded(Node* node, QXTouchEvent* event) {
    releaseItem(node);
    if (!event->isClick()) return;
    // Only the index is kept here; the pen itself is built when a stroke begins on the cast.
    _penIndex = node->getTag();
    markItem(_penLight, kPenLight, node);
}

bool P006_1::onColorTouchAble(Node* node, QXTouchEvent* event) { return onPenTouchAble(node, event); }

bool P006_1::onColorWillMoveTo(Node*, QXTouchEvent*) { return false; }

void P006_1::chooseColour(Node* item, QXSprite* target, const char* pattern, QXSprite*& mark, const char* markFile) {
    showNextButton();
    const int old = target->getTag();
    const int chosen = item->getTag();
    // The picture is loaded even if the tag is unchanged, since the reset puts back the original
    // picture but keeps the tag. The item with tag 2 loads the file ending in 03. Sound and burst
    // are kept for a real change.
    target->loadSpriteTexture(numbered(pattern, chosen + 1), false, true);
    target->setTag(chosen);
    if (old != chosen) {
        Common::sound.play("Effect:cloth");
        restartParticle(findNode("particle_diy"));
    }
    markItem(mark, markFile, item);
}

void P006_1::onColorTouchEnded(Node* node, QXTouchEvent* event) {
    releaseItem(node);
    if (!event->isClick()) return;
    chooseColour(node, _castColor, "game/p006_panda_game01/gypsum/gypsum_color_%02d.png", _colorLight, kColorLight);
}

bool P006_1::onTextureTouchAble(Node* node, QXTouchEvent* event) { return onPenTouchAble(node, event); }

bool P006_1::onTextureWillMoveTo(Node*, QXTouchEvent*) { return false; }

void P006_1::onTextureTouchEnded(Node* node, QXTouchEvent* event) {
    releaseItem(node);
    if (!event->isClick()) return;
    // The texture is hidden at first and again after a reset, so each choice has to show it.
    _castTexture->setVisible(true);
    chooseColour(node, _castTexture, "game/p006_panda_game01/texture/gypsum_texture_%02d.png", _textureLight,
                 kTextureLight);
}

// ---------------------------------------------------------------- stickers

bool P006_1::onTattooTouchAble(Node* node, QXTouchEvent*) {
    if (!decorating()) return false;
    pressItem(node, 1.1f);
    Common::sound.play("P00601:010");
    return true;
}

bool P006_1::onTattooWillMoveTo(Node* node, QXTouchEvent* event) {
    QXBase* item = baseOf(node);
    auto* scroll = dynamic_cast<QXScrollLayer*>(node->getParent());
    Node* copy = dynamic_cast<Node*>(node->getUserObject());
    // A sideways drag takes a sticker out of the list, an up or down drag is left to the list for
    // scrolling. Once a copy exists, further moves only carry it, whatever their direction.
    if (!copy && event->isDragOutLeftRight(20, 50, 10)) {
        QXBase* clone = item->cloneToNode(_sceneJson, kHeldZOrder, false, true);
        auto* made = dynamic_cast<Node*>(clone);
        if (!made) return false;
        // The user object is the sign that this item is being dragged; the end handler and the
        // destructor rely on it.
        node->setUserObject(made);
        clone->setPositionWorld(worldOf(node));
        // Saved before the item is moved, so that it can go back to its place in the list after
        // the drop.
        item->saveCurrentPosition();
        clone->saveCurrentPosition();
        node->setVisible(false);
        // The hidden item goes on receiving the touch and is the node that is moved. The copy in
        // the scene follows it and is what the player sees, free of the list's borders.
        clone->followNode(node, Vec2::ZERO, true, true);
        if (scroll) scroll->pauseScroll();
    } else if (copy) {
        node->setPosition(fingerInParent(node, event));
    } else if (event->isDragOutUpDown(30, 50, 10)) {
        // Ends the item's part in the touch, and clears the click so that the gesture does not
        // pass for a tap.
        event->setIsClick(false);
        item->endThisTouch(event->touch);
    }
    return false;
}

void P006_1::onTattooTouchEnded(Node* node, QXTouchEvent* event) {
    auto* copy = dynamic_cast<QXSprite*>(node->getUserObject());
    // Without a copy this was a tap or a scroll, and only the pressed size needs undoing.
    if (!copy) {
        releaseItem(node);
        return;
    }
    QXBase* item = baseOf(node);
    auto* scroll = dynamic_cast<QXScrollLayer*>(node->getParent());
    // The link must be cut before the item returns to the list, or the copy would jump there with
    // it.
    copy->followNode(nullptr);
    // The item comes back into its list, faded in again; it takes touches once it is back.
    auto comeBack = [this, node, item, scroll] {
        item->restoreSavedPosition(0);
        item->restoreSavedScale(0);
        node->setVisible(true);
        node->setOpacity(0);
        if (scroll) scroll->resumeScroll();
        item->setEnabled(false);
        // The item is disabled during its fade-in and can be taken again only when the user object
        // is empty; a leftover one would be treated as a drag in progress.
        Interaction::show(node, 3, 0, 1, 0.3f, nullptr, CallFunc::create([node, item] {
            node->setUserObject(nullptr);
            item->setEnabled(true);
        }));
    };
    if (decorating() && GameUtils::isTouchInsideNode(event->touch, _footDiy)) {
        showNextButton();
        item->restoreSavedScale(0);
        GameUtils::playParticle(copy, "particles/correct.plist", Vec2::ZERO, 999999, true);
        Common::sound.play("P00601:011");
        // The sticker has to be stamped into the drawing surface while the copy is still alive.
        // Removing it and clearing the user object may release it, so copy is not used after these
        // lines.
        drawLayerFlower(copy);
        copy->removeFromParent();
        node->setUserObject(nullptr);
        comeBack();
        return;
    }
    copy->setEnabled(false);
    copy->stopAllActions();
    // A sticker dropped beside the foot fades out where it is, and only then does the item
    // reappear in its list. RemoveSelf comes last, after the callback.
    copy->runAction(Sequence::create(engine::FadeOut::create(0.3f), CallFunc::create(comeBack), engine::RemoveSelf::create()));
}

void P006_1::drawLayerFlower(QXSprite* sticker) {
    if (_drawLayer) _drawLayer->doDrawFlowerToDrawLayer(sticker);
}

// ---------------------------------------------------------------- pens on the cast

bool P006_1::onPenCanvasTouchAble(Node*, QXTouchEvent* event) {
    // A stroke needs a chosen pen and the open pen list. The user object is set while a stroke
    // runs, so a second finger cannot start another one.
    if (!decorating() || _diyFoot->getUserObject() || _penIndex == -1 || _mainIndex != 0) return false;
    // An empty node marks the pen's point; it is moved with the finger and handed to the drawing
    // surface at each stage of the stroke.
    Node* tip = Node::create();
    _diyFoot->addChild(tip, 999);
    _diyFoot->setUserObject(tip);
    tip->setPosition(_diyFoot->convertToNodeSpace(event->touch->getLocation()));
    drawLayerAble(_penIndex, tip, event);
    return true;
}

void P006_1::drawLayerAble(int penIndex, Node* node, QXTouchEvent* event) {
    if (!_drawLayer) return;
    // The pen is set up again for each stroke, so its hue starts from 0 every time.
    changePen(penIndex);
    if (auto* pen = dynamic_cast<QXPenHue*>(_drawLayer->getCanvas()->getPen())) pen->setPenHue(0);
    _drawLayer->doDrawTouchAble(node, event, event->point, false);
}

void P006_1::changePen(int penIndex) {
    if (!_drawLayer || !_drawLayer->getCanvas()) return;
    // Pen files are numbered from 00, unlike the colour and texture files, so the tag is used
    // without adding 1. If the pen cannot be created, the canvas keeps the one it had.
    QXPenHue* pen = QXPenHue::create(numbered("pen/gypsum_pen_%02d.png", penIndex));
    if (!pen) return;
    pen->setPenHue(0);
    if (penIndex == 0) {
        pen->setHueChangeAble(true);
    } else {
        pen->setDrawStep(3);
        pen->setHueChangeAble(false);
    }
    // The rainbow pen steps its hue 10 degrees at most every 0.5 s, only while it really paints.
    pen->setOnDrawingCallBack([pen](Node*) {
        // The plain pointer to the pen is enough, as the callback is handed to that same pen.
        if (pen->getEachchangeNum() > 4 && QXUtils::canClick("changehue", 500)) pen->addPenHue(10);
    });
    _drawLayer->getCanvas()->setPen(pen);
}

bool P006_1::onPenCanvasWillMoveTo(Node*, QXTouchEvent* event) {
    // No tip means that no stroke was accepted or that it has already ended.
    Node* tip = dynamic_cast<Node*>(_diyFoot->getUserObject());
    if (!tip) return false;
    drawLayerMoving(tip, event);
    return false;
}

void P006_1::drawLayerMoving(Node* node, QXTouchEvent* event) {
    // The drawing sound is started again only after it has run out, not at every move.
    if (!Common::sound.isPlaying("P00601:012")) Common::sound.play("P00601:012");
    showNextButton();
    node->setPosition(_diyFoot->convertToNodeSpace(event->touch->getLocation()));
    if (_drawLayer) _drawLayer->doDrawTouchMoved(node, event, false);
}

void P006_1::onPenCanvasTouchEnded(Node*, QXTouchEvent* event) {
    Node* tip = dynamic_cast<Node*>(_diyFoot->getUserObject());
    if (!tip) return;
    drawLayerEnd(tip, event);
}

void P006_1::drawLayerEnd(Node* node, QXTouchEvent* event) {
    // The stroke is closed while the tip still exists. Clearing the user object afterwards lets
    // the next stroke begin.
    if (_drawLayer) _drawLayer->doDrawTouchEnded(node, event, false);
    node->removeFromParent();
    _diyFoot->setUserObject(nullptr);
}

// ---------------------------------------------------------------- reset and the end

void P006_1::onDiyResetButtonClicked(Node*, QXTouchEvent*) {
    // The reset works on the open category only. Pens and stickers share one drawing surface, so
    // resetting either wipes both, and a pen must then be chosen again before drawing.
    switch (_mainIndex) {
        case 0:
        case 3:
            if (_drawLayer) _drawLayer->clearDrawLayer();
            _penIndex = -1;
            if (_penLight) _penLight->setVisible(false);
            break;
        case 1:
            // The tag keeps the last colour: choosing it again is silent.
            _castColor->loadSpriteTexture(_castColor->getUserString(), false, true);
            if (_colorLight) _colorLight->setVisible(false);
            break;
        case 2:
            // The texture's tag is kept too, so the same choice afterwards shows it again without
            // sound or burst.
            _castTexture->setVisible(false);
            if (_textureLight) _textureLight->setVisible(false);
            break;
        default:
            break;
    }
}

void P006_1::onNextButtonClick() {
    if (!decorating()) return;
    // Set before the exit begins, which takes several moves and a pause to finish.
    _diyFinished = true;
    hideNextButton();
    Common::sound.play("Effect:vary");
    restartParticle(_footParticle);
    Common::sound.play("Panda:panda_02");
    _animalSkeleton->playAnimation("aniHappy", false, 0);
    _animalSkeleton->addAnimation("aniHappyidle", true, 0);
    // The result is not looked at: a picture that cannot be saved does not hold up the end of the
    // game.
    saveCastPicture();
    _sidebar->setEnabled(false, true);
    _sidebarMini->setEnabled(false, true);
    const float out = _visibleRect.getMaxX() + kSidebarParked;
    // The drawer leaves first, the bar follows when it is out, and step 6 starts 0.5 s after that.
    // _step stays at 5 until then.
    moveOutItem(_sidebarMini, _sidebarMini->getPosition(), Vec2(out, _sidebarMini->getPositionY()), 0, kMoveDuration,
                [this, out] {
                    moveOutItem(_sidebar, _sidebar->getPosition(), Vec2(out, _sidebar->getPositionY()), 0,
                                kMoveDuration, [this] {
                                    runActionDelay(0.5f, [this] {
                                        _step = 6;
                                        nextStep();
                                    });
                                }, 0);
                }, 0);
}

// Captures the foot layer over its content size and writes that capture to the temporary folder.
// Returns false when there is no folder or the writing fails.
bool P006_1::saveCastPicture() {
    const engine::Size size = _diyFoot->getContentSize();
    QXUtils::captureScreen(_diyFoot, engine::Rect(0, 0, size.width, size.height), false);
    const std::string path = castPicturePath();
    if (path.empty()) {
        engine::logFormat(engine::LogPriority::Warn, kLogTag, "no temporary folder: the cast picture is not saved");
        return false;
    }
    // This writes the most recent capture, so no other one may come between captureScreen and this
    // call.
    if (QXUtils::saveLastScreenShot(path.c_str(), false, true)) return true;
    // The map must not show the cast of an earlier play instead.
    std::remove(path.c_str());
    engine::logFormat(engine::LogPriority::Warn, kLogTag, "the cast picture %s could not be saved", path.c_str());
    return false;
}
