/*
 * Points the engine's file lookup at the game's assets for one scope, and turns missing-asset log
 * lines into test failures. Both classes replace a global engine setting in the constructor and
 * put the old value back in the destructor, so overlapping scopes must end in the reverse order of
 * their creation.
 */
#include "support/GamePack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/base/MissingAsset.h"
#include "engine/platform/FileUtils.h"

namespace testing_support {

std::string packFolder() { return std::string(CLINIC_BINARY_DIR) + "/pack/"; }

std::vector<std::string> packEntries(const std::string& kind) {
    std::vector<std::string> entries;
    std::ifstream manifest(packFolder() + "manifest.txt");
    // Reads pairs of words split at whitespace, so neither a kind nor a path may contain a space.
    // A manifest that cannot be opened gives an empty list.
    for (std::string k, path; manifest >> k >> path;)
        if (k == kind) entries.push_back(path);
    return entries;
}

GamePackPaths::GamePackPaths(const std::string& realArtFolder) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    _previous = files->getSearchPaths();
    std::vector<std::string> paths;
    const char* fromEnvironment = std::getenv("CLINIC_REAL_ART_DIR");
    // The last fallback is an empty string because getenv returns null for an unset variable.
    const std::string realArt = !realArtFolder.empty() ? realArtFolder : fromEnvironment ? fromEnvironment : "";
    if (!realArt.empty()) paths.push_back(realArt + "/");
    paths.push_back(std::string(CLINIC_ASSETS_DIR) + "/");
    paths.push_back(packFolder());
    files->setSearchPaths(paths);
}

GamePackPaths::~GamePackPaths() { engine::FileUtils::getInstance()->setSearchPaths(_previous); }

NoMissingAssets::NoMissingAssets() {
    // Lines are kept here and passed on to whatever sink was there before (the log calls sinks
    // one at a time).
    _previous = engine::setLogSink([this](engine::LogPriority p, const std::string& tag, const std::string& message) {
        if (message.rfind(engine::kMissingAssetPrefix, 0) == 0) _lines.push_back(message);
        if (_previous) _previous(p, tag, message);
    });
}

NoMissingAssets::~NoMissingAssets() {
    // The old sink goes back first, since the installed one holds a pointer to this object.
    engine::setLogSink(std::move(_previous));
    for (const std::string& line : _lines) ADD_FAILURE() << line;
}

std::vector<std::string> NoMissingAssets::take() {
    std::vector<std::string> lines;
    lines.swap(_lines);
    return lines;
}

}  // namespace testing_support
