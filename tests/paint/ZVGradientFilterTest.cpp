// The gradient filters: the ramps built from stops, pixels of the three
// kernels against values worked out here (dithering off), snapping, zero
// lengths, the angle seam, dithering's bounds, locality and tiles, and the
// rows the filters render with against the per-pixel functions.

#include "paint/ZVGradientFilter.h"
#include "paint/ZVPaintFilters.h"

#include "../ci/EngineTestSupport.h"
#include "ci/Context.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <array>
#include <cmath>
#include <vector>

namespace ZVGradientFilterTest {

using citest::Pixel;

namespace {

// Braced literals below fill this in declaration order: red, green, blue, alpha, then position
// along the gradient. The colour components are not premultiplied, so {1, 1, 1, 0, 1} is white at
// zero opacity at the far end of the line.
struct StopSpec {
    float red, green, blue, alpha, position;
};

std::vector<TinctColorStop::Pointer> makeStops(const std::vector<StopSpec>& specs)
{
    std::vector<TinctColorStop::Pointer> stops;
    for (const StopSpec& s : specs)
        stops.push_back(TinctColorStop::initWithColor(ZVColor::colorWithRed(s.red, s.green, s.blue, s.alpha), s.position));
    return stops;
}

// Colour rises from 0 to 1 while opacity falls from 1 to 0, so a rendered pixel shows both
// interpolations at once and blackToClearWhite can predict it from a single position.
const std::vector<StopSpec> kBlackToClearWhite{{0, 0, 0, 1, 0}, {1, 1, 1, 0, 1}};
const std::vector<StopSpec> kRedToBlue{{1, 0, 0, 1, 0}, {0, 0, 1, 1, 1}};

// Builds a configured filter for a test: stops first, then the line from (sx, sy) to (ex, ey),
// then the dither and snapping switches, both off by default. The failure check is an EXPECT with
// an early return because googletest's fatal ASSERT macros need a function that returns void.
std::shared_ptr<ZVGradientFilter> gradient(const QString& name, const std::vector<StopSpec>& stops, int sx, int sy,
                                           int ex, int ey, char dither = 0, bool stick = false)
{
    // Registration runs for each filter built, so a test can run alone or in any order without
    // relying on another one to have registered the names.
    registerPaintFilters();
    auto filter = std::dynamic_pointer_cast<ZVGradientFilter>(ci::Filter::filterWithName(name));
    EXPECT_NE(filter, nullptr) << name.toStdString();
    if (!filter)
        return {};
    filter->initFilter();
    filter->setGradientStopsWithStopArray(makeStops(stops));
    filter->setStartFromX(sx, sy);
    filter->setEndFromX(ex, ey);
    filter->setDither(dither);
    filter->setstickToAngleWithYep(stick);
    return filter;
}

// The order matters: the row comparisons use one index for this list and for kPixelFunctions, and
// treat index 2 as the angle kernel.
const QStringList kNames{"ZVGradientFilterLinear", "ZVGradientFilterRadius", "ZVGradientFilterSwept"};

// Red bytes of a ramp table.
std::vector<int> reds(const ZVGradientTable& table)
{
    // A table holds four bytes per entry and the ramp value is read at offset 1. The position,
    // opacity and left-stop tables carry their numbers in that same byte, so this helper reads
    // those as well as the colours.
    std::vector<int> values;
    for (int i = 0; i < table.width; ++i)
        values.push_back((*table.bytes)[std::size_t(i) * 4 + 1]);
    return values;
}

citest::FloatBitmap render(const ZVGradientFilter& filter, int width, int height)
{
    return citest::renderFloats(filter.outputImage(), ci::Rect(0, 0, width, height));
}

// The comparison is absolute and per channel. A tolerance of 0 turns it into an exact match, which
// the radial end-colour test relies on.
void expectPixel(const Pixel& actual, const Pixel& expected, const std::string& where, float tolerance = 2e-6f)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[std::size_t(c)], expected[std::size_t(c)], tolerance) << where << " channel " << c;
}

