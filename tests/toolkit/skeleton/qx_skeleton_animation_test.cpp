// The toolkit's skeleton node: play helpers, listeners by track, bones and bound nodes, slot
// opacity and pictures, writing into atlas regions, hit tests and clones.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "SkeletonFixture.h"
#include "engine/base/Ref.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/SkeletonTextureLoader.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TouchInjector.h"
#include "toolkit/QXSkeletonAnimation.h"
#include "toolkit/QXSkeletonData.h"

using namespace engine;
using skeleton_fixture::patientAtlas;
using skeleton_fixture::patientJson;
using testing_support::LogCapture;
using testing_support::PixelBuffer;
using testing_support::Rgba;
using testing_support::stepFrames;

namespace {

class QXSkeletonAnimationTest : public skeleton_fixture::SkeletonTest {};
// For the tests that draw or read textures back; the ones on poses, timing, bindings and touches
// do without pixels and use the plain fixture above.
class QXSkeletonAnimationGlTest : public skeleton_fixture::SkeletonGlTest {
protected:
    // The patient with only the named slot shown, at (20, 20).
    QXSkeletonAnimation* patientShowing(const std::string& slot) {
        QXSkeletonAnimation* node = QXSkeletonAnimation::createWithFile(patientJson(), patientAtlas());
        if (!node) return nullptr;
        // Giving a slot an empty attachment name hides it. The list must name every other slot
        // that draws something, or its pixels would end up in the counts of the tests.
        for (const char* other : {"tail", "body", "belly", "head"})
            if (slot != other) node->setAttachment(other, "");
        node->setPosition(20, 20);
        return node;
    }
};

QXSkeletonAnimation* makePatient() { return QXSkeletonAnimation::createWithFile(patientJson(), patientAtlas()); }

void expectNear(const Vec2& actual, const Vec2& expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

// Pixels of a texture through a framebuffer: at(x, r) is the pixel of the texture's row r in
// upload order (the framebuffer's first row is the texture's first row).
PixelBuffer readTexture(Texture2D* texture) {
    GLuint fbo = 0;
    GLint previous = 0;
    // The framebuffer binding is global GL state. It is saved here and put back below, or later
    // drawing and reading would go to the temporary framebuffer.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The texture is only attached, not copied, so deleting the framebuffer afterwards leaves it
    // untouched. Its format has to be one that GL can render to, as RGBA8888 is here.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    PixelBuffer pixels = testing_support::readCurrentTarget(0, 0, texture->getPixelsWide(), texture->getPixelsHigh());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

// A w x h image, top rows `top`, bottom rows `bottom` (straight alpha, opaque).
Image* newTwoToneImage(int w, int h, Rgba top, Rgba bottom) {
    // The cast comes first so that the product is worked out in size_t and not in int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Row 0 is the top one. With an odd height the bottom gets the extra row: for h = 5,
            // rows 0 and 1 are top, 2 to 4 bottom.
            Rgba c = y < h / 2 ? top : bottom;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    // The caller gets the reference made by new and has to release it.
    auto* image = new Image();
    image->initWithRawData(px.data(), w, h, true);
    return image;
}

// Writes the two-tone image as a file, making the missing folders first, and hands the path back,
// or an empty string if saving failed, so that a test can assert on it.
std::string writeTwoTonePng(const std::string& path, int w, int h, Rgba top, Rgba bottom) {
    Image* image = newTwoToneImage(w, h, top, bottom);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    bool ok = image->saveToFile(path, false);
    image->release();
    return ok ? path : "";
}

}  // namespace

// ---------------------------------------------------------------- playing

TEST_F(QXSkeletonAnimationTest, PlayQueueStopAndCompletionByTrack) {
    Scene* scene = runEmptyScene();
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));  // empty track

    // Left over from a reversed play, a negative time scale would run the next animation
    // backwards, so playAnimation has to set it back to 1.
    node->setTimeScale(-1);
    ASSERT_NE(node->playAnimation("aniAction", false, 1), nullptr);
    EXPECT_EQ(node->getTimeScale(), 1);
    EXPECT_EQ(node->getAnimationName(1), "aniAction");
    // An unknown name gives null and leaves the track as it was, still playing the action.
    EXPECT_EQ(node->playAnimation("noSuchAnimation", true, 1), nullptr);
    EXPECT_EQ(node->getPlayingAnimationName(1), "aniAction");
    ASSERT_NE(node->addAnimation("aniIdle", true, 1), nullptr);
    // The queued idle does not count yet: completion and looping are answered for the entry that
    // is playing, the one-shot.
    EXPECT_FALSE(node->isSkeletonAniCompleted(1));
    EXPECT_FALSE(node->isAnimationLoop(1));

