// The twelve distortions: renders against a plain double-precision loop of
// the same mapping and bilinear sampling, renders in tiles and from inputs
// cropped to their regions of interest, and the properties that bind the
// mappings' formulas.

#include "EngineTestSupport.h"

#include "ci/DistortionMaps.h"
#include "ci/Filter.h"
#include "ci/ImageNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace DistortionFiltersTest {

using citest::bilinear;
using citest::FloatBitmap;
using citest::Pixel;

namespace {

// The sides differ, so a mix-up of width and height or of x and y does not cancel out.
constexpr int kWidth = 40;
constexpr int kHeight = 32;
constexpr double kCx = 20.5; // a pixel centre, so a quarter turn maps pixels onto pixels
constexpr double kCy = 16.5;

// Colours that change in both directions and half-transparent corners:
// every pixel distinct enough that a wrong source shows.
Pixel pattern(int x, int y)
{
    const float a = (x < 6 && y < 6) || (x > 33 && y > 25) ? 0.5f : 1.0f;
    const float r = float(x) / kWidth, g = float(y) / kHeight, b = float((x * 7 + y * 3) % 11) / 10;
    // Colour is multiplied by alpha here, so the pattern already meets what expectPremultiplied
    // asks of the renders made from it.
    return {r * a, g * a, b * a, a};
}

using Mapping = std::function<ci::Point(double x, double y)>;

// The plain loop: each pixel centre of `bounds` sampled at its source point.
FloatBitmap reference(const Mapping& map, const ci::Rect& bounds, const ci::Rect& domain)
{
    // Starting from zeros makes any pixel skipped below transparent black.
    FloatBitmap out;
    out.width = int(bounds.size.width);
    out.height = int(bounds.size.height);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0.0f);
    for (int row = 0; row < out.height; ++row)
        for (int col = 0; col < out.width; ++col) {
            // Row 0 is the top row while y grows upward. For bounds at y = -5 with height 42, row
            // 0 has its centre at -5 + 42 - 1 + 0.5 = 36.5 and row 41 at -4.5.
            const double x = bounds.origin.x + col + 0.5, y = bounds.origin.y + out.height - 1 - row + 0.5;
            // The domain is tested on the output point, before mapping, because a mapping alone
            // cannot say where a filter's result ends. Points on the domain's edge count as
            // inside.
            if (x < domain.origin.x || y < domain.origin.y || x > domain.origin.x + domain.size.width
                || y > domain.origin.y + domain.size.height)
                continue;
            // The mapping runs backwards, from an output pixel's centre to the input point it
            // shows. Each output pixel thus gets one value, with no holes where the picture is
            // stretched.
            const ci::Point s = map(x, y);
            for (int c = 0; c < 4; ++c)
                out.pixels[(std::size_t(row) * std::size_t(out.width) + std::size_t(col)) * 4 + std::size_t(c)] =
                    float(bilinear(pattern, kWidth, kHeight, s.x, s.y, c));
        }
    return out;
}

ci::Image patternImage()
{
    return citest::makeImage(kWidth, kHeight, pattern);
}

