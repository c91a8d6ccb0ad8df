#pragma once
// The story card of a waiting patient: the sick animal's short skeleton story plays in a framed,
// clipped window while the narrator tells it, then "go" (start the treatment) and "out" (send the
// patient away) fly in. "go" and "out" only run their callbacks; the owner closes the card.
//
// Timeline after the show animation (style 10) has ended: 0.1 s ready (outside taps count);
// story and narration start at once; "go" flies in from 0.1 s, "out" from 0.38 s; at 0.71 s the
// buttons are enabled and only from then on can the card be closed. Once the story has played
// through, a tap on it (not on "go" or "out") tells it again.
//
// The clinic map makes one (z 1002) and refills it with updateData for each patient.
#include "engine/base/Types.h"
#include "screens/popups/PopBase.h"

namespace engine {
class Touch;
}  // namespace engine

class QXLayer;
class QXSkeletonAnimation;
class TZClippingNode;

class PopReady : public PopBase {
public:
    static constexpr const char* kLayout = "game/json/p022_ready.json";
    static constexpr const char* kStoryAnimation = "animation";
    static constexpr int kStyle = 10;
    static constexpr int kFlyTag = 1;
    static constexpr int kStoryTrack = 1;

    // Null when the layout cannot be loaded.
    static PopReady* create(int game);
    // "game/skeleton/p022_ready/pAAAGG": the animal 1..6 and 01 for its first game, 02 its second.
    static std::string storyFile(int game);

    void updateData(int game);
    void show() override;
    // Nothing until the buttons are enabled.
    void close(int code) override;

    void setSureBtnCallback(Callback callback) { _sureCallback = std::move(callback); }
    void setCancelBtnCallback(Callback callback) { _cancelCallback = std::move(callback); }
    void setCloseCallback(Callback callback) { _closeCallback = std::move(callback); }

    int getGame() const { return _game; }
    bool areButtonsEnabled() const { return _buttonsEnabled; }
    bool hasStoryPlayedOnce() const { return _storyPlayedOnce; }
    QXSkeletonAnimation* getStory() const { return _story.get(); }
    TZClippingNode* getClip() const { return _clip; }
    // A tap on the story (its click callback).
    void onReadySkeClicked(engine::Touch* touch);

    bool init(int game);
    using PopBase::init;

private:
    void playNarration();
    void flyIn(QXLayer* layer, float delay, Callback arrived);

    int _game = 0;
    bool _buttonsEnabled = false;
    bool _storyPlayedOnce = false;
    engine::RefPtr<QXSkeletonAnimation> _story;
    Callback _sureCallback;
    Callback _cancelCallback;
    Callback _closeCallback;
    engine::Size _storySize;
    engine::Rect _storyRect;
    TZClippingNode* _clip = nullptr;  // a child of the layout
    QXLayer* _outLayer = nullptr;     // layout nodes (the layout's registry keeps them)
    QXLayer* _goLayer = nullptr;
};
