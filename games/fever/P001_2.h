#pragma once
// The rabbit's fever and cold (game 2): the fever-and-cold design with the rabbit's names.
#include "games/fever/FeverColdGame.h"

class P001_2 : public FeverColdGame {
public:
    static const FeverColdNames kNames;
    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P001_2>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kNames.info.layoutFile); }
    const FeverColdNames& names() const override { return kNames; }
};