ci::Image apply(const QString& name, const ci::Image& input, ci::ValueMap inputs)
{
    // The map was taken by value, so adding the image leaves the caller's table untouched and the
    // same case can be applied to several inputs. A filter that cannot be made gives a null image,
    // which the callers can test for instead of dereferencing nothing.
    inputs["inputImage"] = input;
    auto filter = ci::Filter::filterWithName(name, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

// A displacement image of one pixel colour, 3 × 2 pixels at the origin.
ci::Image flatImage(Pixel p)
{
    return citest::solidImage(3, 2, p);
}

// Pairs a filter's inputs with a mapping built from the same numbers. The two are written out
// separately, so a change to one needs the same change to the other. The default rectangles suit
// filters whose output stays within the input's extent; those that paint beyond it must widen
// both.
struct MappingCase {
    const char* name;
    QString filter;
    ci::ValueMap inputs;
    Mapping map;
    ci::Rect bounds = ci::Rect(0, 0, kWidth, kHeight); // rendered and compared
    ci::Rect domain = ci::Rect(0, 0, kWidth, kHeight); // where the reference is non-transparent
};

// An 8-bit image of w × h whose pixel (x, y) is f(x, y) in 255ths: the
// engine converts it over the rectangles it asks for, so a kernel reading
// outside them shows.
template <class F>
ci::Image byteImage(int w, int h, F f, ci::PixelFormat format = ci::PixelFormat::RGBA8)
{
    // places[c] is the byte that holds channel c: in BGRA8 red goes to byte 2 and blue to byte 0,
    // while green and alpha keep their places. Any format other than BGRA8 is laid out as RGBA, so
    // pass one of these two.
    const int places[4] = {format == ci::PixelFormat::BGRA8 ? 2 : 0, 1, format == ci::PixelFormat::BGRA8 ? 0 : 2, 3};
    std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(h) * 4);
    // f counts y upward and the bytes begin with the top row, so for h = 3 pixel row y = 0 lands
    // in byte row 2. f is called once per channel, four times a pixel, and so must return the same
    // pixel each time; its values must lie within 0 and 1 to fit a byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                bytes[(std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(places[c])] =
                    std::uint8_t(std::lround(f(x, y)[std::size_t(c)] * 255));
    return ci::Image::imageWithBitmapCopy(bytes.data(), std::ptrdiff_t(w) * 4, w, h, format);
}

float inBytes(double v)
{
    // Gives the value that survives storage in a byte: 0.5 becomes 128 / 255, about 0.502. The
    // reference mappings use it so that they work from the numbers the filter reads from the
    // image, not from the unrounded ones.
    return float(std::lround(v * 255)) / 255;
}

// The displacement images of the tests: red rising along x, green along y,
// over a w × h tile, 80 % opaque.
Pixel displacementPixel(int i, int j, int w, int h)
{
    // Divided by alpha, red runs from 0 in the first column to 1 in the last, as 0.8 is exactly
    // 204 / 255. Both w and h must be at least 2, since w - 1 and h - 1 are divisors.
    return {inBytes(0.8 * i / (w - 1)), inBytes(0.8 * j / (h - 1)), 0, inBytes(0.8)};
}

ci::Image displacementImage(int w, int h)
{
    return byteImage(w, h, [w, h](int x, int y) { return displacementPixel(x, y, w, h); });
}

// The displacement's mapping for displacementImage(w, h), tiled from the origin.
Mapping displacementMapping(double scale, int w, int h)
{
    // Captured by value because the returned mapping outlives this call.
    return [=](double x, double y) {
        // floor rather than a plain cast: x = -0.5 belongs to pixel -1, and a cast would give 0.
        const int i = int(std::floor(x)), j = int(std::floor(y));
        // The remainder of a negative number is negative in C++, so the width is added and the
        // remainder taken again: for w = 5, i = -1 gives -1, then 4, the last column of the tile
        // to the left.
        const Pixel m = displacementPixel(((i % w) + w) % w, ((j % h) + h) % h, w, h);
        // Dividing by alpha undoes the premultiplication, and 0.5 means no movement. With scale 20
        // and w = 5, column 0 shifts the source by 20 * (0 - 0.5) = -10 and column 4 by +10.
        return ci::Point{x + scale * (m[0] / m[3] - 0.5), y + scale * (m[1] / m[3] - 0.5)};
    };
}

// The glass textures of the tests: luma rising along x within each tile of
// `width` pixels.
float textureLuma(int i, int width)
{
    // Divides by width, not width - 1, so the ramp stops short of 1 and drops back to 0 at the
    // next tile: for width 8 it runs from 0 to about 0.875.
    return inBytes(double(i) / width);
}

ci::Image textureImage(int width)
{
    // Three equal channels give luma v under any weights that add up to 1. The rows are alike, so
    // the slope along y is zero and the mapping can leave y as it is.
    return byteImage(width, 4, [width](int x, int) {
        const float v = textureLuma(x, width);
        return Pixel{v, v, v, 1};
    });
}

Mapping glassMapping(double cx, double cy, double scale, int width)
{
    // The texture is laid with its first column at the whole part of cx, hence i - int(cx) before
    // wrapping.
    return [=](double x, double y) {
        // The texture changes along x only.
        const auto luma = [&](int i) { return double(textureLuma((((i - int(cx)) % width) + width) % width, width)); };
        const int i = int(std::floor(x));
        // The slope is half the difference of the two neighbours. For width 8 it is about 0.125
        // inside a tile, but at column 0 the left neighbour is column 7 of the previous tile,
        // giving about (0.125 - 0.875) / 2 = -0.375. With scale 16 the shifts are about 2 and -6
        // pixels, so the seam is tested as well.
        const double gx = (luma(i + 1) - luma(i - 1)) / 2;
        return ci::Point{x + scale * gx, y};
    };
}

// Three tests loop over this table, so a case added here is checked against the plain loop, in
// tiles, from inputs cut to their region of interest, and from 8-bit inputs.
std::vector<MappingCase> mappingCases()
{
    using namespace ci::distortion;
    const ci::Vector centre(kCx, kCy);
    // Two cases widen their rectangles. The circle splash is infinite, so its domain is made too
    // large to exclude anything. For the circular wrap, the input's top edge lies 32 - 16.5 = 15.5
    // above the centre and lands at distance 5 + 15.5 = 20.5, so a box reaching 21.5 each way
    // holds the ring with one pixel over.
    return {
        {"bump", "CIBumpDistortion", {{"inputCenter", centre}, {"inputRadius", 12.0}, {"inputScale", 0.6}},
         BumpMap{kCx, kCy, 12, 0.6}},
        {"bumpNegative", "CIBumpDistortion", {{"inputCenter", centre}, {"inputRadius", 12.0}, {"inputScale", -0.8}},
         BumpMap{kCx, kCy, 12, -0.8}},
        {"linearBump", "CIBumpDistortionLinear",
         {{"inputCenter", centre}, {"inputRadius", 7.0}, {"inputAngle", 0.5}, {"inputScale", 0.7}},
         LinearBumpMap{kCx, kCy, 7, 0.5, 0.7}},
        {"pinch", "CIPinchDistortion", {{"inputCenter", centre}, {"inputRadius", 13.0}, {"inputScale", 1.5}},
         PinchMap{kCx, kCy, 13, 1.5}},
        {"twirl", "CITwirlDistortion", {{"inputCenter", centre}, {"inputRadius", 12.0}, {"inputAngle", 2.5}},
         TwirlMap{kCx, kCy, 12, 2.5}},
        {"vortex", "CIVortexDistortion", {{"inputCenter", centre}, {"inputRadius", 6.0}, {"inputAngle", 4.0}},
         VortexMap{kCx, kCy, 6, 4.0}},
        {"hole", "CIHoleDistortion", {{"inputCenter", centre}, {"inputRadius", 7.0}}, HoleMap{kCx, kCy, 7}},
        {"circleSplash", "CICircleSplashDistortion", {{"inputCenter", centre}, {"inputRadius", 9.0}},
         CircleSplashMap{kCx, kCy, 9}, ci::Rect(-6, -5, kWidth + 12, kHeight + 10),
         ci::Rect(-1e9, -1e9, 2e9, 2e9)},
        {"circularWrap", "CICircularWrap", {{"inputCenter", centre}, {"inputRadius", 5.0}, {"inputAngle", 0.4}},
         CircularWrapMap{kCx, kCy, 5, 0.4}, ci::Rect(-8, -8, kWidth + 16, kHeight + 16),
         ci::Rect(kCx - 21.5, kCy - 21.5, 43, 43)},
        {"torusLens", "CITorusLensDistortion",
         {{"inputCenter", centre}, {"inputRadius", 10.0}, {"inputWidth", 8.0}, {"inputRefraction", 1.7}},
         TorusLensMap{kCx, kCy, 10, 8, 1.7}},
        {"glassLozenge", "CIGlassLozenge",
         {{"inputPoint0", ci::Vector(12, 13)}, {"inputPoint1", ci::Vector(29, 20)}, {"inputRadius", 6.0},
          {"inputRefraction", 2.0}},
         GlassLozengeMap{12, 13, 29, 20, 6, 2.0}},
        // Maps smaller and larger than the tiles of the tiled renders, read
        // tile by tile (small scales) and once over the whole render.
        {"displacement", "CIDisplacementDistortion",
         {{"inputDisplacementImage", displacementImage(5, 3)}, {"inputScale", 20.0}}, displacementMapping(20.0, 5, 3)},
        {"displacementLargeMap", "CIDisplacementDistortion",
         {{"inputDisplacementImage", displacementImage(17, 13)}, {"inputScale", -5.0}},
         displacementMapping(-5.0, 17, 13)},
        {"glass", "CIGlassDistortion",
         {{"inputTexture", textureImage(8)}, {"inputCenter", ci::Vector(3, 1)}, {"inputScale", 16.0}},
         glassMapping(3, 1, 16.0, 8)},
        {"glassLargeTexture", "CIGlassDistortion",
         {{"inputTexture", textureImage(23)}, {"inputCenter", ci::Vector(-4, 2)}, {"inputScale", 30.0}},
         glassMapping(-4, 2, 30.0, 23)},
    };
}

// Every pixel premultiplied: colours within 0 and alpha, alpha within 0 and 1.
void expectPremultiplied(const FloatBitmap& bitmap)
{
    // A failed ASSERT leaves this helper but not the calling test, so a bad render reports its
    // first bad value and the remaining cases still run. The small tolerances allow for float
    // rounding during sampling.
    for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        const float a = bitmap.pixels[i + 3];
        ASSERT_GE(a, -1e-6f);
        ASSERT_LE(a, 1 + 1e-6f);
        for (int c = 0; c < 3; ++c) {
            ASSERT_GE(bitmap.pixels[i + std::size_t(c)], -1e-6f);
            ASSERT_LE(bitmap.pixels[i + std::size_t(c)], a + 1e-5f);
        }
    }
}

