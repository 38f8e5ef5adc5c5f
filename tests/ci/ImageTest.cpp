/*
 * Checks the rectangle and transform arithmetic first, then the basic image operations built on
 * it. Each image test makes small images from caller memory, a solid colour or a function of x and
 * y, chains operations on them, and compares extents or rendered pixels with values worked out by
 * hand. Pixels come back through citest::renderFloats, or through Context::render where the output
 * bytes matter. In its results atCI counts rows upward from the bottom of the rendered rectangle.
 * Colours are premultiplied by alpha throughout.
 */
#include "EngineTestSupport.h"

#include "ci/Geometry.h"
#include "ci/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace ImageTest {

using namespace ci;
using citest::Pixel;

TEST(CIGeometry, NullAndInfiniteRectanglesStayApart)
{
    EXPECT_TRUE(isNullRect(intersectRects({0, 0, 10, 10}, {20, 0, 5, 5})));
    EXPECT_TRUE(isNullRect(intersectRects({0, 0, 10, 10}, {10, 0, 5, 5}))); // touching edges only
    // An empty rectangle with a position is not the null one, so emptiness alone must not make
    // isNullRect true.
    EXPECT_FALSE(isNullRect(platform::zeroRect));
    // The infinite rectangle leaves the other operand unchanged in an intersection, as the null
    // rectangle does in a union.
    EXPECT_EQ(intersectRects(infiniteRect(), {1, 2, 3, 4}), Rect(1, 2, 3, 4));
    EXPECT_TRUE(isInfiniteRect(intersectRects(infiniteRect(), infiniteRect())));
    EXPECT_EQ(uniteRects(nullRect(), {1, 2, 3, 4}), Rect(1, 2, 3, 4));
    EXPECT_TRUE(isInfiniteRect(uniteRects(infiniteRect(), {1, 2, 3, 4})));
    EXPECT_TRUE(isNullRect(uniteRects(nullRect(), nullRect())));
    // Transforms must hand the two special rectangles through; ordinary corner arithmetic would
    // not keep them recognisable.
    EXPECT_TRUE(isInfiniteRect(AffineTransform::rotation(0.3).apply(infiniteRect())));
    EXPECT_TRUE(isNullRect(AffineTransform::scale(2, 2).apply(nullRect())));
}

TEST(CIGeometry, PixelCentresDecideFractionalRectangles)
{
    EXPECT_EQ(pixelsCentredIn({0, 0, 4, 3}), (PixelRect{0, 0, 4, 3}));
    EXPECT_EQ(pixelsCentredIn({0.4, 0.6, 2.0, 1.0}), (PixelRect{0, 1, 2, 1})); // centres 0.5, 1.5 in x; 1.5 in y
    EXPECT_EQ(pixelsCentredIn({0.4, 0.6, 2.2, 1.0}).width, 3);                 // 2.5 too
    EXPECT_TRUE(pixelsCentredIn({0.6, 0, 0.8, 5}).isEmpty());                // no centre in [0.6, 1.4)
    // Touching counts partial overlap: x runs from 0.5 to 1.5 and meets pixels 0 and 1, y runs
    // from -0.5 to 0.5 and meets pixels -1 and 0.
    EXPECT_EQ(pixelsTouchedBy({0.5, -0.5, 1, 1}), (PixelRect{0, -1, 2, 2}));
}

TEST(CIGeometry, TransformsCompose)
{
    const AffineTransform t = AffineTransform::translation(3, 4).scaledBy(2, 2); // translate, then scale
    // (1, 1) moves to (4, 5) and then doubles to (8, 10); the opposite order would give (5, 6).
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{8, 10}));
    bool ok = false;
    const Point back = t.inverted(&ok).apply(Point{8, 10});
    EXPECT_TRUE(ok);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);
    // A zero x scale flattens the plane and has no inverse. ok is still true from the call above,
    // so inverted must write false and not just leave it alone.
    AffineTransform::scale(0, 1).inverted(&ok);
    EXPECT_FALSE(ok);
}

