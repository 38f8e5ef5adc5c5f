// oneTBB before Qt: Qt defines emit.
#include <tbb/task_arena.h>

#include "paint/ZVPaintingSurface.h"

#include "RecordingBrushEngine.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace ZVPaintingSurfaceTest {

namespace {

// The byte index of each channel in a surface's order.
struct Order {
    // Handed to setIsPreview in each test, so the surface writes its bytes in the order that the
    // indices below describe.
    bool preview;
    // Offsets within a four-byte pixel. Alpha has no field because it is byte 3 in both orders,
    // which alphaAt relies on.
    int red, green, blue;
};
constexpr Order painting{false, 2, 1, 0};
constexpr Order previewing{true, 0, 1, 2};

// GoogleTest builds the test name from this, so it has to be unique for each parameter and hold no
// spaces. That is why it differs from the wording in PrintTo.
std::string orderName(const testing::TestParamInfo<Order>& info)
{
    return info.param.preview ? "Preview" : "Painting";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Order. Without it a failure would print the struct as raw bytes.
void PrintTo(const Order& order, std::ostream* out)
{
    *out << (order.preview ? "preview order" : "painting order");
}

// Returns the first byte of the pixel. There is no bounds check: x and y must lie within the
// surface, and the surface must have pixels.
const std::uint8_t* pixelAt(const ZVPaintingSurface& surface, int x, int y)
{
    const auto& holder = surface.pixelsHolder();
    // Rows are stepped by rowBytes and not by width times 4, so padding at the end of a row does
    // no harm.
    return static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes() + x * 4;
}

int alphaAt(const ZVPaintingSurface& surface, int x, int y)
{
    return pixelAt(surface, x, y)[3];
}

// Every pixel with some alpha.
std::vector<std::pair<int, int>> paintedPixels(const ZVPaintingSurface& surface)
{
    std::vector<std::pair<int, int>> painted;
    // The scan goes row by row, so the result is ordered by y and then by x.
    const auto size = surface.pixelsHolder()->getImageSize();
    for (int y = 0; y < int(size.height); ++y)
        for (int x = 0; x < int(size.width); ++x)
            if (alphaAt(surface, x, y) != 0)
                painted.emplace_back(x, y);
    return painted;
}

// Checks whole rows, any padding included. It is therefore stricter than an empty paintedPixels,
// which looks at alpha alone and would miss colour left behind under zero alpha.
bool allBytesZero(const ZVPaintingSurface& surface)
{
    const auto& holder = surface.pixelsHolder();
    const auto* bytes = static_cast<const std::uint8_t*>(holder->bytes());
    return std::all_of(bytes, bytes + holder->rowBytes() * holder->getImageHeight(),
                       [](std::uint8_t b) { return b == 0; });
}

// Builds a brush whose tip has the coverage that the callback gives for each (x, y), 0 for nothing
// and 255 for full. The angle is in degrees.
ZVPaintingBrush::Pointer brushWithTip(std::uint32_t width, std::uint32_t height,
                                      const std::function<std::uint8_t(int, int)>& coverage, float angle = 0,
                                      float radius = 10)
{
    auto brush = ZVPaintingBrush::init(std::make_unique<RecordingBrushEngine>());
    auto tip = ZVBitmapBrushBuffer::initWithSize({double(width), double(height)});
    // The tip is filled through its own rowBytes, as its rows may be longer than its width.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            tip->data()[y * tip->rowBytes() + x] = coverage(int(x), int(y));
    brush->setBitmapBuffer(tip);
    brush->setAngle(angle);
    brush->setBaseValueOfID(3, radius);
    return brush;
}

std::uint8_t full(int, int) { return 255; }

// The bounding box of the painted pixels, as (x, y, width, height).
platform::Rect paintedBox(const ZVPaintingSurface& surface)
{
    // Starting from zeroRect works only if unionRect leaves an empty rectangle out. If it counted,
    // every box would stretch to the origin and the one expected at (40, 45) could not come out.
    platform::Rect box = platform::zeroRect;
    for (const auto& [x, y] : paintedPixels(surface))
        box = platform::unionRect(box, {double(x), double(y), 1, 1});
    return box;
}

// Each TEST_P on this fixture runs once per byte order. Tests that do not depend on the order are
// plain TESTs under ZVPaintingSurface.
class PaintingSurfaceOrders : public testing::TestWithParam<Order> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(ByteOrders, PaintingSurfaceOrders, testing::Values(painting, previewing), orderName);

TEST_P(PaintingSurfaceOrders, AHardSoftDabKeepsARimOfAboutTwoPixelsAndGrowsByOne)
{
    // The arguments of drawAtPoint run x, y, radius, red, green, blue, opacity, hardness, and one
    // more that is 1 throughout these tests.
    ZVPaintingSurface surface({40, 40});
    surface.setIsPreview(GetParam().preview);
    // R 10, hardness 1: fall-off hardness 0.8, radius 11, full opacity to
    // about 8.8 from the centre, then the table down to nothing near 10.9.
    EXPECT_TRUE(surface.drawAtPoint(20, 20, 10, 1, 0.5f, 0, 1, 1, 1));
    // Alpha along the row to the right of the centre, at x = 28 to 31. Distance 8 is still full, 9
    // and 10 lie on the fall-off, and 11 is already outside the dab.
    const int expected[] = {255, 242, 38, 0};
    // The two orders round differently on the fall-off, so the preview order may be off by one
    // while the painting order must match exactly.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(alphaAt(surface, 28 + i, 20), expected[i], GetParam().preview ? 1 : 0) << "distance " << 8 + i;
    EXPECT_EQ(alphaAt(surface, 20, 20), 255);
    const std::uint8_t* centre = pixelAt(surface, 20, 20);
    EXPECT_EQ(centre[GetParam().red], 255);
    // Half of 255 is 127.5, which comes out as 128 in both orders when the dab is at full opacity.
    EXPECT_EQ(centre[GetParam().green], 128);
    EXPECT_EQ(centre[GetParam().blue], 0);
    // The box reaches R + 1 beyond the centre, clipped to nothing more.
    EXPECT_EQ(surface.lastStrokeRect(), (platform::Rect{8, 8, 25, 25}));
}

TEST_P(PaintingSurfaceOrders, SmallDabsAreWidenedAndFainterAndTheTiniestAreDropped)
{
    ZVPaintingSurface surface({12, 12});
    surface.setIsPreview(GetParam().preview);
    // R 0.5 paints at radius 1.45 and 48 %.
    EXPECT_TRUE(surface.drawAtPoint(5, 5, 0.5, 1, 1, 1, 1, 0.5f, 1));
    // 48 % of 255 is 122.4, so rounding and truncating agree here and both orders give 122.
    EXPECT_EQ(alphaAt(surface, 5, 5), GetParam().preview ? 122 : 122);
    // The four direct neighbours are at distance 1, inside the widened radius of 1.45, and get a
    // trace of paint. The diagonal ones at about 1.41 are so near the edge that nothing is left.
    for (const auto& [x, y] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}})
        EXPECT_EQ(alphaAt(surface, x, y), 6) << x << "," << y;
    EXPECT_EQ(alphaAt(surface, 4, 4), 0);
    EXPECT_EQ(paintedPixels(surface).size(), 5u);
    // The rectangle is wider than the five painted pixels. It runs from 5 - 2.45 to 5 + 2.45, that
    // is 2.55 to 7.45, taken outwards to the pixels 2 to 8, which makes 7.
    EXPECT_EQ(surface.lastStrokeRect(), (platform::Rect{2, 2, 7, 7}));

