// The rope simulation: start positions, one integration step, the bounce off
// the bounds and the constraint pass, all in single precision.
#include "controls/Rope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RopeTest {

namespace {

// The odd height makes the integer halving visible: 1201 / 2 gives 600, not 600.5.
const platform::Rect kScreen{0, 0, 1920, 1201};

// The pinned ends start at fixed points away from the line of free links, so the rope is not yet a
// connected curve.
TEST(RopeTest, StartsWithPinnedEndsAndACentredLine)
{
    Rope rope(kScreen, 30, 4);
    EXPECT_EQ(rope.numLinks(), 30);
    EXPECT_EQ(rope.linkDist(), 4.0f);
    EXPECT_EQ(rope.k(), 0.99f);
    ASSERT_EQ(rope.links().size(), 30u);

    const RopeLink& first = rope.links().front();
    const RopeLink& last = rope.links().back();
    EXPECT_TRUE(first.pinned);
    EXPECT_EQ(first.x, 10.0f);
    EXPECT_EQ(first.y, 200.0f);
    EXPECT_TRUE(last.pinned);
    EXPECT_EQ(last.x, 200.0f);
    EXPECT_EQ(last.y, 60.0f);

    // W2 = 960, H2 = 1201 / 2 = 600 by integer division.
    for (int i = 1; i < 29; ++i) {
        const RopeLink& link = rope.links()[i];
        EXPECT_FALSE(link.pinned);
        // The 60 is half of 30 links × 4, which centres the row on x = 960; link 1 stands at 4 +
        // 960 - 60 = 904.
        EXPECT_EQ(link.x, i * 4.0f + 960.0f - 60.0f) << i;
        EXPECT_EQ(link.y, 600.0f) << i;
        EXPECT_EQ(link.damping, 0.8f);
        EXPECT_EQ(link.gravity, 0.8f);
        EXPECT_EQ(link.bounce, -0.6f);
        EXPECT_EQ(link.vx, 0.0f);
        EXPECT_EQ(link.vy, 0.0f);
        EXPECT_EQ(link.owner, &rope);
    }
    EXPECT_EQ(rope.lastLinkPos(), (platform::Point{200, 60}));
}

// Gravity is added before damping, and the position then moves by the new velocity. Link 5 starts
// at x = 920 with vx = 10, so it ends at 928 with vx = 8, while y goes from 600 to 600.64.
TEST(RopeTest, OneStepAppliesGravityAndDampingToFreeLinksOnly)
{
    Rope rope(kScreen, 30, 4);
    rope.linkAt(5).vx = 10.0f;
    rope.move();

    const RopeLink& link = rope.links()[5];
    EXPECT_EQ(link.vy, (0.0f + 0.8f) * 0.8f);
    EXPECT_EQ(link.vx, 10.0f * 0.8f);
    EXPECT_EQ(link.y, 600.0f + 0.64f);
    EXPECT_EQ(link.x, 5 * 4.0f + 900.0f + 8.0f);
    // Pinned ends keep their height, since gravity does not reach them.
    EXPECT_EQ(rope.links().front().y, 200.0f);
    EXPECT_EQ(rope.links().back().y, 60.0f);
}

// A link that crosses an edge is put back on that edge, and its damped velocity is multiplied by
// the bounce of -0.6. From x = 95 with vx = 10 the step would reach 103, so x becomes 100 and vx
// becomes 8 × -0.6 = -4.8.
TEST(RopeTest, LinksBounceOffEveryEdge)
{
    struct Case {
        float x, y, vx, vy;
        float expectedX, expectedY, expectedVx, expectedVy;
    };
    // Bounds (0, 0, 100, 50); velocities after damping: vx × 0.8, (vy + 0.8) × 0.8.
    const float fall = (0.0f + 0.8f) * 0.8f;
    const Case cases[] = {
        {95, 20, 10, 0, 100, 20 + fall, 10 * 0.8f * -0.6f, fall},  // past the right edge
        {5, 20, -10, 0, 0, 20 + fall, -10 * 0.8f * -0.6f, fall},   // past the left edge
        {50, 49, 0, 5, 50, 50, 0, (5 + 0.8f) * 0.8f * -0.6f},    // past the bottom
        {50, 1, 0, -10, 50, 0, 0, (-10 + 0.8f) * 0.8f * -0.6f},  // past the top
    };
    for (const Case& c : cases) {
        // With three links, link 1 is the one free link, and both its neighbours are pinned.
        Rope rope({0, 0, 100, 50}, 3, 4);
        RopeLink& link = rope.linkAt(1);
        link.x = c.x;
        link.y = c.y;
        link.vx = c.vx;
        link.vy = c.vy;
        rope.move();
        EXPECT_EQ(link.x, c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(link.y, c.expectedY) << c.x << "," << c.y;
        EXPECT_EQ(link.vx, c.expectedVx) << c.x << "," << c.y;
        EXPECT_EQ(link.vy, c.expectedVy) << c.x << "," << c.y;
    }
}

// The constraint pass changes velocities, and positions follow at the next move. Building the path
// runs that pass, so the cache also decides how often the links are pulled.
TEST(RopeTest, ConstraintPassPullsNeighboursTowardsRestLengthAndCachesThePath)
{
    Rope rope({0, 0, 1000, 1000}, 3, 4);
    rope.setFirstLinkPosTo({100, 100});
    rope.setLastLinkPosTo({120, 100});
    // Placing the ends gave them velocities of their own; these are cleared so that the values
    // checked below come from the constraint pass alone.
    rope.linkAt(0).vx = rope.linkAt(0).vy = 0;
    rope.linkAt(2).vx = rope.linkAt(2).vy = 0;
    rope.linkAt(1).x = 110;
    rope.linkAt(1).y = 100;

    const QPainterPath& path = rope.chainBezier();
    // Pair 0-1: B stands 10 from A, rest is 4: c = (104 - 110) × 0.99 × 0.5.
    const float c01 = (100.0f - 4.0f * std::cos(static_cast<float>(std::atan2(0.0, -10.0))) - 110.0f) * 0.99f * 0.5f;
    EXPECT_FLOAT_EQ(c01, -2.97f);
    EXPECT_EQ(rope.links()[0].vx, -c01);
    // Pair 1-2 sees link 1 as it stands (positions unchanged), pulling link 2 left.
    const float c12 = (110.0f - 4.0f * std::cos(static_cast<float>(std::atan2(0.0, -10.0))) - 120.0f) * 0.99f * 0.5f;
    EXPECT_EQ(rope.links()[1].vx, c01 - c12);
    EXPECT_EQ(rope.links()[2].vx, c12);
    EXPECT_EQ(rope.links()[1].x, 110.0f); // positions change only in move

    // Each of the two pairs adds a move and a line, which makes four elements.
    EXPECT_EQ(path.elementCount(), 4); // two separate segments
    EXPECT_EQ(path.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(path.elementAt(2).type, QPainterPath::MoveToElement);
    EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(120, 100));

    // The velocity of the last link serves as a probe: another constraint pass would change it.
    const float endVelocity = rope.links()[2].vx;
    rope.chainBezier(); // cached: no second pass
    EXPECT_EQ(rope.links()[2].vx, endVelocity);
    rope.move();
    const QPainterPath& next = rope.chainBezier();
    // Link 1 had no net horizontal pull, so x stays 110 and gravity alone moves it, to y = 100.64.
    EXPECT_EQ(QPointF(next.elementAt(1)), QPointF(110, 100 + (0.0f + 0.8f) * 0.8f)); // rebuilt after the step
    EXPECT_NE(rope.links()[2].vx, endVelocity);
}

// A placed end takes the difference from its previously set position as velocity. That memory
// starts at zero and not at the starting point (200, 60), so the first call gives (300, 400) and
// the second (10, -5).
TEST(RopeTest, MovingAPinnedEndSetsItsVelocityFromThePull)
{
    Rope rope(kScreen, 30, 4);
    rope.setLastLinkPosTo({300, 400});
    EXPECT_EQ(rope.links().back().vx, 300.0f); // previous position starts at zero
    EXPECT_EQ(rope.links().back().vy, 400.0f);
    rope.setLastLinkPosTo({310, 395});
    EXPECT_EQ(rope.links().back().vx, 10.0f);
    EXPECT_EQ(rope.links().back().vy, -5.0f);
    EXPECT_EQ(rope.lastLinkPos(), (platform::Point{310, 395}));
    // The end still has a velocity here, yet move leaves it in place because it is pinned.
    rope.move();
    EXPECT_EQ(rope.lastLinkPos(), (platform::Point{310, 395}));

    // The first link has its own remembered position, also starting at zero.
    rope.setFirstLinkPosTo({7.5, 5.5});
    EXPECT_EQ(rope.links().front().x, 7.5f);
    EXPECT_EQ(rope.links().front().vy, 5.5f);
}

// The ends are 100 apart, while 29 pairs at rest length 4 make 116, so the rope has slack and must
// sag.
TEST(RopeTest, SettlesIntoAHangingCurveBetweenItsEnds)
{
    Rope rope(kScreen, 30, 4);
    rope.setFirstLinkPosTo({400, 300});
    rope.setLastLinkPosTo({500, 300});
    for (int frame = 0; frame < 2000; ++frame) {
        rope.move();
        rope.chainBezier();
        // Setting an end to the same point again gives it zero velocity, which discards the pull
        // that the constraint pass added in this frame.
        rope.setFirstLinkPosTo({400, 300});
        rope.setLastLinkPosTo({500, 300});
    }
    // The middle hangs below the ends and the rope is symmetric about x = 450.
    const RopeLink& middle = rope.links()[15];
    EXPECT_GT(middle.y, 310.0f);
    EXPECT_NEAR(middle.x, 450.0f, 8.0f);
    EXPECT_LT(std::fabs(middle.vy), 1.0f);

    // Two identical runs give identical links.
    Rope again(kScreen, 30, 4);
    again.setFirstLinkPosTo({400, 300});
    again.setLastLinkPosTo({500, 300});
    for (int frame = 0; frame < 2000; ++frame) {
        again.move();
        again.chainBezier();
        again.setFirstLinkPosTo({400, 300});
        again.setLastLinkPosTo({500, 300});
    }
    // Compared exactly and not within a tolerance: the same sequence of calls must give the same
    // floats.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(again.links()[i].x, rope.links()[i].x);
        EXPECT_EQ(again.links()[i].y, rope.links()[i].y);
    }
}

} // namespace

}  // namespace RopeTest
