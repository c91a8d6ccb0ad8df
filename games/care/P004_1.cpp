#include "games/care/P004_1.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/platform/Touch.h"
#include "engine/base/Log.h"
#include "bridge/ui/QXUtils.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "foundation/Common.h"
#include "foundation/GameNumber.h"
#include "foundation/GameUtils.h"
#include "foundation/Interaction.h"
#include "foundation/PLoader.h"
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

PLoader s_sceneLoader(GameNumberP004_1, &P004_1::createSceneNode, &P004_1::asyncLoadSceneResource);

// Track numbers of the dog's animations.
constexpr int kIdleTrack = 0;
constexpr int kActionTrack = 1;
constexpr int kHappyTrack = 2;
constexpr int kMouthOpenTrack = 3;

// Action tag of moves and scales that follow the finger (and of the tooth's wobble delay).
constexpr int kFollowTag = 1;

constexpr float kGermPullDistance = 50;
constexpr float kPlungerTravel = 110;
constexpr float kToothTravel = 20;
constexpr float kToothFollowFactor = 0.3f;
constexpr uint8_t kPlaqueCleanOpacity = 102;
constexpr float kBlackCleanScale = 0.2f;
constexpr float kDoneShare = 0.1f;
constexpr float kBubbleInterval = 0.1f;
constexpr float kDegreesPerRadian = 57.29578f;

std::string numbered(const char* pattern, int n) { return engine::stringFormat(pattern, n); }

template <class T>
T* childNamed(Node* parent, const std::string& name) {
    return parent ? parent->getChildByName<T*>(name) : nullptr;
}

// World position of a node's anchor.
Vec2 worldOf(Node* node) {
    Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

Vec2 inParentOf(Node* node, const Vec2& world) {
    Node* parent = node->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

void stopTagged(Node* node) { node->stopActionByTag(kFollowTag); }

void runTagged(Node* node, engine::Action* action) {
    action->setTag(kFollowTag);
    node->runAction(action);
}

}  // namespace

const std::vector<std::string>& P004_1::mouthesName() {
    static const std::vector<std::string> names = {
        "lian2",      "dog_mouse_sneeze_04", "dog_mouse_sneeze_04Bg", "dog_teeth",        "layer_teeth_black",
        "layer_teeth_dirty", "dog_teeth_gum_front", "dog_beard",     "body_nose", "dog_ani_badteeth", "virusClipLayer"};
    return names;
}

Node* P004_1::createSceneNode(void* data) { return PBase::createScene<P004_1>(data); }

void P004_1::asyncLoadSceneResource() {
    QXLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, [](const std::string&, void*) {});
}

int P004_1::getGameNumber() { return GameNumberP004_1; }

// ---------------------------------------------------------------------------------------------
// Creation

bool P004_1::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!_sceneJson) return false;
    initPlate();
    initVirus();
    initBrush();
    initWash();
    initWorkDrum();
    initBadTooth();
    initNewToothLayer();
    if (Node* sparkle = _sceneJson->getSubNode("particle_mouse")) sparkle->setVisible(false);
    return true;
}

void P004_1::initSceneJson(const std::string& file) {
    PBase::initSceneJson(file);
    if (_sceneJson) _sceneJson->noClickMoveEffect();
}

void P004_1::initPlate() {
    _plate = _sceneJson->getSubLayer("layer_plate");
    _plate->setPositionX(_visibleRect.getMaxX() + 190);
}

void P004_1::initVirus() {
    _germsRemoved = 0;
    _germPulled = false;
    _germs.clear();
    for (int i = 0; i < kGermCount; ++i) {
        QXLayer* layer = _sceneJson->getSubLayer(numbered("virus%02d", i + 1));
        auto* germ = childNamed<QXSkeletonAnimation>(layer, "ske");
        layer->setTag(i);
        layer->noClickMoveEffect();
        layer->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onVirusTouchAble(n, e); });
        layer->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onVirusWillMoveTo(n, e); });
        layer->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onVirusTouchEnded(n, e); });
        layer->saveCurrentPosition();
        // The first frame of the arrival, held until the germs show.
        if (engine::skeleton::TrackEntry* entry = germ->playAnimation("aniCome", false, 0)) {
            germ->seekAnimation(entry, 0);
            germ->pauseAnimation(entry);
        }
        _germs.push_back(germ);
    }

    _mouthNodes.clear();
    for (const std::string& name : mouthesName()) {
        Node* node = _sceneJson->getSubNode(name);
        node->setVisible(false);
        _mouthNodes.push_back(node);
    }

    _animalSkeleton = _sceneJson->getSubSkeleton("ani_dog");
    _animalSkeleton->playAnimation("aniSadidle", true, kIdleTrack);
    _animalSkeleton->setCompleteListener([this](int track, int) {
        if (track == kActionTrack) _animalSkeleton->playAnimation("aniSadidle", true, kIdleTrack);
    });

    _pustules = _sceneJson->getSubSprite("pustules");
    _animalSkeleton->bindNodeToBone(_pustules, "hongzhong", Vec2::ZERO, false, 0, false, 1);

    _faceArea = _sceneJson->getSubLayer("dogFaceArea");
    _faceArea->noClickMoveEffect();
    _faceArea->setOnClick([this](Node* n, QXTouchEvent* e) { onPustulesClicked(n, e); });

    _tipsSkeleton = _sceneJson->getSubSkeleton("ani_tips");
}

// ---------------------------------------------------------------------------------------------
// Stage hooks

void P004_1::onEnter() { PBase::onEnter(); }
void P004_1::onExit() { PBase::onExit(); }
void P004_1::onSnapshotBefore() { PBase::onSnapshotBefore(); }
void P004_1::onSnapshotAfter() { PBase::onSnapshotAfter(); }

