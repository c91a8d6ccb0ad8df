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
// #include "games/care/CoverageSurface.h"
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

PLoader s_sceneLoader(3, &P002_1::createSceneNode, &P002_1::asyncLoadSceneResource);

// The tray's rest place is this far inside the right edge, its parking place as far outside it.
constexpr float kPlateInset = 190;
constexpr float kJarInset = 140;
constexpr float kJarParked = 200;
constexpr int kFollowFingerTag = 1;

Vec2 worldOf(Node* node) {
    if (!node) return Vec2::ZERO;
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// Shows a layout particle system and starts it from its beginning.
void restartParticle(Node* node) {
    auto* particle = dynamic_cast<engine::ParticleSystem*>(node);
    if (!particle) return;
    particle->setVisible(true);
    particle->resetSystem();
}

}  // namespace

Node* P002_1::createSceneNode(void* data) { return PBase::createScene<P002_1>(data); }

void P002_1::asyncLoadSceneResource() { QXLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr); }

// ===================================================================== creation and entry

bool P002_1::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    _poodleHurting = false;
    _animalSkeleton = _sceneJson->getSubSkeleton("ani_poodle");
    _animalSkeleton->playAnimation("aniIdle02", true, 0);
    _introSkeleton = _sceneJson->getSubSkeleton("ani_poodleIntro");
    _introSkeleton->stopAllAnimation();
    _introSkeleton->setVisible(false);
    _animalSkeleton->setCompleteListener([this](int trackIndex, int) { onAnimalComplete(trackIndex); });
    initPlate();
    initShaveStep();
    initMirrorSight();
    initCatchLayer();
    initLump();
    initBug();
    runActionDelay(0.1f, [this] { bindNodesToAni(); });
    _sceneJson->getSubNode("particle_body")->setVisible(false);
    Node* particles = _sceneJson->getSubNode("layer_particle");
    for (int i = 1; i <= kLumpCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", i);
        particles->getChildByName(name)->setVisible(false);
    }
    return true;
}

void P002_1::initSceneJson(const std::string& file) {
    PBase::initSceneJson(file);
    _sceneJson->noClickMoveEffect();
}

void P002_1::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    setEyeBone(_animalSkeleton, "eyel", "eyer", 5);
    schedule([this](float dt) { checkFinishState(dt); }, 0.1f, "checkFinishState");
    nextStep();
}

void P002_1::onExit() {
    unschedule("checkFinishState");
    PBase::onExit();
}

void P002_1::initPlate() {
    _plate = _sceneJson->getSubLayer("layer_plate");
    _plate->setPositionX(_visibleRect.getMaxX() + kPlateInset);
}

void P002_1::bindNodesToAni() {
    static const char* const kBones[kLumpCount] = {"guadian13", "guadian14", "guadian12", "guadian7",
                                                    "guadian8",  "guadian10", "guadian11"};
    for (int i = 0; i < kLumpCount; ++i) {
        const Vec2 offset = _lumps[i]->getPositionWorld() - _animalSkeleton->getBoneWorldPosition(kBones[i]);
        _animalSkeleton->bindNodeToBone(_lumps[i], kBones[i], offset, false, 0, false, 1);
    }
}

