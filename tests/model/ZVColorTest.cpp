/*
 * Checks colours through their components: comparison, conversion from other colour models and
 * into colour spaces, archiving and the 8-bit cache. The float components and the 8-bit values are
 * separate state: setRed changes the former, and the latter follow when a cache method is called.
 */
#include "LayerTestSupport.h"

#include "model/ZVColor.h"
#include "platform/ColorArchive.h"

#include <gtest/gtest.h>

namespace ZVColorTest {

TEST(ZVColor, EqualityWithinATolerance)
{
    const auto clear = ZVColor::blackAlphaColor();
    EXPECT_EQ(clear->red(), 0.0f);
    EXPECT_EQ(clear->green(), 0.0f);
    EXPECT_EQ(clear->blue(), 0.0f);
    EXPECT_EQ(clear->alpha(), 0.0f);

    // An alpha of 0.002 is 0.51 on the 0 to 255 scale: too far for the default tolerance, within a
    // tolerance of 1.
    const auto faint = ZVColor::colorWithRed(0, 0, 0, 0.002f);
    EXPECT_FALSE(clear->isEqualToColor(faint.get()));
    EXPECT_TRUE(clear->isEqualToColor(faint.get(), 1));
    // A null colour is unequal even at the widest tolerance.
    EXPECT_FALSE(clear->isEqualToColor(nullptr, 255));

    // 0.51 is 130.05 on the 255 scale, 2.55 away from 127.5, so it passes at 3 and fails at 2. Red
    // 0 is 127.5 away, just beyond a tolerance of 127.
    struct Case {
        float red;
        std::uint8_t tolerance;
        bool equal;
    };
    // Against red 0.5 (127.5 on the 0 to 255 scale).
    const Case cases[] = {{0.5f, 0, true}, {0.51f, 3, true}, {0.51f, 2, false}, {0.49f, 3, true}, {0.0f, 127, false}};
    const auto base = ZVColor::colorWithRed(0.5f, 0.25f, 1, 1);
    for (const auto& c : cases) {
        const auto other = ZVColor::colorWithRed(c.red, 0.25f, 1, 1);
        EXPECT_EQ(base->isEqualToColor(other.get(), c.tolerance), c.equal) << c.red << " within " << int(c.tolerance);
        // The comparison must give the same answer from either side.
        EXPECT_EQ(other->isEqualToColor(base.get(), c.tolerance), c.equal);
    }
}

TEST(ZVColor, ColoursOfOtherModelsAnswerInRGB)
{
    // With saturation 0 the hue has no effect and the value 0.6 becomes all three components.
    const auto grey = ZVColor::colorWithNSColor(QColor::fromHsvF(0.3f, 0, 0.6f));
    ASSERT_TRUE(grey);
    EXPECT_NEAR(grey->red(), 0.6f, 1e-4);
    EXPECT_EQ(grey->red(), grey->green());
    EXPECT_EQ(grey->green(), grey->blue());

    // Full cyan without black takes away all the red and leaves green at 1; the alpha passes
    // through unchanged.
    const auto cyan = ZVColor::colorWithNSColor(QColor::fromCmykF(1, 0, 0, 0, 0.5f));
    EXPECT_NEAR(cyan->red(), 0, 1e-4);
    EXPECT_NEAR(cyan->green(), 1, 1e-4);
    EXPECT_NEAR(cyan->alpha(), 0.5f, 1e-4);
    EXPECT_EQ(cyan->ciColor(), ci::Color(cyan->red(), cyan->green(), cyan->blue(), cyan->alpha()));
}

TEST(ZVColor, AValueAlwaysHasAColour)
{
    // Counts the failed assertion that the invalid colour below sets off, which is expected
    // exactly once along with a null result.
    layertest::AssertionCounter assertions;
    EXPECT_FALSE(ZVColor::colorWithNSColor(QColor()));
    EXPECT_EQ(assertions.count, 1);

    const auto colour = ZVColor::colorWithRed(0.1f, 0.2f, 0.3f, 0.4f);
    const auto copy = colour->copy();
    // Changing the original after copying shows that the copy has its own components.
    colour->setRed(1, 1, 1, 1);
    EXPECT_NEAR(copy->red(), 0.1f, 1e-4);
    EXPECT_NEAR(copy->alpha(), 0.4f, 1e-4);
    EXPECT_TRUE(colour->description().startsWith("Color:"));
}

TEST(ZVColor, ArchiveRoundTripAndComponentKeys)
{
    const auto colour = ZVColor::colorWithRed(0.2f, 0.4f, 0.6f, 0.8f);
    const auto back = ZVColor::initWithCoder(colour->encodeWithCoder());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqualToColor(colour.get()));

