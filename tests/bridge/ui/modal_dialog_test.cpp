// The modal dialogs: every show and close style, the mask, the sounds, the hooks in order, the
// blocked screen, and the back key through the dialog's own toolbar.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "support/Pixels.h"
#include "bridge/ui/HVModalDialog.h"
#include "bridge/ui/HVModalDialogEx.h"
#include "engine/base/Clock.h"
#include "engine/scene/LayerColor.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXLayerJson.h"
#include "foundation/Common.h"
#include "foundation/SoundTemplate.h"

using engine::Color4B;
using engine::Vec2;
using testing_support::kFrameDt;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// Differs from 1 so that a style ending at the content's saved scale can be told from one ending
// at a plain 1, as style 10 does.
constexpr float kSavedScale = 2.0f;  // the content's own scale, k
constexpr int kContentW = 40;
constexpr int kContentH = 30;
// Half of the 200 x 150 window; it has to change together with kWindowW and kWindowH.
const Vec2 kCentre(100, 75);

// Holds what the dialog tests share: a content picture, a dialog wired to counters, and the
// recorder for its sounds. The callbacks write to members of the fixture, so a test that shows
// several dialogs must set the counters back itself.
class ModalDialogTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The base TearDown installs the game's own dialog sounds again, so the recorder does not
        // outlast the test.
        if (!IsSkipped()) recordDialogSounds();
    }
    // A 40 x 30 picture at the window's centre, scaled by k.
    QXSprite* makeContent() {
        QXSprite* content = ui_test::solidSprite(kContentW, kContentH, Color4B(0, 0, 255, 255));
        content->setPosition(kCentre);
        content->setScale(kSavedScale);
        return content;
    }
    // The dialog is handed to the scene, and the returned pointer is a plain one. A test that
    // looks at a dialog after it has removed itself must hold its own reference. The close-done
    // callback is set for HVModalDialogEx alone, so closeDoneCalls stays 0 with the base dialog.
    template <class Dialog>
    Dialog* addDialog(QXBase* content, bool removeOnClose = false, int z = 10) {
        Dialog* dialog = Dialog::create(content, removeOnClose);
        scene->addChild(dialog, z);
        dialog->setOnDialogShown([this](HVModalDialog*) { ++shownCalls; });
        dialog->setOnDialogClose([this](HVModalDialog*) { ++closeCalls; });
        if constexpr (std::is_same_v<Dialog, HVModalDialogEx>)
            dialog->setOnDialogCloseDone([this](HVModalDialog*) { ++closeDoneCalls; });
        return dialog;
    }
    // Seconds of single frames until the condition holds (at most 3 s; -1 when it never does).
    static float secondsUntil(const std::function<bool()>& condition) {
        // The condition is checked before the first frame is stepped, so something that has
        // already happened gives 0. Style 11 needs this, as it reports shown without any delay.
        for (int frames = 0; frames <= 180; ++frames) {
            if (condition()) return static_cast<float>(frames) * kFrameDt;
            stepFrames(1);
        }
        // Lies far outside kTolerance of any expected time, so a callback that never comes fails
        // the comparison.
        return -1;
    }

    int shownCalls = 0;
    int closeCalls = 0;
    int closeDoneCalls = 0;
};

// Times are measured in whole frames, and a sequence of actions can finish a frame or two late.
// With 180 frames in 3 s this is about 0.042 s, still narrow enough to tell a 0.4 s style from a
// 0.5 s one.
constexpr float kTolerance = 2.5f * kFrameDt;

// One row of expectations for a style, in absolute values: scales already include the factor k
// where the style respects it.
struct StyleCase {
    int style;
    // Show: the content's scale as the show starts, when it reports shown, and how long that takes.
    float startScaleX, startScaleY, startY;
    float shownAfter, maskDuration, shownScale;
    // Close (-1): when close-done comes, and the content then.
    float closedAfter;
    // Read at close-done, while the dialog itself has not been hidden yet; it is about the
    // content's own visibility.
    bool visibleWhenClosed;
    float closedScaleX, closedScaleY, closedY;
};

}  // namespace

