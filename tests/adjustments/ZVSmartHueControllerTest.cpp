// The hue calculator's tables and lookup image, and the two hue filters on
// pixels: ZV_CIF_HueSaturationBig against a double-precision reference of
// its four stages written here, and ZVSmartHueFilter on hand-worked colours.

#include "adjustments/ZVAdjustmentRows.h"
#include "adjustments/ZVAdjustmentsFilters.h"
#include "adjustments/ZVHSLConversions.h"
#include "adjustments/ZVSmartHueController.h"

#include "ci/Context.h"
#include "ci/Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace ZVSmartHueControllerTest {

namespace {

using Ranges = ZVSmartHueController::Ranges;

// One channel's sliders and, if wanted, a band of its own. Channel 0 is Master, and the numbers
// from 1 on are the colour bands, beginning with Reds, Yellows and Greens.
struct ChannelSetting {
    int channel;
    float hue, saturation, lightness;
    Ranges ranges{};
    // While this is true, ranges is ignored and the channel's default band is used, so a short
    // list such as {1, 30, 0, 0} is enough. A setting with its own band has to pass false after
    // its four angles.
    bool defaultRanges = true;
};

// The calculator reset, given the settings (every other channel neutral) and computed.
ZVSmartHueController& tablesFor(const std::vector<ChannelSetting>& settings)
{
    // There is one shared calculator, so each call overwrites the tables of the one before, and
    // references returned earlier show the new values. Checks on one set of tables must come
    // before the next call.
    ZVSmartHueController& hues = ZVSmartHueController::sharedInstance();
    hues.resetCalculations();
    // Puts every channel back to zero with its default band, so that a custom band from an earlier
    // test does not remain. The wanted settings go on top, and the tables are computed last, once
    // all of them are in place.
    for (int c = 0; c < ZVSmartHueController::kChannelCount; ++c)
        hues.setHue(0, 0, 0, ZVSmartHueController::defaultRanges()[std::size_t(c)].data(), c);
    for (const ChannelSetting& s : settings) {
        const Ranges ranges = s.defaultRanges ? ZVSmartHueController::defaultRanges()[std::size_t(s.channel)] : s.ranges;
        hues.setHue(s.hue, s.saturation, s.lightness, ranges.data(), s.channel);
    }
    hues.calculateHueSaturationTable();
    return hues;
}

TEST(ZVSmartHueController, TablesOfTheChannelsSettings)
{
    {
        SCOPED_TRACE("neutral");
        const ZVSmartHueController& hues = tablesFor({});
        for (int i = 0; i < 360; ++i) {
            // With nothing set, each degree maps to itself and the other tables hold zero; this is
            // the baseline for the shifts below.
            EXPECT_EQ(hues.hueFinal()[std::size_t(i)], float(i));
            EXPECT_EQ(hues.satFinal()[std::size_t(i)], 0.0f);
            EXPECT_EQ(hues.lghFinal()[std::size_t(i)], 0.0f);
            EXPECT_EQ(hues.masterLghFinal()[std::size_t(i)], 0.0f);
        }
    }
    {
        SCOPED_TRACE("Reds +30 over its band through 0");
        const ZVSmartHueController& hues = tablesFor({{1, 30, 0, 0}});
        const auto& h = hues.hueFinal();
        // The band rises from 315 to 345 and falls from 15 to 45. At 330 half of the 30 applies,
        // giving 345. At 344 the shift is 29, and 373 wraps to 13.
        EXPECT_EQ(h[330], 345.0f);
        EXPECT_EQ(h[344], 13.0f);
        EXPECT_EQ(h[0], 30.0f);
        EXPECT_EQ(h[45], 45.0f);
        EXPECT_EQ(h[100], 100.0f);
        for (int i = 0; i < 360; ++i) {
            // The band passes through 0, so it is the union of two ends and not one interval. At
            // 315 and 45 the strength is exactly 0, which is why those degrees count as outside.
            const bool inBand = i >= 316 || i <= 44;
            EXPECT_EQ(h[std::size_t(i)] != float(i), inBand) << i;
        }
    }
    {
        SCOPED_TRACE("Master half a turn, with no ramp");
        const ZVSmartHueController& hues = tablesFor({{0, 180, 0, -40}});
        // 200 + 180 is 380, which wraps to 20. Master has no band edges, so every degree turns by
        // the full amount.
        EXPECT_EQ(hues.hueFinal()[200], 20.0f);
        EXPECT_EQ(hues.hueFinal()[0], 180.0f);
        EXPECT_EQ(hues.hueFinal()[359], 179.0f);
        for (int i = 0; i < 360; ++i) {
            // Master's lightness has a table of its own and does not enter lghFinal, because the
            // filter applies the two in different ways and one after the other.
            EXPECT_EQ(hues.masterLghFinal()[std::size_t(i)], -40.0f) << i;
            EXPECT_EQ(hues.lghFinal()[std::size_t(i)], 0.0f) << i;
        }
    }
    {
        SCOPED_TRACE("an accumulated Master turn of 680");
        // 100 − 680 is −580, and two full turns have to be added to reach 140. A single correction
        // would stop at −220.
        EXPECT_EQ(tablesFor({{0, -680, 0, 0}}).hueFinal()[100], 140.0f);
    }
    {
        SCOPED_TRACE("exactly 360 stays");
        // The wrap applies beyond 360 and not at it, so 359 + 1 is kept as 360 instead of becoming
        // 0.
        EXPECT_EQ(tablesFor({{0, 1, 0, 0}}).hueFinal()[359], 360.0f);
    }
    {
        SCOPED_TRACE("overlapping bands add, and the sums clamp");
        // Yellows 15–105 and Greens 75–165 overlap from 76 to 104.
        const ZVSmartHueController& hues = tablesFor({{2, 0, 70, -30}, {3, 0, 60, -30}, {1, 0, 0, 0}});
        EXPECT_EQ(hues.satFinal()[60], 70.0f);
        EXPECT_EQ(hues.satFinal()[120], 60.0f);
        // 75 + 15: Yellows' falling side at t = 0.5 (35) and Greens' rising at t = 0.5 (30).
        EXPECT_EQ(hues.satFinal()[90], 65.0f);
        // At 90 both bands are at half strength and each gives −15, so they add to −30.
        EXPECT_EQ(hues.lghFinal()[90], -30.0f);
        // Greens moved onto Yellows' full strength.
        const ZVSmartHueController& clamped =
            tablesFor({{2, 0, 90, -90}, {3, 0, 90, -90, {40, 45, 75, 80}, false}});
        // Both bands are at full strength at 60, so the sums of 180 and −180 are cut to 100 and
        // −100.
        EXPECT_EQ(clamped.satFinal()[60], 100.0f);
        EXPECT_EQ(clamped.lghFinal()[60], -100.0f);
        // Greens ends at 80 here, so 100 lies on Yellows' falling side alone: (105 − 100) / 30 of
        // −90 is −15.
        EXPECT_EQ(clamped.lghFinal()[100], -15.0f);
        const ZVSmartHueController& master = tablesFor({{0, 0, 80, 0}, {5, 0, 80, 0}});
        // Unlike its lightness, Master's saturation goes into the same table as the bands'. At 240
        // it meets channel 5 and 160 is cut to 100; at 100 it stands alone with 80.
        EXPECT_EQ(master.satFinal()[240], 100.0f);
        EXPECT_EQ(master.satFinal()[100], 80.0f);
    }
    {
        SCOPED_TRACE("the rising side ceils, the falling side floors");
        // Greens 75, 105, 135, 165 with −10: at 80 −1.67 ceils to −1, at 164 −0.33 floors to −1.
        const ZVSmartHueController& hues = tablesFor({{3, -10, 0, 0}});
        EXPECT_EQ(hues.hueFinal()[80], 80.0f - 1.0f);
        EXPECT_EQ(hues.hueFinal()[164], 164.0f - 1.0f);
        EXPECT_EQ(hues.hueFinal()[120], 120.0f - 10.0f);
        EXPECT_EQ(hues.hueFinal()[75], 75.0f);
        EXPECT_EQ(hues.hueFinal()[165], 165.0f);
    }
}

TEST(ZVSmartHueController, LookupImageHoldsTheTablesInTheTopRowAndMasterLightnessBelow)
{
    const ZVSmartHueController& hues = tablesFor({{0, 0, 0, 50}, {1, 30, -100, 40}});
    const ci::Image lut = hues.valuesImageForColorSpace(ci::ColorSpace(), false);
    ASSERT_EQ(lut.extent(), ci::Rect(0, 0, 360, 2));
    std::array<float, 2 * 360 * 4> pixels{};
    ci::Context().render(lut, pixels.data(), 360 * 4 * sizeof(float), ci::Rect(0, 0, 360, 2), ci::PixelFormat::RGBAf);
    // The columns are chosen for Reds' different strengths: full at 0 and 10, none at 200 and half
    // at 330.
    for (std::size_t i : {0u, 10u, 200u, 330u}) {
        const float* top = pixels.data() + 4 * i;
        const float* bottom = top + 4 * 360;
        // Dividing by 359 makes the last column's hue 1, so that multiplying a stored hue by 359
        // leads back to a column number.
        EXPECT_FLOAT_EQ(top[0], hues.hueFinal()[i] / 359.0f) << i;
        // Saturation and lightness from −100 to 100 are stored as 0 to 1, with 0.5 for no change:
        // 40 becomes 0.7 and −100 becomes 0.
        EXPECT_FLOAT_EQ(top[1], hues.satFinal()[i] / 200.0f + 0.5f) << i;
        EXPECT_FLOAT_EQ(top[2], hues.lghFinal()[i] / 200.0f + 0.5f) << i;
        EXPECT_EQ(top[3], 1.0f);
        EXPECT_EQ(bottom[0], 0.0f);
        EXPECT_EQ(bottom[1], 0.0f);
        // Master's 50 is stored as 50 / 200 + 0.5 = 0.75 in the third component. The first two
        // hold nothing in this row.
        EXPECT_FLOAT_EQ(bottom[2], 0.75f) << i;
        EXPECT_EQ(bottom[3], 1.0f);
    }
    EXPECT_EQ(pixels[4 * 0 + 1], 0.0f) << "−100 is 0";
    EXPECT_FLOAT_EQ(pixels[4 * 0 + 2], 0.7f);
}

// One row of premultiplied float RGBA through a filter made by name.
std::vector<float> filtered(const char* name, const std::vector<float>& pixels,
                            const std::function<void(ci::Filter&)>& set)
{
    registerAdjustmentsFilters();
    const int width = int(pixels.size() / 4);
    auto filter = ci::Filter::filterWithName(QLatin1String(name));
    EXPECT_TRUE(filter);
    if (!filter)
        return {};
    const ci::Image input = ci::Image::imageWithBitmapCopy(pixels.data(), std::ptrdiff_t(pixels.size() * sizeof(float)),
                                                           width, 1, ci::PixelFormat::RGBAf);
    filter->setValue(input, QStringLiteral("inputImage"));
    set(*filter);
    const ci::Image output = filter->outputImage();
    EXPECT_TRUE(output);
    // Filled with −1, which no expected result takes, so a pixel that the render left unwritten
    // shows up in the comparisons.
    std::vector<float> out(pixels.size(), -1.0f);
    ci::Context().render(output, out.data(), std::ptrdiff_t(out.size() * sizeof(float)), ci::Rect(0, 0, width, 1),
                         ci::PixelFormat::RGBAf);
    return out;
}

std::vector<float> hueSaturation(const std::vector<float>& pixels)
{
    // Reads whatever the shared calculator last computed, so tablesFor has to run before this.
    const ci::Image lut = ZVSmartHueController::sharedInstance().valuesImageForColorSpace(ci::ColorSpace(), false);
    return filtered("ZV_CIF_HueSaturationBig", pixels,
                    [&](ci::Filter& filter) { filter.setValue(lut, QStringLiteral("inputLUT")); });
}

// Opaque colours, unpremultiplied, as one row.
std::vector<float> opaque(const std::vector<std::array<float, 3>>& colours)
{
    // At alpha 1 premultiplied and unpremultiplied colours are the same, so the expected values
    // can be written as plain colours.
    std::vector<float> out;
    for (const auto& c : colours)
        out.insert(out.end(), {c[0], c[1], c[2], 1.0f});
    return out;
}

// The four stages in double precision, with their constants, on a
// premultiplied pixel; ambiguous when a hue lies so near a column's edge,
// but not on it, that single precision may take the neighbour.
struct Reference {
    std::array<double, 4> pixel;
    bool ambiguous;
};

// Follows a pixel from RGB to hue, saturation and lightness, through the tables and back. The
// tables are read directly instead of through the lookup image, but with the same choice of
// column, so the filter's encoding and sampling are tested too.
Reference referenceHueSaturation(const float* in, const ZVSmartHueController& hues)
{
    // Rounds h × 359 to the nearest column, a half going up: 0.5 gives 179.5 and column 180. A hue
    // within 1e-5 of such a half, but not on it, is marked ambiguous. Exact halves are
    // representable, so they are compared.
    const auto column = [](double h, bool& ambiguous) {
        const double x = std::clamp(h, 0.0, 1.0) * 359.0;
        const double whole = std::floor(x);
        ambiguous |= std::fabs(x - whole - 0.5) < 1e-5 && x - whole != 0.5;
        return std::size_t(whole) + (x - whole >= 0.5 ? 1 : 0);
    };
    const double a = in[3];
    // A pixel with alpha 0 is taken as black, which avoids dividing by zero; multiplying by alpha
    // at the end gives zeros again.
    const double r = a > 0 ? in[0] / a : 0, g = a > 0 ? in[1] / a : 0, b = a > 0 ? in[2] / a : 0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), d = std::fabs(max - min);
    // −1 marks a grey, which has no hue. It skips the hue and saturation change, and the clamp
    // below turns it into 0, so a grey reads column 0 for its lightness.
    double L = (max + min) / 2, S = 0, H = -1;
    if (max != min) {
        S = L <= 0.5 ? (max - min) / (2 * L) : (max - min) / (2 - 2 * L);
        if (max == r)
            H = (g - b) / (max - min) * 0.166666667 + (g < b ? 1 : 0);
        else if (max == g)
            H = (b - r) / (max - min) * 0.166666667 + 0.333333333;
        else
            H = (r - g) / (max - min) * 0.166666667 + 0.666666667;
    }
    bool ambiguous = false;
    if (H != -1) {
        const std::size_t n = column(H, ambiguous);
        // Below a chroma of 0.01 the saturation change fades with the square of the chroma, so
        // near-greys do not burst into colour: 0.005 takes a quarter of it.
        const double k = d >= 0.01 ? 1 : (d / 0.01) * (d / 0.01);
        S += (hues.satFinal()[n] / 200.0) * 2 * k;
        // The hue is replaced by the table's entry and not shifted from its exact value, so it
        // snaps to a whole column even when the tables are neutral.
        H = hues.hueFinal()[n] / 359.0;
    }
    // The clamps are part of the result: saturation may have passed 0 or 1 by the table's change,
    // and an entry of 360 gives a hue slightly above 1.
    H = std::clamp(H, 0.0, 1.0), S = std::clamp(S, 0.0, 1.0), L = std::clamp(L, 0.0, 1.0);
    const double q = L < 0.5 ? L * (1 + S) : L + S - L * S, p = 2 * L - q;
    double rgb[3];
    const double shifts[3] = {1.0 / 3, 0, -1.0 / 3};
    for (int c = 0; c < 3; ++c) {
        // Red, green and blue read the same curve a third of a turn apart. Each shift can leave 0
        // to 1 by less than one turn, so one correction is enough.
        double t = H + shifts[c];
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        rgb[c] = t < 1.0 / 6 ? p + (q - p) * 6 * t : t < 0.5 ? q : t < 2.0 / 3 ? p + (q - p) * 6 * (2.0 / 3 - t) : p;
    }
    // The column is chosen again from the turned hue, so lightness follows the colour after the
    // hue change and not the one it started from.
    const std::size_t n = column(H, ambiguous);
    const double colour = hues.lghFinal()[n] / 100.0, master = hues.masterLghFinal()[n] / 100.0;
    const double lo = std::min({rgb[0], rgb[1], rgb[2]}), hi = std::max({rgb[0], rgb[1], rgb[2]});
    Reference out{{0, 0, 0, a}, ambiguous};
    for (int c = 0; c < 3; ++c) {
        double x = rgb[c];
        // A band's lightness pulls the components towards their smallest when negative and their
        // greatest when positive. For a grey the two coincide, so it has no effect there,
        // whichever column was read.
        x = std::clamp(colour <= 0 ? x + (x - lo) * colour : x + (hi - x) * colour, 0.0, 1.0);
        // Master's lightness works on the result of the band's and goes towards black or white, so
        // at −1 or 1 it overrides everything before it, greys included.
        x = std::clamp(master <= 0 ? x + x * master : x + (1 - x) * master, 0.0, 1.0);
        out.pixel[std::size_t(c)] = x * a;
    }
    return out;
}