void P004_1::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    setEyeBone(_animalSkeleton, "eyel", "eyer", 10);
    // No step yet: the dog sighs and the hint points at the cheek until the player taps it.
    _tipsSkeleton->setCompleteListener([this](int track, int) {
        if (track != 0) return;
        runActionDelay(1.0f, [this] {
            if (_step != 0) return;
            Common::sound.play("P00401:001");
            _tipsSkeleton->playAnimation("aniIdle", false, 0);
        });
    });
    runActionDelay(0.5f, [this] {
        Common::sound.play("P00401:001");
        playAniDogSadAction(0);
        _tipsSkeleton->playAnimation("aniIdle", false, 0);
    });
}

// ---------------------------------------------------------------------------------------------
// The dog

float P004_1::randomPause() {
    return 3 + 2 * static_cast<float>(engine::Random::next31()) / 2147483648.0f;
}

void P004_1::playAniDogSadAction(float delay) {
    if (_step != 0) return;
    _animalSkeleton->stopAllActions();
    _animalSkeleton->runActionDelay(delay, [this] {
        _animalSkeleton->stopAllAnimation();
        Common::sound.play("Dog:dog_01");
        _animalSkeleton->playAnimation("aniSadaction", false, kActionTrack);
        playAniDogSadAction(randomPause());
    });
}

void P004_1::playDogPainAni() {
    if (_isInPain) return;
    _isInPain = true;
    _animalSkeleton->stopAllAnimation();
    _animalSkeleton->playAnimation("aniFacepain", false, kActionTrack);
    _animalSkeleton->setCompleteListener([this](int track, int) {
        if (track == kActionTrack) _animalSkeleton->playAnimation("aniFacepain", false, kActionTrack);
    });
}

void P004_1::playDogIdleAni() {
    if (!_isInPain) return;
    _isInPain = false;
    // The pain cycle in progress plays to its end first.
    _animalSkeleton->setCompleteListener([this](int track, int) {
        if (track == kActionTrack) _animalSkeleton->playAnimation("aniMouseopenidle", false, kActionTrack);
    });
}

void P004_1::setMousevisible(bool visible) {
    for (Node* node : _mouthNodes) node->setVisible(visible);
}

void P004_1::setUpPlaque() {
    std::vector<bool> kept(kPlaqueCount + 1, false);
    for (int k : _blackIndices) kept[kBlackToothPlaque[k]] = true;
    for (int j = 1; j <= kPlaqueCount; ++j) {
        if (!kept[j]) _animalSkeleton->setSlotTexture(numbered("plaque%02d", j), "base/none.png", "RGBA8888", false);
    }
}

void P004_1::praise() {
    Common::sound.play("Narrator:girl");
    Common::sound.play("Effect:vary");
    if (auto* sparkle = dynamic_cast<engine::ParticleSystemQuad*>(_sceneJson->getSubNode("particle_mouse"))) {
        sparkle->setVisible(true);
        sparkle->resetSystem();
    }
}

// ---------------------------------------------------------------------------------------------
// The step machine

void P004_1::nextStep() {
    if (_isLeaving) return;
    switch (_step) {
    case 0: {
        _animalSkeleton->stopAllActions();
        _step = 1;
        auto* background = _sceneJson->getSubLayer("layer_bg");
        layerZoomAndMove(background, _sceneJson->getSubNode("nodePlay"), 0.5f, 0, [this] {
            _animalSkeleton->stopAllAnimation();
            _animalSkeleton->playAnimation("aniMouseopen", false, kMouthOpenTrack);
            Common::sound.play("Dog:dog_02");
            _animalSkeleton->runActionDelay(0.2f, [this] { setUpPlaque(); });
            _animalSkeleton->setCompleteListener([this](int track, int) {
                if (track != kMouthOpenTrack) return;
                _animalSkeleton->stopAllAnimation();
                _animalSkeleton->playAnimation("aniMouseopenidle", true, kIdleTrack);
                setMousevisible(true);
                runActionDelay(0.3f, [this] { nextStep(); });
            });
        }, true);
        break;
    }
    case 1:
        showVirus();
        break;
    case 2:
    case 3: {
        QXLayer* tool = _step == 2 ? _brush : _waterPick;
        tool->setVisible(true);
        tool->setEnabled(false, true);
        _touchNode = _step == 2 ? tool->getChildByName("touch_node")
                                : childNamed<Node>(tool->getChildByName("layer_item"), "touch_node");
        moveInItem(_plate, _plate->getPosition(), Vec2(_visibleRect.getMaxX() - 190, _plate->getPositionY()), 0.5f,
                   0.5f, [tool] { tool->setEnabled(true, true); }, 0);
        break;
    }
    case 4:
        _syringe->setVisible(true);
        _syringe->setEnabled(false, true);
        moveInItem(_plate, _plate->getPosition(), Vec2(_visibleRect.getMaxX() - 190, _plate->getPositionY()), 0.5f,
                   0.5f, [this] { _syringe->setEnabled(true, true); }, 0);
        break;
    case 5:
        playButtonArrowTip(3);
        break;
    case 6:
        _trash->setVisible(true);
        moveInItem(_trash, _trash->getPosition(), Vec2(_trash->getPositionX(), _visibleRect.getMinY() + 160), 0.5f,
                   0.5f, [this] {
                       _badTooth->setEnabled(true, true);
                       startBadTeethTips(0);
                   }, 0);
        break;
    case 7:
        moveOutItem(_trash, _trash->getPosition(), Vec2(_trash->getPositionX(), _visibleRect.getMinY() - 200), 0,
                    0.5f, [this] {
                        _diyFrame->setEnabled(false, true);
                        Common::sound.play("Common:popup");
                        fadeInItem(_diyFrame, 0.3f, 0.5f, [this] { _diyFrame->setEnabled(true, true); }, 0);
                    }, 0);
        break;
    case 8:
        // The happy end: the mouth closes on the chosen tooth.
        setMousevisible(false);
        _newTooth->setVisible(false);
        _animalSkeleton->setSkin(numbered("newteeth%02d", _newTooth->getTag()));
        _animalSkeleton->stopAllAnimation();
        _animalSkeleton->playAnimation("aniMouseclose", false, kActionTrack);
        Common::sound.play("Dog:dog_04");
        _animalSkeleton->setCompleteListener([this](int track, int) {
            if (track == kActionTrack) {
                _animalSkeleton->playAnimation("aniHappyidle", false, kHappyTrack);
            } else if (track == kHappyTrack) {
                _animalSkeleton->playAnimation("aniHappyidle2", true, kIdleTrack);
                runActionDelay(2.0f, [this] { popFinish(); });
            }
        });
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Step 0: the cheek

void P004_1::onPustulesClicked(Node*, QXTouchEvent*) {
    if (_step != 0) return;
    Common::sound.play("P00401:002");
    _faceArea->setEnabled(false, true);
    nextStep();
}

// ---------------------------------------------------------------------------------------------
// Step 1: the germs

void P004_1::showVirus() {
    for (QXSkeletonAnimation* germ : _germs) {
        germ->playAnimation("aniCome", false, 0);
        germ->addAnimation("aniIdle", true, 0, 0);
        if (!Common::sound.isPlaying("P00401:004")) Common::sound.play("P00401:004");
    }
}

Vec2 P004_1::touchInParent(Node* node, engine::Touch* touch) { return inParentOf(node, touch->getLocation()); }

bool P004_1::onVirusTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != 1) return false;
    auto* germ = childNamed<QXSkeletonAnimation>(node, "ske");
    if (!germ || germ->getUserRef()) return false;
    Common::sound.play("P00401:003");
    setEyeFollowPos(event);
    _germPulled = false;
    _germGrabOffset = node->getPosition() - touchInParent(node, event->touch);
    germ->stopAllAnimation();
    germ->playAnimation("aniIdle2", true, 0);
    addVirusAddtion(germ);
    return true;
}

