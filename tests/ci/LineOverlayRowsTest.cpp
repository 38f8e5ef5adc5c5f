// The line overlay chain's vector rows give, on every instruction set, the
// very bits of the pixel loops they replace in the noise reduction, the
// luminance sharpening, the edges and the lines: odd lengths for the tails,
// transparent and barely opaque pixels, whites, lumas on the threshold, a
// contrast of 0 (whose products are signed zeros).

#include "EngineTestSupport.h"

#include "ci/Convolution.h"
#include "ci/ConvolutionKernels.h"
#include "ci/Kernel.h"
#include "ci/LineOverlayRows.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace LineOverlayRowsTest {

namespace {

using namespace ci;

// The literals make this a double sum. Callers narrow the result to float at a fixed point, and
// that rounding is part of the bits the rows have to match.
double weightedLuma(const float* p)
{
    return 0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2];
}

// Divides the finished luma by alpha instead of each channel: a grey of 0.25 at alpha 0.5 gives
// 0.5. The negated test sends a NaN alpha to 0 as well as a zero one, so there is no division by
// zero.
double unpremultipliedLuma(const float* p)
{
    if (!(p[3] > 0))
        return 0;
    return weightedLuma(p) / p[3];
}

// Premultiplied pixels of every kind the chain meets.
std::vector<float> pixels(std::size_t count, unsigned seed)
{
    // The generator is seeded by the caller, so every target gets the same pixels for the same
    // count and seed.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> p(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        float* q = &p[i * 4];
        // Runs of opaque pixels too, which the rows take apart.
        const unsigned kind = (i / 8) % 2 == 0 ? 2 : random() % 6;
        // Pixels come in blocks of eight: an opaque block, then one where each pixel draws its
        // kind: 0 is transparent, 1 barely opaque, 2 opaque, and 3 to 5 have a random alpha.
        const float a = kind == 0 ? 0.0f : kind == 1 ? 1e-6f : kind == 2 ? 1.0f : unit(random);
        // Scaling by alpha keeps the colour valid as premultiplied. Opaque pixels have their green
        // at exactly 1, the top of the range.
        for (int c = 0; c < 3; ++c)
            q[c] = kind == 2 && c == 1 ? 1.0f : unit(random) * a;
        q[3] = a;
    }
    return p;
}

// Compares bytes, not values: 0.0 and -0.0 differ here although == calls them equal, and a NaN
// matches a NaN of the same bits. The sizes are compared first, so memcmp stays within both
// buffers.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Runs the check once for each target and length. Highway's dispatch is pinned to a single target
// at a time, so the check has to call the rows through that dispatch. The lengths include nothing
// at all, single pixels, powers of two and lengths just past them, which leave a remainder after
// whole vectors.
template <class Check>
void onEveryTarget(Check check)
{
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t count : {0u, 1u, 3u, 4u, 7u, 8u, 17u, 33u, 64u, 101u})
            check(count);
    }
    // Zero lifts the restriction; without it, the tests that follow in this process would stay on
    // the last target.
    hwy::SetSupportedTargetsForTest(0);
}

TEST(CILineOverlayRows, LumasAreThoseOfThePixelLoop)
{
    onEveryTarget([](std::size_t count) {
        const std::vector<float> in = pixels(count, unsigned(count));
        for (const LumaLayout layout : {LumaLayout::Repeated, LumaLayout::OpaqueGrey, LumaLayout::Single}) {
            // Single packs one float per pixel, while the other two layouts write four. They
            // differ in the last one: Repeated puts the luma there too, OpaqueGrey puts 1.
            const std::size_t floats = layout == LumaLayout::Single ? 1 : 4;
            // The output starts at -1, which no luma of these pixels can be, so a float the row
            // leaves unwritten shows up as a difference.
            std::vector<float> expected(count * floats), made(count * floats, -1.0f);
            for (std::size_t i = 0; i < count; ++i) {
                const float y = float(unpremultipliedLuma(&in[i * 4]));
                float* o = &expected[i * floats];
                o[0] = y;
                if (floats == 4)
                    o[1] = o[2] = y, o[3] = layout == LumaLayout::OpaqueGrey ? 1.0f : y;
            }
            unpremultipliedLumaRow(in.data(), made.data(), count, layout);
            EXPECT_TRUE(sameBits(made, expected)) << count << " pixels, layout " << int(layout);
        }
    });
}

