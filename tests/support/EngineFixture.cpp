/*
 * Brings each engine test to the same starting state and drives the director in fixed steps, so a
 * run does not depend on real time. Both steppers end in Director::stepFrame.
 */
#include "support/EngineFixture.h"

#include <cmath>

#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"

namespace testing_support {

using namespace engine;

void stepFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) Director::getInstance()->stepFrame(dt);
}

void stepSeconds(float seconds, float dt) {
    // The small subtraction absorbs float error in the quotient: 0.5 s at 1/60 s a frame is 30
    // frames, but a quotient of 30.00001 would round up to 31 without it.
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
    stepFrames(frames, dt);
}

void EngineTest::SetUp() {
    Clock::useVirtualTime();
    Random::seed(1);
    Director::getInstance()->reset();
    makeView(1363, 768);
}

void EngineTest::TearDown() {
    Director::getInstance()->reset();
    AutoreleasePool::getInstance()->clear();
}

GLView* EngineTest::makeView(float frameW, float frameH, float designW, float designH, bool fixedHeight) {
    GLView* view = GLView::createWithRect("test", Rect(0, 0, frameW, frameH));
    Director::getInstance()->setOpenGLView(view);
    view->setDesignResolutionSize(designW, designH,
                                  fixedHeight ? ResolutionPolicy::FIXED_HEIGHT : ResolutionPolicy::NO_BORDER);
    return view;
}

Scene* EngineTest::runEmptyScene() {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // One frame is stepped here, so a test that counts frames starts after it.
    stepFrames(1);
    return scene;
}

}  // namespace testing_support
