#pragma once
// The parrot's swallowed-object game (game 6): the swallowed-object design with the parrot's names.
#include "games/swallow/SwallowedObjectGame.h"

class P003_2 : public SwallowedObjectGame {
public:
    static const SwallowedObjectNames kNames;
    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P003_2>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kNames.info.layoutFile); }
    const SwallowedObjectNames& names() const override { return kNames; }
};