void P002_1::onAnimalComplete(int trackIndex) {
    if (trackIndex != 1) return;
    if (_poodleHurting) {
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

void P002_1::poodleAction() {
    Common::sound.play("Poodle:poddle_01");
    _animalSkeleton->playAnimation("aniAction", false, 0);
    _animalSkeleton->addAnimation("aniIdle02", true, 0);
}

Vec2 P002_1::fingerInParent(Node* node, QXTouchEvent* event) {
    const Vec2 world = event->touch->getLocation();
    return node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

void P002_1::returnTool(QXLayer* tool, QXLayer* item, std::function<void()> then) {
    tool->stopAllActions();
    tool->runAction(Sequence::create(
        {engine::FadeOut::create(0.3f), CallFunc::create([this, tool, item, then = std::move(then)] {
             tool->restoreSavedPosition(0);
             tool->restoreSavedZOrder();
             if (item) {
                 item->stopAllActions();
                 item->restoreSavedRotation(0);
                 item->restoreSavedScale(0);
             }
             Common::sound.play("Common:popIn");
             Interaction::show(tool, 3, 0, 1, 0.3f, nullptr, CallFunc::create([tool, then] {
                                   tool->setEnabled(true, true);
                                   if (then) then();
                               }));
         })}));
}

// ===================================================================== the step machine

void P002_1::nextStep() {
    if (_isLeaving) return;
    const Vec2 plateIn(_visibleRect.getMaxX() - kPlateInset, _plate->getPositionY());
    switch (_step) {
        case 0:
            showBugAni();
            break;
        case 1:
            _clipper->setVisible(true);
            _clipper->setEnabled(false, true);
            moveInItem(_plate, _plate->getPosition(), plateIn, 0.5f, 0.5f, [this] { _clipper->setEnabled(true, true); },
                       0);
            break;
        case 2:
            _magnifier->setVisible(true);
            _magnifier->setEnabled(false, true);
            showMirrorSight();
            moveInItem(_plate, _plate->getPosition(), plateIn, 0.5f, 0.5f,
                       [this] {
                           _magnifier->setEnabled(true, true);
                           _bugWant->setVisible(true);
                           _bugWant->playAnimation("aniApp", false, 0);
                           _bugWant->addAnimation("aniIdle", true, 0);
                           playFindBugTip(2 * engine::rand_0_1() + 3);
                       },
                       0);
            break;
        case 3:
            showCatchLayer();
            break;
        case 4:
            _sprayBottle->setVisible(true);
            _sprayBottle->setEnabled(false, true);
            _touchNode = _sprayBottle->getChildByName("touch_node");
            moveInItem(_plate, _plate->getPosition(), plateIn, 0.5f, 0.5f,
                       [this] {
                           _sprayBottle->setEnabled(true, true);
                           playButtonArrowTip(3.0f);
                       },
                       0);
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
        layerZoomAndMove(_sceneJson->getSubLayer("layer_bg"), _sceneJson->getSubNode("nodePlay"), 0.5f, 0,
                         [this] {
                             runActionDelay(0.5f, [this] {
                                 _introSkeleton->setVisible(true);
                                 Common::sound.play("P00201:003");
                                 _introSkeleton->playAnimation("aniBug", false, 0);
                                 _introSkeleton->runActionDelay(1.0f, [this] {
                                     poodleAction();
                                     _step = 1;
                                     nextStep();
                                 });
                             });
                         },
                         true);
    });
}

// ===================================================================== step 2: the magnifier

void P002_1::initMirrorSight() {
    _kingFound = false;
    _magnifier = _sceneJson->getSubLayer("layer_mirror");
    _magnifier->saveCurrentPosition();
    _magnifier->saveCurrentZOrder();
    _magnifier->noClickMoveEffect();
    _magnifier->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onMirrorTouchAble(n, e); });
    _magnifier->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onMirrorWillMoveTo(n, e); });
    _magnifier->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onMirrorTouchEnded(n, e); });
    _magnifier->setVisible(false);
    _magnifierItem = _magnifier->getChildByName<QXLayer*>("layer_item");
    _magnifierItem->saveCurrentRotation();
    _magnifierItem->saveCurrentScale();
    _lensSprite = _sceneJson->getSubSprite("mirrorClip");
    _lensSprite->setVisible(false);
    _bugWant = _sceneJson->getSubSkeleton("bugWant");
    _bugWant->setVisible(false);
    _bugWant->stopAllAnimation();
}

void P002_1::initBug() {
    _bugKingLayer = _sceneJson->getSubLayer("layerBugKing");
    _bugKingLayer->setVisible(false);
    _bugKingSpot = _sceneJson->getSubLayer("bugKingLayer");
    _bugKing = _sceneJson->getSubSkeleton("bugKing");
    char name[24];
    std::snprintf(name, sizeof name, "bugKing%02d", QXUtils::randomInt(5) + 1);
    _bugKingSpot->setPosition(_sceneJson->getSubNode(name)->getPosition());
    _bugKing->playAnimation("aniIdle", true, 0);
}

