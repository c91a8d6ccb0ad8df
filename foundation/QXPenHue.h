#pragma once
// The hue pen: a pen whose stamps are SpriteWithHue sprites, all with the pen's one hue. The hue
// can step while drawing (a rainbow pen), kept inside or outside a band of hue angles, and each
// drawing step counts how many of its stamps fell inside the canvas, so that the hue changes only
// while the player really paints. Main thread only.
#include <functional>
#include <string>

#include "toolkit/QXPen.h"

class SpriteWithHue;

// Which hues addPenHue may stop at (hue plus start angle, degrees).
enum PenColorHueType : int {
    PenColorHueOutsideBand = 0,  // below 70 or above 275
    PenColorHueInsideBand = 1,   // above 70 and below 275
    PenColorHueAny = 2,
};

class QXPenHue : public QXPen {
public:
    using DrawingCallback = std::function<void(engine::Node*)>;

    // Null when the brush image cannot be loaded.
    static QXPenHue* create(const std::string& brushFile);
    bool init(const std::string& brushFile) override;

    // Degrees; values not above 0 or not below 360 become 0. Every stamp takes the hue.
    void setPenHue(float degrees);
    float getPenHue() const { return _penHue; }
    // Steps the hue by `step` degrees (wrapping at 360) until it suits the hue type, then gives it
    // to every stamp. Nothing when hue change is off or the pen erases. The search is bounded: when
    // no hue it reaches suits the type (a step of 0, or one that skips the band), the hue stays.
    void addPenHue(float step);
    void setOnDrawingCallBack(DrawingCallback callback) { _drawingCallBack = std::move(callback); }
    // Also picks the hue type: inside the band for 70..275, else outside.
    void setStartHueAngle(float degrees);
    float getStartHueAngle() const { return _startHueAngle; }
    static float ConvertHueAngleToHue(float degrees) { return degrees / 180.0f * 3.1415927f; }

    // ---- virtual in this order
    virtual int getEachchangeNum() const { return _eachchangeNum; }
    virtual void setEachchangeNum(int n) { _eachchangeNum = n; }
    virtual bool getAutoAddHueEachDraw() const { return _autoAddHueEachDraw; }
    virtual void setAutoAddHueEachDraw(bool on) { _autoAddHueEachDraw = on; }
    virtual int getPenIndex() const { return _penIndex; }
    virtual void setPenIndex(int index) { _penIndex = index; }
    virtual int getHueChangeAble() const { return _hueChangeAble; }
    virtual void setHueChangeAble(int able) { _hueChangeAble = able; }
    virtual PenColorHueType getPenHueType() const { return _penHueType; }
    virtual void setPenHueType(PenColorHueType type) { _penHueType = type; }
    virtual bool getPlaySoundWhenMoving() const { return _playSoundWhenMoving; }
    virtual void setPlaySoundWhenMoving(bool on) { _playSoundWhenMoving = on; }
    // After each drawing step: the automatic hue step (more than 4 stamps inside the canvas, at
    // most every 500 ms), then the owner's callback.
    virtual void doEventDrawingCallBack();

    // One drawing step: counts the stamps inside the canvas, then runs the drawing callback.
    void drawLine(const engine::Vec2& from, const engine::Vec2& to) override;
    QXPen* clone() override;

    static constexpr const char* kMovingSound = "P008:015";

protected:
    void onStrokeDot() override;

private:
    bool _drawHueLine(const engine::Vec2& from, const engine::Vec2& to);
    void _visitHueSprite(const engine::Vec2& position, const engine::Vec2& previous, const engine::Vec2& next);
    void applyHue();
    bool hueSuitsType() const;

    float _penHue = 0.0f;
    SpriteWithHue* _hueSprite = nullptr;  // the first pool member
    DrawingCallback _drawingCallBack;
    int _eachchangeNum = 0;
    bool _autoAddHueEachDraw = false;
    int _penIndex = 0;
    int _hueChangeAble = 0;
    PenColorHueType _penHueType = PenColorHueAny;
    bool _playSoundWhenMoving = false;
    float _startHueAngle = 0.0f;
};
