/*
 * Supplies the dog's values to the shared fever game and registers its scene with the loader; the
 * table is positional, so each value must keep the place of its field in FeverColdNames.
 */
#include "games/fever/P004_2.h"

#include "foundation/GameNumber.h"
#include "foundation/PLoader.h"

const FeverColdNames P004_2::kNames{
    {GameNumberP004_2, "game/json/p004_dog_game02.json", "ani_dog", 10, ""},
    "ani_dog_fornt",
    "layer_dog_test",
    "dog_mouse_0%d",
    "dog_Sweat",
    "dog_nose_L",
    "dog_nose_R",
    "aniMouseopen02",
    "hair",
    engine::Vec2(15, -22),
    "aniHappyidle",
    "biantaoti1",
    "biantaoti2",
    true,
    true,
    {"Dog:dog_01", "Dog:dog_04", "Dog:dog_05", "Dog:dog_06", "Dog:dog_07", "Dog:dog_02"},
};

static PLoader s_sceneLoader(P004_2::kNames.info.gameNumber, &P004_2::createSceneNode, &P004_2::asyncLoadSceneResource);