TEST(ZV_CIF_HueSaturationBig, EqualsTheFourStagesInDoublePrecisionOverTheColourCube)
{
    const ZVSmartHueController& hues =
        tablesFor({{0, 25, 30, -10}, {1, 20, -40, 20}, {3, -60, 20, 0, {70, 100, 140, 170}, false},
                   {5, 0, 50, -30}, {6, 0, 0, 60}});
    const float alphas[] = {1.0f, 0.5f, 0.2f, 200.0f / 255.0f};
    std::vector<float> pixels;
    int n = 0;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) {
                // Alpha changes with every step of blue, and the stored colours are multiplied by
                // it, so the filter has to divide it out before it reads a hue.
                const float a = alphas[n++ % 4];
                pixels.insert(pixels.end(), {r / 255.0f * a, g / 255.0f * a, b / 255.0f * a, a});
            }
    // Near-grey colours, whose saturation change fades.
    for (int k = 1; k <= 4; ++k)
        pixels.insert(pixels.end(), {0.5f + 0.001f * float(k), 0.5f, 0.5f, 1.0f});
    // The near-greys added above have chromas of 0.001 to 0.004, so their saturation change is
    // scaled by 0.01 to 0.16.
    const std::vector<float> out = hueSaturation(pixels);
    // filtered() returns an empty row when the filter could not be made, so this has to stop the
    // test before the rows are indexed.
    ASSERT_EQ(out.size(), pixels.size());
    int ambiguous = 0;
    for (std::size_t p = 0; p < pixels.size() / 4; ++p) {
        const Reference expected = referenceHueSaturation(&pixels[4 * p], hues);
        if (expected.ambiguous) {
            ++ambiguous;
            continue;
        }
        for (std::size_t k = 0; k < 4; ++k)
            ASSERT_NEAR(out[4 * p + k], expected.pixel[k], 1e-5) << "pixel " << p << " channel " << k;
    }
    // Limits how many of the 4100 samples may be skipped; otherwise a reference that called
    // everything ambiguous would pass without comparing anything.
    EXPECT_LE(ambiguous, 4) << "nearly every sample compared";

    // The vectorised row against the plain one, over every whole vector and the tail.
    adjustments::HueSaturationTables tables{};
    for (std::size_t i = 0; i < 360; ++i) {
        // The tables are filled with the lookup image's encoding, hue over 359 and the rest around
        // 0.5, because the row functions take stored values and not degrees or percentages.
        tables.hue[i] = hues.hueFinal()[i] / 359.0f;
        tables.saturation[i] = (hues.satFinal()[i] / 100.0f) / 2.0f + 0.5f;
        tables.lightness[i] = (hues.lghFinal()[i] / 100.0f) / 2.0f + 0.5f;
        tables.master[i] = (hues.masterLghFinal()[i] / 100.0f) / 2.0f + 0.5f;
    }
    // 4100 − 3 is 4097, one more than a multiple of any vector width up to 4096, so the remainder
    // loop runs as well. The last three pixels are neither processed nor compared.
    const int count = int(pixels.size() / 4) - 3;
    std::vector<float> vectorised(pixels.size()), plain(pixels.size());
    adjustments::hueSaturationRow(pixels.data(), vectorised.data(), count, tables);
    adjustments::reference::hueSaturationRow(pixels.data(), plain.data(), count, tables);
    for (std::size_t k = 0; k < std::size_t(4 * count); ++k)
        ASSERT_NEAR(vectorised[k], plain[k], 1e-6) << "pixel " << k / 4;
}

