// The toolkit button: click bounce (type 1) and press squash (type 2) under their action tags,
// the click sound, the idle animation and the title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../sprites/SpriteTestSupport.h"
#include "bridge/ui/QXUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "support/AudioRecordingBackend.h"
#include "toolkit/QXButton.h"

using engine::Color3B;
using engine::Color4B;
using engine::Vec2;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

const char* const kSoundFile = "sound/effect_short.mp3";
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives a test its own preferences file, freshly reset audio with one effect registered, and a red
// 20 x 20 picture to build buttons from. Playback goes to a recording backend, so a click sound is
// checked by counting plays of the effect's file.
class QXButtonTest : public sprite_test::SpriteGlTest {
protected:
    void SetUp() override {
        SpriteGlTest::SetUp();
        // The GL fixture's SetUp may have skipped the test for want of a context; returning from
        // it does not stop this function, so the check does.
        if (IsSkipped()) return;
        _store = std::filesystem::temp_directory_path() / ("qxbutton_" + std::to_string(::getpid()) + ".xml");
        // An earlier process that had the same id may have left its file behind, and stale
        // settings would leak into this run.
        std::filesystem::remove(_store);
        engine::UserDefault::getInstance()->setFilePath(_store.string());
        QXUtils::resetAudioState();
        QXUtils::addEffect("click", kSoundFile);
        file = picture("button.png", 20, 20, Color4B(255, 0, 0, 255));
    }
    void TearDown() override {
        QXUtils::resetAudioState();
        engine::UserDefault::getInstance()->setFilePath("");
        std::filesystem::remove(_store);
        SpriteGlTest::TearDown();
    }

    // A running button at the window's centre, 20 x 20, with a counted click.
    QXButton* addButton(int clickType, int idleType, const char* sound = "click") {
        QXButton* button = QXButton::create(file.c_str());
        button->setClickAniType(clickType);
        button->setNormalAniType(idleType);
        button->setClickSoundName(sound);
        button->setPosition(kCentre);
        button->setOnClick([this](engine::Node*, QXTouchEvent*) { ++clicks; });
        scene->addChild(button);
        return button;
    }
    // Counts by file, while buttons refer to the registered name, so a non-zero count also shows
    // that the name was resolved.
    size_t sounds() { return audio.backend().playCount(kSoundFile); }
    static bool running(engine::Node* node, int tag) { return node->getActionByTag(tag) != nullptr; }

    static constexpr Vec2 kCentre{32, 32};
    testing_support::AudioTestScope audio;
    std::string file;
    int clicks = 0;

private:
    std::filesystem::path _store;
};

}  // namespace

// A tap counts only while no bounce is running. The taps come at 0 s, 0.3 s and 0.65 s of a 0.6 s
// bounce, so the first and third count and the second does not.
TEST_F(QXButtonTest, TypeOneDropsAClickDuringItsBounceAndAcceptsOneAfter) {
    QXButton* button = addButton(QXButton::kClickAniBounce, QXButton::kNormalAniNone);
    tap(kCentre);
    // No frame has been stepped yet: the bounce, the sound and the callback all start within the
    // tap itself.
    EXPECT_TRUE(running(button, QXButton::kTagClickBounce));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds(), 1u);

    stepSeconds(0.3f);
    tap(kCentre);  // swallowed: no sound, no callback
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds(), 1u);

    stepSeconds(0.35f);  // the 0.6 s bounce is over
    EXPECT_FALSE(running(button, QXButton::kTagClickBounce));
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    tap(kCentre);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(sounds(), 2u);
}

TEST_F(QXButtonTest, ClickBounceStopsTheIdleAnimationWhichComesBackAfterIt) {
    QXButton* button = addButton(QXButton::kClickAniBounce, QXButton::kNormalAniBounce);
    EXPECT_TRUE(running(button, QXButton::kTagNormal));
    tap(kCentre);
    EXPECT_FALSE(running(button, QXButton::kTagNormal));
    EXPECT_TRUE(running(button, QXButton::kTagClickBounce));
    // 0.65 s is just past the 0.6 s bounce, when the idle action is back under its tag.
    stepSeconds(0.65f);
    EXPECT_TRUE(running(button, QXButton::kTagNormal));
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);  // the restarted pulse waits its 5 s first
}

