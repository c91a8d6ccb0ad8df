#pragma once
// The run state handed between the clinic map and the treatment games (chosen patient, finish of
// a treatment, hearts to add, map scroll position, plaster choices, ...), kept in memory only, and
// the owner of a few records of the key-value store: the first day of play, the gift prices and
// looks, the gift record. Main thread only.
#include <ctime>
#include <string>
#include <vector>

#include "engine/base/Types.h"

// A key of the key-value store with its type and default. Every write flushes the store at once,
// so hearts, gifts and day counters survive the process being killed.
struct StoredBool {
    const char* key;
    bool defaultValue;
    bool get() const;
    void set(bool value) const;
};
struct StoredInt {
    const char* key;
    int defaultValue;
    int get() const;
    void set(int value) const;
};
struct StoredString {
    const char* key;
    const char* defaultValue;
    std::string get() const;
    void set(const std::string& value) const;
};

// Every key the game keeps in the key-value store.
namespace StoredKeys {
inline constexpr StoredBool isFirstRunAfterInstall{"isFirstRunAfterInstall", true};
inline constexpr StoredBool isFirstRunAfterInstall2{"isFirstRunAfterInstall2", true};
inline constexpr StoredInt isBGMusicMute{"isBGMusicMute", 0};
inline constexpr StoredInt isEffectMute{"isEffectMute", 0};
inline constexpr StoredBool isFirstPlay{"isFirstPlay", true};
inline constexpr StoredInt LanguageType{"LanguageType", -1};  // -1: the device's language
inline constexpr StoredInt firstGameDay{"firstGameDay", 0};   // YYYYMMDD, 0 while unset
inline constexpr StoredInt heartNum{"heartNum", 0};
inline constexpr StoredInt gotedHeartNum{"gotedHeartNum", 0};
inline constexpr StoredInt gotedHeartMax{"gotedHeartMax", 300};
inline constexpr StoredInt costHeartNum{"costHeartNum", 0};
inline constexpr StoredInt costHeartMax{"costHeartMax", 300};
inline constexpr StoredInt giftId{"giftId", 0};
inline constexpr StoredInt gotGiftCount{"gotGiftCount", 0};
inline constexpr StoredString gotGifts{"gotGifts", "0"};
inline constexpr StoredString giftsPrice{"giftsPrice", "0"};
inline constexpr StoredString giftsSkin{"giftsSkin", "0"};
inline constexpr StoredInt showHearts{"showHearts", 0};
inline constexpr StoredBool isPopedGiftGuide{"isPopedGiftGuide", false};
inline constexpr StoredInt painDay{"painDay", 1};
inline constexpr StoredInt firstPlayDayIdx{"firstPlayDayIdx", 0};
inline constexpr StoredInt playGameCount{"playGameCount", 0};
inline constexpr StoredInt playGameDay{"playGameDay", -1};
inline constexpr StoredBool playerSurveyGender{"playerSurveyGender", false};
inline constexpr StoredBool playerSurveyAge{"playerSurveyAge", false};
}  // namespace StoredKeys

class GameSaveData {
public:
    // Created on first call; creating it records the first day of play.
    static GameSaveData* getInstance();
    static void destroy();
    virtual ~GameSaveData() = default;