bool P004_1::onVirusWillMoveTo(Node* node, QXTouchEvent* event) {
    auto* germ = childNamed<QXSkeletonAnimation>(node, "ske");
    node->setPosition(touchInParent(node, event->touch) + _germGrabOffset);
    addVirusAddtion(germ);
    setEyeFollowPos(event);
    QXBase* base = QXBase::convertToQXBase(node);
    if (node->getPosition().distance(base->getSavedPosition()) >= kGermPullDistance) {
        _germPulled = true;
        base->endThisTouch(event->touch);
    }
    return false;
}

void P004_1::onVirusTouchEnded(Node* node, QXTouchEvent*) {
    auto* germ = childNamed<QXSkeletonAnimation>(node, "ske");
    auto* stretch = dynamic_cast<QXSprite*>(germ->getUserRef());
    germ->stopAllAnimation();
    endEyeFollow();
    if (_germPulled) {
        ++_germsRemoved;
        germ->playAnimation("aniBoom", false, 1);
        Common::sound.play("P00401:010");
        Common::sound.play("P00401:010_1");
        germ->setCompleteListener([this](int, int) {
            if (_germsRemoved > 3 && _step == 1) {
                praise();
                _step = 2;
                nextStep();
            }
        });
        // The stretch snaps back from the germ; the skeleton keeps it, so a burst germ cannot be
        // grabbed again.
        if (stretch) {
            stretch->setAnchorPoint(Vec2(0.5f, 1));
            stretch->setPosition(inParentOf(stretch, worldOf(node)));
            stretch->runAction(Sequence::create(
                Spawn::create(engine::EaseElasticOut::create(
                                  engine::ScaleTo::create(0.2f, stretch->getScaleX() * 0.5f, 0.2f)),
                              engine::FadeOut::create(0.2f)),
                engine::RemoveSelf::create()));
        }
        return;
    }
    germ->playAnimation("aniIdle", true, 0);
    // Springs back: germs 1 and 4 overshoot downwards first, 2 and 3 upwards.
    const int tag = node->getTag();
    const float d = (tag == 0 || tag == 3) ? -20.0f : 20.0f;
    const Vec2 saved = QXBase::convertToQXBase(node)->getSavedPosition();
    engine::RefPtr<QXSkeletonAnimation> keep(germ);
    node->runAction(Sequence::create(
        {engine::EaseInOut::create(engine::MoveTo::create(0.069f, saved + Vec2(0, d)), 1),
         engine::EaseInOut::create(engine::MoveBy::create(0.048f, Vec2(0, -1.5f * d)), 1),
         engine::EaseInOut::create(engine::MoveBy::create(0.033f, Vec2(0, 0.5f * d)), 1), CallFunc::create([keep] {
             if (auto* sprite = dynamic_cast<Node*>(keep->getUserRef())) sprite->removeFromParentAndCleanup(true);
             keep->setUserRef(nullptr);
         })}));
    if (stretch) {
        stretch->runAction(engine::ScaleTo::create(0.069f, stretch->getSavedScaleX(), stretch->getSavedScaleY()));
    }
}

void P004_1::addVirusAddtion(QXSkeletonAnimation* germ) {
    Node* layer = germ->getParent();
    const int tag = layer->getTag();
    auto* stretch = dynamic_cast<QXSprite*>(germ->getUserRef());
    // Both ends in the stretch's parent space: the germ may sit under another parent.
    auto toGerm = [&] { return inParentOf(stretch, worldOf(layer)) - stretch->getPosition(); };
    const auto lengthScale = [&](const Vec2& v) {
        const float height = stretch->getContentSize().height;
        return height > 0 ? v.length() / height : 0.0f;
    };
    if (!stretch) {
        stretch = QXSprite::create(numbered("game/p004_dog_game01/virus%02d_color.png", tag + 1), true);
        if (!stretch) return;
        Node* root = _sceneJson->getSubNode(numbered("virus%02d_add", tag + 1));
        stretch->setAnchorPoint(Vec2(0.5f, 0));
        stretch->setPosition(root->getPosition());
        root->getParent()->addChild(stretch, root->getLocalZOrder());
        stretch->setScaleY(lengthScale(toGerm()));
        stretch->saveCurrentScale();
        germ->setUserRef(stretch);
    }
    // Its up axis points from the gum to the germ.
    const Vec2 v = toGerm();
    stretch->setRotation(std::atan2(v.x, v.y) * kDegreesPerRadian);
    stretch->setScaleY(lengthScale(v));
}

