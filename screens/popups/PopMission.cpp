/*
 * Fills the day card from the mission lists and the stored calendar keys, then runs the flight of
 * the bonus hearts. init wires the touch handlers once and ends in updateData, which may run again
 * for a later day; show starts calcHeartAndAdd after its animation, and heartArrived finishes the
 * flight. _locked ties these steps together: updateData sets it when hearts are due, close stops
 * early while it is set, and the last heartArrived clears it. The flight target has to be set
 * before the show animation ends.
 */
#include "screens/popups/PopMission.h"

#include <algorithm>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/scene/Label.h"
#include "foundation/Common.h"
#include "foundation/GameSaveData.h"
#include "foundation/Interaction.h"
#include "foundation/MessageTemplate.h"
#include "screens/MissionManager.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXSprite.h"

using namespace engine;

namespace {

// These must match the names wired in init. updateData switches both off when hearts are due and
// heartArrived switches both on again.
const std::vector<const char*> kButtonNames = {"button_nextday", "button_close"};
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Day of the year of the local date now, 0 = 1 January.
int todayOfYear() {
    const std::time_t now = static_cast<std::time_t>(Clock::nowMs() / 1000);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_yday;
}

void setMessage(QXLayerJson* layout, const char* label, const std::string& key) {
    if (Label* node = layout->getSubLabel(label)) node->setString(MessageTemplate::textOf(key));
}

}  // namespace

// The sum d counts days from 1, so first 59 and painDay 1 give 60: January and February take 59,
// which leaves 1 March. A sum past the year wraps, so 366 becomes 1 January.
PopMission::Date PopMission::dateOf(int first, int painDay) {
    int d = first + painDay;
    if (d > kDaysInYear) d = (d - 1) % kDaysInYear + 1;
    Date date;
    int before = 0;
    // Stops at the month whose running total reaches d; before holds the days of the months
    // already passed. The test for m == 11 makes December take whatever is left.
    for (int m = 0; m < 12; ++m) {
        if (before + kMonthDays[m] >= d || m == 11) {
            date.month = m + 1;
            date.day = d - before;
            break;
        }
        before += kMonthDays[m];
    }
    return date;
}

PopMission* PopMission::create(int hearts, int slots) { return createObject<PopMission>(hearts, slots); }

QXSprite* PopMission::icon(int index) const { return _layout->getSubSprite(stringFormat("icon%02d", index)); }

bool PopMission::init(int hearts, int slots) {
    if (!initLayerJson(kLayout)) return false;
    _isPopOn = false;
    swallowWholeWindow();
    QXLayerJson* layout = _layout.get();
    layout->setSubNodeOnClick("button_nextday", [this](Node*, QXTouchEvent*) { run(_nextCallback); }, 2, 0, true);
    layout->setSubNodeOnClick("button_close", [this](Node*, QXTouchEvent*) { close(0); }, 2, 0, true);

    // The handlers are set once per icon and read the node's tags at touch time, so updateData can
    // give an icon another patient without wiring it again.
    for (int i = 1; i <= kIcons; ++i) {
        QXSprite* sprite = icon(i);
        if (!sprite) continue;
        sprite->noClickMoveEffect();
        // Only a waiting patient (user tag 0) can be pressed.
        sprite->setOnTouchAble([this](Node* node, QXTouchEvent*) {
            if (QXBase::convertToQXBase(node)->getUserTag() != 0) return false;
            _iconPressed = true;
            return true;
        });
        // Dragging off the icon clears _iconPressed before the touch is ended, so the ended
        // handler below does not open the story.
        sprite->setOnWillMoveTo([this](Node*, QXTouchEvent* event) {
            if (event->isDragOut(30, 50, 10)) {
                _iconPressed = false;
                event->owner->endThisTouch(event->touch);
            }
            return false;
        });
        sprite->setOnTouchEnded([this](Node* node, QXTouchEvent*) {
            if (_iconPressed && _headIconCallback) {
                // The local copy keeps the function alive while it runs, even if it replaces the
                // stored callback.
                const GameCallback callback = _headIconCallback;
                callback(node->getTag());
            }
        });
        sprite->setSelectedSpriteSuffix("_", "click");
        sprite->setVisible(false);
    }

    if (!initDialog()) return false;
    for (int j = 1; j <= kSlots; ++j) {
        QXLayer* slot = layout->getSubLayer(stringFormat("layer_heart%02d", j));
        if (!slot) continue;
        slot->setVisible(true);
        if (Node* heart = slot->getChildByName("ani_heart")) {
            heart->setVisible(false);
            heart->setOpacity(0);
        }
        if (Node* resting = slot->getChildByName("heart01")) resting->setVisible(false);
    }
    // Has to come before updateData, which may lock the card again for the hearts passed to init.
    _locked = false;
    closeOnOutsideTap();
    updateData(hearts, slots);
    return true;
}

