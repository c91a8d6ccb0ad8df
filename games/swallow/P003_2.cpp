/*
 * Gives the swallowed-object game the parrot's values and registers its scene with the loader; the
 * null entry means that no second skeleton is looked up for the X-ray picture.
 */
#include "games/swallow/P003_2.h"

#include "foundation/GameNumber.h"
#include "foundation/PLoader.h"

const SwallowedObjectNames P003_2::kNames{
    {GameNumberP003_2, "game/json/p003_parrot_game02.json", "ani_parrot", 5, "aniSadidle"},
    "layer_parrot",
    nullptr,
    "Parrot:parrot_01",
    "Parrot:parrot_02",
    "Parrot:parrot_03",
    "Parrot:parrot_04",
    0,
    4.0f,
    1.0f,
    true,
    false,
    false,
    true,
    {"P00401:004", "P00401:004", "P00401:004", "P00401:004", "P00401:004", "P00401:004", "P00401:004", "P00401:004",
     "P00401:004"},
};

static PLoader s_sceneLoader(P003_2::kNames.info.gameNumber, &P003_2::createSceneNode, &P003_2::asyncLoadSceneResource);