// ---------------------------------------------------------------------------------------------
// Step 2 and 3: brush and water pick

void P004_1::initBrush() {
    _isInPain = false;
    _dirtCleaned = 0;
    _bubbleTime = 0;
    _brush = _sceneJson->getSubLayer("layer_toothbrush");
    _brush->saveCurrentPosition();
    _brush->saveCurrentZOrder();
    _brush->setVisible(false);
    _brush->noClickMoveEffect();
    _brush->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onBrushTouchAble(n, e); });
    _brush->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onBrushWillMoveTo(n, e); });
    _brush->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onBrushTouchEnded(n, e); });
    auto* item = childNamed<QXLayer>(_brush, "layer_item");
    item->saveCurrentRotation();
    item->saveCurrentScale();

    _dirtSprites.clear();
    _dirtAreas.clear();
    Node* areas = _sceneJson->getSubNode("layer_teeth_dirty_Area");
    for (int i = 1; i <= kPlaqueCount; ++i) {
        QXSprite* dirt = _sceneJson->getSubSprite(numbered("dog_teeth_dirty%02d", i));
        dirt->setTag(0);
        _dirtSprites.push_back(dirt);
        _dirtAreas.push_back(childNamed<QXLayer>(areas, numbered("%02d", i)));
    }
}

void P004_1::initWash() {
    _blackCleaned = 0;
    _waterPick = _sceneJson->getSubLayer("layer_waterpick");
    _waterPick->saveCurrentPosition();
    _waterPick->saveCurrentZOrder();
    _waterPick->setVisible(false);
    _waterPick->noClickMoveEffect();
    _waterPick->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onWashTouchAble(n, e); });
    _waterPick->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onWashWillMoveTo(n, e); });
    _waterPick->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onWashTouchEnded(n, e); });
    childNamed<QXLayer>(_waterPick, "layer_item")->saveCurrentRotation();

    _isRinsing = false;
    _blackTeethLayer = _sceneJson->getSubLayer("blackTeethLayer");
    _blackParticle = _sceneJson->getSubParticle("blackParticle");
    _blackParticle->setVisible(false);
    _blackParticle->stopSystem();

    // 4 or 5 distinct black teeth of the 19.
    _blackIndices.clear();
    _blackAreas.clear();
    _blackTeeth.clear();
    std::vector<int> numbers(kBlackToothCount);
    std::iota(numbers.begin(), numbers.end(), 0);
    for (int i = 1; i < kBlackToothCount; ++i) {
        std::swap(numbers[i], numbers[engine::Random::next31() % (i + 1)]);
    }
    const int count = QXUtils::randomInt(2) + 4;
    _blackIndices.assign(numbers.begin(), numbers.begin() + count);

    for (int k = 1; k <= kBlackToothCount; ++k) _sceneJson->getSubNode(numbered("dog_teeth_black%02d", k))->setVisible(false);
    Node* areas = _sceneJson->getSubNode("layer_teeth_black_Area");
    for (int k : _blackIndices) {
        QXSprite* tooth = _sceneJson->getSubSprite(numbered("dog_teeth_black%02d", k + 1));
        tooth->setTag(0);
        // The visible copy carries the blackness left as its scale.
        QXBase* copy = tooth->cloneToNode(tooth->getParent(), tooth->getLocalZOrder(), false, true);
        Node* clone = copy->nodeInstance();
        clone->setPosition(tooth->getPosition());
        clone->setVisible(true);
        tooth->setUserRef(clone);
        _blackTeeth.push_back(tooth);
        _blackAreas.push_back(childNamed<QXLayer>(areas, numbered("%02d", k + 1)));
    }
}

bool P004_1::onBrushTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 2 || _brush->getUserRef()) return false;
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    _brush->setUserRef(event->touch);
    scheduleUpdate();
    stopTagged(_brush);
    _brush->setLocalZOrder(999);
    runTagged(_brush, engine::MoveTo::create(0.1f, touchInParent(_brush, event->touch)));
    auto* item = childNamed<QXLayer>(_brush, "layer_item");
    item->runAction(Spawn::create(engine::RotateTo::create(0.1f, 0),
                                  engine::ScaleTo::create(0.1f, item->getSavedScale() * 1.2f)));
    childNamed<QXSkeletonAnimation>(item, "toothbrush")->playAnimation("aniAction", true, 0);
    return true;
}

bool P004_1::onBrushWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    stopTagged(_brush);
    _brush->setPosition(touchInParent(_brush, event->touch));
    return false;
}

void P004_1::onBrushTouchEnded(Node*, QXTouchEvent*) {
    unscheduleUpdate();
    endEyeFollow();
    auto* item = childNamed<QXLayer>(_brush, "layer_item");
    childNamed<QXSkeletonAnimation>(item, "toothbrush")->stopAllAnimation();
    Common::sound.stop("P00401:011");
    Common::sound.stop("P00401:011_1");
    if (_dirtCleaned > kPlaqueCount - 1) {
        finishBrush();
        return;
    }
    returnTool(_brush, item, true);
}

void P004_1::returnTool(QXLayer* tool, QXLayer* item, bool withScale) {
    stopTagged(tool);
    engine::RefPtr<QXLayer> keepTool(tool), keepItem(item);
    tool->runActionFadeOut(0.3f, 0, false, 3, false);
    tool->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([keepTool, keepItem, withScale] {
        QXLayer* t = keepTool.get();
        QXLayer* i = keepItem.get();
        i->stopAllActions();
        i->restoreSavedRotation();
        if (withScale) i->restoreSavedScale();
        t->restoreSavedPosition();
        t->restoreSavedZOrder();
        Common::sound.play("Common:popIn");
        Interaction::show(t, 3, 0, 1, 0.3f, nullptr, CallFunc::create([keepTool] { keepTool->setUserRef(nullptr); }));
    })));
}