void PopMission::updateData(int hearts, int slots) {
    // Only three slots exist: more hearts could never all arrive and the card would stay locked.
    _heartsToFly = std::clamp(hearts, 0, kSlots);
    _heartSlots = slots;
    if (_heartsToFly > 0) {
        _locked = true;
        setNodesEnabled(kButtonNames, false);
    }

    QXLayerJson* layout = _layout.get();
    const std::vector<int> games = MissionManager::getGameInfosNoReset();
    const std::vector<int> states = MissionManager::getGameStates();
    // The two lists are matched by index. A game without a state counts as waiting, and games
    // beyond the four icons are not shown.
    for (size_t i = 0; i < games.size() && i < static_cast<size_t>(kIcons); ++i) {
        QXSprite* sprite = icon(static_cast<int>(i) + 1);
        if (!sprite) continue;
        const int game = games[i];
        const int state = i < states.size() ? states[i] : MissionManager::kWaiting;
        // Two consecutive games share an animal: games 1 and 2 give 1, games 3 and 4 give 2.
        const int animal = (game + 1) / 2;
        sprite->setTag(game);
        sprite->setVisible(true);
        sprite->loadSpriteTexture(stringFormat("game/p023_mission/icon%02d.png", animal), false, true);
        // The touch handler set in init reads this tag to decide whether the icon can be pressed,
        // so it has to follow the state at every refill.
        sprite->setUserTag(static_cast<float>(state));
        Node* tick = sprite->getChildByName("correct");
        if (tick) tick->setVisible(state == MissionManager::kTreated);
        // The plain picture loaded above stays for a waiting patient and also replaces what an
        // earlier day left; the other two states load their own picture over it.
        if (state == MissionManager::kTreated)
            sprite->loadSpriteTexture(stringFormat("game/p023_mission/icon%02d_click.png", animal), false, true);
        else if (state == MissionManager::kSentAway)
            sprite->loadSpriteTexture(stringFormat("game/p023_mission/icon%02d_disable.png", animal), false, true);
    }

    int first = StoredKeys::firstPlayDayIdx.get();
    if (first == 0) {
        first = todayOfYear();
        StoredKeys::firstPlayDayIdx.set(first);
    }
    const Date date = dateOf(first, StoredKeys::painDay.get());
    setMessage(layout, "text_month", stringFormat("p023:month%d", date.month));
    setMessage(layout, "text_day", stringFormat("p023:day%d", date.day));
    setMessage(layout, "text_patient", "p023:patient");
    setMessage(layout, "text_bonus", "p023:bonus");

    for (int j = 1; j <= kSlots; ++j) {
        QXLayer* slot = layout->getSubLayer(stringFormat("layer_heart%02d", j));
        if (!slot) continue;
        slot->setVisible(true);
        if (Node* heart = slot->getChildByName("ani_heart")) heart->setVisible(false);
        // Slots fill from the first one up: with _heartSlots 2, slots 1 and 2 show the resting
        // heart and slot 3 does not.
        if (Node* resting = slot->getChildByName("heart01")) resting->setVisible(_heartSlots >= j);
    }
}

void PopMission::show() {
    if (isVisible()) return;
    _isPopOn = true;
    // The hearts wait for the end of the show animation. The visibility test above keeps a second
    // call from starting the flight twice.
    showUp(kStyle, [this] { calcHeartAndAdd(); });
}

void PopMission::calcHeartAndAdd() {
    QXLayerJson* layout = _layout.get();
    for (int i = 0; i < _heartsToFly; ++i) {
        QXLayer* slot = layout->getSubLayer(stringFormat("layer_heart%02d", i + 1));
        Node* heart = slot ? slot->getChildByName("ani_heart") : nullptr;
        // A heart without a node still counts as arrived; otherwise a missing last one would leave
        // the card locked.
        if (!heart) {
            heartArrived(i);
            continue;
        }
        Node* resting = slot->getChildByName("heart01");
        // _heartSkePos is a world point, while MoveTo works in the space of the heart's parent.
        const Vec2 target = heart->getParent()->convertToNodeSpace(_heartSkePos);
        // Heart i starts after i * 0.2 s, stays 1.2 s and flies for 0.2 s, so three hearts land at
        // 1.4, 1.6 and 1.8 s.
        heart->runAction(Sequence::create(
            DelayTime::create(static_cast<float>(i) * 0.2f), Show::create(), CallFunc::create([heart, resting] {
                Interaction::show(heart, HVAniShowJelly, 0, 1.0f, 0.3f, nullptr, nullptr);
                if (resting) {
                    resting->setVisible(true);
                    resting->runAction(FadeOut::create(0.3f));
                }
            }),
            DelayTime::create(1.2f), Spawn::create(MoveTo::create(0.2f, target), FadeOut::create(0.2f)),
            CallFunc::create([this, i] { heartArrived(i); })));
    }
}

void PopMission::heartArrived(int index) {
    Common::sound.play("Common:star");
    // The first arrival alone triggers the counter update, however many hearts fly.
    if (index == 0) run(_updateHeartCallback);
    // Relies on the highest index landing last, which the growing start delay provides. The card
    // is unlocked before the callback runs, so the owner finds it usable.
    if (index + 1 == _heartsToFly) {
        _locked = false;
        setNodesEnabled(kButtonNames, true);
        run(_showHeartTipCallback);
    }
}

void PopMission::close(int code) {
    _isPopOn = false;
    if (_locked || !canClose()) return;
    closeUp(code);
    run(_closeCallback);
    HVModalDialogEx::close(kStyle);
}
