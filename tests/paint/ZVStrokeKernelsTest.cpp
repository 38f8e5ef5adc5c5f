// The stroke kernels on hand-worked neighbourhoods, and the banded run of
// passes against the one-kernel-per-pass reference.

// oneTBB first: Qt's keyword macros (emit) clash with its headers.
#include <tbb/task_arena.h>

#include "paint/ZVStrokeKernels.h"

#include "../ci/ByteRenderCheck.h"
#include "../ci/EngineTestSupport.h"
#include "ci/ImageAccumulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ZVStrokeKernelsTest {

using namespace ZVStrokeKernels;
using citest::Pixel;

namespace {

constexpr float minusInf = negativeInfinity;

// A 3 x 3 neighbourhood of alphas (rows top first) with red `centreRed` at the centre.
ci::Image neighbourhood(const std::array<std::array<float, 3>, 3>& alphaRowsTopFirst, float centreRed = 0)
{
    return citest::makeImage(3, 3, [&](int x, int y) {
        return Pixel{x == 1 && y == 1 ? centreRed : 0.0f, 0, 0, alphaRowsTopFirst[std::size_t(2 - y)][std::size_t(x)]};
    });
}

Pixel centreOf(const ci::Image& image)
{
    return citest::renderFloats(image, ci::Rect(1, 1, 1, 1)).at(0, 0);
}

} // namespace

TEST(ZVStrokeKernels, SpreadRulesThroughEveryBranch)
{
    struct Case {
        const char* what;
        float (*rule)(float, float, float);
        float v, edges, corners, expected;
    };
    const Case cases[] = {
        // first: inside grows by one, or an edge neighbour less k210 does
        {"first v > 0, own value", firstSpread, 0.5f, 1.0f, 1.0f, 1.5f},
        {"first v > 0, edge - k210", firstSpread, 0.1f, 1.0f, 0.0f, 1.0f - k210 + 1.0f},
        {"first v <= 0, edge", firstSpread, minusInf, 1.0f, 1.0f, 1.0f},
        {"first v <= 0, corner - k105", firstSpread, minusInf, minusInf, 1.0f, 1.0f - k105},
        // even
        {"even v > 0", evenSpread, 2.0f, 9.0f, 9.0f, 3.0f},
        {"even -1 < v <= 0, v + 1", evenSpread, -0.2f, -5.0f, -5.0f, 0.8f},
        {"even -1 < v <= 0, corner - k105", evenSpread, -0.9f, -5.0f, 1.0f, 1.0f - k105},
        {"even -1 < v <= 0, edge", evenSpread, -0.5f, 0.9f, 1.0f, 0.9f},
        {"even v <= -1, edge", evenSpread, minusInf, 1.0f, 1.0f, 1.0f},
        {"even v <= -1, corner less k60", evenSpread, minusInf, minusInf + 0.0f, 1.0f, 1.0f - k105},
        {"even v <= -1, corner less the gap", evenSpread, minusInf, 0.5f, 0.5f + k45 + 0.3f, 0.5f + k45 + 0.3f - 0.3f},
        {"even v <= -1, gap below k60", evenSpread, minusInf, 0.5f, 0.8f, 0.8f - k60},
        // uneven
        {"uneven v > 0", unevenSpread, 0.25f, 9.0f, 9.0f, 1.25f},
        {"uneven -1 < v <= 0, v + 1", unevenSpread, 0.0f, -3.0f, -3.0f, 1.0f},
        {"uneven -1 < v <= 0, edge", unevenSpread, -0.5f, 0.7f, 0.0f, 0.7f},
        {"uneven -1 < v <= 0, corner - k105", unevenSpread, -0.9f, -3.0f, 1.0f, 1.0f - k105},
        {"uneven v <= -1, edge", unevenSpread, minusInf, 1.0f, 1.0f, 1.0f},
        {"uneven v <= -1, corner - k105", unevenSpread, minusInf, minusInf, 2.0f, 2.0f - k105},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.rule(c.v, c.edges, c.corners), c.expected) << c.what;
    EXPECT_FLOAT_EQ(firstCorrection(0.1f, 1.0f), 1.0f - k210 - 0.1f);
    EXPECT_EQ(firstCorrection(0.5f, 1.0f), 0.0f);
    EXPECT_EQ(firstCorrection(minusInf, 1.0f), 0.0f);
}