TEST_F(ModalDialogTest, ShowAndCloseStyles) {
    const float k = kSavedScale;
    const float above = ui_test::kWindowH + kContentH / 2.0f + 10;  // 175: out of the top
    const float below = -kContentH / 2.0f - 10;                       // -25: out of the bottom
    const float y = kCentre.y;
    // Two rows do not scale with k. Style 2 shrinks to a plain 0.5 on closing, not to 0.5 * 2 = 1,
    // and style 10 pops up to 1.0 although the content was saved at 2. Style 1 is shown after 0.4
    // s but gives the mask 0.5 s, so the two times must be kept apart.
    const StyleCase cases[] = {
        // style  start scale        startY  shown  mask  scale | closed visible scale               y
        {1, 0.5f * k, 0.5f * k, y, 0.4f, 0.5f, k, 0.4f, false, 0.1f * k, 0.1f * k, y},
        {2, 0.5f * k, 0.5f * k, y, 0.5f, 0.5f, k, 0.5f, false, 0.5f, 0.5f, y},
        {3, k, k, y, 0.3f, 0.3f, k, 0.3f, false, k, k, y},
        {4, 0, 0, y, 0.5f, 0.5f, k, 0.3f, false, 0, 0, y},
        {5, 1.5f * k, 1.5f * k, y, 0.2f, 0.2f, k, 0.2f, false, 1.5f * k, 1.5f * k, y},
        {6, k, k, above, 0.5f, 0.5f, k, 0.5f, true, k, k, above},
        {7, k, k, below, 0.5f, 0.5f, k, 0.5f, true, k, k, below},
        {8, 0.3f * k, 0.05f * k, y, 0.4f, 0.4f, k, 0.4f, true, 0.3f * k, 0.05f * k, y},
        {9, k, k, y, 0.5f, 0.5f, k, 0.5f, false, k, k, y},
        {10, 0, 0, y, 0.5f, 0.3f, 1.0f, 0.5f, true, 0, 0, y},
        {11, k, k, y, 0, 0.5f, k, 0, false, k, k, y},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        // All rows run in one fixture, so the counts and sounds of the previous style have to go
        // first.
        shownCalls = closeCalls = closeDoneCalls = 0;
        sounds.clear();
        QXSprite* content = makeContent();
        auto* dialog = addDialog<HVModalDialogEx>(content);
        dialog->show(c.style);

        EXPECT_TRUE(dialog->isShowing());
        EXPECT_FALSE(dialog->isShown());
        EXPECT_FALSE(content->isVisible()) << "hidden until the show's first step";
        // show() puts the content into its starting pose before any frame runs, which is why this
        // can be read straight away.
        EXPECT_NEAR(content->getScaleX(), c.startScaleX, 1e-4);
        EXPECT_NEAR(content->getScaleY(), c.startScaleY, 1e-4);
        EXPECT_NEAR(content->getPositionY(), c.startY, 1e-3);
        EXPECT_FLOAT_EQ(dialog->getMaskDuration(), c.maskDuration);

        const float shown = secondsUntil([&] { return shownCalls == 1; });
        EXPECT_NEAR(shown, c.shownAfter, kTolerance);
        EXPECT_TRUE(dialog->isShown());
        EXPECT_TRUE(content->isVisible());
        EXPECT_NEAR(content->getScaleX(), c.shownScale, 1e-3);
        EXPECT_NEAR(content->getScaleY(), c.shownScale, 1e-3);
        EXPECT_NEAR(content->getPositionY(), y, 1e-2);
        EXPECT_TRUE(content->isEnabled());

        // -1 closes with the style the dialog was shown with, so a single row covers both
        // directions.
        dialog->close(-1);
        // The close callback runs inside close(), and the content is disabled there too;
        // close-done follows when the animation ends.
        EXPECT_EQ(closeCalls, 1);
        EXPECT_FALSE(content->isEnabled());
        const float closed = secondsUntil([&] { return closeDoneCalls == 1; });
        EXPECT_NEAR(closed, c.closedAfter, kTolerance);
        EXPECT_EQ(content->isVisible(), c.visibleWhenClosed);
        EXPECT_NEAR(content->getScaleX(), c.closedScaleX, 1e-3);
        EXPECT_NEAR(content->getScaleY(), c.closedScaleY, 1e-3);
        EXPECT_NEAR(content->getPositionY(), c.closedY, 1e-2);

        // Enough for style 11 as well: its close-done comes at 0 s, so the 0.6 s until hiding
        // still lie ahead at this point.
        stepSeconds(0.7f);
        EXPECT_FALSE(dialog->isShowing()) << "hidden 0.6 s after the close";
        EXPECT_EQ(dialog->getParent(), scene) << "kept without remove-on-close";
        EXPECT_EQ(closeDoneCalls, 1);
        std::vector<std::string> heard = {"play Common:popup"};
        // Style 11 plays its sound and stops it again, on showing as well as on closing.
        if (c.style == 11) heard.push_back("stop Common:popup");
        heard.push_back("play Common:close");
        if (c.style == 11) heard.push_back("stop Common:close");
        EXPECT_EQ(sounds, heard);
        // The dialog was created without remove-on-close, so it would stay in the scene while the
        // next style is tested.
        dialog->removeFromParent();
    }
}

