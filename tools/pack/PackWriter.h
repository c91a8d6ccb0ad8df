#pragma once
// Writes the asset pack described by a Description into a folder, in the layout and formats the
// game reads: layouts of the newer format under their paths, skeletons as JSON + text atlas + page,
// pictures as PNG, particle and shape property lists, and the sound table's files as short MP3
// tones. The same description gives the same bytes.
#include <string>
#include <vector>

#include "tools/pack/PackDescription.h"

namespace pack {

struct WriteReport {
    std::vector<std::string> layouts;    // paths written, in order
    std::vector<std::string> skeletons;  // base names
    std::vector<std::string> pictures;
    std::vector<std::string> particles;
    std::vector<std::string> shapeLists;
    std::vector<std::string> sounds;
};

// Throws DescriptionError for a description that names what it does not describe, and
// std::runtime_error when a file cannot be written or the MP3 encoder fails.
WriteReport writePack(const Description& description, const std::string& outputFolder);

}  // namespace pack
