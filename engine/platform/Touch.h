#pragma once
// One finger. Its points are kept in view space (design points, origin top-left) as the window
// reports them; the plain getters give GL space (origin bottom-left), which is world space, by the
// conversion the one who knows the window installs (the Director). Game code may create touches and
// move them itself with setTouchInfo.
#include <functional>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;

    // Moves the touch to a view-space point. The first call also sets the start and previous points.
    void setTouchInfo(int id, float x, float y);
    int getID() const { return _id; }

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // Current minus previous location, in GL space.
    Vec2 getDelta() const;

    const Vec2& getLocationInView() const { return _point; }
    const Vec2& getPreviousLocationInView() const { return _prevPoint; }
    const Vec2& getStartLocationInView() const { return _startPoint; }

    // View points to GL points for every touch; until one is installed y is flipped about zero.
    static void setViewToGL(std::function<Vec2(const Vec2&)> convert);

private:
    int _id = 0;
    bool _started = false;
    Vec2 _point, _prevPoint, _startPoint;
};

}  // namespace engine
