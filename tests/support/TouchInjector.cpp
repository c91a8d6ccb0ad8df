/*
 * Turns test gestures into the window's touch calls, and world or node positions into the screen
 * pixels those calls take.
 */
#include "support/TouchInjector.h"

#include "engine/app/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Node.h"

namespace testing_support {

using namespace engine;

// Looked up once, so an injector keeps its window even if the director's changes later.
TouchInjector::TouchInjector(GLView* view) : _view(view ? view : Director::getInstance()->getOpenGLView()) {}

void TouchInjector::down(int id, const Vec2& s) { _view->touchBegin(id, s.x, s.y); }
void TouchInjector::move(int id, const Vec2& s) { _view->touchMove(id, s.x, s.y); }
void TouchInjector::up(int id, const Vec2& s) { _view->touchEnd(id, s.x, s.y); }
void TouchInjector::cancel(int id, const Vec2& s) { _view->touchCancel(id, s.x, s.y); }

void TouchInjector::tap(const Vec2& screen, int id) {
    down(id, screen);
    up(id, screen);
}

void TouchInjector::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    down(id, from);
    // Starts at 1 because down already reported `from`; 5 steps land at 1/5, 2/5 and so on up to
    // 5/5. With no steps the touch goes straight from down to up.
    for (int i = 1; i <= steps; ++i) move(id, from.lerp(to, static_cast<float>(i) / static_cast<float>(steps)));
    up(id, to);
}

Vec2 TouchInjector::screenOfWorld(const Vec2& world) const {
    return _view->viewToScreen(Director::getInstance()->convertToUI(world));
}

Vec2 TouchInjector::screenOfNode(const Node* node) const {
    const Size& size = node->getContentSize();
    return screenOfWorld(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
}

}  // namespace testing_support