// Black opaque to white clear: colour Cubic(b), opacity 1 − b, premultiplied.
Pixel blackToClearWhite(double b)
{
    // With stops going from 0 to 1 the curve's value is the colour itself. It is then multiplied
    // by alpha because rendered pixels are premultiplied: at b = 0.1 the alpha is 0.9 and each
    // colour channel is 0.9 · cubic(0.1).
    const double c = zvgradient::cubic(b);
    const double alpha = 1 - b;
    return {float(c * alpha), float(c * alpha), float(c * alpha), float(alpha)};
}

TEST(ZVGradientFilter, RegistersTheThreeClasses)
{
    registerPaintFilters();
    for (const QString& name : kNames) {
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(name);
        ASSERT_NE(d, nullptr) << name.toStdString();
        EXPECT_EQ(d->displayName, "Custom Smart Gradient Filter");
        EXPECT_TRUE(d->categories.contains("CICategoryCompositeOperation"));
        // The linear and radial filters are listed for non-square pixels, while the swept one must
        // not be.
        EXPECT_EQ(d->categories.contains("CICategoryNonSquarePixels"), name != "ZVGradientFilterSwept");
        EXPECT_FALSE(d->categories.contains("CICategoryBuiltIn"));
    }
}

TEST(ZVGradientFilter, StopsArePaddedAndTheirPositionsTruncated)
{
    auto filter = gradient("ZVGradientFilterLinear", {{1, 0, 0, 1, 0.2f}, {0, 0, 1, 0.5f, 0.8f}}, 0, 0, 100, 0);
    const ZVGradientParameters& p = filter->parameters();
    // Neither given stop sits at an end, so the first is repeated at 0 and the last at 1, making
    // four entries. Positions are scaled by 255: 0.2 gives 51 and 0.8 gives 204.
    EXPECT_EQ(reds(p.distances), (std::vector<int>{0, 51, 204, 255}));
    EXPECT_EQ(reds(p.opacityDistances), reds(p.distances));
    EXPECT_EQ(reds(p.colors), (std::vector<int>{255, 255, 0, 0}));
    // Opacity 0.5 becomes 127.5 and is truncated to 127, not rounded to 128. The render below
    // therefore expects 127/255 and not one half.
    EXPECT_EQ(reds(p.opacity), (std::vector<int>{255, 255, 127, 127}));
    // Left-stop entries store i · 255 / n in integer arithmetic, where i is the index of the
    // segment's right-hand stop. With n = 4 the values are 63, 127 and 191. Entry 51 already holds
    // 127 and entry 204 already holds 191, so a position equal to a stop belongs to the segment
    // that begins there.
    std::vector<int> table(256, 191);
    std::fill(table.begin(), table.begin() + 51, 63);
    std::fill(table.begin() + 51, table.begin() + 204, 127);
    EXPECT_EQ(reds(p.leftStops), table);
    EXPECT_EQ(reds(p.opacityLeftStops), table);
    EXPECT_EQ(filter->imageColors().extent(), ci::Rect(0, 0, 4, 1));
    EXPECT_EQ(filter->imageLeftStops().extent(), ci::Rect(0, 0, 256, 1));

    // Flat before 0.2 and after 0.8 of the line.
    const citest::FloatBitmap out = render(*filter, 100, 1);
    // Pixels are sampled at their centres: x = 19 lies at 0.195, still inside the padded first
    // segment, and x = 81 lies at 0.815, past the last given stop.
    for (int x : {0, 10, 19})
        expectPixel(out.atCI(x, 0), {1, 0, 0, 1}, "before 0.2 at " + std::to_string(x));
    // The blue channel equals the alpha because full blue is premultiplied by 127/255.
    for (int x : {81, 90, 99})
        expectPixel(out.atCI(x, 0), {0, 0, 127 / 255.0f, 127 / 255.0f}, "after 0.8 at " + std::to_string(x));

    // Setting stops again on the same filter must rebuild the tables. These stops already reach 0
    // and 1, so nothing is padded and three entries remain; 0.5 truncates to 127.
    filter->setGradientStopsWithStopArray(makeStops({{1, 0, 0, 1, 0}, {0, 1, 0, 1, 0.5f}, {0, 0, 1, 1, 1}}));
    EXPECT_EQ(reds(filter->parameters().distances), (std::vector<int>{0, 127, 255}));
}

