#pragma once
// The game's assets for tests: the generated asset pack of this build (build/pack, written by
// tools/pack from assets/pack), behind the committed assets/ folder and, when given, a folder of
// real art in front of both, so a designer's file wins over the placeholder of the same name.
//
//     testing_support::GamePackPaths paths;   // search paths set for this scope, restored after
//     testing_support::NoMissingAssets guard; // the test fails on every missing-asset line
//
// The real-art folder is the argument, else the environment variable CLINIC_REAL_ART_DIR.
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testing_support {

// The folder the build wrote the pack into (ends with "/").
std::string packFolder();
// The kind and path of every entry of the pack's manifest with that kind ("layout", "skeleton",
// "picture", "particle", "shapes", "sound").
std::vector<std::string> packEntries(const std::string& kind);

class GamePackPaths {
public:
    explicit GamePackPaths(const std::string& realArtFolder = "");
    ~GamePackPaths();
    GamePackPaths(const GamePackPaths&) = delete;
    GamePackPaths& operator=(const GamePackPaths&) = delete;

private:
    std::vector<std::string> _previous;
};

// Captures the missing-asset lines logged while it lives; the destructor adds a test failure for
// each one that was not taken with take().
class NoMissingAssets {
public:
    NoMissingAssets();
    ~NoMissingAssets();
    NoMissingAssets(const NoMissingAssets&) = delete;
    NoMissingAssets& operator=(const NoMissingAssets&) = delete;
    // The lines so far, which then no longer count as failures.
    std::vector<std::string> take();

private:
    engine::LogSink _previous;
    std::vector<std::string> _lines;
};

}  // namespace testing_support