    // A fresh surface, so that the checks for zero bytes and an empty stroke rectangle are not
    // upset by the dab above.
    ZVPaintingSurface tiny({12, 12});
    for (double radius : {0.2, 0.1, 0.0})
        EXPECT_FALSE(tiny.drawAtPoint(5, 5, radius, 1, 1, 1, 1, 0.5f, 1)) << radius;
    // didDraw tells that a dab was asked for, not that it left paint: it is true although every
    // call returned false.
    EXPECT_TRUE(tiny.didDraw());
    EXPECT_TRUE(allBytesZero(tiny));
    EXPECT_EQ(tiny.lastStrokeRect(), platform::zeroRect);
}

TEST_P(PaintingSurfaceOrders, APencilDabIsAnAliasedDiscAtFullOpacity)
{
    ZVPaintingSurface surface({20, 20});
    surface.setIsPreview(GetParam().preview);
    surface.setIsPencilMode(true);
    // Opacity 0.1 and hardness 0.2 are passed on purpose to be ignored: the pixels below must
    // still come out at 255.
    EXPECT_TRUE(surface.drawAtPoint(10, 10, 3, 0, 0, 1, 0.1f, 0.2f, 1));
    // d = 5 at (8, 8): rows of 3, 5, 5, 5, 3 pixels.
    const auto painted = paintedPixels(surface);
    // 3 + 5 + 5 + 5 + 3 = 21. The missing four are the corners of the 5 × 5 box, which are checked
    // on their own below.
    EXPECT_EQ(painted.size(), 21u);
    for (const auto& [x, y] : painted) {
        EXPECT_TRUE(x >= 8 && x < 13 && y >= 8 && y < 13) << x << "," << y;
        const std::uint8_t* pixel = pixelAt(surface, x, y);
        EXPECT_EQ(pixel[3], 255);
        EXPECT_EQ(pixel[GetParam().blue], 255);
        EXPECT_EQ(pixel[GetParam().red], 0);
    }
    for (const auto& [x, y] : {std::pair{8, 8}, {12, 8}, {8, 12}, {12, 12}})
        EXPECT_EQ(alphaAt(surface, x, y), 0);
    EXPECT_EQ(surface.lastStrokeRect(), (platform::Rect{8, 8, 5, 5}));

    // Below radius 1 the disc has no whole pixel.
    ZVPaintingSurface small({20, 20});
    small.setIsPencilMode(true);
    // Unlike a soft dab that is too small, a pencil dab without pixels still answers true.
    EXPECT_TRUE(small.drawAtPoint(10, 10, 0.9, 0, 0, 1, 1, 1, 1));
    EXPECT_TRUE(allBytesZero(small));
}

