/*
 * Checks the rectangle functions with literal x, y, width and height values, the far edges being x
 * + width and y + height. The cases fix three shared rules: near edges belong to a rectangle and
 * far edges do not, a side of zero or less makes it empty, and an empty result from rounding,
 * intersection or union is zeroRect.
 */
#include "platform/Geometry.h"

#include <gtest/gtest.h>

namespace GeometryTest {

using namespace platform;

TEST(Geometry, IntegralRoundsOutwardAndEmptiesToZero)
{
    // Edges are rounded, not sizes: x runs from 0.5 to 2.5 and widens to 0 to 3, so the width of 2
    // becomes 3. Vertically 1.25 to 3.75 becomes 1 to 4.
    EXPECT_EQ(integralRect({0.5, 1.25, 2.0, 2.5}), Rect(0, 1, 3, 3));
    EXPECT_EQ(integralRect({-0.5, -1.5, 1.0, 1.0}), Rect(-1, -2, 2, 2));
    EXPECT_EQ(integralRect({3, 4, 5, 6}), Rect(3, 4, 5, 6));
    EXPECT_EQ(integralRect({3.5, 4, 0, 6}), zeroRect);
    EXPECT_EQ(integralRect({3.5, 4, 2, -1}), zeroRect);
}

TEST(Geometry, IntersectionWithoutOverlapIsZero)
{
    EXPECT_EQ(intersectionRect({0, 0, 10, 10}, {5, 5, 10, 10}), Rect(5, 5, 5, 5));
    EXPECT_EQ(intersectionRect({0, 0, 10, 10}, {10, 0, 5, 5}), zeroRect); // edges touch only
    EXPECT_EQ(intersectionRect({0, 0, 10, 10}, {20, 20, 5, 5}), zeroRect);
    EXPECT_FALSE(intersectsRect({0, 0, 10, 10}, {10, 0, 5, 5}));
    EXPECT_TRUE(intersectsRect({0, 0, 10, 10}, {9, 9, 5, 5}));
}

TEST(Geometry, UnionIgnoresAnEmptyOperand)
{
    EXPECT_EQ(unionRect({0, 0, 1, 1}, {2, 3, 1, 1}), Rect(0, 0, 3, 4));
    EXPECT_EQ(unionRect({50, 50, 0, 0}, {2, 3, 1, 1}), Rect(2, 3, 1, 1));
    EXPECT_EQ(unionRect({2, 3, 1, 1}, {-50, -50, 0, 9}), Rect(2, 3, 1, 1));
    // With two empty operands neither origin survives.
    EXPECT_EQ(unionRect({5, 5, 0, 0}, {7, 7, -1, 0}), zeroRect);
}

TEST(Geometry, ContainmentAndPointsAreHalfOpen)
{
    EXPECT_TRUE(containsRect({0, 0, 10, 10}, {0, 0, 10, 10}));
    // An empty rectangle is contained nowhere, even with its origin inside.
    EXPECT_FALSE(containsRect({0, 0, 10, 10}, {1, 1, 0, 0}));
    EXPECT_TRUE(pointInRect({0, 0}, {0, 0, 10, 10}));
    EXPECT_FALSE(pointInRect({10, 5}, {0, 0, 10, 10}));
    EXPECT_FALSE(pointInRect({5, 10}, {0, 0, 10, 10}));
}

TEST(Geometry, InsetOffsetAndDivide)
{
    EXPECT_EQ(insetRect({0, 0, 10, 10}, 2, 3), Rect(2, 3, 6, 4));
    EXPECT_EQ(offsetRect({1, 1, 2, 2}, -1, 4), Rect(0, 5, 2, 2));
    Rect slice, rest;
    divideRect({0, 0, 10, 4}, &slice, &rest, 3, RectEdge::MaxX);
    EXPECT_EQ(slice, Rect(7, 0, 3, 4));
    EXPECT_EQ(rest, Rect(0, 0, 7, 4));
    // An amount beyond the side is cut to it: 9 of a height of 4 takes everything, and the rest
    // keeps its width at the far edge with no height.
    divideRect({0, 0, 10, 4}, &slice, &rest, 9, RectEdge::MinY);
    EXPECT_EQ(slice, Rect(0, 0, 10, 4));
    EXPECT_EQ(rest, Rect(0, 4, 10, 0));
}

}  // namespace GeometryTest