TEST_F(ModalDialogTest, TheMaskWaitsForTheStylesDurationAndThatDurationStays) {
    QXSprite* content = makeContent();
    auto* dialog = addDialog<HVModalDialogEx>(content);
    engine::LayerColor* mask = dialog->getMaskLayer();
    dialog->show(3);
    EXPECT_EQ(mask->getContentSize(), engine::Size(ui_test::kWindowW, ui_test::kWindowH)) << "covers the window";
    stepSeconds(0.25f);
    EXPECT_EQ(mask->getOpacity(), 0) << "waits the style's 0.3 s";
    // 1.35 s after the show in total, past both the 0.3 s wait and the fade that follows it.
    stepSeconds(0.1f + 1.0f);
    EXPECT_EQ(mask->getOpacity(), HVModalDialog::kDefaultMaskOpacity);

    dialog->close(-1);
    // Looks at the fade from both sides of 0.3 s: at 0.2 s something is left of the mask, at 0.35
    // s nothing is.
    stepSeconds(0.2f);
    EXPECT_GT(mask->getOpacity(), 0);
    stepSeconds(0.15f);
    EXPECT_EQ(mask->getOpacity(), 0) << "fades out over the same 0.3 s";
    // Brings the time since the close to 0.85 s. The dialog is hidden after 0.6 s, and a show() on
    // a dialog that is still visible would be ignored.
    stepSeconds(0.5f);

    // Style 6 sets no duration of its own: the mask still waits 0.3 s.
    content->restoreSavedPosition();
    dialog->show(6);
    // A fresh dialog shown with style 6 has a mask duration of 0.5 s. Here the 0.3 s set by style
    // 3 is still in place, so the value depends on what the dialog showed before.
    EXPECT_FLOAT_EQ(dialog->getMaskDuration(), 0.3f);
    stepSeconds(0.25f);
    EXPECT_EQ(mask->getOpacity(), 0);
    // 0.4 s after the show: later than the remembered 0.3 s but earlier than 0.5 s, so a mask on
    // the fresh dialog's duration would still be at 0.
    stepSeconds(0.15f);
    EXPECT_GT(mask->getOpacity(), 0);
}

TEST_F(ModalDialogTest, BaseDialogFadesTheMaskAtOnceAndRemovesItselfAfterClosing) {
    QXSprite* content = makeContent();
    auto* dialog = addDialog<HVModalDialog>(content, /*removeOnClose=*/true);
    // The scene lets go of the dialog when it removes itself; without this reference the last
    // checks would read a destroyed object.
    const engine::RefPtr<HVModalDialog> keep(dialog);  // looked at after it has left the scene
    dialog->show(HVModalDialogAnimationPop);
    stepSeconds(0.25f);
    // One frame changes the opacity by about 5 (150 over 30 frames), so a margin of 6 allows for
    // one frame of drift.
    EXPECT_NEAR(dialog->getMaskLayer()->getOpacity(), 75, 6) << "half of 150 after half of 0.5 s";
    stepSeconds(0.3f);
    EXPECT_EQ(shownCalls, 1);
    EXPECT_TRUE(sounds.empty()) << "the base dialog is silent";

    dialog->close(-1);
    dialog->close(-1);  // ignored while closing
    EXPECT_EQ(closeCalls, 1);
    // The checks fall at 0.58, 0.63 and 0.73 s after the close, around the hiding at 0.6 s and the
    // removal at 0.7 s. In between the dialog is hidden but still a child of the scene.
    stepSeconds(0.58f);
    EXPECT_TRUE(dialog->isShowing());
    stepSeconds(0.05f);
    EXPECT_FALSE(dialog->isShowing()) << "hidden after 0.6 s";
    EXPECT_EQ(dialog->getParent(), scene);
    stepSeconds(0.1f);
    EXPECT_EQ(dialog->getParent(), nullptr) << "removed after 0.7 s";
}

