#pragma once
// The report card at the end of a treatment: the patient's portrait and name, the diagnosis and
// the treatment, a stamp as it arrives and an OK button that works from 1 s after the card is up.
// The OK callback runs when the card has closed, whatever closed it (OK or the back key): the
// scene then goes back to the clinic map.
//
// The scene base makes one on its first finish (z 1000) and keeps it.
#include <string>

#include "screens/popups/PopBase.h"

class PopFinish : public PopBase {
public:
    static constexpr const char* kLayout = "game/json/p021_finish.json";
    static constexpr int kStyle = 6;
    static constexpr float kOkDelay = 1.0f;

    // The animal 1..6 of a game 1..12.
    static int getAniIdxByGameIdx(int game) { return (game + 1) / 2; }
    // The message keys of a game 1..12: the animal's name and the disease.
    static std::string nameKey(int game);
    static std::string diseaseKey(int game);

    // Null when the layout cannot be loaded.
    static PopFinish* create(int game);

    void updateData(int game);
    void show() override;
    void close(int code) override;
    void setOkBtnCallback(Callback callback) { _okCallback = std::move(callback); }

    bool init(int game);
    using PopBase::init;

private:
    void onOkBtnClicked();

    Callback _okCallback;
};
