#pragma once
// The seam between the window's raw input and the event system: the Director hands these to its
// GLView as the view's input handlers; they turn touches and keys into events and dispatch them.
#include <vector>

#include "engine/platform/GLView.h"

namespace engine {

class Touch;

// code: 0 began, 1 moved, 2 ended, 3 cancelled.
void dispatchTouchEvent(int code, const std::vector<Touch*>& touches);
void dispatchKeyEvent(InputKey key, bool pressed);

}  // namespace engine
