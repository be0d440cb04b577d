/*
 * Checks the edge rules of rectangles, which can be given by their corners or as x, y, width and
 * height.
 */
#include "engine/math/rect.h"

#include <gtest/gtest.h>

using namespace Engine;

// Half-open edges let a point on a border shared by two adjoining rectangles belong to just one of
// them.
TEST(Rect, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
    const Rect r = Rect::MinMaxRect(-1, 2, 3, 4);
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{-1, 2}, true}, // min corner
        {{1, 3}, true},  // centre
        {{3, 3}, false}, // on xMax
        {{1, 4}, false}, // on yMax
        {{2.999f, 3.999f}, true}, {{-1.001f, 3}, false}, {{1, 1.999f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(r.center(), Vec2(1, 3));
    EXPECT_EQ(r.size(), Vec2(4, 2));
}

TEST(Rect, TouchingEdgesDoNotOverlap) {
    const Rect a{0, 0, 2, 2};
    EXPECT_TRUE(a.Overlaps({1, 1, 2, 2}));
    EXPECT_TRUE(a.Overlaps({0.5f, 0.5f, 0.5f, 0.5f})); // fully inside
    // Starts at x = 2, exactly where a ends; the next one ends at y = 0, where a begins.
    EXPECT_FALSE(a.Overlaps({2, 0, 1, 1}));
    EXPECT_FALSE(a.Overlaps({0, -1, 1, 1}));
}