TEST(DistortionFilters, RendersMatchThePlainLoopOfTheirMappings)
{
    for (const MappingCase& test : mappingCases()) {
        SCOPED_TRACE(test.name);
        const ci::Image out = apply(test.filter, patternImage(), test.inputs);
        // A misspelt filter name ends up here as a null image, and stops the test before anything
        // is rendered or compared.
        ASSERT_FALSE(out.isNull());
        const FloatBitmap rendered = citest::renderFloats(out, test.bounds);
        // The tolerance covers float rounding against a double-precision loop; 2e-4 is about a
        // twentieth of one 8-bit step.
        EXPECT_LT(citest::largestDifference(rendered, reference(test.map, test.bounds, test.domain)), 2e-4f);
        expectPremultiplied(rendered);
    }
}

// Compares bits, not tolerances, in two rounds per tile. First the tile must equal its part of the
// whole render, so a pixel may not depend on the rectangle asked for. Then the tile is rendered
// again from an input blanked outside the region of interest the filter reports: were that region
// too small, the filter would read blanks and the pixels would change.
TEST(DistortionFilters, TilesAndCroppedInputsGiveTheWholeRender)
{
    for (const MappingCase& test : mappingCases()) {
        SCOPED_TRACE(test.name);
        const ci::Image out = apply(test.filter, patternImage(), test.inputs);
        const FloatBitmap whole = citest::renderFloats(out, test.bounds);
        // 7 × 5 tiles; the tile edges cross the rims of the discs and rings.
        const double x0 = test.bounds.origin.x, y0 = test.bounds.origin.y;
        const int w = int(test.bounds.size.width), h = int(test.bounds.size.height);
        for (int tj = 0; tj < 5; ++tj)
            for (int ti = 0; ti < 7; ++ti) {
                // Multiplying before dividing lets neighbouring tiles share an edge without gaps
                // or overlaps, even where the size does not divide evenly: a width of 40 is cut at
                // 0, 5, 11, 17, 22, 28, 34 and 40.
                const int left = ti * w / 7, right = (ti + 1) * w / 7, bottom = tj * h / 5, top = (tj + 1) * h / 5;
                const ci::Rect tile(x0 + left, y0 + bottom, right - left, top - bottom);
                const FloatBitmap part = citest::renderFloats(out, tile);
                // Both bitmaps start at the top, so the tile's first row is row h - top of the
                // whole. With h = 32 the lowest tile has top = 32 / 5 = 6 and matches rows 26 to
                // 31.
                for (int row = 0; row < part.height; ++row)
                    for (int col = 0; col < part.width; ++col)
                        for (int c = 0; c < 4; ++c)
                            ASSERT_EQ(part.at(col, row)[std::size_t(c)],
                                      whole.at(left + col, h - top + row)[std::size_t(c)])
                                << "tile " << ti << "," << tj << " pixel " << col << "," << row;
                // The input cleared outside its region of interest for the tile (its
                // extent kept, which some domains follow): the same pixels.
                const ci::Rect roi = out.node()->regionOfInterest(0, tile);
                const ci::Image kept = citest::makeImage(kWidth, kHeight, [&](int x, int y) {
                    // Keeps a pixel that the region covers even in part. For a region starting at
                    // x = 2.5, pixel 2 spans 2 to 3 and stays, while pixel 1 ends at 2 and is
                    // cleared.
                    const bool inside = x + 1 > roi.origin.x && x < roi.origin.x + roi.size.width
                        && y + 1 > roi.origin.y && y < roi.origin.y + roi.size.height;
                    return inside ? pattern(x, y) : Pixel{0, 0, 0, 0};
                });
                const ci::Image cropped = apply(test.filter, kept, test.inputs);
                EXPECT_EQ(citest::largestDifference(citest::renderFloats(cropped, tile), part), 0.0f)
                    << "tile " << ti << "," << tj;
            }
    }
}

// An 8-bit input is sampled from its own bytes, tile by tile however wide
// the margins, where its floats are converted over each region of interest
// (or once over the whole render): the same pixels to the bit, in either
// byte order.
TEST(DistortionFilters, ByteInputsRenderAsTheirFloats)
{
    // The floats of the bytes, as the engine converts them.
    const auto quantised = [](int x, int y) {
        Pixel p = pattern(x, y);
        // Multiplying by the rounded reciprocal can differ from dividing by 255 in the last bit.
        // The comparisons below allow no difference, so the form of this expression matters.
        for (float& v : p)
            v = float(std::lround(v * 255)) * (1.0f / 255.0f);
        return p;
    };
    const ci::Image floats = citest::makeImage(kWidth, kHeight, quantised);
    for (const ci::PixelFormat format : {ci::PixelFormat::RGBA8, ci::PixelFormat::BGRA8}) {
        // Rounding the quantised values again gives the same bytes, since k / 255 times 255 rounds
        // back to k. Both images therefore hold one picture, and a difference can come only from
        // how the filter reads it.
        const ci::Image bytes = byteImage(kWidth, kHeight, quantised, format);
        for (const MappingCase& test : mappingCases()) {
            SCOPED_TRACE(std::string(test.name) + (format == ci::PixelFormat::BGRA8 ? " BGRA8" : " RGBA8"));
            const FloatBitmap expected = citest::renderFloats(apply(test.filter, floats, test.inputs), test.bounds);
            const ci::Image out = apply(test.filter, bytes, test.inputs);
            EXPECT_EQ(citest::largestDifference(citest::renderFloats(out, test.bounds), expected), 0.0f);
            // A tile whose region of interest reaches past the input's edge.
            const ci::Rect tile(test.bounds.origin.x, test.bounds.origin.y, 9, 7);
            const FloatBitmap part = citest::renderFloats(out, tile);
            for (int row = 0; row < part.height; ++row)
                for (int col = 0; col < part.width; ++col)
                    ASSERT_EQ(part.at(col, row), expected.at(col, expected.height - part.height + row))
                        << "pixel " << col << "," << row;
        }
    }
}