TEST(ZVGradientFilter, TwoStopsGiveLeftStopOneEverywhere)
{
    auto filter = gradient("ZVGradientFilterLinear", kRedToBlue, 0, 0, 10, 0);
    const ZVGradientTable& table = filter->parameters().leftStops;
    // With two stops there is one segment, so the 256 entries share the value 1 · 255 / 2 = 127.
    EXPECT_EQ(reds(table), std::vector<int>(256, 127));
    // The lookup must turn the stored 127 back into index 1 in spite of the truncation, and must
    // do so at both ends of the range, r = 0 and r = 1.
    for (double r : {0.0, 0.3, 0.5, 0.99, 1.0})
        EXPECT_EQ(zvgradient::getLeftStop(r, 2, table), 1) << r;
}

TEST(ZVGradientFilter, OutOfOrderStopsWriteNoLeftStopsAndEmptyArraysNothing)
{
    auto filter =
        gradient("ZVGradientFilterLinear", {{1, 0, 0, 1, 0}, {0, 1, 0, 1, 0.8f}, {0, 0, 1, 1, 0.2f}, {1, 1, 1, 1, 1}},
                 0, 0, 10, 0);
    // The positions become 0, 204, 51, 255. The first segment writes 63 up to 204, the backward
    // one has no entries to write, and the last writes 191 from 51 onwards, replacing part of the
    // first. What remains is 63 for entries 0 to 50 and 191 after that.
    std::vector<int> table(256, 191);
    std::fill(table.begin(), table.begin() + 51, 63); // the segment 0.8 → 0.2 writes nothing
    EXPECT_EQ(reds(filter->parameters().leftStops), table);

    const auto bytes = filter->parameters().colors.bytes;
    const ci::Image image = filter->imageColors();
    filter->setGradientStopsWithStopArray({});
    // This compares the pointers to the bytes, not their contents: an empty array has to leave the
    // existing table in place, not build an equal one.
    EXPECT_EQ(filter->parameters().colors.bytes, bytes);
    EXPECT_EQ(filter->imageColors(), image);
}

TEST(ZVGradientFilter, LinearColourFollowsCubicAndOpacityALine)
{
    // Horizontal and vertical lines at pixel centres.
    auto horizontal = gradient("ZVGradientFilterLinear", kBlackToClearWhite, 0, 0, 100, 0);
    // Several rows are rendered and row 2 is read, so the result must not depend on the distance
    // across the line. The vertical case does the same with column 1.
    const citest::FloatBitmap h = render(*horizontal, 100, 3);
    auto vertical = gradient("ZVGradientFilterLinear", kBlackToClearWhite, 0, 0, 0, 100);
    const citest::FloatBitmap v = render(*vertical, 3, 100);
    for (int k : {0, 10, 25, 50, 75, 99}) {
        const double b = (k + 0.5) / 100;
        expectPixel(h.atCI(k, 2), blackToClearWhite(b), "horizontal at " + std::to_string(k));
        expectPixel(v.atCI(1, k), blackToClearWhite(b), "vertical at " + std::to_string(k));
    }
    // Guards the test itself: at pixel 25 the curve has to be far enough from a straight line that
    // plain linear interpolation of the colour would fail the checks above.
    EXPECT_GT(std::fabs(zvgradient::cubic(0.255) - 0.255), 0.04) << "not a straight line";

    // Any other direction: 0.5 added to y.
    auto diagonal = gradient("ZVGradientFilterLinear", kBlackToClearWhite, 0, 0, 30, 40);
    const citest::FloatBitmap d = render(*diagonal, 40, 40);
    for (auto [x, y] : {std::pair{10, 5}, {3, 20}, {20, 20}}) {
        // The pixel centre is projected onto the direction (30, 40) / 50, with the extra 0.5
        // making the y term y + 1. For pixel (10, 5) this is (10.5 · 30 + 6 · 40) / 50 = 11.1, and
        // dividing by the length 50 gives position 0.222.
        const double along = ((x + 0.5) * 30 + (y + 1.0) * 40) / 50;
        expectPixel(d.atCI(x, y), blackToClearWhite(along / 50), "diagonal", 1e-5f);
    }
}

