#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Touch.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {
class GLViewTest : public EngineTest {};

// The start-up rule: fixed height when the long side over the short one exceeds 16:9.
bool isWide(float w, float h) { return w / h > 1.7777778f; }
}  // namespace

TEST_F(GLViewTest, DesignResolutionPoliciesAtCommonFrames) {
    struct Case {
        float frameW, frameH;
        Size winSize, visibleSize;
        Vec2 visibleOrigin;
        float scale;
    } cases[] = {
        // Exactly the design size.
        {1363, 768, {1363, 768}, {1363, 768}, {0, 0}, 1.0f},
        // 16:9 is not wider than 16:9: no border, cropped top and bottom by a hair.
        {1920, 1080, {1363, 768}, {1363, 1080 / (1920 / 1363.0f)}, {0, (768 - 1080 / (1920 / 1363.0f)) / 2},
         1920 / 1363.0f},
        // 2:1 is wide: the height is kept and the design width grows.
        {2160, 1080, {1536, 768}, {1536, 768}, {0, 0}, 1080 / 768.0f},
        // 4:3 tablets: no border, cropped left and right.
        {2048, 1536, {1363, 768}, {1024, 768}, {(1363 - 1024) / 2.0f, 0}, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameW << "x" << c.frameH);
        GLView* view = makeView(c.frameW, c.frameH, 1363, 768, isWide(c.frameW, c.frameH));
        Director* d = Director::getInstance();
        EXPECT_EQ(d->getWinSize(), c.winSize);
        EXPECT_NEAR(d->getVisibleSize().width, c.visibleSize.width, 0.01);
        EXPECT_NEAR(d->getVisibleSize().height, c.visibleSize.height, 0.01);
        EXPECT_NEAR(d->getVisibleOrigin().x, c.visibleOrigin.x, 0.01);
        EXPECT_NEAR(d->getVisibleOrigin().y, c.visibleOrigin.y, 0.01);
        EXPECT_NEAR(view->getScaleX(), c.scale, 1e-5);
        EXPECT_NEAR(view->getScaleY(), c.scale, 1e-5);
    }
}

TEST_F(GLViewTest, ScreenPixelsMapToDesignPointsWithTheOriginBottomLeft) {
    GLView* view = makeView(2048, 1536, 1363, 768, false);  // scale 2, 341 px cropped each side
    Director* d = Director::getInstance();
    Vec2 centre = d->convertToGL(view->screenToView(Vec2(1024, 768)));
    EXPECT_NEAR(centre.x, 1363 / 2.0f, 0.01);
    EXPECT_NEAR(centre.y, 384, 0.01);
    // The top-left pixel of the screen is the top-left corner of the visible rectangle.
    Vec2 topLeft = d->convertToGL(view->screenToView(Vec2(0, 0)));
    EXPECT_NEAR(topLeft.x, d->getVisibleOrigin().x, 0.01);
    EXPECT_NEAR(topLeft.y, 768, 0.01);
    Vec2 back = view->viewToScreen(view->screenToView(Vec2(300, 200)));
    EXPECT_NEAR(back.x, 300, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
}

// A touch still held when its view goes, or when the director is reset between cases, must not
// stay behind: the view frees it, and after a reset the same finger id begins a new touch.
TEST_F(GLViewTest, TouchesStillHeldAreFreedWithTheViewAndForgottenAtAReset) {
    GLView* view = Director::getInstance()->getOpenGLView();
    view->touchBegin(0, 100, 100);
    ASSERT_EQ(view->getAllTouches().size(), 1u);
    RefPtr<Touch> held(view->getAllTouches()[0]);
    EXPECT_EQ(held->getReferenceCount(), 2u);
    makeView(1363, 768);
    AutoreleasePool::getInstance()->clear();  // the old view goes
    EXPECT_EQ(held->getReferenceCount(), 1u) << "the view freed its touch";

    view = Director::getInstance()->getOpenGLView();
    view->touchBegin(0, 100, 100);
    Director::getInstance()->reset();
    EXPECT_TRUE(view->getAllTouches().empty());
    view->touchBegin(0, 300, 200);
    ASSERT_EQ(view->getAllTouches().size(), 1u);
    EXPECT_EQ(view->getAllTouches()[0]->getLocationInView(), view->screenToView(Vec2(300, 200)));
    view->touchEnd(0, 300, 200);
}