TEST_F(ModalDialogTest, ASecondCloseAndACloseBeforeShowingDoNothing) {
    auto* dialog = addDialog<HVModalDialogEx>(makeContent());
    dialog->close(-1);
    EXPECT_EQ(closeCalls, 0) << "the content is disabled until the first show";
    EXPECT_TRUE(sounds.empty());

    dialog->show(2);
    stepSeconds(0.6f);
    dialog->close(-1);
    // Another style makes no difference: a close that is under way is neither restarted nor
    // changed, and no second sound is heard.
    dialog->close(3);
    EXPECT_EQ(closeCalls, 1);
    // Lets the dialog become hidden, so that the show() below is accepted.
    stepSeconds(1.0f);
    EXPECT_EQ(closeDoneCalls, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"play Common:popup", "play Common:close"}));

    dialog->show(1);
    // The first show has not finished here. Being visible is enough to refuse another one, and the
    // refused style is not stored.
    dialog->show(2);  // ignored: already visible
    EXPECT_EQ(dialog->getShowStyle(), 1);
}

// Style 0 shows the mask and nothing else: the content never appears, shown never comes, and
// nothing below the dialog receives a touch, not even where the hidden content lies.
TEST_F(ModalDialogTest, StyleZeroKeepsTheScreenBlocked) {
    int below = 0;
    // Fills the window from its lower left corner, so any touch the dialog lets through is
    // counted.
    QXSprite* button = ui_test::solidSprite(ui_test::kWindowW, ui_test::kWindowH, Color4B(255, 0, 0, 255));
    button->setAnchorPoint(Vec2::ZERO);
    button->setOnClick([&](engine::Node*, QXTouchEvent*) { ++below; });
    scene->addChild(button);
    QXSprite* content = makeContent();
    auto* dialog = addDialog<HVModalDialogEx>(content);
    dialog->show(0);
    // Longer than any show in the style table, so a shown callback that was merely late would have
    // come by now.
    stepSeconds(2.0f);
    EXPECT_EQ(sounds, std::vector<std::string>{"play Common:popup"});
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), HVModalDialog::kDefaultMaskOpacity);
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(shownCalls, 0);

    // Touches inside a visible content are left to that content, so the centre is tried as well as
    // a corner: a hidden content must not open a hole in the mask.
    tap(kCentre);
    tap(Vec2(5, 5));
    stepFrames(1);
    EXPECT_EQ(below, 0);

    // Closing does not depend on the shown callback having come. The dialog is hidden by its own
    // timer, so the screen becomes free although close-done never arrives.
    dialog->close(-1);
    stepSeconds(1.0f);
    EXPECT_EQ(closeCalls, 1);
    EXPECT_EQ(closeDoneCalls, 0) << "style 0 has no close animation";
    tap(kCentre);
    EXPECT_EQ(below, 1) << "the screen is free once the dialog is hidden";
}

TEST_F(ModalDialogTest, ATouchOnTheContentIsLeftToTheContent) {
    int contentClicks = 0, outside = 0;
    QXSprite* content = makeContent();
    content->setOnClick([&](engine::Node*, QXTouchEvent*) { ++contentClicks; });
    auto* dialog = addDialog<HVModalDialog>(content);
    dialog->setOnClickOutside([&](engine::Node*, QXTouchEvent*) { ++outside; });
    dialog->show(HVModalDialogAnimationFadeScale);
    stepSeconds(0.6f);
    tap(kCentre);
    tap(Vec2(5, 5));
    EXPECT_EQ(contentClicks, 1);
    EXPECT_EQ(outside, 1);

    // Set while the dialog is already open, and it applies to the next click. The earlier click
    // outside was reported but did not close the dialog.
    dialog->setClickOutsideClose(true);
    tap(Vec2(5, 5));
    EXPECT_EQ(closeCalls, 1) << "a click outside closes when asked";
}