TEST(ZVGradientFilter, StickToAngleSnapsToEighthsKeepingTheLength)
{
    // The vector is turned to the nearest multiple of 45 degrees with its length kept, about 100.3
    // here. The switch between neighbours is at 22.5 degrees, so 29.9 degrees goes to the diagonal
    // and 20 degrees goes to straight up.
    const double length30 = std::hypot(50, 87);
    const zvgradient::Vec2 diagonal = zvgradient::discreteAngle({50, 87}, true); // 29.9° clockwise from up
    EXPECT_NEAR(diagonal.x, length30 / std::sqrt(2), 1e-9);
    EXPECT_NEAR(diagonal.y, length30 / std::sqrt(2), 1e-9);
    const zvgradient::Vec2 up = zvgradient::discreteAngle({36, 99}, true); // 20° clockwise from up
    EXPECT_NEAR(up.x, 0, 1e-12);
    EXPECT_NEAR(up.y, std::hypot(36, 99), 1e-9);
    // A vector pointing left must keep its sign and length, with no sideways part beyond rounding.
    const zvgradient::Vec2 left = zvgradient::discreteAngle({-10, 0}, false);
    EXPECT_NEAR(left.x, -10, 1e-9);
    EXPECT_NEAR(left.y, 0, 1e-9);

    // Rendered: the 30-degree line becomes a diagonal one (y offset by 0.5).
    auto snapped = gradient("ZVGradientFilterLinear", kBlackToClearWhite, 0, 0, 50, 87, 0, true);
    const citest::FloatBitmap out = render(*snapped, 60, 60);
    for (auto [x, y] : {std::pair{10, 10}, {30, 5}, {40, 40}}) {
        // Projection onto the unit diagonal. Pixel (10, 10) gives (10.5 + 11) / √2 ≈ 15.2, which
        // over the kept length of about 100.3 is position 0.15.
        const double along = ((x + 0.5) + (y + 1.0)) / std::sqrt(2);
        expectPixel(out.atCI(x, y), blackToClearWhite(along / length30), "snapped", 1e-5f);
    }
}

TEST(ZVGradientFilter, ZeroLengthLines)
{
    for (const QString& name : kNames) {
        auto filter = gradient(name, kRedToBlue, 5, 5, 5, 5);
        const citest::FloatBitmap out = render(*filter, 10, 10);
        // With a radius of 0 the pixels lie beyond the circle and take the end colour, blue. The
        // linear and swept kernels have no direction to measure along and fall back to the start
        // colour, red.
        const Pixel expected = name == "ZVGradientFilterRadius" ? Pixel{0, 0, 1, 1} : Pixel{1, 0, 0, 1};
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                expectPixel(out.atCI(x, y), expected, name.toStdString());
    }
}

TEST(ZVGradientFilter, RadialFromTheStartToTheRadius)
{
    auto filter = gradient("ZVGradientFilterRadius", kBlackToClearWhite, 10, 10, 15, 10);
    const citest::FloatBitmap out = render(*filter, 20, 20);
    // The line's length, 5, is the radius. The centre of pixel (12, 10) is (2.5, 0.5) from the
    // start, a distance of about 2.55, so its position is about 0.51.
    expectPixel(out.atCI(12, 10), blackToClearWhite(std::hypot(2.5, 0.5) / 5), "inside");
    expectPixel(out.atCI(8, 7), blackToClearWhite(std::hypot(1.5, 2.5) / 5), "inside");
    // The end colour is white at zero opacity, which premultiplies to four zeros. Pixel (15, 10)
    // is just outside: its centre is 5.5 to the right of the start.
    for (auto [x, y] : {std::pair{0, 0}, {15, 10}, {10, 16}})
        expectPixel(out.atCI(x, y), {0, 0, 0, 0}, "beyond the radius: the end colour");
}

