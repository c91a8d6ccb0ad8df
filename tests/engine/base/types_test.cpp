/*
 * Checks the geometry types at the places where conventions matter: closed rectangle edges, the
 * order in which transforms combine, and the agreement of the affine and 4x4 matrix forms.
 */
#include <gtest/gtest.h>

#include "engine/base/Transform.h"
#include "engine/base/Types.h"

using namespace engine;

TEST(Rect, ContainsPointIsClosedOnEveryEdge) {
    // The rectangle spans x from 10 to 40 and y from 20 to 60, so the point (40, 60) is its far
    // corner.
    Rect r(10, 20, 30, 40);
    struct Case { Vec2 p; bool inside; } cases[] = {
        {{10, 20}, true}, {{40, 60}, true}, {{40, 20}, true}, {{25, 40}, true},
        {{9.99f, 30}, false}, {{40.01f, 30}, false}, {{20, 60.01f}, false}, {{20, 19.99f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Rect, IntersectUnionAndIntersection) {
    Rect a(0, 0, 10, 10), b(10, 5, 10, 10), c(11, 0, 2, 2);
    EXPECT_TRUE(a.intersectsRect(b));  // shared edge
    EXPECT_FALSE(a.intersectsRect(c));
    EXPECT_EQ(a.unionWithRect(b), Rect(0, 0, 20, 15));
    EXPECT_EQ(a.intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_EQ(a.intersection(c), Rect::ZERO);
}

TEST(AffineTransform, RectThroughRotationIsTheCornersBoundingBox) {
    // The right-hand factor acts first. The corner (10, 20) rotates to (-20, 10) and then shifts
    // to (80, 10), which gives the box x from 80 to 100 and y from 0 to 10.
    AffineTransform t = AffineTransform::translation(100, 0) * AffineTransform::rotation(kPi / 2);
    Rect r = t.apply(Rect(0, 0, 10, 20));
    EXPECT_NEAR(r.origin.x, 80, 1e-4);
    EXPECT_NEAR(r.origin.y, 0, 1e-4);
    EXPECT_NEAR(r.size.width, 20, 1e-4);
    EXPECT_NEAR(r.size.height, 10, 1e-4);
}

TEST(AffineTransform, InverseUndoesAndMatrixAgrees) {
    // The unequal scale makes the order of the factors matter.
    AffineTransform t = AffineTransform::translation(3, -7) * AffineTransform::rotation(0.7f) *
                        AffineTransform::scaling(2, 0.5f);
    Vec2 p(12, -5);
    Vec2 back = t.inverse().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    Mat4 m = Mat4::fromAffine(t);
    Vec2 viaMat = m.transformPoint(p);
    EXPECT_NEAR(viaMat.x, t.apply(p).x, 1e-4);
    Vec2 viaInv = m.inverse().transformPoint(viaMat);
    EXPECT_NEAR(viaInv.y, p.y, 1e-4);
}
