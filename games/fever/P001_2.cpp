/*
 * Fills the rabbit's name table and gives its game number, scene factory and preload function to a
 * file-level loader object; the table stands first because that object's constructor takes the
 * game number from it during static initialisation.
 */
#include "games/fever/P001_2.h"

#include "foundation/GameNumber.h"
#include "foundation/PLoader.h"

const FeverColdNames P001_2::kNames{
    {GameNumberP001_2, "game/json/p001_rabbit_game02.json", "ani_rabbit", 10, ""},
    "ani_rabbit_fornt",
    "layer_rabbit_test",
    "rabbit_mouse_0%d",
    "rabbit_Sweat",
    "rabbit_nose_L",
    "rabbit_nose_R",
    "aniMouseopen03",
    "hongyun",
    engine::Vec2(0, 0),
    "aniHappy",
    "biantaoti2",
    "biantaoti1",
    false,
    false,
    {"Rabbit:rabbit_01", "Rabbit:rabbit_02", "Rabbit:rabbit_03", "Rabbit:rabbit_04", "Rabbit:rabbit_05",
     "Rabbit:rabbit_06"},
};

static PLoader s_sceneLoader(P001_2::kNames.info.gameNumber, &P001_2::createSceneNode, &P001_2::asyncLoadSceneResource);
