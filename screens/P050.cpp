/*
 * Builds the start page from its layout and leads the player from the entrances to the clinic map.
 * init loads the layout and hides what is to come in later; onEnterTransitionDidFinish then starts
 * two delayed actions for the entrances. Steps are chained through track completion:
 * onTrackComplete starts the idle after an entrance, gives the play button its click handler, and
 * lets the click animation end before the scene switch is scheduled. Skeletons are looked up by
 * name through getSkeleton, and a step whose skeleton is missing is skipped.
 */
#include "screens/P050.h"

#include <string>

#include "bridge/ui/HVToolbar.h"
#include "bridge/ui/QXUtils.h"
#include "engine/skeleton/AnimationState.h"
#include "foundation/Common.h"
#include "foundation/CommonTemplate.h"
#include "foundation/PLoader.h"
#include "screens/SceneBaseLinks.h"
#include "toolkit/QXButton.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonAnimation.h"

using engine::Vec2;

namespace {

constexpr const char* kParentsPage = "https://www.pawmend.example/parents";
constexpr const char* kAnimals[] = {"ani_panda", "ani_parrot"};
constexpr const char* kTitle = "ani_title";
constexpr const char* kPlayButton = "ani_button";
constexpr const char* kIn = "aniIn";
constexpr const char* kIdle = "aniIdle";
constexpr const char* kClick = "aniClick";
// Entrance and click share track 1 while the idle loops on track 0, so starting the idle does not
// replace an entry on track 1.
constexpr int kEntranceTrack = 1;
constexpr int kIdleTrack = 0;

// Stores that have no information button (and, for "China_Telecom", no parents' button).
constexpr const char* kNoInfoStores[] = {"Huawei_InTouch", "China_Telecom", "VIVO", "HUAWEI_GAME"};

// Gives an empty string when the table has no such row, so callers can use c_str() on the result
// without a check.
std::string appId() {
    const CommonTemplate* row = CommonTemplate::Tem("Google:THIS_APP_ID");
    return row ? row->value : std::string();
}

// Runs fn once when the entry's track completes its first pass.
void onTrackComplete(QXSkeletonAnimation* skeleton, engine::skeleton::TrackEntry* entry, std::function<void()> fn) {
    // Without an entry fn never runs, so nothing that waits for the animation happens either.
    if (!entry) return;
    // The listener can be called again for later passes; done lives in the lambda, which is why it
    // is mutable, and is set before fn so that a call made from inside fn returns at once.
    skeleton->setTrackCompleteListener(entry, [fn = std::move(fn), done = false](int, int) mutable {
        if (done) return;
        done = true;
        fn();
    });
}

}  // namespace

engine::Node* P050::createSceneNode(void* data) { return PBase::createScene<P050>(data); }

void P050::asyncLoadSceneResource() { QXLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, {}); }

bool P050::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    initToolbar();
    if (_homeButton) _homeButton->setVisible(false);
    // Hidden until comeIn or playButtonComeIn shows them, otherwise they would stand on the page
    // before their entrance.
    for (const char* name : {kAnimals[0], kAnimals[1], kPlayButton}) {
        if (QXSkeletonAnimation* skeleton = getSkeleton(name)) skeleton->setVisible(false);
    }
    if (_sceneJson) {
        if (engine::Node* notice = _sceneJson->getSubNode("layer_notice")) notice->setVisible(false);
    }
    return true;
}

void P050::initSceneJson(const std::string& file) {
    PBase::initSceneJson(file);
    if (_sceneJson) _sceneJson->noClickMoveEffect();
}

QXSkeletonAnimation* P050::getSkeleton(const char* name) const {
    return _sceneJson ? _sceneJson->getSubSkeleton(name) : nullptr;
}

void P050::initToolbar() {
    _toolbar = HVToolbar::create([this](engine::Node* node, QXTouchEvent* event) { onToolbarClick(node, event); });
    if (!_toolbar) return;
    const std::string store = QXUtils::getPlatformStoreName();
    // The anchor is the corner of the button that faces the screen corner, so the offsets are
    // margins whatever the picture's size: the parents' button with anchor (1, 1) has its top
    // right corner 15 in from the visible top right.
    const auto add = [this](const char* file, Vec2 at, int tag, Vec2 anchor) {
        if (QXButton* button = _toolbar->addButton(file, at.x, at.y, tag)) button->setAnchorPoint(anchor);
    };
    const float minX = _visibleRect.getMinX(), minY = _visibleRect.getMinY();
    const float maxX = _visibleRect.getMaxX(), maxY = _visibleRect.getMaxY();
    if (store != "China_Telecom") add("button/forParents.png", Vec2(maxX - 15, maxY - 15), kTagParents, Vec2(1, 1));
    // One match is enough to drop the button: the OPPO channel or one of the listed stores turns
    // infoShown false, and the && keeps it false for the rest of the loop.
    bool infoShown = QXUtils::getHurvoChannel() != "OPPO";
    for (const char* noInfo : kNoInfoStores) infoShown = infoShown && store != noInfo;
    if (infoShown) add("button/uiButton014.png", Vec2(minX + 10, minY + 20), kTagInfo, Vec2(0, 0));
    const Vec2 music = QXUtils::isSmallScreen() ? Vec2(maxX - 160, minY + 20) : Vec2(maxX - 115, minY + 25);
    // Added with an empty picture because the two pictures of the switch are set by
    // setMusicButtonFile on the next line.
    add("base/none.png", music, kTagMusic, Vec2(1, 0));
    _toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
    addChild(_toolbar, kToolbarZ);
}