// Each bitmap format, read into the engine and written back, keeps its bytes;
// the first row in memory is the top of the image.
TEST(CIImage, BitmapFormatsRoundTrip)
{
    struct Case {
        PixelFormat format;
        std::vector<std::uint8_t> topLeft; // bytes of the top-left pixel: red 0.2, green 0.4, blue 0.6, alpha 0.8
    };
    // The same colour in three byte orders: 0.2, 0.4, 0.6 and 0.8 of 255 are 51, 102, 153 and 204.
    const std::vector<Case> cases = {
        {PixelFormat::BGRA8, {153, 102, 51, 204}},
        {PixelFormat::ARGB8, {204, 51, 102, 153}},
        {PixelFormat::RGBA8, {51, 102, 153, 204}},
    };
    for (const Case& c : cases) {
        // 2 × 2: top-left as given, the others distinct.
        std::vector<std::uint8_t> bytes(2 * 12, 0x77); // rows of 12 bytes: 8 of pixels, 4 of padding
        std::memcpy(bytes.data(), c.topLeft.data(), 4);
        // The second pixel has four equal bytes, so it reads the same in any channel order.
        for (int i = 4; i < 8; ++i)
            bytes[size_t(i)] = 10;
        // Byte 12 starts the second row. Read as ARGB its first pixel has alpha 36 below colours
        // 39, 42 and 45, so the round trip also shows that colours are not clamped to alpha.
        for (int i = 12; i < 20; ++i)
            bytes[size_t(i)] = std::uint8_t(i * 3);
        const Image image = Image::imageWithBitmap(bytes.data(), 12, 2, 2, c.format);
        EXPECT_EQ(image.extent(), Rect(0, 0, 2, 2));

        const citest::FloatBitmap floats = citest::renderFloats(image, {0, 0, 2, 2});
        // y points up, so the first row in memory is y = 1 of this two-row image.
        const Pixel topLeft = floats.atCI(0, 1);
        EXPECT_NEAR(topLeft[0], 51 / 255.0, 1e-6);
        EXPECT_NEAR(topLeft[1], 102 / 255.0, 1e-6);
        EXPECT_NEAR(topLeft[2], 153 / 255.0, 1e-6);
        EXPECT_NEAR(topLeft[3], 204 / 255.0, 1e-6);

        // The 0xEE filler shows whether the render writes into the four padding bytes after each
        // row's pixels.
        std::vector<std::uint8_t> out(2 * 12, 0xEE);
        Context().render(image, out.data(), 12, {0, 0, 2, 2}, c.format);
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(out[size_t(row * 12 + i)], bytes[size_t(row * 12 + i)]) << int(c.format);
            for (int i = 8; i < 12; ++i)
                EXPECT_EQ(out[size_t(row * 12 + i)], 0xEE);
        }
    }
}

TEST(CIImage, SixteenBitAndFloatBitmapsKeepPrecision)
{
    // 1000, 20000 and 40000 are not multiples of 257, so a detour through 8 bits would change
    // them.
    const std::uint16_t shorts[4] = {1000, 20000, 40000, 65535};
    const Image wide = Image::imageWithBitmap(shorts, 8, 1, 1, PixelFormat::RGBA16);
    std::uint16_t back[4] = {};
    Context().render(wide, back, 8, {0, 0, 1, 1}, PixelFormat::RGBA16);
    EXPECT_EQ(std::vector<std::uint16_t>(back, back + 4), std::vector<std::uint16_t>(shorts, shorts + 4));

    const float floats[4] = {0.1234567f, 0.5f, 0.75f, 1.0f};
    const Image precise = Image::imageWithBitmap(floats, 16, 1, 1, PixelFormat::RGBAf);
    float again[4] = {};
    Context().render(precise, again, 16, {0, 0, 1, 1}, PixelFormat::RGBAf);
    // The comparison is of bits, without tolerance, so an untouched float bitmap must pass through
    // with no rounding at all.
    EXPECT_EQ(std::memcmp(floats, again, 16), 0);
}

TEST(CIImage, CopiedBitmapIsIndependentOfTheCallersBytes)
{
    std::uint8_t bytes[4] = {0, 0, 255, 255}; // opaque red in BGRA
    const Image copied = Image::imageWithBitmapCopy(bytes, 4, 1, 1, PixelFormat::BGRA8);
    // This image reads the caller's memory when it is rendered, so that memory has to stay alive
    // as long as the image may be drawn.
    const Image shared = Image::imageWithBitmap(bytes, 4, 1, 1, PixelFormat::BGRA8);
    bytes[2] = 0;
    bytes[0] = 255; // now blue
    EXPECT_FLOAT_EQ(citest::renderFloats(copied, {0, 0, 1, 1}).at(0, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(citest::renderFloats(shared, {0, 0, 1, 1}).at(0, 0)[2], 1.0f);
}

TEST(CIImage, NullInNullOut)
{
    const Image null;
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(isNullRect(null.extent()));
    EXPECT_TRUE(null.imageByCroppingToRect({0, 0, 1, 1}).isNull());
    EXPECT_TRUE(null.imageByApplyingTransform(AffineTransform::translation(1, 0)).isNull());
    EXPECT_TRUE(null.imageByClampingToExtent().isNull());
    // A null image on either side makes the composite null, even though the other side is a valid
    // empty image.
    EXPECT_TRUE(null.imageByCompositingOverImage(Image::emptyImage()).isNull());
    EXPECT_TRUE(Image::emptyImage().imageByCompositingOverImage(null).isNull());
    EXPECT_TRUE(Image::imageWithBitmap(nullptr, 4, 1, 1, PixelFormat::BGRA8).isNull());
    std::uint8_t short_row[4] = {};
    // Two BGRA8 pixels need 8 bytes a row and only 4 are given; the image is refused instead of
    // reading past the row.
    EXPECT_TRUE(Image::imageWithBitmap(short_row, 4, 2, 1, PixelFormat::BGRA8).isNull()); // rows shorter than width
}

TEST(CIImage, EmptyImageHasNullExtentAndRendersTransparent)
{
    const Image empty = Image::emptyImage();
    // Empty and null differ: the empty image is a usable value that covers nothing.
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(isNullRect(empty.extent()));
    const citest::FloatBitmap out = citest::renderFloats(empty, {0, 0, 2, 2});
    EXPECT_EQ(out.at(1, 1), (Pixel{0, 0, 0, 0}));
}

TEST(CIImage, ConstantColourIsInfiniteAndCropsToAnyRectangle)
{
    const Image red = Image::imageWithColor(Color(1, 0, 0, 0.5));
    EXPECT_TRUE(red.isInfinite());
    const Image cropped = red.imageByCroppingToRect({-3, -2, 4, 3});
    EXPECT_EQ(cropped.extent(), Rect(-3, -2, 4, 3));
    const citest::FloatBitmap out = citest::renderFloats(cropped, {-4, -3, 6, 5});
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The window starts one pixel left of and below the crop, so the crop's 4 × 3 pixels
            // sit at indices 1 to 4 and 1 to 3. Inside, red is 0.5 because full red is multiplied
            // by alpha 0.5.
            const bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
            EXPECT_EQ(out.atCI(x, y), inside ? Pixel({0.5f, 0, 0, 0.5f}) : Pixel({0, 0, 0, 0})) << x << "," << y;
        }
    }
    // Cropping to nothing gives the empty image.
    EXPECT_TRUE(isNullRect(red.imageByCroppingToRect({0, 0, 0, 5}).extent()));
}

