// The built-in colour spaces: their names are the descriptions their
// profiles carry (the document's assign modes go by those names), and
// Generic RGB is the linear profile's primaries with gamma 1.8.
#include "EngineTestSupport.h"

#include "ci/ColorSpace.h"
#include "ci/Context.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ColorSpaceTest {

using namespace ci;

namespace {

std::string descriptionOf(const QByteArray& profileData)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(profileData.constData(), cmsUInt32Number(profileData.size()));
    if (!profile)
        return {};
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    cmsCloseProfile(profile);
    return text;
}

// One opaque pixel from the working space into the output space, in 8 bits.
std::vector<int> convertedPixel(citest::Pixel pixel, const ColorSpace& from, const ColorSpace& to)
{
    std::uint8_t rgba[4] = {};
    Context({from, to}).render(citest::solidImage(1, 1, pixel), rgba, 4, {0, 0, 1, 1}, PixelFormat::RGBA8);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

} // namespace

TEST(CIColorSpace, TheBuiltInSpacesAreNamedAsTheirProfilesDescribeThem)
{
    const struct {
        ColorSpace space;
        const char* name;
    } cases[] = {
        {ColorSpace::sRGB(), "sRGB IEC61966-2.1"},
        {ColorSpace::genericRGB(), "Generic RGB Profile"},
        {ColorSpace::linearRGB(), "Linear RGB Profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.space.name(), QString::fromLatin1(c.name));
        EXPECT_EQ(descriptionOf(c.space.iccProfile()), c.name);
        // Made once: every call, and the same bytes read again, is the same space.
        EXPECT_EQ(c.space, ColorSpace::fromICCProfile(c.space.iccProfile()));
    }
    EXPECT_EQ(ColorSpace::linearRGB().iccProfile().size(), 544);
    EXPECT_FALSE(ColorSpace::genericRGB() == ColorSpace::sRGB());
    EXPECT_FALSE(ColorSpace::genericRGB() == ColorSpace::linearRGB());
    EXPECT_EQ(ColorSpace::deviceRGB(), ColorSpace::sRGB());
}

TEST(CIColorSpace, GenericRGBIsTheLinearPrimariesWithGamma18)
{
    const ColorSpace generic = ColorSpace::genericRGB();
    // Into linear light: 255 × 0.5^1.8 = 73.2, 255 × 0.25^1.8 = 21.0; the primaries stay.
    EXPECT_EQ(convertedPixel({0.5f, 0.25f, 1, 1}, generic, ColorSpace::linearRGB()), (std::vector<int>{73, 21, 255, 255}));
    EXPECT_EQ(convertedPixel({1, 0, 0, 1}, generic, ColorSpace::linearRGB()), (std::vector<int>{255, 0, 0, 255}));
    // Mid grey in sRGB: linear 0.287 encodes as 1.055 × 0.287^(1 / 2.4) − 0.055 = 0.572, 146.
    const std::vector<int> grey = convertedPixel({0.5f, 0.5f, 0.5f, 1}, generic, ColorSpace::sRGB());
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(grey[std::size_t(channel)], 146, 1);
}

}  // namespace ColorSpaceTest
