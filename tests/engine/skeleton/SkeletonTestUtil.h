#pragma once
// Shared helpers of the skeleton runtime tests: a texture loader that records what it was asked
// for, and readers for inline fixtures.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

namespace skeleton_test {

inline std::string dataPath(const std::string& name) { return std::string(CLINIC_TEST_DATA_DIR) + "/skeleton/" + name; }

class RecordingTextureLoader : public engine::skeleton::AtlasTextureLoader {
public:
    // Pictures the loader "has", by path, with their pixel sizes; others are missing.
    std::map<std::string, std::pair<int, int>> pictures;
    std::vector<std::string> loaded;
    int unloaded = 0;

    engine::skeleton::AtlasTexture load(const engine::skeleton::AtlasPage&, const std::string& path) override {
        std::lock_guard lock(_mutex);
        loaded.push_back(path);
        auto it = pictures.find(path);
        if (it == pictures.end()) return {};
        return {&_handle, it->second.first, it->second.second};
    }
    void unload(const engine::skeleton::AtlasPage&) override {
        std::lock_guard lock(_mutex);
        ++unloaded;
    }

private:
    std::mutex _mutex;
    int _handle = 0;
};

// An atlas with one 64 x 64 region per name on a 1024 x 1024 page.
inline std::string atlasText(const std::vector<std::string>& regions) {
    std::string text = "\npage.png\nsize: 1024,1024\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    int x = 0;
    for (const auto& name : regions) {
        text += name + "\n  rotate: false\n  xy: " + std::to_string(x) + ", 0\n  size: 64, 64\n  orig: 64, 64\n"
                "  offset: 0, 0\n  index: -1\n";
        x += 64;
    }
    return text;
}

// Skeleton data read from inline JSON, with the atlas it refers to kept alongside.
struct Loaded {
    std::unique_ptr<engine::skeleton::Atlas> atlas;
    std::unique_ptr<engine::skeleton::SkeletonData> data;
    std::string error;
};

inline Loaded readInline(const std::string& json, const std::vector<std::string>& regions = {}) {
    Loaded out;
    out.atlas = engine::skeleton::Atlas::createFromText(atlasText(regions), "", nullptr);
    engine::skeleton::SkeletonJson reader(*out.atlas);
    out.data = reader.readSkeletonData(json);
    out.error = reader.getError();
    return out;
}

}  // namespace skeleton_test
