// Animation cost of the skeleton runtime: 20 skeletons of 30 bones and 20 slots, each playing a
// looping idle on track 0 and a one-shot on track 1, stepped 600 frames at 1/60 s. Each frame
// of each skeleton is update + apply + world transforms; the counter "per_skeleton_frame" is the
// time one such frame takes.
//
// The skeleton node cases draw the same 20 skeletons (one atlas page, 1024 x 1024) into the
// offscreen 1363 x 768 framebuffer: node update + draw per frame, and draw alone (the pose held),
// each iteration one frame including glFinish; "per_skeleton_frame" is a frame's time over 20.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/renderer/EglContext.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/skeleton/SkeletonTextureLoader.h"

using namespace engine::skeleton;

namespace {

// The root and b1 to b29. Slot i sits on bone b(i + 1) and "wave" turns b1 to b10, so this has to
// stay above both kSlots and 10, or the JSON would name bones that it does not define.
constexpr int kBones = 30;
constexpr int kSlots = 20;
constexpr int kSkeletons = 20;
constexpr int kFrames = 600;

// Regions r0 to r19 lie side by side in one row, 40 pixels apart, so r19 covers x 760 to 800. The
// 1024-wide page has room for 25 of them, which caps kSlots. The page name must stay the one
// drawScene() caches its picture under.
std::string atlasText() {
    std::string text = "\npage.png\nsize: 1024,1024\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (int i = 0; i < kSlots; ++i)
        text += engine::stringFormat("r%d\n  rotate: false\n  xy: %d, 0\n  size: 40, 40\n  orig: 40, 40\n"
                                     "  offset: 0, 0\n  index: -1\n",
                                     i, i * 40);
    return text;
}

std::string skeletonJson() {
    std::string j = "{ \"skeleton\": { \"spine\": \"3.4.02\" }, \"bones\": [ { \"name\": \"root\" }";
    // Bones with i % 5 == 1 (b1, b6, ... b26) hang on the root and the others on the bone before
    // them, so b7 has parent b6 and rotation 49. A parent is written before its children.
    for (int i = 1; i < kBones; ++i)  // a tree of short chains
        j += ", { \"name\": \"b" + std::to_string(i) + "\", \"parent\": \"" +
             (i % 5 == 1 ? std::string("root") : engine::stringFormat("b%d", i - 1)) +
             "\", \"length\": 20, \"x\": 20, \"rotation\": " + std::to_string(i * 7 % 60) + " }";
    j += " ], \"slots\": [ ";
    // The root carries no slot, and b21 to b29 are animated without anything to draw.
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? ", " : "") + "{ \"name\": \"s" + std::to_string(i) + "\", \"bone\": \"b" +
             std::to_string(i + 1) + "\", \"attachment\": \"r" + std::to_string(i) + "\" }";
    j += " ], \"skins\": { \"default\": { ";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? ", " : "") + "\"s" + std::to_string(i) + "\": { \"r" + std::to_string(i) +
             "\": { \"x\": 10, \"width\": 40, \"height\": 40 } }";
    j += " } }, \"animations\": { \"idle\": { \"bones\": { ";
    // "idle" lasts 1 s and moves every bone but the root. Rotation and translation end where they
    // began, while scale ends at 1.1 by 0.9 and so jumps back when the loop wraps. Only the first
    // rotation key has a Bezier curve.
    for (int i = 1; i < kBones; ++i)
        j += std::string(i > 1 ? ", " : "") + "\"b" + std::to_string(i) +
             "\": { \"rotate\": [ { \"time\": 0, \"angle\": 0, \"curve\": [0.25, 0, 0.75, 1] }, "
             "{ \"time\": 0.5, \"angle\": 15 }, { \"time\": 1, \"angle\": 0 } ], "
             "\"translate\": [ { \"time\": 0, \"x\": 0, \"y\": 0 }, { \"time\": 0.5, \"x\": 3, \"y\": -2 }, "
             "{ \"time\": 1, \"x\": 0, \"y\": 0 } ], "
             "\"scale\": [ { \"time\": 0, \"x\": 1, \"y\": 1 }, { \"time\": 1, \"x\": 1.1, \"y\": 0.9 } ] }";
    j += " }, \"slots\": { ";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? ", " : "") + "\"s" + std::to_string(i) +
             "\": { \"color\": [ { \"time\": 0, \"color\": \"ffffffff\" }, { \"time\": 1, \"color\": \"ff8080c0\" } ] }";
    j += " } }, \"wave\": { \"bones\": { ";
    // "wave" lasts 1.5 s and turns ten bones that "idle" turns as well, so both tracks work on the
    // same rotations. The stepped key holds -40 degrees from 0.75 s until the last key.
    for (int i = 1; i <= 10; ++i)
        j += std::string(i > 1 ? ", " : "") + "\"b" + std::to_string(i) +
             "\": { \"rotate\": [ { \"time\": 0, \"angle\": 0 }, { \"time\": 0.75, \"angle\": -40, \"curve\": \"stepped\" }, "
             "{ \"time\": 1.5, \"angle\": 10 } ] }";
    j += " } } } }";
    return j;
}