TEST(ZV_CIF_HueSaturationBig, SaturationAndLightnessAtTheirEnds)
{
    using adjustments::rgbToHSLD;
    {
        SCOPED_TRACE("Master saturation +100");
        tablesFor({{0, 0, 100, 0}});
        const std::vector<float> out = hueSaturation(opaque({{0.6f, 0.4f, 0.5f}, {0.2f, 0.21f, 0.2f}, {0.505f, 0.5f, 0.5f},
                                                              {0.3f, 0.3f, 0.3f}}));
        for (std::size_t p = 0; p < 2; ++p)
            EXPECT_NEAR(rgbToHSLD(out[4 * p], out[4 * p + 1], out[4 * p + 2]).s, 1.0f, 1e-3) << p;
        // Chroma 0.005: a quarter of the change.
        const float before = rgbToHSLD(0.505f, 0.5f, 0.5f).s;
        EXPECT_NEAR(rgbToHSLD(out[8], out[9], out[10]).s, before + 0.25f, 1e-3);
        // A grey stays grey even at +100: it has no hue to give it a colour, so the saturation
        // change passes it by.
        EXPECT_NEAR(out[12], 0.3f, 1e-6);
        EXPECT_NEAR(out[13], 0.3f, 1e-6);
        EXPECT_NEAR(out[14], 0.3f, 1e-6);
    }
    const std::vector<float> colours = opaque({{0.6f, 0.4f, 0.5f}, {0.1f, 0.9f, 0.3f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}});
    for (const float lightness : {-100.0f, 100.0f}) {
        SCOPED_TRACE(lightness);
        tablesFor({{0, 0, 0, lightness}});
        const std::vector<float> out = hueSaturation(colours);
        // Every fourth value is alpha, which stays 1 in both directions; the colours all go to 0
        // or all to 1, whatever they were.
        for (std::size_t k = 0; k < out.size(); ++k)
            EXPECT_NEAR(out[k], k % 4 == 3 || lightness > 0 ? 1.0f : 0.0f, 1e-6) << k;
    }
    {
        SCOPED_TRACE("Reds lightness −100");
        tablesFor({{1, 0, 0, -100}});
        const std::vector<float> out = hueSaturation(opaque({{1, 0, 0}, {1, 0.5f, 0}}));
        EXPECT_NEAR(out[0], 0.0f, 1e-6);
        EXPECT_NEAR(out[1], 0.0f, 1e-6);
        EXPECT_NEAR(out[2], 0.0f, 1e-6);
        // Hue 30 holds −50; the hue goes through × 359 and back.
        EXPECT_NEAR(out[4], 0.5f, 1e-6);
        // Green depends on the hue, so it takes a wider tolerance. Hue 30 lands in column 30,
        // which reads back as 30 / 359 of a turn or about 30.08 degrees, and green comes to about
        // 0.2507.
        EXPECT_NEAR(out[5], 0.25f, 2e-3);
        EXPECT_NEAR(out[6], 0.0f, 1e-6);
    }
    {
        SCOPED_TRACE("neutral: colours kept to half a degree of hue");
        tablesFor({});
        const std::vector<float> in = opaque({{0.9f, 0.2f, 0.4f}, {0.1f, 0.3f, 0.8f}, {0.25f, 0.25f, 0.25f}});
        const std::vector<float> out = hueSaturation(in);
        // Within a sector of 60 degrees one component moves by the chroma, which is at most 1, so
        // half a degree shifts it by no more than 0.5 / 60.
        for (std::size_t k = 0; k < in.size(); ++k)
            EXPECT_NEAR(out[k], in[k], 0.5f / 60.0f) << k;
    }
}

