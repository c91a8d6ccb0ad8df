#pragma once
// An interval action that moves the background music's volume from what it is when the action
// starts to a target, linearly. It needs a target node to run on but does not change it.
#include "engine/actions/ActionInterval.h"

class GameActionBgMusicVolumeTo : public engine::ActionInterval {
public:
    static GameActionBgMusicVolumeTo* create(float duration, float volume);
    bool init(float duration, float volume);

    GameActionBgMusicVolumeTo* clone() const override;
    GameActionBgMusicVolumeTo* reverse() const override { return nullptr; }
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

private:
    float _from = 1;
    float _to = 1;
};