TEST(ZVStrokeKernels, PassesOnThreeByThreeNeighbourhoods)
{
    const ci::Rect all(0, 0, 3, 3);
    struct Case {
        const char* what;
        int pass;
        std::array<std::array<float, 3>, 3> alphas;
        float red;
        float alpha, correction;
    };
    const Case cases[] = {
        {"first, edge neighbour", 1, {{{minusInf, 1, minusInf}, {minusInf, minusInf, minusInf}, {minusInf, minusInf, minusInf}}}, 0, 1, 0},
        {"first, corner only", 1, {{{1, minusInf, minusInf}, {minusInf, minusInf, minusInf}, {minusInf, minusInf, minusInf}}}, 0, 1 - k105, 0},
        {"first, faint centre beside an opaque one", 1, {{{minusInf, minusInf, minusInf}, {1, 0.1f, minusInf}, {minusInf, minusInf, minusInf}}}, 0, 1 - k210 + 1, 1 - k210 - 0.1f},
        {"even, gap clamped to k105", 2, {{{2, minusInf, minusInf}, {minusInf, minusInf, minusInf}, {minusInf, minusInf, minusInf}}}, 0.25f, 2 - k105, 0.25f},
        {"even, gap between k60 and k105", 2, {{{1.5f, 1.0f, minusInf}, {minusInf, minusInf, minusInf}, {minusInf, minusInf, minusInf}}}, 0.25f, 1.5f - (1.5f - 1.0f - k45), 0.25f},
        {"even, -1 < v: corner beats v + 1", 2, {{{1.5f, minusInf, minusInf}, {minusInf, -0.8f, minusInf}, {minusInf, minusInf, minusInf}}}, 0, 1.5f - k105, 0},
        {"uneven, corner less k105", 3, {{{minusInf, minusInf, 3}, {minusInf, minusInf, minusInf}, {minusInf, minusInf, minusInf}}}, 0.5f, 3 - k105, 0.5f},
        {"uneven, v > 0", 3, {{{9, 9, 9}, {9, 0.5f, 9}, {9, 9, 9}}}, 0.5f, 1.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const ci::Image start = neighbourhood(c.alphas, c.red);
        for (const auto& run : {iterations(c.pass, c.pass, start, all), iterationsPassByPass(c.pass, c.pass, start, all)}) {
            const Pixel p = centreOf(run);
            EXPECT_FLOAT_EQ(p[3], c.alpha) << c.what;
            EXPECT_FLOAT_EQ(p[0], c.correction) << c.what;
            EXPECT_EQ(p[1], 0.0f) << c.what;
            EXPECT_EQ(p[2], 0.0f) << c.what;
        }
    }
}

TEST(ZVStrokeKernels, PerPixelKernels)
{
    const ci::Rect one(0, 0, 1, 1);
    auto pixel = [](Pixel p) { return citest::solidImage(1, 1, p); };
    auto at = [](const ci::Image& image) { return citest::renderFloats(image, ci::Rect(0, 0, 1, 1)).at(0, 0); };

    EXPECT_EQ(at(preparation(pixel({0.3f, 0.2f, 0.1f, 0.4f}), one)), (Pixel{0, 0, 0, 0.4f}));
    EXPECT_EQ(at(preparation(pixel({0, 0, 0, 0}), one)), (Pixel{0, 0, 0, minusInf}));
    EXPECT_EQ(at(reverseIterations(pixel({0.2f, 0, 0, 7}), 2.5, one)), (Pixel{0.2f, 0, 0, 4.5f}));
    EXPECT_EQ(at(inverseAlpha(pixel({0, 0, 0, 0.25f}), one)), (Pixel{0, 0, 0, 0.75f}));
    EXPECT_EQ(at(clampAlpha(pixel({0.25f, 0, 0, 1.0f}), one)), (Pixel{0, 0, 0, 0.75f}));
    EXPECT_EQ(at(clampAlpha(pixel({0.25f, 0, 0, 40.0f}), one))[3], 1.0f);
    EXPECT_EQ(at(clampAlpha(pixel({0, 0, 0, minusInf}), one))[3], 0.0f);
    EXPECT_EQ(at(cutHalfAlpha(pixel({0, 0, 0, 3}), one)), (Pixel{0, 0, 0, 2.5f}));
    EXPECT_EQ(at(substractAlpha(pixel({0, 0, 0, 1}), pixel({0, 0, 0, 0.25f}), one)), (Pixel{0, 0, 0, 0.75f}));
    EXPECT_EQ(at(substractAlpha(pixel({0, 0, 0, 0.5f}), pixel({0, 0, 0, 1}), one))[3], 0.0f);
    EXPECT_EQ(at(colorize(pixel({0.4f, 0, 0, 0.5f}), ci::Color(1, 0.5, 0.25, 0.1), one)),
              (Pixel{0.5f, 0.25f, 0.125f, 0.5f}));

    // Merge: outside where the shape is clear, inside where it is opaque, the smaller between.
    const ci::Image outside = pixel({0.1f, 0, 0, 5});
    const ci::Image inside = pixel({0.3f, 0, 0, 2});
    EXPECT_EQ(at(merge(outside, inside, pixel({0, 0, 0, 0}), one)), (Pixel{0.3f, 0, 0, 5}));
    EXPECT_EQ(at(merge(outside, inside, pixel({0, 0, 0, 1}), one)), (Pixel{0.3f, 0, 0, 2}));
    EXPECT_EQ(at(merge(pixel({0.1f, 0.7f, 0.7f, 1.5f}), pixel({0, 0, 0, 3}), pixel({0, 0, 0, 0.5f}), one)),
              (Pixel{0.1f, 0, 0, 1.5f}));

    // Edge opacity on premultiplied pixels: a = 0.5, colour (0.8, 0.4, 0.2).
    const ci::Image soft = pixel({0.4f, 0.2f, 0.1f, 0.5f});
    const float raised = 0.5f / (1 - 0.5f * 0.5f);
    const Pixel up = at(increaseEdgeOpacity(soft, 0.5, one));
    EXPECT_FLOAT_EQ(up[3], raised);
    EXPECT_FLOAT_EQ(up[0], 0.8f * raised);
    const float lowered = 0.5f * 0.5f / (1 - 0.5f * 0.5f);
    const Pixel down = at(decreaseEdgeOpacity(soft, 0.5, one));
    EXPECT_FLOAT_EQ(down[3], lowered);
    EXPECT_FLOAT_EQ(down[2], 0.2f * lowered);
    EXPECT_EQ(at(increaseEdgeOpacity(pixel({0, 0, 0, 0}), 0.5, one)), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(at(decreaseEdgeOpacity(pixel({0.5f, 0, 0, 1}), 0.5, one)), (Pixel{0.5f, 0, 0, 1}));
}

TEST(ZVStrokeKernels, RawValuesSurviveAPassAndTheFloatAccumulator)
{
    const ci::Image start = citest::makeImage(4, 1, [](int x, int) {
        return x < 2 ? Pixel{0.25f, 0, 0, 150} : Pixel{0, 0, 0, minusInf};
    });
    const ci::Rect domain(0, 0, 4, 1);
    const ci::Image passed = iterations(2, 2, start, domain);
    ci::ImageAccumulator accumulator(domain, ci::PixelFormat::RGBAf);
    accumulator.setImage(passed);
    const citest::FloatBitmap back = citest::renderFloats(accumulator.image(), domain);
    EXPECT_EQ(back.atCI(0, 0), (Pixel{0.25f, 0, 0, 151}));
    EXPECT_EQ(back.atCI(2, 0)[3], 150.0f); // the edge neighbour's value carried over
    EXPECT_EQ(back.atCI(3, 0), (Pixel{0, 0, 0, minusInf}));
}

TEST(ZVStrokeKernels, BandedRunEqualsOnePassAtATime)
{
    // A soft blob near the left edge, so spreading meets the image's edges.
    const ci::Image shape = citest::makeImage(37, 61, [](int x, int y) {
        const float d = std::hypot(float(x) - 6.3f, float(y) - 34.6f);
        const float a = std::clamp(9.0f - d, 0.0f, 1.0f);
        return Pixel{0, 0, 0, a};
    });
    const ci::Rect domain(-4, -4, 45, 69); // bands of 16 rows or more: up to 4 of them
    const ci::Image start = preparation(shape, ci::outsetRect(domain, 1, 1));
    struct Run {
        int first, last;
        ci::Rect region;
    };
    const Run runs[] = {{1, 1, domain}, {1, 9, domain}, {1, 9, ci::Rect(10, 3, 17, 11)}, {2, 12, ci::Rect(-4, -4, 8, 69)}, {3, 8, ci::Rect(2, 20, 30, 40)}};
    for (int threads : {1, 3, 7}) {
        tbb::task_arena arena(threads);
        for (const Run& run : runs) {
            citest::FloatBitmap banded, reference;
            arena.execute([&] {
                banded = citest::renderFloats(iterations(run.first, run.last, start, domain), run.region);
                reference = citest::renderFloats(iterationsPassByPass(run.first, run.last, start, domain), run.region);
            });
            ASSERT_EQ(banded.pixels.size(), reference.pixels.size());
            int differing = 0;
            for (std::size_t i = 0; i < banded.pixels.size(); ++i)
                differing += banded.pixels[i] != reference.pixels[i];
            EXPECT_EQ(differing, 0) << "passes " << run.first << "-" << run.last << " on " << threads << " threads";
        }
    }
}

TEST(ZVStrokeKernels, MergedRunEqualsItsKernelsOneByOne)
{
    // A soft ring cut by the left edge: coverage 0, partial and 1 meet the edges of every domain.
    const ci::Image shape = citest::makeImage(37, 61, [](int x, int y) {
        const float d = std::hypot(float(x) - 5.7f, float(y) - 30.2f);
        return Pixel{0, 0, 0, std::clamp(std::min(13.0f - d, d - 4.0f), 0.0f, 1.0f)};
    });
    const ci::Rect shapeRect(0, 0, 37, 61);
    struct Case {
        int last;
        ci::Rect domain, inside, inverse, region;
    };
    const ci::Rect grown6 = ci::outsetRect(shapeRect, 6, 6);
    const Case cases[] = {
        {1, grown6, grown6, grown6, grown6},
        {6, grown6, shapeRect, ci::outsetRect(shapeRect, 1, 1), grown6},
        {6, grown6, grown6, grown6, ci::Rect(-3, 17, 19, 23)},
        {9, ci::outsetRect(shapeRect, 9, 9), ci::outsetRect(shapeRect, 9, 9), ci::outsetRect(shapeRect, 9, 9),
         ci::outsetRect(shapeRect, 9, 9)},
    };
    for (int threads : {1, 3, 7}) {
        tbb::task_arena arena(threads);
        for (const Case& c : cases) {
            citest::FloatBitmap merged, reference;
            arena.execute([&] {
                merged = citest::renderFloats(mergedIterations(c.last, shape, c.domain, c.inside, c.inverse), c.region);
                reference = citest::renderFloats(
                    iterationsPassByPass(2, c.last, mergedFirstPassByKernels(shape, c.domain, c.inside, c.inverse),
                                         c.domain),
                    c.region);
            });
            ASSERT_EQ(merged.pixels.size(), reference.pixels.size());
            int differing = 0;
            for (std::size_t i = 0; i < merged.pixels.size(); ++i)
                differing += merged.pixels[i] != reference.pixels[i];
            EXPECT_EQ(differing, 0) << c.last << " passes on " << threads << " threads";
        }
    }
}

TEST(ZVStrokeKernels, FinishedStrokeEqualsItsKernelsOneByOne)
{
    // Raw spreads from -1000 to above 100 with corrections, -0 and the edges of 0 ... 1 among them; an odd width
    // leaves a row's tail to the plain loop.
    const float spreads[] = {-1000.0f, -0.0f, 0.0f, 0.25f, 1.0f, 1.5f, 2.75f, 3.0f, 7.3f, 150.0f, -2.0f};
    const ci::Image image = citest::makeImage(29, 7, [&](int x, int y) {
        return Pixel{float((x + 2 * y) % 5) * 0.125f, 0, 0, spreads[(x * 3 + y) % 11]};
    });
    const auto shapeAlpha = [](int x, int y) { return float((x * 5 + y) % 9) / 8; };
    const ci::Image shape = citest::makeImage(23, 7, [&](int x, int y) {
        const float a = shapeAlpha(x, y);
        return Pixel{a * 0.2f, a * 0.4f, a * 0.6f, a};
    });
    // Runs of covered pixels (alpha 1 and above) long enough for whole vectors, some ending inside one.
    const ci::Image coveredRuns = citest::makeImage(29, 7, [&](int x, int y) {
        const float a = y % 2 == 0 && x < 20 + y ? (x % 3 == 0 ? 1.5f : 1.0f) : shapeAlpha(x, y);
        return Pixel{0, 0, 0, a};
    });
    const ci::Rect domain(0, 0, 29, 7);
    // A negative component keeps the sign of the zeros it makes.
    const ci::Color color(0.9, -0.3, 0.6);
    for (double surplus : {0.0, 0.5, 2.0}) {
        const ci::Image reversed = reverseIterations(image, surplus, domain);
        const auto same = [&](const ci::Image& fused, const ci::Image& byParts) {
            const citest::FloatBitmap a = citest::renderFloats(fused, domain), b = citest::renderFloats(byParts, domain);
            return std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(float)) == 0;
        };
        for (const ci::Image& s : {shape, coveredRuns})
            EXPECT_TRUE(same(finishedStroke(image, surplus, s, color, domain),
                             colorize(substractAlpha(clampAlpha(reversed, domain), s, domain), color, domain)))
                << surplus;
        EXPECT_TRUE(same(finishedStroke(image, surplus, {}, color, domain),
                         colorize(clampAlpha(reversed, domain), color, domain)))
            << surplus;
    }
}

TEST(ZVStrokeKernels, FinishedStrokeOverTilesWithInputsShortOfTheDomain)
{
    // A domain of several tiles, wider and taller than the spread; a shape
    // that starts and ends inside tiles and rows: each pixel as the kernels
    // one by one give it, transparent where an input has no pixels.
    // Runs of spread beyond the band (nothing left before the shape is taken
    // off) and of covering shape, longer than a vector, between mixed ones.
    const ci::Image image = citest::makeImage(300, 80, [](int x, int y) {
        const float v = (x / 11 + y) % 3 == 0 ? negativeInfinity : float((x * 7 + y * 3) % 23) * 0.5f - 3.0f;
        return Pixel{float((x + y) % 4) * 0.25f, 0, 0, v};
    });
    const ci::Image shape = citest::makeImage(260, 60, [](int x, int y) {
        const float a = (x / 9 + y) % 3 == 0 ? 1.0f : float((x + 2 * y) % 5) / 4;
        return Pixel{0, 0, 0, a};
    }).imageByApplyingTransform(ci::AffineTransform::translation(13, 9), ci::Sampling::Nearest);
    const ci::Rect domain(-7, -5, 320, 95);
    const ci::Color color(0.2, 0.5, 0.7);
    for (double surplus : {0.0, 1.5}) {
        const ci::Image reversed = reverseIterations(image, surplus, domain);
        const citest::FloatBitmap withShape = citest::renderFloats(finishedStroke(image, surplus, shape, color, domain), domain);
        const citest::FloatBitmap byParts =
            citest::renderFloats(colorize(substractAlpha(clampAlpha(reversed, domain), shape, domain), color, domain), domain);
        EXPECT_EQ(std::memcmp(withShape.pixels.data(), byParts.pixels.data(), byParts.pixels.size() * sizeof(float)), 0)
            << surplus;
        const citest::FloatBitmap alone = citest::renderFloats(finishedStroke(image, surplus, {}, color, domain), domain);
        const citest::FloatBitmap aloneByParts =
            citest::renderFloats(colorize(clampAlpha(reversed, domain), color, domain), domain);
        EXPECT_EQ(std::memcmp(alone.pixels.data(), aloneByParts.pixels.data(), alone.pixels.size() * sizeof(float)), 0)
            << surplus;
    }
}

TEST(ZVStrokeKernels, FinishedStrokeToBytesGivesTheFloatRendersBytes)
{
    // An 8-bit shape is read as its bytes in each byte order, a float one or
    // one moved off the bitmap's grid as floats; the domain spans several
    // tiles, odd in width, wider than both inputs. Covered runs, runs beyond
    // the band and mixed ones, a colour with a negative component.
    const ci::Image image = citest::makeImage(300, 80, [](int x, int y) {
        const float v = (x / 11 + y) % 3 == 0 ? negativeInfinity : float((x * 7 + y * 3) % 23) * 0.37f - 3.0f;
        return Pixel{float((x + y) % 4) * 0.25f, 0, 0, v};
    });
    constexpr int shapeWidth = 261, shapeHeight = 70;
    const auto shapeAlpha = [](int x, int y) {
        return std::uint8_t((x / 9 + y) % 3 == 0 ? 255 : ((x * 37 + y * 11) % 256));
    };
    const auto byteShape = [&](ci::PixelFormat format) {
        const int a = format == ci::PixelFormat::ARGB8 ? 0 : 3;
        std::vector<std::uint8_t> bytes(std::size_t(shapeWidth) * shapeHeight * 4, 0);
        for (int y = 0; y < shapeHeight; ++y)
            for (int x = 0; x < shapeWidth; ++x)
                bytes[(std::size_t(shapeHeight - 1 - y) * shapeWidth + std::size_t(x)) * 4 + std::size_t(a)] =
                    shapeAlpha(x, y);
        return ci::Image::imageWithBitmapCopy(bytes.data(), shapeWidth * 4, shapeWidth, shapeHeight, format);
    };
    const ci::Image floatShape = citest::makeImage(shapeWidth, shapeHeight, [&](int x, int y) {
        return Pixel{0, 0, 0, float(shapeAlpha(x, y)) / 255};
    });
    const ci::Image shapes[] = {byteShape(ci::PixelFormat::BGRA8), byteShape(ci::PixelFormat::RGBA8),
                                byteShape(ci::PixelFormat::ARGB8), floatShape,
                                byteShape(ci::PixelFormat::BGRA8).imageByApplyingTransform(
                                    ci::AffineTransform::translation(13.5, 9), ci::Sampling::Nearest),
                                ci::Image()};
    const ci::Rect domain(-7, -5, 523, 95);
    const ci::Color color(0.9, -0.3, 0.6);
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (double surplus : {0.0, 1.5}) {
            for (std::size_t i = 0; i < std::size(shapes); ++i) {
                const ci::Image stroke = finishedStroke(image, surplus, shapes[i], color, domain);
                const std::string what = target + " shape " + std::to_string(i) + " surplus " + std::to_string(surplus);
                EXPECT_TRUE(zvtest::rendersStraightToBytes(stroke, domain, ci::PixelFormat::RGBA8)) << what;
                zvtest::expectFloatRenderBytes(stroke, domain, ci::PixelFormat::RGBA8, what);
                zvtest::expectFloatRenderBytes(stroke, ci::Rect(250, 60, 11, 10), ci::PixelFormat::BGRA8, what);
            }
        }
    });
    // A spread still to be evaluated once over the render is left to the float render.
    const ci::Image stroke = finishedStroke(image.imageByInsertingIntermediate(), 1.5, shapes[0], color, domain);
    EXPECT_FALSE(zvtest::rendersStraightToBytes(stroke, domain, ci::PixelFormat::RGBA8));
    zvtest::expectFloatRenderBytes(stroke, domain, ci::PixelFormat::RGBA8, "from an intermediate");
    // Wider than a tile: rows split between tiles.
    const ci::Rect wide(-700, -5, 2300, 40);
    zvtest::expectFloatRenderBytes(finishedStroke(image, 1.5, shapes[0], color, wide), wide, ci::PixelFormat::RGBA8,
                                   "wide");
}