// The circular wrap's vector rows against its mapping: the same points but
// for the last bits of the arctangent, the distance's to the bit, and each
// point's value whatever span it falls in.
TEST(DistortionMappings, CircularWrapRowsFollowTheMapping)
{
    using ci::distortion::CircularWrapMap;
    const CircularWrapMap maps[] = {
        {kCx, kCy, 5, 0.4}, {0, 0, 150, 0}, {1999.5, 1500, 600, -3.1}, {-7.25, 3, 33, 3.14159}};
    // An odd count leaves single points over whether a row is worked in twos, fours or eights, and
    // puts the centre in the middle, with 18 points on either side.
    constexpr int count = 37;
    for (const CircularWrapMap& map : maps) {
        SCOPED_TRACE(map.cx);
        // Rows through the centre and above and below it; spans across it.
        for (const double y : {map.cy - 40.5, map.cy - 0.25, map.cy, map.cy + 3.5, map.cy + 700.5}) {
            // On the row through map.cy, point 18 has distance zero, where the arctangent gets two
            // zeros; the row and the mapping must agree there too.
            const double x0 = map.cx - 18; // the centre itself at i = 18
            double points[2 * count];
            ci::distortion::circularWrapRow(map, x0, y, count, points);
            for (int i = 0; i < count; ++i) {
                const ci::Point s = map(x0 + i, y);
                // The allowance grows with the radius and with the coordinate, as rounding errors
                // do: radius 600 allows about 6e-10 before the part for s.x. The y coordinate
                // below gets no allowance.
                EXPECT_NEAR(points[2 * i], s.x, 1e-12 * (1 + map.radius) + 1e-12 * std::abs(s.x)) << i << " at " << y;
                EXPECT_EQ(points[2 * i + 1], s.y) << i << " at " << y;
                // The same point computed alone must match bit for bit. If the value depended on
                // the place within a span, a tile starting at another column would differ from the
                // whole render, which the tile test forbids.
                double alone[2];
                ci::distortion::circularWrapRow(map, x0 + i, y, 1, alone);
                EXPECT_EQ(alone[0], points[2 * i]);
                EXPECT_EQ(alone[1], points[2 * i + 1]);
            }
        }
    }
}

// Zero strengths and bad values leave the input as it is.
TEST(DistortionFilters, ZeroStrengthsAndBadValuesAreTheIdentity)
{
    const ci::Vector centre(kCx, kCy);
    const ci::Image empty = ci::Image::emptyImage();
    const ci::Image grey = flatImage({0.25f, 0.25f, 0.1f, 0.5f}); // unpremultiplied 50 % red and green
    const ci::Image flat = flatImage({0.3f, 0.6f, 0.2f, 1});
    // Some entries are the identity through their image rather than a zero. The grey one has red /
    // alpha = 0.25 / 0.5 = 0.5, so even scale 150 shifts by 150 * (0.5 - 0.5) = 0. The other flat
    // colour would move points as a displacement, and is neutral there through scale 0; as a glass
    // texture it has no slope, so scale 400 does nothing.
    const struct {
        const char* name;
        QString filter;
        ci::ValueMap inputs;
    } cases[] = {
        {"bump scale 0", "CIBumpDistortion", {{"inputCenter", centre}, {"inputRadius", 12.0}, {"inputScale", 0.0}}},
        {"bump radius 0", "CIBumpDistortion", {{"inputCenter", centre}, {"inputRadius", 0.0}, {"inputScale", 0.5}}},
        {"bump radius < 0", "CIBumpDistortion", {{"inputCenter", centre}, {"inputRadius", -4.0}, {"inputScale", 0.5}}},
        {"linear bump scale 0", "CIBumpDistortionLinear", {{"inputCenter", centre}, {"inputScale", 0.0}}},
        {"linear bump radius 0", "CIBumpDistortionLinear", {{"inputCenter", centre}, {"inputRadius", 0.0}}},
        {"pinch scale 0", "CIPinchDistortion", {{"inputCenter", centre}, {"inputRadius", 12.0}, {"inputScale", 0.0}}},
        {"pinch radius < 0", "CIPinchDistortion", {{"inputCenter", centre}, {"inputRadius", -1.0}}},
        {"twirl angle 0", "CITwirlDistortion", {{"inputCenter", centre}, {"inputAngle", 0.0}}},
        {"twirl radius 0", "CITwirlDistortion", {{"inputCenter", centre}, {"inputRadius", 0.0}}},
        {"vortex angle 0", "CIVortexDistortion", {{"inputCenter", centre}, {"inputAngle", 0.0}}},
        {"vortex radius < 0", "CIVortexDistortion", {{"inputCenter", centre}, {"inputRadius", -3.0}}},
        {"hole radius 0", "CIHoleDistortion", {{"inputCenter", centre}, {"inputRadius", 0.0}}},
        {"circle splash radius 0", "CICircleSplashDistortion", {{"inputCenter", centre}, {"inputRadius", 0.0}}},
        {"circular wrap radius 0", "CICircularWrap", {{"inputCenter", centre}, {"inputRadius", 0.0}}},
        {"torus radius 0", "CITorusLensDistortion", {{"inputCenter", centre}, {"inputRadius", 0.0}}},
        {"torus width 0", "CITorusLensDistortion", {{"inputCenter", centre}, {"inputWidth", 0.0}}},
        {"torus refraction 0", "CITorusLensDistortion", {{"inputCenter", centre}, {"inputRefraction", 0.0}}},
        {"lozenge radius 0", "CIGlassLozenge", {{"inputRadius", 0.0}}},
        {"lozenge refraction 0", "CIGlassLozenge", {{"inputRefraction", 0.0}}},
        {"displacement empty", "CIDisplacementDistortion", {{"inputDisplacementImage", empty}}},
        {"displacement scale 0", "CIDisplacementDistortion", {{"inputDisplacementImage", flat}, {"inputScale", 0.0}}},
        {"displacement flat grey", "CIDisplacementDistortion",
         {{"inputDisplacementImage", grey}, {"inputScale", 150.0}}},
        {"glass empty", "CIGlassDistortion", {{"inputTexture", empty}}},
        {"glass scale 0", "CIGlassDistortion", {{"inputTexture", textureImage(8)}, {"inputScale", 0.0}}},
        {"glass flat texture", "CIGlassDistortion", {{"inputTexture", flat}, {"inputScale", 400.0}}},
    };
    const ci::Rect bounds(0, 0, kWidth, kHeight);
    // Rendered once through the same path as the results, so that the comparison can ask for
    // equality to the bit.
    const FloatBitmap input = citest::renderFloats(patternImage(), bounds);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const ci::Image out = apply(test.filter, patternImage(), test.inputs);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(out, bounds), input), 0.0f);
    }
}