    // The clinic map's background position saved when a game was launched. The flag, not the
    // point, says whether one is saved: (0, 0) is a real position on 2:1 screens.
    virtual engine::Vec2 getIntoPos() const { return _intoPos; }
    virtual void setIntoPos(const engine::Vec2& value) {
        _intoPos = value;
        _intoPosSaved = true;
    }
    virtual bool hasIntoPos() const { return _intoPosSaved; }
    virtual void clearIntoPos() {
        _intoPos = engine::Vec2::ZERO;
        _intoPosSaved = false;
    }
    virtual bool getIsFinishAll() const { return _isFinishAll; }
    virtual void setIsFinishAll(bool value) { _isFinishAll = value; }
    virtual int getPreGameIdx() const { return _preGameIdx; }
    virtual void setPreGameIdx(int value) { _preGameIdx = value; }
    virtual int getPreBubbleGameIdx() const { return _preBubbleGameIdx; }
    virtual void setPreBubbleGameIdx(int value) { _preBubbleGameIdx = value; }
    virtual bool getIsFinishOne() const { return _isFinishOne; }
    virtual void setIsFinishOne(bool value) { _isFinishOne = value; }
    virtual int getFinishCount() const { return _finishCount; }
    virtual void setFinishCount(int value) { _finishCount = value; }
    virtual int getAddHeartCount() const { return _addHeartCount; }
    virtual void setAddHeartCount(int value) { _addHeartCount = value; }
    virtual std::vector<int> getGameInfos() const { return _gameInfos; }
    virtual void setGameInfos(const std::vector<int>& value) { _gameInfos = value; }
    virtual std::vector<int> getGamePreIdxs() const { return _gamePreIdxs; }
    virtual void setGamePreIdxs(const std::vector<int>& value) { _gamePreIdxs = value; }
    virtual std::vector<int> getGameStates() const { return _gameStates; }
    virtual void setGameStates(const std::vector<int>& value) { _gameStates = value; }
    // Plaster design (0..8) per wound point of the poodle's and the cat's paw games.
    virtual std::vector<int> getP002_2Bound() const { return _P002_2Bound; }
    virtual void setP002_2Bound(const std::vector<int>& value) { _P002_2Bound = value; }
    virtual std::vector<int> getP005_2Bound() const { return _P005_2Bound; }
    virtual void setP005_2Bound(const std::vector<int>& value) { _P005_2Bound = value; }
    virtual int getFinishGameIdx() const { return _finishGameIdx; }
    virtual void setFinishGameIdx(int value) { _finishGameIdx = value; }
    virtual int getScore() const { return _score; }
    virtual void setScore(int value) { _score = value; }
    virtual int getGotExp() const { return _gotExp; }
    virtual void setGotExp(int value) { _gotExp = value; }
    virtual bool getIsLaunchGame() const { return _isLaunchGame; }
    virtual void setIsLaunchGame(bool value) { _isLaunchGame = value; }
    virtual int getPlayGameCount() const { return _playGameCount; }
    virtual void setPlayGameCount(int value) { _playGameCount = value; }
    virtual int getPlayAnimalIndex() const { return _playAnimalIndex; }
    virtual void setPlayAnimalIndex(int value) { _playAnimalIndex = value; }
    virtual int getCharBoostGameCount() const { return _charBoostGameCount; }
    virtual void setCharBoostGameCount(int value) { _charBoostGameCount = value; }

    // Heart points for n hearts: 15 to 24 per heart, drawn from the game's random source; 0 for
    // n <= 0.
    int getDataHeartNum(int hearts);
    // Adds the points to the hearts owned ("heartNum") and to those earned in total
    // ("gotedHeartNum"); reaching the next milestone of earned hearts ("gotedHeartMax") reports
    // it ("heartToGet") and moves it on by kHeartMilestoneStep, once per call.
    static constexpr int kHeartMilestoneStep = 300;
    static void addEarnedHearts(int points);
    // Today's local date as YYYYMMDD; stores it as the first day of play when none is stored yet.
    int getCurDayInt();
    void saveFirstDay();
    // The date YYYYMMDD at 00:00:01 local time, daylight saving off.
    static std::time_t intToTime(int date);
    // Whole days between the first day of play and today (absolute); 0 when no first day was
    // stored yet (which stores today).
    int getTimeGap();

    // Appends every piece of text between separators to out, empty pieces and the last piece
    // included (the empty text gives one empty piece). An empty separator gives the whole text.
    static void split(const std::string& text, const std::string& separator, std::vector<std::string>& out);
    // Stores the texts joined by ":" under the key.
    void appendVecToSavedString(const std::string& key, const std::vector<std::string>& texts);
    // The owned gifts: "gotGifts" split at ":".
    std::vector<std::string> getGotedGift();
    // Three different prices out of "200", "225", "250", "275", "300", drawn once and kept until
    // resetGiftsPrice.
    std::vector<std::string> getGiftsPrice();
    // The looks "0", "1", "2" in an order drawn once and kept until resetGiftsSkin.
    std::vector<std::string> getGiftsSkin();
    void resetGiftsPrice();
    void resetGiftsSkin();
    // Replaces the index-th piece of the ":"-list under the key (default "0:0:0") by the value as
    // "%0.2f"; an index outside the list changes nothing.
    void saveFloatToKeyByIndex(int index, float value, const std::string& key);

protected:
    GameSaveData() = default;
    bool init();

private:
    engine::Vec2 _intoPos;
    bool _intoPosSaved = false;
    bool _isFinishAll = false;
    int _preGameIdx = 0;
    int _preBubbleGameIdx = 0;
    bool _isFinishOne = false;
    int _finishCount = 0;
    int _addHeartCount = 0;
    std::vector<int> _gameInfos;
    std::vector<int> _gamePreIdxs;
    std::vector<int> _gameStates;
    std::vector<int> _P002_2Bound;
    std::vector<int> _P005_2Bound;
    int _finishGameIdx = 0;
    int _score = 0;
    int _gotExp = 0;
    bool _isLaunchGame = true;
    int _playGameCount = 0;
    int _playAnimalIndex = 0;
    int _charBoostGameCount = 0;
};
