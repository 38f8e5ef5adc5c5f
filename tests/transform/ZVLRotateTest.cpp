// The Lanczos rotation: its table, its quarter turns and shears, their
// domains and regions of interest, and the direction and quality of a turn.

#include "../ci/EngineTestSupport.h"

#include "transform/ZVLanczosTable.h"
#include "transform/ZVTransformFilters.h"
#include "transform/ZV_CIF_LRotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ZVLRotateTest {

namespace {

using citest::Pixel;

ci::Image rotated(const ci::Image& image, double degrees)
{
    // The filter is looked up by name in the next line, so it has to be registered first,
    // whichever test runs first.
    registerTransformFilters();
    return ci::Filter::filterWithName("ZV_CIF_LRotate", {{"inputImage", image}, {"inputAngle", degrees}})->outputImage();
}

// A smooth opaque picture.
ci::Image smooth(int width, int height)
{
    // Colours stay between 0.2 and 0.8 and change slowly from pixel to pixel, so neither clipping
    // nor sharp edges add to the error of a resampling.
    return citest::makeImage(width, height, [](int x, int y) -> Pixel {
        const float u = float(x) / 40, v = float(y) / 40;
        return {0.5f + 0.3f * std::sin(u * 2.1f + v), 0.5f + 0.3f * std::cos(v * 1.7f - u), 0.4f + 0.2f * std::sin(u + v), 1};
    });
}

// The domain the rotation's passes declare, worked out from the turn and the residual.
ci::Rect expectedDomain(const ci::Rect& extent, const ci::AffineTransform& quarter, double residual)
{
    ci::Rect d = quarter.apply(extent);
    // A turn by a is made of three shears: x by -tan(a / 2), y by sin(a), then x by -tan(a / 2)
    // again.
    const double t = std::tan(residual / 2), s = std::sin(residual);
    // Bounding box of the four sheared corners. Each call passes zero for X or Y, so only one axis
    // moves at a time.
    const auto shearedBox = [](const ci::Rect& r, double X, double Y) {
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const double x : {r.origin.x, r.origin.x + r.size.width})
            for (const double y : {r.origin.y, r.origin.y + r.size.height}) {
                x0 = std::min(x0, x + X * y), x1 = std::max(x1, x + X * y);
                y0 = std::min(y0, y + Y * x), y1 = std::max(y1, y + Y * x);
            }
        return ci::Rect(x0, y0, x1 - x0, y1 - y0);
    };
    // Each pass adds 4 pixels at both ends of its own axis, the reach of the radius 4 filter. The
    // next shear acts on the widened box, so the widening can't be left to the end.
    d = ci::outsetRect(shearedBox(d, -t, 0), 4, 0);
    d = ci::outsetRect(shearedBox(d, 0, s), 0, 4);
    return ci::outsetRect(shearedBox(d, -t, 0), 4, 0);
}

void expectRectNear(const ci::Rect& a, const ci::Rect& b, const char* what)
{
    // The residual angle is formed in single precision.
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-4) << what;
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-4) << what;
    EXPECT_NEAR(a.size.width, b.size.width, 1e-4) << what;
    EXPECT_NEAR(a.size.height, b.size.height, 1e-4) << what;
}

} // namespace

TEST(LanczosTable, HoldsNormalisedRadius4LanczosWeights)
{
    // At phase 0 the sample falls almost midway between taps 3 and 4, which share the weight. The
    // tolerance is half a unit of the fourth decimal printed here.
    const float phase0[8] = {-0.0127f, 0.0598f, -0.1662f, 0.6201f, 0.6176f, -0.1658f, 0.0597f, -0.0126f};
    const std::array<float, 8> w0 = zvlanczos::phaseWeights(0);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(w0[std::size_t(k)], phase0[k], 0.00005) << "tap " << k;
    // The two phases in the middle of the table lie on either side of tap 3's centre, so that tap
    // carries nearly everything and the picture passes through almost unchanged.
    for (const int centre : {255, 256}) {
        const std::array<float, 8> w = zvlanczos::phaseWeights(centre);
        EXPECT_NEAR(w[3], 1.0f, 0.00005) << centre;
        for (int k = 0; k < 8; ++k)
            if (k != 3)
                EXPECT_LT(std::abs(w[std::size_t(k)]), 0.005f) << centre << " tap " << k;
    }
    for (int p = 0; p < zvlanczos::phaseCount; ++p) {
        const std::array<float, 8> w = zvlanczos::phaseWeights(p);
        float sum = 0;
        for (const float v : w)
            sum += v;
        // Weights that sum to 1 leave a flat colour as it is. ASSERT stops at the first bad phase
        // instead of reporting up to 512.
        ASSERT_NEAR(sum, 1.0f, 1e-6) << p;
        ASSERT_LE(w[7], 0.0f) << p;
    }
}

