// The noise filter: its table's statistics and determinism, and the noise it
// adds worked out from the table.

#include "../ci/EngineTestSupport.h"

#include "ci/Filter.h"
#include "effects/ZVEffectsFilters.h"
#include "effects/ZVNoiseTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZVNoiseFilterTest {

namespace {

using citest::Pixel;

ci::Image noise(const ci::Image& input, double amount, double monochrome)
{
    registerEffectsFilters();
    return ci::Filter::filterWithName("ZV_CIF_Noise", {{"inputImage", input},
                                                       {"inputAmount", amount},
                                                       {"inputIsMonochrome", monochrome}})
        ->outputImage();
}

// Opaque and translucent colours, and one transparent pixel in four.
ci::Image sample(int width, int height)
{
    return citest::makeImage(width, height, [](int x, int y) -> Pixel {
        if ((x + 2 * y) % 4 == 3)
            return {0, 0, 0, 0};
        const float a = (x + y) % 2 ? 1.0f : 0.5f;
        return {0.3f * a, (0.2f + 0.01f * float(x)) * a, (0.9f - 0.02f * float(y)) * a, a};
    });
}

std::vector<std::uint8_t> renderBytes(const ci::Image& image, const ci::Rect& bounds)
{
    const int w = int(bounds.size.width), h = int(bounds.size.height);
    std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(h) * 4);
    static const ci::Context context;
    context.render(image, bytes.data(), std::ptrdiff_t(w) * 4, bounds, ci::PixelFormat::BGRA8);
    return bytes;
}

// Each pixel of the noise over `input` at the amount, both ways, is the
// single-float sum of its unpremultiplied colour and its table value, clamped.
void expectSingleFloatSums(const ci::Image& input, int width, int height, double amount)
{
    const ci::Rect bounds(0, 0, width, height);
    const citest::FloatBitmap in = citest::renderFloats(input, bounds);
    const float scale = 8 * (float(amount) / 100) / 65535;
    for (const double monochrome : {1.0, 0.0}) {
        const citest::FloatBitmap out = citest::renderFloats(noise(input, amount, monochrome), bounds);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = in.atCI(x, y), o = out.atCI(x, y);
                std::uint16_t table[4];
                zvnoise::tablePixel(x, y, table);
                for (std::size_t c = 0; c < 3; ++c) {
                    const float n = (float(table[monochrome == 1 ? 0 : c]) - 32767.5f) * scale;
                    const float expected = p[3] > 0 ? std::clamp(p[c] / p[3] + n, 0.0f, 1.0f) * p[3] : 0.0f;
                    ASSERT_EQ(o[c], expected) << x << ", " << y << " channel " << c;
                }
                ASSERT_EQ(o[3], p[3] > 0 ? p[3] : 0.0f);
            }
    }
}

} // namespace

TEST(NoiseTable, HasTheMeanAndDeviationOverAMillionComponents)
{
    double sum = 0, squares = 0;
    int outside = 0;
    for (int row = 0; row < 500; ++row) {
        for (int column = 0; column < 500; ++column) {
            std::uint16_t pixel[4];
            zvnoise::tablePixel(column, row, pixel);
            for (const std::uint16_t v : pixel) {
                sum += v, squares += double(v) * v;
                outside += v == 0 || v == 65535;
            }
        }
    }
    const double n = 1e6, mean = sum / n;
    EXPECT_NEAR(mean, 32767, 30);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 9000, 30);
    // Gaussian tails: |z| > 32767 / 9000 has probability 2.7e-4, clamped to 0 or 65535.
    EXPECT_NEAR(outside, 272, 80);
}