// One skeleton's own pose and tracks, both built from the SkeletonData that all instances share.
struct Instance {
    explicit Instance(const SkeletonData& data) : skeleton(data), state(data) {}
    Skeleton skeleton;
    AnimationState state;
};

void BM_AnimateSkeletons(benchmark::State& bench) {
    engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
    // A null texture loader is enough here: nothing is drawn, so this case needs no GL context.
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(atlasText(), "", nullptr);
    SkeletonJson reader(*atlas);
    std::unique_ptr<SkeletonData> data = reader.readSkeletonData(skeletonJson());
    if (!data) {
        // SkipWithError does not leave the function, so the return has to follow it.
        bench.SkipWithError("skeleton did not read");
        return;
    }
    // Declared after the atlas and the data, so the instances are destroyed before what they were
    // built from.
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < kSkeletons; ++i) instances.push_back(std::make_unique<Instance>(*data));
    for (auto _ : bench) {
        for (int i = 0; i < kSkeletons; ++i) {
            AnimationState& state = instances[static_cast<size_t>(i)]->state;
            // Staggers the loops so that the skeletons are not all between the same keys: skeleton
            // 0 starts at 0 s and skeleton 19 at 0.95 s, still inside the 1 s loop.
            state.setAnimation(0, "idle", true)->setTime(i * 0.05f);
            // The one-shot covers about 90 of the 600 frames. It is started again with each
            // iteration, and that start is part of the measured time.
            state.setAnimation(1, "wave", false);
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            for (auto& instance : instances) {
                // The order matters: update moves the track times, apply turns them into local
                // bone values, and the world transforms are worked out from those. Any other order
                // would leave the world transforms behind the tracks.
                instance->state.update(1 / 60.0f);
                instance->state.apply(instance->skeleton);
                instance->skeleton.updateWorldTransform();
            }
        }
        // Uses a result of the last bone, so the compiler cannot treat the work as unneeded.
        benchmark::DoNotOptimize(instances.front()->skeleton.getBone(kBones - 1).getWorldX());
    }
    // The flags multiply the value by the iterations, divide by the time and invert the result,
    // giving seconds per skeleton frame. With 20 * 600 = 12000 of them, an iteration of 12 ms
    // reads as 1 microsecond.
    bench.counters["per_skeleton_frame"] = benchmark::Counter(
        kSkeletons * kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::setLogSink({});
}
BENCHMARK(BM_AnimateSkeletons)->Unit(benchmark::kMillisecond);

// ---- the skeleton node: update and draw

constexpr int kWidth = 1363;
constexpr int kHeight = 768;

// What both drawing cases share. The root owns the nodes through its child list; the vector only
// borrows them for direct access.
struct DrawScene {
    std::unique_ptr<engine::EglContext> context;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
    engine::RefPtr<engine::Node> root;
    std::vector<engine::SkeletonAnimation*> nodes;
};

