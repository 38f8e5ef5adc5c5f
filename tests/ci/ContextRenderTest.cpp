#include "ByteRenderCheck.h"
#include "EngineTestSupport.h"

#include "ci/ClampColors.h"
#include "ci/ColorSpace.h"
#include "ci/Context.h"
#include "ci/Filter.h"
#include "ci/ImageNode.h"
#include "ci/Kernel.h"
#include "ci/PixelRows.h"
#include "support/SavedProfile.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <random>
#include <vector>

namespace ContextRenderTest {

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

// An RGB profile with the given primaries and one gamma for the three channels.
ColorSpace gammaSpace(const cmsCIExyYTRIPLE& primaries, double gamma, const char* name)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return ColorSpace::fromICCProfile(zvtest::savedProfile(profile), name);
}

// The space with a look-up table from its colour to the connection space
// added, which lcms2 prefers to the matrix and curves: one a grid of two
// points, linear in each channel, so far from the curves.
ColorSpace withLookUpTable(const ColorSpace& space)
{
    const QByteArray bytes = space.iccProfile();
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 2, 3, 3, nullptr);
    cmsStageSampleCLut16bit(
        grid,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> cmsInt32Number {
            for (int c = 0; c < 3; ++c)
                out[c] = cmsUInt16Number(in[c] / 2);
            return 1;
        },
        nullptr, 0);
    cmsToneCurve* identity = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {identity, identity, identity};
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    cmsPipelineInsertStage(lut, cmsAT_END, grid);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
    cmsFreeToneCurve(identity);
    cmsWriteTag(profile, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    return ColorSpace::fromICCProfile(zvtest::savedProfile(profile), "with a table");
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

TEST(CIContext, NegativeRowBytesPutTheBottomRowLowestInMemory)
{
    // 5 × 3 with padding: the bytes, converted and in place as floats, are
    // the top-first render's rows in the other order; a short negative row
    // is refused as a short positive one is.
    const Image image = coordinateImage(5, 3);
    for (const PixelFormat format : {PixelFormat::RGBA8, PixelFormat::RGBAf}) {
        const std::ptrdiff_t pixel = format == PixelFormat::RGBAf ? 16 : 4;
        const std::ptrdiff_t rowBytes = 5 * pixel + 16;
        std::vector<std::uint8_t> down(std::size_t(rowBytes) * 3, 0xAB), up(down);
        Context().render(image, down.data(), rowBytes, {0, 0, 5, 3}, format);
        Context().render(image, up.data() + 2 * rowBytes, -rowBytes, {0, 0, 5, 3}, format);
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(std::equal(down.begin() + row * rowBytes, down.begin() + (row + 1) * rowBytes,
                                   up.begin() + (2 - row) * rowBytes))
                << "row " << row << " of format " << int(format);
        std::vector<std::uint8_t> untouched(std::size_t(rowBytes) * 3, 0x5A), refused(untouched);
        Context().render(image, refused.data() + 2 * rowBytes, -(5 * pixel - 1), {0, 0, 5, 3}, format);
        EXPECT_EQ(refused, untouched);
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

// Tiles lined up with a destination's cache lines: a first column `lead`
// wide, then whole tiles from there; each pixel in one tile, none too wide.
TEST(CIContext, TilesWithALeadCoverTheRegionOnce)
{
    const PixelRect region{-5, 3, 700, 150};
    for (const int lead : {0, 12, 255, 256, 900}) {
        std::mutex mutex;
        std::vector<PixelRect> tiles;
        forEachTile(region, tileWidth, [&](const PixelRect& tile) {
            std::lock_guard lock(mutex);
            tiles.push_back(tile);
        }, lead);
        const bool leads = lead < tileWidth && lead < region.width;
        std::vector<int> covered(std::size_t(region.width) * std::size_t(region.height));
        for (const PixelRect& tile : tiles) {
            EXPECT_LE(tile.width, tileWidth) << "lead " << lead;
            const int start = tile.x - region.x - (leads && lead > 0 ? lead : 0);
            EXPECT_TRUE(tile.x == region.x || start % tileWidth == 0) << "lead " << lead << " tile at " << tile.x;
            for (int y = tile.y; y < tile.maxY(); ++y)
                for (int x = tile.x; x < tile.maxX(); ++x)
                    ++covered[std::size_t(y - region.y) * std::size_t(region.width) + std::size_t(x - region.x)];
        }
        EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), std::ptrdiff_t(covered.size())) << "lead " << lead;
        if (leads && lead > 0)
            EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(), [&](const PixelRect& t) { return t.width == lead; }));
    }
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
    const ColorSpace linearSpace = gammaSpace({{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}, 1.0, "linear");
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

// The bytes a view answers are, row for row, what a render in their format
// writes; images that are not stored bytes there, and renders that convert
// colour, answer none.
TEST(CIContext, ViewedBytesAreTheRowsARenderCopies)
{
    constexpr int kWidth = 6, kHeight = 5;
    // Rows a pixel longer than the picture.
    const std::ptrdiff_t storedRowBytes = kWidth * 4 + 4;
    std::vector<std::uint8_t> stored(std::size_t(storedRowBytes * kHeight));
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = std::uint8_t(i * 7 % 251);
    const Image bitmap = Image::imageWithBitmap(stored.data(), storedRowBytes, kWidth, kHeight, PixelFormat::RGBA8);
    const Context context;
    for (const Rect& bounds : {Rect(0, 0, kWidth, kHeight), Rect(1, 1, 3, 2), Rect(2, 0, 4, 5)}) {
        const std::uint8_t* rows = nullptr;
        std::ptrdiff_t rowBytes = 0;
        PixelFormat format = PixelFormat::BGRA8;
        ASSERT_TRUE(context.viewBytes(bitmap, bounds, {}, &rows, &rowBytes, &format));
        EXPECT_EQ(format, PixelFormat::RGBA8);
        EXPECT_EQ(rowBytes, storedRowBytes);
        const int width = int(bounds.size.width), height = int(bounds.size.height);
        std::vector<std::uint8_t> rendered(std::size_t(width * height * 4));
        context.render(bitmap, rendered.data(), width * 4, bounds, PixelFormat::RGBA8);
        for (int row = 0; row < height; ++row)
            EXPECT_TRUE(std::equal(rows + row * rowBytes, rows + row * rowBytes + width * 4,
                                   rendered.begin() + row * width * 4))
                << "row " << row << " of " << bounds.origin.x << ", " << bounds.origin.y;
    }
    const std::uint8_t* rows = nullptr;
    std::ptrdiff_t rowBytes = 0;
    PixelFormat format = PixelFormat::BGRA8;
    EXPECT_FALSE(context.viewBytes(bitmap, Rect(4, 0, 4, 5), {}, &rows, &rowBytes, &format)) << "past the extent";
    EXPECT_FALSE(context.viewBytes(bitmap, Rect(0, 0, 2, 2), ColorSpace::linearRGB(), &rows, &rowBytes, &format))
        << "a conversion";
    EXPECT_FALSE(context.viewBytes(Image::imageWithColor(Color(1, 0, 0, 1)), Rect(0, 0, 2, 2), {}, &rows, &rowBytes,
                                   &format))
        << "not stored bytes";
    EXPECT_FALSE(context.viewBytes(Image(), Rect(0, 0, 2, 2), {}, &rows, &rowBytes, &format)) << "a null image";
}

TEST(CIColorSpace, RefusesWhatIsNotAnRGBProfile)
{
    EXPECT_TRUE(ColorSpace::fromICCProfile(QByteArray("not a profile")).isNull());
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    EXPECT_TRUE(ColorSpace::fromICCProfile(zvtest::savedProfile(gray)).isNull());
    EXPECT_TRUE(ColorSpace::sRGB() == ColorSpace::fromICCProfile(ColorSpace::sRGB().iccProfile()));
}

// 8-bit output takes a faster conversion than float output; its bytes stay
// within one step of the float output's, for the shipped spaces, a wide-gamut
// one and a gamma 2.2 display, at several alphas, colours outside 0 to 1 and
// colours outside the output's gamut included.
TEST(CIContext, EightBitOutputMatchesTheFloatConversion)
{
    const ColorSpace wide = gammaSpace({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 2.2, "wide");
    const ColorSpace display = gammaSpace({{0.63, 0.34, 1}, {0.31, 0.59, 1}, {0.155, 0.07, 1}}, 2.2, "display");
    ASSERT_FALSE(wide.isNull());
    ASSERT_FALSE(display.isNull());

    std::vector<Pixel> colours;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                colours.push_back({r / 16.0f, g / 16.0f, b / 16.0f, 1});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 3000; ++i)
        colours.push_back({unit(random), unit(random), unit(random), 1});
    for (const Pixel& outside : {Pixel{1.25f, 0.5f, 0.5f, 1}, Pixel{-0.2f, 0.3f, 1.0f, 1}, Pixel{2, 2, 2, 1}})
        colours.push_back(outside);
    const float alphas[] = {1, 0.75f, 0.5f, 0.2f, 1 / 255.0f, 0};
    const int width = int(colours.size());
    const int height = int(std::size(alphas));
    const Image image = citest::makeImage(width, height, [&](int x, int y) -> Pixel {
        const Pixel& c = colours[std::size_t(x)];
        const float a = alphas[y];
        return {c[0] * a, c[1] * a, c[2] * a, a};
    });

    struct Case {
        ColorSpace working, output;
        const char* name;
    };
    const Case cases[] = {
        {ColorSpace::genericRGB(), ColorSpace::sRGB(), "generic to sRGB"},
        {ColorSpace::sRGB(), ColorSpace::genericRGB(), "sRGB to generic"},
        {ColorSpace::linearRGB(), ColorSpace::sRGB(), "linear to sRGB"},
        {ColorSpace::sRGB(), ColorSpace::linearRGB(), "sRGB to linear"},
        {wide, ColorSpace::sRGB(), "wide to sRGB"},
        {ColorSpace::sRGB(), wide, "sRGB to wide"},
        {ColorSpace::genericRGB(), display, "generic to a gamma 2.2 display"},
        {wide, display, "wide to a gamma 2.2 display"},
        {withLookUpTable(ColorSpace::genericRGB()), ColorSpace::sRGB(), "a working space with a look-up table"},
    };
    const Rect bounds(0, 0, width, height);
    for (const Case& c : cases) {
        const Context context({c.working, c.output});
        std::vector<float> floats(std::size_t(width) * std::size_t(height) * 4);
        context.render(image, floats.data(), std::ptrdiff_t(width) * 16, bounds, PixelFormat::RGBAf);
        std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
        context.render(image, bytes.data(), std::ptrdiff_t(width) * 4, bounds, PixelFormat::RGBA8);
        int worst = 0, far = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const float v = std::clamp(floats[i] * 255 + 0.5f, 0.0f, 255.0f);
            const int difference = std::abs(int(v) - int(bytes[i]));
            worst = std::max(worst, difference);
            far += difference > 1;
        }
        EXPECT_LE(worst, 1) << c.name << ": " << far << " bytes more than one step away";
    }
}