// The one-half test applies to coverage times opacity, not to coverage alone. What passes is
// painted at the opacity itself, so the edge stays hard and all kept pixels are equal.
TEST_P(PaintingSurfaceOrders, APencilTipKeepsCoverageOfAtLeastOneHalfAtTheDabOpacity)
{
    // A 4 × 4 tip at R 2 is its own size; columns of coverage 255, 200, 128, 0.
    const auto columns = [](int x, int) { return std::uint8_t(std::array{255, 200, 128, 0}[std::size_t(x)]); };
    struct Case {
        float opacity;
        int alpha; // of the kept columns
        int keptColumns;
    };
    // At 0.8 the columns come to 204, 160 and 102, so two reach 128 and are painted at 0.8 × 255 =
    // 204. At 0.45 even full coverage gives only about 115 and nothing is kept. At 1.0 the column
    // of 128 just passes, which makes three.
    for (const Case& c : {Case{0.8f, 204, 2}, Case{0.45f, 0, 0}, Case{1.0f, 255, 3}}) {
        ZVPaintingSurface surface({16, 16});
        surface.setIsPreview(GetParam().preview);
        surface.setIsPencilMode(true);
        surface.setBrush(brushWithTip(4, 4, columns, 0, 2));
        EXPECT_TRUE(surface.drawAtPoint(10, 10, 2, 1, 0, 0, c.opacity, 1, 1));
        const auto painted = paintedPixels(surface);
        // Each kept column is four pixels high. For opacity 0.45 the list must be empty, and the
        // loop after it then checks nothing.
        EXPECT_EQ(painted.size(), std::size_t(4 * c.keptColumns)) << c.opacity;
        for (const auto& [x, y] : painted) {
            EXPECT_LT(x, 8 + c.keptColumns);
            EXPECT_EQ(alphaAt(surface, x, y), c.alpha);
            // The colour is pure red and stored multiplied by alpha, so the red byte equals the
            // alpha byte.
            EXPECT_EQ(pixelAt(surface, x, y)[GetParam().red], c.alpha);
        }
        // The 4 × 4 tip sits at (8, 8), and its rectangle is two larger each way. It is reported
        // in full even when no column was kept.
        EXPECT_EQ(surface.lastStrokeRect(), (platform::Rect{8, 8, 6, 6}));
    }
}

