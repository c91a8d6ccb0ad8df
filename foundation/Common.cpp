#include "foundation/Common.h"

#include <string>
#include <vector>

#include "bridge/ui/HVModalDialogEx.h"

// ---- Sound ----

HVAudioControllerT<SoundTemplate>& Common::sound = *new HVAudioControllerT<SoundTemplate>();

void Common::installDialogSounds() {
    HVModalDialogEx::setSoundPlayer([](const std::string& key) { sound.play(key); },
                                    [](const std::string& key) { sound.stop(key); });
}

[[maybe_unused]] static const bool s_dialogSoundsInstalled = [] {
    Common::installDialogSounds();
    return true;
}();

void Common::loadCommonEffect() {
    // Lis hands out a buffer that the next listing overwrites; keep the keys.
    std::vector<std::string> keys;
    for (const SoundTemplate* row : SoundTemplate::Lis("Common")) keys.push_back(row->key);
    for (const std::string& key : keys) sound.preloadOne(key);
}