// Pixels whose colour lies outside 0 to alpha take the float path in 8-bit
// output too: their bytes are the float output's stored, bit for bit,
// wherever they lie in a row (among converted pixels, in runs, at a tile's
// last pixels and the row's odd last one).
TEST(CIContext, EightBitOutputOfColourOutsideTheRangeIsTheFloatOutputStored)
{
    const int width = 301, height = 4;
    const auto outside = [width](int x, int y) { return (x * 7 + y) % 5 == 0 || x >= width - 3 || (x >= 250 && x < 256); };
    const Image image = citest::makeImage(width, height, [&](int x, int y) -> Pixel {
        const float a = y == 0 ? 1.0f : 0.25f + 0.25f * float(y);
        const float r = outside(x, y) ? (x % 2 ? 1.2f : -0.1f) * a : float(x % 17) / 16 * a;
        return {r, float(y % 3) / 2 * a, 0.3f * a, a};
    });
    const Context context({ColorSpace::genericRGB(), ColorSpace::sRGB()});
    const Rect bounds(0, 0, width, height);
    const std::size_t rowFloats = std::size_t(width) * 4;
    std::vector<float> floats(rowFloats * height);
    context.render(image, floats.data(), std::ptrdiff_t(width) * 16, bounds, PixelFormat::RGBAf);
    for (const PixelFormat format : {PixelFormat::RGBA8, PixelFormat::BGRA8}) {
        std::vector<std::byte> bytes(rowFloats * height), stored(bytes.size());
        context.render(image, bytes.data(), std::ptrdiff_t(width) * 4, bounds, format);
        int checked = 0, differing = 0;
        for (int y = 0; y < height; ++y) {
            const std::size_t row = std::size_t(y) * rowFloats;
            convertRowFromFloat(floats.data() + row, format, stored.data() + row, width);
            for (int x = 0; x < width; ++x) {
                if (!outside(x, y))
                    continue;
                ++checked;
                differing += std::memcmp(bytes.data() + row + 4 * x, stored.data() + row + 4 * x, 4) != 0;
            }
        }
        EXPECT_EQ(differing, 0) << "of " << checked << " pixels outside the range";
    }
}

