/*
 * Checks which source pixels a transformed image shows, and with what weights, under nearest and
 * linear sampling. The picture is built in memory, transformed and drawn to floats by
 * renderFloats, then compared either with values worked out by hand or with the untransformed
 * source drawn the same way. The arithmetic rests on one rule: pixel i has its centre at i + 0.5,
 * and an output pixel takes the source at its own centre carried back through the inverse
 * transform. The last test leaves images aside and compares the rounding helper floorForSampling
 * with std::floor. The tests share no state, and their noise comes from fixed seeds, so they can
 * run in any order.
 */
#include "EngineTestSupport.h"

#include "ci/Image.h"
#include "ci/Sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace SamplingTest {

using namespace ci;
using citest::Pixel;

namespace {

// Random pixels with premultiplied colour: alpha is drawn first and scales the three colours, so
// none exceeds it. Neighbours are unrelated, so a read that is off by one pixel shows up.
ci::Image noiseImage(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    return citest::makeImage(width, height, [&](int, int) -> Pixel {
        const float a = unit(random);
        return {unit(random) * a, unit(random) * a, unit(random) * a, a};
    });
}

} // namespace

TEST(CISampling, NearestGivesExactCopiesAtWholePixelOffsets)
{
    const Image source = noiseImage(37, 23, 1);
    const citest::FloatBitmap original = citest::renderFloats(source, {0, 0, 37, 23});
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{0, 0}, {5, -3}, {-40, 17}, {300, 300}}) {
        // Linear must be exact here too: a whole-pixel move carries centres onto centres, so the
        // neighbours get weight 0.
        for (Sampling sampling : {Sampling::Nearest, Sampling::Linear}) {
            const Image moved = source.imageByApplyingTransform(AffineTransform::translation(dx, dy), sampling);
            EXPECT_EQ(moved.extent(), Rect(dx, dy, 37, 23));
            // The drawn rectangle moves with the image, so both bitmaps line up index by index, at
            // negative offsets as well.
            const citest::FloatBitmap out = citest::renderFloats(moved, {double(dx), double(dy), 37, 23});
            EXPECT_EQ(out.pixels, original.pixels) << dx << "," << dy;
        }
    }
}

TEST(CISampling, NearestAtFractionalOffsetsStillCopiesPixels)
{
    const Image source = noiseImage(16, 8, 2);
    const citest::FloatBitmap original = citest::renderFloats(source, {0, 0, 16, 8});
    // A move of 0.25 keeps every destination centre over the same source pixel.
    const Image moved = source.imageByApplyingTransform(AffineTransform::translation(0.25, 0.25), Sampling::Nearest);
    // Centre x + 0.5 goes back to x + 0.25, still inside source pixel x, so even the first column,
    // only partly covered by the moved extent, is a full copy.
    const citest::FloatBitmap out = citest::renderFloats(moved, {0, 0, 16, 8});
    EXPECT_EQ(out.pixels, original.pixels);
}

TEST(CISampling, HalfPixelTranslationAveragesNeighbours)
{
    // One row: 0, 1, 0, 1 opaque grey values.
    const Image row = citest::makeImage(4, 1, [](int x, int) -> Pixel {
        const float v = float(x % 2);
        return {v, v, v, 1};
    });
    // Centre x + 0.5 goes back to x, the border between source pixels x - 1 and x, so both weigh
    // one half.
    const Image moved = row.imageByApplyingTransform(AffineTransform::translation(0.5, 0));
    EXPECT_EQ(moved.extent(), Rect(0.5, 0, 4, 1));
    // Four pixels starting at 0.5 touch five output pixels, hence the width of 5.
    const citest::FloatBitmap out = citest::renderFloats(moved, {0, 0, 5, 1});
    // Pixel 0 is half the first source pixel over transparency; the last half the fourth.
    const std::vector<Pixel> expected = {
        {0, 0, 0, 0.5f}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
    for (int x = 0; x < 5; ++x) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(out.at(x, 0)[size_t(c)], expected[size_t(x)][size_t(c)], 1e-6) << x;
    }
}

TEST(CISampling, QuarterPixelTranslationInterpolatesLinearly)
{
    const Image ramp = citest::makeImage(8, 8, [](int x, int y) -> Pixel {
        const float v = float(x) / 10 + float(y) / 100;
        return {v, v, v, 1};
    });
    const Image moved = ramp.imageByApplyingTransform(AffineTransform::translation(0.25, -0.75));
    const citest::FloatBitmap out = citest::renderFloats(moved, {0, 0, 8, 8});
    // Inside, a linear ramp sampled anywhere gives the ramp at the source point.
    for (int y = 1; y < 6; ++y) {
        // The ranges keep both neighbours inside the source. Column 0 would sit at -0.25 and mix
        // in transparency.
        for (int x = 1; x < 7; ++x) {
            // In pixel indices the source point is (x - 0.25, y + 0.75). Pixel (1, 1) thus expects
            // 0.075 + 0.0175 = 0.0925.
            const double expected = (x - 0.25) / 10 + (y + 0.75) / 100;
            EXPECT_NEAR(out.atCI(x, y)[0], expected, 1e-5) << x << "," << y;
        }
    }
}