    stepFrames(50);  // 0.8 s: the one-shot has ended, the queued idle starts
    EXPECT_EQ(node->getPlayingAnimationName(1), "aniIdle");
    EXPECT_EQ(node->getAnimationName(1), "aniIdle");
    EXPECT_TRUE(node->isAnimationLoop(1));
    EXPECT_FALSE(node->isSkeletonAniCompleted(1));
    // Together that makes 112 frames, about 1.87 s, which is past the 0.8 s action and the first 1
    // s pass of the idle. A looping animation counts as completed after one pass although it goes
    // on playing.
    stepFrames(62);  // one full pass of the looping idle
    EXPECT_TRUE(node->isSkeletonAniCompleted(1));

    // Stopping leaves the pose where it was.
    ASSERT_NE(node->findBone("body"), nullptr);
    // Taken before the stop and compared ten frames later, so a pose that jumps back to the setup
    // or runs on would show.
    float bodyRotation = node->findBone("body")->getWorldRotationX();
    node->stopAllAnimation();
    stepFrames(10);
    EXPECT_TRUE(node->isSkeletonAniCompleted(1));
    // The two names differ once the track is empty: the playing one is "" while the other still
    // gives the last animation started there.
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
    EXPECT_EQ(node->getAnimationName(1), "aniIdle");
    EXPECT_FLOAT_EQ(node->findBone("body")->getWorldRotationX(), bodyRotation);
}

// What the screens do: an entrance on track 1 whose completion stops everything and starts the
// idle loop on track 0, and a listener that acts on one loop count only.
TEST_F(QXSkeletonAnimationTest, CompleteListenerDispatchesOnTrackIndexAndLoopCount) {
    Scene* scene = runEmptyScene();
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    std::vector<std::pair<int, int>> completes;
    node->setCompleteListener([&](int track, int loops) {
        completes.emplace_back(track, loops);
        if (track == 1) {
            // The tracks are changed from inside their own completion callback, so stopping and
            // starting have to work while the node is still reporting.
            node->stopAllAnimation();
            node->playAnimation("aniIdle", true, 0);
        }
        // Asking for one exact count makes this act once; a plain check of the track would start
        // the action again after each pass of the idle.
        if (track == 0 && loops == 2) node->playAnimation("aniAction", false, 2);
    });
    node->playAnimation("aniAction", false, 1);
    // The action ends after 0.8 s, within these 50 frames, and its listener has swapped the tracks
    // by the time they are over.
    stepFrames(50);
    EXPECT_EQ(node->getPlayingAnimationName(0), "aniIdle");
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
    // By now 171 frames, 2.85 s, have run. The idle began at about 0.8 s, so its second pass ends
    // at about 2.8 s and a third is still far off.
    stepFrames(121);  // two passes of the idle
    // Stopping all tracks inside the listener must not report completions of its own, and the
    // action on track 2 has not ended yet.
    std::vector<std::pair<int, int>> expected = {{1, 1}, {0, 1}, {0, 2}};
    EXPECT_EQ(completes, expected);
    EXPECT_EQ(node->getPlayingAnimationName(2), "aniAction");
}

