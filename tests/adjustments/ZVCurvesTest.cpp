// The curve routines, the calculator's values image and the curves filter:
// the tables of hand-worked curves, both values-image forms, the spline's
// coefficients against a double-precision natural spline, and the filter on
// pixels against a double-precision lookup.
#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVCValuesCalculator.h"
#include "adjustments/ZVCurveRoutines.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ZVCurvesTest {

namespace {

using Points = std::vector<ZVCurvePoint>;

// Setting the points is not enough: recalculateCurveValues derives the table and the coefficients
// A to D from them, so it has to run after the points are in place.
ZVCurveChannel channelOf(Points points)
{
    ZVCurveChannel channel;
    channel.points = std::move(points);
    recalculateCurveValues(channel);
    return channel;
}

// Every channel the reset curve but those given.
ZVCurveChannels channelsWith(std::initializer_list<std::pair<int, Points>> curves)
{
    // A new channel already holds the two diagonal points, but still needs its table worked out.
    // The given curves then replace whole channels; if a number were given twice, the last would
    // win.
    ZVCurveChannels channels;
    for (ZVCurveChannel& channel : channels)
        recalculateCurveValues(channel);
    for (const auto& [number, points] : curves)
        channels[std::size_t(number)] = channelOf(points);
    return channels;
}

// A row is 256 pixels of four floats, 16 bytes each, which makes the 4096 bytes that the array
// holds exactly.
std::array<float, 4 * 256> floatPixels(const ci::Image& image)
{
    std::array<float, 4 * 256> pixels{};
    ci::Context().render(image, pixels.data(), 256 * 16, ci::Rect(0, 0, 256, 1), ci::PixelFormat::RGBAf);
    return pixels;
}

TEST(CurveRoutinesTest, TablesOfHandWorkedCurves)
{
    // Entries are whole numbers, rounded from the spline. In "one bend" the first segment has a
    // slope of about 2.1675 at its start and a cubic term of about −0.0000409, so level 16 gives
    // 34.68 − 0.17 = 34.51, stored as 35. Outside the points the table keeps the nearest end's
    // value, as "flat ends" shows at 29 and 221.
    const struct {
        const char* name;
        Points points;
        std::vector<std::pair<int, float>> entries; // level, table value
    } cases[] = {
        {"reset", {{0, 0}, {255, 255}}, {{0, 0}, {1, 1}, {77, 77}, {128, 128}, {254, 254}, {255, 255}}},
        {"inverted", {{0, 255}, {255, 0}}, {{0, 255}, {1, 254}, {100, 155}, {254, 1}, {255, 0}}},
        {"one bend",
         {{0, 0}, {64, 128}, {255, 255}},
         {{16, 35}, {32, 68}, {64, 128}, {96, 174}, {128, 206}, {192, 241}, {255, 255}}},
        {"dip below 0", {{0, 0}, {32, 200}, {64, 40}, {255, 255}}, {{70, 2}, {71, 0}, {130, 0}, {200, 0}, {201, 1}}},
        {"flat ends", {{30, 90}, {220, 180}}, {{0, 90}, {29, 90}, {30, 90}, {220, 180}, {221, 180}, {255, 180}}},
        {"step", {{55, 0}, {55, 255}}, {{0, 0}, {54, 0}, {55, 255}, {56, 255}, {255, 255}}},
    };
    for (const auto& c : cases) {
        const ZVCurveChannel channel = channelOf(c.points);
        for (const auto& [level, value] : c.entries)
            EXPECT_EQ(channel.table[std::size_t(level)], value) << c.name << " at " << level;
        // The step's two points share x = 55, so its one segment has width 0. A and C are the
        // coefficients found by dividing by the width, and without special care they would come
        // out infinite or not a number.
        for (float coefficient : channel.A)
            EXPECT_TRUE(std::isfinite(coefficient)) << c.name;
        for (float coefficient : channel.C)
            EXPECT_TRUE(std::isfinite(coefficient)) << c.name;
    }
    // The dip: every entry from 71 to 200 is 0.
    const ZVCurveChannel dip = channelOf({{0, 0}, {32, 200}, {64, 40}, {255, 255}});
    // After the steep fall from 200 to 40 the natural spline swings on below 0, and the table
    // holds such values at 0. The neighbours 70 and 201, checked above, are still 2 and 1.
    for (int level = 71; level <= 200; ++level)
        EXPECT_EQ(dip.table[std::size_t(level)], 0.0f) << level;
    // The reset and the inverted curve, entry by entry.
    const ZVCurveChannel reset = channelOf({{0, 0}, {255, 255}}), inverted = channelOf({{0, 255}, {255, 0}});
    for (int level = 0; level < 256; ++level) {
        EXPECT_EQ(reset.table[std::size_t(level)], float(level));
        EXPECT_EQ(inverted.table[std::size_t(level)], float(255 - level));
    }
    // With a count of 1 the answer must come before a pointer is read, as all of them are null
    // here.
    EXPECT_EQ(getCurveValueAtX(10, nullptr, 1, nullptr, nullptr, nullptr, nullptr), 0.0f) << "fewer than two points";
    EXPECT_EQ(clamp0255(-3), 0.0f);
    EXPECT_EQ(clamp0255(300), 255.0f);
    // The clamp keeps fractions, so rounding to whole table entries is not its work.
    EXPECT_EQ(clamp0255(17.5f), 17.5f);
}

TEST(CurveRoutinesTest, TheComponentCurveComesBeforeTheComposite)
{
    // Red 100 → 150, composite 150 → 200.
    const ZVCurveChannels channels =
        channelsWith({{ZVCurveRed, {{0, 0}, {100, 150}, {255, 255}}}, {ZVCurveComposite, {{0, 0}, {150, 200}, {255, 255}}}});
    // Checked first, so that a failure below points to the combining and not to the red curve.
    // Taken the other way round, the composite would send 100 to about 147 and red would send that
    // to about 196, so the expected 200 tells the two orders apart.
    ASSERT_EQ(channels[ZVCurveRed].table[100], 150.0f);
    const ZVCurveEntries entries = combinedCurveEntries(channels);
    EXPECT_EQ(entries[100][0], 200.0f);
    // Green and blue are on the diagonal, so their combined entry must equal the composite's table
    // by itself. Index 0 of an entry is red, 1 green and 2 blue.
    for (std::size_t level : {0u, 40u, 100u, 150u, 231u}) {
        EXPECT_EQ(entries[level][1], channels[ZVCurveComposite].table[level]) << "green " << level;
        EXPECT_EQ(entries[level][2], channels[ZVCurveComposite].table[level]) << "blue " << level;
    }
}

TEST(CurveRoutinesTest, BothValuesImageFormsOfTheResetCurveHoldEachLevel)
{
    ZVCValuesCalculator& calculator = ZVCValuesCalculator::sharedInstance();
    // The calculator is one shared object whose curves outlive a test, so each test that uses it
    // has to reset it before relying on the diagonal.
    calculator.resetCalculator();
    const ci::Image floats = calculator.valuesImageForColorSpace(ci::ColorSpace::genericRGB(), false);
    EXPECT_EQ(floats.extent(), ci::Rect(0, 0, 256, 1));
    const auto pixels = floatPixels(floats);
    ZVCurveChannels channels = channelsWith({});
    const ci::Image bytes = byteValuesImage(channels);
    EXPECT_EQ(bytes.extent(), ci::Rect(0, 0, 256, 1));
    std::array<std::uint8_t, 4 * 256> argb{};
    ci::Context().render(bytes, argb.data(), 1024, ci::Rect(0, 0, 256, 1), ci::PixelFormat::ARGB8);
    for (int i = 0; i < 256; ++i) {
        // The float pixels hold alpha last, at 4i + 3, while ARGB8 holds it first, which is why
        // the colour bytes start at 4i + 1. Equality is exact: the float form must hold i / 255 as
        // computed here, and the byte form i itself.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(pixels[std::size_t(4 * i + k)], float(i) / 255.0f) << i;
            EXPECT_EQ(argb[std::size_t(4 * i + 1 + k)], i) << i;
        }
        EXPECT_EQ(pixels[std::size_t(4 * i + 3)], 1.0f);
        EXPECT_EQ(argb[std::size_t(4 * i)], 255);
    }
    // The preview's image and the commit's are the same.
    EXPECT_EQ(floatPixels(calculator.valuesImageForColorSpace(ci::ColorSpace::sRGB(), true)), pixels);
}