TEST(CILineOverlayRows, SharpeningIsThatOfThePixelLoop)
{
    onEveryTarget([](std::size_t count) {
        const std::vector<float> in = pixels(count, 7 + unsigned(count));
        // Only the first float of each blurred pixel enters the expected result, but the buffer
        // still has four per pixel. The other channels hold different values, so reading the wrong
        // one would show.
        std::vector<float> blurred = pixels(count, 11 + unsigned(count));
        for (const float s : {0.4f, 2.0f}) {
            std::vector<float> expected(in.size()), made(in.size(), -1.0f);
            for (std::size_t i = 0; i < count; ++i) {
                const float* p = &in[i * 4];
                // The luma is narrowed to float before the subtraction, and the products are taken
                // from left to right; another order could round differently. Multiplying by alpha
                // premultiplies the change again: sharpness 2, luma 0.5, blur 0.4 and alpha 0.5
                // give 2 * 0.1 * 0.5 = 0.1. Nothing is clamped at this stage.
                const float change = s * (float(unpremultipliedLuma(p)) - blurred[i * 4]) * p[3];
                for (int c = 0; c < 3; ++c)
                    expected[i * 4 + c] = p[c] + change;
                expected[i * 4 + 3] = p[3];
            }
            sharpenLuminanceRow(in.data(), blurred.data(), s, made.data(), count);
            EXPECT_TRUE(sameBits(made, expected)) << count << " pixels, sharpness " << s;
        }
    });
}

TEST(CILineOverlayRows, EdgesAreThoseOfThePixelLoop)
{
    onEveryTarget([](std::size_t count) {
        // Three rows of count + 2 pixels around the output.
        const std::vector<float> below = pixels(count + 2, 3), at = pixels(count + 2, 4), above = pixels(count + 2, 5);
        for (const float k : {0.0f, 1.0f, 10.0f}) {
            std::vector<float> expected(count * 4), made(count * 4, -1.0f);
            for (std::size_t x = 0; x < count; ++x) {
                // These point at the left column of the 3 by 3 neighbourhood, so output pixel x is
                // centred on input pixel x + 1. That is why the input rows are two pixels longer
                // than the output.
                const float *b = &below[x * 4], *a = &at[x * 4], *u = &above[x * 4];
                for (int c = 0; c < 3; ++c) {
                    // Offsets count floats: 4 is the next pixel, 8 the one after it. With 0 in the
                    // left column and 1 in the middle and right ones, gx is 4 and gy is 0, so an
                    // intensity of 1 gives 4, cut to 1.
                    const float gx = (b[8 + c] + 2 * a[8 + c] + u[8 + c]) - (b[c] + 2 * a[c] + u[c]);
                    const float gy = (u[c] + 2 * u[4 + c] + u[8 + c]) - (b[c] + 2 * b[4 + c] + b[8 + c]);
                    expected[x * 4 + c] = std::min(k * std::sqrt(gx * gx + gy * gy), 1.0f);
                }
                // Alpha is 1 whatever the inputs' alphas are; only the three colour channels are
                // differentiated.
                expected[x * 4 + 3] = 1;
            }
            sobelRow(below.data(), at.data(), above.data(), k, made.data(), count);
            EXPECT_TRUE(sameBits(made, expected)) << count << " pixels, intensity " << k;
        }
    });
}

