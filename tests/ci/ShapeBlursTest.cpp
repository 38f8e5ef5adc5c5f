// The motion, disc and zoom blurs, the median and the noise-reduction mean
// as pixel functions: both paths against double-precision loops of their
// formulas, and the shapes they make.

#include "ConvolutionTestImages.h"

#include "ci/Convolution.h"
#include "ci/ConvolutionFFT.h"
#include "support/SimdTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>

namespace ShapeBlursTest {

using zvtest::FloatImage;

namespace {

constexpr double kTolerance = 2.0 / 255;

// Linear sample at a point (pixel centres at + 0.5), transparent outside.
double linearSample(const FloatImage& s, double px, double py, int c)
{
    const double u = px - 0.5, v = py - 0.5;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const double fx = u - i, fy = v - j;
    return (1 - fx) * (1 - fy) * s.value(i, j, c) + fx * (1 - fy) * s.value(i + 1, j, c)
        + (1 - fx) * fy * s.value(i, j + 1, c) + fx * fy * s.value(i + 1, j + 1, c);
}

using PixelFormula = std::function<double(const FloatImage& source, int x, int y, int c)>;

FloatImage direct(const FloatImage& source, int x, int y, int width, int height, const PixelFormula& formula)
{
    FloatImage out(x, y, width, height);
    for (int py = y; py < y + height; ++py)
        for (int px = x; px < x + width; ++px)
            for (int c = 0; c < 4; ++c)
                out.at(px, py)[c] = float(formula(source, px, py, c));
    return out;
}

PixelFormula motionFormula(double radius, double angle)
{
    return [=](const FloatImage& s, int x, int y, int c) {
        const int whole = int(std::floor(radius));
        double sum = 0;
        for (int t = -whole - 1; t <= whole + 1; ++t) {
            const double w = std::abs(t) <= whole ? 1.0 : radius - whole;
            sum += w * linearSample(s, x + 0.5 + t * std::cos(angle), y + 0.5 + t * std::sin(angle), c);
        }
        return sum / (2 * radius + 1);
    };
}

PixelFormula discFormula(double radius)
{
    return [=](const FloatImage& s, int x, int y, int c) {
        const int reach = int(std::ceil(radius));
        double sum = 0, total = 0;
        for (int j = -reach; j <= reach; ++j)
            for (int i = -reach; i <= reach; ++i) {
                const double w = std::clamp(radius + 0.5 - std::hypot(i, j), 0.0, 1.0);
                sum += w * s.value(x + i, y + j, c);
                total += w;
            }
        return sum / total;
    };
}

// The mean over s in [0, k], finely sampled.
PixelFormula zoomFormula(double cx, double cy, double k)
{
    return [=](const FloatImage& s, int x, int y, int c) {
        const double vx = x + 0.5 - cx, vy = y + 0.5 - cy;
        const int samples = 64 + int(16 * k * std::hypot(vx, vy));
        double sum = 0;
        for (int n = 0; n < samples; ++n) {
            const double f = 1 - k * (n + 0.5) / samples;
            sum += linearSample(s, cx + vx * f, cy + vy * f, c);
        }
        return sum / samples;
    };
}

double medianFormula(const FloatImage& s, int x, int y, int c)
{
    std::vector<double> v;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            v.push_back(s.value(x + i, y + j, c));
    std::sort(v.begin(), v.end());
    return v[4];
}

PixelFormula noiseFormula(double level)
{
    return [=](const FloatImage& s, int x, int y, int c) {
        auto luma = [&](int px, int py) {
            const double a = s.value(px, py, 3);
            return a > 0 ? (0.2125 * s.value(px, py, 0) + 0.7154 * s.value(px, py, 1) + 0.0721 * s.value(px, py, 2)) / a : 0.0;
        };
        double sum = 0;
        int count = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if ((i == 0 && j == 0) || std::fabs(luma(x + i, y + j) - luma(x, y)) < level) {
                    sum += s.value(x + i, y + j, c);
                    ++count;
                }
        return sum / count;
    };
}

using Operation = std::function<void(const ci::ConstFloatPixelRegion&, const ci::FloatPixelRegion&, ci::ConvolutionPath)>;

struct AccuracyCase {
    const char* name;
    Operation operation;
    PixelFormula formula;
    int margin; // how far past the source the output is checked
};

FloatImage dotImage(int size)
{
    FloatImage image(0, 0, size, size);
    float* p = image.at(size / 2, size / 2);
    p[0] = 1, p[1] = 0.5f, p[2] = 0.25f, p[3] = 1;
    return image;
}

FloatImage stepImage(int width, int height)
{
    FloatImage image(0, 0, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = x < width / 2 ? 0.1f : 0.9f;
            float* p = image.at(x, y);
            p[0] = v, p[1] = v * 0.5f, p[2] = 1 - v, p[3] = 1;
        }
    return image;
}

std::vector<AccuracyCase> accuracyCases()
{
    using P = ci::ConvolutionPath;
    auto motion = [](double r, double a) -> Operation {
        return [=](auto& s, auto& d, P p) { ci::motionBlur(s, d, r, a, p); };
    };
    auto disc = [](double r) -> Operation { return [=](auto& s, auto& d, P p) { ci::discBlur(s, d, r, p); }; };
    return {
        {"motion 3 at 0", motion(3, 0), motionFormula(3, 0), 4},
        {"motion 4.5 at pi/4", motion(4.5, std::numbers::pi / 4), motionFormula(4.5, std::numbers::pi / 4), 6},
        {"motion 6.25 at 2", motion(6.25, 2.0), motionFormula(6.25, 2.0), 8},
        {"disc 1", disc(1), discFormula(1), 1},
        {"disc 3.5", disc(3.5), discFormula(3.5), 4},
        {"disc 7.2", disc(7.2), discFormula(7.2), 8},
        {"zoom", [](auto& s, auto& d, P p) { ci::zoomBlur(s, d, 9.5, 8.5, 0.3, p); }, zoomFormula(9.5, 8.5, 0.3), 2},
        {"median", [](auto& s, auto& d, P p) { ci::medianFilter(s, d, p); }, medianFormula, 0},
        {"noise reduction", [](auto& s, auto& d, P p) { ci::noiseReductionMean(s, d, 0.1, p); }, noiseFormula(0.1), 0},
    };
}

} // namespace

// Each operation on a dot, a step and a photo-like patch, both paths (the
// fast one on every SIMD target), against its formula in double precision.
TEST(ShapeBlurs, BothPathsMatchTheirFormulas)
{
    const FloatImage sources[] = {dotImage(15), stepImage(19, 14), zvtest::photoLikeImage(21, 17)};
    for (const AccuracyCase& test : accuracyCases()) {
        for (const FloatImage& source : sources) {
            const int m = test.margin;
            const FloatImage expected = direct(source, -m, -m, source.width + 2 * m, source.height + 2 * m, test.formula);
            FloatImage reference(expected.x, expected.y, expected.width, expected.height);
            test.operation(source.region(), reference.region(), ci::ConvolutionPath::Reference);
            EXPECT_LT(zvtest::maximumDifference(reference, expected), kTolerance) << test.name;
            zvtest::forEachSimdTarget([&](const std::string& target) {
                FloatImage fast(expected.x, expected.y, expected.width, expected.height);
                test.operation(source.region(), fast.region(), ci::ConvolutionPath::Fast);
                EXPECT_LT(zvtest::maximumDifference(fast, expected), kTolerance) << test.name << " " << target;
                EXPECT_LT(zvtest::maximumDifference(fast, reference), 1e-4) << test.name << " " << target;
            });
        }
    }
}

namespace {

double channelSum(const FloatImage& image, int c)
{
    double sum = 0;
    for (std::size_t i = std::size_t(c); i < image.pixels.size(); i += 4)
        sum += image.pixels[i];
    return sum;
}

FloatImage blurredAround(const FloatImage& source, int margin, const std::function<void(const ci::FloatPixelRegion&)>& run)
{
    FloatImage out(source.x - margin, source.y - margin, source.width + 2 * margin, source.height + 2 * margin);
    run(out.region());
    return out;
}

} // namespace

TEST(ShapeBlurs, MotionBlurDrawsADotAsASegment)
{
    const FloatImage dot = dotImage(41); // at (20, 20)
    const double radius = 10;
    for (const double angle : {0.0, std::numbers::pi / 6, 2.0, -1.0}) {
        const FloatImage out = blurredAround(dot, 0, [&](auto& d) { ci::motionBlur(dot.region(), d, radius, angle); });
        const FloatImage opposite =
            blurredAround(dot, 0, [&](auto& d) { ci::motionBlur(dot.region(), d, radius, angle + std::numbers::pi); });
        EXPECT_LT(zvtest::maximumDifference(out, opposite), 1e-5) << angle;
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(channelSum(out, c), channelSum(dot, c), 1e-4) << angle;
        // Every lit pixel touches the segment (its samples spread over a pixel's
        // neighbours), and its ends are lit.
        const double ux = std::cos(angle), uy = std::sin(angle);
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x) {
                if (out.at(x, y)[3] <= 1e-6f)
                    continue;
                const double dx = x - 20, dy = y - 20;
                EXPECT_LT(std::fabs(-dx * uy + dy * ux), 1.5) << angle << " at " << x << "," << y;
                EXPECT_LT(std::fabs(dx * ux + dy * uy), radius + 1.5) << angle << " at " << x << "," << y;
            }
        const int ex = int(std::floor(20.5 + radius * ux)), ey = int(std::floor(20.5 + radius * uy));
        EXPECT_GT(out.at(ex, ey)[3], 0.01f) << angle;
    }
}

