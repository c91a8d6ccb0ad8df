#pragma once
// The rules of the clinic's day: which patients come, what became of each, the hearts a finished
// treatment earns and the bonus of a finished day. No state of its own: the day lives in the run
// state (GameSaveData) and the day counter in the key-value store ("painDay"). Main thread only.
//
// The day's list holds GameNumbers 1..12, at most one game per animal (animal a has the games
// 2a - 1 and 2a); the states run parallel to it, one per patient.
#include <vector>

class MissionManager {
public:
    MissionManager() = delete;

    enum PatientState { kWaiting = 0, kTreated = 1, kSentAway = 2 };
    static constexpr int kAnimalCount = 6;

    // The day's list; when nobody waits (all done, or no list yet) a new list is drawn and stored
    // first, its size set by the day counter, every patient waiting.
    static std::vector<int> getGameInfos();
    // The stored list, never a new draw.
    static std::vector<int> getGameInfosNoReset();
    static std::vector<int> getGameStates();
    static void setGameInfos(const std::vector<int>& games);
    static void setGameStates(const std::vector<int>& states);
    // Gives the first patient of the stored list with that game the state; false when the game is
    // not on the list.
    static bool setGameState(int game, int state);

    // Patients still waiting.
    static int getGuestNum();
    // The bonus hearts of a finished day: 0 while anyone waits; one patient: 1 when treated;
    // 2 to 4 patients: one less than the number treated, at least 0.
    static int getFinishHeartNum();
    // The bonus slots the mission card shows for the size of the day's list.
    static int getTotalHeartNum();

    // Starts a new day: empty list and states, the day counter + 1, the day's finish flag and
    // finish count cleared.
    static void resetMission();

    // Draws count games of different animals, none of them on the previous list, and stores the
    // result as the previous list. count is at most the number of animals that still have a game
    // to draw (6 whenever the previous list came from this draw); a larger count is cut to it.
    static std::vector<int> randomGame(int count);
    // Whether games holds a game of the animal (1..6).
    static bool isExistGame(const std::vector<int>& games, int animal);

    // Hearts a finished treatment earns: finishCount is the day's finished treatments including
    // this one, r a uniform draw from [0, 1). 1 to 3 hearts for the first four, 0 after.
    static int getHeartAward(int finishCount, double r);
    // Applies the finish of the treatment the player chose (GameSaveData::getPreGameIdx): draws
    // the award, marks the patient treated and, when nobody waits any more, closes the day and
    // adds its bonus. The hearts to add (GameSaveData::setAddHeartCount) become award + bonus;
    // the award alone, the hearts that fly on the map, is returned. Without a treatment just
    // finished (GameSaveData::getIsFinishOne false) the hearts to add become 0 and 0 is returned.
    static int awardFinishedTreatment();
};
