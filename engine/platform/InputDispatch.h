#pragma once
// The seam between the window's raw input and the event system: GLView hands over touches and
// keys, the events module turns them into events and dispatches them.
#include <vector>

namespace engine {

class Touch;

enum class InputKey { Back, Menu };

// code: 0 began, 1 moved, 2 ended, 3 cancelled.
void dispatchTouchEvent(int code, const std::vector<Touch*>& touches);
void dispatchKeyEvent(InputKey key, bool pressed);

}  // namespace engine
