// Renders one pose of a skeleton to a PNG, headless:
//
//     skeleton_render skeleton.json skeleton.atlas animation time out.png [width height]
//
// The animation (played once; "-" for the setup pose) is advanced to `time` seconds (a time past
// its end shows its last pose). The picture is width x height pixels (512 x 512 by default) on a
// transparent background, the skeleton centred and scaled down to fit when it is larger.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/skeleton/SkeletonNode.h"

using namespace engine;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: skeleton_render skeleton.json skeleton.atlas animation time out.png [width height]\n"
                 "  animation: the animation to pose, or - for the setup pose\n"
                 "  time: seconds into the animation (0 or more)\n");
    return 2;
}

bool parseFloat(const char* text, float& out) {
    char* end = nullptr;
    out = std::strtof(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}

bool parseSize(const char* text, int& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 8192) return false;
    out = static_cast<int>(value);
    return true;
}

std::string absolute(const char* path) { return std::filesystem::absolute(path).lexically_normal().string(); }

// Releases the GL objects while the context is still there.
void tearDown(SkeletonAnimation* node) {
    if (node) node->release();
    Director::destroyGLCaches();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 8) return usage();
    const std::string json = absolute(argv[1]), atlas = absolute(argv[2]), animation = argv[3], out = argv[5];
    float time = 0;
    int width = 512, height = 512;
    if (!parseFloat(argv[4], time) || time < 0) return usage();
    if (argc == 8 && (!parseSize(argv[6], width) || !parseSize(argv[7], height))) return usage();

    std::unique_ptr<EglContext> context = EglContext::create(width, height);
    if (!context) {
        std::fprintf(stderr, "skeleton_render: no GL ES 2 context on this machine\n");
        return 1;
    }
    SkeletonAnimation* node = SkeletonAnimation::createWithFile(json, atlas);
    if (!node) {
        std::fprintf(stderr, "skeleton_render: cannot read %s with %s\n", json.c_str(), atlas.c_str());
        tearDown(nullptr);
        return 1;
    }
    node->retain();
    if (animation != "-" && !node->setAnimation(0, animation, false)) {
        std::fprintf(stderr, "skeleton_render: no animation \"%s\" in %s\n", animation.c_str(), json.c_str());
        tearDown(node);
        return 1;
    }
    node->update(time);

    const Rect bounds = node->getSkeletonBounds();
    float scale = 1;
    if (bounds.size.width > 0 && bounds.size.height > 0)
        scale = std::fmin(1.0f, std::fmin(0.9f * static_cast<float>(width) / bounds.size.width,
                                          0.9f * static_cast<float>(height) / bounds.size.height));
    node->setScale(scale);
    node->setPosition(static_cast<float>(width) / 2 - bounds.getMidX() * scale,
                      static_cast<float>(height) / 2 - bounds.getMidY() * scale);

    Renderer renderer;
    context->bindDefaultFramebuffer();
    renderer.setViewport(0, 0, width, height);
    renderer.setProjection2D(Size(static_cast<float>(width), static_cast<float>(height)));
    renderer.clear(Color4F(0, 0, 0, 0));
    node->visit(&renderer, Mat4::IDENTITY, kFlagTransformDirty);
    renderer.render();
    const bool saved = context->saveFrame(out);
    std::printf("skeleton_render: %s at %.3f s, bounds (%.1f, %.1f, %.1f x %.1f), scale %.3f, %u draw calls -> %s\n",
                animation.c_str(), time, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height, scale,
                renderer.getStats().drawCalls, saved ? out.c_str() : "NOT WRITTEN");
    tearDown(node);
    return saved ? 0 : 1;
}
