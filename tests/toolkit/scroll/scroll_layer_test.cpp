// Scroll layers: strip building, limits and pages, the rubber band, flings, paging, pausing and
// the fixed background, driven by real touches through the window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../ToolkitTestNodes.h"
#include "engine/base/Clock.h"
#include "support/EngineFixture.h"
#include "toolkit/QXScrollLayer.h"

using namespace engine;
using namespace toolkit_test;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace {

// Most strips below use entries as wide as the window, so one entry is one page and page n rests
// at -400 x n.
constexpr float kWindow = 400;
constexpr float kStripY = 100;  // the window spans y 100 .. 300

class ScrollLayerTest : public ToolkitTest {
protected:
    // A horizontal window of 400 x 200 at (0, 100) holding entries of the given widths edge to edge
    // (with the gap between them), built and put on stage.
    QXHScrollLayer* horizontalStrip(const std::vector<float>& widths, float gap = 0, bool paged = false) {
        // A node's position is its centre here, so each entry goes to its left edge plus half its
        // width. Widths 300, 300, 300 with a gap of 100 give centres 150, 550 and 950. Paging is
        // set and the entries are added before initWithSubNodes, which builds the strip from them.
        auto* layer = QXHScrollLayer::create();
        layer->setContentSize(Size(kWindow, 200));
        layer->setPosition(0, kStripY);
        float x = 0;
        for (float width : widths) {
            TestSprite* entry = TestSprite::create(Size(width, 100));
            entry->setPosition(x + width / 2, 100);
            layer->addChild(entry);
            x += width + gap;
        }
        layer->setPaged(paged);
        layer->initWithSubNodes(false);
        scene->addChild(layer);
        return layer;
    }

    // down at `from`, `frames` frames later one move by dx and the release there.
    static void swipe(float dx, int frames, const Vec2& from = Vec2(200, 200)) {
        // The time between touch and release decides whether a fling follows, and it is frames /
        // 60 s. No frame passes between the move and the release, so the caller has to step frames
        // to see the settle.
        down(from);
        stepFrames(frames);
        move(from + Vec2(dx, 0));
        up(from + Vec2(dx, 0));
    }
};

TEST_F(ScrollLayerTest, LimitsAndPageCounts) {
    struct Case {
        std::vector<float> widths;
        float min;
        float pages;
    };
    // n = 3.0 and 3.025 give 3 pages; 3.075 gives 4.
    for (const Case& c : {Case{{400, 400, 400}, -800, 3}, Case{{400, 400, 410}, -810, 3},
                          Case{{400, 400, 430}, -830, 4}, Case{{100}, 0, 1}}) {
        // The lower limit is the window's width less the strip's: 400 - 1210 = -810. A strip
        // shorter than the window, such as the single entry of 100, cannot scroll, so both its
        // limits are 0.
        QXHScrollLayer* layer = horizontalStrip(c.widths);
        EXPECT_EQ(layer->getMinPosition(), c.min);
        EXPECT_EQ(layer->getMaxPosition(), 0);
        EXPECT_EQ(layer->getPageCount(), c.pages);
        EXPECT_EQ(layer->getScrollRect(), Rect(0, kStripY, kWindow, 200));
        EXPECT_EQ(layer->getLastPagePosition(), Vec2(c.min, kStripY));
        // The strip leaves the stage before the next case builds one in the same place.
        layer->removeFromParent();
    }
    QXHScrollLayer* layer = horizontalStrip({400, 400, 400});
    // The spaces widen the limits at both ends: 0 + 30 at the start and -800 - 20 at the end.
    layer->setScrollFirstLastSpace(30, 20);
    EXPECT_EQ(layer->getMaxPosition(), 30);
    EXPECT_EQ(layer->getMinPosition(), -820);
    // The page is a fraction of the window's width, 600 / 400, and the space at the start does not
    // count. A position beyond the strip is held to the last page, 2.
    EXPECT_FLOAT_EQ(layer->getPageFromPosition(-600), 1.5f);
    EXPECT_FLOAT_EQ(layer->getPageFromPosition(-2000), 2);
}

TEST_F(ScrollLayerTest, EntriesReachHalfWayIntoTheGaps) {
    // Neighbours share each gap evenly. The outer entries gain 50 on their one inner side (350),
    // the middle one 50 on both (400). The height is the window's 200, not the entry's 100.
    QXHScrollLayer* layer = horizontalStrip({300, 300, 300}, 100);
    ASSERT_EQ(layer->getItemCount(), 3);
    EXPECT_EQ(layer->getItem(0)->getWidth(), 350);
    EXPECT_EQ(layer->getItem(1)->getWidth(), 400);
    EXPECT_EQ(layer->getItem(2)->getWidth(), 350);
    EXPECT_EQ(layer->getItem(1)->getHeight(), 200);
    Node* middle = layer->getItem(1)->getContentNode();
    EXPECT_EQ(middle->getTag(), 1);
    EXPECT_EQ(layer->getItemIndex(middle), 1);
    EXPECT_FALSE(layer->getItem(1)->getContentBase()->isTouchSwallowsTouches());
    int first = -1, last = -1;
    float position = 0;
    // Page 1 starts at 400 on the strip. The entry there is the second, which spans 350 to 750, so
    // the position handed back is that entry's own start and not the page's.
    layer->getPageItems(1, &first, &last, &position);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);  // the page ends at 799, inside the third entry
    EXPECT_EQ(position, 350);
}

