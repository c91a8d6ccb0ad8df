#pragma once
// The missing-asset report: every lookup of the game's data that fails (a file that cannot be
// opened, a layout node name, an animation, bone, slot, skin or event name that a skeleton or a
// timeline does not hold) logs exactly one line that begins with kMissingAssetPrefix, at warning
// priority with the tag kMissingAssetTag. The lookup itself behaves as it always did (null, false,
// nothing played); the line only makes the gap visible, so that tests and play sessions can fail on
// it and a designer can see which placeholder or real file lacks what.
//
// Lookups that only probe (QXLayerJson::getSubNodeIndexByKey, FileUtils::isFileExist,
// fullPathForFilename) report nothing. Thread-safe.
#include <string_view>

namespace engine {

inline constexpr const char* kMissingAssetPrefix = "missing asset: ";
inline constexpr const char* kMissingAssetTag = "asset";

// Logs `missing asset: <what> "<name>"` followed by ` in <where>` when where is not empty.
void reportMissingAsset(std::string_view what, std::string_view name, std::string_view where = {});

}  // namespace engine
