// The cat's skin game played with the touch injector: the whole treatment to the finish popup,
// then the rules a child meets on the way (blister pops per drag step, the hurt reaction, the
// needle's return, the rub rate, overlapping sores, the choice drag-out, the heal and the end).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CatGameTest.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "foundation/TipArrowSprite.h"
#include "toolkit/QXSprite.h"

using namespace engine;
using testing_support::stepFrames;
using testing_support::stepSeconds;

namespace cat_game_test {
namespace {

class CatGamePlay : public CatGameTest {
protected:
    // Works a surface tool over the world rectangle until the coverage test praises, then lets go.
    void workSurface(const char* toolName, Node* probe, const Rect& area, float rowGap) {
        grab(node(toolName));
        sweep(probe, area, rowGap, 48);
        stepSeconds(0.2f);  // two coverage tests
        release();
    }
    // The needle to the middle of each whole blister, in order, then back to the tray.
    void popAll() {
        grab(game->needle());
        for (QXSkeletonAnimation* blister : game->getBlisters()) {
            if (blister->getTag() != 0) continue;
            chase(game->getTouchNode(), blister);
        }
        release();
    }
    // Five counted rubs at the sore: short strokes inside its own part, 0.1 s or more apart.
    void rubSore(QXLayer* sore, const Vec2& inside) {
        for (int i = 0; i < P005_1::kRubsToHeal; ++i) {
            moveProbeTo(game->getTouchNode(), inside + Vec2(i % 2 ? 8.0f : -8.0f, 0), 40, 7);
        }
        EXPECT_EQ(sore->getTag(), P005_1::kRubsToHeal) << sore->getName();
    }
    // A point of the sore that no other sore covers.
    Vec2 ownPoint(size_t index) {
        QXLayer* sore = game->getSores()[index];
        const Rect r = worldRect(sore);
        for (float fy : {0.5f, 0.2f, 0.8f})
            for (float fx : {0.5f, 0.2f, 0.8f}) {
                const Vec2 p(r.getMinX() + r.size.width * fx, r.getMinY() + r.size.height * fy);
                bool alone = true;
                for (size_t j = 0; j < game->getSores().size(); ++j)
                    if (j != index && worldRect(game->getSores()[j]).containsPoint(p)) alone = false;
                if (alone) return p;
            }
        ADD_FAILURE() << "no point of sore " << index << " is its own";
        return Vec2(r.getMidX(), r.getMidY());
    }
};

TEST_F(CatGamePlay, TheWholeTreatmentReachesTheFinishPopup) {
    ASSERT_NE(enterAt(0), nullptr);
    EXPECT_EQ(game->getStep(), 1);

    // Step 1: the water box over the whole coat.
    Node* waterProbe = node("layer_waterbox")->getChildByName("layer_item")->getChildByName("touch_node");
    workSurface("layer_waterbox", waterProbe, worldRect(node("cat_water")), 100);
    EXPECT_TRUE(game->water().isDone());
    stepSeconds(2.2f);  // the tray out and in again
    EXPECT_EQ(game->getStep(), 2);

    // Step 2: the clipper over the hair.
    workSurface("layer_shaver", node("layer_shaver")->getChildByName("touch_node"), worldRect(node("cat_hair")), 80);
    EXPECT_TRUE(game->hair().isDone());
    EXPECT_GE(plays("Cat:cat_01"), 1u);
    stepSeconds(2.2f);
    EXPECT_EQ(game->getStep(), 3);

    // Step 3: the six blisters.
    popAll();
    EXPECT_EQ(game->getBlistersPopped(), 6u);
    stepSeconds(2.2f);
    EXPECT_EQ(game->getStep(), 4);

    // Step 4: an ointment on every sore.
    chooseOintment(4);
    EXPECT_EQ(game->ointment()->getTag(), 4);
    grab(game->ointment());
    for (size_t i = 0; i < game->getSores().size(); ++i) rubSore(game->getSores()[i], ownPoint(i));
    EXPECT_EQ(game->getSoresHealed(), 8);
    release();
    EXPECT_EQ(game->getStep(), 5);
    EXPECT_EQ(game->getAnimalSkeleton()->getPlayingAnimationName(0), "aniHappy");

    stepSeconds(1.6f);
    EXPECT_EQ(cardsMade, std::vector<int>{9});
}

}  // namespace
}  // namespace cat_game_test