TEST(ZVGradientFilter, TheAngleSeamLiesOnTheStartToEndRay)
{
    // The ray points straight up, as y grows upwards. The two pixels read next lie 0.5 either side
    // of it and 8.5 above the centre, about 3.4 degrees off, or 0.01 of a turn.
    auto filter = gradient("ZVGradientFilterSwept", kRedToBlue, 10, 10, 10, 20);
    const citest::FloatBitmap out = render(*filter, 20, 20);
    // Just clockwise of the upward ray: position about 0, red; just
    // counter-clockwise: about 1, blue.
    const Pixel right = out.atCI(10, 18);
    const Pixel left = out.atCI(9, 18);
    EXPECT_GT(right[0], 0.97f);
    EXPECT_LT(right[2], 0.03f);
    EXPECT_LT(left[0], 0.03f);
    EXPECT_GT(left[2], 0.97f);
    // A quarter turn clockwise (to the right), half a turn (down).
    EXPECT_NEAR(out.atCI(18, 10)[2], zvgradient::cubic(0.25), 0.03);
    // The pixels sampled are half a pixel off the exact quarter and half turns, hence the wide
    // tolerance.
    EXPECT_NEAR(out.atCI(10, 2)[2], zvgradient::cubic(0.5), 0.03);
}

std::vector<std::uint8_t> renderRGBA8(const ci::Image& image, int width, int height)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    // One context serves the calls in this program run, built on first use. Rows are tightly
    // packed at width · 4 bytes, which matches the size of the vector above.
    static const ci::Context context;
    context.render(image, bytes.data(), std::ptrdiff_t(width) * 4, ci::Rect(0, 0, width, height),
                   ci::PixelFormat::RGBA8);
    return bytes;
}

TEST(ZVGradientFilter, DitheringMovesAChannelByOneStepAtMost)
{
    const std::vector<StopSpec> close{{0.2f, 0.4f, 0.6f, 1, 0}, {0.25f, 0.42f, 0.5f, 1, 1}};
    const std::vector<StopSpec> same{{0.2f, 0.4f, 0.6f, 1, 0}, {0.2f, 0.4f, 0.6f, 1, 1}};
    for (const QString& name : kNames) {
        for (const auto& stops : {close, kRedToBlue}) {
            // Both renders share stops and line, so a difference between them comes from dithering
            // alone.
            const auto plain = renderRGBA8(gradient(name, stops, 3, 4, 41, 27, 0)->outputImage(), 48, 32);
            const auto dithered = renderRGBA8(gradient(name, stops, 3, 4, 41, 27, 1)->outputImage(), 48, 32);
            int moved = 0;
            for (std::size_t i = 0; i < plain.size(); ++i) {
                ASSERT_LE(std::abs(int(plain[i]) - int(dithered[i])), 1) << name.toStdString() << " byte " << i;
                moved += plain[i] != dithered[i];
            }
            // Without this, a dither switch that did nothing would pass the one-step limit above.
            EXPECT_GT(moved, 0) << name.toStdString();
        }
        const auto plain = renderRGBA8(gradient(name, same, 3, 4, 41, 27, 0)->outputImage(), 48, 32);
        const auto dithered = renderRGBA8(gradient(name, same, 3, 4, 41, 27, 1)->outputImage(), 48, 32);
        // Between equal stops there is no gradient to dither, so the bytes must match exactly.
        EXPECT_EQ(plain, dithered) << name.toStdString() << ": stops of one colour";
    }
}

TEST(ZVGradientFilter, ADitheredRenderInTilesEqualsTheWholeRender)
{
    constexpr int kWidth = 30, kHeight = 20;
    for (const QString& name : kNames) {
        const ci::Image image = gradient(name, kRedToBlue, 4, 6, 25, 17, 1)->outputImage();
        const citest::FloatBitmap whole = citest::renderFloats(image, ci::Rect(0, 0, kWidth, kHeight));
        for (int ty = 0; ty < kHeight; ty += 5) {
            for (int tx = 0; tx < kWidth; tx += 7) {
                // The last column of tiles is cut to fit: 30 is not a multiple of 7, so the tile
                // at 28 is 2 pixels wide.
                const int w = std::min(7, kWidth - tx), h = std::min(5, kHeight - ty);
                // Reads from a tile are relative to its own corner, hence the offset by (tx, ty)
                // on the whole render. Exact equality holds only if the noise depends on a pixel's
                // place in the image and not on its place in the tile.
                const citest::FloatBitmap tile = citest::renderFloats(image, ci::Rect(tx, ty, w, h));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(tile.atCI(x, y), whole.atCI(tx + x, ty + y)) << name.toStdString();
            }
        }
    }
}

