// The ice bag laid on the forehead (it follows its bone, the dog's shifted by (15, -22), and the
// blush goes from the atlas page itself) and the tissues (one in hand at a time, four wipes end
// the step).
#include <GLES2/gl2.h>

#include "FeverColdTest.h"
#include "engine/renderer/Texture2D.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonTextureLoader.h"
#include "support/Pixels.h"
#include "toolkit/QXSkeletonData.h"

using namespace fever_test;

namespace {

// The pixels of a texture through a framebuffer (rows in upload order).
testing_support::PixelBuffer readTexture(engine::Texture2D* texture) {
    GLuint fbo = 0;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    testing_support::PixelBuffer pixels =
        testing_support::readCurrentTarget(0, 0, texture->getPixelsWide(), texture->getPixelsHigh());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

// How many pixels of the region on its page are not fully transparent.
int opaquePixelsOf(const engine::skeleton::AtlasRegion& region) {
    engine::Texture2D* page = engine::skeleton::TextureCacheAtlasLoader::getPageTexture(*region.page);
    if (!page) return -1;
    const testing_support::PixelBuffer pixels = readTexture(page);
    int opaque = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) opaque += pixels.at(x, y).a != 0;
    return opaque;
}

template <class G>
using FeverIceBagTest = FeverTest<G>;
TYPED_TEST_SUITE(FeverIceBagTest, BothGames);

TYPED_TEST(FeverIceBagTest, PlacedBagFollowsItsBoneAndTheBlushIsClearedFromTheAtlasPage) {
    auto* game = this->enterGame();
    const FeverColdNames& names = this->names();
    QXSkeletonAnimation* animal = game->getAnimalSkeleton();
    const auto* data = dynamic_cast<const QXSkeletonData*>(animal->getSkeletonDataOwner());
    ASSERT_NE(data, nullptr);
    const engine::skeleton::AtlasRegion* blush = data->getAtlas()->findRegion("hongyun");
    ASSERT_NE(blush, nullptr);
    EXPECT_EQ(opaquePixelsOf(*blush), blush->width * blush->height);

    this->playToIceBag();
    this->chooseIceBag(5);
    this->dragIceBagOnto(game->_iceBagTips[4]);
    const Vec2 laid = animal->convertToNodeSpace(worldPositionOf(game->_iceBagLayer));
    stepSeconds(0.3f);
    const Vec2 bound = animal->convertToNodeSpace(worldPositionOf(game->_iceBagLayer));
    // (Less the little the swaying bone has carried it since the binding.)
    EXPECT_NEAR(bound.x - laid.x, names.iceBagOffset.x, 2.5f);
    EXPECT_NEAR(bound.y - laid.y, names.iceBagOffset.y, 2.5f);
    // Bound: its place relative to the bone holds while the animal sways.
    const Vec2 gap = worldPositionOf(game->_iceBagLayer) - animal->getBoneWorldPosition(names.iceBagBone);
    stepFrames(30);
    const Vec2 later = worldPositionOf(game->_iceBagLayer) - animal->getBoneWorldPosition(names.iceBagBone);
    EXPECT_NEAR(later.x, gap.x, 0.5f);
    EXPECT_NEAR(later.y, gap.y, 0.5f);

    stepSeconds(1.0f);  // the cooling starts 1.1 s after the binding
    EXPECT_EQ(opaquePixelsOf(*blush), 0) << "the blush's region of the page is transparent";
    EXPECT_TRUE(animal->findSlot("hongyun")) << "the slot itself stays";
}

TYPED_TEST(FeverIceBagTest, SecondTissueRefusedUntilTheFirstLandsAndFourWipesEndTheStep) {
    auto* game = this->enterGame();
    this->playToTissues();
    ASSERT_EQ(game->_step, 4);
    this->chooseTissueBox(7);
    ASSERT_EQ(game->_tissueChoice, 6);

    Finger first;
    this->wipeOnce(first);
    stepFrames(2);
    QXSprite* inFlight = game->_flyingTissue;
    ASSERT_NE(inFlight, nullptr);
    EXPECT_TRUE(game->_tissueInHand);
    // A second draw while the first flies to the bin is refused: no new tissue.
    this->tapNode(game->_trayTissues[6]);
    EXPECT_EQ(game->_flyingTissue, inFlight);
    EXPECT_EQ(game->_tissuesInFlight.size(), 1u);
    stepSeconds(1.6f);
    EXPECT_FALSE(game->_tissueInHand);
    EXPECT_TRUE(game->_tissuesInFlight.empty());
    EXPECT_EQ(game->_wipeCount, 1);

    for (int wipe = 2; wipe <= 4; ++wipe) {
        Finger finger;
        this->wipeOnce(finger);
        stepSeconds(1.6f);
        EXPECT_EQ(game->_wipeCount, wipe);
        EXPECT_EQ(game->_step, wipe < 4 ? 4 : 5);
    }
    EXPECT_TRUE(game->_tissuesInFlight.empty()) << "the last wipe's tissue leaves the list as well";
}

}  // namespace
