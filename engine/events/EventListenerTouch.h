#pragma once
// Touch listeners. A one-by-one listener sees each finger on its own: it claims a finger by
// returning true from onTouchBegan and then alone receives that finger's moves and end; while it
// swallows (the flag may change at any time), listeners after it do not see the claimed finger.
// An all-at-once listener receives, per phase, every finger no one-by-one listener swallowed.
#include <functional>
#include <string>
#include <vector>

#include "engine/events/EventListener.h"
#include "engine/platform/Touch.h"

namespace engine {

class Event;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    using TouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();
    bool init();

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    EventListenerTouchOneByOne* clone() override;

    // Without onTouchBegan the listener claims nothing.
    TouchBeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

private:
    friend class EventDispatcher;

    bool hasClaimed(const Touch* touch) const;
    void dropClaim(const Touch* touch);

    bool _needSwallow = false;
    // Retained so that a freed touch's address can never be mistaken for a new touch.
    std::vector<RefPtr<Touch>> _claimedTouches;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();
    bool init();

    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;
};

}  // namespace engine