// ---- The mappings' properties ----

double distanceFromCentre(ci::Point p)
{
    return std::hypot(p.x - kCx, p.y - kCy);
}

TEST(DistortionMappings, BumpsAndPinchLeaveTheRimAndBeyondAndTheCentre)
{
    using namespace ci::distortion;
    const BumpMap bump{kCx, kCy, 10, 0.6};
    const PinchMap pinch{kCx, kCy, 10, 0.6};
    // The two maps have different types; the list of Mapping wraps both so that one loop body can
    // check them.
    for (const Mapping& map : std::initializer_list<Mapping>{bump, pinch}) {
        const ci::Point c = map(kCx, kCy);
        // The centre has no direction to move in. A division by the zero distance there would give
        // NaN, which fails EXPECT_NEAR.
        EXPECT_NEAR(c.x, kCx, 1e-12);
        EXPECT_NEAR(c.y, kCy, 1e-12);
        // Radius 10 is the rim itself and the others lie beyond it. Together with the checks
        // inside the disc, this asks that the distortion fade out at the rim.
        for (const double angle : {0.0, 1.0, 2.5, 4.0})
            for (const double r : {10.0, 12.0, 30.0}) {
                const double x = kCx + r * std::cos(angle), y = kCy + r * std::sin(angle);
                const ci::Point s = map(x, y);
                EXPECT_NEAR(s.x, x, 1e-9);
                EXPECT_NEAR(s.y, y, 1e-9);
            }
    }
    // A positive bump reads nearer the centre (magnifies it), a pinch farther out.
    for (const double r : {1.0, 5.0, 9.0}) {
        EXPECT_LT(distanceFromCentre(bump(kCx + r, kCy)), r);
        EXPECT_GT(distanceFromCentre(pinch(kCx + r, kCy)), r);
    }
    // The linear bump: the line stays, the band's edges and beyond too.
    const LinearBumpMap linear{kCx, kCy, 5, 0.3, 0.6};
    // (nx, ny) is the unit normal of the line at angle 0.3, and (ny, -nx) is the direction along
    // it. The points below are therefore a distance `along` on the line plus a distance u across
    // it.
    const double nx = -std::sin(0.3), ny = std::cos(0.3);
    for (const double along : {-20.0, 0.0, 7.0}) {
        const double lx = kCx + along * ny, ly = kCy - along * nx;
        EXPECT_NEAR(linear(lx, ly).x, lx, 1e-9);
        EXPECT_NEAR(linear(lx, ly).y, ly, 1e-9);
        // Offsets of 5 and -5 are the two edges of the band for radius 5, and 9 lies outside it.
        for (const double u : {5.0, -5.0, 9.0}) {
            const ci::Point s = linear(lx + u * nx, ly + u * ny);
            EXPECT_NEAR(s.x, lx + u * nx, 1e-9);
            EXPECT_NEAR(s.y, ly + u * ny, 1e-9);
        }
        // The dot product with the normal is the source's distance across the line: a point 2 away
        // must read from less than 2 away, wherever it lies along the line.
        const ci::Point in = linear(lx + 2 * nx, ly + 2 * ny);
        EXPECT_LT(std::abs((in.x - lx) * nx + (in.y - ly) * ny), 2.0);
    }
}

// The input turned a quarter about the centre, distorted, equals the
// distorted input turned: the bump and the pinch are round.
TEST(DistortionFilters, BumpAndPinchCommuteWithAQuarterTurn)
{
    // (x, y) -> (−(y − cy) + cx, (x − cx) + cy), exactly.
    const ci::AffineTransform quarter{0, 1, -1, 0, kCx + kCy, kCy - kCx};
    const ci::Vector centre(kCx, kCy);
    // A square about the centre is carried onto itself by the quarter turn, so both renders cover
    // the same pixels. It runs from 6 to 35 in x and from 2 to 31 in y: whole pixels, inside the
    // input.
    const ci::Rect bounds(kCx - 14.5, kCy - 14.5, 29, 29);
    for (const QString& filter : {QString("CIBumpDistortion"), QString("CIPinchDistortion")}) {
        SCOPED_TRACE(filter.toStdString());
        const ci::ValueMap inputs{{"inputCenter", centre}, {"inputRadius", 12.0}, {"inputScale", 0.7}};
        const ci::Image turnedFirst = apply(filter, patternImage().imageByApplyingTransform(quarter), inputs);
        const ci::Image turnedAfter = apply(filter, patternImage(), inputs).imageByApplyingTransform(quarter);
        // The turned point passes through the arithmetic with x and y exchanged, which can round
        // differently, so a small tolerance replaces the exact match.
        EXPECT_LT(citest::largestDifference(citest::renderFloats(turnedFirst, bounds),
                                            citest::renderFloats(turnedAfter, bounds)),
                  1e-5f);
    }
}

// The turn a mapping gives the point at distance r on the x axis (0 at P itself).
double turnOf(const Mapping& map, double r)
{
    // The mapping gives the source, so a pixel at angle 0 that reads from angle t shows content
    // turned by -t, hence the minus sign. atan2 answers between -π and π, so turns of half a
    // circle or more cannot be told from smaller ones; the angles tested stay below that.
    const ci::Point s = map(kCx + r, kCy);
    return -std::atan2(s.y - kCy, s.x - kCx);
}