TEST(CIImage, FractionalCropKeepsPixelsWhoseCentresAreInside)
{
    const Image image = citest::solidImage(4, 1, {1, 1, 1, 1});
    const Image cropped = image.imageByCroppingToRect({0.6, 0, 2.0, 1}); // centres 1.5 and 2.5 inside
    const citest::FloatBitmap out = citest::renderFloats(cropped, {0, 0, 4, 1});
    // Coverage is all or nothing: pixel 0 is partly inside the crop, but its centre at 0.5 is not,
    // so its alpha is 0 and not a fraction.
    EXPECT_EQ(out.at(0, 0)[3], 0.0f);
    EXPECT_EQ(out.at(1, 0)[3], 1.0f);
    EXPECT_EQ(out.at(2, 0)[3], 1.0f);
    EXPECT_EQ(out.at(3, 0)[3], 0.0f);
}

TEST(CIImage, CompositingOverCoversTheUnion)
{
    const Image top = citest::solidImage(2, 1, {0.5f, 0, 0, 0.5f}).imageByApplyingTransform(
        AffineTransform::translation(1, 0));
    const Image bottom = citest::solidImage(2, 1, {0, 0, 1, 1});
    const Image both = top.imageByCompositingOverImage(bottom);
    EXPECT_EQ(both.extent(), Rect(0, 0, 3, 1));
    const citest::FloatBitmap out = citest::renderFloats(both, {0, 0, 3, 1});
    EXPECT_EQ(out.at(0, 0), (Pixel{0, 0, 1, 1}));          // background only
    // Red is 0.5, blue is 1 × (1 - 0.5) = 0.5, and alpha is 0.5 + 1 × (1 - 0.5) = 1.
    EXPECT_EQ(out.at(1, 0), (Pixel{0.5f, 0, 0.5f, 1}));     // 0.5 red over blue
    EXPECT_EQ(out.at(2, 0), (Pixel{0.5f, 0, 0, 0.5f}));     // top only
}

TEST(CIImage, ClampingRepeatsEdgePixelsOutward)
{
    // 2 × 2: (0,0) red, (1,0) green, (0,1) blue, (1,1) white.
    const Image image = citest::makeImage(2, 2, [](int x, int y) -> Pixel {
        if (y == 0)
            return x == 0 ? Pixel{1, 0, 0, 1} : Pixel{0, 1, 0, 1};
        return x == 0 ? Pixel{0, 0, 1, 1} : Pixel{1, 1, 1, 1};
    });
    const Image clamped = image.imageByClampingToExtent();
    EXPECT_TRUE(clamped.isInfinite());
    // Index i in this window stands for coordinate i - 2.
    const citest::FloatBitmap out = citest::renderFloats(clamped, {-2, -2, 6, 6});
    EXPECT_EQ(out.atCI(0, 0), (Pixel{1, 0, 0, 1}));  // (-2, -2): corner red
    EXPECT_EQ(out.atCI(5, 0), (Pixel{0, 1, 0, 1}));  // (3, -2): green
    EXPECT_EQ(out.atCI(0, 5), (Pixel{0, 0, 1, 1}));  // (-2, 3): blue
    EXPECT_EQ(out.atCI(5, 5), (Pixel{1, 1, 1, 1}));  // (3, 3): white
    EXPECT_EQ(out.atCI(2, 3), (Pixel{0, 0, 1, 1}));  // inside: (0, 1) blue
    // Far away from the image: still the nearest edge.
    const citest::FloatBitmap far = citest::renderFloats(clamped, {500, -700, 1, 1});
    // (500, -700) clamps to x = 1 and y = 0, the green pixel.
    EXPECT_EQ(far.at(0, 0), (Pixel{0, 1, 0, 1}));
}

}  // namespace ImageTest