// The longer side of the tip is scaled to twice the radius and the shorter side by the same
// factor, with the dab centred on the point.
TEST_P(PaintingSurfaceOrders, ATipScalesToTheDabAndTurnsClockwiseByTheAngle)
{
    struct Case {
        float angle;
        platform::Rect painted;
        platform::Rect dirty;
    };
    // 40 × 20 at R 10 is 20 × 10; turned a quarter it stands 10 × 20.
    for (const Case& c : {Case{0, {40, 45, 20, 10}, {40, 45, 22, 12}}, Case{90, {45, 40, 10, 20}, {45, 40, 12, 22}},
                          Case{-90, {45, 40, 10, 20}, {45, 40, 12, 22}}}) {
        ZVPaintingSurface surface({100, 100});
        surface.setIsPreview(GetParam().preview);
        surface.setIsPencilMode(true);
        // A fully covered tip looks the same turned by 90 or by -90, so these cases prove the size
        // and place only. The marked tip further down settles the direction.
        surface.setBrush(brushWithTip(40, 20, full, c.angle));
        EXPECT_TRUE(surface.drawAtPoint(50, 50, 10, 1, 1, 1, 1, 1, 1));
        EXPECT_EQ(paintedBox(surface), c.painted) << c.angle;
        EXPECT_EQ(surface.lastStrokeRect(), c.dirty) << c.angle;
    }

    // A tip marked along its top: turned by 90 the mark is on the right.
    const auto topMark = [](int, int y) { return std::uint8_t(y < 5 ? 255 : 0); };
    ZVPaintingSurface surface({100, 100});
    surface.setIsPreview(GetParam().preview);
    surface.setIsPencilMode(true);
    surface.setBrush(brushWithTip(20, 20, topMark, 90));
    surface.drawAtPoint(50, 50, 10, 1, 1, 1, 1, 1, 1);
    // At radius 10 the 20 × 20 tip keeps its size and covers 40 to 59 both ways. Its top five rows
    // become the five rightmost columns, x = 55 to 59. A turn the other way would put them at x =
    // 40.
    EXPECT_EQ(paintedBox(surface), (platform::Rect{55, 40, 5, 20}));
}

TEST_P(PaintingSurfaceOrders, TwoHalfDabsAccumulateAndReadBackIsTransparentBlack)
{
    ZVPaintingSurface surface({40, 40});
    surface.setIsPreview(GetParam().preview);
    surface.drawAtPoint(20, 20, 10, 1, 0, 0, 0.5f, 1, 1);
    // round(127.5) in the painting order; 127.5 truncated in the preview order.
    EXPECT_EQ(alphaAt(surface, 20, 20), GetParam().preview ? 127 : 128);
    // The colour byte comes to 127 in both orders, even where alpha is rounded up to 128.
    EXPECT_EQ(pixelAt(surface, 20, 20)[GetParam().red], 127);
    surface.drawAtPoint(20, 20, 10, 1, 0, 0, 0.5f, 1, 1);
    // The second dab covers half of what the first left open: 0.5 + 0.5 × 0.5 = 0.75, and 0.75 ×
    // 255 is about 191. The rounding difference of the first dab is gone by now.
    EXPECT_EQ(alphaAt(surface, 20, 20), 191);
    EXPECT_EQ(pixelAt(surface, 20, 20)[GetParam().red], 191);

    // Set to 1 beforehand, so that the zeros prove the call wrote all four. It answers transparent
    // black although the surface is painted red at that very point.
    float red = 1, green = 1, blue = 1, alpha = 1;
    surface.getColorForPoint(20, 20, 10, red, green, blue, alpha);
    EXPECT_EQ(std::vector<float>({red, green, blue, alpha}), std::vector<float>(4, 0.0f));
}

TEST_P(PaintingSurfaceOrders, TheOpaqueMultiplierScalesEveryDab)
{
    ZVPaintingSurface surface({40, 40});
    surface.setIsPreview(GetParam().preview);
    // A multiplier of 0.5 on a dab of opacity 1 must give the same alpha as a dab of opacity 0.5
    // does above.
    surface.setOpaqueMultiplier(0.5f);
    surface.drawAtPoint(20, 20, 10, 1, 0, 0, 1, 1, 1);
    EXPECT_EQ(alphaAt(surface, 20, 20), GetParam().preview ? 127 : 128);
}

