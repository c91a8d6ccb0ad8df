#include "foundation/Common.h"

#include <string>
#include <vector>

#include "bridge/ui/HVModalDialogEx.h"

// ---- Sound ----

HVAudioControllerT<SoundTemplate>& Common::sound = *new HVAudioControllerT<SoundTemplate>();

// The popups' "Common:popup" and "Common:close" sounds go through the same player, from the
// library's load on.
[[maybe_unused]] static const bool s_dialogSoundsInstalled = [] {
    HVModalDialogEx::setSoundPlayer([](const std::string& key) { Common::sound.play(key); },
                                    [](const std::string& key) { Common::sound.stop(key); });
    return true;
}();

void Common::loadCommonEffect() {
    // Lis hands out a buffer that the next listing overwrites; keep the keys.
    std::vector<std::string> keys;
    for (const SoundTemplate* row : SoundTemplate::Lis("Common")) keys.push_back(row->key);
    for (const std::string& key : keys) sound.preloadOne(key);
}