TEST(ShapeBlurs, DiscBlurDrawsADotAsASymmetricDisc)
{
    const FloatImage dot = dotImage(31); // at (15, 15)
    const FloatImage out = blurredAround(dot, 0, [&](auto& d) { ci::discBlur(dot.region(), d, 6.3); });
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(channelSum(out, c), channelSum(dot, c), 1e-4);
    for (int j = -8; j <= 8; ++j)
        for (int i = -8; i <= 8; ++i) {
            const float v = out.at(15 + i, 15 + j)[3];
            EXPECT_NEAR(v, out.at(15 - i, 15 + j)[3], 1e-6);
            EXPECT_NEAR(v, out.at(15 + j, 15 + i)[3], 1e-6);
            if (std::hypot(i, j) >= 6.8)
                EXPECT_EQ(v, 0.0f) << i << "," << j;
            if (std::hypot(i, j) <= 5.8)
                EXPECT_NEAR(v, out.at(15, 15)[3], 1e-6) << i << "," << j;
        }
}

// A large radius, where the chords' prefix sums run long, still matches
// the direct weighted sum.
TEST(ShapeBlurs, DiscBlurOfRadius100MatchesTheDirectSum)
{
    const FloatImage source = zvtest::photoLikeImage(40, 30);
    FloatImage fast(-80, -100, 100, 2);
    ci::discBlur(source.region(), fast.region(), 100);
    FloatImage reference(fast.x, fast.y, fast.width, fast.height);
    ci::discBlur(source.region(), reference.region(), 100, ci::ConvolutionPath::Reference);
    const FloatImage expected = direct(source, fast.x, fast.y, fast.width, fast.height, discFormula(100));
    EXPECT_LT(zvtest::maximumDifference(fast, expected), 1e-5);
    EXPECT_LT(zvtest::maximumDifference(reference, expected), 1e-6);
}