TEST(ZVPaintingSurface, DirtyRectanglesOfEachKindOfDabAndDabsOutside)
{
    // Bitmap: floor of the corner, two more each way, clipped.
    ZVPaintingSurface tipSurface({30, 30});
    tipSurface.setBrush(brushWithTip(20, 20, full, 0, 10));
    EXPECT_TRUE(tipSurface.drawAtPoint(2.5, 25.5, 10, 1, 1, 1, 1, 1, 1));
    // The corner (-7.5, 15.5) is floored to (-8, 15), and 20 + 2 makes the box 22 each way. It
    // spans x from -8 to 14 and y from 15 to 37, and clipping to 30 × 30 leaves 14 by 15.
    EXPECT_EQ(tipSurface.lastStrokeRect(), (platform::Rect{0, 15, 14, 15}));
    // Hard: (ox, oy, d, d), not clipped.
    ZVPaintingSurface hardSurface({30, 30});
    hardSurface.setIsPencilMode(true);
    hardSurface.drawAtPoint(1, 1, 3, 1, 1, 1, 1, 1, 1);
    // Radius 3 gives a disc of 5 starting two before the centre, hence -1. Whoever uses this
    // rectangle must be ready for negative origins.
    EXPECT_EQ(hardSurface.lastStrokeRect(), (platform::Rect{-1, -1, 5, 5}));
    // Soft: the clipped box; a second dab grows the union.
    ZVPaintingSurface softSurface({30, 30});
    softSurface.drawAtPoint(1, 1, 3, 1, 1, 1, 1, 1, 1);
    // Radius 3 grows to 4 and the box reaches one more, from -4 to 6. Clipped at 0, that leaves
    // the pixels 0 to 6.
    EXPECT_EQ(softSurface.lastStrokeRect(), (platform::Rect{0, 0, 7, 7}));
    softSurface.drawAtPoint(28, 1, 3, 1, 1, 1, 1, 1, 1);
    // The second dab spans x from 23 to the right edge at 30. lastStrokeRect therefore covers all
    // dabs since the last reset, not just the latest one.
    EXPECT_EQ(softSurface.lastStrokeRect(), (platform::Rect{0, 0, 30, 7}));
    softSurface._resetStrokeRect();
    EXPECT_EQ(softSurface.lastStrokeRect(), platform::zeroRect);

    // Wholly outside: nothing changes, and the surface still counts as drawn on.
    for (const bool pencil : {false, true}) {
        // All four kinds of dab are tried. The tip is turned by 30 degrees, so the path that
        // rotates is covered as well.
        for (const bool tip : {false, true}) {
            ZVPaintingSurface outside({30, 30});
            outside.setIsPencilMode(pencil);
            if (tip)
                outside.setBrush(brushWithTip(20, 20, full, 30, 10));
            const bool answer = outside.drawAtPoint(-50, 200, 10, 1, 1, 1, 1, 1, 1);
            // Only the soft round dab answers false when it misses the surface. The answer is thus
            // no general sign of whether pixels changed.
            EXPECT_EQ(answer, pencil || tip) << pencil << tip;
            EXPECT_TRUE(outside.didDraw());
            EXPECT_TRUE(allBytesZero(outside));
            // A hard dab's rectangle is not clipped.
            if (!pencil || tip) {
                EXPECT_TRUE(platform::isEmptyRect(outside.lastStrokeRect()));
            }
        }
    }

    // A surface without pixels (no size, or more than memory holds) paints nothing.
    for (const platform::Size size : {platform::Size{0, 0}, platform::Size{1e12, 1e12}}) {
        ZVPaintingSurface empty(size);
        EXPECT_EQ(empty.pixelsHolder()->bytes(), nullptr);
        EXPECT_FALSE(empty.drawAtPoint(5, 5, 10, 1, 1, 1, 1, 1, 1));
        empty.clear();
        // The refused dab counts as drawing, and clear() does not take that back.
        EXPECT_TRUE(empty.didDraw());
    }
}

// Zoomed out, the renderer fills a new reduced copy of the surface only under
// the dabs marked since the surface was last zeroed.
TEST(ZVPaintingSurface, ANewOrClearedSurfaceIsKnownClearUnderNoMarks)
{
    ZVPaintingSurface surface({1200, 900});
    const ZVLayerPixelsHolder::Pointer& holder = surface.pixelsHolder();
    EXPECT_FALSE(holder->isImageBufferDirty());
    EXPECT_EQ(holder->imageBufferMarkedSinceCleared(), platform::zeroRect);
    surface.drawAtPoint(100, 100, 10, 1, 1, 1, 1, 1, 1);
    // The test hands the stroke rectangle to the holder itself. These marks are what the renderer
    // goes by, so a dab that is never marked would be missing from a reduced copy.
    holder->setImageBufferDirtyInRect(surface.lastStrokeRect());
    EXPECT_EQ(holder->imageBufferMarkedSinceCleared(), surface.lastStrokeRect());
    // clear() must reset the marks together with the bytes. Marks left behind would make the
    // surface look as if it still held paint there.
    surface.clear();
    EXPECT_TRUE(allBytesZero(surface));
    EXPECT_FALSE(holder->isImageBufferDirty());
    EXPECT_EQ(holder->imageBufferMarkedSinceCleared(), platform::zeroRect);
}

