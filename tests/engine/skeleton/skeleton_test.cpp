/*
 * Checks bone transforms, skins, attachments and mesh deformation against coordinates worked out
 * by hand. Bone tests parse a small inline chain, while the others load the patient atlas and JSON
 * from disk. A Skeleton is posed over data owned by the loaded result or by Patient, so that owner
 * must outlive it. A changed local bone value reaches world values only through
 * updateWorldTransform, whereas a new attachment or deform is seen by the next vertex computation.
 */
#include <gtest/gtest.h>

#include "SkeletonTestUtil.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/MeshAttachment.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/Skin.h"

using namespace engine::skeleton;
using skeleton_test::dataPath;
using skeleton_test::readInline;

namespace {

// Offsets are in the parent's space: arm stands at (10 + 100, 20) = (110, 20), and its quarter
// turn sends hand's 50 upwards to (110, 70). The children of hand cover rotation off, scale off
// and both off.
const char* kChain = R"({
  "bones": [
    { "name": "root", "x": 10, "y": 20 },
    { "name": "arm", "parent": "root", "x": 100, "rotation": 90 },
    { "name": "hand", "parent": "arm", "x": 50, "scaleX": 2 },
    { "name": "keepsScale", "parent": "hand", "x": 10, "inheritRotation": false },
    { "name": "keepsRotation", "parent": "hand", "inheritScale": false },
    { "name": "keepsNeither", "parent": "hand", "rotation": 30, "inheritRotation": false, "inheritScale": false },
    { "name": "sheared", "parent": "root", "shearX": 90 }
  ]
})";

// Keeps the atlas beside the skeleton data read through it. Members are destroyed in reverse
// order, so data goes before atlas; keep the atlas declared first.
struct Patient {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

Patient readPatient() {
    Patient p;
    p.atlas = Atlas::createFromFile(dataPath("patient.atlas"), nullptr);
    SkeletonJson reader(*p.atlas);
    p.data = reader.readSkeletonDataFile(dataPath("patient.json"));
    return p;
}

// The slot must be showing an attachment, since its type is read straight away. A region needs
// just the bone and fills four corners, 8 floats; anything else is treated as a VertexAttachment,
// which takes the slot because the deform lives there.
std::vector<float> worldVertices(const Slot& slot) {
    const Attachment* a = slot.getAttachment();
    if (a->getType() == AttachmentType::Region) {
        std::vector<float> out(8);
        static_cast<const RegionAttachment*>(a)->computeWorldVertices(slot.getBone(), out.data());
        return out;
    }
    auto* mesh = static_cast<const VertexAttachment*>(a);
    std::vector<float> out(static_cast<size_t>(mesh->getWorldVerticesLength()));
    mesh->computeWorldVertices(slot, out.data());
    return out;
}

void expectVertices(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
    // ASSERT leaves only this helper, not the calling test, but it stops the loop from indexing
    // past the shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3) << what << " [" << i << "]";
}

}  // namespace