TEST(DistortionMappings, TwirlAndVortexTurnByTheAngleNearTheCentre)
{
    using namespace ci::distortion;
    for (const double a : {0.8, -2.0}) {
        SCOPED_TRACE(a);
        const TwirlMap twirl{kCx, kCy, 10, a};
        const VortexMap vortex{kCx, kCy, 10, a};
        // So near the centre the turn has hardly begun to fall off, so it must be within 0.01 of
        // the full angle.
        EXPECT_NEAR(turnOf(twirl, 0.01), a, 0.01);
        EXPECT_NEAR(turnOf(vortex, 0.01), a, 0.01);
        // Twirl: nothing at the rim and beyond; vortex: still turning at twice the radius.
        EXPECT_NEAR(turnOf(twirl, 10), 0, 1e-12);
        EXPECT_NEAR(turnOf(twirl, 25), 0, 1e-12);
        // For the angle 0.8 this asks for more than 0.08 at distance 20, which a vortex that
        // stopped at its radius would fail.
        EXPECT_GT(std::abs(turnOf(vortex, 20)), std::abs(a) / 10);
        // −a mirrors a: reflected about the horizontal through the centre.
        const TwirlMap twirlBack{kCx, kCy, 10, -a};
        const VortexMap vortexBack{kCx, kCy, 10, -a};
        for (const auto& [x, y] : {std::pair{24.0, 19.0}, std::pair{15.0, 10.0}, std::pair{21.0, 30.0}}) {
            // Mirrors the point, maps it, then mirrors the result back: with kCy = 16.5, the point
            // (24, 19) is mapped as (24, 14). The result must equal the opposite angle applied to
            // the point itself.
            const ci::Point t = twirl(x, 2 * kCy - y), tb = twirlBack(x, y);
            EXPECT_NEAR(t.x, tb.x, 1e-9);
            EXPECT_NEAR(2 * kCy - t.y, tb.y, 1e-9);
            const ci::Point v = vortex(x, 2 * kCy - y), vb = vortexBack(x, y);
            EXPECT_NEAR(v.x, vb.x, 1e-9);
            EXPECT_NEAR(2 * kCy - v.y, vb.y, 1e-9);
        }
    }
}

TEST(DistortionFilters, HoleIsTransparentInsideAndPushesOutwardContinuously)
{
    const ci::Image out = apply("CIHoleDistortion", patternImage(), {{"inputCenter", ci::Vector(kCx, kCy)}, {"inputRadius", 6.0}});
    const FloatBitmap bitmap = citest::renderFloats(out, ci::Rect(0, 0, kWidth, kHeight));
    // Pixels are judged by their centres, as the render does, and the strict comparison leaves out
    // the rim, where either answer would do.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (std::hypot(x + 0.5 - kCx, y + 0.5 - kCy) < 6) {
                EXPECT_EQ(bitmap.atCI(x, y)[3], 0.0f) << x << "," << y;
            }
    const ci::distortion::HoleMap hole{kCx, kCy, 6};
    for (const double angle : {0.3, 2.0, 4.5}) {
        const double ux = std::cos(angle), uy = std::sin(angle);
        EXPECT_LT(distanceFromCentre(hole(kCx + 6.0001 * ux, kCy + 6.0001 * uy)), 0.05); // the rim reads the centre
        ci::Point last = hole(kCx + 6.01 * ux, kCy + 6.01 * uy);
        // Walks outward in steps of 0.01. The source must keep moving away from the centre, so the
        // picture does not fold over itself, and may move at most 0.2 a step, which a break in the
        // formula would exceed. Each step is compared with the one before, so `last` must be
        // updated at the end.
        for (double r = 6.02; r < 40; r += 0.01) {
            const ci::Point s = hole(kCx + r * ux, kCy + r * uy);
            EXPECT_LT(distanceFromCentre(s), r); // pushed outward
            EXPECT_GT(distanceFromCentre(s), distanceFromCentre(last));
            ASSERT_LT(std::hypot(s.x - last.x, s.y - last.y), 0.2) << r; // no jump
            last = s;
        }
    }
}

TEST(DistortionFilters, CircleSplashKeepsTheDiscAndRepeatsTheRimAlongEachRay)
{
    const double radius = 8;
    const ci::Image out = apply("CICircleSplashDistortion", patternImage(),
                                {{"inputCenter", ci::Vector(kCx, kCy)}, {"inputRadius", radius}});
    EXPECT_TRUE(out.isInfinite());
    const ci::Rect bounds(-20, -20, kWidth + 40, kHeight + 40);
    const FloatBitmap bitmap = citest::renderFloats(out, bounds);
    // atCI counts from the bitmap's own corner, which lies at (-20, -20) in the picture, so 20 is
    // added after rounding down: x = -8.5 becomes -9, then column 11.
    const auto at = [&](double x, double y) { return bitmap.atCI(int(std::floor(x)) + 20, int(std::floor(y)) + 20); };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (std::hypot(x + 0.5 - kCx, y + 0.5 - kCy) <= radius) {
                // Inside the disc a pixel reads its own centre, so sampling returns the stored
                // colour and equality can be exact.
                EXPECT_EQ(at(x + 0.5, y + 0.5), pattern(x, y));
            }
    // Along the axes and diagonals, every pixel outside the disc is the rim's colour.
    for (const auto& [ux, uy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{1, 1},
                                 std::pair{-1, 1}}) {
        // Scales the step to unit length, so a diagonal meets the rim at 8 / √2, about 5.66, along
        // both x and y.
        const double norm = std::hypot(ux, uy);
        Pixel rim;
        for (int c = 0; c < 4; ++c)
            rim[std::size_t(c)] = float(bilinear(pattern, kWidth, kHeight, kCx + radius * ux / norm,
                                                 kCy + radius * uy / norm, c));
        // Starts at 9 because the disc ends at 8. Steps by whole pixels from a pixel centre land
        // on pixel centres, and the farthest, 29 away, is still inside the rendered bounds.
        for (int k = 9; k < 30; ++k) {
            const Pixel p = at(kCx + k * ux, kCy + k * uy);
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(p[std::size_t(c)], rim[std::size_t(c)], 1e-5) << ux << "," << uy << " k " << k;
        }
    }
}

