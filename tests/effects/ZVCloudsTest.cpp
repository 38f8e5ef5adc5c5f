// The clouds: the lattice hash, one octave and the summed, coloured clouds
// against a double-precision evaluation over the same texture.

#include "CloudsTestSupport.h"

#include "../ci/EngineTestSupport.h"

#include "ci/Filter.h"
#include "effects/ZVCloudsKernel.h"
#include "effects/ZVEffectsFilters.h"

#include <gtest/gtest.h>

#include <vector>

namespace ZVCloudsTest {

namespace {

using citest::Pixel;

// Registers the filters on each call, so a test works alone or in whatever order the tests run. An
// empty texture gives a null image.
ci::Image clouds(const ci::Image& texture, const ci::Color& begin, const ci::Color& end, double seed)
{
    registerEffectsFilters();
    return ci::Filter::filterWithName("ZV_CIF_CMaster", {{"inputTexture", texture},
                                                         {"inputBeginColor", begin},
                                                         {"inputEndColor", end},
                                                         {"inputSeed", seed}})
        ->outputImage();
}

// One octave by itself, with the same seed, zoom and frequency on both axes. A lattice position is
// (pixel + seed) × 0.03125 × frequency. The persistence of 1 leaves the octave at its full signed
// range, so the reference can be compared without scaling.
ci::Image octave(const ci::Image& texture, double seed, double frequency)
{
    registerEffectsFilters();
    return ci::Filter::filterWithName("ZV_CIF_CLayer", {{"inputZVseed", ci::Vector(seed, seed)},
                                                        {"inputZVzoom", ci::Vector(0.03125, 0.03125)},
                                                        {"inputZVfrequency", ci::Vector(frequency, frequency)},
                                                        {"inputZVpersistence", ci::Vector(1, 1, 1)},
                                                        {"inputTextureMap", texture}})
        ->outputImage();
}

// Built on first use and kept until the program ends. Tests share these bytes and must not write
// to them, or the results would depend on which test ran before.
const std::shared_ptr<std::vector<std::uint8_t>>& sharedTexture()
{
    static const auto bytes = cloudstest::textureBytes(40503);
    return bytes;
}

} // namespace

TEST(Noise2d, MatchesTheHashWorkedOutInUnsigned32BitArithmetic)
{
    // t = ((n·n·15731 + 789221)·n + 1376312589) & 0x7fffffff with n = (y·57 + x) ^ ((y·57 + x) << 13),
    // every product wrapping; the value is 1 − t / 2^30 rounded to float.
    const struct {
        std::uint32_t x, y;
        std::uint32_t t;
    } cases[] = {
        {0, 0, 1376312589u},
        {1, 0, 1316808037u},
        {0, 1, 854329141u},
        {12345, 678, 1573187925u},
        {0xffffffffu, 0xffffffffu, 2119548211u}, // y·57 + x and every product overflow
        {4000000000u, 123456789u, 1358448733u},
    };
    // The expected value is worked out in double and rounded to float once, and the comparison is
    // exact, so a hash that rounds along the way would fail.
    for (const auto& c : cases)
        EXPECT_EQ(Noise2d(c.x, c.y), float(1.0 - double(c.t) / 1073741824.0)) << c.x << ", " << c.y;
    // For (0, 0) n is 0 and just the added constant remains: 1376312589 / 2^30 ≈ 1.28179, and 1
    // minus that is −0.28179.
    EXPECT_FLOAT_EQ(Noise2d(0, 0), -0.28179097f);
    EXPECT_FLOAT_EQ(Noise2d(0, 1), 0.20434399f);
}

TEST(CloudsFilters, AreRegisteredWithTheirNamesAndNoImageInput)
{
    registerEffectsFilters();
    const QStringList categories{"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                                 "CICategoryNonSquarePixels"};
    for (const char* name : {"ZV_CIF_CMaster", "ZV_CIF_CLayer"}) {
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(QString::fromLatin1(name));
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->displayName, QStringLiteral("Custom Filter"));
        EXPECT_EQ(d->categories, categories);
        for (const ci::InputDescription& input : d->inputs) {
            // The lattice texture is an input but must not be described as an image, and no input
            // may bring a default, so a caller has to set each of them.
            EXPECT_NE(input.type, QStringLiteral("CIAttributeTypeImage")) << name << " " << input.key.toStdString();
            EXPECT_EQ(input.defaultValue.kind(), ci::Value::Kind::None) << input.key.toStdString();
        }
    }
    // No texture, no clouds.
    EXPECT_TRUE(clouds({}, ci::Color::black(), ci::Color::white(), 0).isNull());
}

TEST(Clouds, EqualsTheDoublePrecisionSumOverA64x64Crop)
{
    // Red and green rise towards the end colour while blue falls, so a mix with its ends swapped
    // cannot pass.
    const ci::Color begin(0.1, 0.2, 0.3, 1), end(0.9, 0.5, 0.0, 1);
    const float seed = 517;
    const ci::Rect crop(300, 200, 64, 64);
    const citest::FloatBitmap out =
        citest::renderFloats(clouds(cloudstest::textureImage(sharedTexture()), begin, end, seed), crop);
    const double b[4] = {0.1, 0.2, 0.3, 1}, e[4] = {0.9, 0.5, 0.0, 1};
    double largest = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Samples lie at pixel centres, hence the halves. (sum + 1) / 2 maps −1..1 to 0..1: a
            // sum of 0.5 gives t = 0.75 and a red of 0.1 + 0.8 × 0.75 = 0.7.
            const double t = (cloudstest::cloudsSum(*sharedTexture(), 300 + x + 0.5, 200 + y + 0.5, seed) + 1) / 2;
            const Pixel p = out.atCI(x, y);
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(p[std::size_t(c)] - std::clamp(b[c] + (e[c] - b[c]) * t, 0.0, 1.0)));
        }
    }
    // The limit leaves room for single-float rounding over the octaves, yet is far below one 8-bit
    // step, 1 / 255 ≈ 0.0039.
    EXPECT_LT(largest, 1e-5);
}