TEST_F(ScrollLayerTest, VerticalStripRunsTopFirst) {
    auto* layer = QXVScrollLayer::create();
    layer->setContentSize(Size(kWindow, 200));
    layer->setPosition(0, kStripY);
    for (float y : {-300.0f, 100.0f, -100.0f}) {  // shuffled: sorted by height, top first
        TestSprite* entry = TestSprite::create(Size(kWindow, 200));
        entry->setPosition(200, y);
        layer->addChild(entry);
    }
    layer->initWithSubNodes(false);
    scene->addChild(layer);
    // The entries fill 200 down to -400. At y 100 the window shows the top entry, and scrolling on
    // moves the layer up, so the start is the minimum and the end lies 600 - 200 = 400 higher.
    EXPECT_EQ(layer->getScrollContentSize(), Size(kWindow, 600));
    EXPECT_EQ(layer->getMinPosition(), kStripY);
    EXPECT_EQ(layer->getMaxPosition(), kStripY + 400);
    EXPECT_EQ(layer->getPageCount(), 3);
    EXPECT_EQ(layer->getItem(0)->getContentNode()->getPositionY(), 100);
    EXPECT_EQ(layer->getItem(2)->getContentNode()->getPositionY(), -300);
    // Pages count from the minimum here: (300 - 100) / 200 = 1.
    EXPECT_FLOAT_EQ(layer->getPageFromPosition(kStripY + 200), 1);
}

TEST_F(ScrollLayerTest, TheRubberBandSlowsDragsBeyondTheEnd) {
    QXHScrollLayer* layer = horizontalStrip({400, 400, 400});
    down(Vec2(200, 200));
    // This move starts at the limit itself, so it is not slowed although it ends 100 beyond it.
    // The slowing goes by how far out the layer was before the move.
    move(Vec2(300, 200));
    EXPECT_FLOAT_EQ(layer->getPositionX(), 100);
    // 100 beyond the start, a further 10 moves it 10 x 50 / 150.
    move(Vec2(310, 200));
    EXPECT_NEAR(layer->getPositionX(), 103.333f, 1e-3f);
    EXPECT_EQ(layer->getPositionY(), kStripY);
    up(Vec2(310, 200));
    stepSeconds(0.25f);
    EXPECT_EQ(layer->getPositionX(), 0);  // settled back in 0.2 s
}

