/*
 * Compares the fast dab painter, softrounddab::paintRows, byte for byte with
 * softrounddab::plain::paintRows, which serves as the reference. The painting tests give both the
 * same starting bytes, the same dab and the same box of columns and rows, then compare whole
 * buffers, so a stray write outside the dab fails as well. The last test checks paintingOpacities
 * against a calculation one step at a time. Each test body runs inside forEachSimdTarget, and the
 * random generators are seeded in there, so a target's results don't depend on the ones before it.
 */
#include "paint/ZVSoftRoundDab.h"
#include "paint/ZVSoftRoundDabSteps.h"
#include "support/SimdTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>
#include <string>

namespace ZVSoftRoundDabTest {

namespace {

struct Pixels {
    static constexpr std::size_t width = 203;
    static constexpr std::size_t height = 151;
    // 203 pixels of 4 bytes take 812 bytes, so each row ends in 20 bytes of padding. They are
    // filled and compared like the rest, which catches a vector written past the last pixel.
    static constexpr std::size_t rowBytes = 832;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(rowBytes * height);

    // Height comes before width here; swapped, they would still compile. The description points
    // into this object's own bytes, so a copy of Pixels needs a description of its own.
    imagelib::BufferDescription description() { return {bytes.data(), height, width, rowBytes}; }
};

} // namespace

// Spans, core and tables give the bytes of testing every pixel: soft and hard,
// small and large, centres on and off the pixels and beyond the edges, over
// paint already there, in both byte orders.
TEST(ZVSoftRoundDab, RowsPaintTheSameAsThePlainLoop)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        std::mt19937 random(47);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int trial = 0; trial < 400; ++trial) {
            Pixels plain;
            for (auto& byte : plain.bytes)
                byte = std::uint8_t(random() % 256);
            Pixels fast = plain;

            softrounddab::Dab dab;
            // A quarter of the trials have radii from 1.45 to 3.45. The others run from 2 to 142,
            // with the square leaning them to the small side: a draw of 0.5 gives 2 + 0.25 × 140 =
            // 37.
            dab.radius = trial % 4 == 0 ? 1.45f + unit(random) * 2 : 2 + std::pow(unit(random), 2) * 140;
            const float hardness = trial % 5 == 0 ? 1.0f : 0.001f + unit(random) * 0.998f;
            // The width of the fall-off in 256ths of a pixel, cut to a whole number. Hardness 0.5
            // and radius 10 give 1280, but 0.999 and radius 2 give 0.512, cut to 0, and the next
            // line then treats the dab as hard.
            dab.divisor = std::int64_t((1 - hardness) * dab.radius * 256);
            dab.fallsOff = hardness < 1 && dab.divisor > 0;
            dab.centreX = -40 + unit(random) * 280;
            dab.centreY = -40 + unit(random) * 230;
            if (trial % 3 == 0) {
                dab.centreX = std::round(dab.centreX);
                dab.centreY = std::round(dab.centreY) + 0.5f;
            }
            // An opacity above 1 is passed on purpose: both painters must limit it in the same
            // way.
            dab.opacity = trial % 7 == 0 ? 1.3f : unit(random);
            dab.red = std::uint8_t(random() % 256);
            dab.green = std::uint8_t(random() % 256);
            dab.blue = std::uint8_t(random() % 256);
            dab.preview = trial % 2 == 1;

            const double reach = double(dab.radius) + 1;
            const auto first = [](double v) { return std::int64_t(std::max(0.0, std::floor(v))); };
            const std::int64_t x0 = first(dab.centreX - reach);
            const std::int64_t y0 = first(dab.centreY - reach);
            // The box includes its last column and row, so the limit is width - 1. A centre at 200
            // with radius 10 reaches 211 and is held at 202.
            const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(std::ceil(dab.centreX + reach)), Pixels::width - 1);
            const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(std::ceil(dab.centreY + reach)), Pixels::height - 1);
            // A dab wholly beyond an edge leaves an empty box: centre -40 and radius 5 give x0 = 0
            // and x1 = -34. The trial's random draws are all done by now, so skipping it does not
            // shift the later trials.
            if (x1 < x0 || y1 < y0)
                continue;
            softrounddab::plain::paintRows(dab, plain.description(), x0, x1, y0, y1);
            softrounddab::paintRows(dab, fast.description(), x0, x1, y0, y1);
            ASSERT_EQ(fast.bytes, plain.bytes) << "trial " << trial << " radius " << dab.radius << " hardness "
                                               << hardness << " at " << dab.centreX << "," << dab.centreY;
        }
    });
}