// Large discs go by tiled Fourier transforms: over several tiles, with
// strips cut by the destination's edges, and a source that covers only part
// of the destination, the same pixels as the direct sum. The tiles' sides
// take factors of 3 and 5 and differ, so every radix of the transforms runs.
TEST(ShapeBlurs, DiscBlurByTransformsMatchesTheDirectSum)
{
    struct Case {
        double radius;
        int sourceWidth, sourceHeight;
        int x, y, width, height;
    };
    const Case cases[] = {
        {7, 60, 45, -3, -5, 70, 53},       // one tile of 96 x 80, partial strips
        {7.6, 30, 20, -40, -30, 121, 97},  // the source inside a larger output
        {40, 120, 100, 5, -20, 150, 120},  // one tile, as the filter picks
        {9, 70, 60, -4, -6, 81, 181},      // 2 x 3 tiles of 64 x 80
        {12, 120, 100, -10, 3, 137, 137},  // 2 x 2 tiles of 96 x 96
        {30, 100, 80, -20, -10, 150, 100}, // one wide tile
    };
    bool three = false, five = false, oblong = false, several = false;
    const FloatImage photo = zvtest::photoLikeImage(120, 100);
    for (const Case& test : cases) {
        const ci::convolution::FFTTile tile =
            ci::convolution::fftTileFor(test.width, test.height, ci::discBlurReach(test.radius));
        for (const int side : {tile.width, tile.height}) {
            three = three || side % 3 == 0;
            five = five || side % 5 == 0;
        }
        oblong = oblong || tile.width != tile.height;
        several = several || tile.width - 2 * ci::discBlurReach(test.radius) < test.width;
        FloatImage source(0, 0, test.sourceWidth, test.sourceHeight);
        for (int y = 0; y < test.sourceHeight; ++y)
            for (int x = 0; x < test.sourceWidth; ++x)
                std::copy_n(photo.at(x, y), 4, source.at(x, y));
        FloatImage reference(test.x, test.y, test.width, test.height);
        ci::discBlur(source.region(), reference.region(), test.radius, ci::ConvolutionPath::Reference);
        zvtest::forEachSimdTarget([&](const std::string& target) {
            FloatImage transformed(test.x, test.y, test.width, test.height);
            ci::convolution::correlateByFFT(source.region(), transformed.region(), ci::discKernelWeights(test.radius),
                ci::discBlurReach(test.radius));
            EXPECT_LT(zvtest::maximumDifference(transformed, reference), 1e-5) << test.radius << " " << target;
        });
    }
    EXPECT_TRUE(three && five && oblong && several);
    EXPECT_TRUE(ci::convolution::fftIsCheaper(1000, 800, 40, 420));
    EXPECT_FALSE(ci::convolution::fftIsCheaper(100, 2, 100, 1030));
}