TEST(CIContext, FloatRendersIntoTheBitmapEqualTheTileByTileCopy)
{
    // A graph with a kernel reading around each pixel, a held intermediate and a turn.
    const Image source = citest::makeImage(613, 331, [](int x, int y) -> Pixel {
        const float a = float((x * 7 + y * 13) % 97) / 96;
        return {a * float(x % 5) / 4, a * float(y % 3) / 2, a * 0.5f, a};
    });
    auto blur = Filter::filterWithName("CIGaussianBlur");
    blur->setValue(source, "inputImage");
    blur->setValue(2.5, "inputRadius");
    const Image image = blur->outputImage()
                            .imageByInsertingIntermediate()
                            .imageByApplyingTransform(AffineTransform::rotation(0.3))
                            .imageByCompositingOverImage(source);
    const Context context;
    const Rect boundsList[] = {{-37, -11, 701, 389}, {13, 5, 255, 63}, {0.4, -3.6, 300.5, 129.3}, {250, 60, 1, 1}};
    for (const Rect& bounds : boundsList) {
        const PixelRect area = pixelsCentredIn(bounds);
        const std::size_t rowBytes = std::size_t(area.width) * 16;
        // Rows padded past the width, and rows whose length is no whole number of floats (the tile copy).
        const std::size_t direct = rowBytes + 48, copied = rowBytes + 2;
        std::vector<std::byte> into(direct * std::size_t(area.height), std::byte{0x5a});
        std::vector<std::byte> viaTiles(copied * std::size_t(area.height) + 16);
        context.render(image, into.data(), std::ptrdiff_t(direct), bounds, PixelFormat::RGBAf);
        context.render(image, viaTiles.data(), std::ptrdiff_t(copied), bounds, PixelFormat::RGBAf);
        int differing = 0, padding = 0;
        for (int row = 0; row < area.height; ++row) {
            differing += std::memcmp(into.data() + std::size_t(row) * direct, viaTiles.data() + std::size_t(row) * copied,
                                     rowBytes) != 0;
            const std::byte* pad = into.data() + std::size_t(row) * direct + rowBytes;
            padding += std::count(pad, pad + 48, std::byte{0x5a}) != 48;
        }
        EXPECT_EQ(differing, 0) << "rows differ for bounds " << bounds.origin.x << ", " << bounds.origin.y;
        EXPECT_EQ(padding, 0);
    }
}