TEST(SkeletonBones, WorldTransformsFollowTheChainAndTheInheritFlags) {
    auto loaded = readInline(kChain);
    ASSERT_TRUE(loaded.data) << loaded.error;
    // No update call follows, so the constructor itself has to leave the world transforms computed
    // for the setup pose.
    Skeleton skeleton(*loaded.data);
    struct Expect {
        const char* bone;
        float x, y, rotation, scaleX, scaleY;
    };
    // keepsScale still gets its position through hand's full transform: 10 along an axis of length
    // 2 pointing up gives 70 + 20 = 90. Only its own axes drop the rotation.
    const Expect table[] = {
        {"root", 10, 20, 0, 1, 1},
        {"arm", 110, 20, 90, 1, 1},
        {"hand", 110, 70, 90, 2, 1},
        // The parent's scale along its own axes, not its rotation.
        {"keepsScale", 110, 90, 0, 2, 1},
        // The parent's rotation without its scale.
        {"keepsRotation", 110, 70, 90, 1, 1},
        {"keepsNeither", 110, 70, 30, 1, 1},
    };
    for (const char* name : {"root", "arm", "hand", "keepsScale", "keepsRotation", "keepsNeither", "sheared"})
        ASSERT_NE(skeleton.findBone(name), nullptr) << name;
    for (const Expect& e : table) {
        const Bone& bone = *skeleton.findBone(e.bone);
        EXPECT_NEAR(bone.getWorldX(), e.x, 1e-3) << e.bone;
        EXPECT_NEAR(bone.getWorldY(), e.y, 1e-3) << e.bone;
        EXPECT_NEAR(bone.getWorldRotationX(), e.rotation, 1e-3) << e.bone;
        EXPECT_NEAR(bone.getWorldScaleX(), e.scaleX, 1e-4) << e.bone;
        EXPECT_NEAR(bone.getWorldScaleY(), e.scaleY, 1e-4) << e.bone;
    }
    // Shear turns the x axis only.
    const Bone& sheared = *skeleton.findBone("sheared");
    EXPECT_NEAR(sheared.getWorldRotationX(), 90, 1e-3);
    EXPECT_NEAR(sheared.getWorldRotationY(), 90, 1e-3);

    // Game code writes a local value; the next world update carries it down the chain.
    Bone& arm = *skeleton.findBone("arm");
    arm.setRotation(0);
    skeleton.updateWorldTransform();
    const Bone& hand = *skeleton.findBone("hand");
    EXPECT_NEAR(hand.getWorldX(), 160, 1e-3);
    EXPECT_NEAR(hand.getWorldY(), 20, 1e-3);
    float lx, ly, wx, wy;
    // Relative to hand the point is (40, 30); dividing x by the axis length of 2 gives the local
    // 20. The trip back has to return the starting point.
    hand.worldToLocal(200, 50, lx, ly);
    hand.localToWorld(lx, ly, wx, wy);
    EXPECT_NEAR(lx, 20, 1e-3);  // hand's x axis is 2 long
    EXPECT_NEAR(wx, 200, 1e-3);
    EXPECT_NEAR(wy, 50, 1e-3);
}

TEST(SkeletonBones, FlipMirrorsEveryBoneAndSetupPoseRestores) {
    auto loaded = readInline(kChain);
    ASSERT_TRUE(loaded.data);
    Skeleton skeleton(*loaded.data);
    for (const char* name : {"root", "hand", "keepsScale", "keepsNeither"})
        ASSERT_NE(skeleton.findBone(name), nullptr) << name;
    skeleton.setFlipX(true);
    // This value has to disappear: setBonesToSetupPose puts root back at x = 10 but leaves the
    // flip alone. Hence hand lands on -110, not on 110 or a place derived from 999.
    skeleton.findBone("root")->setX(999);
    skeleton.setBonesToSetupPose();
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("hand")->getWorldX(), -110, 1e-3);
    EXPECT_NEAR(skeleton.findBone("hand")->getWorldY(), 70, 1e-3);
    EXPECT_NEAR(skeleton.findBone("keepsScale")->getWorldX(), -110, 1e-3);
    EXPECT_NEAR(skeleton.findBone("keepsScale")->getWorldY(), 90, 1e-3);
    // A flipped bone of its own keeps its mirrored x axis.
    EXPECT_NEAR(skeleton.findBone("keepsNeither")->getA(), -std::cos(30 * engine::kPi / 180), 1e-4);
    skeleton.setFlipX(false);
    skeleton.setFlipY(true);
    skeleton.setPosition(5, 0);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("hand")->getWorldX(), 115, 1e-3);
    EXPECT_NEAR(skeleton.findBone("hand")->getWorldY(), -70, 1e-3);
    EXPECT_EQ(skeleton.findBone("nobody"), nullptr);
}