// Two radial renders, dithered, whose lines differ, are the same pixel for
// pixel outside both varied areas: the end colour's bits.
TEST(ZVGradientFilter, ARadialGradientIsTheEndColourOutsideItsVariedArea)
{
    constexpr int kWidth = 64, kHeight = 48;
    const std::vector<StopSpec> translucent{{1, 0, 0, 1, 0}, {0, 1, 0, 0.5f, 0.4f}, {0, 0, 1, 0.8f, 1}};
    // Neighbouring entries are compared in pairs further down, so each must differ from the next.
    // They include a snapped line and two that start in corners of the render.
    const struct {
        int line[4];
        bool stick;
    } lines[] = {{{20, 20, 31, 27}, false}, {{24, 18, 24, 30}, false}, {{40, 30, 49, 30}, false},
                 {{30, 25, 39, 21}, true},  {{0, 0, 6, 5}, false},    {{63, 47, 57, 40}, false}};
    // The last stop is blue at opacity 0.8, written here premultiplied.
    const Pixel endColour{0, 0, 0.8f, 0.8f};
    std::vector<citest::FloatBitmap> renders;
    std::vector<ci::Rect> areas;
    for (const auto& l : lines) {
        auto filter = gradient("ZVGradientFilterRadius", translucent, l.line[0], l.line[1], l.line[2], l.line[3], 1,
                               l.stick);
        const std::optional<ci::Rect> area = filter->variedArea();
        ASSERT_TRUE(area);
        renders.push_back(render(*filter, kWidth, kHeight));
        areas.push_back(*area);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!platform::containsRect(*area, ci::Rect(x, y, 1, 1)))
                    expectPixel(renders.back().atCI(x, y), endColour, "outside", 0);
    }
    for (std::size_t a = 0; a + 1 < renders.size(); ++a) {
        // A pixel outside both areas has the end colour in both renders, so moving the line can
        // change pixels within this union only.
        const ci::Rect both = ci::uniteRects(areas[a], areas[a + 1]);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!platform::containsRect(both, ci::Rect(x, y, 1, 1)))
                    ASSERT_EQ(renders[a].atCI(x, y), renders[a + 1].atCI(x, y)) << x << ", " << y;
    }
    // A zero-length line varies nowhere and reports a null rectangle. That differs from the empty
    // optional of the linear and swept filters, which name no bounded area.
    EXPECT_TRUE(ci::isNullRect(*gradient("ZVGradientFilterRadius", translucent, 5, 5, 5, 5)->variedArea()));
    EXPECT_FALSE(gradient("ZVGradientFilterLinear", translucent, 5, 5, 9, 5)->variedArea());
    EXPECT_FALSE(gradient("ZVGradientFilterSwept", translucent, 5, 5, 9, 5)->variedArea());
}

TEST(ZVGradientFilter, NoKernelWritesANaNOrAValueOutsideZeroToOne)
{
    const std::vector<StopSpec> five{
        {1, 0, 0, 1, 0}, {0, 1, 0, 0.2f, 0.25f}, {0, 0, 1, 1, 0.5f}, {1, 1, 0, 0.7f, 0.75f}, {0, 1, 1, 1, 1}};
    // Chosen for extremes: zero length, one pixel, thousands of pixels long, and many directions
    // around the start, to exercise divisions by the length and the angle's wrap.
    const std::vector<std::array<int, 4>> lines{
        {8, 8, 8, 8},  {8, 8, 9, 8},   {8, 8, 8, 9},   {8, 8, 7, 7},    {0, 0, 4000, 3},  {8, 8, 15, 3},
        {8, 8, 13, 15}, {8, 8, 3, 15}, {8, 8, 1, 11},  {8, 8, 1, 4},    {8, 8, 4, 1},     {8, 8, 12, 1},
        {8, 8, 15, 6}, {-500, 9, 900, 10}};
    for (const QString& name : kNames) {
        for (const auto& l : lines) {
            for (bool stick : {false, true}) {
                // Dithering is on so that noise added to a channel near 0 or 1 must also stay
                // within the range.
                const citest::FloatBitmap out = render(*gradient(name, five, l[0], l[1], l[2], l[3], 1, stick), 16, 16);
                for (float v : out.pixels) {
                    ASSERT_TRUE(std::isfinite(v)) << name.toStdString() << " line " << l[2] << "," << l[3];
                    ASSERT_GE(v, 0.0f);
                    ASSERT_LE(v, 1.0f);
                }
            }
        }
    }
}

