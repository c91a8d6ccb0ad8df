#pragma once
// Four progress widgets a treatment game may show over its scene; each is a layer holding its own
// layout, centred in the window and scaled to the screen height, added to the owner given.
//   - ProgressDefault: a horizontal bar with a star travelling along it; in and out animations.
//   - ProgressPointer: a pointer that crosses the great and the good area over a total time.
//   - ProgressSpecial: one or two markers running along a bar, each over its own time, telling
//     which area they are in.
//   - ProgressVertical: a vertical bar that fills at a rate while running.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "toolkit/QXLayer.h"

namespace engine {
class ProgressTimer;
class Sprite;
}  // namespace engine
class QXLayerJson;

// The widgets' common part: the layout, and its named sprite turned into a progress timer.
class ProgressWidget : public QXLayer {
public:
    using Callback = std::function<void()>;
    QXLayerJson* getLayout() const { return _layout; }
    engine::ProgressTimer* getTimer() const { return _timer; }

protected:
    // Loads the layout, centred in the window and scaled to the screen height. create adds the
    // widget to its owner (when given) once it is built.
    bool initWidget(const char* file);
    // Replaces the layout's sprite by a bar timer growing along x (horizontal) or y, added to the
    // parent given (or the sprite's own parent).
    bool makeBar(const char* spriteName, bool horizontal, engine::Node* parent = nullptr);

    QXLayerJson* _layout = nullptr;
    engine::ProgressTimer* _timer = nullptr;
};

class ProgressDefault : public ProgressWidget {
public:
    static constexpr const char* kFile = "game/json/ProgressDefault.json";
    static constexpr float kMoveSeconds = 0.1f;
    static constexpr float kStarMargin = 50;
    static ProgressDefault* create(engine::Node* owner);
    bool init() override;

    // 0..100 (clamped): the bar and the star move there in 0.1 s; 100 runs the completion callback.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    void setCompletionCallback(Callback callback) { _onComplete = std::move(callback); }
    // "progressIn", and "Common:toolIn" 0.2 s later.
    void show();
    // "progressOut", then the callback.
    void hide(Callback onHidden);
    // Where the star stands at the percentage, in its parent's space.
    engine::Vec2 starPositionAt(float percentage) const;

private:
    float _percentage = 0;
    engine::Vec2 _starStart;
    Callback _onComplete;
};

class ProgressPointer : public ProgressWidget {
public:
    static constexpr const char* kFile = "game/json/progressPointer.json";
    enum State { StateGreat = 1, StateGood = 2, StateEnd = 3 };
    // thresholds: fractions of the total time where the good area begins and where it ends.
    static ProgressPointer* create(engine::Node* owner, const std::string& name, float totalSeconds,
                                   float goodFrom, float endAt);
    bool init(const std::string& name, float totalSeconds, float goodFrom, float endAt);

    void setCompletionCallback(Callback callback) { _onComplete = std::move(callback); }
    void runProcess();
    void pauseProcess();
    int getState() const { return _state; }
    float getElapsed() const { return _elapsed; }
    const std::string& getWidgetName() const { return _name; }
    // The state at a fraction of the total time.
    int stateAt(float fraction) const;

private:
    void step(float dt);

    std::string _name;
    float _total = 1, _goodFrom = 0.5f, _endAt = 1;
    float _elapsed = 0;
    int _state = StateGreat;
    engine::Vec2 _start, _end;
    engine::Node* _pointer = nullptr;
    Callback _onComplete;
};

class ProgressSpecial : public ProgressWidget {
public:
    static constexpr const char* kFile = "game/json/progressSpecial.json";
    // Where a marker's fraction of its run lies.
    struct Area {
        bool operate, notGood, halfGood, good, goodLater, burnt, ended;
    };
    static Area areaOf(float fraction);
    // markerSeconds: the run time of each marker (one or two).
    static ProgressSpecial* create(engine::Node* owner, const std::vector<float>& markerSeconds);
    bool init(const std::vector<float>& markerSeconds);

    void runProcess();
    void pauseProcess();
    size_t getMarkerCount() const { return _markers.size(); }
    float getFraction(size_t marker) const;
    Area getArea(size_t marker) const { return areaOf(getFraction(marker)); }
    engine::Node* getMarker(size_t marker) const;

private:
    struct Marker {
        engine::Node* node = nullptr;
        float seconds = 1;
        float elapsed = 0;
    };
    void step(float dt);

    std::vector<Marker> _markers;
    float _barStartX = 0, _barWidth = 0;
};

class ProgressVertical : public ProgressWidget {
public:
    static constexpr const char* kFile = "game/json/progressVertical.json";
    static constexpr float kDefaultRate = 0.1f;
    static ProgressVertical* create(engine::Node* owner);
    bool init() override;

    // Percentage points a frame, 0..1; any other value becomes 0.1.
    void setRate(float rate);
    float getRate() const { return _rate; }
    void runProcess();
    void pauseProcess();
    void setCompletionCallback(Callback callback) { _onComplete = std::move(callback); }

private:
    void step(float dt);

    float _rate = kDefaultRate;
    Callback _onComplete;
};