TEST_F(QXSkeletonAnimationTest, PauseSeekReverseEventTimesAndSlotFades) {
    Scene* scene = runEmptyScene();
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    scene->addChild(node);

    skeleton::TrackEntry* entry = node->playAnimation("aniIdle", true);
    stepFrames(6);
    node->pauseAnimation(entry);
    // The time is kept to compare with after six more frames; a paused entry must not move on at
    // all.
    float pausedAt = entry->getTime();
    stepFrames(6);
    EXPECT_FLOAT_EQ(entry->getTime(), pausedAt);
    // The seek is done while the entry is paused, so the one frame after resuming is the only time
    // added to 0.5 s.
    node->seekAnimation(entry, 0.5f);
    node->resumeAnimation(entry);
    stepFrames(1);
    ASSERT_NE(node->findBone("body"), nullptr);
    // The body turns back by 20 degrees a second after its peak of 10 at 0.5 s, so one frame later
    // it stands at about 9.67.
    EXPECT_NEAR(node->findBone("body")->getWorldRotationX(), 10 - 20.0f / 60, 0.02);  // 1/60 s past the peak

    // Playing in reverse sets the time scale of the whole node to -1, not just something on this
    // entry. A normal play, on the same track below, brings it back to 1.
    entry = node->playAnimationReverse("aniAction", false, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(node->getTimeScale(), -1);
    stepFrames(12);
    // The reversed entry starts at 0.79 s and loses 12 / 60 = 0.2 s, which leaves 0.59.
    EXPECT_NEAR(entry->getTime(), 0.79f - 0.2f, 1e-3);
    node->playAnimation("aniIdle", true, 1);
    EXPECT_EQ(node->getTimeScale(), 1);

    EXPECT_FLOAT_EQ(node->getAnimationEventTime("aniAction", "step"), 0.2f);
    // The third argument picks among events of the same name by their text. If the text, the event
    // or the animation is not found, the answer is -1, which cannot be mistaken for a real time.
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("aniAction", "blink", "again"), 0.6f);
    EXPECT_EQ(node->getAnimationEventTime("aniAction", "blink", "other"), -1);
    EXPECT_EQ(node->getAnimationEventTime("noSuchAnimation", "blink"), -1);
    ASSERT_NE(node->getEvent("blink"), nullptr);
    EXPECT_EQ(node->getEvent("blink")->intValue, 1);

    node->slotFadeOut("body", 0.5f);
    // 15 frames are half of the 0.5 s fade, so 255 has come down to about 127. The 16 that follow
    // take it past the end, to exactly 0.
    stepFrames(15);
    EXPECT_NEAR(node->getSlotOpacity("body"), 127, 2);
    stepFrames(16);
    EXPECT_EQ(node->getSlotOpacity("body"), 0);
    // A fade of zero length needs no frame: the value is read back right after the call.
    node->slotFadeTo("body", 0, 200);  // at once
    EXPECT_EQ(node->getSlotOpacity("body"), 200);
}

// ---------------------------------------------------------------- bones

TEST_F(QXSkeletonAnimationTest, BoundNodesFollowTheirBoneEveryFrame) {
    Scene* scene = runEmptyScene();
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    node->setPosition(300, 200);
    scene->addChild(node);
    // The head sits 60 along the body bone, which stands 50 above the root.
    expectNear(node->getBoneWorldPosition("head"), Vec2(360, 250));

    Node* holder = Node::create();  // turned and scaled: the binding undoes its transform
    holder->setPosition(50, 40);
    holder->setRotation(20);
    holder->setScale(2);
    scene->addChild(holder);
    Node* follower = Node::create();
    holder->addChild(follower);
    // An unknown bone is refused with false, and nothing is bound.
    EXPECT_FALSE(node->bindNodeToBone(follower, "noSuchBone"));
    // The offset of 5 is in world units, whatever the holder's turn and scale. The rest asks for
    // the bone's rotation with 3 degrees added and for a scale of 1.5.
    ASSERT_TRUE(node->bindNodeToBone(follower, "head", Vec2(5, 0), true, 3, true, 1.5f));

    node->playAnimation("aniIdle", true);
    for (int frame = 0; frame < 30; ++frame) {
        stepFrames(1);  // the same frame's pose, not the last one's
        // The follower's position is in its holder's space, so it is taken to world space before
        // it is compared with the bone.
        expectNear(holder->convertToWorldSpace(follower->getPosition()), node->getBoneWorldPosition("head") + Vec2(5, 0),
                   1e-2f);
    }
    // At 0.5 s the body has turned 10 degrees: the head's world rotation is 100.
    EXPECT_NEAR(follower->getRotation(), 3 - 100 - 20, 1e-2);
    // The holder's scale of 2 is divided out before the wanted 1.5 is applied, which gives 0.75.
    EXPECT_NEAR(follower->getScaleX(), 1.0f / 2 * 1.5f, 1e-4);
    // The body's origin stays at (300, 250) and the head circles it at a distance of 60, now at 10
    // degrees.
    expectNear(node->getBoneWorldPosition("head"),
               Vec2(300 + 60 * std::cos(degreesToRadians(10)), 250 + 60 * std::sin(degreesToRadians(10))), 1e-2f);

    node->removeBindNode(follower);
    // Unbinding leaves the node where the last frame put it, although the animation goes on.
    Vec2 left = follower->getPosition();
    stepFrames(10);
    EXPECT_EQ(follower->getPosition(), left);

    // A bound node taken off the stage (its last owner gone) is skipped, not touched after free.
    Node* loose = Node::create();
    scene->addChild(loose);
    ASSERT_TRUE(node->bindNodeToBone(loose, "body"));
    stepFrames(1);
    // From here on the pointer must not be used by the test either; the frames that follow only
    // have to run through.
    loose->removeFromParent();
    stepFrames(10);

    // A slot binding follows the centre of the slot's attachment, not its bone's origin.
    Node* onSlot = Node::create();
    scene->addChild(onSlot);
    EXPECT_FALSE(node->bindNodeToSlotAttachment(onSlot, "noSuchSlot"));
    ASSERT_TRUE(node->bindNodeToSlotAttachment(onSlot, "head", Vec2(1, 2)));
    stepFrames(1);
    // This node hangs directly in the scene, so its own position can be compared with a world
    // position.
    expectNear(onSlot->getPosition(), node->getSlotWorldPosition("head") + Vec2(1, 2), 1e-2f);
}