using PixelFunction = void (*)(const ZVGradientParameters&, double, double, float*);
// Kept in the order of kNames, since one `kind` index selects both the filter and its reference
// function.
const PixelFunction kPixelFunctions[] = {zvgradient::linearGradient, zvgradient::radialGradient,
                                         zvgradient::angularGradient};

const std::vector<StopSpec> kFiveStops{
    {1, 0, 0, 1, 0}, {0, 1, 0, 0.2f, 0.25f}, {0, 0, 1, 1, 0.5f}, {1, 1, 0, 0.7f, 0.75f}, {0, 1, 1, 1, 1}};

// An opacity ramp of its own: entries at the given byte positions, each
// entry's left-stop value filled from its position to the next one's.
void setOwnOpacity(ZVGradientFilter& filter, const std::vector<int>& positions, const std::vector<int>& alphas)
{
    const int n = int(positions.size());
    ZVGradientFilter::Bytes distances(std::size_t(n) * 4, 255), opacity(std::size_t(n) * 4, 255);
    ZVGradientFilter::Bytes leftStops(256 * 4, 255);
    for (int i = 0; i < n; ++i) {
        distances[std::size_t(i) * 4 + 1] = std::uint8_t(positions[std::size_t(i)]);
        opacity[std::size_t(i) * 4 + 1] = std::uint8_t(alphas[std::size_t(i)]);
    }
    for (int i = 1; i < n; ++i)
        for (int e = positions[std::size_t(i - 1)]; e <= positions[std::size_t(i)]; ++e)
            leftStops[std::size_t(e) * 4 + 1] = std::uint8_t(i * 255 / n);
    filter.setImageOpacityFromLength(n, opacity);
    filter.setImageOpacityDistancesFromLength(n, distances);
    filter.setImageOpacityLeftStopsFromLength(256, leftStops);
}

// The filter's render of `bounds` against its kind's per-pixel function;
// `tolerance` bounds each channel, and the share of pixels differing at all
// is returned.
double compareWithPerPixel(const ZVGradientFilter& filter, int kind, const ci::Rect& bounds, float tolerance,
                           const std::string& where)
{
    const citest::FloatBitmap rows = citest::renderFloats(filter.outputImage(), bounds);
    const int x0 = int(bounds.origin.x), y0 = int(bounds.origin.y);
    int differing = 0;
    for (int y = 0; y < rows.height; ++y) {
        for (int x = 0; x < rows.width; ++x) {
            float expected[4];
            // The reference takes the pixel's centre in image coordinates, while the bitmap read
            // below is relative to the corner of `bounds`.
            kPixelFunctions[kind](filter.parameters(), x0 + x + 0.5, y0 + y + 0.5, expected);
            const Pixel actual = rows.atCI(x, y);
            bool same = true;
            for (int c = 0; c < 4; ++c) {
                // Counts exact inequality, separately from the tolerance check, so differences too
                // small to fail still enter the returned share.
                same = same && actual[std::size_t(c)] == expected[c];
                if (std::fabs(actual[std::size_t(c)] - expected[c]) > tolerance) {
                    ADD_FAILURE() << where << " at " << x0 + x << "," << y0 + y << " channel " << c << ": "
                                  << actual[std::size_t(c)] << " instead of " << expected[c];
                    // Stops at the first failure to avoid a flood of messages. Returning 1 reports
                    // the worst share, so a caller that limits the share fails too.
                    return 1;
                }
            }
            differing += !same;
        }
    }
    return double(differing) / (rows.width * rows.height);
}