TEST(Clouds, ColoursAreMixedFromTheSumAndClampedOnlyAtTheEnd)
{
    // The weights 1, 1/2 and so on to 1/128 add up to 1.9921875. The grey ramp is the telling row:
    // 0.5 − 0.2 × 0.49609375 = 0.40078125, where clamping t to 0 beforehand would give 0.5. The
    // black to white rows come out the same either way.
    const struct {
        const char* what;
        std::uint8_t texel; // every lattice value: 2 × texel / 255 − 1
        ci::Color begin, end;
        Pixel expected;
    } cases[] = {
        // Σ 2^−k × (−1) = −1.9921875: t < 0 extrapolates below black and clamps to it.
        {"all −1, black to white", 0, ci::Color::black(), ci::Color::white(), {0, 0, 0, 1}},
        {"all +1, black to white", 255, ci::Color::black(), ci::Color::white(), {1, 1, 1, 1}},
        // t = (−1.9921875 + 1) / 2 = −0.49609375: 0.5 + 0.2 × t unclamped.
        {"all −1, grey ramp", 0, ci::Color(0.5, 0.5, 0.5, 1), ci::Color(0.7, 0.7, 0.7, 1),
         {0.40078125f, 0.40078125f, 0.40078125f, 1}},
    };
    for (const auto& c : cases) {
        const ci::Image image = clouds(cloudstest::textureImage(cloudstest::uniformTextureBytes(c.texel)), c.begin,
                                       c.end, 3);
        // All texels are equal, so neither the seed nor the place matters; the crop starts left of
        // zero to take in negative coordinates as well.
        const citest::FloatBitmap out = citest::renderFloats(image, ci::Rect(-20, 5, 8, 8));
        for (int i = 0; i < 64; ++i)
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(out.at(i % 8, i / 8)[std::size_t(k)], c.expected[std::size_t(k)], 1e-6) << c.what;
    }
}