TEST(ZVStrokeKernels, FinishedRowLeavesNothingWhereTheShapeCoversOrTheBandEnds)
{
    // Under a covered pixel the spread is not read: even a NaN there leaves 0, as in a row of any length.
    // Beyond the band (the spread leaves +0) the shape is not read: a NaN or a negative alpha there leaves 0.
    constexpr int count = 53;
    std::vector<float> spread(4 * count), shape(4 * count), out(4 * count, 7.0f);
    const auto covered = [](int x) { return x < 19 || x % 4 == 0; };
    const auto beyond = [](int x) { return x >= 37 && x % 4 != 0; };
    for (int x = 0; x < count; ++x) {
        spread[4 * x] = 0.25f;
        spread[4 * x + 3] = covered(x) ? std::nanf("") : (beyond(x) ? -1000.0f : 3.0f);
        shape[4 * x + 3] = covered(x) ? 1.0f : (beyond(x) ? (x % 2 == 0 ? std::nanf("") : -0.5f) : 0.5f);
    }
    const float color[3] = {1, 0.5f, 0.25f};
    finishedRow(spread.data(), shape.data(), 2.0f, color, out.data(), count);
    for (int x = 0; x < count; ++x)
        EXPECT_EQ(out[4 * x + 3], covered(x) || beyond(x) ? 0.0f : 0.25f) << x;
}

