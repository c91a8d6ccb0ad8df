// The ready popup: the story file of each game, the buttons' flight and delay, when a tap on the
// story tells it again, and what a refill puts back.
#include <string>
#include <vector>

#include "PopupTestSupport.h"
#include "engine/platform/Touch.h"
#include "engine/app/Director.h"
#include "foundation/TZClippingNode.h"
#include "screens/popups/PopReady.h"
#include "toolkit/QXLayer.h"
#include "toolkit/QXSkeletonAnimation.h"

using namespace engine;
using popup_test::PopupTest;

namespace {

constexpr float kShowSeconds = 0.55f;  // style 10
// The flight ends at 0.38 + 0.33 = 0.71 s; the remaining 0.04 s is slack. Tests add it to the wait
// that open() has already made.
constexpr float kButtonsIn = 0.75f;    // 0.38 s + 0.33 s after the show animation

class ReadyTest : public PopupTest {
protected:
    // Returns the card with its show animation over but its buttons still on their way, which is
    // the state the early-tap checks need. Null comes back after a failed create, so callers
    // assert on it.
    PopReady* open(int game) {
        PopReady* card = PopReady::create(game);
        EXPECT_NE(card, nullptr);
        if (!card) return nullptr;
        scene->addChild(card, 1002);
        card->setCloseCallback([this] { ++closes; });
        card->show();
        wait(kShowSeconds);
        return card;
    }
    // Counts how often the narrator started the story of a game; game 3 is looked up as
    // "Narrator:girl_story03".
    size_t narrations(int game) { return plays(stringFormat("Narrator:girl_story%02d", game)); }
    // A tap on the story at a world point, as its click callback gets it.
    static void tapStory(PopReady* card, const Vec2& world) {
        Touch touch;
        // World y grows upward and the touch's y downward, so y is subtracted from the window
        // height. The handler is called directly, which leaves it to the card to tell the story
        // from the buttons by position.
        touch.setTouchInfo(0, world.x, Director::getInstance()->getWinSize().height - world.y);
        card->onReadySkeClicked(&touch);
    }
    // A node's position is given in its parent's space, so the parent does the conversion; the
    // node must have one.
    static Vec2 worldOf(Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    int closes = 0;
};

}  // namespace

TEST_F(ReadyTest, EachGameHasItsAnimalsStory) {
    // The file name holds the animal, (game + 1) / 2, and then which of its two games it is: 7
    // gives 04 and 01, 8 gives 04 and 02.
    const std::pair<int, const char*> stories[] = {
        {1, "p00101"}, {2, "p00102"}, {7, "p00401"}, {8, "p00402"}, {11, "p00601"}, {12, "p00602"}};
    for (const auto& [game, file] : stories)
        EXPECT_EQ(PopReady::storyFile(game), std::string("game/skeleton/p022_ready/") + file) << game;
    PopReady* card = PopReady::create(7);
    ASSERT_NE(card, nullptr);
    scene->addChild(card);
    const QXSkeletonAnimation* first = card->getStory();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->findAnimation(PopReady::kStoryAnimation), nullptr);
    card->updateData(8);
    ASSERT_NE(card->getStory(), nullptr);
    // Only the address of the first story is used after the refill; the object behind it must not
    // be read any more.
    EXPECT_NE(card->getStory(), first) << "a new story for the new patient";
    EXPECT_EQ(card->getStory()->getParent()->getParent(), card->getClip()) << "the story is clipped";
}

TEST_F(ReadyTest, CloseAndOutsideTapsWaitForTheButtons) {
    PopReady* card = open(3);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->getisPop());
    EXPECT_EQ(narrations(3), 1u);
    // 0.6 s is still short of the 0.71 s the buttons need, so the three close requests that follow
    // must be refused.
    wait(0.6f);
    tapNode(node(card, "close"));
    tapWorld(Vec2(60, 40));  // outside "bg"
    card->close(0);
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(card->areButtonsEnabled());
    wait(kButtonsIn - 0.6f);
    ASSERT_TRUE(card->areButtonsEnabled());
    EXPECT_EQ(node(card, "goLayer")->getPosition(), card->getLayout()->getSubLayer("goLayer")->getSavedPosition());
    tapWorld(Vec2(681.5f, 400));  // inside "bg": no close
    EXPECT_EQ(closes, 0);
    tapWorld(Vec2(60, 40));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(card->getisPop()) << "up until 0.1 s after the close animation";
    // The close callback has already run at the tap, while the card stays popped and visible until
    // its animation is over.
    wait(0.65f);
    EXPECT_FALSE(card->getisPop());
    EXPECT_FALSE(card->isVisible());
}

