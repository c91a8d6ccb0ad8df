/*
 * Reads and writes small game records in the engine's key-value store and creates the single
 * object that also carries run state in memory. The first getInstance call runs init, which
 * reaches getCurDayInt through saveFirstDay and so records the first day. Lists are stored as one
 * text with ":" between pieces: join builds it and split takes it apart. Gift prices and looks are
 * drawn while their record holds "0", stored, then read back until a reset writes "0" again.
 */
#include "foundation/GameSaveData.h"

#include <array>
#include <cstdlib>
#include <numeric>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaRequests.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"

namespace {

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

GameSaveData* s_instance = nullptr;

// The game's random integer in [0, n), 0 for n <= 0.
int randomInt(int n) { return n > 0 ? static_cast<int>(engine::Random::next31() % n) : 0; }

template <std::size_t N>
void shuffle(std::array<int, N>& values) {
    // Walks down from the last slot and swaps it with a slot at or below it, itself included. With
    // N = 5, slot 4 picks from 0 to 4, then slot 3 from 0 to 3, so a settled slot is not touched
    // again.
    for (std::size_t i = N - 1; i > 0; --i) std::swap(values[i], values[randomInt(static_cast<int>(i) + 1)]);
}

std::string join(const std::vector<std::string>& texts) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) joined += ':';
        joined += texts[i];
    }
    return joined;
}

std::vector<std::string> splitStored(const std::string& text) {
    std::vector<std::string> pieces;
    GameSaveData::split(text, ":", pieces);
    return pieces;
}

}  // namespace

bool StoredBool::get() const { return store()->getBoolForKey(key, defaultValue); }
void StoredBool::set(bool value) const {
    store()->setBoolForKey(key, value);
    store()->flush();
}
int StoredInt::get() const { return store()->getIntegerForKey(key, defaultValue); }
void StoredInt::set(int value) const {
    store()->setIntegerForKey(key, value);
    store()->flush();
}
std::string StoredString::get() const { return store()->getStringForKey(key, defaultValue); }
void StoredString::set(const std::string& value) const {
    store()->setStringForKey(key, value);
    store()->flush();
}

GameSaveData* GameSaveData::getInstance() {
    if (!s_instance) {
        s_instance = new GameSaveData();
        s_instance->init();
    }
    return s_instance;
}

// Drops the run state held in memory; the stored records stay. A later getInstance builds a new
// object, so pointers taken before this call must not be used.
void GameSaveData::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

bool GameSaveData::init() {
    saveFirstDay();
    return true;
}

int GameSaveData::getDataHeartNum(int hearts) {
    int points = 0;
    // randomInt(10) gives 0 to 9, so two hearts are worth 30 to 48 points.
    for (int i = 0; i < hearts; ++i) points += randomInt(10) + 15;
    return points;
}

void GameSaveData::addEarnedHearts(int points) {
    // Every stored write flushes: the hearts survive the process being killed right after.
    StoredKeys::heartNum.set(StoredKeys::heartNum.get() + points);
    int max = StoredKeys::gotedHeartMax.get();
    const int got = StoredKeys::gotedHeartNum.get() + points;
    // With 290 earned, a milestone of 300 and 20 new points, got is 310: "heartGet300" is reported
    // and the milestone becomes 600.
    if (got >= max) {
        QXJavaRequests::umengEvent1("heartToGet", engine::stringFormat("heartGet%d", max).c_str());
        max += kHeartMilestoneStep;
    }
    StoredKeys::gotedHeartMax.set(max);
    StoredKeys::gotedHeartNum.set(got);
}

int GameSaveData::getCurDayInt() {
    std::time_t now = static_cast<std::time_t>(engine::Clock::nowMs() / 1000);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 9 March 2024 comes as 124, 2 and 9 and gives
    // 20240309.
    int today = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    if (StoredKeys::firstGameDay.get() == 0) StoredKeys::firstGameDay.set(today);
    return today;
}

void GameSaveData::saveFirstDay() { getCurDayInt(); }

std::time_t GameSaveData::intToTime(int date) {
    std::tm t{};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 1;
    t.tm_isdst = 0;
    return std::mktime(&t);
}

int GameSaveData::getTimeGap() {
    int firstDay = StoredKeys::firstGameDay.get();
    int today = getCurDayInt();
    if (firstDay == 0) return 0;
    double seconds = std::abs(std::difftime(intToTime(today), intToTime(firstDay)));
    // Both dates are taken at the same clock time with daylight saving off, so a clock change
    // between them does not shorten the gap and lose a day in the cast. From 20240309 to 20240312
    // is 259200 seconds, which gives 3.
    return static_cast<int>(seconds / 86400);
}

void GameSaveData::split(const std::string& text, const std::string& separator, std::vector<std::string>& out) {
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(separator, start)) != std::string::npos;
         start = found + separator.size()) {
        out.push_back(text.substr(start, found - start));
    }
    out.push_back(text.substr(start));
}

// The new list replaces the text stored under the key; earlier pieces are not kept.
void GameSaveData::appendVecToSavedString(const std::string& key, const std::vector<std::string>& texts) {
    StoredString{key.c_str(), ""}.set(join(texts));
}

std::vector<std::string> GameSaveData::getGotedGift() { return splitStored(StoredKeys::gotGifts.get()); }

std::vector<std::string> GameSaveData::getGiftsPrice() {
    std::string stored = StoredKeys::giftsPrice.get();
    // A drawn list has three pieces and so contains ":", which means it can't be mistaken for the
    // "0" that marks an undrawn one.
    if (stored != "0") return splitStored(stored);
    static const char* const kPrices[] = {"200", "225", "250", "275", "300"};
    std::array<int, 5> order{};
    std::iota(order.begin(), order.end(), 0);
    shuffle(order);
    std::vector<std::string> prices;
    // The first three places of a shuffled index list can't repeat a price. The order 3, 0, 4, 1,
    // 2 gives "275:200:300".
    for (int i = 0; i < 3; ++i) prices.push_back(kPrices[order[i]]);
    StoredKeys::giftsPrice.set(join(prices));
    return prices;
}

std::vector<std::string> GameSaveData::getGiftsSkin() {
    std::string stored = StoredKeys::giftsSkin.get();
    if (stored != "0") return splitStored(stored);
    std::array<int, 3> order{0, 1, 2};
    shuffle(order);
    std::vector<std::string> skins;
    for (int look : order) skins.push_back(std::to_string(look));
    StoredKeys::giftsSkin.set(join(skins));
    return skins;
}

// Writes through the store directly so that both records share one flush.
void GameSaveData::resetGiftsPrice() {
    store()->setStringForKey(StoredKeys::giftsPrice.key, "0");
    store()->setIntegerForKey(StoredKeys::showHearts.key, -1);
    store()->flush();
}

void GameSaveData::resetGiftsSkin() { StoredKeys::giftsSkin.set("0"); }

void GameSaveData::saveFloatToKeyByIndex(int index, float value, const std::string& key) {
    std::vector<std::string> pieces = splitStored(store()->getStringForKey(key.c_str(), "0:0:0"));
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. With "0:0:0" stored, index 1 and value 2.5 give "0:2.50:0".
    if (index < 0 || static_cast<std::size_t>(index) >= pieces.size()) {
        qxBridgeLog(__func__, engine::stringFormat("index %d outside the list of %s", index, key.c_str()));
        return;
    }
    pieces[index] = engine::stringFormat("%0.2f", value);
    StoredString{key.c_str(), ""}.set(join(pieces));
}
