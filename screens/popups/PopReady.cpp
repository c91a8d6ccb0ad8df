/*
 * Shows one patient's story and holds back the choice until the buttons have flown in. init builds
 * the clipped window and saves the resting places of the button layers before its first
 * updateData, which loads a story and lifts those layers out of place. show then replaces the
 * still frame with the playing story and brings the layers back through flyIn. _buttonsEnabled
 * gates close, while _storyPlayedOnce gates a replay by tapping.
 */
#include "screens/popups/PopReady.h"

#include "engine/base/Log.h"
#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/skeleton/AnimationState.h"
#include "foundation/Common.h"
#include "foundation/GameUtils.h"
#include "foundation/TZClippingNode.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSprite.h"

using namespace engine;

namespace {

const std::vector<const char*> kButtonNames = {"go", "out", "close"};
// Distance in y from which each layer flies in; updateData adds it to the saved resting position.
constexpr float kGoRise = 170;
constexpr float kOutRise = 140;

}  // namespace

PopReady* PopReady::create(int game) { return createObject<PopReady>(game); }

// Odd games are an animal's first and even games its second: game 3 gives p00201 and game 4 gives
// p00202.
std::string PopReady::storyFile(int game) {
    const int animal = (game + 1) / 2;
    return stringFormat("game/skeleton/p022_ready/p%03d%02d", animal, game % 2 == 1 ? 1 : 2);
}

bool PopReady::init(int game) {
    if (!initLayerJson(kLayout)) return false;
    _storyPlayedOnce = false;
    swallowWholeWindow();
    QXLayerJson* layout = _layout.get();

    // The story window: the design width, centred in the window, clipped and framed.
    const Size window = Director::getInstance()->getWinSize();
    _storySize = Size(1363, 768);
    _storyRect = Rect((window.width - _storySize.width) * 0.5f, 0, _storySize.width, _storySize.height);
    QXLayer* story = layout->getSubLayer("layerStory");
    if (story && story->getParent()) {
        Node* parent = story->getParent();
        // The story is centred on the window, not on its parent, so the window's middle is
        // converted to the parent's space. In a window 1600 wide the rectangle starts at 118.5 and
        // its middle is 800.
        const Vec2 centre = parent->convertToNodeSpace(Vec2(_storyRect.getMidX(), 0));
        story->setPositionX(centre.x);
        const int z = story->getLocalZOrder();
        _clip = TZClippingNode::create("game/p022_ready/storyClip.png", false);
        // The clip takes over the story's position and z order, so the story moves to the clip's
        // origin; keeping its old position would offset it twice. Without a clip the story stays
        // where it was and the frame uses its position.
        if (_clip) {
            _clip->setPosition(story->getPosition());
            parent->addChild(_clip, z);
            GameUtils::layerChange(story, _clip, 0);
            story->setPosition(Vec2::ZERO);
        }
        if (QXSprite* frame = QXSprite::create("game/p022_ready/top1.png", true)) {
            frame->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            frame->setPosition(_clip ? _clip->getPosition() : story->getPosition());
            frame->setScale(0.99f);
            parent->addChild(frame, z + 1);
        }
    }

    layout->setSubNodeOnClick("go", [this](Node*, QXTouchEvent*) { run(_sureCallback); }, 2, 0, true);
    layout->setSubNodeOnClick("out", [this](Node*, QXTouchEvent*) { run(_cancelCallback); }, 2, 0, true);
    layout->setSubNodeOnClick("close", [this](Node*, QXTouchEvent*) { close(0); }, 2, 0, true);
    // The pulse below reads the saved scale, so it has to be saved first.
    for (const char* name : {"go", "out"})
        if (QXBase* button = layout->getSubBase(name)) button->saveCurrentScale();
    setNodesEnabled(kButtonNames, false);
    if (QXBase* go = layout->getSubBase("go")) {
        // Pulsing relative to the saved scale keeps the size given by the layout: each 2 s round
        // goes to 1.05 times that size and back.
        const float k = go->getSavedScale();
        go->nodeInstance()->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(1.0f, 1.05f * k), ScaleTo::create(1.0f, k))));
    }

    if (!initDialog()) return false;
    _outLayer = layout->getSubLayer("outLayer");
    _goLayer = layout->getSubLayer("goLayer");
    // updateData and flyIn both work from these saved positions, so they are taken before
    // updateData first moves the layers.
    for (QXLayer* layer : {_outLayer, _goLayer})
        if (layer) layer->saveCurrentPosition();
    closeOnOutsideTap();
    updateData(game);
    return true;
}