TEST(ZVPaintingSurface, LargeDabsOnSeveralCoresEqualOneThread)
{
    struct Case {
        double x, y, radius;
    };
    // The first dab lies wholly inside, the second and third cross the sides, and the last covers
    // the whole surface, as its radius of 1000 exceeds the half diagonal of about 849.
    for (const Case& c : {Case{300, 300, 250}, Case{20.5, 700.25, 400}, Case{1180, 30, 1000}, Case{600, 600, 1000}}) {
        ZVPaintingSurface parallel({1200, 1200});
        ZVPaintingSurface single({1200, 1200});
        // With a single thread both surfaces would be painted the same way and the comparison
        // would prove nothing.
        ASSERT_GT(tbb::this_task_arena::max_concurrency(), 1);
        parallel.drawAtPoint(c.x, c.y, c.radius, 0.3f, 0.6f, 0.9f, 0.7f, 0.4f, 1);
        // An arena with one slot keeps all parallel work started inside it on this thread.
        tbb::task_arena(1).execute([&] { single.drawAtPoint(c.x, c.y, c.radius, 0.3f, 0.6f, 0.9f, 0.7f, 0.4f, 1); });
        const auto& holder = parallel.pixelsHolder();
        // The bytes must be identical, not merely close: how the rows are shared out between
        // threads may not affect any pixel.
        EXPECT_EQ(std::memcmp(holder->bytes(), single.pixelsHolder()->bytes(), holder->rowBytes() * 1200), 0)
            << c.radius;
        EXPECT_EQ(parallel.lastStrokeRect(), single.lastStrokeRect());
        EXPECT_FALSE(allBytesZero(parallel));
    }
}

// Scaled to radius 3, a 300 × 1 tip is 6 pixels long and 0.02 thick, which would round away to
// nothing. The short side has to be kept at one pixel at least.
TEST(ZVPaintingSurface, DegenerateTipsPaintAThinLine)
{
    struct Case {
        std::uint32_t width, height;
        float angle;
        double radius;
    };
    for (const bool pencil : {false, true}) {
        for (const Case& c : {Case{300, 1, 0, 3}, Case{1, 300, 0, 3}, Case{300, 1, 30, 2}, Case{1, 300, 45, 1},
                              Case{300, 1, 0, 0.4}}) {
            ZVPaintingSurface surface({20, 20});
            surface.setIsPencilMode(pencil);
            surface.setBrush(brushWithTip(c.width, c.height, full, c.angle, float(c.radius)));
            EXPECT_TRUE(surface.drawAtPoint(10, 10, c.radius, 1, 1, 1, 1, 1, 1));
            const platform::Rect box = paintedBox(surface);
            EXPECT_FALSE(platform::isEmptyRect(box)) << c.width << "x" << c.height << " " << c.angle;
            // Thickness is checked only for upright tips, since the bounding box of a slanted line
            // is thicker than the line.
            if (c.angle == 0) {
                EXPECT_EQ(std::min(box.size.width, box.size.height), 1) << c.width << "x" << c.height;
            }
            // The line may not outgrow the dab either: for radius 0.4 the limit is the ceiling of
            // 0.8, a single pixel.
            EXPECT_LE(std::max(box.size.width, box.size.height), std::ceil(2 * c.radius));
        }
    }
}

TEST(ZVPaintingSurface, AWorkBufferThatCannotBeHadSkipsTheDab)
{
    ZVPaintingSurface surface({30, 30});
    surface.setIsPencilMode(true);
    surface.setBrush(brushWithTip(40, 20, full));
    // The tip would be scaled to 2e9 × 1e9 bytes. The failed request must leave the surface
    // untouched, yet the call still answers true.
    EXPECT_TRUE(surface.drawAtPoint(15, 15, 1e9, 1, 1, 1, 1, 1, 1));
    EXPECT_TRUE(allBytesZero(surface));
    // The surface still paints once the dab fits.
    EXPECT_TRUE(surface.drawAtPoint(15, 15, 5, 1, 1, 1, 1, 1, 1));
    EXPECT_FALSE(allBytesZero(surface));
}