TEST(LanczosTable, StoresTaps0To3InTheFirstRowAnd4To7InTheSecond)
{
    const auto& data = zvlanczos::tableData();
    // 512 phases of 8 weights at 2 bytes each.
    ASSERT_EQ(sizeof(data), 8192u);
    for (const int p : {0, 1, 200, 511}) {
        const std::array<float, 8> w = zvlanczos::phaseWeights(p);
        for (int k = 0; k < 8; ++k) {
            // Maps -1 ... 1 to 0 ... 65535, since negative weights can't be stored unsigned. The
            // cast truncates: a weight of 0 becomes 32767, not 32768.
            const auto encoded = std::uint16_t((w[std::size_t(k)] / 2 + 0.5f) * 65535.0f);
            // Row k / 4, 2048 values a row, four channels a column.
            EXPECT_EQ(data[std::size_t((k / 4) * 2048 + p * 4 + k % 4)], encoded) << p << " tap " << k;
        }
    }
    // The image over those bytes: 512 × 2, its first row on top (y 1 to 2).
    const ci::Image table = ZV_CIF_LRotate::lanczosTable();
    EXPECT_EQ(table.extent(), ci::Rect(0, 0, 512, 2));
    const citest::FloatBitmap pixels = citest::renderFloats(table, ci::Rect(0, 0, 512, 2));
    for (int c = 0; c < 4; ++c) {
        // The image hands back the encoded values, so whoever samples it must still undo the
        // halving and the offset.
        EXPECT_NEAR(pixels.atCI(7, 1)[std::size_t(c)], data[std::size_t(7 * 4 + c)] / 65535.0f, 1e-6);
        EXPECT_NEAR(pixels.atCI(7, 0)[std::size_t(c)], data[std::size_t(2048 + 7 * 4 + c)] / 65535.0f, 1e-6);
    }
}

TEST(LRotate, TurnsByQuarterTurnsExactlyAndShearsTheResidual)
{
    const ci::Image image = smooth(30, 20);
    const ci::Rect extent = image.extent();
    // plus90 maps (x, y) to (-y, x), counter-clockwise about the origin: the 30 by 20 extent comes
    // to lie at x -20 to 0 and y 0 to 30.
    const ci::AffineTransform plus90{0, 1, -1, 0, 0, 0}, minus90{0, -1, 1, 0, 0, 0};
    const double q = std::numbers::pi / 4;
    const struct {
        const char* what;
        double degrees;
        ci::AffineTransform quarter;
        // At exactly 45 degrees either way the nearest quarter turn is the one away from zero,
        // leaving a residual of the opposite sign. 100 splits into 90 and 10, and a tiny angle
        // counts as no turn.
        double residual; // radians; 0: no shear at all
    } cases[] = {
        {"45: a quarter turn, then −45", 45, plus90, -q},
        {"−45: a quarter turn back, then +45", -45, minus90, q},
        {"100: a quarter turn and 10", 100, plus90, 10 * std::numbers::pi / 180},
        {"90 exactly", 90, plus90, 0},
        {"−270", -270, plus90, 0},
        {"0.00005", 0.00005, ci::AffineTransform::identity(), 0},
    };
    for (const auto& c : cases) {
        const ci::Image out = rotated(image, c.degrees);
        if (c.residual == 0) {
            EXPECT_EQ(out.extent(), c.quarter.apply(extent)) << c.what;
            // Nearest sampling only moves pixels, so the result must match without any tolerance;
            // a shear pass would blur it.
            const ci::Image expected = image.imageByApplyingTransform(c.quarter, ci::Sampling::Nearest);
            EXPECT_EQ(citest::largestDifference(citest::renderFloats(out, out.extent()),
                                                citest::renderFloats(expected, out.extent())),
                      0.0f)
                << c.what;
        } else {
            expectRectNear(out.extent(), expectedDomain(extent, c.quarter, c.residual), c.what);
        }
    }
    EXPECT_TRUE(rotated(ci::Image(), 30).isNull());
    // An angle that is not a number yields an image with a null extent rather than a failure.
    EXPECT_TRUE(ci::isNullRect(rotated(image, std::nan("")).extent()));
}

