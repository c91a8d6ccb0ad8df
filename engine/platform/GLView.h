#pragma once
// The window the game draws into: frame size in pixels, the design resolution and its policy,
// and the entry points through which the host (and tests) inject touches and keys in screen
// coordinates (pixels, origin top-left). The view calls nobody above it: whoever runs the frames
// (the Director) installs what it tells of a changed resolution and where its input goes.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch;

enum class InputKey { Back, Menu };

enum class ResolutionPolicy {
    EXACT_FIT,     // stretch both axes to the frame
    NO_BORDER,     // fill the frame, keep aspect, crop the overflow
    SHOW_ALL,      // fit inside the frame, keep aspect, bars where needed
    FIXED_HEIGHT,  // keep the design height, widen or narrow the design width to the frame's aspect
    FIXED_WIDTH,   // keep the design width, adjust the height
    UNKNOWN,
};

class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect);
    bool init(const std::string& viewName, const Size& frameSize);
    ~GLView() override;

    const std::string& getViewName() const { return _viewName; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // After the policy: FIXED_HEIGHT and FIXED_WIDTH change one side of the asked size.
    const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Where the design rectangle lands on the frame, in pixels (origin bottom-left).
    const Rect& getViewPortRect() const { return _viewPortRect; }
    // GL viewport in pixels for a rectangle given in design points.
    Rect viewportForDesignRect(const Rect& designRect) const;

    // Screen pixels (origin top-left) to view points (design points, origin top-left) and back.
    Vec2 screenToView(const Vec2& screen) const;
    Vec2 viewToScreen(const Vec2& view) const;

    // Touch injection in screen pixels. Ids are the platform's pointer ids.
    void handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[]);
    // One-finger conveniences.
    void touchBegin(int id, float x, float y) { handleTouchesBegin(1, &id, &x, &y); }
    void touchMove(int id, float x, float y) { handleTouchesMove(1, &id, &x, &y); }
    void touchEnd(int id, float x, float y) { handleTouchesEnd(1, &id, &x, &y); }
    void touchCancel(int id, float x, float y) { handleTouchesCancel(1, &id, &x, &y); }
    // The touches currently down, in the order they began.
    std::vector<Touch*> getAllTouches() const;
    // Ends every touch in progress as cancelled (e.g. on going to the background).
    void cancelAllTouches();
    // Forgets every touch in progress without telling anyone, for when what it went to is gone
    // (a reset of the director): the ids are free for new touches.
    void dropAllTouches();

    // Keys: the Android back and menu keys.
    void handleBackKey(bool pressed);
    void handleMenuKey(bool pressed);

    void end() {}

    // Told after the design resolution or the frame size changed.
    void setDesignResolutionListener(std::function<void()> listener) { _designResolutionListener = std::move(listener); }
    // Where input goes: a batch of touches (code 0 began, 1 moved, 2 ended, 3 cancelled), a key
    // pressed or released. Without handlers the view keeps its touches and drops the events.
    using TouchHandler = std::function<void(int code, const std::vector<Touch*>& touches)>;
    using KeyHandler = std::function<void(InputKey key, bool pressed)>;
    void setInputHandlers(TouchHandler touches, KeyHandler keys) {
        _touchHandler = std::move(touches);
        _keyHandler = std::move(keys);
    }

private:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void handleTouches(TouchPhase phase, int num, const int ids[], const float xs[], const float ys[]);
    void updateDesignResolution();

    std::string _viewName;
    Size _frameSize;
    Size _requestedDesignSize;
    Size _designResolutionSize;
    ResolutionPolicy _policy = ResolutionPolicy::UNKNOWN;
    float _scaleX = 1, _scaleY = 1;
    Rect _viewPortRect;
    std::vector<std::pair<int, Touch*>> _touches;  // retained, in the order they began
    std::function<void()> _designResolutionListener;
    TouchHandler _touchHandler;
    KeyHandler _keyHandler;
};

}  // namespace engine