TEST(NoiseTable, SpansEqualTheirPixelsBitForBit)
{
    // Vector lanes and the pixel-at-a-time formula: every component count,
    // spans of odd lengths, columns below zero and past 32 bits, which wrap.
    const struct {
        std::int64_t column, row;
        int count;
    } spans[] = {{0, 0, 1}, {-37, 5, 3}, {-1000, -3, 1021}, {4294967000ll, 77, 600}, {123456789, 2999, 777}};
    for (const auto& span : spans) {
        for (int components = 1; components <= 4; ++components) {
            std::vector<std::uint16_t> out(std::size_t(components) * std::size_t(span.count), 7);
            zvnoise::tableSpan(span.column, span.row, span.count, components, out.data());
            for (int i = 0; i < span.count; ++i) {
                std::uint16_t pixel[4];
                zvnoise::tablePixel(span.column + i, span.row, pixel);
                for (int c = 0; c < components; ++c)
                    ASSERT_EQ(out[std::size_t(c) * std::size_t(span.count) + std::size_t(i)], pixel[c])
                        << span.column << " + " << i << ", " << span.row << " component " << c << " of " << components;
            }
        }
    }
    // Many rows: the values near a rounding boundary, which the lanes hand back, come up.
    std::vector<std::uint16_t> out(3 * 512);
    for (std::int64_t row = 0; row < 400; ++row) {
        zvnoise::tableSpan(-256, row, 512, 3, out.data());
        for (int i = 0; i < 512; ++i) {
            std::uint16_t pixel[4];
            zvnoise::tablePixel(-256 + i, row, pixel);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(out[std::size_t(c) * 512 + std::size_t(i)], pixel[c]) << i << ", " << row;
        }
    }
}

TEST(NoiseTable, KeptSpansAreTheSpansWhetherMadeKeptOrLetGo)
{
    zvnoise::releaseKeptTableSpans();
    const struct {
        std::int64_t column, row;
        int count, components;
    } spans[] = {{-5, 3, 300, 1}, {-5, 3, 300, 1}, {-5, 3, 300, 3}, {-4, 3, 300, 1}, {-5, 4, 299, 1}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& span : spans) {
            const std::size_t n = std::size_t(span.count) * std::size_t(span.components);
            std::vector<std::uint16_t> kept(n), made(n);
            zvnoise::keptTableSpan(span.column, span.row, span.count, span.components, kept.data());
            zvnoise::tableSpan(span.column, span.row, span.count, span.components, made.data());
            EXPECT_EQ(kept, made) << span.column << ", " << span.row << " round " << round;
        }
        zvnoise::releaseKeptTableSpans();
    }
}

TEST(NoiseFilter, IsRegisteredWithAnImageInputAndNoDefaults)
{
    registerEffectsFilters();
    const ci::FilterDescription* d = ci::Filter::attributesForFilterName("ZV_CIF_Noise");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->displayName, QStringLiteral("Custom ZV_CIF_Noise Filter"));
    ASSERT_NE(d->input("inputImage"), nullptr);
    EXPECT_EQ(d->input("inputImage")->type, QStringLiteral("CIAttributeTypeImage"));
    for (const char* key : {"inputAmount", "inputIsMonochrome"}) {
        ASSERT_NE(d->input(QString::fromLatin1(key)), nullptr);
        EXPECT_EQ(d->input(QString::fromLatin1(key))->defaultValue.kind(), ci::Value::Kind::None);
    }
    EXPECT_TRUE(noise({}, 25, 1).isNull());
}

TEST(NoiseFilter, AddsTheTableToTheUnpremultipliedColour)
{
    // Amount 0 gives the input; transparent pixels stay transparent at any amount.
    const ci::Image input = sample(12, 9);
    const ci::Rect bounds(0, 0, 12, 9);
    const citest::FloatBitmap in = citest::renderFloats(input, bounds);
    EXPECT_LT(citest::largestDifference(citest::renderFloats(noise(input, 0, 1), bounds), in), 1e-6);
    for (const double monochrome : {1.0, 0.0}) {
        const citest::FloatBitmap out = citest::renderFloats(noise(input, 40, monochrome), bounds);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 12; ++x) {
                const Pixel p = in.atCI(x, y), o = out.atCI(x, y);
                std::uint16_t table[4];
                zvnoise::tablePixel(x, y, table);
                for (int c = 0; c < 3; ++c) {
                    const double n = (table[monochrome == 1 ? 0 : c] / 65535.0 - 0.5) * 8 * 0.4;
                    const double expected = p[3] > 0 ? std::clamp(p[c] / p[3] + n, 0.0, 1.0) * p[3] : 0.0;
                    ASSERT_NEAR(o[std::size_t(c)], expected, 1e-5) << x << ", " << y << " channel " << c;
                }
                ASSERT_EQ(o[3], p[3]);
            }
        }
    }
}

