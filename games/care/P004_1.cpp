/*
 * Runs the treatment of the dog's teeth as a chain of steps from 0 to 8, with _step deciding which
 * tool may be grabbed. initTools prepares the tools of every step before play starts; runStep then
 * opens a step, and the handler or callback that ends it moves _step on and leads into the next.
 * Germs, syringe, plunger and bad tooth react to touch events, while brush and water pick work per
 * frame through updateStep between grab and release. User references tie pairs together: germ and
 * stretch, black tooth and copy, cleaning tool and touch, bad tooth and copy. The dog's reactions
 * are chained by complete listeners that tell animations apart by track number.
 */
#include "games/care/P004_1.h"

#include <utility>
#include <cmath>
#include <numeric>

#include "bridge/ui/QXUtils.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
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

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {

// Constructed during static initialisation, so the game number, the creator and the preloader are
// handed over without a call from this file.
PLoader s_sceneLoader(P004_1::kInfo.gameNumber, &P004_1::createSceneNode, &P004_1::asyncLoadSceneResource);

// Track numbers of the dog's animations.
constexpr int kIdleTrack = 0;
// One-shot animations run here, so a complete listener can tell their end from the looping idle on
// kIdleTrack.
constexpr int kActionTrack = 1;
constexpr int kHappyTrack = 2;
// The mouth opening has a track of its own, which is how step 0 recognises that it has ended.
constexpr int kMouthOpenTrack = 3;

// Action tag of moves and scales that follow the finger (and of the tooth's wobble delay).
constexpr int kFollowTag = TreatmentScene::kFollowActionTag;

// Measured in any direction from the saved position: an offset of (30, 40) has length 50 and
// already counts as pulled off.
constexpr float kGermPullDistance = 50;
constexpr float kPlungerTravel = 110;
constexpr float kToothTravel = 20;
// The tooth resists: 100 units of finger move it 30, so the travel of 20 takes up to about 67
// units, less whatever the tug at the grab has already given.
constexpr float kToothFollowFactor = 0.3f;
constexpr uint8_t kPlaqueCleanOpacity = 102;
constexpr float kBlackCleanScale = 0.2f;
// Share of the starting dirt or blackness at which brushing or rinsing counts as done, so the
// player need not hunt for the last traces.
constexpr float kDoneShare = 0.1f;
constexpr float kBubbleInterval = 0.1f;
constexpr float kDegreesPerRadian = 57.29578f;

// A null parent gives null, so the result of one lookup can be passed straight into the next.
template <class T>
T* childNamed(Node* parent, const std::string& name) {
    return parent ? parent->getChildByName<T*>(name) : nullptr;
}

// World position of a node's anchor.
Vec2 inParentOf(Node* node, const Vec2& world) {
    // Turns a world point into the space setPosition uses for this node. A node without a parent
    // gets the point back unchanged.
    Node* parent = node->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

// Ends the finger-following action but leaves the node's other actions running, which
// stopAllActions would not.
void stopTagged(Node* node) { node->stopActionByTag(kFollowTag); }

// The shared tag is what lets a later stopTagged find this action and replace it.
void runTagged(Node* node, engine::Action* action) {
    action->setTag(kFollowTag);
    node->runAction(action);
}

}  // namespace

// The nodes that make up the open mouth. initVirus hides them and setMousevisible switches them
// together, so a new mouth part that must vanish with the closed mouth belongs in this list.
const std::vector<std::string>& P004_1::mouthesName() {
    static const std::vector<std::string> names = {
        "lian2",     "dog_mouse_sneeze_04", "dog_mouse_sneeze_04Bg", "dog_teeth",        "layer_teeth_black",
        "layer_teeth_dirty", "dog_teeth_gum_front", "dog_beard", "body_nose", "dog_ani_badteeth",
        "virusClipLayer"};
    return names;
}

// Until the tooth is binned it holds its copy as user reference while the copy follows it, so the
// pair is released here for a scene dropped before that point.
P004_1::~P004_1() {
    releaseHeldCopy(_badTooth);
}

// ---------------------------------------------------------------------------------------------
// Creation (the frame has loaded the layout, set the dog idling and parked the tray)

void P004_1::initTools() {
    // Tools of later steps are prepared now because earlier steps depend on them: setUpPlaque in
    // step 0 already reads the black teeth that initWash draws.
    initVirus();
    initBrush();
    initWash();
    initWorkDrum();
    initBadTooth();
    initNewToothLayer();
    if (Node* sparkle = findNode("particle_mouse")) sparkle->setVisible(false);
}

// Besides the germs, this prepares what the start of the game needs: the hidden mouth nodes, the
// dog's return to idling, the pustules and the tappable cheek.
void P004_1::initVirus() {
    _germsRemoved = 0;
    _germPulled = false;
    _germs.clear();
    for (int i = 0; i < kGermCount; ++i) {
        QXLayer* layer = findLayer(numbered("virus%02d", i + 1));
        auto* germ = childNamed<QXSkeletonAnimation>(layer, "ske");
        // The index from 0 serves twice later: addVirusAddtion adds 1 to it for the stretch's
        // picture and root node, and onVirusTouchEnded picks the spring direction by it.
        layer->setTag(i);
        // The saved position is both the point the pull is measured from and the point a released
        // germ springs back to.
        prepareTool(layer, kSavePosition, false);
        bindTriad(layer, &P004_1::onVirusTouchAble, &P004_1::onVirusWillMoveTo, &P004_1::onVirusTouchEnded);
        // The first frame of the arrival, held until the germs show.
        if (engine::skeleton::TrackEntry* entry = germ->playAnimation("aniCome", false, 0)) {
            germ->seekAnimation(entry, 0);
            germ->pauseAnimation(entry);
        }
        _germs.push_back(germ);
    }

    _mouthNodes.clear();
    for (const std::string& name : mouthesName()) {
        Node* node = findNode(name);
        node->setVisible(false);
        _mouthNodes.push_back(node);
    }

    // The frame found the dog and set it idling.
    _animalSkeleton->setCompleteListener([this](int track, int) {
        // Each sigh stops all animations and plays on the action track, so the idle has to be
        // started again when it ends. Step 0 later sets its own listener in place of this one.
        if (track == kActionTrack) _animalSkeleton->playAnimation("aniSadidle", true, kIdleTrack);
    });

    _pustules = findSprite("pustules");
    // Bound to a bone so that the picture moves with the dog's animation; chooseItem takes it off
    // again before fading it out.
    _animalSkeleton->bindNodeToBone(_pustules, "hongzhong", Vec2::ZERO, false, 0, false, 1);

    _faceArea = findLayer("dogFaceArea");
    _faceArea->noClickMoveEffect();
    _faceArea->setOnClick([this](Node* n, QXTouchEvent* e) { onPustulesClicked(n, e); });

    _tipsSkeleton = _sceneJson->getSubSkeleton("ani_tips");
}

// ---------------------------------------------------------------------------------------------
// Stage hooks

void P004_1::onEnter() { TreatmentScene::onEnter(); }
void P004_1::onExit() { TreatmentScene::onExit(); }
void P004_1::onSnapshotBefore() { TreatmentScene::onSnapshotBefore(); }
void P004_1::onSnapshotAfter() { TreatmentScene::onSnapshotAfter(); }

void P004_1::startFirstStep() {
    // No step yet: the dog sighs and the hint points at the cheek until the player taps it.
    _tipsSkeleton->setCompleteListener([this](int track, int) {
        // The hint repeats itself: each time it ends on track 0, a second passes and it is played
        // again, which brings control back here.
        if (track != 0) return;
        runActionDelay(1.0f, [this] {
            // Tested after the delay, because the cheek may have been tapped in the meantime;
            // returning here ends the repetition.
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
    // Scales a 31-bit random number to 0 .. 2 and adds 3, giving 3 to 5 seconds: 1073741824, half
    // the range, gives 4.
    return 3 + 2 * static_cast<float>(engine::Random::next31()) / 2147483648.0f;
}

// Plays one sigh after the delay and then schedules the next through itself with a random pause.
// The chain ends when _step leaves 0 or when runStep stops the skeleton's actions.
void P004_1::playAniDogSadAction(float delay) {
    if (_step != 0) return;
    // Drops a sigh still waiting, so that two chains cannot run side by side.
    _animalSkeleton->stopAllActions();
    _animalSkeleton->runActionDelay(delay, [this] {
        _animalSkeleton->stopAllAnimation();
        Common::sound.play("Dog:dog_01");
        _animalSkeleton->playAnimation("aniSadaction", false, kActionTrack);
        playAniDogSadAction(randomPause());
    });
}

// May be called every frame, as rinseTeeth does: _isInPain lets just the first call start the
// animation. The cycle is repeated by the listener instead of a loop flag, so playDogIdleAni can
// let the current cycle finish by exchanging the listener.
void P004_1::playDogPainAni() {
    if (_isInPain) return;
    _isInPain = true;
    _animalSkeleton->stopAllAnimation();
    _animalSkeleton->playAnimation("aniFacepain", false, kActionTrack);
    _animalSkeleton->setCompleteListener([this](int track, int) {
        if (track == kActionTrack) _animalSkeleton->playAnimation("aniFacepain", false, kActionTrack);
    });
}

// Does nothing unless the dog is in pain. Otherwise it swaps the listener: when the pain cycle
// ends, the open-mouth idle starts on the same track, and its own end starts it again.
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

// Blanks the plaque slots of the skeleton that do not belong to a drawn black tooth.
// kBlackToothPlaque turns a black tooth's index into its plaque number; those numbers start at 1,
// so `kept` has one element more than there are plaques and element 0 goes unused. _blackIndices
// must already be filled by initWash.
void P004_1::setUpPlaque() {
    std::vector<bool> kept(kPlaqueCount + 1, false);
    for (int k : _blackIndices) kept[kBlackToothPlaque[k]] = true;
    for (int j = 1; j <= kPlaqueCount; ++j) {
        if (!kept[j]) _animalSkeleton->setSlotTexture(numbered("plaque%02d", j), "base/none.png", "RGBA8888", false);
    }
}

// ---------------------------------------------------------------------------------------------
// The step machine

void P004_1::runStep(int step) {
    switch (step) {
    case 0: {
        // Cancels the next sigh, which would otherwise stop the mouth animation in the middle of
        // the opening.
        _animalSkeleton->stopAllActions();
        // Raised at once and not at the end of the opening: it makes the cheek ignore further taps
        // and ends the sigh and hint chains, which both test for step 0. The nextStep call after
        // the opening then runs step 1.
        _step = 1;
        auto* background = findLayer("layer_bg");
        layerZoomAndMove(background, findNode("nodePlay"), 0.5f, 0, [this] {
            _animalSkeleton->stopAllAnimation();
            _animalSkeleton->playAnimation("aniMouseopen", false, kMouthOpenTrack);
            Common::sound.play("Dog:dog_02");
            _animalSkeleton->runActionDelay(0.2f, [this] { setUpPlaque(); });
            _animalSkeleton->setCompleteListener([this](int track, int) {
                // The looping idle started below completes too, on its own track. Without this
                // test, each of its rounds would call nextStep again.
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
        bringToolOnPlate(_brush);
        break;
    case 3:
        bringToolOnPlate(_waterPick);  // its probe is in its "layer_item"
        break;
    case 4:
        bringToolOnPlate(_syringe);
        break;
    case 5:
        // No tool comes from the tray here, as the syringe is already in the mouth; the arrow just
        // points the player to the plunger.
        playButtonArrowTip(3);
        break;
    case 6:
        _trash->setVisible(true);
        trashIn([this] {
            // The tooth accepts touches once the bin has arrived, so it cannot be pulled out with
            // nowhere to throw it.
            _badTooth->setEnabled(true, true);
            startBadTeethTips(0);
        });
        break;
    case 7:
        // The bin leaves at once, then the nine teeth fade in.
        moveOutItem(_trash, _trash->getPosition(), Vec2(_trash->getPositionX(), _visibleRect.getMinY() - kTrashOutOffset),
                    0, kMoveDuration, [this] {
                        // Disabled for the length of the fade and enabled by its callback, so that
                        // no tooth can be picked from a half-visible frame.
                        _diyFrame->setEnabled(false, true);
                        Common::sound.play("Common:popup");
                        fadeInItem(_diyFrame, 0.3f, 0.5f, [this] { _diyFrame->setEnabled(true, true); }, 0);
                    }, 0);
        break;
    case 8:
        // The happy end: the mouth closes on the chosen tooth.
        setMousevisible(false);
        _newTooth->setVisible(false);
        // From here the skeleton's skin shows the chosen tooth in place of the sprite. The tag
        // holds its number from 1: picking the third item set tag 3, which selects "newteeth03".
        _animalSkeleton->setSkin(numbered("newteeth%02d", _newTooth->getTag()));
        _animalSkeleton->stopAllAnimation();
        _animalSkeleton->playAnimation("aniMouseclose", false, kActionTrack);
        Common::sound.play("Dog:dog_04");
        _animalSkeleton->setCompleteListener([this](int track, int) {
            // The ending is a chain over three tracks: the closing starts the happy animation,
            // whose end starts the looping one and the timer for the popup. The loop runs on the
            // idle track, which matches neither branch, so popFinish is scheduled once.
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
        // Queued behind the arrival, so the idle loop takes over when the arrival has played out.
        germ->addAnimation("aniIdle", true, 0, 0);
        // One sound serves the whole group; the test keeps the germs after the first from starting
        // it again.
        if (!Common::sound.isPlaying("P00401:004")) Common::sound.play("P00401:004");
    }
}

Vec2 P004_1::touchInParent(Node* node, engine::Touch* touch) { return inParentOf(node, touch->getLocation()); }

bool P004_1::onVirusTouchAble(Node* node, QXTouchEvent* event) {
    if (_step != 1) return false;
    auto* germ = childNamed<QXSkeletonAnimation>(node, "ske");
    // The user reference is the stretch. It is set while the germ is held, while it springs back
    // and after it has burst, and a grab is refused in each of these cases.
    if (!germ || germ->getUserRef()) return false;
    Common::sound.play("P00401:003");
    setEyeFollowPos(event);
    _germPulled = false;
    // Keeps the germ from jumping to the finger: with the layer at (100, 50) and the touch at (90,
    // 45) the offset is (10, 5), and it is added to each later touch position.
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
        // Set before the touch is ended, because onVirusTouchEnded reads it to choose between
        // bursting and springing back.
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
            // Bursts can overlap, so after the fourth pull whichever burst ends first moves the
            // game on. Setting _step to 2 makes the bursts that end later fail this test.
            if (_germsRemoved > 3 && _step == 1) {
                praise("particle_mouse");
                _step = 2;
                nextStep();
            }
        });
        // The stretch snaps back from the germ; the skeleton keeps it, so a burst germ cannot be
        // grabbed again.
        if (stretch) {
            // The anchor moves from the gum end to the germ end, and the position with it, so the
            // stretch stays where it was drawn but then shrinks towards the germ.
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
    // The three moves add up to the saved position: with d = -20 the germ goes to 20 below, then
    // 30 up to 10 above, then 10 down to rest.
    const float d = (tag == 0 || tag == 3) ? -20.0f : 20.0f;
    const Vec2 saved = QXBase::convertToQXBase(node)->getSavedPosition();
    // Captured by the callback below, so the germ outlives the sequence that still needs it.
    engine::RefPtr<QXSkeletonAnimation> keep(germ);
    node->runAction(Sequence::create(
        {engine::EaseInOut::create(engine::MoveTo::create(0.069f, saved + Vec2(0, d)), 1),
         engine::EaseInOut::create(engine::MoveBy::create(0.048f, Vec2(0, -1.5f * d)), 1),
         engine::EaseInOut::create(engine::MoveBy::create(0.033f, Vec2(0, 0.5f * d)), 1), CallFunc::create([keep] {
             if (auto* sprite = dynamic_cast<Node*>(keep->getUserRef())) sprite->removeFromParentAndCleanup(true);
             // Clearing the reference makes the germ grabbable again, which is why it waits until
             // the spring has come to rest.
             keep->setUserRef(nullptr);
         })}));
    if (stretch) {
        stretch->runAction(engine::ScaleTo::create(0.069f, stretch->getSavedScaleX(), stretch->getSavedScaleY()));
    }
}

// Draws the stretch between gum and germ. The first call of a grab creates it at the root node and
// stores it as the germ's user reference; this and each later call then turn it and scale its
// height to reach the germ.
void P004_1::addVirusAddtion(QXSkeletonAnimation* germ) {
    Node* layer = germ->getParent();
    const int tag = layer->getTag();
    auto* stretch = dynamic_cast<QXSprite*>(germ->getUserRef());
    // Both ends in the stretch's parent space: the germ may sit under another parent.
    auto toGerm = [&] { return inParentOf(stretch, worldOf(layer)) - stretch->getPosition(); };
    const auto lengthScale = [&](const Vec2& v) {
        // A picture of height 0 would divide by zero and gets scale 0 instead. Otherwise a
        // distance of 60 with a picture 40 high gives 1.5.
        const float height = stretch->getContentSize().height;
        return height > 0 ? v.length() / height : 0.0f;
    };
    if (!stretch) {
        stretch = QXSprite::create(numbered("game/p004_dog_game01/virus%02d_color.png", tag + 1), true);
        if (!stretch) return;
        Node* root = findNode(numbered("virus%02d_add", tag + 1));
        stretch->setAnchorPoint(Vec2(0.5f, 0));
        stretch->setPosition(root->getPosition());
        root->getParent()->addChild(stretch, root->getLocalZOrder());
        stretch->setScaleY(lengthScale(toGerm()));
        // The length at the moment of the grab is kept as the resting length, to which
        // onVirusTouchEnded shrinks the stretch when the germ is let go.
        stretch->saveCurrentScale();
        germ->setUserRef(stretch);
    }
    // Its up axis points from the gum to the germ.
    const Vec2 v = toGerm();
    // With x passed first, atan2 measures from the up axis towards positive x: (0, 5) gives 0
    // degrees and (10, 10) gives 45.
    stretch->setRotation(std::atan2(v.x, v.y) * kDegreesPerRadian);
    stretch->setScaleY(lengthScale(v));
}

// ---------------------------------------------------------------------------------------------
// Step 2 and 3: brush and water pick

void P004_1::initBrush() {
    _isInPain = false;
    _dirtCleaned = 0;
    _bubbleTime = 0;
    _brush = findLayer("layer_toothbrush");
    prepareTool(_brush, kSavePosition | kSaveZOrder, true);
    bindTriad(_brush, &P004_1::onBrushTouchAble, &P004_1::onBrushWillMoveTo, &P004_1::onBrushTouchEnded);
    auto* item = childNamed<QXLayer>(_brush, "layer_item");
    // Grabbing turns and enlarges this inner layer, so its resting rotation and scale are stored
    // for the way back to the tray.
    item->saveCurrentRotation();
    item->saveCurrentScale();

    _dirtSprites.clear();
    _dirtAreas.clear();
    Node* areas = findNode("layer_teeth_dirty_Area");
    for (int i = 1; i <= kPlaqueCount; ++i) {
        QXSprite* dirt = findSprite(numbered("dog_teeth_dirty%02d", i));
        // Tag 0 means dirty, 1 cleaned. brushTeeth skips cleaned spots and leaves them out of the
        // remaining sum.
        dirt->setTag(0);
        _dirtSprites.push_back(dirt);
        // Kept in step with _dirtSprites: brushTeeth uses one index for the touch area and the
        // spot it cleans.
        _dirtAreas.push_back(childNamed<QXLayer>(areas, numbered("%02d", i)));
    }
}

void P004_1::initWash() {
    _blackCleaned = 0;
    _waterPick = findLayer("layer_waterpick");
    prepareTool(_waterPick, kSavePosition | kSaveZOrder, true);
    bindTriad(_waterPick, &P004_1::onWashTouchAble, &P004_1::onWashWillMoveTo, &P004_1::onWashTouchEnded);
    childNamed<QXLayer>(_waterPick, "layer_item")->saveCurrentRotation();

    _isRinsing = false;
    _blackTeethLayer = findLayer("blackTeethLayer");
    _blackParticle = _sceneJson->getSubParticle("blackParticle");
    _blackParticle->setVisible(false);
    // Kept still and hidden until rinseTeeth restarts it at the first contact with a black tooth.
    _blackParticle->stopSystem();

    // 4 or 5 distinct black teeth of the 19.
    _blackIndices.clear();
    _blackAreas.clear();
    _blackTeeth.clear();
    std::vector<int> numbers(kBlackToothCount);
    std::iota(numbers.begin(), numbers.end(), 0);
    // A Fisher-Yates shuffle: position i swaps with one of 0 .. i, so the list stays a permutation
    // and its first `count` numbers are distinct.
    for (int i = 1; i < kBlackToothCount; ++i) {
        std::swap(numbers[i], numbers[engine::Random::next31() % (i + 1)]);
    }
    const int count = QXUtils::randomInt(2) + 4;
    _blackIndices.assign(numbers.begin(), numbers.begin() + count);

    // Hides the original pictures, the drawn ones included. Those stay hidden and carry the
    // cleaned flag in their tag, while a copy is what the player sees.
    for (int k = 1; k <= kBlackToothCount; ++k) findNode(numbered("dog_teeth_black%02d", k))->setVisible(false);
    Node* areas = findNode("layer_teeth_black_Area");
    for (int k : _blackIndices) {
        QXSprite* tooth = findSprite(numbered("dog_teeth_black%02d", k + 1));
        tooth->setTag(0);
        // The visible copy carries the blackness left as its scale.
        QXBase* copy = tooth->cloneToNode(tooth->getParent(), tooth->getLocalZOrder(), false, true);
        Node* clone = copy->nodeInstance();
        clone->setPosition(tooth->getPosition());
        clone->setVisible(true);
        // rinseTeeth and finishWash cast this reference without a null test, so it must stay set
        // for as long as the tooth is in _blackTeeth.
        tooth->setUserRef(clone);
        _blackTeeth.push_back(tooth);
        _blackAreas.push_back(childNamed<QXLayer>(areas, numbered("%02d", k + 1)));
    }
}

bool P004_1::onBrushTouchAble(Node*, QXTouchEvent* event) {
    return grabCleaner(_brush, 2, event, 1.2f, "toothbrush");
}

// Shared grab of brush and water pick: checks the step, marks the tool as taken, starts the
// per-frame work and sets the inner layer upright with its animation running.
bool P004_1::grabCleaner(QXLayer* tool, int step, QXTouchEvent* event, float scaleFactor, const char* skeleton) {
    // The reference stays set while the tool is held and while it returns, so neither a second
    // finger nor a quick new grab can take it.
    if (_step != step || tool->getUserRef()) return false;
    // The touch holds the tool until it is back on the tray.
    tool->setUserRef(event->touch);
    // Contact is tested per frame and not per move, so a tool held still on a tooth goes on
    // cleaning. The touch-ended handlers stop the updates again.
    scheduleUpdate();
    auto* item = childNamed<QXLayer>(tool, "layer_item");
    grabTool(tool, event, kHeldZOrder, scaleFactor, item);
    item->runAction(engine::RotateTo::create(0.1f, 0));
    childNamed<QXSkeletonAnimation>(item, skeleton)->playAnimation("aniAction", true, 0);
    return true;
}

bool P004_1::onBrushWillMoveTo(Node*, QXTouchEvent* event) { return followFinger(_brush, event); }

void P004_1::onBrushTouchEnded(Node*, QXTouchEvent*) {
    unscheduleUpdate();
    endEyeFollow();
    auto* item = childNamed<QXLayer>(_brush, "layer_item");
    childNamed<QXSkeletonAnimation>(item, "toothbrush")->stopAllAnimation();
    Common::sound.stop("P00401:011");
    Common::sound.stop("P00401:011_1");
    // The step ends when the finger lifts, not at the moment the teeth are clean. brushTeeth sets
    // the count to the full number once little enough dirt is left.
    if (_dirtCleaned > kPlaqueCount - 1) {
        finishBrush();
        return;
    }
    // Clearing the reference when the brush has arrived permits the next grab. The inner layer's
    // actions are stopped before restoring, since after a very short touch the turn begun by the
    // grab could still be running and would undo the restored rotation.
    returnTool(_brush, kSavePosition | kSaveZOrder, [this] { _brush->setUserRef(nullptr); }, [item] {
        item->stopAllActions();
        item->restoreSavedRotation();
        item->restoreSavedScale();
    });
}

bool P004_1::onWashTouchAble(Node*, QXTouchEvent* event) {
    return grabCleaner(_waterPick, 3, event, 0, "waterpick");  // the pick is not enlarged
}

bool P004_1::onWashWillMoveTo(Node*, QXTouchEvent* event) { return followFinger(_waterPick, event); }

void P004_1::onWashTouchEnded(Node*, QXTouchEvent*) {
    unscheduleUpdate();
    // With updates stopped, rinseTeeth can no longer notice that contact is lost, so the pain and
    // the particles are ended here.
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
    returnTool(_waterPick, kSavePosition | kSaveZOrder, [this] { _waterPick->setUserRef(nullptr); }, [item] {
        item->stopAllActions();
        item->restoreSavedRotation();
    });
}

void P004_1::updateStep(float dt) {
    if (_step == 2) brushTeeth(dt);
    else if (_step == 3) rinseTeeth(dt);
}

void P004_1::brushTeeth(float dt) {
    bool scrubbing = false;
    for (int i = 0; i < kPlaqueCount; ++i) {
        if (!GameUtils::isNodeIntersectOtherNode(_touchNode, _dirtAreas[i], engine::Size(1, 1), engine::Size(1, 1))) {
            continue;
        }
        // Set for cleaned teeth as well, so bubbles and the scrubbing sound go on wherever the
        // brush touches a tooth.
        scrubbing = true;
        // The timer advances once per touched area, not once per frame, so a brush over two teeth
        // makes bubbles twice as fast.
        const float t = _bubbleTime + dt;
        if (t >= kBubbleInterval) {
            // The remainder is carried over to keep the average rate: 0.09 plus a frame of 0.017
            // makes 0.107, which gives a bubble and leaves 0.007.
            _bubbleTime = t - kBubbleInterval;
            makeBubble(_dirtSprites[i]->getParent());
        } else {
            _bubbleTime = t;
        }
        QXSprite* dirt = _dirtSprites[i];
        if (dirt->getTag() != 0) continue;
        // A spot loses 255 a second, and storing it as a whole number cuts the fraction. At 60
        // frames a second the 4.25 per frame becomes 5: 255, 250, 245 and so on, so a full spot is
        // clean in the 31st frame of contact.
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
        // Two sounds overlap: one runs for as long as the brush is held, the other just while it
        // touches a tooth.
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
    // Compares the opacity left on uncleaned spots with that of a fully dirty set; at a tenth or
    // less the brushing counts as finished.
    if (left / (kPlaqueCount * 255.0f) <= kDoneShare) {
        if (_dirtCleaned <= kPlaqueCount - 1) praise("particle_mouse");
        // Raising the count to the full number keeps later frames from praising again and tells
        // onBrushTouchEnded to finish the step.
        _dirtCleaned = kPlaqueCount;
    }
}

void P004_1::makeBubble(Node* parent) {
    QXSprite* bubble = QXSprite::create("game/p004_dog_game01/toothbrush_bubble.png", true);
    if (!bubble) return;
    bubble->setScale(0.8f);
    bubble->setRotation(360 * static_cast<float>(engine::Random::nextDouble()));
    // Placed at the tool's touch point, shifted at random so that bubbles made in a row do not lie
    // on top of each other.
    bubble->setPosition(parent->convertToNodeSpace(worldOf(_touchNode)) + GameUtils::randomPostion(-10, 10));
    parent->addChild(bubble, 300);
    // Grows and fades to half for half a second, shrinks to nothing for another half, then removes
    // itself, so no list of bubbles has to be kept.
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
        // Unlike the brush, the pick takes no notice of cleaned teeth: over them the water
        // particles stop and the dog calms down.
        if (tooth->getTag() != 0 ||
            !GameUtils::isNodeIntersectOtherNode(_touchNode, _blackAreas[i], engine::Size(1, 1), engine::Size(1, 1))) {
            continue;
        }
        rinsing = true;
        auto* clone = static_cast<Node*>(tooth->getUserRef());
        // Blackness is the copy's scale and shrinks by 0.5 a second, so a copy starting at 1
        // reaches 0.2 after about 1.6 seconds of contact.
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
    // With five black teeth the limit is a total scale of 0.5: four clean ones and a fifth at 0.5
    // are enough. With four teeth it is 0.4. The test on count avoids a division by zero.
    if (count > 0 && left / static_cast<float>(count) <= kDoneShare) {
        if (!wasDone) praise("particle_mouse");
        _blackCleaned = count;
    }

    if (rinsing) {
        // The particle layer is moved to the pick's touch point in every frame of contact.
        _blackTeethLayer->setPosition(inParentOf(_blackTeethLayer, worldOf(_touchNode)));
        // resetSystem restarts the particles, so the flag limits it to the frame in which contact
        // begins.
        if (!_isRinsing) {
            _isRinsing = true;
            _blackParticle->setVisible(true);
            _blackParticle->resetSystem();
        }
        // The two sounds exclude each other: one is for water that hits no black tooth, the other
        // for water on one.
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
        // Up to a tenth of the dirt may still be there when the step counts as done, so each spot
        // is marked and faded, whatever its state.
        dirt->setTag(1);
        dirt->runAction(engine::FadeOut::create(0.2f));
    }
    if (_step == 2) finishTool(_brush, 3, true);
}

void P004_1::finishWash() {
    unscheduleUpdate();
    for (QXSprite* tooth : _blackTeeth) {
        tooth->setTag(1);
        // Shrinks away copies that the threshold left partly black.
        static_cast<Node*>(tooth->getUserRef())->runAction(engine::ScaleTo::create(0.2f, 0));
    }
    if (_step == 3) finishTool(_waterPick, 4, true);
}

// ---------------------------------------------------------------------------------------------
// Step 4 and 5: syringe and plunger

void P004_1::initWorkDrum() {
    _syringe = findLayer("layer_cylinder");
    prepareTool(_syringe, kSavePosition | kSaveZOrder, true);
    bindTriad(_syringe, &P004_1::onWorkDrumTouchAble, &P004_1::onWorkDrumWillMoveTo, &P004_1::onWorkDrumTouchEnded);
    auto* item = childNamed<QXLayer>(_syringe, "layer_item");
    item->saveCurrentRotation();
    item->saveCurrentScale();

    _plunger = findSprite("cylinder_push");
    // The saved position is the start of the plunger's travel, from which onPushDrumWillMoveTo
    // works out the limit.
    prepareTool(_plunger, kSavePosition, false);
    bindTriad(_plunger, &P004_1::onPushDrumTouchAble, &P004_1::onPushDrumWillMoveTo, &P004_1::onPushDrumTouchEnded);

    _syringeLiquid = findSprite("cylinder_liquid");
    _syringeTip = findSprite("cylinder_tips");
    _syringeTip->setVisible(false);
    // Starts at opacity 0 so that the first grab's fade-in begins from nothing.
    _syringeTip->setOpacity(0);

    Node* arrowAt = findNode("tipArrowBeginPos");
    _tipArrow = TipArrowSprite::create("game/Common/arrowSmall.png", arrowAt->getPosition(), 0, 1.0f);
    arrowAt->getParent()->addChild(_tipArrow, 999);
    _tipArrow->setVisible(false);
    _tipArrow->resetMoveDistance(-100);
    _tipArrow->updateRotation(45);
    _tipArrow->setScale(0.5f);
}

bool P004_1::onWorkDrumTouchAble(Node*, QXTouchEvent* event) {
    if (_step != 4) return false;
    // The needle's glow shows where it goes in.
    stopTagged(_syringeTip);
    _syringeTip->setVisible(true);
    runTagged(_syringeTip, engine::FadeIn::create(0.2f));
    auto* item = childNamed<QXLayer>(_syringe, "layer_item");
    grabTool(_syringe, event, kHeldZOrder, 1.267f, item);
    item->runAction(engine::RotateTo::create(0.1f, 45));
    return true;
}

bool P004_1::onWorkDrumWillMoveTo(Node*, QXTouchEvent* event) { return followFinger(_syringe, event); }

void P004_1::onWorkDrumTouchEnded(Node*, QXTouchEvent* event) {
    endEyeFollow();
    auto* item = childNamed<QXLayer>(_syringe, "layer_item");
    // The finger's position decides, not the needle's: letting go inside the mouth area inserts
    // the syringe, anywhere else sends it back to the tray.
    if (GameUtils::isTouchInsideNode(event->touch, findNode("mouthArea"), engine::Size(1, 1))) {
        stopTagged(_syringeTip);
        runTagged(_syringeTip, engine::FadeOut::create(0.2f));
        // Into the mouth's layer, at the size it had on the tray.
        _syringe->saveCurrentScale();
        GameUtils::layerChange(_syringe, _syringeTip->getParent(), 0);
        _syringe->setLocalZOrder(_syringeTip->getLocalZOrder());
        const float background = findNode("layer_bg")->getScale();
        const float holder = findNode("layer_dog_test")->getScale();
        // The new parent is enlarged by the zoomed background and the dog's layer, so dividing by
        // both cancels them: with scales 2 and 1.25 the syringe gets 0.4, which shows as 1.
        _syringe->setScale(1 / background / holder);
        stopTagged(_syringe);
        // Cannot be grabbed out of its flight into the gum; the last callback enables it again
        // just before step 5.
        _syringe->setEnabled(false, true);
        // Both targets are worked out in the syringe's parent space, so this has to come after
        // layerChange has given it the new parent.
        const Vec2 glow = inParentOf(_syringe, worldOf(_syringeTip));
        const Vec2 inserted = inParentOf(_syringe, worldOf(findNode("cylinderPosNode")));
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
    stopTagged(_syringeTip);
    runTagged(_syringeTip, engine::FadeOut::create(0.2f));
    returnTool(_syringe, kSavePosition | kSaveZOrder, nullptr, [item] {
        item->stopAllActions();
        item->restoreSavedRotation();
        item->restoreSavedScale();
    });
}

void P004_1::playButtonArrowTip(float delay) {
    if (!_tipArrow) return;
    // Ends a hint that is still playing, so a repeated call restarts the arrow with the new delay.
    stopButtonArrowTip();
    _tipArrow->setVisible(true);
    _tipArrow->playTipAni(2, true, delay, 3.0f, 1.0f);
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
        // The last move is cut to end exactly at the limit: from a saved x of 300 the limit is
        // 190, so a plunger at 195 with dx = -12 moves by -5 and is complete.
        if (_plunger->getPositionX() + dx <= limit) {
            dx = limit - _plunger->getPositionX();
            complete = true;
        }
        _plunger->setPositionX(_plunger->getPositionX() + dx);
        // The liquid takes the same shortened distance and so keeps its place relative to the
        // plunger.
        _syringeLiquid->setPositionX(_syringeLiquid->getPositionX() + dx);
        if (complete) {
            // Set before the touch is ended, since onPushDrumTouchEnded tells a finished push from
            // a plunger let go halfway by this number.
            _step = 6;
            _plunger->endThisTouch(event->touch);
        }
    }
    // Updated for moves to the right too, so the plunger answers at once when the finger turns
    // left again.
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
    finishTool(_syringe, 6);
}

// ---------------------------------------------------------------------------------------------
// Step 6: the bad tooth and the bin

void P004_1::initBadTooth() {
    _toothOut = false;
    _badTooth = _sceneJson->getSubSkeleton("dog_ani_badteeth");
    // Tag 0 means the tooth sits in its socket and may be grabbed; 1 means it is held, on its way
    // back or out.
    _badTooth->setTag(0);
    prepareTool(_badTooth, kSavePosition, false);
    bindTriad(_badTooth, &P004_1::onBadToothTouchAble, &P004_1::onBadToothWillMoveTo, &P004_1::onBadToothTouchEnded);
    // Stays untouchable until the bin has come in at step 6.
    _badTooth->setEnabled(false, true);

    // What the player sees once the tooth is out: a copy above everything, following the tooth.
    QXBase* copy = _badTooth->cloneToNode(_sceneJson, 999, false, true);
    copy->followNode(_badTooth, Vec2::ZERO, true, true);
    _badTooth->setUserRef(copy->nodeInstance());
    copy->nodeInstance()->setVisible(false);

    initTrash();
}

// Wobbles after the delay and then schedules itself again every 3 to 5 seconds until stopTagged
// cancels the waiting delay.
void P004_1::startBadTeethTips(float delay) {
    stopTagged(_badTooth);
    engine::Action* wobble = _badTooth->runActionDelay(delay, [this] {
        Common::sound.play("P00401:016");
        _badTooth->playAnimation("aniAction", false, 0);
        startBadTeethTips(randomPause());
    });
    // The delay shares the follow tag, so grabbing the tooth ends the hint with the same call that
    // ends a move.
    if (wobble) wobble->setTag(kFollowTag);
}

void P004_1::stopBadTeethTips() {
    stopTagged(_badTooth);
    _badTooth->stopAllAnimation();
    if (engine::skeleton::TrackEntry* entry = _badTooth->playAnimation("aniAction", false, 0)) {
        // Rewound to the first frame and held there, so a grab during a wobble does not leave the
        // tooth stuck in a half-finished pose.
        _badTooth->seekAnimation(entry, 0);
        _badTooth->pauseAnimation(entry);
    }
}

bool P004_1::onBadToothTouchAble(Node*, QXTouchEvent* event) {
    // The tag refuses a second grab while the tooth is held or still sliding back.
    if (_step != 6 || _badTooth->getTag() != 0) return false;
    playDogPainAni();
    Common::sound.play("Common:itemGrab");
    stopBadTeethTips();
    setEyeFollowPos(event);
    _badTooth->setTag(1);
    _lastTouch = event->touch->getLocation();
    stopTagged(_badTooth);
    // A small tug as an answer to the touch. The first finger move stops it wherever it has got
    // to, and the pull goes on from there.
    runTagged(_badTooth, engine::EaseSineOut::create(engine::MoveBy::create(0.2f, Vec2(0, -7))));
    openTrashLid();
    return true;
}

bool P004_1::onBadToothWillMoveTo(Node*, QXTouchEvent* event) {
    setEyeFollowPos(event);
    // Remembered before the move, so the very move that frees the tooth still returns false and
    // just the following ones return true.
    const bool wasOut = _toothOut;
    const Vec2 location = event->touch->getLocation();
    if (!_toothOut) {
        stopTagged(_badTooth);
        float dy = (location.y - _lastTouch.y) * kToothFollowFactor;
        if (dy <= 0) {
            // Only downwards; it comes out at its travel.
            const float limit = _badTooth->getSavedPosition().y - kToothTravel;
            // From a saved y of 200 the limit is 180. A tooth at 183 with the finger falling 15
            // would move by -4.5, so dy is cut to -3 and the tooth is out.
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
            // The tooth hides and its copy takes over on top of the scene. The hidden tooth goes
            // on being moved and the copy follows it.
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
        // Back in its socket; the wobble hint comes again (its delay takes the tag-1 slot).
        _badTooth->runAction(Sequence::create(
            engine::EaseSineOut::create(engine::MoveTo::create(0.2f, _badTooth->getSavedPosition())),
            CallFunc::create([this] {
                // Grabbable again only after landing, so a new pull starts from the saved
                // position.
                _badTooth->setTag(0);
                startBadTeethTips(randomPause());
            })));
        return;
    }
    // The copy flies into the bin; the tooth itself stays hidden and held.
    auto* clone = static_cast<Node*>(_badTooth->getUserRef());
    // The copy must stop following before the tooth is put back in place, or it would jump to the
    // socket with it.
    QXBase::convertToQXBase(clone)->followNode(nullptr);
    // Holds the copy while the tooth gives up its own reference to it, until throwToTrash has
    // taken it over.
    engine::RefPtr<Node> keep(clone);
    _badTooth->setUserRef(nullptr);
    _badTooth->restoreSavedPosition();
    throwToTrash(clone, [this] {
        runActionDelay(kTrashCloseDelay, [this] {
            Common::sound.play("Narrator:girl");
            _step = 7;
            nextStep();
        });
    }, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Step 7: the new tooth

void P004_1::initNewToothLayer() {
    initChoiceFrame(
        "newTooth%02d", [this](Node* n, QXTouchEvent* e) { return onNewToothTouchAble(n, e); },
        [this](Node* n, QXTouchEvent* e) { return onNewToothWillMoveTo(n, e); },
        [this](Node* n, QXTouchEvent* e) { onNewToothTouchEnded(n, e); }, nullptr, "", nullptr);
    _newTooth = findSprite("dogNewTeeth");
    // Tag 0 stands for no choice yet; chooseItem stores the number of the picked tooth here.
    _newTooth->setTag(0);
    _newTooth->setVisible(false);
}

bool P004_1::onNewToothTouchAble(Node* node, QXTouchEvent* event) {
    return choiceItemTouchAble(node, event, _step == 7);
}

bool P004_1::onNewToothWillMoveTo(Node* node, QXTouchEvent* event) { return choiceItemWillMoveTo(node, event); }

void P004_1::onNewToothTouchEnded(Node* node, QXTouchEvent* event) { choiceItemTouchEnded(node, event); }

void P004_1::chooseItem(int index) {
    // Items count from 0 but pictures and skins from 1: index 0 loads "dog_newteeth_01.png". The
    // number is kept in the tag because runStep needs it for the skin in step 8.
    const int number = index + 1;
    _newTooth->setVisible(true);
    _newTooth->setTag(number);
    _newTooth->loadSpriteTexture(numbered("game/p004_dog_game01/teeth/dog_newteeth_%02d.png", number), false, true);
    // Every item goes with the frame, so a second pick during its fade finds nothing to take.
    _diyFrame->setEnabled(false, true);
    Common::sound.play("Common:close");
    fadeOutItem(_diyFrame, 0, 0.5f, [this] {
        // Step 8 begins after the frame has faded. The pustules then take half a second to fade
        // and half a second of pause before nextStep closes the mouth.
        _step = 8;
        praise("particle_mouse");
        // Unbound first, so the fade runs on a picture the skeleton no longer moves.
        _animalSkeleton->removeBindNode(_pustules);
        _pustules->runAction(Sequence::create(engine::FadeOut::create(0.5f), DelayTime::create(0.5f),
                                              CallFunc::create([this] { nextStep(); })));
    }, 0);
}
