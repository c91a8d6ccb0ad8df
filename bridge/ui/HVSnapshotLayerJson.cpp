/*
 * Shows a picture inside a JSON layout as a modal dialog, driven by the layout's own animations
 * instead of numbered styles. init checks the layout, fits the picture, corrects the buttons'
 * scale and only then hands the layout to the base dialog. A show plays "aniFlash", then "aniShow"
 * together with the mask; a close plays "aniClose" and then removes the dialog or hides the
 * layout. playThen links these stages and goes on even when an animation is missing. The methods
 * share _layout, so they need a successful init first.
 */
#include "bridge/ui/HVSnapshotLayerJson.h"

#include <string_view>

#include "bridge/QXBridgeLog.h"
#include "bridge/ui/QXUtils.h"
#include "bridge/ui/HVToolbar.h"
#include "engine/app/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

using namespace engine;

namespace {

// Matched at the start and by case: "buttonShare" counts, "closeButton" does not.
constexpr std::string_view kButtonPrefix = "button";

// Calls fn for every registry entry of the layout whose name begins with "button".
template <class Fn>
void forEachButton(const QXLayerJson* layout, Fn&& fn) {
    for (int i = 0; i < layout->getSubNodeCount(); ++i) {
        const char* key = layout->getSubKeyByIndex(i);
        if (key && std::string_view(key).starts_with(kButtonPrefix)) fn(layout->getSubNodeByIndex(i));
    }
}

}  // namespace

HVSnapshotLayerJson::HVSnapshotLayerJson() = default;
HVSnapshotLayerJson::~HVSnapshotLayerJson() = default;

HVSnapshotLayerJson* HVSnapshotLayerJson::snapShow(const std::string& layoutFile, Texture2D* picture, Node* parent,
                                                   int z) {
    auto* dialog = createObjectWith<HVSnapshotLayerJson>(
        [&](HVSnapshotLayerJson* d) { return d->init(layoutFile, picture); });
    if (!dialog) return nullptr;
    // Without a given parent the dialog goes to the running scene; it is attached before show
    // starts the animations.
    if (!parent) parent = Director::getInstance()->getRunningScene();
    if (parent) parent->addChild(dialog, z);
    dialog->show(HVModalDialogAnimationFadeScale);
    return dialog;
}

HVSnapshotLayerJson* HVSnapshotLayerJson::snapShow(const std::string& layoutFile, const std::string& pictureFile,
                                                   Node*, int) {
    // If this yields no texture, init refuses the null picture and the result is null.
    Texture2D* picture = QXUtils::captureScreenFromFile(pictureFile.c_str());
    return snapShow(layoutFile, picture, Director::getInstance()->getRunningScene(), 0);
}

bool HVSnapshotLayerJson::init(const std::string& layoutFile, Texture2D* picture) {
    if (!picture) {
        qxBridgeLog(__func__, "no picture for " + layoutFile);
        return false;
    }
    QXLayerJson* layout = QXLayerJson::create(layoutFile);
    if (!layout) {
        qxBridgeLog(__func__, "cannot read " + layoutFile);
        return false;
    }
    QXLayer* pic = layout->getSubLayer("pic");
    QXLayer* mainLayer = layout->getSubLayer("mainLayer");
    Node* bg = layout->getSubSprite("bg");
    if (!pic || !mainLayer || !bg) {
        qxBridgeLog(__func__, layoutFile + " lacks \"pic\", \"mainLayer\" or \"bg\"");
        return false;
    }
    // Stored only after the three required nodes are found, so a refused layout leaves the member
    // as it was.
    _layout = layout;
    const Size window = Director::getInstance()->getWinSize();
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(window.width / 2, window.height / 2);

    // The picture fills "pic".
    if (pic->hasProtectedNode()) pic->getProtectedNode()->removeAllChildren();
    _picture = QXSprite::createWithTexture(picture);
    _picture->setAnchorPoint(Vec2::ZERO);
    // Without blending the picture's pixels replace what lies behind them, whatever alpha the
    // texture carries.
    _picture->setBlendFunc(BlendFunc::DISABLE);
    _picture->setOpacityModifyRGB(true);
    const Size picSize = pic->getContentSize();
    const Size pictureSize = _picture->getContentSize();
    // Each axis is stretched on its own, so the picture may be distorted at first: 1600 by 900 in
    // a "pic" of 800 by 600 gives sx = 0.5 and sy = 0.667.
    const float sx = picSize.width / pictureSize.width;
    const float sy = picSize.height / pictureSize.height;
    _picture->setScaleX(sx);
    _picture->setScaleY(sy);
    pic->addChild(_picture);

    // "mainLayer" takes the picture's aspect; the close button and the action buttons are
    // counter-scaled so that they keep their size on screen.
    const float oldX = mainLayer->getScaleX();
    const float oldY = mainLayer->getScaleY();
    // Undoes that distortion by stretching one axis of the layer. In the example scaleX becomes
    // 0.667 / 0.5 = 1.333, so the picture is drawn at 0.667 both ways, about 1067 by 600. The new
    // value replaces the layout's own scale on that axis.
    if (picSize.width > picSize.height)
        mainLayer->setScaleX(sy / sx);
    else
        mainLayer->setScaleY(sx / sy);
    // Old scale over new: 1 / 1.333 = 0.75 in the example, so a button 100 wide becomes 75 in the
    // layer and is drawn 100 wide again.
    const float rx = oldX / mainLayer->getScaleX();
    const float ry = oldY / mainLayer->getScaleY();
    auto counterScale = [rx, ry](Node* node) {
        node->setScaleX(node->getScaleX() * rx);
        node->setScaleY(node->getScaleY() * ry);
    };
    QXSprite* closeButton = closeSprite();
    // Handled apart from the loop below, as the name "close" lacks the prefix.
    if (closeButton) counterScale(closeButton);
    forEachButton(layout, counterScale);

    if (closeButton) {
        closeButton->setTag(HVToolbar::kTagCloseButton);
        closeButton->setOnClick([this](Node*, QXTouchEvent*) { close(-1); });
    }

    // The whole dialog fits the visible area.
    const Size visible = Director::getInstance()->getVisibleSize();
    // Measured after the aspect change, which alters the box. A box 1280 wide in a visible width
    // of 960 gives 0.75; a box that fits keeps 1, so nothing is enlarged.
    const Rect box = QXUtils::calculateAABBInWorld(bg);
    float fit = 1;
    if (box.size.width > visible.width)
        fit = visible.width / box.size.width;
    else if (box.size.height > visible.height)
        fit = visible.height / box.size.height;
    // The same factor on both axes keeps the aspect just set. The buttons are not counter-scaled
    // this time and shrink with the rest.
    mainLayer->setScaleX(mainLayer->getScaleX() * fit);
    mainLayer->setScaleY(mainLayer->getScaleY() * fit);

    // Comes last, so the base receives the layout at its final scale. The true asks for removal on
    // close, which doCloseAnimation reads back.
    return HVModalDialog::init(layout, true);
}