TEST(ZVStrokeKernels, FinishedRowPastTheCachesGivesTheSameFloats)
{
    // Rows starting at each pixel of a cache line and off the pixel grid,
    // shorter than a line to several vectors long: the same floats as the
    // row through the caches, and nothing written beside the row.
    constexpr int longest = 75;
    std::vector<float> spread(4 * longest), shape(4 * longest);
    for (int x = 0; x < longest; ++x) {
        spread[4 * std::size_t(x)] = float(x % 4) * 0.25f;
        spread[4 * std::size_t(x) + 3] = x % 17 < 5 ? -1000.0f : float((x * 7) % 23) * 0.5f - 3.0f;
        shape[4 * std::size_t(x) + 3] = x % 29 < 12 ? 1.0f : float(x % 5) / 4;
    }
    const float color[3] = {0.9f, -0.3f, 0.6f};
    std::vector<float> cached(4 * longest + 64), streamed(4 * longest + 64);
    const auto lineStart = [](std::vector<float>& v) {
        const auto address = reinterpret_cast<std::uintptr_t>(v.data());
        return v.data() + (std::uintptr_t(0) - address) % 64 / sizeof(float);
    };
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const float* s : {static_cast<const float*>(shape.data()), static_cast<const float*>(nullptr)}) {
            for (int offset : {0, 4, 8, 12, 1}) {
                for (int count : {0, 1, 3, 4, 7, 8, 9, 16, 23, 33, 64, longest - 3}) {
                    std::fill(cached.begin(), cached.end(), 7.0f);
                    std::fill(streamed.begin(), streamed.end(), 7.0f);
                    finishedRow(spread.data(), s, 1.5f, color, lineStart(cached) + offset, count, false);
                    finishedRow(spread.data(), s, 1.5f, color, lineStart(streamed) + offset, count, true);
                    // From each buffer's first line on: the two may lie differently on the lines.
                    EXPECT_EQ(std::memcmp(lineStart(cached), lineStart(streamed), (4 * longest + 48) * sizeof(float)), 0)
                        << target << " offset " << offset << " count " << count << (s ? " shape" : "");
                }
            }
        }
    });
}

