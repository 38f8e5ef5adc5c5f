// The reflection: its extent and placement, the mirrored band and its fade
// worked out row by row.

#include "../ci/EngineTestSupport.h"

#include "ci/Filter.h"
#include "effects/ZVEffectsFilters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZVReflectionFilterTest {

namespace {

using citest::Pixel;

ci::Image reflection(const ci::Image& input, double height, double space, double opacity, double cutOff)
{
    // Registering here as well as in the first test lets filterWithName find the filter by name
    // whichever test runs first or alone.
    registerEffectsFilters();
    return ci::Filter::filterWithName("ZVReflectionFilter", {{"inputImage", input},
                                                             {"height", height},
                                                             {"space", space},
                                                             {"opacity", opacity},
                                                             {"cutOffValue", cutOff}})
        ->outputImage();
}

// Opaque; every row (counted from the bottom) a colour of its own.
Pixel rowColour(int row) { return {float(row + 1) / 64, 0.5f, 1 - float(row) / 64, 1}; }

// Red rises and blue falls by 1/64 a row, so a band shifted or mirrored by one row misses the 1e-5
// tolerance. Channels stay within 0 to 1 up to row 63; the tallest image here has 50 rows.
ci::Image rows(int width, int height)
{
    return citest::makeImage(width, height, [](int, int y) { return rowColour(y); });
}

// Reflection row j (from its bottom) of a band h high: source row h − 1 − j at weight
// opacity × (1 − t / cutOff)³, t = 1 − (j + 0.5) / h.
Pixel expectedReflection(int j, double h, double opacity, double cutOff)
{
    // With h = 4 and opacity and cut-off 1, the top row j = 3 has t = 0.125 and weight 0.875³ ≈
    // 0.67, while the bottom row j = 0 has t = 0.875 and weight 0.125³ ≈ 0.002.
    const double t = 1 - (j + 0.5) / h;
    // Past the cut-off the cube would turn negative, so those rows get weight 0 outright.
    const double w = t <= cutOff ? std::pow(1 - t / cutOff, 3) * opacity : 0;
    Pixel p = rowColour(int(h) - 1 - j);
    // Alpha is scaled along with the colours, which is a fade of premultiplied pixels.
    for (float& c : p)
        c = float(c * w);
    return p;
}

} // namespace

TEST(ReflectionFilter, IsRegisteredWithoutAnImageInputAttribute)
{
    registerEffectsFilters();
    const ci::FilterDescription* d = ci::Filter::attributesForFilterName("ZVReflectionFilter");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->displayName, QStringLiteral("Custom Zanvora Reflection Filter"));
    EXPECT_EQ(d->categories, effectsFilterCategories());
    for (const ci::InputDescription& input : d->inputs) {
        EXPECT_NE(input.type, QStringLiteral("CIAttributeTypeImage"));
        EXPECT_EQ(input.defaultValue.kind(), ci::Value::Kind::None);
    }
    // Without an input image the output is a null image, not an empty band.
    EXPECT_TRUE(reflection({}, 10, 1, 1, 1).isNull());
}