void P002_1::showMirrorSight() {
    _lensClip = TZClippingNode::create(_lensSprite->getSpriteFileName(), false);
    _lensClip->setPosition(_lensSprite->getPosition());
    _lensSprite->getParent()->addChild(_lensClip, _lensSprite->getLocalZOrder());
    _bugKingLayer->setVisible(true);
    GameUtils::layerChange(_bugKingLayer, _lensClip->getContentLayer(), 0);
    Node* kingPos = _sceneJson->getSubNode("layerBugKingPos");
    kingPos->setScale(1.0f);
    _bugKingLayer->setPositionWorld(worldOf(kingPos));
    _bugKingLayer->followNode(kingPos, Vec2::ZERO, true, true);
}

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

void P002_1::stopFindBugTip() {
    stopActionByTag(kFindBugTipTag);
    _introSkeleton->stopAllActions();
}

bool P002_1::onMirrorTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != 2) return false;
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    _magnifier->setLocalZOrder(999);
    _magnifierItem->runAction(Spawn::create(engine::RotateTo::create(0.1f, 0),
                                            engine::ScaleTo::create(0.1f, _magnifierItem->getSavedScale() * 1.4f)));
    engine::Action* follow = engine::MoveTo::create(0.1f, fingerInParent(node, event));
    follow->setTag(kFollowFingerTag);
    _magnifier->runAction(follow);
    return true;
}

bool P002_1::onMirrorWillMoveTo(Node* node, QXTouchEvent* event) {
    setEyeFollowPos(event);
    _magnifier->stopActionByTag(kFollowFingerTag);
    // The toolkit then moves the magnifier to event->point: it must be the place measured here.
    event->point = fingerInParent(node, event);
    _magnifier->setPosition(event->point);
    const float d = _lensSprite->getPositionWorld().distance(_bugKingSpot->getPositionWorld());
    if (d <= kKingFoundDistance && !_kingFound) {
        Common::sound.play("P00201:004");
        _kingFound = true;
        _magnifier->endThisTouch(event->touch);
    } else if (d > kKingFoundDistance && _kingFound) {
        _kingFound = false;
    }
    return true;
}

void P002_1::onMirrorTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    _magnifier->setEnabled(false, true);
    if (!_kingFound) {
        returnTool(_magnifier, _magnifierItem, nullptr);
        return;
    }
    stopFindBugTip();
    _bugKing->setEnabled(false, true);
    _bugKing->stopAllAnimation();
    _bugKing->playAnimation("aniAction", false, 0);
    _bugKing->addAnimation("aniActionidle", true, 0);
    _step = 3;
    _magnifier->stopAllActions();
    // The lens onto the king's place: the magnifier keeps its present offset to the lens.
    const Vec2 offset = _magnifier->getPositionWorld() - _lensSprite->getPositionWorld();
    const Vec2 target = _magnifier->getParent()->convertToNodeSpace(_bugKingSpot->getPositionWorld() + offset);
    _magnifier->runAction(Sequence::create({engine::MoveTo::create(0.1f, target), DelayTime::create(0.5f),
                                            CallFunc::create([this] { runActionDelay(0.5f, [this] { nextStep(); }); })}));
}

// ===================================================================== step 3: the fleas

void P002_1::initCatchLayer() {
    _catchEnabled = false;
    _bugGame = _sceneJson->getSubLayer("layer_buggame");
    _bugGame->setVisible(false);
    _jar = _sceneJson->getSubLayer("layer_jar");
    _jar->setPositionX(_visibleRect.getMaxX() + kJarParked);
    _jar->setLocalZOrder(1000);
    _jumpArea = _sceneJson->getSubLayer("jumpArea");
    _bugsCaught = 0;
    Node* begin = _sceneJson->getSubNode("bugBeginPos");
    for (int k = 0; k < kFleaCount; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "bug_%02d", k + 1);
        QXLayer* flea = _sceneJson->getSubLayer(name);
        flea->getChildByName<QXSkeletonAnimation*>("bugSke")->saveCurrentScale();
        flea->setTag(k);
        flea->noClickMoveEffect();
        flea->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onBugsTouchAble(n, e); });
        flea->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onBugsWillMoveTo(n, e); });
        flea->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onBugsTouchEnded(n, e); });
        flea->setPosition(begin->getPosition());
        flea->setLocalZOrder(begin->getLocalZOrder());
        flea->saveCurrentZOrder();
        _bugs[k] = flea;
    }
}