TEST(CurveRoutinesTest, TheCalculatorTakesTheStepAndRefusesDisorderedPoints)
{
    ZVCValuesCalculator& calculator = ZVCValuesCalculator::sharedInstance();
    calculator.resetCalculator();
    const platform::Point step[] = {{55, 0}, {55, 255}};
    calculator.setPoints(step, 2, ZVCurveRed);
    EXPECT_EQ(calculator.channel(ZVCurveRed).table[54], 0.0f);
    EXPECT_EQ(calculator.channel(ZVCurveRed).table[55], 255.0f);
    // The handler is swapped for one that does nothing, so that an assertion raised by the refused
    // calls does not reach the usual one. It is put back before the expectations run.
    const auto previous = platform::setAssertionHandler([](const char*, int, const QString&) {});
    // Two points at x = 90 among four are refused, although the two-point step with both at 55 was
    // taken above: an equal x is allowed only in that form.
    const platform::Point disordered[] = {{0, 0}, {90, 40}, {90, 80}, {255, 255}};
    calculator.setPoints(disordered, 4, ZVCurveGreen);
    calculator.setPoints(step, 2, 4);
    // One point makes no curve, so blue must keep its old two.
    calculator.setPoints(step, 1, ZVCurveBlue);
    platform::setAssertionHandler(previous);
    for (int channel : {ZVCurveGreen, ZVCurveBlue})
        EXPECT_EQ(calculator.channel(channel).points.size(), 2u) << "left as it was";
    // The point count alone would not show which curve green holds; entry 90 equal to 90 shows it
    // is still the diagonal, not the refused 40 or 80.
    EXPECT_EQ(calculator.channel(ZVCurveGreen).table[90], 90.0f);
}