TEST(Clouds, EqualColoursAreFlatAndOpaqueColoursOpaque)
{
    const ci::Image texture = cloudstest::textureImage(sharedTexture());
    const ci::Rect bounds(0, 0, 48, 32);
    const citest::FloatBitmap flat =
        citest::renderFloats(clouds(texture, ci::Color(0.25, 0.5, 0.75, 1), ci::Color(0.25, 0.5, 0.75, 1), 9), bounds);
    const citest::FloatBitmap opaque =
        citest::renderFloats(clouds(texture, ci::Color(1, 0, 0, 1), ci::Color(0, 0, 1, 1), 9), bounds);
    // Each starts at the opposite end of the range, so the first pixel replaces both. The spread
    // checked at the end shows that the alpha test ran over real clouds and not over a constant
    // image.
    float lowestRed = 1, highestRed = 0;
    for (int i = 0; i < 48 * 32; ++i) {
        const Pixel f = flat.at(i % 48, i / 48), o = opaque.at(i % 48, i / 48);
        ASSERT_NEAR(f[0], 0.25f, 1e-6);
        ASSERT_NEAR(f[1], 0.5f, 1e-6);
        ASSERT_NEAR(f[2], 0.75f, 1e-6);
        ASSERT_FLOAT_EQ(o[3], 1.0f);
        lowestRed = std::min(lowestRed, o[0]), highestRed = std::max(highestRed, o[0]);
    }
    EXPECT_GT(highestRed - lowestRed, 0.2f) << "the clouds vary";
}

TEST(CloudsOctave, ASeedOf96MovesTheCoarsestOctaveOneCellAndTheFinest128)
{
    // Texel (c, r) of texture seed s is Noise2d(s + c, s + r): the texture of
    // seed s + n is that of seed s moved n cells.
    const float coarsest = 0.33333334f, finest = 0.33333334f * 128;
    // The shift in cells is seed × zoom × frequency: 96 × 0.03125 × 1/3 = 1 for the coarsest
    // octave, and 128 times that for the finest.
    const struct {
        float frequency;
        std::uint32_t cells;
    } cases[] = {{coarsest, 1}, {finest, 128}};
    const std::uint32_t textureSeed = 7;
    for (const auto& c : cases) {
        const ci::Rect bounds(0, 0, 40, 24);
        const citest::FloatBitmap moved = citest::renderFloats(
            octave(cloudstest::textureImage(cloudstest::textureBytes(textureSeed)), 96, c.frequency), bounds);
        const citest::FloatBitmap shifted = citest::renderFloats(
            octave(cloudstest::textureImage(cloudstest::textureBytes(textureSeed + c.cells)), 0, c.frequency), bounds);
        EXPECT_LT(citest::largestDifference(moved, shifted), 1e-4) << c.cells;
        // The unmoved octave must differ clearly, or the match above could come from an image too
        // flat to show a shift.
        EXPECT_GT(citest::largestDifference(moved, citest::renderFloats(
                      octave(cloudstest::textureImage(cloudstest::textureBytes(textureSeed)), 0, c.frequency), bounds)),
                  0.05) << "the seed moves the octave";
    }
}

TEST(CloudsOctave, KeepsSignedValuesAndFineDetailFarRightOnAWideImage)
{
    const ci::Image texture = cloudstest::textureImage(sharedTexture());
    // Octave 7 reaches lattice column 3964 × 4 / 3 ≈ 5285 here: past the texture, wrapped.
    const float finest = 0.33333334f * 128;
    const ci::Rect right(3900, 10, 64, 8);
    const citest::FloatBitmap out = citest::renderFloats(octave(texture, 0, finest), right);
    double sum = 0, squares = 0, largest = 0;
    for (int i = 0; i < 64 * 8; ++i) {
        const Pixel p = out.at(i % 64, i / 64);
        // at() counts rows from the top and image coordinates count from the bottom, so the row is
        // turned round: i = 0 is the top row of the crop, 10 + 7, sampled at 17.5.
        const double expected = cloudstest::octave(*sharedTexture(), 3900 + i % 64 + 0.5, 10 + (7 - i / 64) + 0.5, 0,
                                                   0.03125, finest);
        largest = std::max(largest, std::abs(p[0] - expected));
        sum += p[0], squares += double(p[0]) * p[0];
    }
    EXPECT_LT(largest, 1e-5);
    // 512 is the 64 × 8 pixels of the crop. The mean of the squares less the square of the mean is
    // the variance, which would fall towards 0 if distant positions lost their fraction and landed
    // on the same values.
    const double mean = sum / 512;
    EXPECT_GT(squares / 512 - mean * mean, 0.05) << "the finest octave still varies";
    // A whole clouds render there keeps fine detail too: neighbouring pixels differ.
    const citest::FloatBitmap wide = citest::renderFloats(
        clouds(texture, ci::Color::black(), ci::Color::white(), 0), ci::Rect(3990, 0, 10, 1));
    // Counts the changes among the nine neighbouring pairs. Five are enough, because sums beyond
    // ±1 are clamped to black or white and can leave equal neighbours in honest clouds.
    int changes = 0;
    for (int x = 1; x < 10; ++x)
        changes += std::abs(wide.at(x, 0)[0] - wide.at(x - 1, 0)[0]) > 1e-3f;
    EXPECT_GE(changes, 5);
}