// Builds the scene on the first call and hands the same one to every later call. It is never
// deleted, so no GL object is torn down at exit. A failed build is kept too, with a null context
// or null data, and the caller has to test for both.
DrawScene* drawScene() {
    static DrawScene* s = [] {
        auto* sc = new DrawScene();
        engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
        sc->context = engine::EglContext::create(kWidth, kHeight);
        if (!sc->context) return sc;
        sc->renderer = std::make_unique<engine::Renderer>();
        sc->renderer->setViewport(0, 0, kWidth, kHeight);
        sc->renderer->setProjection2D(engine::Size(kWidth, kHeight));
        // The page picture: a gradient, cached under the page's name.
        std::vector<uint8_t> pixels(1024 * 1024 * 4);
        // i / 4 is the pixel's index, its remainder by 1024 the column and its quotient the row;
        // the last division by 4 brings 0..1023 down to 0..255. Column 1023 of row 512 gets red
        // 255 and green 128.
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<uint8_t>(i / 4 % 1024 / 4);
            pixels[i + 1] = static_cast<uint8_t>(i / 4 / 1024 / 4);
            pixels[i + 2] = 160;
            pixels[i + 3] = 255;
        }
        auto* image = new engine::Image();
        image->initWithRawData(pixels.data(), 1024, 1024, true);
        // Has to come before the atlas is made, whose loader works from the texture cache.
        engine::TextureCache::getInstance()->addImage(image, "page.png");
        image->release();
        sc->atlas = Atlas::createFromText(atlasText(), "", engine::skeleton::TextureCacheAtlasLoader::getShared());
        SkeletonJson reader(*sc->atlas);
        sc->data = reader.readSkeletonData(skeletonJson());
        if (!sc->data) return sc;
        sc->root = engine::Node::create();
        for (int i = 0; i < kSkeletons; ++i) {
            engine::SkeletonAnimation* node = engine::SkeletonAnimation::createWithData(sc->data.get());
            // A grid of five columns and four rows: node 19 lands at (1200, 660), still inside the
            // framebuffer.
            node->setPosition(static_cast<float>(120 + i % 5 * 270), static_cast<float>(150 + i / 5 * 170));
            node->setAnimation(0, "idle", true)->setTime(static_cast<float>(i) * 0.05f);
            sc->root->addChild(node);
            sc->nodes.push_back(node);
        }
        // Drops the references left in the autorelease pool by the create calls. The root lives on
        // through its RefPtr and the nodes through the root.
        engine::AutoreleasePool::getInstance()->clear();
        engine::setLogSink({});
        return sc;
    }();
    return s;
}

void drawSkeletonFrames(benchmark::State& bench, bool update) {
    DrawScene* s = drawScene();
    if (!s->context || !s->data) {
        bench.SkipWithError(s->context ? "skeleton did not read" : "no GL ES 2 context");
        return;
    }
    engine::Renderer& renderer = *s->renderer;
    // Gives every node a pose before timing starts; the draw-only case then holds this one.
    for (engine::SkeletonAnimation* node : s->nodes) node->update(1 / 60.0f);
    for (auto _ : bench) {
        if (update) {
            for (engine::SkeletonAnimation* node : s->nodes) {
                node->update(1 / 60.0f);
                // The null test covers the first frame, when track 1 has never played. Restarting
                // the finished one-shot keeps both tracks busy for the whole run.
                if (node->getCurrent(1) == nullptr || node->getCurrent(1)->isComplete())
                    node->setAnimation(1, "wave", false);
            }
        }
        // Reset for each frame, so the counters read after the loop describe the last frame and
        // not a sum.
        renderer.resetStats();
        renderer.clear(engine::Color4F(0.1f, 0.1f, 0.1f, 1));
        s->root->visit(&renderer, engine::Mat4::IDENTITY, engine::kFlagTransformDirty);
        renderer.render();
        // Waits until GL has finished the frame; without it the time could cover little more than
        // handing over the commands.
        glFinish();
    }
    bench.counters["draw_calls"] = renderer.getStats().drawCalls;
    bench.counters["triangles"] = renderer.getStats().triangles;
    bench.counters["per_skeleton_frame"] = benchmark::Counter(
        kSkeletons, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UpdateAndDrawSkeletonNodes(benchmark::State& bench) { drawSkeletonFrames(bench, true); }
void BM_DrawSkeletonNodes(benchmark::State& bench) { drawSkeletonFrames(bench, false); }
BENCHMARK(BM_UpdateAndDrawSkeletonNodes)->Unit(benchmark::kMillisecond);
// Runs after the update case by default and shares its nodes, so it draws the pose left there, one
// step on. Run alone through a filter, it draws "idle" without any "wave".
BENCHMARK(BM_DrawSkeletonNodes)->Unit(benchmark::kMillisecond);

}  // namespace
