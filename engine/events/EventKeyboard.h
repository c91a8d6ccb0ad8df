#pragma once
// A key press or release. On the device only the back and menu keys arrive; the desktop's escape
// key is the back key.
#include "engine/events/Event.h"

namespace engine {

class EventKeyboard : public Event {
public:
    // The back key is 6 and the menu key 18: game code compares against these numbers.
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_ESCAPE = 6,
        KEY_BACK = KEY_ESCAPE,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_RETURN = 9,
        KEY_ENTER = KEY_RETURN,
        KEY_CAPS_LOCK = 10,
        KEY_SHIFT = 11,
        KEY_CTRL = 12,
        KEY_ALT = 13,
        KEY_INSERT = 14,
        KEY_DELETE = 15,
        KEY_HOME = 16,
        KEY_END = 17,
        KEY_MENU = 18,
        KEY_PG_UP = 19,
        KEY_PG_DOWN = 20,
        KEY_LEFT_ARROW = 21,
        KEY_RIGHT_ARROW = 22,
        KEY_UP_ARROW = 23,
        KEY_DOWN_ARROW = 24,
        KEY_SPACE = 25,
        KEY_0 = 30, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        KEY_A = 40, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
        KEY_F1 = 70, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed) : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

}  // namespace engine
