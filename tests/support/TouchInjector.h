#pragma once
// Injects touches the way the host does: through the window, in screen pixels (origin top-left).
// It steps no frames; tests step the director themselves where timing matters.
#include "engine/base/Types.h"

namespace engine {
class GLView;
class Node;
}  // namespace engine

namespace testing_support {

class TouchInjector {
public:
    // The director's window unless another is given.
    explicit TouchInjector(engine::GLView* view = nullptr);

    void down(int id, const engine::Vec2& screen);
    void move(int id, const engine::Vec2& screen);
    void up(int id, const engine::Vec2& screen);
    void cancel(int id, const engine::Vec2& screen);

    // Down and up at one point.
    void tap(const engine::Vec2& screen, int id = 0);
    // Down at `from`, `steps` evenly spaced moves ending at `to`, up at `to`.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 5, int id = 0);

    // The screen pixel showing a world (GL) point, and the one at the centre of a node's content.
    engine::Vec2 screenOfWorld(const engine::Vec2& world) const;
    engine::Vec2 screenOfNode(const engine::Node* node) const;

private:
    engine::GLView* _view;
};

}  // namespace testing_support