// A dialog that records its hooks.
class RecordingDialog : public HVModalDialogEx {
public:
    // The log is attached after the dialog has been built, so hooks that run during creation are
    // not recorded. The content is checked by the base class, hence the test for null.
    static RecordingDialog* create(QXBase* content, std::vector<std::string>* log) {
        auto* dialog = engine::createObject<RecordingDialog>(content, false);
        if (dialog) dialog->_log = log;
        return dialog;
    }
    // Each override notes its name before it calls the base version. A hook or callback started
    // from within the base version therefore appears after the one that caused it, as "shown
    // callback" does after "onDialogShown".
    void doShowMaskLayer() override { note("doShowMaskLayer"); HVModalDialogEx::doShowMaskLayer(); }
    void doHideMaskLayer() override { note("doHideMaskLayer"); HVModalDialogEx::doHideMaskLayer(); }
    void doShowAnimation(int style) override { note("doShowAnimation"); HVModalDialogEx::doShowAnimation(style); }
    void doCloseAnimation(int style) override {
        note("doCloseAnimation " + std::to_string(style)); HVModalDialogEx::doCloseAnimation(style);
    }
    void onDialogShown() override { note("onDialogShown"); HVModalDialogEx::onDialogShown(); }
    void doEventClosed() override { note("doEventClosed"); HVModalDialogEx::doEventClosed(); }
    void doCloseHide() override { note("doCloseHide"); HVModalDialogEx::doCloseHide(); }
    void onDialogClosedDone() override { note("onDialogClosedDone"); HVModalDialogEx::onDialogClosedDone(); }

private:
    void note(const std::string& hook) {
        if (_log) _log->push_back(hook);
    }
    // Borrowed, not owned: the vector has to live as long as hooks can still run. It is null until
    // create() sets it.
    std::vector<std::string>* _log = nullptr;
};

TEST_F(ModalDialogTest, HooksAndCallbacksRunInOrder) {
    std::vector<std::string> log;
    auto* dialog = RecordingDialog::create(makeContent(), &log);
    scene->addChild(dialog);
    dialog->setOnDialogShown([&](HVModalDialog*) { log.push_back("shown callback"); });
    dialog->setOnDialogClose([&](HVModalDialog*) { log.push_back("close callback"); });
    dialog->setOnDialogCloseDone([&](HVModalDialog*) { log.push_back("close-done callback"); });
    dialog->show(10);
    stepSeconds(0.6f);
    dialog->close(-1);
    stepSeconds(0.6f);
    // The -1 given to close() has already become 10 when doCloseAnimation runs, so an override
    // sees the real style. doCloseHide is entered before the animation starts, and the close
    // callback before both.
    EXPECT_EQ(log, (std::vector<std::string>{"doShowMaskLayer", "doShowAnimation", "onDialogShown", "shown callback",
                                             "doHideMaskLayer", "doEventClosed", "close callback", "doCloseHide",
                                             "doCloseAnimation 10", "onDialogClosedDone", "close-done callback"}));
}

TEST_F(ModalDialogTest, StaggeredButtonPopAfterTheShow) {
    // The pop needs a layout content: it is exercised with the snapshot layout, whose "close"
    // sprite is a sub-sprite of the layout.
    QXLayerJson* layout = QXLayerJson::create("game/json/snapshot.json");
    ASSERT_NE(layout, nullptr);
    QXSprite* closeButton = layout->getSubSprite("close");
    ASSERT_NE(closeButton, nullptr);
    // Has to come before the show, which sets the button's scale to 0 at once.
    closeButton->saveCurrentScale();
    auto* dialog = addDialog<HVModalDialogEx>(layout);
    dialog->addAniButton("close");
    // A name that the layout does not have is accepted and must not disturb the pop of the real
    // button.
    dialog->addAniButton("nothing by this name");
    // Style 11 has no show animation, so the button's wait starts practically with the show. The
    // checks below fall at 0.15, 0.35 and 0.55 s: waiting, overshooting, settled.
    dialog->show(11);
    EXPECT_EQ(closeButton->getScale(), 0);
    stepSeconds(0.15f);
    EXPECT_EQ(closeButton->getScale(), 0) << "waits 0.2 s";
    stepSeconds(0.2f);
    EXPECT_GT(closeButton->getScale(), 1.0f) << "overshoots to 1.1";
    stepSeconds(0.2f);
    EXPECT_FLOAT_EQ(closeButton->getScale(), 1.0f);
}

// ---------------------------------------------------------------- the back key