// Colour kernels rendered to bytes hand their rows to the store as they are
// made, and a closing colour clamp is done in the store: the same bytes as
// the floats of a tile render converted, over tiles and outside the extent,
// with a kernel the clamp would have fused with, and where alpha exceeds 1.
TEST(CIContext, RowByRowAndClampedByteRendersEqualTheFloatRender)
{
    const Image source = citest::makeImage(301, 77, [](int x, int y) -> Pixel {
        const float a = y < 5 ? 1.4f : float((x * 7 + y * 13) % 97) / 96;
        return {a * float(x % 9) / 5 - 0.2f, a * float(y % 4) / 2, 1.3f * a - 0.1f, a};
    });
    static const ColorKernel brighter("brighter", 1, [](const ColorKernelSpan& span) {
        for (int i = 0; i < 4 * span.count; ++i)
            span.output[i] = span.inputs[0][i] * ((i & 3) == 3 ? 1.0f : 1.3f) + ((i & 3) == 3 ? 0.0f : 0.05f);
    });
    const Context context;
    const Image brightened = brighter.apply(source.extent(), {source});
    for (const Image& image : {clampColors(source), clampColors(brightened),
                               clampColors(source.imageByCroppingToRect(Rect(20, 9, 180, 50))), brightened}) {
        EXPECT_EQ(clampedInput(*image.node()) != nullptr, image != brightened);
        for (const Rect& bounds : {Rect(-13, -7, 330, 90), Rect(0, 0, 301, 77), Rect(40, 30, 9, 3)}) {
            const PixelRect area = pixelsCentredIn(bounds);
            const std::vector<float> floats = citest::renderFloats(image, bounds).pixels;
            for (PixelFormat format : {PixelFormat::BGRA8, PixelFormat::ARGB8}) {
                std::vector<std::byte> bytes(floats.size()), expected(floats.size());
                context.render(image, bytes.data(), std::ptrdiff_t(area.width) * 4, bounds, format);
                reference::convertRowFromFloat(floats.data(), format, expected.data(), int(floats.size() / 4));
                EXPECT_EQ(bytes, expected) << int(format) << " " << bounds.origin.x << " " << bounds.size.width;
            }
        }
    }
}

