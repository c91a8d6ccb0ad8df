#pragma once
// The pack's sounds: every file that a row of the sound table names, as a short MP3 tone (encoded
// with lame, as the audio tests' fixtures are). Music rows get 4 s, voices 1.5 s, effects 0.5 s;
// a row that stops its sound after a duration gets a file 0.4 s longer than that, so the cut is
// heard. Files of the same length share one encoding.
#include <filesystem>
#include <string>
#include <vector>

namespace pack {

// Writes the files under the folder; returns their paths (relative, in order).
std::vector<std::string> writeSounds(const std::filesystem::path& folder);

}  // namespace pack