TEST_F(ScrollLayerTest, FlingTargets) {
    struct Case {
        int frames;  // between touch and release, 1/60 s each
        float dx;
        float expected;
    };
    // From -400 (page 1): released after 150 ms with d 60: one 60 further; after 83 ms: two; after
    // 250 ms no further at all; d 30 is no fling.
    for (const Case& c : {Case{9, 60, -280}, Case{5, 60, -220}, Case{15, 60, -340}, Case{9, 30, -370}}) {
        // The drag itself always counts in full, -400 + 60 = -340, and the fling is added to that:
        // two more times 60 gives -220 for the release after 5 frames.
        QXHScrollLayer* layer = horizontalStrip({400, 400, 400});
        layer->setPositionX(-400);
        int stopped = 0;
        // The callback has to come once for each swipe, also for the ones that end without a
        // fling.
        layer->setOnScrollStoped([&stopped](QXScrollLayer*) { ++stopped; });
        swipe(c.dx, c.frames);
        stepSeconds(0.35f);
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.expected) << c.frames << " frames, " << c.dx;
        EXPECT_EQ(stopped, 1);
        layer->removeFromParent();
    }
}

TEST_F(ScrollLayerTest, AFlingPastTheEndBouncesBack) {
    QXHScrollLayer* layer = horizontalStrip({400, 400, 400});
    layer->setPositionX(-100);
    int stopped = 0;
    layer->setOnScrollStoped([&stopped](QXScrollLayer*) { ++stopped; });
    swipe(60, 3);  // 50 ms: to -40 + 4 x 60, past the start
    stepSeconds(0.1f);
    // On its way out the layer shows about 50 beyond the start, not the 200 the fling adds up to.
    // The stop is reported only after the way back, so the count is still 0.
    EXPECT_NEAR(layer->getPositionX(), 50, 1);
    EXPECT_EQ(stopped, 0);
    stepSeconds(0.32f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    EXPECT_EQ(stopped, 1);

    // With limit scroll on, the bounce leaves out the overshoot.
    layer->setLimitScroll(true);
    layer->setPositionX(-100);
    swipe(60, 3);
    // Three frames in, the layer would be beyond the start if the overshoot were still there.
    stepFrames(3);
    EXPECT_LE(layer->getPositionX(), 0);
    stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
}

TEST_F(ScrollLayerTest, TouchingStopsASettle) {
    QXHScrollLayer* layer = horizontalStrip({400, 400, 400});
    layer->setPositionX(-400);
    swipe(60, 9);
    // The fling runs from -340 to -280, and 0.1 s is too short for it to arrive, so the layer must
    // be strictly between the two.
    stepSeconds(0.1f);
    const float during = layer->getPositionX();
    EXPECT_GT(during, -340);
    EXPECT_LT(during, -280);
    // Touching elsewhere in the window, without a move, is enough to hold the layer. It must stay
    // at the very position it had, for longer than the rest of the settle would take.
    down(Vec2(100, 200));
    stepSeconds(0.3f);
    EXPECT_EQ(layer->getPositionX(), during);
    up(Vec2(100, 200));
}

TEST_F(ScrollLayerTest, PagingTurnsBeyondAHundredPoints) {
    QXHScrollLayer* layer = horizontalStrip({400, 400, 400}, 0, true);
    std::vector<std::pair<int, int>> changes;
    layer->setOnPageChange([&changes](QXScrollLayer*, int page, int previous) { changes.emplace_back(page, previous); });
    // A drag of exactly 100 does not turn the page and the layer returns to 0; the next swipe,
    // 101, does turn it.
    swipe(-100, 3, Vec2(300, 200));
    stepSeconds(0.35f);
    EXPECT_EQ(layer->getCurrentPage(), 0);
    EXPECT_EQ(layer->getPositionX(), 0);
    swipe(-101, 3, Vec2(300, 200));
    stepSeconds(0.35f);
    EXPECT_EQ(layer->getCurrentPage(), 1);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -400);
    // Each entry fills a page, so the first item of page 1 is item 1.
    EXPECT_EQ(layer->getCurrentPageFirstItem(), layer->getItem(1));
    layer->showNextPage();
    stepSeconds(0.35f);
    layer->showNextPage();  // on the last page "next" stays there
    stepSeconds(0.35f);
    EXPECT_EQ(layer->getCurrentPage(), 2);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -800);
    swipe(150, 3, Vec2(100, 200));
    stepSeconds(0.35f);
    EXPECT_EQ(layer->getCurrentPage(), 1);
    // Only real changes are reported, as new page and previous page: the swipe of 100 and the call
    // on the last page leave no record.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {1, 2}}));

    layer->setIsPageScrollAni(false);  // page changes jump and wrap round
    // No frame is stepped from here on, so the jumps have to take effect within the call. With
    // three pages, -1 becomes 2 and 3 becomes 0.
    layer->showPage(-1, false, true);
    EXPECT_EQ(layer->getCurrentPage(), 2);
    layer->showPage(3, false, true);
    EXPECT_EQ(layer->getCurrentPage(), 0);
    EXPECT_EQ(layer->getPositionX(), 0);
}