// The small dabs of a thin brush (radius 2 to 8, widened for their rim):
// every eighth of a pixel of the centre, both hardnesses of their rim, in
// boxes clipped by each edge of the pixels and in boxes narrower than a
// vector.
TEST(ZVSoftRoundDab, SmallDabsAtEveryEighthOfAPixelPaintTheSameAsThePlainLoop)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        Pixels paint;
        // A fixed pattern of scattered bytes that needs no generator. The cast keeps bits 24 to 31
        // of the product, so i = 1 gives 158 whether std::size_t has 32 or 64 bits.
        for (std::size_t i = 0; i < paint.bytes.size(); ++i)
            paint.bytes[i] = std::uint8_t(i * 2654435761u >> 24);
        for (const float brushRadius : {2.5f, 4.0f, 5.5f, 8.0f})
            for (const float hardness : {0.65f, 1.0f})
                for (int eighth = 0; eighth < 64; ++eighth) {
                    // Fresh copies for each dab keep a difference from carrying over, so a failure
                    // belongs to the dab its message names.
                    Pixels plain = paint;
                    Pixels fast = paint;
                    // The smaller of the two hardnesses wins. Brush radius 2.5 gives 0.5 / 2.5 =
                    // 0.2, hence a dab radius of 2.5 × 1.4 = 3.5 and a divisor of 716. Among these
                    // radii the choice of 0.65 or 1 matters only at 8, where it gives 0.65 or
                    // 0.75.
                    const float fallOffHardness = std::min((brushRadius - 2) / brushRadius, hardness);
                    softrounddab::Dab dab;
                    dab.radius = brushRadius * (1 + 0.5f * (1 - fallOffHardness));
                    dab.divisor = std::int64_t((1 - fallOffHardness) * dab.radius * 256);
                    dab.fallsOff = fallOffHardness < 1 && dab.divisor > 0;
                    // Inside, then over the left, top, right and bottom edges.
                    const float offsets[][2] = {{100, 70}, {1, 70}, {100, 0.5f}, {201, 70}, {100, 149}};
                    const auto& at = offsets[eighth % 5];
                    // The remainder by 8 sets the column's eighth, the quotient the row's, and the
                    // remainder by 5 the place. For 19 that is 3/8, 2/8 and the last place, so the
                    // centre is (100.375, 149.25). As 5 and 8 share no factor, each place meets
                    // all eight column offsets.
                    dab.centreX = at[0] + float(eighth % 8) / 8;
                    dab.centreY = at[1] + float(eighth / 8) / 8;
                    dab.opacity = 0.5f + 0.01f * float(eighth);
                    dab.red = 200;
                    dab.green = 77;
                    dab.blue = 30;
                    const double reach = double(dab.radius) + 1;
                    const auto x0 = std::int64_t(std::max(0.0, std::floor(dab.centreX - reach)));
                    const auto y0 = std::int64_t(std::max(0.0, std::floor(dab.centreY - reach)));
                    const auto x1 = std::min<std::int64_t>(std::int64_t(std::ceil(dab.centreX + reach)), Pixels::width - 1);
                    const auto y1 = std::min<std::int64_t>(std::int64_t(std::ceil(dab.centreY + reach)), Pixels::height - 1);
                    softrounddab::plain::paintRows(dab, plain.description(), x0, x1, y0, y1);
                    softrounddab::paintRows(dab, fast.description(), x0, x1, y0, y1);
                    ASSERT_EQ(fast.bytes, plain.bytes) << "radius " << brushRadius << " hardness " << hardness
                                                       << " at " << dab.centreX << "," << dab.centreY;
                    // Two untouched buffers would also be equal, so this makes sure that the dab
                    // painted something.
                    ASSERT_NE(plain.bytes, paint.bytes);
                }
    });
}

// Rows wider than the steps worked out at once, in stretches.
TEST(ZVSoftRoundDab, VeryWideRowsPaintTheSameAsThePlainLoop)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        constexpr std::size_t width = 9000;
        constexpr std::size_t height = 3;
        constexpr std::size_t rowBytes = width * 4;
        for (const float hardness : {0.05f, 0.6f}) {
            std::vector<std::uint8_t> plain(rowBytes * height, 40);
            std::vector<std::uint8_t> fast = plain;
            softrounddab::Dab dab;
            dab.radius = 4600;
            dab.centreX = 4500.5f;
            // The centre lies some 3000 rows below the three painted ones, which therefore cut the
            // disc along a chord. It reaches about 3486 pixels to either side of the centre, so
            // nearly 7000 pixels of a row are covered.
            dab.centreY = 3001.25f;
            dab.divisor = std::int64_t((1 - hardness) * dab.radius * 256);
            dab.fallsOff = true;
            dab.opacity = 0.8f;
            dab.red = 200;
            dab.green = 10;
            dab.blue = 90;
            softrounddab::plain::paintRows(dab, {plain.data(), height, width, rowBytes}, 0, width - 1, 0, height - 1);
            softrounddab::paintRows(dab, {fast.data(), height, width, rowBytes}, 0, width - 1, 0, height - 1);
            EXPECT_EQ(fast, plain) << hardness;
            EXPECT_NE(plain, std::vector<std::uint8_t>(rowBytes * height, 40));
        }
    });
}