TEST(ShapeBlurs, ZoomBlurStreaksTowardsTheCentre)
{
    // Centre on the middle of pixel (20, 20).
    const double c = 20.5, k = 0.4;
    const FloatImage photo = zvtest::photoLikeImage(41, 41);
    const FloatImage zoomed = blurredAround(photo, 0, [&](auto& d) { ci::zoomBlur(photo.region(), d, c, c, k); });
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(zoomed.at(20, 20)[ch], photo.at(20, 20)[ch]);

    // A ring about the centre stays a ring: the output is as symmetric as the input.
    FloatImage ring(0, 0, 41, 41);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) {
            const double d = std::hypot(x - 20, y - 20);
            const float v = float(std::clamp(1.5 - std::fabs(d - 12), 0.0, 1.0));
            std::fill_n(ring.at(x, y), 4, v);
        }
    const FloatImage out = blurredAround(ring, 0, [&](auto& d) { ci::zoomBlur(ring.region(), d, c, c, k); });
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) {
            const int rx = 40 - y, ry = x; // a quarter turn about (20, 20)
            EXPECT_NEAR(out.at(x, y)[3], out.at(rx, ry)[3], 1e-4) << x << "," << y;
        }
    EXPECT_LT(out.at(32, 20)[3], ring.at(32, 20)[3]);
    EXPECT_GT(out.at(35, 20)[3], 0.05f); // drawn outward from a pull towards the centre

    // Two dots on a ray: the farther one smears over more pixels.
    FloatImage dots(0, 0, 61, 21);
    std::fill_n(dots.at(10, 10), 4, 1.0f);
    std::fill_n(dots.at(40, 10), 4, 1.0f);
    const FloatImage streaks = blurredAround(dots, 0, [&](auto& d) { ci::zoomBlur(dots.region(), d, 0.5, 10.5, 0.3); });
    auto litPixels = [&](int x0, int x1) {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            count += streaks.at(x, 10)[3] > 1e-3f;
        return count;
    };
    EXPECT_GT(litPixels(25, 61), litPixels(0, 25) + 3);
}