void PopReady::updateData(int game) {
    _buttonsEnabled = false;
    // A new patient's story has not played yet, whatever the last one did.
    _storyPlayedOnce = false;
    _game = game;
    if (_story) {
        _story->removeFromParentAndCleanup(true);
        _story.reset();
    }
    QXLayer* story = _layout->getSubLayer("layerStory");
    _story.reset(QXSkeletonAnimation::createWithFile(storyFile(game), 1.0f));
    if (_story && story) {
        story->addChild(_story.get());
        // A touch on the story can also reach other nodes, which is why onReadySkeClicked checks
        // for "go" and "out" itself.
        _story->setTouchSwallowsTouches(false);
        _story->noClickMoveEffect();
        _story->setOnClick([this](Node*, QXTouchEvent* event) { onReadySkeClicked(event ? event->touch : nullptr); });
        _story->setCompleteListener([this](int track, int) {
            // The still first frame sits on track 0, so only the story started by show or by a
            // replay counts as played.
            if (track == kStoryTrack) _storyPlayedOnce = true;
        });
        // The first frame shows until the card is up.
        if (skeleton::TrackEntry* entry = _story->playAnimation(kStoryAnimation, false, 0)) {
            entry->setTime(0);
            _story->pauseAnimation(entry);
        }
    }
    const std::pair<QXLayer*, float> layers[] = {{_goLayer, kGoRise}, {_outLayer, kOutRise}};
    for (const auto& [layer, rise] : layers) {
        if (!layer) continue;
        // A flight still running from the last patient would go on moving the layer. Starting from
        // the saved position keeps the rise from adding up over several refills.
        layer->stopActionByTag(kFlyTag);
        layer->restoreSavedPosition(0);
        layer->setPositionY(layer->getPositionY() + rise);
        layer->setVisible(false);
    }
}

void PopReady::show() {
    showUp(kStyle, [this] {
        if (_story) {
            // Removes the paused first frame on track 0 before the story starts on its own track.
            _story->stopAllAnimation();
            _story->playAnimation(kStoryAnimation, false, kStoryTrack);
        }
        playNarration();
        flyIn(_goLayer, 0.1f, nullptr);
        // "out" lands last, at 0.38 + 0.33 = 0.71 s, so its arrival enables all the buttons.
        flyIn(_outLayer, 0.38f, [this] {
            _buttonsEnabled = true;
            setNodesEnabled(kButtonNames, true);
        });
    });
}

void PopReady::flyIn(QXLayer* layer, float delay, Callback arrived) {
    // A missing layer counts as arrived at once, so the buttons are still enabled when the layout
    // has no "outLayer".
    if (!layer) {
        run(arrived);
        return;
    }
    Action* fly = layer->runAction(Sequence::create(
        DelayTime::create(delay), Show::create(),
        EaseBackOut::create(MoveTo::create(0.33f, layer->getSavedPosition())),
        CallFunc::create([arrived = std::move(arrived)] { run(arrived); })));
    // The tag lets updateData stop this flight, and with it the arrival callback.
    fly->setTag(kFlyTag);
}

void PopReady::playNarration() {
    // Silences everything first, so a replay does not overlap the narration before it.
    Common::sound.stopAll();
    GameUtils::playSound(stringFormat("Narrator:girl_story%02d", _game));
}

void PopReady::onReadySkeClicked(Touch* touch) {
    if (!_storyPlayedOnce || !_story) return;
    for (const char* name : {"go", "out"})
        if (GameUtils::isTouchInsideNode(touch, _layout->getSubNode(name), Size(1, 1))) return;
    // Cleared until the replay completes, so further taps during it do nothing.
    _storyPlayedOnce = false;
    _story->playAnimation(kStoryAnimation, false, kStoryTrack);
    playNarration();
}

void PopReady::close(int code) {
    // After updateData the card stays open until show has run and the "out" layer has arrived.
    if (!_buttonsEnabled || !canClose()) return;
    closeUp(code);
    run(_closeCallback);
    HVModalDialogEx::close(kStyle);
}