TEST_F(ScrollLayerTest, ShowLastAndEnteringAgain) {
    QXHScrollLayer* free = horizontalStrip({400, 400, 400});
    free->showLast(false, false);
    EXPECT_EQ(free->getPositionX(), -800);
    QXHScrollLayer* paged = horizontalStrip({400, 400, 400}, 0, true);
    paged->showLast(false, false);
    EXPECT_EQ(paged->getCurrentPage(), 2);
    EXPECT_EQ(paged->getPositionX(), -800);
    // Taken off stage and back: the page stays unless the first page is marked unloaded.
    RefPtr<QXHScrollLayer> keep(paged);
    paged->removeFromParent();
    // This position belongs to no page, so it survives only if entering the stage does not place
    // the layer again.
    paged->setPositionX(-123);
    scene->addChild(paged);
    EXPECT_EQ(paged->getPositionX(), -123);
    paged->removeFromParent();
    // With the mark cleared, entering the stage moves the layer to its current page, 2, at -800.
    paged->setFirstPageLoaded(false);
    scene->addChild(paged);
    EXPECT_EQ(paged->getPositionX(), -800);
}

TEST_F(ScrollLayerTest, PauseAndResume) {
    QXHScrollLayer* layer = horizontalStrip({400, 400, 400});
    layer->setPositionX(-400);
    layer->pauseScroll();
    EXPECT_TRUE(layer->isScrollPaused());
    // Half a second between touch and release rules out a fling, so any change would come from the
    // drag alone.
    swipe(-50, 30);
    EXPECT_EQ(layer->getPositionX(), -400);
    layer->resumeScroll();
    stepFrames(3);  // 0.05 s: not yet
    // The touch goes down while the pause still holds. Its move comes 0.5 s later, yet the whole
    // drag is ignored.
    swipe(-50, 30);
    EXPECT_EQ(layer->getPositionX(), -400);
    stepSeconds(0.1f);
    EXPECT_FALSE(layer->isScrollPaused());
    swipe(-50, 30);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -450);
}

TEST_F(ScrollLayerTest, BackgroundTaggedAsFixedStaysInTheWindow) {
    auto* layer = QXHScrollLayer::create();
    layer->setContentSize(Size(kWindow, 200));
    layer->setPosition(0, kStripY);
    Node* fixed = Node::create();
    Node* moving = Node::create();
    // Both nodes go in before the background is locked, and the entries follow after it. The tag
    // alone tells the two apart; 7 is just a tag other than the fixed one.
    layer->getProtectedNode()->addChild(fixed, 0, QXScrollLayer::kFixedBackgroundTag);
    layer->getProtectedNode()->addChild(moving, 0, 7);
    moving->setPosition(200, 100);
    layer->lockLayerJsonBackground();
    for (float x : {200.0f, 600.0f, 1000.0f}) {
        TestSprite* entry = TestSprite::create(Size(kWindow, 100));
        entry->setPosition(x, 100);
        layer->addChild(entry);
    }
    layer->initWithSubNodes(true);
    scene->addChild(layer);
    EXPECT_TRUE(layer->isClipAreaEnabled());
    EXPECT_EQ(layer->getClipArea(), layer->getScrollRect());
    down(Vec2(300, 200));
    move(Vec2(150, 200));
    // The fixed node's place is read only after a frame has run with the new position.
    stepFrames(1);
    EXPECT_EQ(layer->getPositionX(), -150);
    EXPECT_EQ(fixed->convertToWorldSpace(Vec2::ZERO), Vec2(200, 200));  // the window's centre
    // The other node moves with the strip: 200 - 150 = 50.
    EXPECT_EQ(moving->convertToWorldSpace(Vec2::ZERO), Vec2(50, 200));
    up(Vec2(150, 200));
}