void P050::onToolbarClick(engine::Node* node, QXTouchEvent*) {
    if (!node) return;
    switch (node->getTag()) {
        case kTagInfo: showInfoDialog(); break;
        case kTagParents:
            Common::sound.play("Common:button");
            QXUtils::showForParentDialog(appId().c_str(), kParentsPage);
            break;
        default: break;  // the music switch switches itself
    }
}

void P050::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    QXUtils::showMoreGameButton(-1, -1, 74, 74, appId().c_str(), kMoreGamesLink, QXAlignmentDefault, '1');
    QXUtils::hideAds();
    Common::sound.play("Common:homepage01");
    Common::sound.play("Narrator:girl_tittle");
    // Both delays count from the end of the transition, not from init, so a slow transition does
    // not eat into the entrances.
    runActionDelay(kAnimalsDelay, [this] {
        for (const char* name : kAnimals) comeIn(getSkeleton(name), true);
        comeIn(getSkeleton(kTitle), false);
    });
    runActionDelay(kPlayButtonDelay, [this] { playButtonComeIn(); });
    Common::showHuaweiSignInButton();
}

// Shows the skeleton and plays its entrance once on track 1, then idles on track 0; the animals
// drop their entrance track first, the title keeps it under the idle.
void P050::comeIn(QXSkeletonAnimation* skeleton, bool stopTracksAfter) {
    if (!skeleton) return;
    skeleton->setVisible(true);
    onTrackComplete(skeleton, skeleton->playAnimation(kIn, false, kEntranceTrack), [skeleton, stopTracksAfter] {
        if (stopTracksAfter) skeleton->stopAllAnimation();
        skeleton->playAnimation(kIdle, true, kIdleTrack);
    });
}

void P050::playButtonComeIn() {
    QXSkeletonAnimation* button = getSkeleton(kPlayButton);
    if (!button) return;
    button->setVisible(true);
    onTrackComplete(button, button->playAnimation(kIn, false, kEntranceTrack), [this, button] {
        button->addAnimation(kIdle, true, kIdleTrack);
        // Only now: the button cannot be used before it has come in.
        button->setOnClick([this](engine::Node* node, QXTouchEvent* event) { onStartGameBtnClicked(node, event); });
    });
}

void P050::onStartGameBtnClicked(engine::Node*, QXTouchEvent*) {
    QXSkeletonAnimation* button = getSkeleton(kPlayButton);
    if (!button) return;
    button->stopAllAnimation();
    engine::skeleton::TrackEntry* click = button->playAnimation(kClick, false, kEntranceTrack);
    // Disabled as soon as the click is taken, so a second tap during the animation and the delay
    // cannot schedule another scene switch.
    button->setEnabled(false, true);
    Common::sound.play("Common:homepage02");
    if (QXUtils::getPlatformStoreName() != "GOOGLE_PLAY") Common::showChartBoostOnPlayButton(true);
    Common::hideHuaweiSignInButton();
    // Runs when the click animation has ended: the idle is queued so that the button keeps moving,
    // and the map opens kLeaveDelay later.
    const auto leave = [this, button] {
        button->addAnimation(kIdle, true, kIdleTrack);
        runActionDelay(kLeaveDelay, [] { SceneBaseLinks::gotoScene(kClinicMap, nullptr, false); });
    };
    onTrackComplete(button, click, leave);
}

// Counterpart of showMoreGameButton in onEnterTransitionDidFinish; that button is not a child of
// this page, so it has to be hidden explicitly.
void P050::onExit() {
    PBase::onExit();
    QXUtils::hideMoreGameButton();
}

// Constructed during static initialization, which ties the page's game number to its create and
// preload functions.
static PLoader s_homePageLoader(GameNumberHomePage, &P050::createSceneNode, &P050::asyncLoadSceneResource);