bool P004_1::onWashTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 3 || _waterPick->getUserRef()) return false;
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    _waterPick->setUserRef(event->touch);
    scheduleUpdate();
    stopTagged(_waterPick);
    _waterPick->setLocalZOrder(999);
    runTagged(_waterPick, engine::MoveTo::create(0.1f, touchInParent(_waterPick, event->touch)));
    auto* item = childNamed<QXLayer>(_waterPick, "layer_item");
    item->runAction(engine::RotateTo::create(0.1f, 0));
    childNamed<QXSkeletonAnimation>(item, "waterpick")->playAnimation("aniAction", true, 0);
    return true;
}

bool P004_1::onWashWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    stopTagged(_waterPick);
    _waterPick->setPosition(touchInParent(_waterPick, event->touch));
    return false;
}

void P004_1::onWashTouchEnded(Node*, QXTouchEvent*) {
    unscheduleUpdate();
    playDogIdleAni();
    if (_isRinsing) {
        _isRinsing = false;
        _blackParticle->stopSystem();
    }
    Common::sound.stop("P00401:012");
    Common::sound.stop("P00401:013");
    endEyeFollow();
    auto* item = childNamed<QXLayer>(_waterPick, "layer_item");
    childNamed<QXSkeletonAnimation>(item, "waterpick")->stopAllAnimation();
    if (_blackCleaned >= static_cast<int>(_blackTeeth.size())) {
        finishWash();
        return;
    }
    returnTool(_waterPick, item, false);
}

void P004_1::update(float dt) {
    PBase::update(dt);
    if (_step == 2) brushTeeth(dt);
    else if (_step == 3) rinseTeeth(dt);
}

void P004_1::brushTeeth(float dt) {
    bool scrubbing = false;
    for (int i = 0; i < kPlaqueCount; ++i) {
        if (!GameUtils::isNodeIntersectOtherNode(_touchNode, _dirtAreas[i], engine::Size(1, 1), engine::Size(1, 1))) {
            continue;
        }
        scrubbing = true;
        const float t = _bubbleTime + dt;
        if (t >= kBubbleInterval) {
            _bubbleTime = t - kBubbleInterval;
            makeBubble(_dirtSprites[i]->getParent());
        } else {
            _bubbleTime = t;
        }
        QXSprite* dirt = _dirtSprites[i];
        if (dirt->getTag() != 0) continue;
        const float opacity = static_cast<float>(dirt->getOpacity()) - dt * 255;
        if (opacity <= kPlaqueCleanOpacity) {
            dirt->setTag(1);
            dirt->runAction(engine::FadeOut::create(0.2f));
            ++_dirtCleaned;
        } else {
            dirt->setOpacity(static_cast<uint8_t>(opacity));
        }
    }

    if (scrubbing) {
        if (!Common::sound.isPlaying("P00401:011_1")) Common::sound.play("P00401:011_1");
        if (!Common::sound.isPlaying("P00401:011")) Common::sound.play("P00401:011");
    } else {
        Common::sound.stop("P00401:011_1");
        if (!Common::sound.isPlaying("P00401:011")) Common::sound.play("P00401:011");
    }

    float left = 0;
    for (QXSprite* dirt : _dirtSprites) {
        if (dirt->getTag() != 1) left += dirt->getOpacity();
    }
    if (left / (kPlaqueCount * 255.0f) <= kDoneShare) {
        if (_dirtCleaned <= kPlaqueCount - 1) praise();
        _dirtCleaned = kPlaqueCount;
    }
}

void P004_1::makeBubble(Node* parent) {
    QXSprite* bubble = QXSprite::create("game/p004_dog_game01/toothbrush_bubble.png", true);
    if (!bubble) return;
    bubble->setScale(0.8f);
    bubble->setRotation(360 * static_cast<float>(engine::Random::nextDouble()));
    bubble->setPosition(parent->convertToNodeSpace(worldOf(_touchNode)) + GameUtils::randomPostion(-10, 10));
    parent->addChild(bubble, 300);
    bubble->runAction(Sequence::create(
        Spawn::create(engine::EaseSineInOut::create(engine::ScaleTo::create(0.5f, 1.0f)),
                      engine::EaseSineInOut::create(engine::FadeTo::create(0.5f, 127))),
        Spawn::create(engine::EaseSineInOut::create(engine::ScaleTo::create(0.5f, 0)),
                      engine::EaseSineInOut::create(engine::FadeTo::create(0.5f, 0))),
        engine::RemoveSelf::create()));
}

void P004_1::rinseTeeth(float dt) {
    const int count = static_cast<int>(_blackTeeth.size());
    // Whether the step was already done before this frame: the praise comes once, in the frame
    // the blackness falls to the threshold, however many teeth are cleaned in that frame.
    const bool wasDone = _blackCleaned >= count;
    bool rinsing = false;
    for (int i = 0; i < count; ++i) {
        QXSprite* tooth = _blackTeeth[i];
        if (tooth->getTag() != 0 ||
            !GameUtils::isNodeIntersectOtherNode(_touchNode, _blackAreas[i], engine::Size(1, 1), engine::Size(1, 1))) {
            continue;
        }
        rinsing = true;
        auto* clone = static_cast<Node*>(tooth->getUserRef());
        const float scale = clone->getScale() - dt * 0.5f;
        if (scale <= kBlackCleanScale) {
            tooth->setTag(1);
            clone->runAction(engine::ScaleTo::create(0.2f, 0));
            ++_blackCleaned;
        } else {
            clone->setScale(scale);
        }
    }

    float left = 0;
    for (QXSprite* tooth : _blackTeeth) {
        if (tooth->getTag() != 1) left += static_cast<Node*>(tooth->getUserRef())->getScale();
    }
    if (count > 0 && left / static_cast<float>(count) <= kDoneShare) {
        if (!wasDone) praise();
        _blackCleaned = count;
    }

    if (rinsing) {
        _blackTeethLayer->setPosition(inParentOf(_blackTeethLayer, worldOf(_touchNode)));
        if (!_isRinsing) {
            _isRinsing = true;
            _blackParticle->setVisible(true);
            _blackParticle->resetSystem();
        }
        if (Common::sound.isPlaying("P00401:012")) Common::sound.stop("P00401:012");
        if (!Common::sound.isPlaying("P00401:013")) Common::sound.play("P00401:013");
        playDogPainAni();
    } else {
        if (_isRinsing) {
            _isRinsing = false;
            _blackParticle->stopSystem();
        }
        if (!Common::sound.isPlaying("P00401:012")) Common::sound.play("P00401:012");
        if (Common::sound.isPlaying("P00401:013")) Common::sound.stop("P00401:013");
        playDogIdleAni();
    }
}