TEST(ShapeBlurs, MedianRemovesOutliersAndKeepsSteps)
{
    FloatImage image(0, 0, 12, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            float* p = image.at(x, y);
            const float a = x < 6 ? 0.5f : 1.0f;
            p[0] = 0.4f * a, p[1] = 0.2f * a, p[2] = 0.1f * a, p[3] = a;
        }
    float* outlier = image.at(3, 5);
    outlier[0] = outlier[1] = outlier[2] = outlier[3] = 1;
    FloatImage out(0, 0, 12, 10);
    ci::medianFilter(image.region(), out.region());
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 11; ++x)
            for (int c = 0; c < 4; ++c) {
                const float expected = image.at(x, y)[c];
                if (x == 3 && y == 5)
                    EXPECT_FLOAT_EQ(out.at(x, y)[c], image.at(2, 5)[c]);
                else
                    EXPECT_FLOAT_EQ(out.at(x, y)[c], expected) << x << "," << y;
            }
    const FloatImage photo = zvtest::photoLikeImage(20, 20);
    FloatImage filtered(-1, -1, 22, 22);
    ci::medianFilter(photo.region(), filtered.region());
    for (std::size_t i = 0; i < filtered.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(filtered.pixels[i + std::size_t(c)], filtered.pixels[i + 3]);
}

TEST(ShapeBlurs, NoiseReductionSmoothsNoiseAndKeepsSteps)
{
    // Grey noise of amplitude 0.01 on two flats 0.3 apart.
    FloatImage image(0, 0, 40, 20);
    std::uint32_t state = 7;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            state = state * 1664525u + 1013904223u;
            const float noise = (float(state >> 8) / float(1 << 24) - 0.5f) * 0.02f;
            const float v = (x < 20 ? 0.3f : 0.6f) + noise;
            float* p = image.at(x, y);
            p[0] = p[1] = p[2] = v, p[3] = 1;
        }
    FloatImage out(0, 0, 40, 20);
    ci::noiseReductionMean(image.region(), out.region(), 0.05);
    auto variance = [](const FloatImage& im, int x0, int x1) {
        double sum = 0, squares = 0;
        int n = 0;
        for (int y = 2; y < 18; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                sum += im.at(x, y)[0];
                squares += double(im.at(x, y)[0]) * im.at(x, y)[0];
            }
        return squares / n - (sum / n) * (sum / n);
    };
    EXPECT_LT(variance(out, 2, 18), variance(image, 2, 18) / 2);
    EXPECT_LT(variance(out, 22, 38), variance(image, 22, 38) / 2);
    for (int y = 0; y < 20; ++y) {
        EXPECT_LT(out.at(19, y)[0], 0.32f);
        EXPECT_GT(out.at(20, y)[0], 0.58f);
    }
}

TEST(ShapeBlurs, ZeroSizesCopy)
{
    const FloatImage photo = zvtest::photoLikeImage(9, 7);
    for (const auto& run : std::vector<std::function<void(const ci::FloatPixelRegion&)>>{
             [&](auto& d) { ci::motionBlur(photo.region(), d, 0, 1); },
             [&](auto& d) { ci::discBlur(photo.region(), d, 0); },
             [&](auto& d) { ci::zoomBlur(photo.region(), d, 3, 3, 0); },
             [&](auto& d) { ci::noiseReductionMean(photo.region(), d, 0); }}) {
        FloatImage out(0, 0, 9, 7);
        run(out.region());
        EXPECT_EQ(zvtest::maximumDifference(out, photo), 0.0);
    }
}