// The natural spline in double precision, by the second derivatives of
// the tridiagonal system solved with the Thomas algorithm.
struct Reference {
    // One entry per segment, so one fewer than the points. On segment i the value is a·t³ + b·t² +
    // c·t + d, with t measured from that segment's left point.
    std::vector<double> a, b, c, d;
};

// Needs at least two points with strictly rising x, because the segment widths are divisors. The
// second derivatives at both ends stay 0, which is what makes the spline natural.
Reference naturalSpline(const std::vector<double>& x, const std::vector<double>& y)
{
    const std::size_t n = x.size();
    std::vector<double> h(n - 1), second(n, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i)
        h[i] = x[i + 1] - x[i];
    // Two points leave no inner unknown. All second derivatives are then 0, so a and b vanish and
    // c is the plain slope.
    if (n > 2) {
        const std::size_t m = n - 2;
        std::vector<double> diag(m), upper(m), rhs(m);
        for (std::size_t k = 0; k < m; ++k) {
            const std::size_t i = k + 1;
            // Unknown k belongs to point k + 1, as the two ends are known. The entry below the
            // diagonal in row k is h[k], so it is used straight from the widths in the elimination
            // and not stored.
            diag[k] = 2 * (h[i - 1] + h[i]);
            upper[k] = h[i];
            rhs[k] = 6 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1]);
        }
        for (std::size_t k = 1; k < m; ++k) {
            const double f = h[k] / diag[k - 1];
            diag[k] -= f * upper[k - 1];
            rhs[k] -= f * rhs[k - 1];
        }
        // The index is unsigned, so the test comes before the decrement and the loop ends after k
        // = 0. The last row has no unknown to its right, hence the 0.0.
        for (std::size_t k = m; k-- > 0;)
            second[k + 1] = (rhs[k] - (k + 1 < m ? upper[k] * second[k + 2] : 0.0)) / diag[k];
    }
    Reference out;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // For (0, 0), (64, 128), (255, 255) the middle second derivative is 6 · (127/191 − 2) /
        // 510 ≈ −0.0157, which gives the first segment a ≈ −0.0000409, b = 0, c ≈ 2.1675 and d =
        // 0.
        out.a.push_back((second[i + 1] - second[i]) / (6 * h[i]));
        out.b.push_back(second[i] / 2);
        out.c.push_back((y[i + 1] - y[i]) / h[i] - h[i] * (2 * second[i] + second[i + 1]) / 6);
        out.d.push_back(y[i]);
    }
    return out;
}

