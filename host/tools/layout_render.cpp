// Renders a layout file of either format to a PNG, headless:
//
//     layout_render layout.json out.png [--size WxH] [--animation NAME --frame N] [--assets DIR]
//     layout_render --pack PACK_DIR OUT_DIR [--size WxH] [--assets DIR]
//
// The second form renders every layout that the pack's manifest lists into OUT_DIR, one picture
// per layout named after it (p051_scene.png), with the files found in DIR (when given) and then in
// the pack, as the game finds them. It fails when any missing-asset line was logged.
//
// The window is WxH pixels (1363 x 768 by default) over the design resolution 1363 x 768 (fixed
// height on screens wider than 16:9, no border otherwise), as the game's start-up sets it. Files
// are looked up in DIR + "zh-cn/" and then DIR (the asset pack by default); the layout itself may
// also be a path on disk. The layout is anchored at its centre in the centre of the window, as
// the screens place their scene layout. With --animation the named animation is played and N
// frames of 1/60 s are stepped (0 by default) before the frame is saved.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MissingAsset.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "host/native/HostLoop.h"
#include "toolkit/QXActionTimeline.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXLayerJson1x.h"

using namespace engine;

namespace {

// The default window: the design resolution itself.
constexpr float kDesignWidth = 1363;
constexpr float kDesignHeight = 768;
constexpr float kFrameDt = 1.0f / 60.0f;

int usage() {
    std::fprintf(stderr,
                 "usage: layout_render layout.json out.png [--size WxH] [--animation NAME --frame N] [--assets DIR]\n"
                 "       layout_render --pack PACK_DIR OUT_DIR [--size WxH] [--assets DIR]\n"
                 "  --size WxH        window in pixels (default 1363x768)\n"
                 "  --animation NAME  play the layout's animation NAME first\n"
                 "  --frame N         frames of 1/60 s to step the animation (default 0)\n"
                 "  --assets DIR      folder the layout's files are found in (default: the asset pack)\n");
    return 2;
}

bool parseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseFrame(const char* text, int& frame) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000) return false;
    frame = static_cast<int>(value);
    return true;
}

