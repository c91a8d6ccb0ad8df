#pragma once
// The poodle's paw wound (game 4): the paw-wound design with the poodle's names.
#include "games/wound/PawWoundGame.h"

class P002_2 : public PawWoundGame {
public:
    static const PawWoundNames kNames;
    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P002_2>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kNames.info.layoutFile); }
    const PawWoundNames& names() const override { return kNames; }
};
