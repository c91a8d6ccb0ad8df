// The twelve treatment games until each is built: every game number registered to a stand-in
// that names the game and finishes when tapped. A game's own source file takes its number over,
// and its line here goes.
#include "foundation/GameNumber.h"
#include "foundation/PLoader.h"
#include "screens/StandInScene.h"

namespace {

template <int GameNumber>
PLoader standIn() {
    return PLoader(GameNumber, &StandInScene::createSceneNode<GameNumber>,
                   &StandInScene::asyncLoadSceneResource<GameNumber>);
}

PLoader s_P003_2 = standIn<GameNumberP003_2>();
PLoader s_P006_2 = standIn<GameNumberP006_2>();

}  // namespace
