#pragma once
// The cat's paw wound (game 10): the paw-wound design with the cat's names.
#include "games/wound/PawWoundGame.h"

class P005_2 : public PawWoundGame {
public:
    static const PawWoundNames kNames;
    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P005_2>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kNames.info.layoutFile); }
    const PawWoundNames& names() const override { return kNames; }
};
