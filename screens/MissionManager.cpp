#include "screens/MissionManager.h"

#include <algorithm>

#include "bridge/ui/QXUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "foundation/GameSaveData.h"
#include "foundation/Loading.h"

namespace {

// The loading screen towards the map starts the next day once the day's last patient is treated.
const bool s_newDayInstalled = [] {
    Loading::setNewDayStarter([] { MissionManager::resetMission(); });
    return true;
}();

GameSaveData* runState() { return GameSaveData::getInstance(); }

bool contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Patients on the first day, the second, the third, and from the fourth on (a counter below 1
// counts as a later day too).
int patientsOfDay(int day) { return day >= 1 && day <= 3 ? day : 4; }

// Animals that still have a game the previous list does not hold.
int drawableAnimals(const std::vector<int>& previous) {
    int animals = 0;
    for (int animal = 1; animal <= MissionManager::kAnimalCount; ++animal) {
        if (!contains(previous, 2 * animal - 1) || !contains(previous, 2 * animal)) ++animals;
    }
    return animals;
}

}  // namespace

std::vector<int> MissionManager::getGameInfos() {
    if (getGuestNum() > 0) return getGameInfosNoReset();
    std::vector<int> games = randomGame(patientsOfDay(StoredKeys::painDay.get()));
    setGameInfos(games);
    setGameStates(std::vector<int>(games.size(), kWaiting));
    return getGameInfosNoReset();
}

std::vector<int> MissionManager::getGameInfosNoReset() { return runState()->getGameInfos(); }
std::vector<int> MissionManager::getGameStates() { return runState()->getGameStates(); }
void MissionManager::setGameInfos(const std::vector<int>& games) { runState()->setGameInfos(games); }
void MissionManager::setGameStates(const std::vector<int>& states) { runState()->setGameStates(states); }

bool MissionManager::setGameState(int game, int state) {
    std::vector<int> games = getGameInfosNoReset();
    std::vector<int> states = getGameStates();
    auto at = std::find(games.begin(), games.end(), game);
    if (at == games.end()) return false;
    // List and states are written together; a states list that fell short is filled with waiting.
    std::size_t index = static_cast<std::size_t>(at - games.begin());
    states.resize(games.size(), kWaiting);
    states[index] = state;
    setGameInfos(games);
    setGameStates(states);
    return true;
}

int MissionManager::getGuestNum() {
    std::vector<int> states = getGameStates();
    return static_cast<int>(std::count(states.begin(), states.end(), kWaiting));
}

int MissionManager::getFinishHeartNum() {
    if (getGuestNum() > 0) return 0;
    std::vector<int> states = getGameStates();
    int treated = static_cast<int>(std::count(states.begin(), states.end(), kTreated));
    switch (getGameInfosNoReset().size()) {
    case 1:
        return treated > 0 ? 1 : 0;
    case 2:
    case 3:
    case 4:
        return std::max(treated - 1, 0);
    default:
        return 0;
    }
}

int MissionManager::getTotalHeartNum() {
    switch (getGameInfosNoReset().size()) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

void MissionManager::resetMission() {
    setGameInfos({});
    setGameStates({});
    StoredKeys::painDay.set(StoredKeys::painDay.get() + 1);
    runState()->setIsFinishAll(false);
    runState()->setFinishCount(0);
}

std::vector<int> MissionManager::randomGame(int count) {
    std::vector<int> previous = runState()->getGamePreIdxs();
    // Each draw needs an animal not taken yet with a game not on the previous list; asking for
    // more than there are would never end.
    const int drawable = drawableAnimals(previous);
    if (count > drawable) {
        engine::logFormat(engine::LogPriority::Warn, "MissionManager", "%d patients asked, %d animals can come",
                          count, drawable);
        count = drawable;
    }
    std::vector<int> games;
    while (static_cast<int>(games.size()) < count) {
        int animal = QXUtils::randomInt(kAnimalCount);
        // 1 picks the animal's first game, 0 its second.
        int game = 2 * animal + 2 - QXUtils::randomInt(2);
        if (isExistGame(games, animal + 1) || contains(previous, game)) continue;
        games.push_back(game);
    }
    runState()->setGamePreIdxs(games);
    return games;
}

bool MissionManager::isExistGame(const std::vector<int>& games, int animal) {
    return contains(games, 2 * animal) || contains(games, 2 * animal - 1);
}

int MissionManager::getHeartAward(int finishCount, double r) {
    // Per finished treatment of the day: below the first bound 3 hearts, below the second 2, else 1.
    struct Bounds {
        double three, two;
    };
    static constexpr Bounds kBounds[] = {{0.05, 0.2}, {0.1, 0.8}, {0.25, 0.85}, {0.5, 0.95}};
    if (finishCount < 1 || finishCount > 4) return 0;
    const Bounds& bounds = kBounds[finishCount - 1];
    return r < bounds.three ? 3 : r < bounds.two ? 2 : 1;
}

int MissionManager::awardFinishedTreatment() {
    GameSaveData* data = runState();
    if (!data->getIsFinishOne()) {
        data->setAddHeartCount(0);
        return 0;
    }
    const double r = engine::rand_0_1();
    const int award = getHeartAward(data->getFinishCount(), r);
    int hearts = award;
    setGameState(data->getPreGameIdx(), kTreated);
    if (getGuestNum() == 0) {
        data->setIsFinishAll(true);
        hearts += getFinishHeartNum();
    }
    data->setAddHeartCount(hearts);
    return award;
}