TEST(ZVStrokeKernels, FinishedStrokeIntoALargeBitmapEqualsItsRenderInParts)
{
    // A float render too large to stay in the caches, into rows wider than
    // the render and at every alignment: the floats of the same stroke
    // rendered in parts small enough to stay there.
    constexpr int width = 1031, height = 517;
    const ci::Image image = citest::makeImage(width, height, [](int x, int y) {
        const float v = (x / 11 + y) % 3 == 0 ? negativeInfinity : float((x * 7 + y * 3) % 23) * 0.5f - 3.0f;
        return Pixel{float((x + y) % 4) * 0.25f, 0, 0, v};
    });
    const ci::Image shape = citest::makeImage(width - 40, height - 30, [](int x, int y) {
        const float a = (x / 9 + y) % 3 == 0 ? 1.0f : float((x + 2 * y) % 5) / 4;
        return Pixel{0, 0, 0, a};
    }).imageByApplyingTransform(ci::AffineTransform::translation(13, 9), ci::Sampling::Nearest);
    const ci::Rect domain(0, 0, width, height);
    const ci::Image stroke = finishedStroke(image, 1.5, shape, ci::Color(0.2, -0.5, 0.7), domain);
    const std::size_t rowFloats = std::size_t(width) * 4 + 5;
    std::vector<float> whole(rowFloats * height, 7.0f);
    const ci::Context context;
    context.render(stroke, whole.data(), std::ptrdiff_t(rowFloats * sizeof(float)), domain, ci::PixelFormat::RGBAf);
    constexpr int partHeight = 60;
    for (int top = 0; top < height; top += partHeight) {
        const int rows = std::min(partHeight, height - top);
        // Bounds are y up: the first rows of the bitmap are the top ones.
        const citest::FloatBitmap part =
            citest::renderFloats(stroke, ci::Rect(0, height - top - rows, width, rows));
        for (int y = 0; y < rows; ++y) {
            const float* row = whole.data() + std::size_t(top + y) * rowFloats;
            ASSERT_EQ(std::memcmp(row, part.pixels.data() + std::size_t(y) * width * 4, std::size_t(width) * 16), 0)
                << "row " << top + y;
            EXPECT_TRUE(std::all_of(row + width * 4, row + rowFloats, [](float f) { return f == 7.0f; }));
        }
    }
}

}  // namespace ZVStrokeKernelsTest
