/*
 * Turns platform input into engine events and sends them through the director's dispatcher. Each
 * event lives on the stack, so handlers must not keep its pointer after dispatchEvent returns.
 */
#include "engine/platform/InputDispatch.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/platform/Director.h"

namespace engine {

void dispatchTouchEvent(int code, const std::vector<Touch*>& touches) {
    EventTouch event;
    static constexpr EventTouch::EventCode codes[] = {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED,
                                                      EventTouch::EventCode::ENDED,
                                                      EventTouch::EventCode::CANCELLED};
    // The mask keeps the index within the four entries: 2 gives ENDED, while 5 wraps to 1, MOVED.
    event.setEventCode(codes[code & 3]);
    event.setTouches(touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void dispatchKeyEvent(InputKey key, bool pressed) {
    // Any key other than Back is sent as the menu key.
    EventKeyboard event(key == InputKey::Back ? EventKeyboard::KeyCode::KEY_BACK : EventKeyboard::KeyCode::KEY_MENU,
                        pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace engine