TEST(ZVGradientFilter, RowsMatchThePerPixelFunctions)
{
    // Zero length, one pixel, long, every octant and the axes, from near and
    // far outside the render.
    const std::vector<std::array<int, 4>> lines{
        {8, 8, 8, 8},    {8, 8, 9, 8},    {8, 8, 8, 9},   {8, 8, 7, 7},    {0, 0, 4000, 3}, {-500, 9, 900, 10},
        {8, 8, 15, 3},   {8, 8, 13, 15},  {8, 8, 3, 15},  {8, 8, 1, 11},   {8, 8, 1, 4},    {8, 8, 4, 1},
        {8, 8, 12, 1},   {8, 8, 15, 6},   {8, 8, 14, 14}, {8, 8, 20, 8},   {8, 8, 8, -5},   {8, 8, -4, 8},
        {30, -7, -9, 22},
        // Pixel centres on the angle's seam: P − S a power of two times E − S.
        {8, 8, 9, 10},   {8, 8, 4, 16},   {8, 8, 7, 4}};
    enum Opacity { SameSegments, OwnSegments, SamePositionsOtherWidth };
    // Exactly the per-pixel values undithered, but for the angle kernel whose
    // vector arctangent may differ in the last bit from the C library's; a
    // dithered channel may differ where the noise's sine does, by one step.
    const float kAngleTolerance = 1e-6f, kDitherTolerance = 1 / 255.0f + 1e-6f;
    // Every SIMD target compiled in and supported here, those without a
    // fused multiply-add too.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        // Restricts dispatch to a single instruction set, so the same comparisons run once per
        // target and not just on the best one for this machine.
        hwy::SetSupportedTargetsForTest(target);
        for (int kind = 0; kind < 3; ++kind) {
            const std::string name = std::string(hwy::TargetName(target)) + " " + kNames[kind].toStdString();
            for (const auto& l : lines) {
                for (bool stick : {false, true}) {
                    for (char dither : {0, 1}) {
                        for (Opacity opacity : {SameSegments, OwnSegments, SamePositionsOtherWidth}) {
                            auto filter = gradient(kNames[kind], kFiveStops, l[0], l[1], l[2], l[3], dither, stick);
                            if (opacity == OwnSegments)
                                setOwnOpacity(*filter, {0, 100, 180, 200, 255}, {255, 40, 200, 0, 255});
                            else if (opacity == SamePositionsOtherWidth)
                                filter->setImageOpacityFromLength(3, {255, 30, 0, 0, 255, 255, 0, 0, 255, 90, 0, 0});
                            // Confirms that each case reaches the path it is meant for. Replacing
                            // the opacity values with a table of three entries leaves their
                            // positions alone, so the flag stays true although the widths now
                            // differ.
                            ASSERT_EQ(filter->parameters().opacitySegmentsAreColors, opacity != OwnSegments);
                            const float tolerance = dither ? kDitherTolerance : kind == 2 ? kAngleTolerance : 0.0f;
                            const std::string where = name + " line " + std::to_string(l[0]) + ","
                                + std::to_string(l[1]) + " → " + std::to_string(l[2]) + "," + std::to_string(l[3])
                                + (stick ? " snapped" : "") + (dither ? " dithered" : "") + " opacity "
                                + std::to_string(opacity);
                            // The area starts at negative coordinates and is 27 pixels wide, which
                            // is no multiple of a power-of-two vector width above 1, so leftover
                            // pixels at the end of a row are compared too.
                            compareWithPerPixel(*filter, kind, ci::Rect(-3, -2, 27, 21), tolerance, where);
                        }
                    }
                }
            }
        }
    }
    // Passing 0 lifts the restriction, so later tests in the same process again use the targets
    // that the processor supports.
    hwy::SetSupportedTargetsForTest(0);
}

TEST(ZVGradientFilter, RowsDitherAsThePerPixelFunctionsFarFromTheOrigin)
{
    // The noise's sine is a vector one up to its range and the C library's
    // beyond; either way the rows' noise is the per-pixel function's but
    // for a rare last-bit difference.
    const double kRarely = 0.01;
    for (int kind = 0; kind < 3; ++kind) {
        // The line is 500,000,000 long, so both distant areas lie well within its length.
        auto filter = gradient(kNames[kind], kRedToBlue, 0, 0, 400000000, 300000000, 1);
        for (const ci::Rect& bounds : {ci::Rect(300000, 200000, 61, 5), ci::Rect(100000000, 50000000, 61, 5)}) {
            const std::string where = kNames[kind].toStdString() + " at " + std::to_string(int(bounds.origin.x));
            EXPECT_LE(compareWithPerPixel(*filter, kind, bounds, 1 / 255.0f + 1e-6f, where), kRarely) << where;
        }
    }
}

} // namespace

}  // namespace ZVGradientFilterTest
