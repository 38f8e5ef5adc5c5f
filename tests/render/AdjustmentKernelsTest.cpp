// The adjustments' shared kernels: equalize, clamp colours, reset alpha and
// the auto-enhance carrier, by name as their creators make them; the
// histogram read the way the Levels and Curves views read it.

#include "RenderTestSupport.h"

#include "model/IMCIHelpers.h"

#include <algorithm>
#include <cstdint>

namespace rendertest {
namespace AdjustmentKernelsTest {
namespace {

// Filters are looked up by name, so registration has to run before each test body. The helpers
// below build a filter's output from a name and a value map, render its first row and compare
// pixel by pixel.
class AdjustmentKernels : public ::testing::Test {
protected:
    void SetUp() override { registerRendererFilters(); }

    static ci::Image apply(const QString& name, const ci::ValueMap& inputs) { return outputOfFilter(name, inputs); }

    // Reads y = 0 from x = 0 rightwards, so the image under test must have its pixels on the first
    // row from the origin.
    static std::vector<Pixel> renderRow(const ci::Image& image, int width)
    {
        const Bitmap out = renderCIRect(image, ci::Rect(0, 0, width, 1));
        std::vector<Pixel> row;
        for (int x = 0; x < width; ++x)
            row.push_back(out.at(x, 0));
        return row;
    }

