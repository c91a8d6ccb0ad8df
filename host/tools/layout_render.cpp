// Renders a layout file of either format to a PNG, headless:
//
//     layout_render layout.json out.png [--size WxH] [--animation NAME --frame N] [--assets DIR]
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
#include <string>

#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string layoutArg = argv[1];
    const std::string out = argv[2];
    int width = static_cast<int>(kDesignWidth), height = static_cast<int>(kDesignHeight);
    std::string animation;
    std::string assets;
    int frame = 0;
    bool frameGiven = false;
    for (int i = 3; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            if (!parseSize(argv[++i], width, height)) return usage();
        } else if (std::strcmp(argv[i], "--animation") == 0 && hasValue) {
            animation = argv[++i];
        } else if (std::strcmp(argv[i], "--frame") == 0 && hasValue) {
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
    const std::string root = assets.empty() ? folder(files->getResourceRoot())
                                            : folder(std::filesystem::absolute(assets).lexically_normal().string());
    files->setSearchPaths({root + "zh-cn/", root});
    std::string layoutFile = layoutArg;
    if (std::filesystem::is_regular_file(layoutArg))
        layoutFile = std::filesystem::absolute(layoutArg).lexically_normal().string();

    int status = 0;
    {
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        RefPtr<QXLayerJson> layout(QXLayerJson::create(layoutFile));
        if (!layout) {
            std::fprintf(stderr, "layout_render: cannot read the layout %s\n", layoutArg.c_str());
            status = 1;
        } else if (!animation.empty() && !hasAnimation(layout.get(), animation)) {
            std::fprintf(stderr, "layout_render: no animation \"%s\" in %s\n", animation.c_str(), layoutArg.c_str());
            status = 1;
        } else {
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
                status = 1;
            } else {
                std::printf("layout_render: %s (%s format, %d named nodes)%s%s at frame %d, %d x %d -> %s\n",
                            layoutArg.c_str(), dynamic_cast<QXLayerJson1x*>(layout.get()) ? "older" : "newer",
                            layout->getSubNodeCount(), animation.empty() ? "" : ", animation ", animation.c_str(),
                            frame, width, height, out.c_str());
            }
        }
    }
    // Everything GL goes while the context is still there.
    director->reset();
    Director::destroyGLCaches();
    director->shutdownRendering();
    return status;
}
