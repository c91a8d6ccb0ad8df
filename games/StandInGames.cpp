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

PLoader s_P002_2 = standIn<GameNumberP002_2>();
PLoader s_P005_2 = standIn<GameNumberP005_2>();
PLoader s_P006_1 = standIn<GameNumberP006_1>();

}  // namespace
