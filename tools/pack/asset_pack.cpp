// asset_pack DESCRIPTION_FOLDER OUTPUT_FOLDER
// Writes the generated asset pack (see assets/pack/README.md) into the output folder, replacing
// what an earlier run wrote there, and a manifest.txt that lists every layout, skeleton, picture,
// particle file, shape list and sound it wrote.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "tools/pack/PackDescription.h"
#include "tools/pack/PackWriter.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: asset_pack DESCRIPTION_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path out = argv[2];
    const fs::path marker = out / "manifest.txt";
    // Only a folder this program wrote (or an empty one) is cleared.
    if (fs::exists(out) && !fs::is_empty(out) && !fs::exists(marker)) {
        std::fprintf(stderr, "asset_pack: %s is not a pack folder; refusing to clear it\n", out.c_str());
        return 1;
    }
    fs::remove_all(out);
    fs::create_directories(out);
    std::ofstream(marker).flush();  // marks the folder as the pack's before anything else lands in it
    // The sound table reads the language setting: keep its key-value file out of the home folder.
    engine::FileUtils::getInstance()->setWritablePath((out / ".settings").string());
    try {
        const pack::Description description = pack::readDescription(argv[1]);
        const pack::WriteReport report = pack::writePack(description, out.string());
        fs::remove_all(out / ".settings");
        std::ofstream manifest(marker);
        auto list = [&](const char* kind, const std::vector<std::string>& paths) {
            for (const auto& p : paths) manifest << kind << ' ' << p << '\n';
        };
        list("layout", report.layouts);
        list("skeleton", report.skeletons);
        list("picture", report.pictures);
        list("particle", report.particles);
        list("shapes", report.shapeLists);
        list("sound", report.sounds);
        std::printf("asset_pack: %zu layouts, %zu skeletons, %zu pictures, %zu particle files, %zu sounds in %s\n",
                    report.layouts.size(), report.skeletons.size(), report.pictures.size(), report.particles.size(),
                    report.sounds.size(), out.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "asset_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
