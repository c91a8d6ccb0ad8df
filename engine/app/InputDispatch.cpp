// The window's raw input turned into events for the director's dispatcher.
#include "engine/app/InputDispatch.h"

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"

namespace engine {

void dispatchTouchEvent(int code, const std::vector<Touch*>& touches) {
    // Only 0 to 3 may reach the enum cast below; another phase is logged and dropped, so no
    // listener sees it.
    if (code < 0 || code > 3) {
        ENGINE_LOG("ignored touch phase %d", code);
        return;
    }
    // The event is on the stack and is gone once dispatchEvent returns.
    EventTouch event;
    event.setEventCode(static_cast<EventTouch::EventCode>(code));
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void dispatchKeyEvent(InputKey key, bool pressed) {
    // Back becomes KEY_BACK; whatever other key arrives becomes KEY_MENU.
    EventKeyboard event(key == InputKey::Back ? EventKeyboard::KeyCode::KEY_BACK : EventKeyboard::KeyCode::KEY_MENU,
                        pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace engine