TEST_F(ReadyTest, GoAndOutOnlyRunTheirCallbacks) {
    PopReady* card = open(5);
    ASSERT_NE(card, nullptr);
    std::vector<std::string> calls;
    card->setSureBtnCallback([&] { calls.push_back("go"); });
    card->setCancelBtnCallback([&] { calls.push_back("out"); });
    // This tap comes before the buttons are in and must leave no entry; otherwise the list below
    // would start with two "go".
    tapNode(node(card, "go"));
    wait(kButtonsIn);
    tapNode(node(card, "go"));
    tapNode(node(card, "out"));
    EXPECT_EQ(calls, (std::vector<std::string>{"go", "out"})) << "nothing before the buttons are in";
    EXPECT_TRUE(card->isShown());
    EXPECT_EQ(closes, 0);
    savePicture("popup_ready");
}

TEST_F(ReadyTest, StoryTapRetellsOnlyAfterAFullTellingAndNotOnTheButtons) {
    PopReady* card = open(9);
    ASSERT_NE(card, nullptr);
    const Vec2 story = worldOf(card->getStory());
    tapStory(card, story);
    EXPECT_EQ(narrations(9), 1u) << "first telling";
    wait(kButtonsIn);
    tapStory(card, story);
    EXPECT_EQ(narrations(9), 1u) << "still the first telling";
    // Together with the earlier 0.75 s this passes the end of the 3 s story, which sets the
    // played-once flag that a retelling requires.
    wait(3.0f);  // the story is 3 s long
    ASSERT_TRUE(card->hasStoryPlayedOnce());
    // The flag is set by now, so the position over a button is the only reason left for these two
    // taps to be ignored.
    tapStory(card, worldOf(node(card, "go")));
    tapStory(card, worldOf(node(card, "out")));
    EXPECT_EQ(narrations(9), 1u) << "taps on the buttons";
    EXPECT_TRUE(card->hasStoryPlayedOnce());
    tapStory(card, story);
    EXPECT_EQ(narrations(9), 2u);
    // Starting a retelling clears the flag again, which is why the next tap adds no third
    // narration.
    EXPECT_FALSE(card->hasStoryPlayedOnce());
    tapStory(card, story);
    EXPECT_EQ(narrations(9), 2u) << "the retelling is a first telling again";
    wait(3.1f);
    EXPECT_TRUE(card->hasStoryPlayedOnce());
}

TEST_F(ReadyTest, RefillPutsTheButtonsBackAboveAndDisabled) {
    PopReady* card = open(4);
    ASSERT_NE(card, nullptr);
    // Both gates are passed first, the buttons after 0.75 s and the story after 3 s, so the refill
    // has two set flags to clear.
    wait(kButtonsIn + 3.1f);
    ASSERT_TRUE(card->areButtonsEnabled() && card->hasStoryPlayedOnce());
    card->updateData(10);
    EXPECT_FALSE(card->areButtonsEnabled());
    EXPECT_FALSE(card->hasStoryPlayedOnce()) << "the next patient's story is yet to be told";
    EXPECT_EQ(card->getGame(), 10);
    QXLayer* go = card->getLayout()->getSubLayer("goLayer");
    QXLayer* out = card->getLayout()->getSubLayer("outLayer");
    EXPECT_FALSE(go->isVisible() || out->isVisible());
    // The buttons wait above their saved places, by 170 for go and 140 for out, and hidden, ready
    // to fly down at the next show.
    EXPECT_EQ(go->getPosition(), go->getSavedPosition() + Vec2(0, 170));
    EXPECT_EQ(out->getPosition(), out->getSavedPosition() + Vec2(0, 140));
    card->close(0);
    EXPECT_EQ(closes, 0) << "as before a show: no close until the buttons are in again";
    EXPECT_TRUE(card->isVisible());
}
