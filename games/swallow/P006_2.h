#pragma once
// The panda's swallowed-object game (game 12): the swallowed-object design with the panda's names,
// its inside seen through the X-ray window as a second skeleton, and its own timings and tracks.
#include "games/swallow/SwallowedObjectGame.h"

class P006_2 : public SwallowedObjectGame {
public:
    static const SwallowedObjectNames kNames;
    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P006_2>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kNames.info.layoutFile); }
    const SwallowedObjectNames& names() const override { return kNames; }
};