// Sliding off a pressed button ends the press at once, without waiting for the finger to lift, and
// the later lift must not count as a click.
TEST_F(QXButtonTest, TypeTwoSlideOutSpringsBackWithoutClickOrMove) {
    QXButton* button = addButton(QXButton::kClickAniSquash, QXButton::kNormalAniBreath);
    EXPECT_TRUE(button->isMoveAble());
    down(kCentre);
    EXPECT_TRUE(button->isPressed());
    EXPECT_TRUE(running(button, QXButton::kTagPress));
    EXPECT_FALSE(running(button, QXButton::kTagNormal));
    // By 0.1 s the squash has reached its pose: a tenth wider and a fifth lower than at rest.
    stepSeconds(0.1f);
    EXPECT_NEAR(button->getScaleX(), 1.1f, 1e-4);
    EXPECT_NEAR(button->getScaleY(), 0.8f, 1e-4);

    move(kCentre + Vec2(25, 0));  // more than 15 px away and outside the 20 x 20 button
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(running(button, QXButton::kTagRelease));
    up(kCentre + Vec2(25, 0));
    stepSeconds(1.0f);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(sounds(), 0u);
    EXPECT_EQ(button->getPosition(), kCentre);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_FALSE(running(button, QXButton::kTagNormal));  // only the release spring restarts it
}

// The counterpart of sliding out: 3 px of drift stays within the 15 px allowance, so lifting there
// is still a click on the button.
TEST_F(QXButtonTest, TypeTwoPressAndReleaseInPlaceSpringsClicksAndRestartsTheIdle) {
    QXButton* button = addButton(QXButton::kClickAniSquash, QXButton::kNormalAniBreath);
    down(kCentre);
    move(kCentre + Vec2(3, 0));
    up(kCentre + Vec2(3, 0));
    EXPECT_TRUE(running(button, QXButton::kTagRelease));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds(), 1u);
    EXPECT_EQ(button->getPosition(), kCentre);
    stepSeconds(0.6f);
    EXPECT_FALSE(running(button, QXButton::kTagRelease));
    EXPECT_TRUE(running(button, QXButton::kTagNormal));
}

TEST_F(QXButtonTest, EmptySoundNamePlaysNothingButStillCallsBack) {
    addButton(QXButton::kClickAniNone, QXButton::kNormalAniNone, "");
    tap(kCentre);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds(), 0u);
}

// Samples three idle animations at one chosen moment each; at a base scale of 1 the expected
// values are the animations' own factors.
TEST_F(QXButtonTest, IdleAnimationsScaleAroundTheSavedScale) {
    struct Case {
        int type;
        float seconds;
        float scaleX, scaleY;
    } cases[] = {
        {QXButton::kNormalAniBounce, 5.1f, 1.2f, 1.2f},   // 5 s rest, then up in 0.1 s
        {QXButton::kNormalAniBreath, 1.0f, 0.8f, 0.8f},
        {QXButton::kNormalAniSquash, 1.0f, 0.95f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QXButton* button = QXButton::create(file.c_str());
        button->setScale(1.0f);
        button->setNormalAniType(c.type);
        scene->addChild(button);
        stepSeconds(c.seconds);
        EXPECT_NEAR(button->getScaleX(), c.scaleX, 0.02f);
        EXPECT_NEAR(button->getScaleY(), c.scaleY, 0.02f);
        button->removeFromParent();
    }
}

TEST_F(QXButtonTest, JumpBobsForeverUnderItsTag) {
    QXButton* button = addButton(QXButton::kClickAniNone, QXButton::kNormalAniBreath);
    button->playJumpAni();
    EXPECT_FALSE(running(button, QXButton::kTagNormal));
    stepSeconds(0.3f);
    EXPECT_NEAR(button->getPositionY(), kCentre.y + 5, 0.1f);
    // One round is three bobs in 3.6 s plus 3 s of rest, 6.6 s in all; taking off the 0.3 s
    // already stepped lands at its end, where the button is back at its start height.
    stepSeconds(3.6f + 3.0f - 0.3f);  // three bobs and the rest
    EXPECT_NEAR(button->getPositionY(), kCentre.y, 0.1f);
    EXPECT_TRUE(running(button, QXButton::kTagJump));
}

// An empty title still creates the label but hides it, and null later hides the same label again.
TEST_F(QXButtonTest, TitleShowsOnlyNonEmptyTextCentredInTheProtectedNode) {
    QXButton* button = addButton(QXButton::kClickAniNone, QXButton::kNormalAniNone);
    button->setTitle("");
    engine::Label* label = button->getTitleControl();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(label->getParent(), button->getProtectedNode());
    EXPECT_EQ(label->getLocalZOrder(), 1);
    button->setTitle("OK");
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "OK");
    // Half of the 20 x 20 content size; with a middle anchor the text is centred.
    EXPECT_EQ(label->getPosition(), Vec2(10, 10));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    button->setTitle(nullptr);
    EXPECT_FALSE(label->isVisible());
}

