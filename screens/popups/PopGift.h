#pragma once
// The gift shop of the clinic map: three gift boxes with prices in hearts and the player's heart
// count; a "done" stamp instead of the boxes when nothing is left to buy. Releasing the finger on
// an affordable box buys the gift on offer: the hearts are taken and the gift is recorded in one
// flushed write (GiftManager::buyGift), so leaving the map or losing the process while the box
// flies cannot lose one without the other. The box then leaves the popup as a clone in the
// popup's parent, the popup closes with kKeepUp, and when the clone has risen the gift-fly
// callback asks the owner to fly the gift to its place. The owner shows getBoughtGiftId() and
// records nothing itself; it clears getisPop() and getNoMove() when the gift has landed.
//
// With too few hearts a message dialog says so. At most one purchase per opening. With no gift
// on offer (every gift bought, or none that the record allows) no box shows and nothing can be
// bought.
//
// The clinic map makes one (z 1000), sets its callbacks and refills it with updateData each time
// it opens it.
#include "screens/popups/PopBase.h"

class PopDialog;
class QXLayer;
class QXSkeletonAnimation;

class PopGift : public PopBase {
public:
    static constexpr const char* kLayout = "game/json/p024_gift.json";
    static constexpr int kStyle = 6;
    static constexpr int kBoxes = 3;
    static constexpr int kPressTag = 1;
    static constexpr int kDialogZ = 999999;
    // Spending marks: every kMarkStep hearts spent on gifts is reported once.
    static constexpr int kMarkStep = 300;

    // Null when the layout cannot be loaded.
    static PopGift* create();

    void updateData();
    void show() override;
    void close(int code) override;
    // Sends the bought box off (the "box" skeleton of its layer).
    void gotGift(QXSkeletonAnimation* box);

    void setGiftFlyCallback(Callback callback) { _giftFlyCallback = std::move(callback); }
    void setUpdateHeartCallback(Callback callback) { _updateHeartCallback = std::move(callback); }
    void setCloseCallBack(Callback callback) { _closeCallback = std::move(callback); }

    // The flying clone of the bought box; its user object is the clone of its back.
    QXSkeletonAnimation* getBox() const { return _box.get(); }
    void setBox(QXSkeletonAnimation* box);
    bool getNoMove() const { return _noMove; }
    void setNoMove(bool noMove) { _noMove = noMove; }
    // The gift of the last purchase (0 before any).
    int getBoughtGiftId() const { return _boughtGiftId; }
    bool isAllDone() const { return _allDone; }
    PopDialog* getHeartDialog() const { return _heartDialog; }

    // Close with code 0; bound to no button.
    void onPlayBtnClicked() { close(0); }
    void onCancelBtnClicked() { close(0); }
    void onOkBtnClicked() { close(0); }

    ~PopGift() override;
    bool init() override;

private:
    QXLayer* boxLayer(int index) const;  // 1..3
    bool onBoxTouchAble(QXLayer* layer);
    bool onBoxWillMoveTo(QXTouchEvent* event);
    void onBoxTouchEnded(QXLayer* layer);
    void showHeartDialog();
    void countSpending(int price);

    engine::RefPtr<QXSkeletonAnimation> _box;
    bool _noMove = false;
    bool _buying = false;
    bool _draggedOut = false;
    bool _allDone = false;
    int _boughtGiftId = 0;
    Callback _giftFlyCallback;
    Callback _updateHeartCallback;
    Callback _closeCallback;
    PopDialog* _heartDialog = nullptr;  // a child of the popup
};