TEST(ReflectionFilter, PlacesTheImageAboveItsFadingMirror)
{
    // The band is the smaller of the asked height and the image's own: 25 asked of a 10-row image
    // gives 10, and a total of 10 + 1 + 10 = 21 rows. Opacity 0 still takes up its 6 rows.
    const struct {
        const char* what;
        int imageHeight;
        double height, space, opacity, cutOff;
        int band; // the reflection's height
    } cases[] = {
        {"space 1, band 4", 10, 4, 1, 1, 1, 4},
        {"band higher than the image", 10, 25, 1, 0.8, 1, 10},
        {"the palette's cut-off", 50, 50, 0, 1, 0.38, 50},
        {"opacity 0", 10, 6, 3, 0, 1, 6},
    };
    for (const auto& c : cases) {
        const ci::Image out = reflection(rows(6, c.imageHeight), c.height, c.space, c.opacity, c.cutOff);
        const double total = c.band + c.space + c.imageHeight;
        const ci::Rect extent = out.extent();
        EXPECT_EQ(extent.origin.x, 0) << c.what;
        EXPECT_EQ(extent.origin.y, 0) << c.what;
        EXPECT_EQ(extent.size.width, 6) << c.what;
        EXPECT_EQ(extent.size.height, total) << c.what;
        const citest::FloatBitmap r = citest::renderFloats(out, ci::Rect(0, 0, 6, total));
        const double lift = c.band + c.space;
        for (int y = 0; y < int(total); ++y) {
            // Transparent is the default and stands for the gap. In the last case rows 0 to 5 are
            // band, 6 to 8 gap and 9 to 18 image.
            Pixel expected{0, 0, 0, 0};
            if (y >= lift)
                expected = rowColour(y - int(lift));
            else if (y < c.band)
                expected = expectedReflection(y, c.band, c.opacity, c.cutOff);
            for (int x = 0; x < 6; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(r.atCI(x, y)[std::size_t(k)], expected[std::size_t(k)], 1e-5)
                        << c.what << ": row " << y << " channel " << k;
        }
    }
}

TEST(ReflectionFilter, FadesToNothingAtTheCutOff)
{
    // Cut-off 1: the bottom row rounds to weight 0; 0.38: the lower 62 % is transparent.
    std::vector<std::uint8_t> bytes(6 * 50 * 4);
    static const ci::Context context;
    // The bottom row has t = 0.99 and weight 0.01³, a millionth, which is not 0 as a float but
    // rounds to 0 in a byte. Hence the byte format here, with 24 bytes for a row of six pixels.
    context.render(reflection(rows(6, 50), 50, 0, 1, 1), bytes.data(), 24, ci::Rect(0, 0, 6, 1),
                   ci::PixelFormat::BGRA8);
    EXPECT_EQ(bytes[3], 0);
    const citest::FloatBitmap r = citest::renderFloats(reflection(rows(6, 50), 50, 0, 1, 0.38), ci::Rect(0, 0, 6, 50));
    // Row j is transparent while j + 0.5 < 31, so rows 0 to 30 count. Row 31 has t = 0.37, just
    // inside the cut-off, and a tiny weight that only the float rendering still shows.
    int transparentRows = 0;
    while (transparentRows < 50 && r.atCI(0, transparentRows)[3] == 0)
        ++transparentRows;
    EXPECT_EQ(transparentRows, 31); // row centres below 62 % of 50
}

TEST(ReflectionFilter, AnOffsetImageMirrorsItsOwnBandAndKeepsItsCorner)
{
    const ci::Image offset = rows(6, 10).imageByApplyingTransform(ci::AffineTransform::translation(30, 40));
    const ci::Image out = reflection(offset, 4, 1, 1, 1);
    // The height is band 4 + space 1 + image 10. The image itself moves up by 5 while the lower
    // left corner stays at (30, 40).
    EXPECT_EQ(out.extent(), ci::Rect(30, 40, 6, 15));
    // Rendering from the extent's corner makes the bitmap's row 0 the band's lowest row, so
    // expectedReflection applies without the offset.
    const citest::FloatBitmap r = citest::renderFloats(out, ci::Rect(30, 40, 6, 15));
    for (int y = 0; y < 4; ++y)
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(r.atCI(2, y)[std::size_t(k)], expectedReflection(y, 4, 1, 1)[std::size_t(k)], 1e-5) << y;
    EXPECT_EQ(r.atCI(2, 4)[3], 0);
    EXPECT_EQ(r.atCI(2, 5), rowColour(0));
}

TEST(ReflectionFilter, ABandOfNoHeightGivesTheImage)
{
    // Zero and negative heights drop the space too: the result equals the input, with no lift by
    // 1.
    const ci::Image image = rows(6, 10);
    EXPECT_EQ(reflection(image, 0, 1, 1, 1), image);
    EXPECT_EQ(reflection(image, -3, 1, 1, 1), image);
}

}  // namespace ZVReflectionFilterTest