TEST(CurveRoutinesTest, CoefficientsMatchADoublePrecisionNaturalSpline)
{
    // The fixed seed repeats the same curves from run to run. The order std::shuffle gives may
    // still differ between standard libraries, so a failing trial number need not mean the same
    // curve elsewhere.
    std::mt19937 random(153);
    for (int trial = 0; trial < 200; ++trial) {
        // Trial 0 has 2 points, trial 18 has 20, and trial 19 starts again at 2, so the straight
        // line without inner points is covered too.
        const int n = 2 + trial % 19;
        // Distinct whole levels at least 4 apart, as a curve editor makes them.
        std::vector<int> levels(256 / 4);
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] = int(4 * i) + int(random() % 4);
        // The 64 candidates are distinct and end at 255 at most (252 + 3). Shuffling and cutting
        // picks n of them, and sorting restores the rising order the spline depends on.
        std::shuffle(levels.begin(), levels.end(), random);
        levels.resize(std::size_t(n));
        std::sort(levels.begin(), levels.end());
        Points points;
        std::vector<double> x, y;
        for (int level : levels) {
            const float out = float(random() % 256);
            points.push_back({float(level), out});
            x.push_back(level);
            y.push_back(out);
        }
        const ZVCurveChannel channel = channelOf(points);
        const Reference expected = naturalSpline(x, y);
        // The coefficients are compared directly because the table, rounded and held to 0 to 255,
        // would hide small errors in them.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            EXPECT_NEAR(channel.A[i], expected.a[i], 1e-3) << "trial " << trial << " segment " << i;
            EXPECT_NEAR(channel.B[i], expected.b[i], 1e-3) << "trial " << trial << " segment " << i;
            EXPECT_NEAR(channel.C[i], expected.c[i], 1e-3) << "trial " << trial << " segment " << i;
            EXPECT_NEAR(channel.D[i], expected.d[i], 1e-3) << "trial " << trial << " segment " << i;
        }
    }
}

class CurvesFilterTest : public testing::Test {
protected:
    // The tests look the filter up by its name, so it has to be registered before any of them
    // runs.
    void SetUp() override { registerAdjustmentsFilters(); }

    // A ramp whose entries differ from level to level: red 255 − i, green
    // i² / 255, blue i / 2, in 0 to 1.
    static std::array<float, 4 * 256> rampPixels()
    {
        // The three components have different shapes, so a lookup that mixes up two components
        // gives a visibly wrong number.
        std::array<float, 4 * 256> ramp{};
        for (int i = 0; i < 256; ++i) {
            ramp[std::size_t(4 * i)] = float(255 - i) / 255.0f;
            ramp[std::size_t(4 * i + 1)] = float(i * i) / 255.0f / 255.0f;
            ramp[std::size_t(4 * i + 2)] = float(i) / 2.0f / 255.0f;
            ramp[std::size_t(4 * i + 3)] = 1.0f;
        }
        return ramp;
    }

    // The lookup of an unpremultiplied component in double precision.
    static double lookedUp(const std::array<float, 4 * 256>& ramp, int component, double value)
    {
        // A value of 0.5 becomes 127.5, halfway between entries 127 and 128. A value of 1.3 is
        // held at 255, where the upper entry is held at 255 as well so as not to run off the ramp.
        const double s = std::clamp(value * 255.0, 0.0, 255.0);
        const int low = int(std::floor(s)), high = std::min(low + 1, 255);
        const double f = s - low;
        return std::clamp(ramp[std::size_t(4 * low + component)] * (1 - f) + ramp[std::size_t(4 * high + component)] * f,
                          0.0, 1.0);
    }
};