TEST(ZVPaintingSurface, WorkBuffersGrowAndComeBackZeroed)
{
    ZVPaintingSurface surface({4, 4});
    std::size_t rowBytes = 0;
    std::uint8_t* first = surface._getScaleBufferOfSize({70, 3}, rowBytes);
    ASSERT_NE(first, nullptr);
    // The row length comes back through rowBytes and may exceed the width asked for: 70 gives 128.
    EXPECT_EQ(rowBytes, 128u);
    // Dirties the buffer, so that the zeros found after the next request show that it was cleared
    // and not just never used.
    std::memset(first, 7, rowBytes * 3);
    std::uint8_t* again = surface._getScaleBufferOfSize({10, 2}, rowBytes);
    // A smaller request reuses the same memory and keeps the longer rows of 128. Callers must step
    // by the returned rowBytes and not work it out from the width.
    EXPECT_EQ(again, first);
    EXPECT_EQ(rowBytes, 128u);
    EXPECT_TRUE(std::all_of(again, again + rowBytes * 2, [](std::uint8_t b) { return b == 0; }));
    // The rotate buffer is asked for separately and brings its own row length, 256 for a width of
    // 200.
    std::uint8_t* grown = surface._getRotateBufferOfSize({200, 5}, rowBytes);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(rowBytes, 256u);
}

TEST(ZVPaintingSurface, OutOfRangeColourIsAnAssertionAndIsClamped)
{
    QStringList failures;
    // The handler holds a reference to the local list, so it has to be put back before this test
    // ends.
    const auto previous = platform::setAssertionHandler(
        [&](const char*, int, const QString& message) { failures << message; });
    ZVPaintingSurface surface({40, 40});
    surface.drawAtPoint(20, 20, 10, 1.5f, -0.5f, 0.5f, 1, 1, 1);
    platform::setAssertionHandler(previous);
    // The messages are the text of the asserted conditions, in order. Rewording an assertion
    // breaks this test. Blue is in range and adds none.
    EXPECT_EQ(failures, QStringList({"color_r >= 0.0 && color_r <= 1.0", "color_g >= 0.0 && color_g <= 1.0"}));
    const std::uint8_t* centre = pixelAt(surface, 20, 20);
    // 1.5 is clamped to 1 and -0.5 to 0. The indices are those of the painting order, as the
    // surface was not set to preview.
    EXPECT_EQ(centre[2], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[0], 128);
}

// Depends on the pixels being memory that reads as zero without having been written. Clearing it
// by hand on creation would make all 400 MB resident.
TEST(ZVPaintingSurface, ACanvasSizedSurfaceTakesMemoryOnlyWhereDabsLand)
{
    ZVPaintingSurface surface({10000, 10000});
    const auto& holder = surface.pixelsHolder();
    ASSERT_NE(holder->bytes(), nullptr);
    const std::size_t length = holder->rowBytes() * 10000;
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const auto residentBytes = [&] {
        std::vector<unsigned char> pages((length + page - 1) / page);
        // mincore fails unless the address starts on a page boundary, so this also checks how the
        // pixels are aligned. The lowest bit of each entry says whether that page is in memory.
        EXPECT_EQ(mincore(holder->bytes(), length, pages.data()), 0);
        return std::size_t(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; })) * page;
    };
    // Nothing may read the pixels before this count. A scan such as allBytesZero would touch every
    // page and spoil it.
    EXPECT_EQ(residentBytes(), 0u);
    surface.drawAtPoint(5000, 5000, 20, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(alphaAt(surface, 5000, 5000), 255);
    // 45 rows of 40 kB, or the huge pages they fall in: far below the 400 MB.
    const std::size_t resident = residentBytes();
    // The dab's box reaches 22 to each side of the centre, 45 rows in all or about 1.8 MB. The
    // limit of 16 MiB leaves room for huge pages.
    EXPECT_GT(resident, 0u);
    EXPECT_LT(resident, std::size_t(16) << 20);
}