void P004_1::finishBrush() {
    unscheduleUpdate();
    for (QXSprite* dirt : _dirtSprites) {
        dirt->setTag(1);
        dirt->runAction(engine::FadeOut::create(0.2f));
    }
    if (_step != 2) return;
    _step = 3;
    GameUtils::layerChange(_brush, _sceneJson, 0);
    _brush->runActionFadeOut(0.5f, 0, true, 3, false);
    moveOutItem(_plate, _plate->getPosition(), Vec2(_visibleRect.getMaxX() + 190, _plate->getPositionY()), 0.5f, 0.5f,
                [this] { nextStep(); }, 0);
}

void P004_1::finishWash() {
    unscheduleUpdate();
    for (QXSprite* tooth : _blackTeeth) {
        tooth->setTag(1);
        static_cast<Node*>(tooth->getUserRef())->runAction(engine::ScaleTo::create(0.2f, 0));
    }
    if (_step != 3) return;
    _step = 4;
    GameUtils::layerChange(_waterPick, _sceneJson, 0);
    _waterPick->runActionFadeOut(0.5f, 0, true, 3, false);
    moveOutItem(_plate, _plate->getPosition(), Vec2(_visibleRect.getMaxX() + 190, _plate->getPositionY()), 0.5f, 0.5f,
                [this] { nextStep(); }, 0);
}

// ---------------------------------------------------------------------------------------------
// Step 4 and 5: syringe and plunger

void P004_1::initWorkDrum() {
    _syringe = _sceneJson->getSubLayer("layer_cylinder");
    _syringe->setVisible(false);
    _syringe->saveCurrentPosition();
    _syringe->saveCurrentZOrder();
    _syringe->noClickMoveEffect();
    _syringe->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onWorkDrumTouchAble(n, e); });
    _syringe->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onWorkDrumWillMoveTo(n, e); });
    _syringe->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onWorkDrumTouchEnded(n, e); });
    auto* item = childNamed<QXLayer>(_syringe, "layer_item");
    item->saveCurrentRotation();
    item->saveCurrentScale();

    _plunger = _sceneJson->getSubSprite("cylinder_push");
    _plunger->saveCurrentPosition();
    _plunger->noClickMoveEffect();
    _plunger->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onPushDrumTouchAble(n, e); });
    _plunger->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onPushDrumWillMoveTo(n, e); });
    _plunger->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onPushDrumTouchEnded(n, e); });

    _syringeLiquid = _sceneJson->getSubSprite("cylinder_liquid");
    _syringeTip = _sceneJson->getSubSprite("cylinder_tips");
    _syringeTip->setVisible(false);
    _syringeTip->setOpacity(0);

    Node* arrowAt = _sceneJson->getSubNode("tipArrowBeginPos");
    _tipArrow = TipArrowSprite::create("game/Common/arrowSmall.png", arrowAt->getPosition(), 0, 1.0f);
    arrowAt->getParent()->addChild(_tipArrow, 999);
    _tipArrow->setVisible(false);
    _tipArrow->resetMoveDistance(-100);
    _tipArrow->updateRotation(45);
    _tipArrow->setScale(0.5f);
}

bool P004_1::onWorkDrumTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 4) return false;
    Common::sound.play("Common:itemGrab");
    setEyeFollowPos(event);
    stopTagged(_syringeTip);
    _syringeTip->setVisible(true);
    runTagged(_syringeTip, engine::FadeIn::create(0.2f));
    _syringe->setLocalZOrder(999);
    stopTagged(_syringe);
    runTagged(_syringe, engine::MoveTo::create(0.1f, touchInParent(_syringe, event->touch)));
    auto* item = childNamed<QXLayer>(_syringe, "layer_item");
    item->runAction(Spawn::create(engine::RotateTo::create(0.1f, 45),
                                  engine::ScaleTo::create(0.1f, item->getSavedScale() * 1.267f)));
    return true;
}

bool P004_1::onWorkDrumWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    stopTagged(_syringe);
    _syringe->setPosition(touchInParent(_syringe, event->touch));
    return false;
}

void P004_1::onWorkDrumTouchEnded(Node*, QXTouchEvent* event) {
    endEyeFollow();
    auto* item = childNamed<QXLayer>(_syringe, "layer_item");
    if (GameUtils::isTouchInsideNode(event->touch, _sceneJson->getSubNode("mouthArea"), engine::Size(1, 1))) {
        stopTagged(_syringeTip);
        runTagged(_syringeTip, engine::FadeOut::create(0.2f));
        // Into the mouth's layer, at the size it had on the tray.
        _syringe->saveCurrentScale();
        GameUtils::layerChange(_syringe, _syringeTip->getParent(), 0);
        _syringe->setLocalZOrder(_syringeTip->getLocalZOrder());
        const float background = _sceneJson->getSubNode("layer_bg")->getScale();
        const float holder = _sceneJson->getSubNode("layer_dog_test")->getScale();
        _syringe->setScale(1 / background / holder);
        stopTagged(_syringe);
        _syringe->setEnabled(false, true);
        const Vec2 glow = inParentOf(_syringe, worldOf(_syringeTip));
        const Vec2 inserted = inParentOf(_syringe, worldOf(_sceneJson->getSubNode("cylinderPosNode")));
        runTagged(_syringe, Sequence::create({engine::MoveTo::create(0.2f, glow), DelayTime::create(0.4f),
                                              CallFunc::create([] { Common::sound.play("P00401:014"); }),
                                              engine::EaseSineOut::create(engine::MoveTo::create(0.3f, inserted)),
                                              CallFunc::create([this] {
                                                  _syringe->setEnabled(true, true);
                                                  _step = 5;
                                                  nextStep();
                                              })}));
        return;
    }
    stopTagged(_syringe);
    stopTagged(_syringeTip);
    runTagged(_syringeTip, engine::FadeOut::create(0.2f));
    _syringe->runActionFadeOut(0.3f, 0, false, 3, false);
    _syringe->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this, item] {
        _syringe->restoreSavedPosition();
        _syringe->restoreSavedZOrder();
        item->stopAllActions();
        item->restoreSavedRotation();
        item->restoreSavedScale();
        Common::sound.play("Common:popIn");
        Interaction::show(_syringe, 3, 0, 1, 0.3f, nullptr, nullptr);
    })));
}