TEST(SkeletonSkins, SkinsByNameAndAttachmentsBySlotAndName) {
    Patient p = readPatient();
    ASSERT_TRUE(p.data);
    Skeleton skeleton(*p.data);
    const Skin* defaultSkin = p.data->getDefaultSkin();
    const Skin* skin02 = p.data->findSkin("02");
    ASSERT_NE(defaultSkin, nullptr);
    ASSERT_NE(skin02, nullptr);
    for (const char* name : {"head", "body", "belly"}) ASSERT_NE(skeleton.findSlot(name), nullptr) << name;
    Slot& head = *skeleton.findSlot("head");
    Slot& body = *skeleton.findSlot("body");
    Slot& belly = *skeleton.findSlot("belly");
    const int headIndex = head.getData().index;
    EXPECT_EQ(head.getAttachment(), defaultSkin->getAttachment(headIndex, "head"));

    // An unknown name is refused and leaves the skin unset, which getSkin reports as null even
    // though head already shows the default skin's attachment.
    EXPECT_FALSE(skeleton.setSkin("03"));
    EXPECT_EQ(skeleton.getSkin(), nullptr);
    // First skin: each slot's setup attachment is taken from the new skin where it has one.
    ASSERT_TRUE(skeleton.setSkin("02"));
    EXPECT_EQ(head.getAttachment(), skin02->getAttachment(headIndex, "head"));
    EXPECT_EQ(belly.getAttachment(), skin02->getAttachment(belly.getData().index, "belly"));
    EXPECT_EQ(body.getAttachment(), defaultSkin->getAttachment(body.getData().index, "body"));
    // Look-ups try the skin, then the default skin.
    EXPECT_EQ(skeleton.getAttachment("head", "head"), skin02->getAttachment(headIndex, "head"));
    EXPECT_EQ(skeleton.getAttachment("body", "body"), defaultSkin->getAttachment(body.getData().index, "body"));
    EXPECT_EQ(skeleton.getAttachment("body", "head"), nullptr);
    EXPECT_EQ(skeleton.getAttachment("nobody", "head"), nullptr);

    // Changing skins swaps what came from the old skin and leaves the rest.
    EXPECT_TRUE(skeleton.setAttachment("head", ""));
    EXPECT_EQ(head.getAttachment(), nullptr);
    EXPECT_TRUE(skeleton.setAttachment("head", "head"));
    skeleton.setSkin(defaultSkin);
    EXPECT_EQ(head.getAttachment(), defaultSkin->getAttachment(headIndex, "head"));
    EXPECT_EQ(belly.getAttachment(), defaultSkin->getAttachment(belly.getData().index, "belly"));

    EXPECT_FALSE(skeleton.setAttachment("head", "missing"));
    EXPECT_FALSE(skeleton.setAttachment("nobody", "head"));
    EXPECT_EQ(head.getAttachment(), defaultSkin->getAttachment(headIndex, "head"));

    // Colour and attachment are both moved away from the setup pose first, so the reset has to
    // restore each.
    head.setColor({0, 0, 0, 0});
    skeleton.setAttachment("head", "");
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(head.getAttachment(), defaultSkin->getAttachment(headIndex, "head"));
    EXPECT_NEAR(head.getColor().a, 128 / 255.0f, 1e-6);
}