TEST(CILineOverlayRows, LinesAreThoseOfThePixelLoop)
{
    onEveryTarget([](std::size_t count) {
        std::vector<float> edges = pixels(count, 13), input = pixels(count, 17);
        for (std::size_t i = 0; i < count; ++i) {
            edges[i * 4 + 3] = 1;
            // Some lumas exactly on the threshold.
            if (i % 5 == 0)
                edges[i * 4] = edges[i * 4 + 1] = edges[i * 4 + 2] = 0.5f;
        }
        // Computed with the same sum and the same narrowing as the lumas in the loop, so that luma
        // - threshold is exactly 0 for the pixels set above. A literal would rely on the weighted
        // sum rounding to it.
        const float onThreshold = float(weightedLuma(std::vector<float>{0.5f, 0.5f, 0.5f, 1}.data()));
        for (const auto& [threshold, contrast] : {std::pair{0.1f, 50.0f}, std::pair{onThreshold, 200.0f},
                                                  std::pair{0.9f, 0.0f}, std::pair{0.0f, 0.25f}}) {
            std::vector<float> expected(count * 4), made(count * 4, -1.0f);
            for (std::size_t i = 0; i < count; ++i) {
                const float luma = float(weightedLuma(&edges[i * 4]));
                float* o = &expected[i * 4];
                o[0] = o[1] = o[2] = 0;
                // For luma 0.11, threshold 0.1 and contrast 50 the clamp gets about 0.5, which the
                // input's alpha then scales. With contrast 0 and a luma below 0.9 the product is
                // -0.0. std::clamp passes that through, since -0.0 is not less than 0.0, and
                // sameBits requires the sign from the row too.
                o[3] = std::clamp((luma - threshold) * contrast, 0.0f, 1.0f) * input[i * 4 + 3];
            }
            lineOverlayRow(edges.data(), input.data(), threshold, contrast, made.data(), count);
            EXPECT_TRUE(sameBits(made, expected)) << count << " pixels, threshold " << threshold << ", contrast "
                                                  << contrast;
        }
    });
}

// The luminance sharpening as it was composed before its luma was blurred
// in one channel: the luma as an opaque grey, CIGaussianBlur of it, the
// sharpening of the pixel loop.
Image composedSharpening(const Image& input, double sharpness)
{
    // The grey is opaque even where the input is transparent, so the blur works on lumas that are
    // not weighted by the input's alpha.
    const ColorKernel luma("TestLuma", 1, [](const ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        for (int i = 0; i < span.count; ++i, in += 4) {
            const float y = float(unpremultipliedLuma(in));
            float* out = span.output + 4 * i;
            out[0] = out[1] = out[2] = y;
            out[3] = 1;
        }
    });
    // The results are compared bit for bit, so this radius has to agree with the blur inside
    // CISharpenLuminance.
    const Image blurred = citest::filtered("CIGaussianBlur", luma.apply(input.extent(), {input}), {{"inputRadius", 1.69}});
    const ColorKernel sharpen("TestSharpen", 2, [s = float(sharpness)](const ColorKernelSpan& span) {
        const float* in = span.inputs[0];
        const float* b = span.inputs[1];
        for (int i = 0; i < span.count; ++i, in += 4, b += 4) {
            const float change = s * (float(unpremultipliedLuma(in)) - b[0]) * in[3];
            float* out = span.output + 4 * i;
            for (int c = 0; c < 3; ++c)
                out[c] = in[c] + change;
            out[3] = in[3];
        }
        // The change can push a colour below zero or above its alpha, so the composed version ends
        // with a clamp. The length is given in floats, four per pixel.
        convolution::clampPremultiplied(span.output, std::size_t(span.count) * 4);
    });
    // The order of the images sets the order of span.inputs: the picture is 0, its blurred luma is
    // 1.
    return sharpen.apply(input.extent(), {input, blurred});
}