TEST(LRotate, TurnsABrightPixelCounterClockwiseAboutTheOrigin)
{
    for (const double degrees : {30.0, -20.0, 135.0}) {
        const ci::Image dot = citest::makeImage(40, 40, [](int x, int y) -> Pixel {
            return x == 30 && y == 12 ? Pixel{1, 1, 1, 1} : Pixel{0, 0, 0, 0};
        });
        const ci::Image out = rotated(dot, degrees);
        // The dot is about 33 from the origin, so it stays within 60 of it at any angle.
        const ci::Rect bounds = ci::Rect(-60, -60, 120, 120);
        const citest::FloatBitmap r = citest::renderFloats(out, bounds);
        int bestX = 0, bestY = 0;
        float best = -1;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (r.atCI(x, y)[3] > best)
                    best = r.atCI(x, y)[3], bestX = x, bestY = y;
        const double a = degrees * std::numbers::pi / 180;
        // Where the centre (30.5, 12.5) of the dot should land; at 30 degrees that is about (20.2,
        // 26.1).
        const double ex = 30.5 * std::cos(a) - 12.5 * std::sin(a), ey = 30.5 * std::sin(a) + 12.5 * std::cos(a);
        // Bitmap index 0 stands for -60, and the half moves from the pixel's corner to its centre.
        EXPECT_NEAR(bestX - 60 + 0.5, ex, 1.0) << degrees;
        EXPECT_NEAR(bestY - 60 + 0.5, ey, 1.0) << degrees;
    }
}

TEST(LRotate, ThirtyDegreesAndBackGivesTheImageBack)
{
    const ci::Image image = smooth(120, 100);
    const ci::Image back = rotated(rotated(image, 30), -30);
    // Stays 20 pixels from the picture's edges, where blending with the transparent outside would
    // count as error.
    const ci::Rect inner(20, 20, 80, 60);
    const citest::FloatBitmap a = citest::renderFloats(image, inner), b = citest::renderFloats(back, inner);
    double squares = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        squares += double(a.pixels[i] - b.pixels[i]) * (a.pixels[i] - b.pixels[i]);
    // Root mean square over the four channels, less than two steps of an 8-bit value.
    EXPECT_LT(std::sqrt(squares / double(a.pixels.size())), 2.0 / 255);
}

TEST(LRotate, AShearPassIsFourPixelsWiderAndReadsOnlyItsRegionOfInterest)
{
    const ci::Image image = smooth(50, 40);
    const struct {
        // The shear maps a result pixel back to its source, so the picture moves the other way:
        // with 0.25, x runs from 0 - 0.25 * 40 = -10 to 50 before widening.
        ci::Vector direction, shear;
        ci::Rect domain; // the extent sheared forward and widened along the axis
    } cases[] = {
        {ci::Vector(1, 0), ci::Vector(0.25, 0), ci::Rect(-10 - 4, 0, 60 + 8, 40)},  // x' = x − 0.25 y
        {ci::Vector(0, 1), ci::Vector(0, -0.5), ci::Rect(0, -4, 50, 65 + 8)},      // y' = y + 0.5 x
    };
    for (const auto& c : cases) {
        const ci::Image pass = ZV_CIF_LRotate::shearPass(image, c.direction, c.shear);
        expectRectNear(pass.extent(), c.domain, "domain");
        // A part of the pass from the input cut to what the region of interest names.
        const ci::Rect part(12, 9, 17, 13);
        // In the first case the part's sources span x 14.25 to 34.5 before widening, well inside
        // the picture, so the crop really removes pixels.
        const ci::Rect roi = ZV_CIF_LRotate::regionOf(0, part, c.shear);
        const ci::Image fromCut = ZV_CIF_LRotate::shearPass(image.imageByCroppingToRect(roi), c.direction, c.shear);
        // A region that was too small would read transparent pixels in place of picture, and the
        // difference would no longer be zero.
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(pass, part), citest::renderFloats(fromCut, part)), 0.0f);
        // Input 1 is the weight table, needed whole whatever part is drawn.
        EXPECT_EQ(ZV_CIF_LRotate::regionOf(1, part, c.shear), ci::Rect(0, 0, 512, 2));
    }
    // Sources run from x 0 to 10 + 0.5 * 10 = 15; with 4 added at each end that is -4 to 19, a
    // width of 23.
    EXPECT_EQ(ZV_CIF_LRotate::regionOf(0, ci::Rect(0, 0, 10, 10), ci::Vector(0.5, 0)), ci::Rect(-4, 0, 23, 10));
}

}  // namespace ZVLRotateTest