TEST(Clouds, AnySeedGivesColoursWithinTheRange)
{
    const ci::Image texture = cloudstest::textureImage(sharedTexture());
    for (const double seed : {1e12, -5e9, std::nan(""), double(INFINITY)}) {
        const citest::FloatBitmap out =
            citest::renderFloats(clouds(texture, ci::Color::black(), ci::Color::white(), seed), ci::Rect(0, 0, 16, 4));
        // Written as a condition that must hold: a NaN fails both comparisons, so it is caught
        // along with values out of range.
        for (const float v : out.pixels)
            ASSERT_TRUE(v >= 0 && v <= 1) << seed;
    }
}

TEST(CloudsOctave, RowsInVectorLanesEqualTheirPixelsRenderedOneColumnAtATime)
{
    // A texture of odd size, so lattice columns wrap at a width no vector divides.
    const int tw = 97, th = 61;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(tw) * th * 4);
    zvclouds::fillTexture(bytes->data(), std::size_t(tw) * 4, tw, th, 321);
    const ci::Image texture = ci::Image::imageWithBitmap(bytes->data(), tw * 4, tw, th, ci::PixelFormat::BGRA8, bytes);
    const float finest = 0.33333334f * 128;
    // At frequency 200 one pixel spans 200 × 0.03125 = 6.25 lattice columns. At x = 2e9 a
    // frequency of 0.5 reaches column 31250000, while 1e6 reaches 6.25e13, which no 32-bit integer
    // holds.
    const struct {
        const char* what;
        ci::Image image;
        ci::Rect rect;
    } cases[] = {
        {"clouds", clouds(texture, ci::Color(0.1, 0.2, 0.9, 1), ci::Color(1, 0.8, 0.3, 1), 517), ci::Rect(-70, -3, 300, 3)},
        {"clouds, a seed off the grid", clouds(texture, ci::Color::black(), ci::Color::white(), 1022.5),
         ci::Rect(3700, 2990, 260, 2)},
        {"the finest octave", octave(texture, 3, finest), ci::Rect(-40, 7, 270, 2)},
        {"many columns a pixel", octave(texture, 0, 200), ci::Rect(0, 0, 90, 2)},
        {"far out", octave(texture, 0, 0.5f), ci::Rect(2e9, 0, 64, 1)},
        {"far out, finely", octave(texture, 0, 1e6), ci::Rect(2e9, 0, 64, 1)},
    };
    for (const auto& c : cases) {
        const citest::FloatBitmap row = citest::renderFloats(c.image, c.rect);
        const int width = int(c.rect.size.width), height = int(c.rect.size.height);
        for (int x = 0; x < width; ++x) {
            // A strip one pixel wide leaves nothing to compute side by side and so serves as the
            // reference. The comparison is exact: a pixel may not depend on the rectangle it is
            // rendered with.
            const ci::Rect column(c.rect.origin.x + x, c.rect.origin.y, 1, height);
            const citest::FloatBitmap one = citest::renderFloats(c.image, column);
            for (int y = 0; y < height; ++y)
                for (std::size_t k = 0; k < 4; ++k)
                    ASSERT_EQ(row.at(x, y)[k], one.at(0, y)[k]) << c.what << " at column " << x << ", row " << y;
        }
    }
}