TEST(DistortionFilters, CircularWrapMakesAHorizontalLineACircle)
{
    const int lineRow = 20; // pixel centres at y = 20.5
    const ci::Image input = citest::makeImage(kWidth, kHeight, [](int, int y) {
        return y == lineRow ? Pixel{1, 1, 1, 1} : Pixel{0, 0, 0, 0};
    });
    // 2π · 6 is about 37.7, just under the input's width of 40, so the line can close into a full
    // circle without running out of input.
    const double radius = 6; // the whole circumference within the input's width
    const ci::Image out = apply("CICircularWrap", input,
                                {{"inputCenter", ci::Vector(kCx, kCy)}, {"inputRadius", radius}, {"inputAngle", 0.3}});
    const ci::Rect bounds(-20, -20, kWidth + 40, kHeight + 40);
    const FloatBitmap bitmap = citest::renderFloats(out, bounds);
    // Height above the centre becomes extra distance from it, so a horizontal line has one
    // distance all round.
    const double expected = radius + (lineRow + 0.5 - kCy); // 10
    int lit = 0;
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col)
            if (bitmap.at(col, row)[3] > 0.5f) {
                ++lit;
                const double x = bounds.origin.x + col + 0.5, y = bounds.origin.y + bitmap.height - 1 - row + 0.5;
                EXPECT_NEAR(std::hypot(x - kCx, y - kCy), expected, 1.0) << x << "," << y;
            }
    // The whole circle (2π · 10 ≈ 63 pixels around), not an arc of it.
    EXPECT_GT(lit, 50);
    int quadrants[4] = {};
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col)
            if (bitmap.at(col, row)[3] > 0.5f) {
                const double x = bounds.origin.x + col + 0.5 - kCx, y = bounds.origin.y + bitmap.height - 1 - row + 0.5 - kCy;
                // The index adds 1 for the left half and 2 for the lower half, so a pixel left of
                // and below the centre counts in quadrants[3]. The count of lit pixels alone could
                // be reached by a thick arc; this asks for some in each quarter.
                ++quadrants[(x >= 0 ? 0 : 1) + (y >= 0 ? 0 : 2)];
            }
    for (const int q : quadrants)
        EXPECT_GT(q, 2);
}

TEST(DistortionMappings, LensesLeaveOffTheGlassAloneAndTheLozengeIsSymmetric)
{
    using namespace ci::distortion;
    // A ring of radius 10 and width 6 covers distances 7 to 13. The distances tested are the
    // hole's centre, its inside up to 6.99, the outer edge at 13 and a point beyond.
    const TorusLensMap torus{kCx, kCy, 10, 6, 1.7};
    for (const double angle : {0.0, 1.3, 3.0, 5.0})
        for (const double r : {0.0, 3.0, 6.99, 13.0, 20.0}) {
            const double x = kCx + r * std::cos(angle), y = kCy + r * std::sin(angle);
            EXPECT_NEAR(torus(x, y).x, x, 1e-9);
            EXPECT_NEAR(torus(x, y).y, y, 1e-9);
        }
    // The ring's middle magnified: points beside it read nearer to it.
    EXPECT_LT(std::abs(distanceFromCentre(torus(kCx + 11.5, kCy)) - 10), 1.5);

    // The ends differ in both x and y, so the axis is slanted and neither coordinate can be
    // neglected. `swapped` names the same capsule from the other end and must give the same
    // sources.
    const GlassLozengeMap lozenge{12, 13, 29, 20, 6, 2.0};
    const GlassLozengeMap swapped{29, 20, 12, 13, 6, 2.0};
    // The unit vector along the axis: the second point minus the first is (17, 7).
    const double ax = 17 / std::hypot(17.0, 7.0), ay = 7 / std::hypot(17.0, 7.0);
    // Reflection about the axis line through (12, 13).
    const auto reflect = [&](ci::Point p) {
        // Splits the offset from the first point into a part along the axis and a part across it;
        // twice the first minus the whole offset keeps the former and negates the latter.
        const double dx = p.x - 12, dy = p.y - 13, along = dx * ax + dy * ay;
        return ci::Point{12 + 2 * along * ax - dx, 13 + 2 * along * ay - dy};
    };
    // The uneven steps give points that fall at many places between pixel centres, inside the
    // capsule, at its round ends and well outside.
    for (double x = 2; x < 40; x += 1.7)
        for (double y = 2; y < 32; y += 1.3) {
            const ci::Point s = lozenge(x, y), r = reflect(lozenge(reflect({x, y}).x, reflect({x, y}).y));
            EXPECT_NEAR(s.x, r.x, 1e-9);
            EXPECT_NEAR(s.y, r.y, 1e-9);
            EXPECT_NEAR(s.x, swapped(x, y).x, 1e-9);
            EXPECT_NEAR(s.y, swapped(x, y).y, 1e-9);
            // Outside the capsule, nothing moves.
            const double t = std::clamp(((x - 12) * ax + (y - 13) * ay) / std::hypot(17.0, 7.0), 0.0, 1.0);
            // (12 + 17t, 13 + 7t) is the point of the axis segment nearest to (x, y), with t
            // clamped so that the ends are round. From distance 6 on, the coordinates must come
            // back unchanged to the bit, so this part uses exact comparison.
            if (std::hypot(x - 12 - 17 * t, y - 13 - 7 * t) >= 6) {
                EXPECT_EQ(s.x, x);
                EXPECT_EQ(s.y, y);
            }
        }
    // Two equal points: a disc, round about them.
    const GlassLozengeMap disc{kCx, kCy, kCx, kCy, 8, 1.5};
    for (const double angle : {0.0, 0.9, 2.2, 4.0}) {
        const ci::Point s = disc(kCx + 4 * std::cos(angle), kCy + 4 * std::sin(angle));
        // At distance 4 in a disc of radius 8 the relative distance is 0.5, which is the first
        // argument of lensFactor; the second is the refraction.
        EXPECT_NEAR(distanceFromCentre(s), 4 * lensFactor(0.5, 1.5), 1e-9);
    }
}