// The four angles are given in order round the band: start of the rise, start and end of the full
// strength, end of the fall. The default of −180 takes colours at full strength to their
// complement.
std::vector<float> smartHue(const std::vector<float>& pixels, std::array<double, 4> angles, double adjust = -180)
{
    return filtered("ZVSmartHueFilter", pixels, [&](ci::Filter& filter) {
        filter.setValue(adjust, QStringLiteral("hueAdjust"));
        const char* keys[4] = {"angleL", "angleLS", "angleRS", "angleR"};
        for (std::size_t k = 0; k < 4; ++k)
            filter.setValue(angles[k], QLatin1String(keys[k]));
    });
}

TEST(ZVSmartHueFilter, TurnsTheHuesOfItsBandOnly)
{
    const std::vector<float> in = opaque({{0, 0, 1},         // blue, 240
                                          {0, 0.5f, 1},      // 210
                                          {1, 0.5f, 0},      // 30, outside
                                          {1, 0, 0.5f},      // 330, outside
                                          {0.4f, 0.4f, 0.4f}});
    // Blue at 240 is at full strength and turns by −180 to 60, yellow. Hue 210 is halfway up the
    // rise from 195 to 225, so it turns by −90 to 120, green. The other three are not changed.
    const std::vector<float> expected = opaque({{1, 1, 0}, {0, 1, 0}, {1, 0.5f, 0}, {1, 0, 0.5f}, {0.4f, 0.4f, 0.4f}});
    const std::vector<float> out = smartHue(in, {195, 225, 255, 285});
    for (std::size_t k = 0; k < in.size(); ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-5) << k;
    // Compared for exact equality from the third pixel on: a trip through hue, saturation and
    // lightness and back could change the last bits of a colour that is not to be touched.
    EXPECT_EQ(std::vector<float>(out.begin() + 8, out.end()), std::vector<float>(in.begin() + 8, in.end()))
        << "outside the band and greys as they were";

    // A band across 0 holds no hue.
    const std::vector<float> reds = opaque({{1, 0, 0}, {1, 0.1f, 0}, {1, 0, 0.1f}, {0, 0, 1}});
    // With a start of 345 above an end of 15 no hue falls inside, so even pure red comes back
    // unchanged. This differs from the calculator's tables, where Reds wraps through 0.
    EXPECT_EQ(smartHue(reds, {345, 355, 5, 15}), reds);

    // Half transparent: alpha times the result of its colour.
    const std::vector<float> translucent = {0, 0, 0.5f, 0.5f, 0, 0.25f, 0.5f, 0.5f};
    // The two pixels are the blue and the hue of 210 from above, stored at alpha 0.5. The hue is
    // read from the divided colour, and the yellow and green results are multiplied by 0.5 again.
    const std::vector<float> halves = smartHue(translucent, {195, 225, 255, 285});
    const float expectedHalves[8] = {0.5f, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0.5f};
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_NEAR(halves[k], expectedHalves[k], 1e-5) << k;
}

} // namespace

}  // namespace ZVSmartHueControllerTest
