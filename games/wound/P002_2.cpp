/*
 * Fills the poodle's table of bones, voices and sounds for the shared paw-wound game and registers
 * the scene with a static loader.
 */
#include "games/wound/P002_2.h"

#include "foundation/GameNumber.h"
#include "foundation/GameSaveData.h"
#include "foundation/PLoader.h"

const PawWoundNames P002_2::kNames{
    {GameNumberP002_2, "game/json/p002_poodle_game02.json", "ani_poodle", 5, "aniIdle", 1},
    {"guadian9", "guadian6", "guadian11"},
    {"guadian4", "guadian1", "a2", "body", "guadian2", "guadian5", "guadian5"},
    {"guadian7", "guadian10", "guadian12", "guadian4", "guadian14", "guadian3"},
    "Poodle:poddle_01",
    "Poodle:poddle_03",
    "Poodle:poddle_02",
    false,
    "Common:popup",
    &GameSaveData::setP002_2Bound,
};

// Statics in one file are built in order, so kNames has to stay above this.
static PLoader s_sceneLoader(P002_2::kNames.info.gameNumber, &P002_2::createSceneNode, &P002_2::asyncLoadSceneResource);