// A ramp along x read through a displacement or a glass texture that moves
// every point the same way: the shift grows with the scale.
TEST(DistortionFilters, DisplacementAndGlassShiftMoreWithMoreScale)
{
    // The ramp rises by 1 / 40 a pixel, so a change in value times 40 is the shift in pixels.
    const ci::Image ramp = citest::makeImage(kWidth, kHeight, [](int x, int) {
        const float v = float(x) / kWidth;
        return Pixel{v, v, v, 1};
    });
    const ci::Image displacement = flatImage({0.75f, 0.5f, 0, 1}); // (+0.25, 0)
    // Four times the image's width, so the wrap to the next tile is far from the columns read for
    // pixel 8.
    const ci::Image texture = textureImage(kWidth * 4);
    const struct {
        const char* name;
        QString filter;
        ci::ValueMap inputs;
        double shiftPerScale;
    } cases[] = {
        {"displacement", "CIDisplacementDistortion", {{"inputDisplacementImage", displacement}}, 0.25},
        {"glass", "CIGlassDistortion", {{"inputTexture", texture}, {"inputCenter", ci::Vector(0, 0)}},
         (textureLuma(9, kWidth * 4) - textureLuma(7, kWidth * 4)) / 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        double last = 0;
        for (const double scale : {8.0, 16.0, 32.0}) {
            ci::ValueMap inputs = test.inputs;
            inputs["inputScale"] = scale;
            const FloatBitmap bitmap = citest::renderFloats(apply(test.filter, ramp, inputs), ci::Rect(0, 0, kWidth, kHeight));
            // For the displacement at scale 32, pixel 8 reads from 8 pixels to the right: (16 / 40
            // - 8 / 40) * 40 = 8, which is 32 * 0.25.
            const double shift = (bitmap.atCI(8, 5)[0] - float(8) / kWidth) * kWidth;
            EXPECT_NEAR(shift, scale * test.shiftPerScale, 1e-3);
            EXPECT_GT(shift, last);
            last = shift;
        }
    }
}

TEST(DistortionFilters, DeclarationBlocks)
{
    constexpr double pi = std::numbers::pi;
    struct Number {
        const char* key;
        double defaultValue, minimum, maximum;
    };
    // Angles are in radians. The hole's radius has a minimum of 0.01, where the other radii start
    // at 0.
    const struct {
        QString name;
        QString displayName;
        std::vector<Number> numbers;
        std::vector<std::pair<const char*, ci::Vector>> points;
        std::vector<const char*> images;
    } cases[] = {
        {"CIBumpDistortion", "Bump Distortion", {{"inputRadius", 300, 0, 600}, {"inputScale", 0.5, -1, 1}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage"}},
        {"CIBumpDistortionLinear", "Linear Bump Distortion",
         {{"inputRadius", 300, 0, 800}, {"inputAngle", 0, 0, 2 * pi}, {"inputScale", 0.5, -1, 1}},
         {{"inputCenter", ci::Vector(300, 300)}}, {"inputImage"}},
        {"CIPinchDistortion", "Pinch Distortion", {{"inputRadius", 300, 0, 1000}, {"inputScale", 0.5, 0, 2}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage"}},
        {"CITwirlDistortion", "Twirl Distortion", {{"inputRadius", 300, 0, 500}, {"inputAngle", pi, -4 * pi, 4 * pi}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage"}},
        {"CIVortexDistortion", "Vortex Distortion",
         {{"inputRadius", 300, 0, 800}, {"inputAngle", 18 * pi, -30 * pi, 30 * pi}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage"}},
        {"CIHoleDistortion", "Hole Distortion", {{"inputRadius", 150, 0.01, 1000}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage"}},
        {"CICircleSplashDistortion", "Circle Splash Distortion", {{"inputRadius", 150, 0, 1000}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage"}},
        {"CICircularWrap", "Circular Wrap Distortion", {{"inputRadius", 150, 0, 600}, {"inputAngle", 0, -pi, pi}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage"}},
        {"CITorusLensDistortion", "Torus Lens Distortion",
         {{"inputRadius", 160, 0, 500}, {"inputWidth", 80, 0, 200}, {"inputRefraction", 1.7, 0, 5}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage"}},
        {"CIGlassLozenge", "Glass Lozenge Distortion", {{"inputRadius", 100, 0, 1000}, {"inputRefraction", 1.7, 0, 5}},
         {{"inputPoint0", ci::Vector(150, 150)}, {"inputPoint1", ci::Vector(350, 150)}}, {"inputImage"}},
        {"CIDisplacementDistortion", "Displacement Distortion", {{"inputScale", 50, 0, 200}}, {},
         {"inputImage", "inputDisplacementImage"}},
        {"CIGlassDistortion", "Glass Distortion", {{"inputScale", 200, 0, 500}},
         {{"inputCenter", ci::Vector(150, 150)}}, {"inputImage", "inputTexture"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(test.name);
        // A fatal check, because d is dereferenced from here on; the same holds for the inputs
        // looked up by key below.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->displayName, test.displayName);
        EXPECT_EQ(d->categories,
                  QStringList({"CICategoryDistortionEffect", "CICategoryStillImage", "CICategoryBuiltIn"}));
        // The lookups below would miss an input this table does not know; comparing the totals
        // catches one.
        EXPECT_EQ(d->inputs.size(), test.numbers.size() + test.points.size() + test.images.size());
        for (const Number& n : test.numbers) {
            const ci::InputDescription* input = d->input(n.key);
            ASSERT_NE(input, nullptr) << n.key;
            // Compares within a few units in the last place, so multiples of π may be computed in
            // another order without failing.
            EXPECT_DOUBLE_EQ(input->defaultValue.toNumber(), n.defaultValue) << n.key;
            EXPECT_DOUBLE_EQ(input->minimum.toNumber(), n.minimum) << n.key;
            EXPECT_DOUBLE_EQ(input->maximum.toNumber(), n.maximum) << n.key;
        }
        for (const auto& [key, value] : test.points) {
            const ci::InputDescription* input = d->input(key);
            ASSERT_NE(input, nullptr) << key;
            EXPECT_EQ(input->type, "CIAttributeTypePosition");
            EXPECT_EQ(input->defaultValue.toVector().toPoint(), value.toPoint()) << key;
        }
        for (const char* key : test.images) {
            const ci::InputDescription* input = d->input(key);
            ASSERT_NE(input, nullptr) << key;
            EXPECT_EQ(input->kind, ci::Value::Kind::Image);
        }
        // Checks the way back as well: the filter must be listed under the category it declares.
        EXPECT_TRUE(ci::Filter::filterNamesInCategory("CICategoryDistortionEffect").contains(test.name));
    }
}

} // namespace

}  // namespace DistortionFiltersTest