void P004_1::playButtonArrowTip(float delay) {
    if (!_tipArrow) return;
    stopButtonArrowTip();
    _tipArrow->setVisible(true);
    _tipArrow->playTipAni(2, true, delay, 3.0f, 1.0f);
}

void P004_1::stopButtonArrowTip() {
    if (_tipArrow) _tipArrow->stopTipAni();
}

bool P004_1::onPushDrumTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 5) return false;
    playDogPainAni();
    stopButtonArrowTip();
    setEyeFollowPos(event);
    _lastTouch = event->touch->getLocation();
    return true;
}

bool P004_1::onPushDrumWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    const Vec2 location = event->touch->getLocation();
    float dx = location.x - _lastTouch.x;
    if (dx <= 0) {
        // Only leftwards, and never past its travel.
        const float limit = _plunger->getSavedPosition().x - kPlungerTravel;
        bool complete = false;
        if (_plunger->getPositionX() + dx <= limit) {
            dx = limit - _plunger->getPositionX();
            complete = true;
        }
        _plunger->setPositionX(_plunger->getPositionX() + dx);
        _syringeLiquid->setPositionX(_syringeLiquid->getPositionX() + dx);
        if (complete) {
            _step = 6;
            _plunger->endThisTouch(event->touch);
        }
    }
    _lastTouch = location;
    return false;
}

void P004_1::onPushDrumTouchEnded(Node*, QXTouchEvent*) {
    playDogIdleAni();
    endEyeFollow();
    if (_step != 6) {
        playButtonArrowTip(3);
        return;
    }
    Common::sound.play("P00401:015");
    Common::sound.play("Narrator:girl");
    _syringeLiquid->setVisible(false);
    _syringe->runActionFadeOut(0.5f, 0, true, 3, false);
    moveOutItem(_plate, _plate->getPosition(), Vec2(_visibleRect.getMaxX() + 190, _plate->getPositionY()), 0.5f, 0.5f,
                [this] { nextStep(); }, 0);
}

// ---------------------------------------------------------------------------------------------
// Step 6: the bad tooth and the bin

void P004_1::initBadTooth() {
    _toothOut = false;
    _badTooth = _sceneJson->getSubSkeleton("dog_ani_badteeth");
    _badTooth->setTag(0);
    _badTooth->saveCurrentPosition();
    _badTooth->noClickMoveEffect();
    _badTooth->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onBadToothTouchAble(n, e); });
    _badTooth->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onBadToothWillMoveTo(n, e); });
    _badTooth->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onBadToothTouchEnded(n, e); });
    _badTooth->setEnabled(false, true);

    // What the player sees once the tooth is out: a copy above everything, following the tooth.
    QXBase* copy = _badTooth->cloneToNode(_sceneJson, 999, false, true);
    copy->followNode(_badTooth, Vec2::ZERO, true, true);
    _badTooth->setUserRef(copy->nodeInstance());
    copy->nodeInstance()->setVisible(false);

    _trash = _sceneJson->getSubLayer("layer_trash");
    _trash->setPosition(Vec2(_visibleRect.getMinX() + 190, _visibleRect.getMinY() - 200));
    _trash->setTag(0);
    _trash->noClickMoveEffect();
    _trash->setOnClick([this](Node* n, QXTouchEvent* e) { onTrashLayerClicked(n, e); });
    _trashFront = _sceneJson->getSubSprite("trash_front_B");
    _trashFrontOpen = _sceneJson->getSubSprite("trash_front_K");
    _trashFront->setVisible(true);
    _trashFrontOpen->setVisible(false);
}

void P004_1::startBadTeethTips(float delay) {
    stopTagged(_badTooth);
    engine::Action* wobble = _badTooth->runActionDelay(delay, [this] {
        Common::sound.play("P00401:016");
        _badTooth->playAnimation("aniAction", false, 0);
        startBadTeethTips(randomPause());
    });
    if (wobble) wobble->setTag(kFollowTag);
}

void P004_1::stopBadTeethTips() {
    stopTagged(_badTooth);
    _badTooth->stopAllAnimation();
    if (engine::skeleton::TrackEntry* entry = _badTooth->playAnimation("aniAction", false, 0)) {
        _badTooth->seekAnimation(entry, 0);
        _badTooth->pauseAnimation(entry);
    }
}

void P004_1::setLidOpen(bool open) {
    Common::sound.play(open ? "Common:trashOpen" : "Common:trashClose");
    _trash->setTag(open ? 1 : 0);
    _trashFront->setVisible(!open);
    _trashFrontOpen->setVisible(open);
}

bool P004_1::onBadToothTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 6 || _badTooth->getTag() != 0) return false;
    playDogPainAni();
    Common::sound.play("Common:itemGrab");
    stopBadTeethTips();
    setEyeFollowPos(event);
    _badTooth->setTag(1);
    _lastTouch = event->touch->getLocation();
    stopTagged(_badTooth);
    runTagged(_badTooth, engine::EaseSineOut::create(engine::MoveBy::create(0.2f, Vec2(0, -7))));
    if (_trash->getTag() == 0) setLidOpen(true);
    return true;
}