// Long streaks, where the fast path integrates along a fan of rays half a
// pixel apart instead of sampling each streak: within the same bound as the
// direct paths, and closer still on average, for a photo, sharp dots and a
// step, a centre inside and outside the image and k = 1.
TEST(ShapeBlurs, ZoomBlurOfLongStreaksMatchesItsFormula)
{
    FloatImage dots(0, 0, 72, 56);
    for (int y = 3; y < 56; y += 9)
        for (int x = 5; x < 72; x += 11)
            std::fill_n(dots.at(x, y), 4, 1.0f);
    const FloatImage sources[] = {zvtest::photoLikeImage(72, 56), dots, stepImage(72, 56)};
    const struct {
        double cx, cy, k;
    } cases[] = {{30.3, 24.8, 0.5}, {-40.5, 80.25, 0.35}, {24.5, 16.5, 1.0}};
    for (const FloatImage& source : sources)
        for (const auto& c : cases) {
            const FloatImage expected = direct(source, -4, -3, 80, 62, zoomFormula(c.cx, c.cy, c.k));
            FloatImage fast(-4, -3, 80, 62);
            ci::zoomBlur(source.region(), fast.region(), c.cx, c.cy, c.k);
            double total = 0;
            for (std::size_t i = 0; i < fast.pixels.size(); ++i)
                total += std::fabs(double(fast.pixels[i]) - expected.pixels[i]);
            EXPECT_LT(zvtest::maximumDifference(fast, expected), kTolerance) << c.cx << "," << c.cy << " k " << c.k;
            EXPECT_LT(total / double(fast.pixels.size()), 0.1 / 255) << c.cx << "," << c.cy << " k " << c.k;
        }
}

// Streaks of up to a few hundred pixels, over pieces of the fan at several
// distances from the centre: sampled pixels against the formula, on every
// SIMD target.
TEST(ShapeBlurs, ZoomBlurOfVeryLongStreaksMatchesItsFormula)
{
    const FloatImage source = zvtest::photoLikeImage(360, 48);
    const struct {
        double cx, cy, k;
    } cases[] = {{-30.5, 30.25, 0.6}, {180.5, 20.5, 0.9}};
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const auto& c : cases) {
            FloatImage fast(0, 0, 360, 48);
            ci::zoomBlur(source.region(), fast.region(), c.cx, c.cy, c.k);
            const PixelFormula formula = zoomFormula(c.cx, c.cy, c.k);
            double worst = 0;
            for (int y = 1; y < 48; y += 5)
                for (int x = 0; x < 360; x += 7)
                    for (int ch = 0; ch < 4; ch += 3)
                        worst = std::max(worst, std::fabs(fast.at(x, y)[ch] - formula(source, x, y, ch)));
            EXPECT_LT(worst, kTolerance) << target << " " << c.cx << "," << c.cy << " k " << c.k;
        }
    });
}

// Streaks crossing many rows, whose fan spreads its rays and samples them at
// column centres only, on a photo and a step: sampled pixels against the
// formula, within the same bounds, on every SIMD target.
TEST(ShapeBlurs, ZoomBlurOfStreaksHundredsLongMatchesItsFormula)
{
    const FloatImage sources[] = {zvtest::photoLikeImage(640, 600), stepImage(640, 600)};
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const FloatImage& source : sources) {
            FloatImage fast(0, 0, 640, 600);
            ci::zoomBlur(source.region(), fast.region(), 320.5, 290.25, 0.8);
            const PixelFormula formula = zoomFormula(320.5, 290.25, 0.8);
            double worst = 0, total = 0;
            int count = 0;
            for (int y = 2; y < 600; y += 23)
                for (int x = 3; x < 640; x += 19)
                    for (int ch = 1; ch < 4; ch += 2, ++count) {
                        const double error = std::fabs(fast.at(x, y)[ch] - formula(source, x, y, ch));
                        worst = std::max(worst, error);
                        total += error;
                    }
            EXPECT_LT(worst, kTolerance) << target;
            EXPECT_LT(total / count, 0.1 / 255) << target;
        }
    });
}