namespace {

// A layer content holding one 20 x 20 button (tagged, optionally with a click callback).
struct LayerContent {
    QXLayer* layer;
    QXSprite* button;
};

// With an empty onClick no callback is set on the button at all, which the back key treats
// differently from a callback that does nothing.
LayerContent layerWithButton(int tag, std::function<void()> onClick) {
    QXLayer* layer = QXLayer::create();
    QXSprite* button = QXSprite::createWithTexture(ui_test::solidTexture(20, 20, Color4B(0, 255, 0, 255)));
    button->setPosition(kCentre);
    button->setTag(tag);
    if (onClick) button->setOnClick([onClick](engine::Node*, QXTouchEvent*) { onClick(); });
    layer->addChild(button);
    return {layer, button};
}

}  // namespace

TEST_F(ModalDialogTest, BackKeyClicksTheContentsBackButtonOrCloses) {
    // A disabled back button absorbs the key: nothing is clicked and the dialog stays open. A
    // button without a callback, or with some other tag, does not count as a back button, and the
    // key closes the dialog instead.
    struct Case {
        const char* what;
        int tag;
        bool withCallback;
        bool disabled;
        int expectedClicks;
        int expectedCloses;
    };
    const Case cases[] = {
        {"back button", 3103, true, false, 1, 0},
        {"close button", 3104, true, false, 1, 0},
        {"disabled back button", 3103, true, true, 0, 0},
        {"back button without callback", 3103, false, false, 0, 1},
        {"no back button", 7, true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeCalls = 0;
        int clicks = 0;
        LayerContent content = layerWithButton(c.tag, c.withCallback ? std::function<void()>([&] { ++clicks; })
                                                                     : std::function<void()>());
        auto* dialog = addDialog<HVModalDialog>(content.layer);
        dialog->show(HVModalDialogAnimationFadeScale);
        stepSeconds(0.6f);
        if (c.disabled) content.button->setEnabled(false);
        // HVToolbar keeps the time of the last back-key click in a static, which outlives the
        // dialog of the previous case; the extra second keeps the cases apart.
        engine::Clock::advanceMs(1000);
        pressBack();
        EXPECT_EQ(clicks, c.expectedClicks);
        EXPECT_EQ(closeCalls, c.expectedCloses);
        // The button's callback refers to this round's clicks, so the dialog must leave the scene
        // before the round ends.
        dialog->removeFromParent();
    }
}

TEST_F(ModalDialogTest, BackKeyReachesTheTopmostVisibleDialogFirst) {
    int sceneBacks = 0;
    HVToolbar* sceneToolbar = HVToolbar::createBackKey([&] { ++sceneBacks; });
    scene->addChild(sceneToolbar);
    int lowerCloses = 0, upperCloses = 0;
    auto* lower = HVModalDialog::create(makeContent(), true);
    auto* upper = HVModalDialog::create(makeContent(), true);
    lower->setOnDialogClose([&](HVModalDialog*) { ++lowerCloses; });
    upper->setOnDialogClose([&](HVModalDialog*) { ++upperCloses; });
    scene->addChild(lower, 10);
    scene->addChild(upper, 20);
    // Has the highest z order of all, yet must not take the key, because it is not visible.
    auto* hidden = HVModalDialog::create(makeContent(), true);  // above both, never shown
    scene->addChild(hidden, 30);
    lower->show(HVModalDialogAnimationPop);
    upper->show(HVModalDialogAnimationPop);
    stepSeconds(0.5f);

    pressBack();
    EXPECT_EQ(upperCloses, 1);
    EXPECT_EQ(lowerCloses, 0);
    EXPECT_EQ(sceneBacks, 0);

    // A closed dialog removes itself after 0.7 s, so 0.85 s leaves some room. The pointer to it
    // must not be used from here on.
    stepSeconds(0.85f);  // the upper dialog has gone
    pressBack();
    EXPECT_EQ(lowerCloses, 1);
    EXPECT_EQ(sceneBacks, 0);

    stepSeconds(0.85f);
    pressBack();
    EXPECT_EQ(sceneBacks, 1);
}

TEST_F(ModalDialogTest, KeyEscapeCloseCanBeSwitchedOff) {
    auto* dialog = addDialog<HVModalDialog>(makeContent());
    EXPECT_NE(dialog->getBackKeyToolbar(), nullptr);
    dialog->setKeyEscapeClose(false);
    // The toolbar is what receives the key for the dialog, so switching the option off takes the
    // toolbar away.
    EXPECT_EQ(dialog->getBackKeyToolbar(), nullptr);
    dialog->show(1);
    stepSeconds(0.5f);
    engine::Clock::advanceMs(1000);
    pressBack();
    EXPECT_EQ(closeCalls, 0);
    // Switching the option on again works while the dialog is open; it needs no new show().
    dialog->setKeyEscapeClose(true);
    pressBack();
    EXPECT_EQ(closeCalls, 1);
}

TEST_F(ModalDialogTest, CreateRefusesAMissingContent) {
    EXPECT_EQ(HVModalDialog::create(nullptr, true), nullptr);
    EXPECT_EQ(HVModalDialogEx::create(nullptr, true), nullptr);
}

// The shown dialog and one half-way through its pop, as a user sees them: written to
// test-output/modal_dialog_shown.png and modal_dialog_popping.png.
TEST_F(ModalDialogTest, ShownDialogLooksRight) {
    // A white background turns the mask's opacity into a number that can be checked: black at 150
    // of 255 over white leaves 255 - 150 = 105.
    scene->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 255)));
    auto* dialog = addDialog<HVModalDialogEx>(makeContent());
    dialog->show(1);
    // Half of the 0.4 s that style 1 takes to show, so the picture catches the content in the
    // middle of its pop.
    stepSeconds(0.2f);
    testing_support::dumpPng(readFrame(), "modal_dialog_popping");
    // 1.6 s in all. The mask waits 0.5 s before it starts to fade in, so it needs longer than the
    // content.
    stepSeconds(1.4f);
    const testing_support::PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "modal_dialog_shown");
    // The expected colour borrows the alpha that was read, so the comparison is about red, green
    // and blue.
    const testing_support::Rgba corner = frame.at(2, 2);
    EXPECT_COLOR_NEAR(corner, testing_support::Rgba(105, 105, 105, corner.a), 3) << "the mask darkens the scene";
    // The content, 40 x 30 at scale 2, covers [60, 140] x [45, 105].
    EXPECT_COLOR_NEAR(frame.at(61, 46), testing_support::Rgba(0, 0, 255, 255), 2);
    EXPECT_COLOR_NEAR(frame.at(139, 104), testing_support::Rgba(0, 0, 255, 255), 2);
    // Two pixels left of the content's edge at x = 60, at mid height: a content drawn too wide
    // would show up here.
    const testing_support::Rgba outside = frame.at(58, 75);
    EXPECT_COLOR_NEAR(outside, testing_support::Rgba(105, 105, 105, outside.a), 3);
}