// The full forms build the label and do nothing once it exists; later changes go through the
// separate size and colour setters.
TEST_F(QXButtonTest, FullTitleFormsActOnlyWithoutALabelAndTrueTypeSizesAreTruncated) {
    QXButton* button = addButton(QXButton::kClickAniNone, QXButton::kNormalAniNone);
    button->setTitle("Go", kFont, 20, Color3B(1, 2, 3));
    engine::Label* label = button->getTitleControl();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextColor(), Color4B(1, 2, 3, 255));
    EXPECT_TRUE(label->isVisible());

    button->setTitle("Other", kFont, 30, Color3B(9, 9, 9));  // a label exists: nothing changes
    button->setTitleSystemFont("Other", "", 30, Color3B(9, 9, 9));
    EXPECT_EQ(button->getTitleControl(), label);
    EXPECT_EQ(label->getString(), "Go");

    button->setTitleFontSize(23.7f);
    // 23.7 is cut to 23, not rounded up to 24.
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 23.0f);
    button->setTitleColor(Color3B(4, 5, 6));
    // This setter is read back as the node colour, which is separate from the text colour given at
    // creation.
    EXPECT_EQ(label->getColor(), Color3B(4, 5, 6));
}

// A size set by hand must outlast picture changes, including a spell with the texture unloaded.
TEST_F(QXButtonTest, CreateFailsForAMissingPictureAndKeepsAGivenSize) {
    EXPECT_EQ(QXButton::create("nope.png"), nullptr);
    EXPECT_EQ(QXButton::create(nullptr), nullptr);
    QXButton* button = QXButton::create(file.c_str());
    EXPECT_TRUE(button->isKeepContentSize());
    button->setContentSize(engine::Size(50, 30));
    button->loadSpriteTexture(picture("big.png", 40, 40, Color4B::WHITE), false, true);
    EXPECT_EQ(button->getContentSize(), engine::Size(50, 30));
    // Deferred (the placeholder's size) and back: the given size returns.
    button->unloadSpriteTexture();
    // While unloaded the button takes the placeholder's 2 x 2, so the given size has to be
    // remembered apart from the current one.
    EXPECT_EQ(button->getContentSize(), engine::Size(2, 2));
    button->loadSpriteTexture(false);
    EXPECT_EQ(button->getContentSize(), engine::Size(50, 30));
    // The 40 px picture is stretched by 50 / 40 = 1.25 to fill the kept width.
    EXPECT_EQ(button->getScale9Sprite()->getScaleX(), 50.0f / 40.0f);
    // A greyed button stays grey across a picture change.
    button->setGrayEnabled(true);
    button->loadSpriteTexture(file, false, true);
    EXPECT_EQ(button->getScale9Sprite()->getState(), engine::Scale9Sprite::State::GRAY);
}