namespace {

// A bitmap of 8-bit pixels renders to 8-bit pixels of any byte order by
// copying or reordering its bytes: the bytes of its float render, inside its
// extent; beyond it, through floats.
TEST(CIContext, EightBitBitmapsRenderStraightToBytesOfEachOrder)
{
    // Premultiplied in every order: no colour byte above the alpha byte,
    // which is the last byte or the first one of ARGB8 alike.
    std::vector<std::uint8_t> pixels(37 * 21 * 4);
    for (std::size_t pixel = 0; pixel < 37 * 21; ++pixel) {
        const std::size_t alpha = 255 - pixel % 61;
        for (std::size_t i = 0; i < 4; ++i)
            pixels[pixel * 4 + i] = std::uint8_t((pixel * 37 + i * 11) % (alpha + 1));
        pixels[pixel * 4 + 3] = pixels[pixel * 4] = std::uint8_t(alpha);
    }
    for (PixelFormat from : {PixelFormat::BGRA8, PixelFormat::ARGB8, PixelFormat::RGBA8}) {
        const Image bitmap = Image::imageWithBitmapCopy(pixels.data(), 37 * 4, 37, 21, from);
        for (PixelFormat to : {PixelFormat::BGRA8, PixelFormat::ARGB8, PixelFormat::RGBA8}) {
            const std::string what = std::to_string(int(from)) + " to " + std::to_string(int(to));
            EXPECT_TRUE(zvtest::rendersStraightToBytes(bitmap, Rect(3, 2, 30, 17), to)) << what;
            EXPECT_FALSE(zvtest::rendersStraightToBytes(bitmap, Rect(-1, 0, 30, 17), to)) << what;
            zvtest::expectFloatRenderBytes(bitmap, Rect(3, 2, 30, 17), to, what);
            zvtest::expectFloatRenderBytes(bitmap, Rect(0, 0, 37, 21), to, what);
        }
    }
}

} // namespace

}  // namespace ContextRenderTest
