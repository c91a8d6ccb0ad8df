/*
 * Gives the swallowed-object game the panda's values and registers its scene with the loader;
 * naming a second skeleton makes the first sad call play on the body and on the X-ray picture
 * together.
 */
#include "games/swallow/P006_2.h"

#include "foundation/GameNumber.h"
#include "foundation/PLoader.h"

const SwallowedObjectNames P006_2::kNames{
    {GameNumberP006_2, "game/json/p006_panda_game02.json", "ani_panda", 10, "aniSadidle"},
    "layer_panda",
    "ani_panda_02",
    "Panda:panda_01",
    "Panda:panda_02",
    "Panda:panda_03",
    "Panda:panda_04",
    70,
    3.0f,
    0.55f,
    false,
    true,
    true,
    false,
    {"P00401:004", "P00401:005", "P00401:006", "P00401:007", "P00401:008", "P00401:009", "P00401:0010", "P00401:0011",
     "P00401:0012"},
};

static PLoader s_sceneLoader(P006_2::kNames.info.gameNumber, &P006_2::createSceneNode, &P006_2::asyncLoadSceneResource);