TEST_F(CurvesFilterTest, LooksEachUnpremultipliedComponentUpBetweenEntriesAndKeepsAlpha)
{
    const std::array<float, 4 * 256> ramp = rampPixels();
    const ci::Image rez = ci::Image::imageWithBitmapCopy(ramp.data(), 4096, 256, 1, ci::PixelFormat::RGBAf);
    // Unpremultiplied colours and alpha.
    const std::vector<std::array<float, 4>> colours = {
        {1.0f, 0.0f, 0.5f, 1.0f},        {0.0f, 1.0f, 127.5f / 255.0f, 1.0f}, {0.3f, 0.61f, 0.999f, 1.0f},
        {0.5f, 0.25f, 1.0f, 0.5f},       {0.8f, 0.1f, 0.45f, 0.2f},          {0.4f, 0.4f, 0.4f, 0.0f},
        {1.3f, -0.2f, 0.5f, 1.0f}, // out of range: the first and last entries
    };
    // The bitmap is premultiplied: a blue of 1.0 at alpha 0.5 goes in as 0.5. The filter has to
    // divide by alpha, look up 1.0 and multiply again; looking up 0.5 directly would read the
    // wrong entries.
    std::vector<float> in;
    for (const auto& c : colours)
        in.insert(in.end(), {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]});
    const int width = int(colours.size());
    const ci::Image image = ci::Image::imageWithBitmapCopy(in.data(), width * 16, width, 1, ci::PixelFormat::RGBAf);
    const auto filter = ci::Filter::filterWithName("ZVCurvesFilter", {{"inputImage", image}, {"rezImage", rez}});
    ASSERT_TRUE(filter);
    const ci::Image output = filter->outputImage();
    ASSERT_TRUE(output);
    EXPECT_EQ(output.extent(), image.extent());
    std::vector<float> out(in.size());
    ci::Context().render(output, out.data(), width * 16, ci::Rect(0, 0, width, 1), ci::PixelFormat::RGBAf);
    for (int i = 0; i < width; ++i) {
        const auto& c = colours[std::size_t(i)];
        const float* o = out.data() + 4 * i;
        EXPECT_FLOAT_EQ(o[3], c[3]) << "pixel " << i << ": alpha kept";
        for (int k = 0; k < 3; ++k) {
            // At alpha 0 the stored components are 0 and no colour can be divided back out, so the
            // output is expected to be 0 and not the result of a division by zero.
            const double expected = c[3] > 0 ? lookedUp(ramp, k, c[std::size_t(k)]) * c[3] : 0.0;
            EXPECT_NEAR(o[k], expected, 1e-5) << "pixel " << i << " component " << k;
        }
    }
    // 1.0 reads entry 255, 0.0 entry 0, 0.5 the middle of entries 127 and 128.
    EXPECT_NEAR(out[0], ramp[4 * 255], 1e-6);
    EXPECT_NEAR(out[1], ramp[1], 1e-6);
    EXPECT_NEAR(out[2], (ramp[4 * 127 + 2] + ramp[4 * 128 + 2]) / 2, 1e-6);
    // Half transparent: the entry premultiplied by 0.5.
    EXPECT_NEAR(out[4 * 3 + 2], ramp[4 * 255 + 2] * 0.5f, 1e-6);
    EXPECT_NEAR(out[4 * 3], (ramp[4 * 127] + ramp[4 * 128]) / 2 * 0.5f, 1e-6);

    // The vector rows against the plain ones, over lengths that end inside a vector.
    std::array<float, 3 * 256> planes{};
    // The row functions take the table as three runs of 256, one per component, not interleaved
    // with an alpha as in the image.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            planes[std::size_t(256 * k + i)] = ramp[std::size_t(4 * i + k)];
    for (int count = 1; count <= width; ++count) {
        // Each buffer holds exactly count pixels, so a vector row must not write a whole vector
        // beyond the end of a shorter one.
        std::vector<float> fast(std::size_t(count) * 4), plain(std::size_t(count) * 4);
        adjustments::curvesRow(in.data(), fast.data(), count, planes.data());
        adjustments::reference::curvesRow(in.data(), plain.data(), count, planes.data());
        for (std::size_t j = 0; j < fast.size(); ++j)
            EXPECT_NEAR(fast[j], plain[j], 1e-6) << count << " pixels, float " << j;
    }
}

TEST_F(CurvesFilterTest, MakesNoOutputWithoutBothImagesAndDeclaresItself)
{
    const std::array<float, 4 * 256> ramp = rampPixels();
    const ci::Image rez = ci::Image::imageWithBitmapCopy(ramp.data(), 4096, 256, 1, ci::PixelFormat::RGBAf);
    const ci::Image image = ci::Image::imageWithColor(ci::Color(0.2, 0.4, 0.6, 1));
    // Leaving out an input does not stop the filter from being made; it shows up as an empty
    // output image.
    EXPECT_FALSE(ci::Filter::filterWithName("ZVCurvesFilter", {{"inputImage", image}})->outputImage());
    EXPECT_FALSE(ci::Filter::filterWithName("ZVCurvesFilter", {{"rezImage", rez}})->outputImage());
    const ci::FilterDescription* description = ci::Filter::attributesForFilterName("ZVCurvesFilter");
    ASSERT_TRUE(description);
    EXPECT_EQ(description->displayName, "Custom Curves Filter");
    EXPECT_EQ(description->categories, (QStringList{"CICategoryCompositeOperation", "CICategoryStillImage",
                                                    "CICategoryInterlaced", "CICategoryNonSquarePixels"}));
    // filter() matches parts of names, so an empty result also rules out longer names that contain
    // this one.
    EXPECT_TRUE(ci::Filter::filterNamesInCategory("CICategoryColorAdjustment").filter("ZVCurvesFilter").isEmpty());
}

} // namespace

}  // namespace ZVCurvesTest