TEST(CISampling, QuarterTurnWithNearestIsAnExactPermutation)
{
    const Image source = noiseImage(5, 3, 3);
    const citest::FloatBitmap original = citest::renderFloats(source, {0, 0, 5, 3});
    // Rotate by 90° about the origin: (x, y) -> (−y, x); the extent becomes (−3, 0, 3, 5).
    const AffineTransform quarter{0, 1, -1, 0, 0, 0};
    const Image turned = source.imageByApplyingTransform(quarter, Sampling::Nearest);
    EXPECT_EQ(turned.extent(), Rect(-3, 0, 3, 5));
    const citest::FloatBitmap out = citest::renderFloats(turned, {-3, 0, 3, 5});
    for (int y = 0; y < 5; ++y) {
        for (int x = -3; x < 0; ++x) {
            // Destination pixel centre (x + 0.5, y + 0.5) comes from source (y + 0.5, −x − 0.5).
            EXPECT_EQ(out.atCI(x + 3, y), original.atCI(y, -x - 1)) << x << "," << y;
        }
    }
}

TEST(CISampling, DownscaleByTwoAveragesBlocksOfFour)
{
    // A 2 × 2 checker of 0 and 1 scaled by 0.5 samples between all four centres.
    const Image checker = citest::makeImage(4, 4, [](int x, int y) -> Pixel {
        const float v = float((x + y) % 2);
        return {v, v, v, 1};
    });
    const Image small = checker.imageByApplyingTransform(AffineTransform::scale(0.5, 0.5));
    EXPECT_EQ(small.extent(), Rect(0, 0, 2, 2));
    // The centre of output pixel (0, 0) goes back to (1, 1), the corner shared by four source
    // pixels: (0 + 1 + 1 + 0) / 4 = 0.5. Nearest sampling would give 0 or 1 instead.
    const citest::FloatBitmap out = citest::renderFloats(small, {0, 0, 2, 2});
    EXPECT_NEAR(out.atCI(0, 0)[0], 0.5, 1e-6);
    EXPECT_NEAR(out.atCI(1, 1)[0], 0.5, 1e-6);
}

TEST(CISampling, ATurnedAndScaledImageIsTheBilinearSampleOfItsSourceEverywhere)
{
    // Larger than a tile each way, turned by 30° or −65° and scaled: every
    // output pixel is the bilinear sample of the source at its centre seen
    // back in the source, transparent beyond the source's edges.
    const int width = 300, height = 170;
    const Image source = noiseImage(width, height, 4);
    const citest::FloatBitmap original = citest::renderFloats(source, {0, 0, double(width), double(height)});
    // Zero outside the source stands for transparency, so samples near an edge fade out, and the
    // corners of the bounding box that the turned picture leaves empty are compared as well.
    const auto read = [&](int x, int y, int c) {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : original.atCI(x, y)[std::size_t(c)];
    };
    for (const double degrees : {30.0, -65.0}) {
        const AffineTransform transform =
            AffineTransform::scale(1.3, 0.9).rotatedBy(degrees * M_PI / 180).translatedBy(40.25, -10.5);
        const Image turned = source.imageByApplyingTransform(transform, Sampling::Linear);
        const Rect bounds = transform.apply(Rect(0, 0, width, height));
        const PixelRect area = pixelsTouchedBy(bounds);
        const citest::FloatBitmap out = citest::renderFloats(turned, area.toRect());
        const AffineTransform inverse = transform.inverted();
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x) {
                const Point p = inverse.apply(Point{area.x + x + 0.5, area.y + y + 0.5});
                // Taking off the half turns a position into pixel indices. The floor matters left
                // of the first centre: p.x = 0.2 gives fx = -0.3, ix = -1 and wx = 0.7, which is
                // 70% of column 0 over transparency, where truncation would give a negative
                // weight.
                const double fx = p.x - 0.5, fy = p.y - 0.5;
                const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
                const float wx = float(fx - ix), wy = float(fy - iy);
                for (int c = 0; c < 4; ++c) {
                    const float bottom = read(ix, iy, c) + (read(ix + 1, iy, c) - read(ix, iy, c)) * wx;
                    const float top = read(ix, iy + 1, c) + (read(ix + 1, iy + 1, c) - read(ix, iy + 1, c)) * wx;
                    ASSERT_NEAR(out.atCI(x, y)[std::size_t(c)], bottom + (top - bottom) * wy, 1e-4f)
                        << degrees << "° at " << x << ", " << y;
                }
            }
    }
}

TEST(CISampling, TheSamplersFloorIsStdFloorEverywhere)
{
    // Covers both zeros, tiny negatives that must go to -1, values around plus and minus 2^30,
    // values too large for a 32-bit integer, and the doubles next to a whole number.
    for (const double v : {0.0, -0.0, 0.25, -0.25, 1.0, -1.0, 2.5, -2.5, 1e-300, -1e-300, 1073741823.5, -1073741824.5,
                           1073741824.0, -1073741825.0, 1e12 + 0.5, -1e12 - 0.5, std::nextafter(3.0, 0.0),
                           std::nextafter(-3.0, 0.0), double(INFINITY), -double(INFINITY)}) {
        EXPECT_EQ(ci::floorForSampling(v), std::floor(v)) << v;
    }
    // NaN compares unequal even to itself, so it needs its own check.
    EXPECT_TRUE(std::isnan(ci::floorForSampling(std::nan(""))));
}

}  // namespace SamplingTest
