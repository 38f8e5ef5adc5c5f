#include "EngineTestSupport.h"

#include "ci/ColorSpace.h"
#include "ci/Context.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdint>
#include <vector>

using namespace ci;
using citest::Pixel;

namespace {

// Each pixel of a w × h image holds its coordinates: red = x / 255, green = y / 255, opaque.
Image coordinateImage(int width, int height)
{
    return citest::makeImage(width, height, [](int x, int y) -> Pixel {
        return {float(x) / 255, float(y) / 255, 0, 1};
    });
}

} // namespace

TEST(CIContext, RowsPastTheWidthStayUntouchedAndTheTopRowComesFirst)
{
    const Image image = coordinateImage(5, 3);
    struct Case {
        PixelFormat format;
        int red, green, alpha; // byte offsets in a pixel
    };
    for (const Case& c : {Case{PixelFormat::BGRA8, 2, 1, 3}, Case{PixelFormat::ARGB8, 1, 2, 0}}) {
        const std::ptrdiff_t rowBytes = 5 * 4 + 12;
        std::vector<std::uint8_t> bitmap(std::size_t(rowBytes) * 3, 0xAB);
        Context().render(image, bitmap.data(), rowBytes, {0, 0, 5, 3}, c.format);
        for (int row = 0; row < 3; ++row) {
            const std::uint8_t* line = bitmap.data() + row * rowBytes;
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(line[4 * x + c.red], x);
                EXPECT_EQ(line[4 * x + c.green], 2 - row) << "top row first";
                EXPECT_EQ(line[4 * x + c.alpha], 255);
            }
            for (int i = 20; i < rowBytes; ++i)
                EXPECT_EQ(line[i], 0xAB) << "padding byte " << i << " of row " << row;
        }
    }
}

TEST(CIContext, BoundsAreAWindowInCoreImageSpace)
{
    const Image image = coordinateImage(10, 10);
    std::vector<std::uint8_t> bitmap(3 * 2 * 4);
    // Rows y = 5 and 4, columns x = 2..4: the first bitmap row is y = 5.
    Context().render(image, bitmap.data(), 12, {2, 4, 3, 2}, PixelFormat::RGBA8);
    EXPECT_EQ(bitmap[0], 2);
    EXPECT_EQ(bitmap[1], 5);
    EXPECT_EQ(bitmap[12 + 8], 4);
    EXPECT_EQ(bitmap[12 + 9], 4);
}

TEST(CIContext, OutsideTheExtentIsTransparent)
{
    const Image image = citest::solidImage(2, 2, {1, 1, 1, 1});
    const citest::FloatBitmap out = citest::renderFloats(image, {-1, -1, 4, 4});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(out.atCI(x, y)[3], inside ? 1.0f : 0.0f);
        }
    }
}

TEST(CIContext, FractionalBoundsRenderThePixelsWhoseCentresLieInside)
{
    const Image image = coordinateImage(10, 10);
    // x from 1.6 to 4.4 holds centres 2.5 and 3.5; y from 0.4 to 1.6 holds 0.5 and 1.5.
    std::vector<std::uint8_t> bitmap(2 * 2 * 4, 0);
    Context().render(image, bitmap.data(), 8, {1.6, 0.4, 2.8, 1.2}, PixelFormat::RGBA8);
    EXPECT_EQ(bitmap[0], 2);
    EXPECT_EQ(bitmap[1], 1);
    EXPECT_EQ(bitmap[4], 3);
    EXPECT_EQ(bitmap[8 + 1], 0);
}

TEST(CIContext, NothingIsWrittenForANullImageEmptyBoundsOrShortRows)
{
    std::vector<std::uint8_t> bitmap(16, 0x5A);
    const Context context;
    context.render(Image(), bitmap.data(), 16, {0, 0, 4, 1}, PixelFormat::BGRA8);
    context.render(citest::solidImage(4, 1, {1, 1, 1, 1}), bitmap.data(), 16, {0, 0, 0, 1}, PixelFormat::BGRA8);
    context.render(citest::solidImage(4, 1, {1, 1, 1, 1}), bitmap.data(), 8, {0, 0, 4, 1}, PixelFormat::BGRA8);
    testing::internal::CaptureStderr();
    context.render(Image::imageWithColor(Color::white()), bitmap.data(), 16, infiniteRect(), PixelFormat::BGRA8);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("infinite"), std::string::npos);
    EXPECT_EQ(bitmap, std::vector<std::uint8_t>(16, 0x5A));
}

// A render spanning many tiles gives the same pixels as the image itself:
// tile edges neither drop nor repeat pixels.
TEST(CIContext, LargeRendersAreSeamlessAcrossTiles)
{
    const int w = 700, h = 300;
    const Image image = citest::makeImage(w, h, [](int x, int y) -> Pixel {
        return {float(x % 256) / 255, float(y % 256) / 255, float((x + y) % 256) / 255, 1};
    });
    const Image moved = image.imageByApplyingTransform(AffineTransform::translation(-3, 7));
    std::vector<std::uint8_t> bitmap(std::size_t(w) * h * 4);
    Context().render(moved, bitmap.data(), w * 4, {-3, 7, double(w), double(h)}, PixelFormat::RGBA8);
    int wrong = 0;
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = bitmap.data() + (std::size_t(row) * w + x) * 4;
            wrong += p[0] != x % 256 || p[1] != y % 256 || p[2] != (x + y) % 256 || p[3] != 255;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CIContext, ConvertsOnlyWhenTheOutputSpaceDiffers)
{
    const Image image = citest::solidImage(1, 1, {0.25f, 0.5f, 0.75f, 1});
    std::uint8_t same[4] = {};
    Context().render(image, same, 4, {0, 0, 1, 1}, PixelFormat::RGBA8, ColorSpace::sRGB());
    EXPECT_EQ(same[0], 64);
    EXPECT_EQ(same[1], 128);
    EXPECT_EQ(same[2], 191);

    // A linear-light profile with sRGB primaries: mid tones become darker.
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), 0);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(linear);
    const ColorSpace linearSpace = ColorSpace::fromICCProfile(bytes, "linear");
    ASSERT_FALSE(linearSpace.isNull());
    EXPECT_FALSE(linearSpace == ColorSpace::sRGB());

    std::uint8_t converted[4] = {};
    Context().render(image, converted, 4, {0, 0, 1, 1}, PixelFormat::RGBA8, linearSpace);
    EXPECT_NEAR(converted[1], 55, 2); // sRGB 0.5 is about 0.214 in linear light
    EXPECT_LT(converted[0], 20);
    EXPECT_EQ(converted[3], 255);

    // A context whose output space is the linear one converts by default.
    std::uint8_t byDefault[4] = {};
    Context({ColorSpace::sRGB(), linearSpace}).render(image, byDefault, 4, {0, 0, 1, 1}, PixelFormat::RGBA8);
    EXPECT_EQ(std::vector<std::uint8_t>(byDefault, byDefault + 4), std::vector<std::uint8_t>(converted, converted + 4));
}

TEST(CIColorSpace, RefusesWhatIsNotAnRGBProfile)
{
    EXPECT_TRUE(ColorSpace::fromICCProfile(QByteArray("not a profile")).isNull());
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(gray, nullptr, &size);
    QByteArray bytes(qsizetype(size), 0);
    cmsSaveProfileToMem(gray, bytes.data(), &size);
    cmsCloseProfile(gray);
    EXPECT_TRUE(ColorSpace::fromICCProfile(bytes).isNull());
    EXPECT_TRUE(ColorSpace::sRGB() == ColorSpace::fromICCProfile(ColorSpace::sRGB().iccProfile()));
}
