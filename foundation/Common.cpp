#include "foundation/Common.h"

#include <string>
#include <vector>

// ---- Sound ----

HVAudioControllerT<SoundTemplate>& Common::sound = *new HVAudioControllerT<SoundTemplate>();

void Common::loadCommonEffect() {
    // Lis hands out a buffer that the next listing overwrites; keep the keys.
    std::vector<std::string> keys;
    for (const SoundTemplate* row : SoundTemplate::Lis("Common")) keys.push_back(row->key);
    for (const std::string& key : keys) sound.preloadOne(key);
}