    // Each archive is read on its own and compared with the components it should give. The
    // component keys serve when there is no colour entry or when that entry cannot be read.
    struct Case {
        const char* what;
        QVariantMap archive;
        float red, green, blue, alpha;
    };
    const Case cases[] = {
        {"component keys", {{"red", 0.25}, {"green", 0.5}, {"blue", 0.75}, {"alpha", 1.0}}, 0.25f, 0.5f, 0.75f, 1.0f},
        {"missing keys read as 0", {{"green", 1.0}}, 0, 1, 0, 0},
        {"an unreadable colour falls back to the keys", {{"color", "garbage"}, {"red", 1.0}}, 1, 0, 0, 0},
        {"device RGB", {{"color", platform::archiveColor({platform::DeviceRGBColorSpace, 0, 0, 1, 0.5})}}, 0, 0, 1,
         0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = ZVColor::initWithCoder(c.archive);
        ASSERT_TRUE(read);
        EXPECT_NEAR(read->red(), c.red, 1e-4);
        EXPECT_NEAR(read->green(), c.green, 1e-4);
        EXPECT_NEAR(read->blue(), c.blue, 1e-4);
        EXPECT_NEAR(read->alpha(), c.alpha, 1e-4);
    }
}

TEST(ZVColor, EightBitCacheTruncatesOrRoundsAndIsNotRefreshedBySetting)
{
    const auto colour = ZVColor::colorWithRed(0.5f, 1, 0, 1);
    // Before the first caching the 8-bit value is 0, whatever the colour.
    EXPECT_EQ(colour->red8Bit(), 0);
    colour->cache8BitValues();
    // 0.5 x 255 is 127.5, which this method cuts to 127; the colour space variant below rounds it
    // to 128.
    EXPECT_EQ(colour->red8Bit(), 127);
    EXPECT_EQ(colour->green8Bit(), 255);
    colour->setRed(0, 0, 0, 1);
    // Setting the components leaves the cached value as it was, so callers must cache again after
    // a change.
    EXPECT_EQ(colour->red8Bit(), 127);

    colour->setRed(0.5f, 1, 0, 1);
    colour->cache8BitValuesUsingCGColorSpace();
    EXPECT_EQ(colour->red8Bit(), 128);
    EXPECT_EQ(colour->blue8Bit(), 0);

    // Generic RGB's primaries with linear curves: 0.5 becomes 0.5^1.8 = 0.287.
    colour->cache8BitValuesUsingCGColorSpace(ci::ColorSpace::linearRGB());
    // 0.287 x 255 is about 73.2, which rounds to 73. Components of 0 and 1 are unchanged by the
    // curve.
    EXPECT_EQ(colour->red8Bit(), 73);
    EXPECT_EQ(colour->green8Bit(), 255);
    EXPECT_EQ(colour->blue8Bit(), 0);
}

TEST(ZVColor, ConversionIntoAColourSpace)
{
    const auto colour = ZVColor::colorWithRed(0.5f, 0.25f, 1, 0.75f);
    // Without an argument the components come back as they were set, the same as asking for
    // generic RGB below.
    const QColor generic = colour->nsColorWithColorSpace();
    EXPECT_NEAR(generic.redF(), 0.5f, 1e-4);
    EXPECT_NEAR(generic.greenF(), 0.25f, 1e-4);
    EXPECT_NEAR(generic.alphaF(), 0.75f, 1e-4);
    EXPECT_EQ(colour->nsColorWithColorSpace(ci::ColorSpace::genericRGB()), generic);

    // The same primaries with linear curves: each component to the power 1.8.
    const ci::Color linear = colour->ciColorWithColorSpace(ci::ColorSpace::linearRGB());
    EXPECT_NEAR(linear.red(), 0.287, 0.003);
    // 0.25 to the power 1.8 is about 0.082.
    EXPECT_NEAR(linear.green(), 0.082, 0.003);
    EXPECT_NEAR(linear.blue(), 1.0, 0.003);
    // Alpha is not a light value, so the curve does not apply to it.
    EXPECT_NEAR(linear.alpha(), 0.75, 1e-4);

    // A grey stays grey in sRGB, lighter: 0.5^1.8 = 0.287 in linear light is 0.572 in sRGB.
    const QColor grey = ZVColor::colorWithRed(0.5f, 0.5f, 0.5f, 1)->nsColorWithColorSpace(ci::ColorSpace::sRGB());
    EXPECT_NEAR(grey.redF(), 0.572, 0.003);
    EXPECT_NEAR(grey.greenF(), 0.572, 0.003);
    EXPECT_NEAR(grey.blueF(), 0.572, 0.003);
}

}  // namespace ZVColorTest