void P002_1::showCatchLayer() {
    loadingBlack(
        1.0f, [this] { _bugGame->setVisible(true); },
        [this] {
            _bugWant->setVisible(false);
            bugsJumpOut();
            runActionDelay(0.5f, [this] {
                moveInItem(_jar, _jar->getPosition(), Vec2(_visibleRect.getMaxX() - kJarInset, _jar->getPositionY()),
                           0.5f, 0.5f, [this] { _catchEnabled = true; }, 0);
            });
        },
        0);
}

void P002_1::bugsJumpOut() {
    for (QXLayer* flea : _bugs) runActionDelay(QXUtils::randomInt(7) * 0.05f, [this, flea] { oneBugJump(flea); });
}

void P002_1::oneBugJump(QXLayer* flea) {
    const Vec2 from = flea->getPosition();
    Vec2 target = from + GameUtils::randomPostion(-200, 200);
    const Vec2 low = _jumpArea->getPosition();
    const engine::Size size = _jumpArea->getContentSize();
    if (target.x < low.x) target.x = low.x;
    else if (target.x >= low.x + size.width) target.x = low.x + size.width;
    if (target.y < low.y) target.y = low.y;
    else if (target.y >= low.y + size.height) target.y = low.y + size.height;

    auto* skeleton = flea->getChildByName<QXSkeletonAnimation*>("bugSke");
    skeleton->setScaleX(target.x < from.x ? -skeleton->getSavedScaleX() : skeleton->getSavedScaleX());
    const bool inside = GameUtils::isPointInsideNode(target, _sceneJson->getSubNode("zorderArea01")) ||
                        GameUtils::isPointInsideNode(target, _sceneJson->getSubNode("zorderArea02"));
    skeleton->stopAllAnimation();
    skeleton->playAnimation("aniJump", false, 0);
    skeleton->addAnimation("aniIdle", true, 0);

    const float d = 0.3f + 0.2f * engine::rand_0_1();
    const float h = 50 + 50 * engine::rand_0_1();
    const float w = 1 + 2 * engine::rand_0_1();
    flea->runAction(Sequence::create({engine::JumpTo::create(d, target, h, 1), DelayTime::create(w),
                                      CallFunc::create([this, flea] { oneBugJump(flea); })}));
    flea->runAction(Sequence::create({DelayTime::create(0.2f * d), CallFunc::create([flea] { flea->setLocalZOrder(999); }),
                                      DelayTime::create(0.6f * d), CallFunc::create([flea, inside] {
                                          if (inside) flea->restoreSavedZOrder();
                                      })}));
}

bool P002_1::onBugsTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != 3 || !_catchEnabled) return false;
    auto* flea = static_cast<QXLayer*>(node);
    Common::sound.play("P00201:004");
    auto* skeleton = flea->getChildByName<QXSkeletonAnimation*>("bugSke");
    skeleton->stopAllAnimation();
    skeleton->playAnimation("aniCatch", false, 0);
    skeleton->addAnimation("aniCatchidle", true, 0);
    flea->stopAllActions();
    flea->setLocalZOrder(1000);
    engine::Action* follow = engine::MoveTo::create(0.1f, fingerInParent(node, event));
    follow->setTag(kFollowFingerTag);
    flea->runAction(follow);
    return true;
}

bool P002_1::onBugsWillMoveTo(Node* node, QXTouchEvent* event) {
    node->stopActionByTag(kFollowFingerTag);
    node->setPosition(fingerInParent(node, event));
    return false;
}

void P002_1::onBugsTouchEnded(Node* node, QXTouchEvent*) {
    auto* flea = static_cast<QXLayer*>(node);
    flea->setEnabled(false, true);
    ++_bugsCaught;
    GameUtils::layerChange(flea, _jar, 0);
    flea->setScale(5.0f / 3.0f);
    flea->setLocalZOrder(101);
    Node* front = _jar->getChildByName("jar_front");
    front->setLocalZOrder(100);
    _jar->getChildByName("jar_mid")->setLocalZOrder(99);
    Common::sound.play("P00201:006");
    const float h = calcTrashDropHeight(flea->getPosition(), front->getPosition());
    flea->runActionDelay(0.4f, [flea] { flea->setLocalZOrder(98); });
    flea->runAction(Sequence::create(
        {Spawn::create(engine::ScaleTo::create(0.8f, 1.0f), engine::RotateBy::create(0.8f, 360),
                       engine::JumpTo::create(0.8f, front->getPosition(), h, 1)),
         engine::RemoveSelf::create(), CallFunc::create([this] { onBugInJar(); })}));
}