    // The width rendered is the length of the expected list, so pixels beyond that list go
    // unchecked. Values are premultiplied, and one tolerance of 1e-6 serves all four channels.
    static void expectRow(const ci::Image& image, const std::vector<Pixel>& expected, const std::string& what)
    {
        const std::vector<Pixel> row = renderRow(image, int(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(pixelNear(row[i], expected[i], 1e-6f)) << what << ", pixel " << i;
    }
};

// Premultiplied colour and alpha over 64 × 16 pixels: alpha from 0 to 1,
// colours past 0 and 1, luma 0 in one column.
std::vector<Pixel> variedPixels()
{
    std::vector<Pixel> pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Alpha is either exactly 0 or between 0.05 and 1, so dividing by it later never
            // magnifies rounding much. At (1, 0) it is 0.05 + 0.95 · sin 0.37 ≈ 0.39; at (8, 1)
            // the sum is 11 and alpha is 0.
            const float a = (x + 3 * y) % 11 == 0 ? 0.0f : 0.05f + 0.95f * std::fabs(std::sin(0.37f * x + 0.9f * y));
            // Red runs from 0 to 1.575, green from 1.2 down to −0.3, blue stays within −0.3 and
            // 1.3, so clamping is exercised at both ends.
            float rgb[3] = {x / 40.0f, 1.2f - y / 10.0f, 0.5f + 0.8f * std::sin(0.2f * x * y)};
            // Black with a non-zero alpha in most rows reaches equalize's luma 0 branch, which
            // fully transparent pixels alone would not test.
            if (x == 7)
                rgb[0] = rgb[1] = rgb[2] = 0;
            pixels.push_back({rgb[0] * a, rgb[1] * a, rgb[2] * a, a});
        }
    }
    return pixels;
}

// Packs the pixels row after row without padding. The height is the pixel count divided by the
// width, so the count must be a whole multiple of the width.
ci::Image imageOf(const std::vector<Pixel>& pixels, int width)
{
    std::vector<float> floats;
    for (const Pixel& p : pixels)
        floats.insert(floats.end(), p.begin(), p.end());
    // The row stride is in bytes: four floats of 4 bytes per pixel, 1024 bytes for a width of 64.
    return ci::Image::imageWithBitmapCopy(floats.data(), std::ptrdiff_t(width) * 16, width,
                                          int(pixels.size()) / width, ci::PixelFormat::RGBAf);
}

using Formula = std::function<Pixel(double r, double g, double b, double a)>;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

Pixel equalized(double r, double g, double b, double a, double gain, double offset)
{
    const double y = 0.2125 * r + 0.7154 * g + 0.0721 * b;
    const double target = y * gain + offset;
    // No ratio exists at luma 0, so the target itself becomes a grey, clamped before it is
    // multiplied by alpha.
    if (y == 0)
        return {float(clamp01(target) * a), float(clamp01(target) * a), float(clamp01(target) * a), float(a)};
    const double k = target / y;
    return {float(clamp01(r * k) * a), float(clamp01(g * k) * a), float(clamp01(b * k) * a), float(a)};
}

} // namespace

TEST_F(AdjustmentKernels, RegisteredByClassNameWithUndefaultedInputs)
{
    const struct {
        const char* name;
        const char* displayName;
        // The list comparison is sensitive to order, so equalize must report params ahead of
        // inputImage.
        QStringList keys;
    } filters[] = {
        {"ZVEqualizeFilter", "Custom Equalize Filter", {"params", "inputImage"}},
        {"ZVClampColorsFilter", "ZVClampColorsFilter", {"inputImage"}},
        {"ZVResetAlphaFilter", "Custom Alpha Filter", {"inputImage"}},
        {"ZVAutoEnhanceDummyFilter", "ZVAutoEnhanceDummyFilter", {"inputImage", "inputResultImage"}},
    };
    for (const auto& f : filters) {
        const ci::FilterDescription* description = ci::Filter::attributesForFilterName(f.name);
        // A missing description ends the whole test here, because the next lines dereference it.
        ASSERT_TRUE(description) << f.name;
        EXPECT_EQ(description->displayName, f.displayName);
        QStringList categories = rendererFilterCategories();
        // Reset alpha is expected in the shared categories without the video one; the other three
        // carry the full list.
        if (QLatin1String(f.name) == QLatin1String("ZVResetAlphaFilter"))
            categories.removeAll("CICategoryVideo");
        EXPECT_EQ(description->categories, categories) << f.name;
        auto filter = ci::Filter::filterWithName(f.name);
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->inputKeys(), f.keys) << f.name;
        // Defaults are applied first, so a key that is still null afterwards shows that the filter
        // declares none for it.
        filter->setDefaults();
        for (const QString& key : f.keys)
            EXPECT_TRUE(filter->valueForKey(key).isNull()) << f.name << " " << key.toStdString() << " has a default";
        EXPECT_TRUE(filter->outputImage().isNull()) << f.name << " without inputs";
    }
}

// Colour is not divided by the old alpha: half-transparent (0.25, 0.25, 0.25) stays 0.25 and turns
// opaque, and a clear pixel becomes opaque black.
TEST_F(AdjustmentKernels, ResetAlphaKeepsThePremultipliedColour)
{
    const ci::Image in = rowImage({{0.25f, 0.25f, 0.25f, 0.5f}, {0, 0, 0, 0}, {0.2f, 0.4f, 0.6f, 1}});
    expectRow(apply("ZVResetAlphaFilter", {{"inputImage", in}}),
              {{0.25f, 0.25f, 0.25f, 1}, {0, 0, 0, 1}, {0.2f, 0.4f, 0.6f, 1}}, "reset alpha");
    EXPECT_EQ(apply("ZVResetAlphaFilter", {{"inputImage", in}}).extent(), in.extent());
}

// Clamping acts on the colour divided by alpha, then multiplies by the clamped alpha. The fourth
// pixel goes (1.4, 0.4, −0.2) to (1, 0.4, 0) to (0.5, 0.2, 0). A negative alpha becomes 0 and
// takes the colour with it.
TEST_F(AdjustmentKernels, ClampColoursClampsAlphaToo)
{
    const ci::Image in = rowImage({{0.2f, 0.4f, 0.6f, 1},       // inside: kept
                                   {0.1f, 0.2f, 0.3f, 0.5f},    // inside, half-transparent: kept
                                   {1.5f, -0.2f, 0.5f, 1},      // over 1 and under 0
                                   {0.7f, 0.2f, -0.1f, 0.5f},   // (1.4, 0.4, −0.2) at half alpha
                                   {0.6f, 0.9f, 1.5f, 1.5f},    // alpha over 1: (0.4, 0.6, 1) made opaque
                                   {0.3f, 0.3f, 0.3f, -0.5f},   // alpha under 0
                                   {0, 0, 0, 0}});
    expectRow(apply("ZVClampColorsFilter", {{"inputImage", in}}),
              {{0.2f, 0.4f, 0.6f, 1}, {0.1f, 0.2f, 0.3f, 0.5f}, {1, 0, 0.5f, 1}, {0.5f, 0.2f, 0, 0.5f},
               {0.4f, 0.6f, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
              "clamp");
}

TEST_F(AdjustmentKernels, EqualizeStretchesTheLuma)
{
    const ci::Image in = rowImage({{0.2f, 0.4f, 0.3f, 1}, {0.1f, 0.2f, 0.15f, 0.5f}, {0.8f, 0.3f, 0.1f, 1},
                                   {1.4f, 0.5f, 0.2f, 1}, {0, 0, 0, 1}, {0, 0, 0, 0.5f}, {0, 0, 0, 0}});
    const auto equalize = [&](double gain, double offset) {
        return apply("ZVEqualizeFilter", {{"inputImage", in}, {"params", ci::Vector(gain, offset)}});
    };
    expectRow(equalize(1, 0),
              {{0.2f, 0.4f, 0.3f, 1}, {0.1f, 0.2f, 0.15f, 0.5f}, {0.8f, 0.3f, 0.1f, 1}, {1, 0.5f, 0.2f, 1},
               {0, 0, 0, 1}, {0, 0, 0, 0.5f}, {0, 0, 0, 0}},
              "(1, 0) keeps all but the clamp");
    // The second pixel shows the alpha handling: 0.1 at alpha 0.5 is 0.2, doubled to 0.4, stored
    // as 0.2. In the third, red 1.6 is cut to 1 while green and blue still double.
    expectRow(equalize(2, 0),
              {{0.4f, 0.8f, 0.6f, 1}, {0.2f, 0.4f, 0.3f, 0.5f}, {1, 0.6f, 0.2f, 1}, {1, 1, 0.4f, 1}, {0, 0, 0, 1},
               {0, 0, 0, 0.5f}, {0, 0, 0, 0}},
              "(2, 0) doubles and clamps");
    // Pixels 4 and 5 are black at alpha 1 and 0.5. Their target is 0 · 2 + 0.3, stored as 0.3 and
    // 0.15.
    const std::vector<Pixel> black = renderRow(equalize(2, 0.3), 7);
    EXPECT_TRUE(pixelNear(black[4], {0.3f, 0.3f, 0.3f, 1}, 1e-6f)) << "luma 0: the grey of Y′";
    EXPECT_TRUE(pixelNear(black[5], {0.15f, 0.15f, 0.15f, 0.5f}, 1e-6f));
    EXPECT_TRUE(pixelNear(renderRow(equalize(1, 1.5), 5)[4], {1, 1, 1, 1}, 1e-6f)) << "the grey is clamped";
}

TEST_F(AdjustmentKernels, KernelsMatchTheirFormulasOverVariedAlpha)
{
    const std::vector<Pixel> pixels = variedPixels();
    const ci::Image in = imageOf(pixels, 64);
    const struct {
        std::string what;
        QString name;
        ci::ValueMap values;
        Formula formula;
    } cases[] = {
        {"equalize", "ZVEqualizeFilter", {{"params", ci::Vector(1.7, -0.2)}},
         [](double r, double g, double b, double a) { return equalized(r, g, b, a, 1.7, -0.2); }},
        {"clamp", "ZVClampColorsFilter", {},
         [](double r, double g, double b, double a) {
             const double na = clamp01(a);
             return Pixel{float(clamp01(r) * na), float(clamp01(g) * na), float(clamp01(b) * na), float(na)};
         }},
        {"reset alpha", "ZVResetAlphaFilter", {},
         [](double r, double g, double b, double a) { return Pixel{float(r * a), float(g * a), float(b * a), 1}; }},
    };
    for (const auto& c : cases) {
        // The table entry is const and holds just the extra parameters, so the shared input is
        // added to a copy.
        ci::ValueMap values = c.values;
        values["inputImage"] = in;
        const Bitmap out = renderCIRect(apply(c.name, values), ci::Rect(0, 0, 64, 16));
        double worst = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Pixel& p = pixels[std::size_t(y * 64 + x)];
                const double a = p[3];
                // The formulas expect colour without alpha. At alpha 0 there is nothing to divide
                // by, and black is passed instead, which matches the zeros stored there; reset
                // alpha must still answer with opaque black.
                const Pixel expected = a > 0 ? c.formula(p[0] / a, p[1] / a, p[2] / a, a) : c.formula(0, 0, 0, a);
                const Pixel got = out.at(x, y); // both rows from the top
                for (std::size_t k = 0; k < 4; ++k)
                    worst = std::max(worst, double(std::fabs(got[k] - expected[k])));
            }
        }
        EXPECT_LT(worst, 1e-5) << c.what;
    }
}

// The output is the result image whether or not inputImage is set, and inputImage alone yields a
// null image instead of passing through.
TEST_F(AdjustmentKernels, AutoEnhanceCarrierHandsBackItsResult)
{
    const ci::Image result = rowImage({{0.2f, 0.4f, 0.6f, 1}});
    const ci::Image other = rowImage({{1, 0, 0, 1}});
    EXPECT_EQ(apply("ZVAutoEnhanceDummyFilter", {{"inputImage", other}, {"inputResultImage", result}}), result);
    EXPECT_EQ(apply("ZVAutoEnhanceDummyFilter", {{"inputResultImage", result}}), result);
    EXPECT_TRUE(apply("ZVAutoEnhanceDummyFilter", {{"inputImage", other}}).isNull());
}

TEST_F(AdjustmentKernels, HistogramRowReadsAsBucketHeights)
{
    // A 16 × 16 layer of 8-bit colours, a transparent corner, read as the
    // Levels and Curves views ask: 256 buckets, scale 0, range 0 to 1, the
    // alpha reset, one row rendered as ARGB8 through the guarded render.
    std::vector<Pixel> pixels;
    // One tally per 8-bit value and channel, the expectation the filter's buckets are held
    // against.
    std::vector<std::array<double, 3>> counts(256, {0, 0, 0});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // At (5, 2) this gives (80, 79, 200). Blue has just two values, so its two buckets
            // stand far above the red and green ones.
            const int v[3] = {(x * 16) % 256, (y * 37 + x) % 256, x < 8 ? 200 : 255};
            // Nine clear pixels are left out of the tally, so they must not raise bucket 0 or any
            // other.
            const bool clear = x < 3 && y < 3;
            pixels.push_back(clear ? Pixel{0, 0, 0, 0} : Pixel{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, 1});
            if (!clear)
                for (int c = 0; c < 3; ++c)
                    counts[std::size_t(v[c])][std::size_t(c)] += 1;
        }
    }
    // One maximum across all channels sets the common scale. It is 128, from blue 255 (8 columns
    // of 16 rows); blue 200 counts 128 − 9 = 119 and must read 119 / 128 · 255, rounded to 237.
    double tallest = 0;
    for (const auto& bucket : counts)
        tallest = std::max({tallest, bucket[0], bucket[1], bucket[2]});

    auto histogram = ci::Filter::filterWithName("CIHistogram");
    ASSERT_TRUE(histogram);
    histogram->setDefaults();
    histogram->setValue(imageOf(pixels, 16), "inputImage");
    histogram->setValue(256, "inputBuckets");
    histogram->setValue(0.95, "inputQuality");
    histogram->setValue(0, "inputScale");
    histogram->setValue(0, "inputRangeMin");
    histogram->setValue(1, "inputRangeMax");
    const ci::Image row = apply("ZVResetAlphaFilter", {{"inputImage", histogram->outputImage()}});
    // One column per bucket is what lets the loop below use the bucket number as the pixel index.
    ASSERT_EQ(row.extent(), ci::Rect(0, 0, 256, 1));
    // Many buckets are expected to be 0, so the buffer starts at 7 to make bytes the render did
    // not write show up.
    std::vector<std::uint8_t> bytes(256 * 4, 7);
    safeRender(IMCIRenderingContext(), row, bytes.data(), bytes.size(), {0, 0, 256, 1}, ci::PixelFormat::ARGB8, {});
    for (int i = 0; i < 256; ++i) {
        // Each pixel is four bytes with alpha first, so channel c of bucket i sits at 4i + 1 + c.
        EXPECT_EQ(bytes[std::size_t(4 * i)], 255) << "alpha of bucket " << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(int(bytes[std::size_t(4 * i + 1 + c)]), int(std::lround(counts[std::size_t(i)][std::size_t(c)] / tallest * 255)))
                << "bucket " << i << " channel " << c;
    }
}

}  // namespace AdjustmentKernelsTest
} // namespace rendertest