TEST_F(ScrollLayerTest, ItemApi) {
    auto* layer = QXHScrollLayer::create();
    std::vector<QXScrollItem*> items;
    std::vector<TestSprite*> nodes;
    for (int i = 0; i < 3; ++i) {
        nodes.push_back(TestSprite::create(Size(100, 80)));
        items.push_back(QXScrollItem::create(nodes.back(), 100, 100));
    }
    ASSERT_TRUE(layer->initWithItems(items, Rect(0, kStripY, 200, 100), Rect::ZERO, true, Color3B::BLUE, 0,
                                     false, true, 10));
    scene->addChild(layer);
    // Cells of 100 with gaps of 10: 320 long in a 200 window, so two pages.
    EXPECT_EQ(nodes[1]->getPosition(), Vec2(160, 50));
    EXPECT_EQ(layer->getScrollContentSize().width, 320);
    EXPECT_EQ(layer->getPageCount(), 2);
    EXPECT_EQ(layer->getMinPosition(), -120);
    // Item 2 starts at 220, but the layer cannot scroll further than 200 - 320 = -120, so the
    // limit is the answer.
    EXPECT_EQ(layer->getItemScrollPosition(2), -120);
    EXPECT_EQ(layer->getTouchRect(), Rect(0, kStripY, 200, 100));

    std::vector<Node*> clicked;
    layer->setOnItemClick([&clicked](Node* node, QXTouchEvent*) { clicked.push_back(node); });
    layer->setSpriteItemSelectedSuffix("_on", "");
    // The strip stands at y 100, so this touch is at (160, 50) on it, the centre of the second
    // cell.
    tap(Vec2(160, 150));
    EXPECT_EQ(clicked, std::vector<Node*>{nodes[1]});
    EXPECT_EQ(layer->getSelectedItem(), 1);
    // The log shows the suffix put on with "+" when an item is selected and taken off with "-"
    // when the selection moves on.
    EXPECT_EQ(nodes[1]->textureLog.back(), "+_on");
    layer->setSelectedItem(0);
    EXPECT_EQ(layer->getPreviousSelectedItem(), 1);
    EXPECT_EQ(nodes[1]->textureLog.back(), "-_on");

    // The test holds its own reference, because it still asks the node for its parent after the
    // item is removed.
    RefPtr<TestSprite> extra(TestSprite::create(Size(100, 80)));
    layer->insertItem(QXScrollItem::create(extra.get(), 100, 100), 0, true);
    EXPECT_EQ(layer->getItemIndex(extra.get()), 0);
    stepSeconds(0.25f);
    // The new cell pushes the old first one along by 100 + 10, from 50 to 160, once the animation
    // is over.
    EXPECT_EQ(nodes[0]->getPosition(), Vec2(160, 50));
    EXPECT_EQ(layer->getPageCount(), 3);  // 430 long
    layer->removeItem(0, false);
    EXPECT_EQ(extra->getParent(), nullptr);
    // Without animation the rest closes up within the call, so no frame is stepped before the
    // check.
    EXPECT_EQ(nodes[0]->getPosition(), Vec2(50, 50));
    layer->removeItem(5, false);  // nothing
    EXPECT_EQ(layer->getItemCount(), 3);
}

}  // namespace