// Without a test's recorder the popups' sounds go through the game's keyed player.
class DialogSoundTest : public ui_test::UiTest {};

TEST_F(DialogSoundTest, PopupsPlayTheirSoundsThroughTheGamesPlayer) {
    for (const char* key : {"Common:popup", "Common:close"}) {
        const SoundTemplate* row = SoundTemplate::Tem(key);
        ASSERT_NE(row, nullptr) << key;
        // A row may list several files and the player picks among them, so all of them are put in
        // place.
        for (const std::string& file : QXUtils::split(row->files, ":")) {
            const std::filesystem::path target = std::filesystem::path(folder) / file;
            std::filesystem::create_directories(target.parent_path());
            // The two rows may name the same file; overwriting keeps the second copy from failing.
            std::filesystem::copy_file(testing_support::audioFixtureFolder() + "/sound/effect_short.mp3", target,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // File lookups are cached, so the cache is emptied after the copies for the new files to be
    // found.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    auto* dialog = HVModalDialogEx::create(ui_test::solidSprite(10, 10, Color4B(0, 0, 255, 255)), false);
    scene->addChild(dialog);
    dialog->show(3);
    const auto* popup = Common::sound.getRecord("Common:popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(QXUtils::isEffectPlaying(popup->audioId));
    // The style given here replaces the 3 of the show, and the close is accepted although the show
    // has not finished.
    dialog->close(11);  // the one close style that silences its sound again
    // The record remains after its sound was stopped, which shows that the sound was played first
    // and then silenced.
    const auto* closing = Common::sound.getRecord("Common:close");
    ASSERT_NE(closing, nullptr);
    EXPECT_FALSE(QXUtils::isEffectPlaying(closing->audioId));
    // The player is global and outlives this test, so the popup sound that is still running is
    // ended here.
    Common::sound.stopAll();
}