void P002_1::onBugInJar() {
    if (_bugsCaught < kFleaCount || _step != 3) return;
    _step = 4;
    Common::sound.play("Narrator:girl");
    Common::sound.play("Effect:vary");
    restartParticle(_sceneJson->getSubNode("particle_done"));
    runActionDelay(1.5f, [this] {
        moveOutItem(_jar, _jar->getPosition(), Vec2(_visibleRect.getMaxX() + kJarParked, _jar->getPositionY()), 0, 0.5f,
                    [this] {
                        loadingBlack(
                            1.0f,
                            [this] {
                                _animalSkeleton->stopAllAnimation();
                                _animalSkeleton->playAnimation("aniIdle02", false, 1);
                                _bugKing->setVisible(false);
                                _magnifier->setVisible(false);
                                _plate->setPositionX(_visibleRect.getMaxX() + kPlateInset);
                                _bugGame->setVisible(false);
                                nextStep();
                            },
                            nullptr, 0);
                    },
                    0);
    });
}

// ===================================================================== step 4: the lump spray

void P002_1::initLump() {
    _isSpraying = false;
    _poodleHurting = false;
    _lumpsDone = 0;
    _sprayTime = 0;
    _sprayBottle = _sceneJson->getSubLayer("layer_spraybottle");
    _sprayBottle->noClickMoveEffect();
    _sceneJson->getSubNode("spraybottle_smoke")->setVisible(false);
    _sprayBottleCopy = static_cast<QXLayer*>(_sprayBottle->cloneToNode(_sceneJson, 999, false, true));
    _sprayBottleCopy->setPositionWorld(_sprayBottle->getPositionWorld());
    _sprayBottle->setVisible(false);
    _sprayBottleCopy->setVisible(false);
    _sprayBottle->setUserObject(_sprayBottleCopy);
    _sprayBottleCopy->followNode(_sprayBottle, Vec2::ZERO, true, true);
    // Scale and z-order are saved with the position: the miss path puts all three back.
    _sprayBottle->saveCurrentPosition();
    _sprayBottle->saveCurrentScale();
    _sprayBottle->saveCurrentZOrder();
    _sprayBottle->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onBottleTouchAble(n, e); });
    _sprayBottle->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onBottleWillMoveTo(n, e); });
    _sprayBottle->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onBottleTouchEnded(n, e); });
    _sprayCopyItem = _sprayBottleCopy->getChildByName<QXLayer*>("layer_item");
    _sprayCopyItem->saveCurrentScale();
    _sprayBack = _sprayCopyItem->getChildByName<QXSprite*>("spraybottle_back");
    _sprayBack->saveCurrentPosition();
    _spraySmoke = _sprayBack->getChildByName<QXSprite*>("spraybottle_smoke");
    _spraySmoke->setVisible(false);
    _spraySmoke->setOpacity(0);
    _sprayPos = _sprayBack->getChildByName<QXSprite*>("spraybottle_pos");
    for (int i = 0; i < kLumpCount; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "poddle_lump_%02d", i + 1);
        _lumps[i] = _sceneJson->getSubSprite(name);
        _lumps[i]->setTag(0);
        _lumpSprayTimes[i] = 0.0f;
    }
    _lumpsArea1 = _sceneJson->getSubLayer("lumpsArea01");
    _lumpsArea2 = _sceneJson->getSubLayer("lumpsArea02");
}