// Hard and wide dabs are mostly core, whose vectors are laid without their
// steps: the core's edge, on and off the pixel centres, over paint already
// there, still gives the bytes of testing every pixel.
TEST(ZVSoftRoundDab, WideCoresPaintTheSameAsThePlainLoop)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        constexpr std::size_t width = 700;
        constexpr std::size_t height = 700;
        constexpr std::size_t rowBytes = width * 4;
        std::vector<std::uint8_t> paint(rowBytes * height);
        for (std::size_t i = 0; i < paint.size(); ++i)
            paint[i] = std::uint8_t(i * 2654435761u >> 24);
        for (const float radius : {9.6f, 31.25f, 58.75f, 333.3f})
            for (const float hardness : {0.3f, 0.9f, 0.999f})
                for (const float centre : {350.0f, 349.5f, 350.37f}) {
                    std::vector<std::uint8_t> plain = paint;
                    std::vector<std::uint8_t> fast = paint;
                    softrounddab::Dab dab;
                    dab.radius = radius;
                    dab.centreX = centre;
                    // The row offset of 0.21 keeps the dab from being symmetric about the pixel
                    // grid in both directions at once.
                    dab.centreY = centre + 0.21f;
                    // Even the narrowest case keeps a fall-off: radius 9.6 at hardness 0.999 gives
                    // 2.46, cut to 2.
                    dab.divisor = std::int64_t((1 - hardness) * radius * 256);
                    dab.fallsOff = dab.divisor > 0;
                    dab.opacity = 0.7f;
                    dab.red = 250;
                    dab.green = 3;
                    dab.blue = 128;
                    const imagelib::BufferDescription plainPixels{plain.data(), height, width, rowBytes};
                    const imagelib::BufferDescription fastPixels{fast.data(), height, width, rowBytes};
                    // The box is the whole image, not the dab's surroundings, so the painters must
                    // leave the rows and columns outside the dab alone by themselves.
                    softrounddab::plain::paintRows(dab, plainPixels, 0, width - 1, 0, height - 1);
                    softrounddab::paintRows(dab, fastPixels, 0, width - 1, 0, height - 1);
                    ASSERT_EQ(fast, plain) << "radius " << radius << " hardness " << hardness << " at " << centre;
                }
    });
}

// The steps' opacities a vector at a time round as one at a time in double,
// also where a × 255 lies a hair below a half.
TEST(ZVSoftRoundDab, StepOpacitiesRoundAsOneAtATime)
{
    zvtest::forEachSimdTarget([&](const std::string&) {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0, 1);
        // 243 is no multiple of 4, 8 or 16, so a vector loop is left with a remainder to handle.
        std::vector<float> coverage(243);
        for (std::size_t m = 0; m < coverage.size(); ++m)
            coverage[m] = m % 3 == 0 ? 1.0f : m % 3 == 1 ? float(m) / 255 : unit(random);
        std::vector<float> dabOpacities{1.0f, 1.3f, 1e-6f};
        for (int k = 0; k < 256; ++k)
            for (const float below : {std::nextafter((float(k) + 0.5f) / 255, 0.0f), (float(k) + 0.5f) / 255})
                dabOpacities.push_back(below);
        for (int i = 0; i < 2000; ++i)
            dabOpacities.push_back(unit(random));
        for (const float dabOpacity : dabOpacities) {
            // The outputs are longer than the 243 steps and start at -1, so the check of entry 243
            // below notices a write past the end.
            std::vector<float> opacity(256, -1);
            std::vector<std::int32_t> bytes(256, -1);
            softrounddab::paintingOpacities(coverage.data(), dabOpacity, int(coverage.size()), opacity.data(),
                                            bytes.data());
            for (std::size_t m = 0; m < coverage.size(); ++m) {
                const float a = std::min(coverage[m] * dabOpacity, 1.0f);
                // The half is added in double because a float sum can round up across it: the
                // float just below 0.5, plus 0.5, becomes 1 and would give byte 1 in place of 0.
                const auto ai = std::int32_t(double(a * 255) + 0.5);
                ASSERT_EQ(bytes[m], ai) << dabOpacity << " step " << m;
                // A step whose byte rounds to 0 must have its opacity cleared too. For a = 0.001
                // the byte is 0 and so is the opacity; for a = 0.002, 0.51 rounds to 1 and the
                // opacity stays 0.002.
                ASSERT_EQ(opacity[m], ai != 0 ? a : 0.0f) << dabOpacity << " step " << m;
            }
            ASSERT_EQ(bytes[243], -1);
        }
    });
}

}  // namespace ZVSoftRoundDabTest