// ---------------------------------------------------------------- slots

TEST_F(QXSkeletonAnimationTest, SlotOpacityRoundTripsAndMissingSlotsAreIgnored) {
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    // Each of the 256 values has to come back unchanged, so a conversion that loses a step on the
    // way in or out shows up here.
    for (int opacity = 0; opacity <= 255; ++opacity) {
        node->setSlotOpacity("body", static_cast<uint8_t>(opacity));
        ASSERT_EQ(node->getSlotOpacity("body"), opacity);
    }
    EXPECT_EQ(node->getSlotOpacity("head"), 128);  // the file's 0x80
    node->setSlotOpacity("noSuchSlot", 3);
    // Setting an unknown slot does nothing, and asking for one gives 255, fully opaque.
    EXPECT_EQ(node->getSlotOpacity("noSuchSlot"), 255);
    EXPECT_FALSE(node->setSlotAttachmentTexture("noSuchSlot", nullptr, static_cast<Image*>(nullptr)));
}

TEST_F(QXSkeletonAnimationGlTest, SlotOpacityShowsInTheDrawing) {
    useWindow(128, 128);
    QXSkeletonAnimation* node = patientShowing("body");
    ASSERT_NE(node, nullptr);
    node->setSlotOpacity("body", 128);
    drawAlone(node);
    // Nothing lies behind the node, so the red arrives multiplied by its opacity: 128 in both red
    // and alpha.
    EXPECT_COLOR_NEAR(readFrame().at(50, 70), Rgba(128, 0, 0, 128), 1);
}