// Short streaks, sampled in runs of pixels with the same number of samples:
// the same as the reference's sampling, for streaks crossing many cells in
// every direction, runs of one pixel and of whole rows, long runs whose
// samples step back a column several times, runs reaching past the
// source's edges, on a region off the origin with the centre inside and
// outside it (every streak under zoomBlurDirectStreak pixels), on every SIMD
// target.
TEST(ShapeBlurs, ZoomBlurOfShortStreaksMatchesTheReferenceSampling)
{
    FloatImage photo = zvtest::photoLikeImage(40, 30);
    photo.x = -13, photo.y = -7;
    const FloatImage sources[] = {photo, dotImage(15)};
    const struct {
        double cx, cy, k;
    } cases[] = {{5.25, 3.75, 0.22}, {-20.5, 40.5, 0.1}, {7.5, 7.5, 0.25}, {-3.5, 11.25, 0.005}, {30.75, -9.5, 0.03}, {20.5, -50.25, 0.08}};
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const FloatImage& source : sources)
            for (const auto& c : cases) {
                FloatImage fast(source.x - 2, source.y - 2, source.width + 4, source.height + 4);
                FloatImage reference(fast.x, fast.y, fast.width, fast.height);
                ci::zoomBlur(source.region(), fast.region(), c.cx, c.cy, c.k);
                ci::zoomBlur(source.region(), reference.region(), c.cx, c.cy, c.k, ci::ConvolutionPath::Reference);
                const FloatImage expected =
                    direct(source, fast.x, fast.y, fast.width, fast.height, zoomFormula(c.cx, c.cy, c.k));
                EXPECT_LT(zvtest::maximumDifference(fast, reference), 1e-4)
                    << target << " " << c.cx << "," << c.cy << " k " << c.k;
                EXPECT_LT(zvtest::maximumDifference(fast, expected), kTolerance)
                    << target << " " << c.cx << "," << c.cy << " k " << c.k;
            }
    });
}

// A source reaching past the destination grown by the reach is read in
// place; one that does not is copied with transparent pixels around it.
// The same pixels either way give the same bits, on every target.
TEST(ShapeBlurs, DiscBlurReadsInPlaceWhatItWouldHaveCopied)
{
    const FloatImage photo = zvtest::photoLikeImage(160, 120);
    zvtest::forEachSimdTarget([&](const std::string& target) {
        for (const double radius : {1.5, 8.0, 9.0}) {
            const int r = ci::discBlurReach(radius);
            // Some rows and columns of the grown destination left out of the cut.
            FloatImage out(30, 21, 61, 43);
            const int x0 = out.x - r + 2, y0 = out.y - r + 1;
            FloatImage cut(x0, y0, out.width + 2 * r - 3, out.height + 2 * r - 2);
            FloatImage grown(out.x - r, out.y - r, out.width + 2 * r, out.height + 2 * r);
            for (int y = cut.y; y < cut.y + cut.height; ++y)
                for (int x = cut.x; x < cut.x + cut.width; ++x) {
                    std::copy_n(photo.at(x, y), 4, cut.at(x, y));
                    std::copy_n(photo.at(x, y), 4, grown.at(x, y));
                }
            FloatImage copied = out, inPlace = out;
            ci::discBlur(cut.region(), copied.region(), radius);
            ci::discBlur(grown.region(), inPlace.region(), radius);
            EXPECT_EQ(std::memcmp(copied.pixels.data(), inPlace.pixels.data(), copied.pixels.size() * 4), 0)
                << target << " radius " << radius;
        }
    });
}
}  // namespace ShapeBlursTest
