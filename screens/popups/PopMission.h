#pragma once
// The daily mission card: the clinic's calendar date, one icon per patient of the day (waiting,
// treated with a tick, or sent away) and three bonus heart slots. When the day is over its bonus
// hearts pop out of their slots one after the other (0.2 s apart) and fly to the map's heart
// counter; until the last one has arrived the card cannot be closed and its buttons are off.
// A waiting patient's icon asks the owner (the head-icon callback) to open that patient's story.
//
// The clinic map makes one (z 1001), sets the callbacks and the point the hearts fly to, and
// refills it with updateData each time it opens it.
#include "engine/base/Types.h"
#include "screens/popups/PopBase.h"

class QXSprite;

class PopMission : public PopBase {
public:
    using GameCallback = std::function<void(int game)>;

    static constexpr const char* kLayout = "game/json/p023_mission.json";
    static constexpr int kStyle = 6;
    static constexpr int kIcons = 4;
    static constexpr int kSlots = 3;
    static constexpr int kDaysInYear = 365;

    struct Date {
        int month = 1;  // 1..12
        int day = 1;    // 1..31
    };
    // The calendar date of clinic day painDay when the first day of play was day of the year
    // first (0 = 1 January), in a year of 365 days that wraps.
    static Date dateOf(int first, int painDay);

    // hearts: bonus hearts that fly (0..3); slots: heart slots shown filled (0..3). Null when the
    // layout cannot be loaded.
    static PopMission* create(int hearts, int slots);

    void updateData(int hearts, int slots);
    void show() override;
    // Clears the "on" flag; nothing more while hearts are due to fly.
    void close(int code) override;
    // Flies the bonus hearts (run when the show animation has ended).
    void calcHeartAndAdd();

    void setNextBtnCallback(Callback callback) { _nextCallback = std::move(callback); }
    void setCloseCallBack(Callback callback) { _closeCallback = std::move(callback); }
    void setChangeDayCallBack(Callback callback) { _changeDayCallback = std::move(callback); }
    void setHeadIconCallBack(GameCallback callback) { _headIconCallback = std::move(callback); }
    void setUpdateHeartCallBack(Callback callback) { _updateHeartCallback = std::move(callback); }
    void setShowHeartTipCallBack(Callback callback) { _showHeartTipCallback = std::move(callback); }

    bool getIsPopOn() const { return _isPopOn; }
    void setIsPopOn(bool on) { _isPopOn = on; }
    const engine::Vec2& getHeartSkePos() const { return _heartSkePos; }
    void setHeartSkePos(const engine::Vec2& world) { _heartSkePos = world; }
    bool isLocked() const { return _locked; }

    bool init(int hearts, int slots);
    using PopBase::init;

private:
    void heartArrived(int index);
    QXSprite* icon(int index) const;  // 1..4

    bool _isPopOn = false;
    engine::Vec2 _heartSkePos;
    bool _iconPressed = false;
    Callback _nextCallback;
    Callback _closeCallback;
    Callback _changeDayCallback;
    GameCallback _headIconCallback;
    Callback _updateHeartCallback;
    Callback _showHeartTipCallback;
    int _heartsToFly = 0;
    int _heartSlots = 0;
    bool _locked = false;
};