// The body's setup region is 64 x 84 turned -90 degrees: a replacement covers x -12..72 and
// y 18..82 of the node, the picture's top edge on the right.
TEST_F(QXSkeletonAnimationGlTest, SlotTextureShowsTheWholePictureInTheSetupPlace) {
    useWindow(128, 128);
    const std::string dir = ::testing::TempDir() + "qx_skeleton_slot/";
    // The picture is 20 x 10, far from the size of the region, so the checks also prove that it is
    // stretched to the setup attachment's place.
    const std::string picture = writeTwoTonePng(dir + "two_tone.png", 20, 10, Rgba(0, 255, 0, 255), Rgba(0, 0, 255, 255));
    ASSERT_FALSE(picture.empty());
    QXSkeletonAnimation* node = patientShowing("body");
    ASSERT_NE(node, nullptr);

    node->setSlotTexture("body", picture, "RGBA8888", false);
    drawAlone(node);
    PixelBuffer frame = readFrame();
    testing_support::dumpPng(frame, "qx_skeleton_slot_texture");
    // With the node at (20, 20) the body covers x 8 to 92 and y 38 to 102. Its halves meet at x
    // 50, so 85 lies in the right one and 15 in the left one.
    EXPECT_COLOR_NEAR(frame.at(85, 70), Rgba(0, 255, 0, 255), 0);  // the picture's top half
    EXPECT_COLOR_NEAR(frame.at(15, 70), Rgba(0, 0, 255, 255), 0);
    // The count catches what the two samples cannot: a replacement that is shifted in size or cut
    // off, or another slot still showing.
    EXPECT_EQ(frame.countNonTransparent(), 84u * 64u);

    // Again, flipped: the place is the setup attachment's again, not the first replacement's.
    node->setSlotTexture("body", picture, "RGBA8888", true);
    drawAlone(node);
    frame = readFrame();
    EXPECT_COLOR_NEAR(frame.at(85, 70), Rgba(0, 0, 255, 255), 0);
    EXPECT_COLOR_NEAR(frame.at(15, 70), Rgba(0, 255, 0, 255), 0);
    EXPECT_EQ(frame.countNonTransparent(), 84u * 64u);

    // A texture outside the cache, lent to the replacement.
    Image* redImage = newTwoToneImage(4, 4, Rgba(255, 0, 0, 255), Rgba(255, 0, 0, 255));
    auto* red = new Texture2D();
    ASSERT_TRUE(red->initWithImage(redImage));
    redImage->release();
    node->setSlotTexture("body", red);
    red->release();  // the replacement keeps it
    drawAlone(node);
    EXPECT_COLOR_NEAR(readFrame().at(50, 70), Rgba(255, 0, 0, 255), 0);

    // Clearing leaves the slot empty; it does not bring the setup attachment back.
    node->clearSlotTexture("body");
    ASSERT_NE(node->findSlot("body"), nullptr);
    EXPECT_EQ(node->findSlot("body")->getAttachment(), nullptr);
    drawAlone(node);
    EXPECT_EQ(readFrame().countNonTransparent(), 0u);

    // Placement is taken from region attachments only: the tail shows a mesh.
    LogCapture log;
    // The tail was hidden when the node was made, so its mesh is put back first.
    node->setAttachment("tail", "tail");
    ASSERT_NE(node->findSlot("tail"), nullptr);
    const skeleton::Attachment* tail = node->findSlot("tail")->getAttachment();
    node->setSlotTexture("tail", picture);
    // The refusal leaves the slot with the very attachment it had, and a line in the log says why.
    EXPECT_EQ(node->findSlot("tail")->getAttachment(), tail);
    EXPECT_TRUE(log.contains("has no region attachment"));
}

TEST_F(QXSkeletonAnimationGlTest, SlotTextureWithAVeryLongFileName) {
    // Each folder and the file name stay below the usual limit of 255 characters for a single
    // name, while the path as a whole goes beyond 500.
    std::string dir = ::testing::TempDir() + "qx_skeleton_long/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/";
    const std::string picture =
        writeTwoTonePng(dir + std::string(150, 'c') + ".png", 6, 4, Rgba(9, 9, 9, 255), Rgba(9, 9, 9, 255));
    ASSERT_GT(picture.size(), 500u);
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    node->setSlotTexture("head", picture);
    ASSERT_NE(node->findSlot("head"), nullptr);
    const skeleton::Attachment* shown = node->findSlot("head")->getAttachment();
    ASSERT_NE(shown, nullptr);
    // The type is asserted before the casts below, which do not check it themselves.
    ASSERT_EQ(shown->getType(), skeleton::AttachmentType::Region);
    const skeleton::AtlasRegion* region = static_cast<const skeleton::RegionAttachment*>(shown)->getRegion();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(shown->getName(), "qxattachment");
    // The page carries the whole path, not a shortened one.
    EXPECT_EQ(region->page->name, picture);
    // The region has the picture's own size, 6 x 4, while the attachment keeps the size it is
    // drawn at.
    EXPECT_EQ(region->width, 6);
    EXPECT_EQ(region->height, 4);
    EXPECT_FLOAT_EQ(static_cast<const skeleton::RegionAttachment*>(shown)->getWidth(), 50);  // the setup head's
}