// Corners run bottom-left, top-left, top-right, bottom-right in the picture's own frame, before
// any turn. For body the stripped picture spans x -30 to 30 and y -41 to 39; a turn by -90 degrees
// sends (-30, -41) to (-41, 30), and adding 30 along the bone and the bone's (0, 50) gives the
// first corner, (-11, 80).
TEST(SkeletonAttachments, RegionAndMeshWorldVerticesAndBounds) {
    Patient p = readPatient();
    ASSERT_TRUE(p.data);
    Skeleton skeleton(*p.data);
    for (const char* name : {"body", "head", "belly", "tail"}) ASSERT_NE(skeleton.findSlot(name), nullptr) << name;
    ASSERT_NE(skeleton.findBone("tail2"), nullptr);
    // body: a 60 x 80 picture stripped from 64 x 84 (offset 2, 1), turned -90 degrees, 30 along
    // the bone, on a bone at (0, 50).
    expectVertices(worldVertices(*skeleton.findSlot("body")), {-11, 80, 69, 80, 69, 20, -11, 20}, "body");
    // head: 50 x 40, 20 along a bone at (60, 50) turned 90 degrees.
    expectVertices(worldVertices(*skeleton.findSlot("head")), {80, 45, 40, 45, 40, 95, 80, 95}, "head");
    // belly: plain mesh on the body bone.
    expectVertices(worldVertices(*skeleton.findSlot("belly")), {0, 34, 0, 66, 32, 66, 32, 34}, "belly");
    // tail: weighted; the last two vertices are pulled half by tail, half by tail2.
    expectVertices(worldVertices(*skeleton.findSlot("tail")), {-50, 10, -50, 30, -30, 30, -30, 10}, "tail");
    engine::Rect bounds = skeleton.getBounds();
    EXPECT_NEAR(bounds.origin.x, -50, 1e-3);
    EXPECT_NEAR(bounds.origin.y, 10, 1e-3);
    EXPECT_NEAR(bounds.size.width, 130, 1e-3);
    EXPECT_NEAR(bounds.size.height, 85, 1e-3);

    // Weighted vertices follow each of their bones.
    skeleton.findBone("tail2")->setRotation(90);
    skeleton.updateWorldTransform();
    expectVertices(worldVertices(*skeleton.findSlot("tail")), {-50, 10, -50, 30, -35, 25, -25, 15}, "tail turned");

    // Deform: offsets per influence for a weighted mesh, positions for a plain one.
    Slot& tail = *skeleton.findSlot("tail");
    // Six influences with two floats each make 12: one each for vertices 0 and 1, two each for
    // vertices 2 and 3. Index 4 therefore moves vertex 2, and its weight of 0.5 turns the 2 into
    // 1, from x = -35 to -34.
    tail.getDeform().assign(12, 0.0f);
    tail.getDeform()[0] = 1;
    tail.getDeform()[1] = 2;
    tail.getDeform()[4] = 2;  // vertex 2, its first influence (weight 0.5)
    expectVertices(worldVertices(tail), {-49, 12, -50, 30, -34, 25, -25, 15}, "tail deformed");
    Slot& belly = *skeleton.findSlot("belly");
    // These positions are local to the body bone at (0, 50) and replace the mesh's own, so (40,
    // -20) comes out as (40, 30).
    belly.getDeform() = {0, -16, 0, 16, 32, 16, 40, -20};
    expectVertices(worldVertices(belly), {0, 34, 0, 66, 32, 66, 40, 30}, "belly deformed");
    // Another attachment drops the deform.
    skeleton.setSkin("02");
    EXPECT_TRUE(belly.getDeform().empty());

    // Nothing shown: zero bounds.
    for (int i = 0; i < skeleton.getSlotCount(); ++i) skeleton.getSlot(i).setAttachment(nullptr);
    EXPECT_EQ(skeleton.getBounds(), engine::Rect::ZERO);
}

TEST(SkeletonAttachments, DeformKeysMoveMeshesAndTheLinkedMeshesThatInheritThem) {
    Patient p = readPatient();
    ASSERT_TRUE(p.data);
    const Animation* action = p.data->findAnimation("aniAction");
    ASSERT_NE(action, nullptr);
    for (const char* skin : {"default", "02"}) {
        Skeleton skeleton(*p.data);
        ASSERT_TRUE(skeleton.setSkin(skin));
        ASSERT_NE(skeleton.findSlot("belly"), nullptr);
        std::vector<const Event*> events;
        action->apply(skeleton, -1, 0.4f, false, &events);
        skeleton.updateWorldTransform();
        Slot& belly = *skeleton.findSlot("belly");
        // Halfway to the key at 0.8 that moves vertices 1 and 2 by (4, 4) and (8, 8).
        expectVertices(worldVertices(belly), {0, 34, 2, 68, 36, 70, 32, 34}, skin);
        // At 0.4 vertex 1 has moved by (2, 2), from (0, 66) to (2, 68); at 0.8 the whole (4, 4)
        // brings it to (4, 70). The second call sets the offset from the key rather than adding to
        // the first one.
        action->apply(skeleton, 0.4f, 0.8f, false, &events);
        expectVertices(worldVertices(belly), {0, 34, 4, 70, 40, 74, 32, 34}, skin);
    }
}