TEST(NoiseFilter, EachPixelIsTheSingleFloatSumOfItsColourAndItsTableValue)
{
    // Opaque, half and clear pixels, wide enough for the spans of several tiles.
    expectSingleFloatSums(sample(700, 5), 700, 5, 37);
}

TEST(NoiseFilter, OpaqueRunsGetTheSameFloatsAsPixelByPixel)
{
    // Opaque rows ramping from black to white, where amount 100 reaches both
    // clamps; one row with a translucent pixel and one with a clear pixel in
    // an otherwise opaque run, so that runs of both kinds meet in a row.
    const int width = 700, height = 4;
    const ci::Image input = citest::makeImage(width, height, [](int x, int y) -> Pixel {
        const float v = float(x % 101) / 100;
        if ((y == 2 && x == 300) || (y == 3 && x == 5))
            return y == 2 ? Pixel{0.25f * v, 0.25f, 0.1f, 0.5f} : Pixel{0, 0, 0, 0};
        return {v, 1 - v, float((x + y) % 7) / 6, 1};
    });
    expectSingleFloatSums(input, width, height, 100);
}

TEST(NoiseFilter, MonochromeMovesRedGreenAndBlueAlike)
{
    // Mid grey and a small amount: nothing reaches the clamp.
    const ci::Image grey = citest::solidImage(16, 16, {0.5f, 0.5f, 0.5f, 1});
    const citest::FloatBitmap mono = citest::renderFloats(noise(grey, 5, 1), ci::Rect(0, 0, 16, 16));
    const citest::FloatBitmap colour = citest::renderFloats(noise(grey, 5, 0), ci::Rect(0, 0, 16, 16));
    int colourDiffers = 0;
    for (int i = 0; i < 256; ++i) {
        const Pixel m = mono.at(i % 16, i / 16), c = colour.at(i % 16, i / 16);
        ASSERT_FLOAT_EQ(m[0], m[1]);
        ASSERT_FLOAT_EQ(m[0], m[2]);
        ASSERT_GT(m[0], 0.0f);
        ASSERT_LT(m[0], 1.0f);
        colourDiffers += c[0] != c[1] && c[1] != c[2];
    }
    EXPECT_GT(colourDiffers, 240);
}

TEST(NoiseFilter, TheSamePixelsOfAnImageCornerGetTheSameNoise)
{
    const ci::Image input = sample(40, 30);
    const ci::Rect bounds(0, 0, 40, 30);
    const std::vector<std::uint8_t> first = renderBytes(noise(input, 25, 0), bounds);
    EXPECT_EQ(renderBytes(noise(input, 25, 0), bounds), first);
    // The same size elsewhere: the same pattern relative to its own corner.
    const ci::Image moved = input.imageByApplyingTransform(ci::AffineTransform::translation(-37, 112));
    EXPECT_EQ(renderBytes(noise(moved, 25, 0), ci::Rect(-37, 112, 40, 30)), first);
    // A smaller image after the larger one: the larger one's corner values.
    const ci::Image small = sample(40, 30).imageByCroppingToRect(ci::Rect(0, 0, 15, 10));
    const ci::Rect corner(0, 0, 15, 10);
    EXPECT_EQ(renderBytes(noise(small, 25, 0), corner), renderBytes(noise(input, 25, 0), corner));
}

}  // namespace ZVNoiseFilterTest