TEST(ZVPaintingSurface, LibmypaintCallsReachTheSurface)
{
    ZVPaintingSurface surface({40, 40});
    MyPaintSurface* engineSurface = surface.mypaintSurface();
    mypaint_surface_begin_atomic(engineSurface);
    // The last four values are aspect ratio, angle, lock alpha and colorize. The result must be
    // that of a plain round dab. If lock alpha were honoured, an empty surface would stay empty.
    EXPECT_EQ(mypaint_surface_draw_dab(engineSurface, 20, 20, 10, 1, 0, 0, 1, 1, 1, 0.3f, 45, 1, 1), 1);
    MyPaintRectangle roi{};
    mypaint_surface_end_atomic(engineSurface, &roi);
    EXPECT_EQ(alphaAt(surface, 20, 20), 255);
    EXPECT_EQ(surface.lastStrokeRect(), (platform::Rect{8, 8, 25, 25}));
    float red = 1, green = 1, blue = 1, alpha = 1;
    mypaint_surface_get_color(engineSurface, 20, 20, 5, &red, &green, &blue, &alpha);
    EXPECT_EQ(std::vector<float>({red, green, blue, alpha}), std::vector<float>(4, 0.0f));
}

// Runs of dabs of one size or angle reuse the tip as the last dab made it,
// and sizes and angles that come round again the tip an earlier dab made:
// the pixels equal making it anew for every dab, through changes of size,
// box, angle (back to 0 too) and tip, a tip too large to keep, and more
// sizes and angles than are kept at once.
TEST(ZVPaintingSurface, ReusedTipsPaintAsTipsMadeAnewForEveryDab)
{
    // Uneven patterns, so that a tip which is shifted, mirrored or taken from the wrong brush
    // changes the pixels.
    const auto pattern = [](int x, int y) { return std::uint8_t((x * 37 + y * 11) % 256); };
    const auto first = brushWithTip(30, 18, pattern);
    const auto second = brushWithTip(30, 18, [](int x, int y) { return std::uint8_t(255 - (x * y) % 256); });
    struct Dab {
        double x, y, radius;
        float angle;
        bool second;
    };
    const Dab dabs[] = {{40, 40, 12, 0, false},  {44, 41, 12, 0, false},    {48, 42, 12, 30, false},
                        {52, 43, 12, 30, false}, {56, 44, 12.2, 30, false}, {60, 45, 12.2, 30, false},
                        {64, 46, 15, 30, false}, {68, 47, 15, 0, false},    {72, 48, 15, 0, true},
                        {76, 49, 15, 75, true},  {80, 50, 15, 75, false},   {84, 51, 9.6, 75, false},
                        {88, 52, 15, 30, false}, {92, 53, 15, 150, false}, {96, 54, 12, 30, false},
                        {100, 55, 12, 0, false}, {104, 56, 15, 75, true},   {64, 48, 300, 30, false},
                        {60, 40, 12.2, 30, false}};
    std::vector<Dab> run(std::begin(dabs), std::end(dabs));
    // Five radii from 3 to 7 and 90 angles in steps of 1.5 degrees make 90 different pairs. The
    // last 60 dabs meet the pairs of the first 60 again.
    for (int i = 0; i < 150; ++i)
        run.push_back({20 + 0.5 * i, 30 + 0.3 * i, 3 + (i % 5), float(i % 90) * 1.5f, false});
    // The fixed dabs come round again after the many others, when their tips may or may not still
    // be kept.
    run.insert(run.end(), std::begin(dabs), std::end(dabs));
    ZVPaintingSurface kept({128, 96});
    ZVPaintingSurface fresh({128, 96});
    for (const Dab& dab : run) {
        for (ZVPaintingSurface* surface : {&kept, &fresh}) {
            const auto& brush = dab.second ? second : first;
            // Both surfaces share the brush, so its angle is set before either one draws.
            brush->setAngle(dab.angle);
            surface->setBrush(brush);
        }
        std::size_t rowBytes = 0;
        // Asking for the scale buffer clears what it held, so this surface has to make its tip
        // anew for the next dab, while the other may reuse its own.
        fresh._getScaleBufferOfSize({1, 1}, rowBytes);
        kept.drawAtPoint(dab.x, dab.y, dab.radius, 0.2f, 0.5f, 0.8f, 0.6f, 1, 1);
        fresh.drawAtPoint(dab.x, dab.y, dab.radius, 0.2f, 0.5f, 0.8f, 0.6f, 1, 1);
        const auto& holder = kept.pixelsHolder();
        // Compared after every dab, so that a failure names the first one that differs and later
        // paint cannot hide it.
        ASSERT_EQ(std::memcmp(holder->bytes(), fresh.pixelsHolder()->bytes(), holder->rowBytes() * 96), 0)
            << dab.x << " " << dab.radius << " " << dab.angle;
    }
    EXPECT_FALSE(allBytesZero(kept));
}

}  // namespace ZVPaintingSurfaceTest
