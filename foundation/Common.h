#pragma once
// Statics shared by every screen of the game.
#include "bridge/HVAudioControllerT.h"
#include "foundation/SoundTemplate.h"

class Common {
public:
    Common() = delete;

    // ---- Sound ----
    // The program's one keyed sound player over the sound table. Built when the library loads,
    // before start-up, and never destroyed (it outlives the director whose scheduler runs its tick).
    static HVAudioControllerT<SoundTemplate>& sound;

    // Preloads every row of the group "Common" into the player, in key order (at start-up and
    // after every loading screen).
    static void loadCommonEffect();
    // Makes the popups play their "Common:popup" and "Common:close" through the player. Done
    // when the library loads.
    static void installDialogSounds();
};