TEST(Clouds, OtherColoursOverTheRowsSumsGiveThePixelsOfAFreshRender)
{
    const ci::Image texture = cloudstest::textureImage(sharedTexture());
    const ci::Color blue(0.1, 0.2, 0.9, 1), sand(1, 0.8, 0.3, 0.5);
    const ci::Rect rect(-30, 40, 600, 9);
    // Row sums are kept between renders. This empties them, and the black to white render then
    // fills them for seed 517, so the renders that follow meet sums made with other colours.
    releaseCloudsRowSums();
    citest::renderFloats(clouds(texture, ci::Color::black(), ci::Color::white(), 517), rect);
    const citest::FloatBitmap again = citest::renderFloats(clouds(texture, blue, sand, 517), rect);
    // One column and one row further on, overlapping the kept rows almost entirely; sums reused at
    // the wrong offset would show here.
    const citest::FloatBitmap moved = citest::renderFloats(clouds(texture, blue, sand, 517), ci::Rect(-29, 41, 600, 9));
    const citest::FloatBitmap reseeded = citest::renderFloats(clouds(texture, blue, sand, 518), rect);
    releaseCloudsRowSums();
    // Each expected image is rendered just after a release. Without it the reference could draw on
    // the same kept sums as the image it is meant to check.
    EXPECT_EQ(again.pixels, citest::renderFloats(clouds(texture, blue, sand, 517), rect).pixels);
    releaseCloudsRowSums();
    EXPECT_EQ(moved.pixels, citest::renderFloats(clouds(texture, blue, sand, 517), ci::Rect(-29, 41, 600, 9)).pixels);
    releaseCloudsRowSums();
    EXPECT_EQ(reseeded.pixels, citest::renderFloats(clouds(texture, blue, sand, 518), rect).pixels);
    EXPECT_NE(reseeded.pixels, again.pixels);
    // Another texture with the same seed.
    const ci::Image other = cloudstest::textureImage(cloudstest::textureBytes(7));
    const citest::FloatBitmap second = citest::renderFloats(clouds(other, blue, sand, 517), rect);
    releaseCloudsRowSums();
    EXPECT_EQ(second.pixels, citest::renderFloats(clouds(other, blue, sand, 517), rect).pixels);
    EXPECT_NE(second.pixels, again.pixels);
}

TEST(Clouds, EachPixelIsTheSingleFloatMixOfItsColoursAtItsSum)
{
    // Black to white gives t itself wherever the sum stays within ±1; other
    // colours, translucent ones too, mix from that t in single floats.
    const ci::Image texture = cloudstest::textureImage(sharedTexture());
    const ci::Rect rect(-30, 40, 600, 9);
    const citest::FloatBitmap grey =
        citest::renderFloats(clouds(texture, ci::Color::black(), ci::Color::white(), 77), rect);
    const ci::Color b(0.1, 0.2, 0.9, 1), e(1, 0.8, 0.3, 0.5);
    const citest::FloatBitmap out = citest::renderFloats(clouds(texture, b, e, 77), rect);
    // The mix runs on premultiplied colours: the end colour (1, 0.8, 0.3) at alpha 0.5 enters as
    // (0.5, 0.4, 0.15, 0.5).
    const std::array<float, 4> begin = b.premultiplied(), end = e.premultiplied();
    int mixed = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 600; ++x) {
            const float t = grey.atCI(x, y)[0];
            // At 0 or 1 the grey may have been clamped and no longer tells its t: a sum of 1.5
            // gives t = 1.25 but shows as 1.
            if (t <= 0 || t >= 1)
                continue;
            ++mixed;
            // The equality is exact, so the form of the expression counts: begin × (1 − t) + end ×
            // t is the same in algebra but can round differently in floats.
            for (std::size_t c = 0; c < 4; ++c)
                ASSERT_EQ(out.atCI(x, y)[c], std::clamp(begin[c] + (end[c] - begin[c]) * t, 0.0f, 1.0f))
                    << x << ", " << y << " channel " << c;
        }
    // More than 5000 of the 600 × 9 = 5400 pixels must have been compared, so the skip above
    // cannot quietly empty the test.
    EXPECT_GT(mixed, 5000);
}

}  // namespace ZVCloudsTest
