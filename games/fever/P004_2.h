#pragma once
// The dog's fever and cold (game 8): the fever-and-cold design with the dog's names, voices and
// its small differences (the ice bag on the bone "hair", the front part shown after its mouth
// closes, the tonsils' roles exchanged, the nostrils restarted).
#include "games/fever/FeverColdGame.h"

class P004_2 : public FeverColdGame {
public:
    static const FeverColdNames kNames;
    static engine::Node* createSceneNode(void* data) { return createTreatmentScene<P004_2>(data); }
    static void asyncLoadSceneResource() { preloadLayout(kNames.info.layoutFile); }
    const FeverColdNames& names() const override { return kNames; }
};