void P002_1::playButtonArrowTip(float delay) {
    if (_tipArrow) {
        _tipArrow->removeFromParent();
        _tipArrow = nullptr;
    }
    std::array<int, kLumpCount> order{};
    for (int i = 0; i < kLumpCount; ++i) order[i] = i;
    for (int i = kLumpCount - 1; i > 0; --i) std::swap(order[i], order[QXUtils::randomInt(i + 1)]);
    QXSprite* lump = nullptr;
    for (int i : order) {
        if (_lumps[i]->getTag() == 0) {
            lump = _lumps[i];
            break;
        }
    }
    if (!lump) return;
    _tipArrow = TipArrowSprite::create("game/Common/arrowSmall.png", lump->getPosition() + Vec2(50, 50), 0, 1.0f);
    lump->getParent()->addChild(_tipArrow, 9999);
    _tipArrow->setVisible(false);
    _tipArrow->updateRotation(-45);
    stopButtonArrowTip();
    _tipArrow->setVisible(true);
    _tipArrow->playTipAni(0, true, delay, 3.0f, 1.0f);
}

void P002_1::stopButtonArrowTip() {
    if (_tipArrow) _tipArrow->stopTipAni();
}

bool P002_1::onBottleTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != 4) return false;
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    _sprayTime = 0;
    scheduleUpdate();
    _sprayBottle->setLocalZOrder(999);
    _sprayBottle->stopActionByTag(kFollowFingerTag);
    engine::Action* follow = engine::MoveTo::create(0.1f, fingerInParent(node, event));
    follow->setTag(kFollowFingerTag);
    _sprayBottle->runAction(follow);
    _sprayBottle->setVisible(false);
    _sprayBottleCopy->setVisible(true);
    _sprayCopyItem->runAction(engine::ScaleTo::create(0.1f, _sprayCopyItem->getSavedScale() * 1.2f));
    return true;
}

bool P002_1::onBottleWillMoveTo(Node* node, QXTouchEvent* event) {
    setEyeFollowPos(event);
    _sprayBottle->stopActionByTag(kFollowFingerTag);
    _sprayBottle->setPosition(fingerInParent(node, event));
    return false;
}

void P002_1::setSprayPressed(bool pressed) {
    _isSpraying = pressed;
    _sprayBack->stopAllActions();
    _spraySmoke->stopAllActions();
    const Vec2 rest = _sprayBack->getSavedPosition();
    if (pressed) {
        _sprayBack->runAction(engine::MoveTo::create(0.1f, Vec2(rest.x, rest.y - 10)));
        _spraySmoke->setVisible(true);
        _spraySmoke->runAction(engine::FadeIn::create(0.1f));
    } else {
        _sprayBack->runAction(engine::MoveTo::create(0.1f, rest));
        _spraySmoke->runAction(engine::FadeOut::create(0.1f));
    }
}

void P002_1::sprayPuff() {
    Node* particles = _sceneJson->getSubNode("layer_particle");
    Node* parent = particles->getParent();
    engine::Sprite* puff = engine::Sprite::create("game/p002_poodle_game01/bottle/bottle_smoke_02.png");
    if (!puff) return;
    parent->addChild(puff, particles->getLocalZOrder() - 1);
    puff->setPosition(parent->convertToNodeSpace(worldOf(_sprayPos)));
    puff->setRotation(360 * engine::rand_0_1());
    puff->setScale(0);
    puff->setOpacity(255);
    puff->runAction(Sequence::create(
        {Spawn::create(Sequence::create({engine::ScaleTo::create(0.25f, 1.0f), engine::ScaleTo::create(0.5f, 1.5f),
                                         DelayTime::create(0.25f)}),
                       Sequence::create({DelayTime::create(0.15f),
                                         engine::EaseQuadraticActionInOut::create(engine::FadeOut::create(0.85f))})),
         engine::RemoveSelf::create()}));
}