// The tail's mesh shows the 40 x 20 region "tail" at (2, 84) of the RGBA8888 page.
TEST_F(QXSkeletonAnimationGlTest, AttachmentTextureWritesExactlyTheRegionOfThePage) {
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    // The cache already holds this data because makePatient has just loaded it, so the node has to
    // be made before this lookup. The region found is the one the node draws from.
    const skeleton::AtlasRegion* region = QXSkeletonDataCache::getInstance()
                                              ->getSkeletonData(patientJson())
                                              ->getAtlas()
                                              ->findRegion("tail");
    ASSERT_NE(region, nullptr);
    Texture2D* page = skeleton::TextureCacheAtlasLoader::getPageTexture(*region->page);
    ASSERT_NE(page, nullptr);
    // Kept from before the first write, as the reference for everything that must not change.
    const PixelBuffer before = readTexture(page);

    Image* image = newTwoToneImage(40, 20, Rgba(0, 0, 255, 255), Rgba(0, 0, 255, 255));
    // Without an attachment name the slot's own attachment is used. The image has to match the
    // region's 40 x 20 exactly.
    EXPECT_TRUE(node->setSlotAttachmentTexture("tail", nullptr, image));
    image->release();
    PixelBuffer written = readTexture(page);
    // The first and the last pixel of the region: 2 + 40 - 1 = 41 and 84 + 20 - 1 = 103.
    EXPECT_COLOR_NEAR(written.at(2, 84), Rgba(0, 0, 255, 255), 0);
    EXPECT_COLOR_NEAR(written.at(41, 103), Rgba(0, 0, 255, 255), 0);

    // A null image clears the region to transparent instead of writing a picture.
    EXPECT_TRUE(node->setSlotAttachmentTexture("tail", "tail", static_cast<Image*>(nullptr)));
    const PixelBuffer after = readTexture(page);
    size_t changed = 0, outsideChanged = 0, insideNotClear = 0;
    for (int row = 0; row < page->getPixelsHigh(); ++row)
        for (int x = 0; x < page->getPixelsWide(); ++x) {
            int y = row;
            // The upper bounds are exclusive, so columns 2 to 41 and rows 84 to 103 count as
            // inside.
            bool inside = x >= 2 && x < 42 && row >= 84 && row < 104;
            if (!(after.at(x, y) == before.at(x, y))) ++changed;
            if (!inside && !(after.at(x, y) == before.at(x, y))) ++outsideChanged;
            if (inside && !(after.at(x, y) == Rgba(0, 0, 0, 0))) ++insideNotClear;
        }
    EXPECT_EQ(outsideChanged, 0u);
    EXPECT_EQ(insideNotClear, 0u);
    // Without this the test would also pass if nothing had been written and the region had been
    // clear from the start.
    EXPECT_GT(changed, 0u);

    // Refused: a wrong image size, a region stored rotated, a page of another format, a slot
    // without an attachment.
    LogCapture log;
    Image* small = newTwoToneImage(4, 4, Rgba(0, 0, 0, 255), Rgba(0, 0, 0, 255));
    // 4 x 4 does not match the region's 40 x 20, and the image is not scaled to fit.
    EXPECT_FALSE(node->setSlotAttachmentTexture("tail", nullptr, small));
    small->release();
    ASSERT_TRUE(node->setSkin("02"));  // the head shows "head02", stored turned
    EXPECT_FALSE(node->setSlotAttachmentTexture("head", "head", static_cast<Image*>(nullptr)));
    EXPECT_TRUE(log.contains("is rotated"));
    EXPECT_FALSE(node->setSlotAttachmentTexture("belly", nullptr, static_cast<Image*>(nullptr)));
    EXPECT_TRUE(log.contains("is not RGBA8888"));
    node->setAttachment("body", "");
    EXPECT_TRUE(node->setSlotAttachmentTexture("body", nullptr, static_cast<Image*>(nullptr)));  // the setup one
    // This pixel lies in the body's region, so its being clear shows that the write reached the
    // page although the slot was empty.
    EXPECT_EQ(readTexture(page).at(30, 40), Rgba(0, 0, 0, 0));
    // GL keeps an error until it is asked for, so this one check covers all the uploads and reads
    // above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------- touch, bounds and clones

TEST_F(QXSkeletonAnimationTest, HitTestsUseTheSkeletonBoundsOrTheTouchSize) {
    Scene* scene = runEmptyScene();
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    node->setPosition(400, 300);
    scene->addChild(node);
    const Rect bounds = node->getSkeletonBounds();
    EXPECT_EQ(node->getContentRectInNode(), bounds);
    // Unturned and unscaled, the box is the skeleton's bounds moved by the node's position.
    EXPECT_EQ(node->getBoundingBox(), Rect(400 + bounds.origin.x, 300 + bounds.origin.y, bounds.size.width, bounds.size.height));

    // Mirrored and scaled, the content rectangle in node space stays the skeleton's bounds.
    node->setScale(-2, 0.5f);
    Rect box = node->getBoundingBox();
    // Mirroring swaps the sides: the right edge of the bounds becomes the left edge of the box,
    // twice as far from 400.
    EXPECT_NEAR(box.origin.x, 400 - 2 * bounds.getMaxX(), 1e-3);
    EXPECT_NEAR(box.size.width, 2 * bounds.size.width, 1e-3);
    EXPECT_NEAR(box.size.height, 0.5f * bounds.size.height, 1e-3);
    EXPECT_EQ(node->getContentScaleSize(), box.size);
    node->setScale(1);
    node->setRotation(90);
    box = node->getBoundingBox();
    // A quarter turn swaps the sides, so the width is now the height of the bounds.
    EXPECT_NEAR(box.size.width, bounds.size.height, 1e-3);
    // Scale and rotation are back to normal here, so the touch points below can be worked out from
    // the position alone.
    node->setRotation(0);

    int clicks = 0;
    node->setOnClick([&](Node*, QXTouchEvent*) { ++clicks; });
    stepFrames(1);
    testing_support::TouchInjector touch;
    touch.tap(touch.screenOfWorld(Vec2(430, 350)));  // the body
    EXPECT_EQ(clicks, 1);
    // Relative to the node this is (-60, -20).
    touch.tap(touch.screenOfWorld(Vec2(340, 280)));  // below the tail, outside
    EXPECT_EQ(clicks, 1);

    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setTouchAbleSize(Size(20, 20));
    // The touch size takes the place of the bounds and is laid out by the anchor: half of 20 to
    // each side of the node's origin.
    EXPECT_EQ(node->getCustomizeTouchRect(), Rect(-10, -10, 20, 20));
    // The same spot as the first tap, (30, 50) from the node, no longer counts, while (5, 5) does.
    touch.tap(touch.screenOfWorld(Vec2(430, 350)));
    EXPECT_EQ(clicks, 1);
    touch.tap(touch.screenOfWorld(Vec2(405, 305)));
    EXPECT_EQ(clicks, 2);
}

TEST_F(QXSkeletonAnimationTest, CloneSharesTheDataAndCopiesLookNamesAndChildren) {
    QXSkeletonAnimation* node = makePatient();
    ASSERT_NE(node, nullptr);
    // The file names are set by hand so that the copy has something to take over.
    node->setSkeletonDataFile(patientJson());
    node->setAtlasFile(patientAtlas());
    node->setPosition(12, 34);
    node->setScale(1.5f);
    node->setOpacity(100);
    node->setColor(Color3B(10, 20, 30));
    node->setUserTag(7);
    node->addChild(makePatient(), 3, 99);
    int clicks = 0;
    node->setOnClick([&](Node*, QXTouchEvent*) { ++clicks; });

    QXSkeletonAnimation* copy = node->clone(true, true);
    ASSERT_NE(copy, nullptr);
    // The same data object, not an equal one: cloning must not load the files again.
    EXPECT_EQ(copy->getSharedSkeletonData(), node->getSharedSkeletonData());
    EXPECT_EQ(copy->getSkeletonDataFile(), patientJson());
    EXPECT_EQ(copy->getAtlasFile(), patientAtlas());
    EXPECT_EQ(copy->getPosition(), Vec2(12, 34));
    EXPECT_EQ(copy->getScaleX(), 1.5f);
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getUserTag(), 7);
    EXPECT_TRUE(copy->isClickAble());
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    // The child has to be cloned as a skeleton, not as a plain node. A missing child fails here
    // too, since the cast of null gives null.
    EXPECT_NE(dynamic_cast<QXSkeletonAnimation*>(copy->getChildByTag(99)), nullptr);
    EXPECT_EQ(copy->getQXInstanceType(), QXInstanceTypeSkeleton);
    EXPECT_TRUE(copy->isCascadeOpacityEnabled());
    EXPECT_TRUE(copy->isCascadeColorEnabled());
}
