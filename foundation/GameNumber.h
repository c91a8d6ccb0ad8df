#pragma once
// The numbers of the game's scenes: 1-12 the treatment games (animal k, 1 rabbit ... 6 panda,
// owns games 2k-1 and 2k), 16 the home page, 17 the clinic map. The others name no registered
// scene.
enum GameNumber : int {
    GameNumberP001_1 = 1,
    GameNumberP001_2 = 2,
    GameNumberP002_1 = 3,
    GameNumberP002_2 = 4,
    GameNumberP003_1 = 5,
    GameNumberP003_2 = 6,
    GameNumberP004_1 = 7,
    GameNumberP004_2 = 8,
    GameNumberP005_1 = 9,
    GameNumberP005_2 = 10,
    GameNumberP006_1 = 11,
    GameNumberP006_2 = 12,
    GameNumberFinish = 13,
    GameNumberHomePage = 16,
    GameNumberMainScene = 17,
    GameNumberLoading01 = 18,
    GameNumberLoading02 = 19,
    GameNumberTest = 20,
};

// A treatment game, 1 to 12.
constexpr bool isTreatmentGame(int number) { return number >= GameNumberP001_1 && number <= GameNumberP006_2; }
// The animal (1 rabbit ... 6 panda) of a treatment game.
constexpr int animalOfGame(int number) { return (number + 1) / 2; }
