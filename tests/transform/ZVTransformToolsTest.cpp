// The transform box's shared geometry, cursors and images.

#include "transform/ZVTransformCursors.h"
#include "transform/ZVTransformTools.h"

#include "controls/UmbraImages.h"
#include "tools/ZVCursors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ZVTransformToolsTest {

namespace {

using platform::Point;
using C = TransformCursors;

ZVTransformTools& tools() { return ZVTransformTools::sharedInstance(); }

bool same(const QCursor& a, const QCursor& b) { return ZVCursorExtensions::isSameCursor(a, b); }

// Nine control points of an axis-aligned box: corners 0, 2, 4, 6 clockwise
// from the bottom left, the centre 8.
std::array<Point, 9> box(double x, double y, double w, double h, Point centre)
{
    // The odd indexes are the edge midpoints: 1 left, 3 top, 5 right and 7 bottom, with y growing
    // upwards. The centre is passed in rather than computed, so that a case can put it on an edge
    // or outside the box.
    return {Point{x, y}, Point{x, y + h / 2}, Point{x, y + h}, Point{x + w / 2, y + h}, Point{x + w, y + h},
            Point{x + w, y + h / 2}, Point{x + w, y}, Point{x + w / 2, y}, centre};
}

} // namespace

TEST(ZVTransformTools, IsOneInstanceWithTheBoxResources)
{
    ZVTransformTools& shared = ZVTransformTools::sharedInstance();
    EXPECT_TRUE(ZVTransformTools::exists());
    EXPECT_EQ(&shared, &ZVTransformTools::sharedInstance());
    EXPECT_EQ(shared.draw_linedash_active(), (std::vector<double>{4.0, 4.0}));
    EXPECT_EQ(shared.draw_linedash_inactive(), (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(shared.draw_controlLineColor_dark(), QColor(Qt::black));
    EXPECT_EQ(shared.draw_controlLineColor_light(), QColor(Qt::white));
    EXPECT_FALSE(shared.draw_image_controlPoint_inactive().isNull());
    EXPECT_EQ(shared.draw_image_controlPoint_active().size(), UmbraImages::naturalSize("transbox"));
    EXPECT_EQ(shared.draw_image_controlPoint_center().size(), UmbraImages::naturalSize("CenterPoint"));
}

TEST(ZVTransformTools, AnswersTheBoxGeometry)
{
    // Bearings clockwise from straight up.
    const struct {
        // The y axis points up here, so {1, 0} is a quarter turn clockwise and {-1, 0} is 270, not
        // -90. The zero vector has no direction and must answer 0.
        Point v;
        double degrees;
    } bearings[] = {{{0, 1}, 0}, {{1, 0}, 90}, {{0, -1}, 180}, {{-1, 0}, 270}, {{1, 1}, 45}, {{0, 0}, 0}};
    for (const auto& b : bearings)
        EXPECT_DOUBLE_EQ(tools().degreeForZeroCenterPoint(b.v), b.degrees) << b.v.x << ", " << b.v.y;

    // The rectangle is 22 by 22 around the point: 100 - 11 = 89 and 50 - 11 = 39. The last flag
    // makes no difference to it in these two calls.
    EXPECT_EQ(tools().rectForControlPoint({100, 50}, nullptr, false, true), platform::Rect(89, 39, 22, 22));
    EXPECT_EQ(tools().rectForControlPoint({100, 50}, nullptr, false, false), platform::Rect(89, 39, 22, 22));
    EXPECT_DOUBLE_EQ(tools().distanceFromPoint({1, 2}, {4, 6}), 5);

    // The offset runs from the foot of the perpendicular on the line through a and b to p. For {4,
    // 0} and the diagonal the foot is {2, 2}, which leaves {2, -2}; a point on the line gives {0,
    // 0}. The vertical line is a case of its own because its slope is infinite.
    const struct {
        Point p, a, b, offset;
    } offsets[] = {
        {{5, 5}, {0, 0}, {10, 0}, {0, 5}},
        {{5, 5}, {0, 0}, {10, 10}, {0, 0}},
        {{3, 7}, {2, -1}, {2, 9}, {1, 0}},  // vertical line
        {{0, 0}, {0, 0}, {10, 10}, {0, 0}}, // on A itself
        {{4, 0}, {0, 0}, {2, 2}, {2, -2}},
    };
    for (const auto& o : offsets) {
        const Point d = tools().distanceOffsetFromPoint(o.p, o.a, o.b);
        EXPECT_NEAR(d.x, o.offset.x, 1e-9) << o.p.x << ", " << o.p.y;
        EXPECT_NEAR(d.y, o.offset.y, 1e-9) << o.p.x << ", " << o.p.y;
    }

    // A 60 × 60 box shows its centre mark wherever the centre lies. A 40 × 40 box shows it only
    // when the centre is outside, and a centre on the edge counts as inside. Corners collapsed
    // into one point show none, even with the centre well away from them.
    const struct {
        const char* what;
        std::array<Point, 9> points;
        bool drawn;
    } marks[] = {
        {"60 × 60, centre inside", box(0, 0, 60, 60, {30, 30}), true},
        {"60 × 60, centre outside", box(0, 0, 60, 60, {90, 30}), true},
        {"40 × 40, centre inside", box(0, 0, 40, 40, {20, 20}), false},
        {"40 × 40, centre on the edge", box(0, 0, 40, 40, {40, 20}), false},
        {"40 × 40, centre outside", box(0, 0, 40, 40, {55, 20}), true},
        {"collapsed corners", box(10, 10, 0, 0, {30, 30}), false},
    };
    for (const auto& m : marks)
        EXPECT_EQ(tools().centerPointShouldBeDrawnAccordingToTheControlPoints(m.points), m.drawn) << m.what;
}

TEST(ZVTransformTools, ChoosesTheCursorForADirection)
{
    // The upright and sideways cursors cover 15 degrees to either side, limits included, and the
    // diagonal ones the 60 degrees between. So 15 still gives the 000 cursor, 15.0001 gives 045
    // and 75 is already 090. Angles outside 0 to 360 wrap round: 720 acts as 0 and -90 as 270.
    const struct {
        double degrees;
        const QCursor& rotate;
    } rotations[] = {
        {0, C::transformCursor_Rotate_000()},     {15, C::transformCursor_Rotate_000()},
        {15.0001, C::transformCursor_Rotate_045()}, {75, C::transformCursor_Rotate_090()},
        {105, C::transformCursor_Rotate_090()},   {150, C::transformCursor_Rotate_135()},
        {180, C::transformCursor_Rotate_180()},   {200, C::transformCursor_Rotate_225()},
        {270, C::transformCursor_Rotate_270()},   {300, C::transformCursor_Rotate_315()},
        {345, C::transformCursor_Rotate_000()},   {360, C::transformCursor_Rotate_000()},
        {720, C::transformCursor_Rotate_000()},   {-90, C::transformCursor_Rotate_270()},
    };
    for (const auto& r : rotations)
        EXPECT_TRUE(same(tools()._cursor_rotate_forDegreeAngle(r.degrees), r.rotate)) << r.degrees;
    // Pointer straight above the pivot, and to its right.
    EXPECT_TRUE(same(tools()._cursor_rotate_forZeroedPoint({0, 10}), C::transformCursor_Rotate_000()));
    EXPECT_TRUE(same(tools()._cursor_rotate_forZeroedPoint({10, 0}), C::transformCursor_Rotate_090()));
    // Shows that the comparison can tell two cursors apart; if it answered true for everything,
    // the checks above would prove nothing.
    EXPECT_FALSE(same(C::transformCursor_Rotate_000(), C::transformCursor_Rotate_045()));

    // A resize cursor points both ways, so opposite directions share one: 90 and -90 are both
    // horizontal. 200 lies more than 15 degrees past straight down and so takes the diagonal from
    // bottom left to top right.
    const struct {
        double degrees;
        const QCursor& resize;
    } resizes[] = {
        {90, ZVCursorExtensions::zanvoraResizeHorizontalCursor()},
        {135, ZVCursorExtensions::zanvoraResizeTopLeftToBottomRightCursor()},
        {200, ZVCursorExtensions::zanvoraResizeBottomLeftToTopRightCursor()},
        {0, ZVCursorExtensions::zanvoraResizeVerticalCursor()},
        {-90, ZVCursorExtensions::zanvoraResizeHorizontalCursor()},
    };
    for (const auto& r : resizes)
        EXPECT_TRUE(same(tools()._cursor_resize_forDegreeAngle(r.degrees), r.resize)) << r.degrees;
}

TEST(TransformCursors, UseTheirImagesAndHotSpots)
{
    // The digit in an image's name is not the cursor's angle. Images count 45 degree steps
    // counterclockwise from the right, cursors count degrees clockwise from the top, so the digit
    // is (90 - angle) / 45 modulo 8: 0 gives 2, 90 gives 0 and 315 gives 3.
    const struct {
        const QCursor& cursor;
        const char* image;
        QPoint hotSpot;
    } cursors[] = {
        {C::transformCursor_Rotate_000(), "Rotate2", {8, 8}},   {C::transformCursor_Rotate_090(), "Rotate0", {8, 8}},
        {C::transformCursor_Rotate_315(), "Rotate3", {8, 8}},   {C::transformCursor_Move_Center(), "MoveCenterPointCursor", {3, 1}},
        {C::transformCursor_Move(), "MoveCursor", {2, 1}},      {C::transformCursor_PerspectivePointer(), "TransformPointerNew", {1, 1}},
    };
    for (const auto& c : cursors) {
        EXPECT_EQ(c.cursor.hotSpot(), c.hotSpot) << c.image;
        // Both sides are brought to one pixel format first, since images of different formats can
        // compare unequal even where they look the same.
        EXPECT_EQ(c.cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  UmbraImages::imageNamed(QString::fromLatin1(c.image)).convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << c.image;
    }
}

TEST(TransformCursors, RotateImageNPointsNTimes45DegreesCounterClockwiseFromTheRight)
{
    // This test uses no cursor, so it registers the images itself before looking them up by name.
    registerTransformImages();
    for (int n = 0; n < 8; ++n) {
        const QImage image = UmbraImages::imageNamed(QStringLiteral("Rotate%1").arg(n));
        ASSERT_FALSE(image.isNull());
        // The direction is read from the centre of gravity of the opaque pixels, weighted by alpha
        // and measured from the image's middle. Half a pixel is added to reach pixel centres: in
        // an image 16 wide, column 0 counts as -7.5 and column 15 as 7.5. Rows are flipped so that
        // y grows upwards.
        double sx = 0, sy = 0, total = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const double a = qAlpha(image.pixel(x, y));
                sx += a * (x + 0.5 - image.width() / 2.0), sy += a * (image.height() / 2.0 - y - 0.5), total += a;
            }
        // An entirely transparent image makes this 0 / 0, and the resulting NaN fails the
        // comparison below instead of slipping through.
        double degrees = std::atan2(sy / total, sx / total) * 180 / std::numbers::pi;
        if (degrees < 0)
            degrees += 360;
        // The remainder gives the shortest signed difference round the circle: 355 degrees for
        // Rotate0 counts as -5, not 355.
        EXPECT_LT(std::abs(std::remainder(degrees - 45.0 * n, 360.0)), 10.0) << "Rotate" << n << ": " << degrees;
    }
}

}  // namespace ZVTransformToolsTest