std::string folder(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool hasAnimation(QXLayerJson* layout, const std::string& name) {
    if (auto* old = dynamic_cast<QXLayerJson1x*>(layout)) return old->getJsonAnimation(name) != nullptr;
    QXActionTimeline* timeline = layout->getActionTimeline();
    return timeline && timeline->getAnimationInfo(name) != nullptr;
}

// Loads the layout, places it as the screens do, optionally plays an animation, and saves the frame.
bool renderLayout(Director* director, const std::string& layoutArg, const std::string& out, const std::string& animation,
                  int frame, int width, int height) {
    std::string layoutFile = layoutArg;
    if (std::filesystem::is_regular_file(layoutArg))
        layoutFile = std::filesystem::absolute(layoutArg).lexically_normal().string();
    Scene* scene = Scene::create();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    RefPtr<QXLayerJson> layout(QXLayerJson::create(layoutFile));
    if (!layout) {
        std::fprintf(stderr, "layout_render: cannot read the layout %s\n", layoutArg.c_str());
        return false;
    }
    if (!animation.empty() && !hasAnimation(layout.get(), animation)) {
        std::fprintf(stderr, "layout_render: no animation \"%s\" in %s\n", animation.c_str(), layoutArg.c_str());
        return false;
    }
    const Size win = director->getWinSize();
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    layout->setPosition(win.width / 2, win.height / 2);
    scene->addChild(layout.get());
    director->stepFrame(kFrameDt);
    if (!animation.empty()) {
        layout->playAnimation(animation.c_str(), true, false, nullptr, nullptr);
        for (int i = 0; i < frame; ++i) director->stepFrame(kFrameDt);
        if (frame == 0) director->stepFrame(0);
    }
    if (!director->saveFrame(out)) {
        std::fprintf(stderr, "layout_render: cannot write %s\n", out.c_str());
        return false;
    }
    std::printf("layout_render: %s (%s format, %d named nodes)%s%s at frame %d, %d x %d -> %s\n", layoutArg.c_str(),
                dynamic_cast<QXLayerJson1x*>(layout.get()) ? "older" : "newer", layout->getSubNodeCount(),
                animation.empty() ? "" : ", animation ", animation.c_str(), frame, width, height, out.c_str());
    return true;
}

// The layouts the pack's manifest lists ("layout game/json/x.json" lines).
std::vector<std::string> packLayouts(const std::string& packDir) {
    std::vector<std::string> layouts;
    std::ifstream manifest(packDir + "manifest.txt");
    for (std::string kind, path; manifest >> kind >> path;)
        if (kind == "layout") layouts.push_back(path);
    return layouts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const bool packMode = std::strcmp(argv[1], "--pack") == 0;
    if (packMode && argc < 4) return usage();
    const int first = packMode ? 4 : 3;
    const std::string layoutArg = packMode ? "" : argv[1];
    const std::string packDir = packMode ? folder(std::filesystem::absolute(argv[2]).lexically_normal().string()) : "";
    const std::string out = packMode ? argv[3] : argv[2];
    int width = static_cast<int>(kDesignWidth), height = static_cast<int>(kDesignHeight);
    std::string animation;
    std::string assets;
    int frame = 0;
    bool frameGiven = false;
    for (int i = first; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            if (!parseSize(argv[++i], width, height)) return usage();
        } else if (std::strcmp(argv[i], "--animation") == 0 && hasValue && !packMode) {
            animation = argv[++i];
        } else if (std::strcmp(argv[i], "--frame") == 0 && hasValue && !packMode) {
            if (!parseFrame(argv[++i], frame)) return usage();
            frameGiven = true;
        } else if (std::strcmp(argv[i], "--assets") == 0 && hasValue) {
            assets = argv[++i];
        } else {
            return usage();
        }
    }
    if (frameGiven && animation.empty()) return usage();

    Clock::useVirtualTime();
    Director* director = Director::getInstance();
    GLView* view = GLView::createWithRect("layout_render", Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    director->setOpenGLView(view);
    host::setDesignResolution(view);
    if (!director->initRendering()) {
        std::fprintf(stderr, "layout_render: no GL ES 2 context on this machine\n");
        return 1;
    }
    director->setClearColor(Color4F(0, 0, 0, 0));

    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> paths;
    if (packMode) {
        if (!assets.empty()) {
            const std::string front = folder(std::filesystem::absolute(assets).lexically_normal().string());
            paths = {front + "zh-cn/", front};
        }
        paths.push_back(packDir + "zh-cn/");
        paths.push_back(packDir);
    } else {
        const std::string root = assets.empty() ? folder(files->getResourceRoot())
                                                : folder(std::filesystem::absolute(assets).lexically_normal().string());
        paths = {root + "zh-cn/", root};
    }
    files->setSearchPaths(paths);

    int status = 0;
    int missing = 0;
    if (packMode) {
        setLogSink([&missing](LogPriority, const std::string&, const std::string& message) {
            if (message.rfind(kMissingAssetPrefix, 0) != 0) return;
            ++missing;
            std::fprintf(stderr, "layout_render: %s\n", message.c_str());
        });
        std::filesystem::create_directories(out);
        const std::vector<std::string> layouts = packLayouts(packDir);
        if (layouts.empty()) {
            std::fprintf(stderr, "layout_render: no layouts in %smanifest.txt\n", packDir.c_str());
            status = 1;
        }
        for (const std::string& layout : layouts) {
            const std::string picture = folder(out) + std::filesystem::path(layout).stem().string() + ".png";
            if (!renderLayout(director, layout, picture, "", 0, width, height)) status = 1;
        }
        if (missing > 0) status = 1;
    } else if (!renderLayout(director, layoutArg, out, animation, frame, width, height)) {
        status = 1;
    }
    // Everything GL goes while the context is still there.
    director->reset();
    Director::destroyGLCaches();
    director->shutdownRendering();
    setLogSink(nullptr);
    return status;
}
