/*
 * Supplies the cat's bones, voices and save function to the shared paw-wound game and registers
 * the scene with a static loader.
 */
#include "games/wound/P005_2.h"

#include "foundation/GameNumber.h"
#include "foundation/GameSaveData.h"
#include "foundation/PLoader.h"

const PawWoundNames P005_2::kNames{
    {GameNumberP005_2, "game/json/p005_cat_game02.json", "ani_cat", 10, "aniIdle", 1},
    {"guadian5", "guadian4", "guadian6"},
    {"guadian2", "guadian1", "guadian12", "guadian11", "guadian9", "guadian14", "guadian8"},
    {"guadian1", "guadian10", "guadian11", "guadian9", "guadian14", "guadian7"},
    "Cat:cat_01",
    "Cat:cat_03",
    "Cat:cat_02",
    true,
    "Common:close",
    &GameSaveData::setP005_2Bound,
};

// Reads kNames while statics are built, so the table has to stay above.
static PLoader s_sceneLoader(P005_2::kNames.info.gameNumber, &P005_2::createSceneNode, &P005_2::asyncLoadSceneResource);