QXSprite* HVSnapshotLayerJson::closeSprite() const { return _layout ? _layout->getSubSprite("close") : nullptr; }

void HVSnapshotLayerJson::setOnButtonClick(ButtonCallback callback) {
    // Kept as well as given to the buttons, because doEventClosed uses it to report the close
    // button.
    _onButtonClick = std::move(callback);
    forEachButton(_layout, [this](Node* node) {
        QXBase* button = QXBase::convertToQXBase(node);
        if (!button) return;
        button->setOnClick(_onButtonClick);
        if (!node->getChildren().empty()) {
            // Widens the touch area to take in the first child, for instance a caption under the
            // icon: (0, 0) to (100, 40) merged with (-10, -30) to (110, -5) gives (-10, -30) to
            // (110, 40).
            Rect area = button->getContentRectInNode();
            area.merge(node->getChildren().front()->getBoundingBox());
            button->setCustomizeTouchRect(area, true);
        }
        button->setEffectOpacity(128);
    });
}

void HVSnapshotLayerJson::setButtonLabelString(const std::string& key, const std::string& text) {
    // A key without a label is ignored.
    if (Label* label = _layout->getSubLabel(key)) label->setString(text);
}

// ---------------------------------------------------------------- show and close

void HVSnapshotLayerJson::playThen(const char* animation, std::function<void()> next) {
    QXActionTimeline* timeline = _layout->getActionTimeline();
    if (!timeline || !timeline->isAnimationInfoExists(animation)) {
        qxBridgeLog(__func__, std::string(_layout->getJsonFileName()) + " has no animation " + animation);
        // Goes on at once, within this call, so a layout without the animation still gets shown or
        // closed.
        next();
        return;
    }
    QXActionTimeline* copy = _layout->playAnimation(animation, true, false, nullptr, nullptr);
    // Set on the timeline that playAnimation returned, the one now playing, so next runs at its
    // last frame.
    copy->setLastFrameCallFunc(std::move(next));
}

void HVSnapshotLayerJson::doShowAnimation(int) {
    // Needed after a close that only hid the layout. The style number is not used here.
    _layout->setVisible(true);
    playThen("aniFlash", [this] {
        // The mask waits for the flash to end, then fades in step with "aniShow"; the duration has
        // to be set before the fade starts.
        setMaskDuration(_layout->getAnimationDuration("aniShow"));
        HVModalDialog::doShowMaskLayer();
        playThen("aniShow", [this] { onDialogShown(); });
    });
}

void HVSnapshotLayerJson::doHideMaskLayer() {
    setMaskDuration(_layout->getAnimationDuration("aniClose"));
    HVModalDialog::doHideMaskLayer();
}

void HVSnapshotLayerJson::doEventClosed() {
    HVModalDialog::doEventClosed();
    QXSprite* closeButton = closeSprite();
    if (closeButton && _onButtonClick) {
        // A copy, so that the callback may call setOnButtonClick while it runs. It gets the close
        // button as node and a null event, and can tell it from the others by its tag.
        const ButtonCallback callback = _onButtonClick;
        callback(closeButton, nullptr);
    }
}

void HVSnapshotLayerJson::doCloseAnimation(int) {
    playThen("aniClose", [this] {
        // The short delay keeps the dialog from being removed inside its own timeline's callback.
        // Without removal the layout is only hidden and can be shown again.
        if (isRemoveOnClose())
            runActionDelayRemoveSelf(0.1f);
        else
            _layout->setVisible(false);
    });
}