bool P004_1::onBadToothWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    const bool wasOut = _toothOut;
    const Vec2 location = event->touch->getLocation();
    if (!_toothOut) {
        stopTagged(_badTooth);
        float dy = (location.y - _lastTouch.y) * kToothFollowFactor;
        if (dy <= 0) {
            // Only downwards; it comes out at its travel.
            const float limit = _badTooth->getSavedPosition().y - kToothTravel;
            if (_badTooth->getPositionY() + dy <= limit) {
                _toothOut = true;
                dy = limit - _badTooth->getPositionY();
            }
            _badTooth->setPositionY(_badTooth->getPositionY() + dy);
        }
        if (_toothOut) {
            playDogIdleAni();
            Common::sound.play("P00401:017");
            _badTooth->setVisible(false);
            static_cast<Node*>(_badTooth->getUserRef())->setVisible(true);
            runTagged(_badTooth, engine::EaseSineOut::create(engine::MoveBy::create(0.1f, Vec2(0, -20))));
        }
    }
    _lastTouch = location;
    return wasOut;
}

void P004_1::onBadToothTouchEnded(Node*, QXTouchEvent*) {
    endEyeFollow();
    stopTagged(_badTooth);
    playDogIdleAni();
    if (!_toothOut) {
        runTagged(_badTooth, Sequence::create(
                                 engine::EaseSineOut::create(engine::MoveTo::create(0.2f, _badTooth->getSavedPosition())),
                                 CallFunc::create([this] {
                                     _badTooth->setTag(0);
                                     startBadTeethTips(randomPause());
                                 })));
        return;
    }
    // The copy flies into the bin; the tooth itself stays hidden and held.
    engine::RefPtr<Node> clone(static_cast<Node*>(_badTooth->getUserRef()));
    QXBase::convertToQXBase(clone.get())->followNode(nullptr);
    _badTooth->setUserRef(nullptr);
    _badTooth->restoreSavedPosition();
    GameUtils::layerChange(clone.get(), _trash, 0);
    clone->setLocalZOrder(101);
    Node* front = _trash->getChildByName("trash_front");
    front->setLocalZOrder(100);
    _trashBusy = true;
    const float height = calcTrashDropHeight(clone->getPosition(), front->getPosition());
    Node* cloneNode = clone.get();
    QXBase::convertToQXBase(cloneNode)->runActionDelay(0.4f, [cloneNode] { cloneNode->setLocalZOrder(99); });
    clone->runAction(Sequence::create(
        Spawn::create(engine::ScaleTo::create(0.8f, 1.0f), engine::RotateBy::create(0.8f, 360),
                      engine::JumpTo::create(0.8f, front->getPosition(), height, 1)),
        engine::RemoveSelf::create(), CallFunc::create([this] {
            Common::sound.play("Common:trashDrop");
            runActionDelay(0.3f, [this] {
                if (_trash->getTag() == 1) setLidOpen(false);
                Common::sound.play("Narrator:girl");
                _step = 7;
                nextStep();
            });
        })));
}

void P004_1::onTrashLayerClicked(Node*, QXTouchEvent*) {
    if (_trashBusy) return;
    setLidOpen(_trash->getTag() != 1);
}

// ---------------------------------------------------------------------------------------------
// Step 7: the new tooth

void P004_1::initNewToothLayer() {
    _diyFrame = _sceneJson->getSubLayer("layer_diyframe");
    _diyFrame->setPosition(Vec2(681.5f, 440));
    _diyFrame->saveCurrentPosition();
    _diyFrame->setVisible(false);
    _diyFrame->setOpacity(0);
    _choiceItems.clear();
    for (int i = 0; i < kNewToothCount; ++i) {
        QXLayer* item = _sceneJson->getSubLayer(numbered("newTooth%02d", i + 1));
        item->noClickMoveEffect();
        item->setTag(i);
        item->saveCurrentScale();
        item->setOnTouchAble([this](Node* n, QXTouchEvent* e) { return onNewToothTouchAble(n, e); });
        item->setOnWillMoveTo([this](Node* n, QXTouchEvent* e) { return onNewToothWillMoveTo(n, e); });
        item->setOnTouchEnded([this](Node* n, QXTouchEvent* e) { onNewToothTouchEnded(n, e); });
        _choiceItems.push_back(item);
    }
    _newTooth = _sceneJson->getSubSprite("dogNewTeeth");
    _newTooth->setTag(0);
    _newTooth->setVisible(false);
}

bool P004_1::onNewToothTouchAble(Node* node, QXTouchEvent*) {
    if (_step != 7) return false;
    Common::sound.play("Common:itemGrab");
    _newToothPicked = true;
    stopTagged(node);
    runTagged(node, engine::ScaleTo::create(0.1f, QXBase::convertToQXBase(node)->getSavedScale() * 1.1f));
    return true;
}

bool P004_1::onNewToothWillMoveTo(Node*, QXTouchEvent* event) {
    if (event->isDragOut(30, 50, 10)) {
        _newToothPicked = false;
        event->owner->endThisTouch(event->touch);
    }
    return false;
}

void P004_1::onNewToothTouchEnded(Node* node, QXTouchEvent*) {
    stopTagged(node);
    runTagged(node, engine::ScaleTo::create(0.1f, QXBase::convertToQXBase(node)->getSavedScale()));
    if (!_newToothPicked) return;
    const int number = node->getTag() + 1;
    _newTooth->setVisible(true);
    _newTooth->setTag(number);
    _newTooth->loadSpriteTexture(numbered("game/p004_dog_game01/teeth/dog_newteeth_%02d.png", number), false, true);
    // Every item goes with the frame, so a second pick during its fade finds nothing to take.
    _diyFrame->setEnabled(false, true);
    Common::sound.play("Common:close");
    fadeOutItem(_diyFrame, 0, 0.5f, [this] {
        _step = 8;
        praise();
        _animalSkeleton->removeBindNode(_pustules);
        _pustules->runAction(Sequence::create(engine::FadeOut::create(0.5f), DelayTime::create(0.5f),
                                              CallFunc::create([this] { nextStep(); })));
    }, 0);
}