// Larger than a tile, odd sizes, half of it translucent and a transparent
// hole, at an offset; rendered whole, past its edges and cut into pieces.
TEST(CILineOverlayRows, SharpeningBlursTheLumaAsTheGaussianBlurDid)
{
    // A row of 301 pixels is not a multiple of the 16 after which the opaque and mixed blocks
    // repeat, so the blocks shift from row to row instead of forming columns.
    const std::vector<float> noise = pixels(301 * 77, 21);
    const Image picture = citest::makeImage(301, 77, [&](int x, int y) {
        const float* p = &noise[(std::size_t(y) * 301 + std::size_t(x)) * 4];
        // A disc of radius about 14 around (150, 40), well inside the picture, so that the blur
        // meets fully transparent pixels from all sides.
        const bool hole = (x - 150) * (x - 150) + (y - 40) * (y - 40) < 200;
        return hole ? citest::Pixel{0, 0, 0, 0} : citest::Pixel{p[0], p[1], p[2], p[3]};
    }).imageByApplyingTransform(AffineTransform::translation(-13, 7));
    // The first input ends at its extent, the second continues its edge pixels outwards, so the
    // blur near the border reads different surroundings in the two cases.
    for (const Image& input : {picture, picture.imageByClampingToExtent()}) {
        for (const double sharpness : {0.4, 2.0}) {
            const Image ours = citest::filtered("CISharpenLuminance", input, {{"inputSharpness", sharpness}});
            const Image theirs = composedSharpening(input, sharpness);
            // The translated picture covers x from -13 to 288 and y from 7 to 84. The first bounds
            // go past it on all four sides, the second cut a small piece from the inside, and the
            // third are its exact extent.
            for (const Rect& bounds : {Rect(-20, 0, 330, 90), Rect(40, 20, 33, 17), Rect(-13, 7, 301, 77)}) {
                const citest::FloatBitmap a = citest::renderFloats(ours, bounds);
                const citest::FloatBitmap b = citest::renderFloats(theirs, bounds);
                EXPECT_TRUE(sameBits(a.pixels, b.pixels)) << "sharpness " << sharpness << ", bounds at "
                                                          << bounds.origin.x << ", " << bounds.origin.y;
            }
        }
    }
}

// An input that holds every neighbourhood (clamped to its extent) is read
// where it lies: the same means as of the same pixels padded.
TEST(CILineOverlayRows, NoiseReductionReadsAClampedInputAsItsPaddedCopy)
{
    const std::vector<float> noise = pixels(280 * 70, 23);
    const Image clamped = citest::makeImage(280, 70, [&](int x, int y) {
        const float* p = &noise[(std::size_t(y) * 280 + std::size_t(x)) * 4];
        return citest::Pixel{p[0], p[1], p[2], p[3]};
    }).imageByClampingToExtent();
    const Rect bounds(-5, -3, 290, 76);
    // One pixel more on each side than the bounds compared below, so the copy holds the full 3 by
    // 3 neighbourhood of every pixel in them. Beyond that margin the copy has an edge where the
    // clamped image goes on.
    const citest::FloatBitmap grown = citest::renderFloats(clamped, Rect(-6, -4, 292, 78));
    // A row takes 292 * 16 bytes, four floats of four bytes per pixel. The bitmap starts at the
    // origin, so the translation puts it back at (-6, -4), where it was rendered from; without it
    // the two results would be shifted against each other.
    const Image copy = Image::imageWithBitmapCopy(grown.pixels.data(), std::ptrdiff_t(grown.width) * 16, grown.width,
                                                  grown.height, PixelFormat::RGBAf)
                           .imageByApplyingTransform(AffineTransform::translation(-6, -4));
    for (const double level : {0.02, 0.1}) {
        // Sharpness is set to 0 outright, so the comparison does not depend on the filter's
        // default for it.
        const ValueMap values{{"inputNoiseLevel", level}, {"inputSharpness", 0.0}};
        EXPECT_TRUE(sameBits(citest::renderFloats(citest::filtered("CINoiseReduction", clamped, values), bounds).pixels,
                             citest::renderFloats(citest::filtered("CINoiseReduction", copy, values), bounds).pixels))
            << "level " << level;
    }
}

} // namespace

}  // namespace LineOverlayRowsTest