void P002_1::update(float dt) {
    PBase::update(dt);
    if (_step != 4) return;
    if (_lumpsDone < kLumpCount) {
        for (int i = 0; i < kLumpCount; ++i) {
            QXSprite* lump = _lumps[i];
            if (lump->getTag() != 0 ||
                !GameUtils::isNodeIntersectOtherNode(lump, _touchNode, engine::Size(1.25f, 1.25f), engine::Size(1, 1)))
                continue;
            const float t = _lumpSprayTimes[i] + dt;
            if (t >= kLumpSprayTime) {
                lump->setTag(1);
                ++_lumpsDone;
                lump->runAction(engine::FadeOut::create(0.1f));
                Common::sound.play("Effect:correct");
                char name[16];
                std::snprintf(name, sizeof name, "%02d", i + 1);
                restartParticle(_sceneJson->getSubNode("layer_particle")->getChildByName(name));
                if (_lumpsDone == kLumpCount) {
                    Common::sound.play("Narrator:girl");
                    Common::sound.play("Effect:vary");
                    restartParticle(_sceneJson->getSubNode("particle_body"));
                }
            } else {
                _lumpSprayTimes[i] = t;
                lump->setOpacity(static_cast<uint8_t>((1 - t) * 255));
            }
        }
    }
    const bool over = GameUtils::isNodeIntersectOtherNode(_touchNode, _lumpsArea1) ||
                      GameUtils::isNodeIntersectOtherNode(_touchNode, _lumpsArea2);
    if (over) {
        if (!_isSpraying) setSprayPressed(true);
        stopButtonArrowTip();
        if (!Common::sound.isPlaying("P00101:002")) Common::sound.play("P00101:002");
        _poodleHurting = _lumpsDone < kLumpCount;
        const float t = _sprayTime + dt;
        if (t >= 0.15f) {
            _sprayTime = t - 0.15f;
            sprayPuff();
        } else {
            _sprayTime = t;
        }
    } else {
        if (_isSpraying) setSprayPressed(false);
        _poodleHurting = false;
        if (Common::sound.isPlaying("P00101:002")) Common::sound.stop("P00101:002");
    }
}

void P002_1::onBottleTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    unscheduleUpdate();
    Common::sound.stop("P00101:002");
    if (_isSpraying) setSprayPressed(false);
    _poodleHurting = false;
    if (_lumpsDone < kLumpCount) {
        _sprayBottle->setEnabled(false, true);
        _sprayBottle->stopActionByTag(kFollowFingerTag);
        _sprayBottleCopy->runAction(Sequence::create(
            {engine::FadeOut::create(0.3f), CallFunc::create([this] {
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
             })}));
        return;
    }
    runActionDelay(0.5f, [this] {
        Common::sound.play("Poodle:poddle_02");
        _animalSkeleton->playAnimation("aniHappy", false, 0);
        _animalSkeleton->addAnimation("aniHappyidle", true, 0);
    });
    _step = 5;
    _sprayBottle->setEnabled(false, true);
    _sprayBottleCopy->followNode(nullptr);
    GameUtils::layerChange(_sprayBottle, _sceneJson, 0);
    _sprayBottleCopy->runAction(Sequence::create({engine::FadeOut::create(0.5f), engine::Hide::create()}));
    moveOutItem(_plate, _plate->getPosition(), Vec2(_visibleRect.getMaxX() + kPlateInset, _plate->getPositionY()), 0.5f,
                0.5f,
                [this] {
                    layerZoomAndMove(_sceneJson->getSubLayer("layer_bg"), _sceneJson->getSubNode("nodeEnd"), 0.5f, 0.5f,
                                     [this] { nextStep(); }, true);
                },
                0);
}

// ===================================================================== step 1: clipping

void P002_1::initShaveStep() {
    _clipper = _sceneJson->getSubLayer("layer_shaver");
    _clipper->saveCurrentPosition();
    _clipper->saveCurrentZOrder();
    _clipper->noClickMoveEffect();
    _clipper->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onClipperTouchAble(n, e); });
    _clipper->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onClipperWillMoveTo(n, e); });
    _clipper->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onClipperTouchEnded(n, e); });
    _clipper->setVisible(false);
    _clipperItem = _clipper->getChildByName<QXLayer*>("layer_item");
    _clipperItem->saveCurrentRotation();
    _clipperItem->saveCurrentScale();
}

bool P002_1::isShaveDone() const { return _shaveDone; }

bool P002_1::onClipperTouchAble(Node*, QXTouchEvent*) { return _step == 1; }
bool P002_1::onClipperWillMoveTo(Node*, QXTouchEvent*) { _shaveDone = true; return true; }
void P002_1::onClipperTouchEnded(Node*, QXTouchEvent*) {
    _shaveDone = true;
    _step = 2;
    _clipper->setEnabled(false, true);
    poodleAction();
    moveOutItem(_plate, _plate->getPosition(), Vec2(_visibleRect.getMaxX() + kPlateInset, _plate->getPositionY()), 0.5f,
                0.5f, [this] { nextStep(); }, 0);
}
void P002_1::checkFinishState(float) {}
