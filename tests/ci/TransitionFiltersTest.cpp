// The eight transitions besides the dissolve: the ends of the time range,
// their extents and the palettes' transparent target, probes worked out by
// hand at t = 0.5, renders against a plain double-precision loop of each
// header's formula, and crops from inputs cleared outside the regions of
// interest.

#include "EngineTestSupport.h"

#include "ci/Filter.h"
#include "ci/ImageNode.h"
#include "ci/TransitionMaps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>

namespace TransitionFiltersTest {

using citest::FloatBitmap;
using citest::Pixel;

namespace {

namespace tr = ci::transition;
constexpr double pi = std::numbers::pi;
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// One step of an 8-bit channel, about 0.0039: the largest gap allowed between a render and the
// double-precision loop.
constexpr float kByte = 1.0f / 255;
const ci::Rect kWhole(0, 0, kWidth, kHeight);
const ci::Vector kCentre(32.5, 24.5); // a pixel centre

using PixelFunction = std::function<Pixel(int x, int y)>;

// Colours that change along both axes, with half-transparent corners.
Pixel sourcePixel(int x, int y)
{
    // Every colour is multiplied by a, so pixels are premultiplied and no channel exceeds alpha.
    // At (60, 45) a is 0.5 and red is 0.5 × 60 / 64 = 0.469.
    const float a = (x < 8 && y < 8) || (x > 52 && y > 38) ? 0.5f : 1.0f;
    // The third channel runs through eleven levels from 0 to 1 in steps that jump between
    // neighbours, so a read that is off by one pixel shows up.
    return {a * float(x) / kWidth, a * float(y) / kHeight, a * float((x * 7 + y * 3) % 11) / 10, a};
}

Pixel targetPixel(int x, int y)
{
    // Alpha drops to 0.75 right of column 40, so a mix has to blend alpha as well as colour. The
    // steps differ from the source's, which lets a probe tell the two images apart.
    const float a = x > 40 ? 0.75f : 1.0f;
    return {a * 0.9f, a * float((x + 2 * y) % 13) / 12, a * float(y) / kHeight, a};
}

ci::Image imageOf(const PixelFunction& f, int width = kWidth, int height = kHeight)
{
    return citest::makeImage(width, height, f);
}

ci::Image transparent()
{
    return ci::Image::imageWithColor(ci::Color::clear());
}

// The map is taken by value, so the caller's copy stays as it was and can be reused with other
// settings. The two image arguments replace any such keys already in it. If no filter comes back,
// the result is a default-constructed image.
ci::Image transition(const QString& name, const ci::Image& source, const ci::Image& target, ci::ValueMap inputs)
{
    inputs["inputImage"] = source;
    inputs["inputTargetImage"] = target;
    auto filter = ci::Filter::filterWithName(name, inputs);
    return filter ? filter->outputImage() : ci::Image();
}

// ---- The plain loop: double precision, transparent outside each image ----

double valueAt(const PixelFunction& f, int width, int height, int x, int y, int c)
{
    // Zero in all four channels is transparent black, so a bilinear read across an image's edge
    // fades out instead of repeating the last pixel.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return f(x, y)[std::size_t(c)];
}

// An image as a function plus its size, readable at fractional points. The reference formulas
// sample through it, so none of their pixel reads go through the renderer under test.
struct Picture {
    PixelFunction f;
    int width = kWidth;
    int height = kHeight;

    std::array<double, 4> at(double px, double py) const
    {
        // Pixel centres lie at half-integers, so taking off 0.5 makes a centre a whole index with
        // zero fractions: px = 10.5 gives column 10 exactly.
        const double u = px - 0.5, v = py - 0.5;
        // floor, not a plain cast, because a cast rounds towards zero. At px = 0.25, u is −0.25
        // and the column must be −1 with fx = 0.75: a quarter transparent, three quarters column
        // 0.
        const int i = int(std::floor(u)), j = int(std::floor(v));
        const double fx = u - i, fy = v - j;
        std::array<double, 4> out{};
        for (int c = 0; c < 4; ++c)
            out[std::size_t(c)] = (1 - fx) * (1 - fy) * valueAt(f, width, height, i, j, c)
                + fx * (1 - fy) * valueAt(f, width, height, i + 1, j, c)
                + (1 - fx) * fy * valueAt(f, width, height, i, j + 1, c)
                + fx * fy * valueAt(f, width, height, i + 1, j + 1, c);
        return out;
    }
};

using Colour = std::array<double, 4>;

// All four premultiplied channels move together from a at u = 0 to b at u = 1. u isn't clamped
// here, so callers must pass a share within 0 to 1.
Colour mix(const Colour& a, const Colour& b, double u)
{
    Colour out;
    for (std::size_t c = 0; c < 4; ++c)
        out[c] = a[c] + (b[c] - a[c]) * u;
    return out;
}

using Reference = std::function<Colour(double x, double y)>;

// Evaluates the formula once at each pixel centre and stores it as floats, laid out as the
// rendered bitmaps are so that the two can be compared index by index. The bounds must have
// whole-number sizes.
FloatBitmap referenceRender(const Reference& ref, const ci::Rect& bounds)
{
    FloatBitmap out;
    out.width = int(bounds.size.width);
    out.height = int(bounds.size.height);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0.0f);
    for (int row = 0; row < out.height; ++row)
        for (int col = 0; col < out.width; ++col) {
            // Bitmap rows run from the top down while image y runs up. With a height of 48 and
            // origin 0, row 0 is y = 47.5 and row 47 is y = 0.5.
            const double x = bounds.origin.x + col + 0.5, y = bounds.origin.y + out.height - 1 - row + 0.5;
            const Colour p = ref(x, y);
            for (int c = 0; c < 4; ++c)
                out.pixels[(std::size_t(row) * std::size_t(out.width) + std::size_t(col)) * 4 + std::size_t(c)] =
                    float(p[std::size_t(c)]);
        }
    return out;
}

const Picture kSource{sourcePixel};
const Picture kTarget{targetPixel};

// ---- Every filter, at settings that bring out its shape on 64 × 48 ----

struct TransitionCase {
    // Used for the failure trace, so a failing comparison says which transition it belongs to.
    const char* name;
    QString filter;
    // Everything but the two images and inputTime, which each test adds to its own copy.
    ci::ValueMap inputs;
    // Where the effect lies (the output's extent with the two images above).
    ci::Rect extent = kWhole;
    // The formula at time t.
    std::function<Reference(double t)> reference;
    // Whether each point mixes only the two images' pixels at that point.
    bool blendsInPlace = true;
};

// Covers x from 4 to 58 and y from 2 to 42, leaving a margin on all sides of the 64 × 48 images. A
// filter that ignores its extent would draw in that margin.
const ci::Rect kInner(4, 2, 54, 40); // an extent inside the images

// Each case states its numbers twice, once as filter inputs and once inside its reference, and
// both must change together. References take the geometry from the ci::transition helpers and
// spell out the mixing of pixels here. The returned lambdas capture the helpers by value because
// they outlive the call that builds them.
std::vector<TransitionCase> cases()
{
    const ci::Vector inner = ci::Vector::fromRect(kInner);
    return {
        {"copy machine", "CICopyMachineTransition",
         {{"inputExtent", inner}, {"inputAngle", 0.6}, {"inputWidth", 12.0}, {"inputOpacity", 1.3},
          {"inputColor", ci::Color(0.6, 1, 0.8)}},
         kInner,
         [](double t) -> Reference {
             const auto band = tr::SweepBand::at(kInner, 0.6, 12, t);
             return [band](double x, double y) {
                 // u is the target's share: 0 ahead of the band's front, 1 behind its back, and a
                 // slope between them.
                 const double u = band.behind(x, y);
                 Colour b = mix(kSource.at(x, y), kTarget.at(x, y), u);
                 // With an opacity of 1.3 the light saturates in the middle: the product passes 1
                 // while sin(πu) exceeds 0.769, which is u from about 0.28 to 0.72. Without the
                 // clamp the channels would rise above alpha there.
                 const double k = std::clamp(1.3 * std::sin(pi * u), 0.0, 1.0);
                 const double colour[3] = {0.6, 1, 0.8};
                 // Light is added in proportion to the room left under alpha, so it can brighten a
                 // channel but not darken it, and a channel already at alpha stays put. Alpha
                 // itself isn't touched.
                 for (int c = 0; c < 3; ++c)
                     b[std::size_t(c)] += k * colour[c] * (b[3] - b[std::size_t(c)]);
                 return b;
             };
         }},
        {"swipe", "CISwipeTransition",
         {{"inputExtent", inner}, {"inputAngle", -2.0}, {"inputWidth", 20.0}, {"inputOpacity", 0.7},
          {"inputColor", ci::Color(1, 0.5, 0)}},
         kInner,
         [](double t) -> Reference {
             const auto band = tr::SweepBand::at(kInner, -2.0, 20, t);
             return [band](double x, double y) {
                 const double u = band.behind(x, y);
                 Colour b = mix(kSource.at(x, y), kTarget.at(x, y), u);
                 // A parabola that is zero at both edges of the band and peaks at u = 0.5 with the
                 // opacity itself, 0.7. At u = 0.25 it gives 0.7 × 0.75 = 0.525.
                 const double k = std::clamp(0.7 * 4 * u * (1 - u), 0.0, 1.0);
                 const double colour[3] = {1, 0.5, 0};
                 // Unlike the copy machine, this pulls each channel towards the colour at the
                 // pixel's own alpha, so it can darken too: the third channel, whose colour is 0,
                 // falls as k grows.
                 for (int c = 0; c < 3; ++c)
                     b[std::size_t(c)] += k * (colour[c] * b[3] - b[std::size_t(c)]);
                 return b;
             };
         }},
        {"flash", "CIFlashTransition",
         {{"inputExtent", inner}, {"inputCenter", kCentre}, {"inputColor", ci::Color(1, 0.8, 0.6)},
          {"inputMaxStriationRadius", 2.58}, {"inputStriationStrength", 0.5}, {"inputStriationContrast", 1.375},
          {"inputFadeThreshold", 0.6}},
         kInner,
         [](double t) -> Reference {
             // The third value is the distance to the extent's farthest corner. From (32.5, 24.5)
             // that is (4, 2), 28.5 across and 22.5 down, or about 36.3.
             tr::Flash flash{32.5, 24.5, tr::farthestCorner(kInner, 32.5, 24.5), 2.58, 0.5, 1.375, 0.6, t};
             return [flash](double x, double y) {
                 // The cross-fade comes first and the light second, because the light aims at the
                 // colour times the alpha of the mixed pixel, not of either image alone.
                 Colour b = mix(kSource.at(x, y), kTarget.at(x, y), flash.fade());
                 const double light = flash.light(x, y);
                 const double colour[3] = {1, 0.8, 0.6};
                 for (int c = 0; c < 3; ++c)
                     b[std::size_t(c)] += light * (colour[c] * b[3] - b[std::size_t(c)]);
                 return b;
             };
         }},
        {"mod", "CIModTransition",
         {{"inputCenter", kCentre}, {"inputAngle", 0.5}, {"inputRadius", 14.0}, {"inputCompression", 28.0}},
         kWhole,
         [](double t) -> Reference {
             // The 2 is the compression over the radius, 28 / 14, not an input of its own;
             // changing either input above changes it.
             tr::ModRings rings{32.5, 24.5, tr::Direction::at(0.5), 14, 2, t};
             return [rings](double x, double y) {
                 // Only the source is read at a displaced point. The target stays in place and
                 // shows through by the ring's cover.
                 const double cover = rings.cover(rings.ring(x, y));
                 const ci::Point s = rings.source(x, y);
                 return mix(kSource.at(s.x, s.y), kTarget.at(x, y), cover);
             };
         },
         false},
        {"bars swipe", "CIBarsSwipeTransition", {{"inputAngle", 2.6}, {"inputWidth", 7.0}, {"inputBarOffset", 9.0}},
         kWhole,
         [](double t) -> Reference {
             // This filter has no extent input, so the length the bars travel comes from the whole
             // image projected on their direction.
             const tr::Direction d = tr::Direction::at(2.6);
             const tr::Span span = tr::spanAlong(kWhole, d);
             tr::BarsSwipe bars{d, 7, 9, span.low, span.length(), t};
             return [bars](double x, double y) {
                 const double shift = bars.shift(x, y);
                 // The arguments run from target to source, the reverse of the other cases, so the
                 // weight here is the source's share. The source slides with its bar and the
                 // target lies still beneath.
                 return mix(kTarget.at(x, y), kSource.at(x - shift * bars.d.c, y - shift * bars.d.s),
                            bars.weight(x, y, shift));
             };
         },
         false},
        {"ripple", "CIRippleTransition",
         {{"inputExtent", inner}, {"inputCenter", kCentre}, {"inputWidth", 14.0}, {"inputScale", 6.0}},
         kInner,
         [](double t) -> Reference {
             const double width = 14;
             // The front travels the farthest corner's distance plus one ring width, so at t = 1
             // even that corner is behind the ring. Here D is about 36.3, which puts the front
             // near 50.3 at the end and its trailing edge at D.
             tr::Ripple ripple{32.5, 24.5, t * (tr::farthestCorner(kInner, 32.5, 24.5) + width), width, 6};
             return [ripple](double x, double y) {
                 const double u = ripple.across(x, y);
                 // Outside the ring nothing is displaced: points ahead of it show the source and
                 // points behind it the target, both in place. Inside, both images are read from
                 // the same displaced point.
                 if (u <= 0)
                     return kSource.at(x, y);
                 if (u >= 1)
                     return kTarget.at(x, y);
                 const ci::Point p = ripple.source(x, y, u);
                 return mix(kSource.at(p.x, p.y), kTarget.at(p.x, p.y), u);
             };
         },
         false},
        {"page curl", "CIPageCurlTransition", {{"inputExtent", inner}, {"inputAngle", 0.4}, {"inputRadius", 6.0}},
         kInner,
         [](double t) -> Reference {
             const auto curl = tr::PageCurl::at(kInner, 0.4, 6, t);
             return [curl](double x, double y) {
                 // Layers are painted from the bottom up: the target, then the sheet's face, then
                 // its back. The order matters because the turned-over sheet covers the part still
                 // lying flat.
                 Colour out = kTarget.at(x, y);
                 ci::Point read;
                 // The read point is used only when front() reports a hit. inside() then weighs it
                 // by how far it lies on the sheet, so beyond the sheet's edge the layer beneath
                 // stays.
                 if (curl.front(x, y, read))
                     out = mix(out, kSource.at(read.x, read.y), tr::inside(kInner, read.x, read.y));
                 if (curl.back(x, y, read)) {
                     const double w = tr::inside(kInner, read.x, read.y);
                     const Colour back = kSource.at(read.x, read.y);
                     // The alpha the pixel may end with: that of the more opaque of the two
                     // layers. Laying 0.6 over 0.6 gives 0.84, which would make a translucent
                     // source look denser where the sheet overlaps itself.
                     const double most = std::max(back[3] * w, out[3]);
                     Colour over;
                     for (std::size_t c = 0; c < 4; ++c)
                         over[c] = back[c] * w + out[c] * (1 - back[3] * w);
                     // When the result is too opaque, all four channels shrink by the same factor,
                     // 0.6 / 0.84 in that example, which keeps them premultiplied. The division is
                     // reached only when over[3] exceeds a value of at least 0, so it can't divide
                     // by zero.
                     for (std::size_t c = 0; c < 4; ++c)
                         out[c] = over[3] > most ? over[c] * most / over[3] : over[c];
                 }
                 return out;
             };
         },
         false},
        {"disintegrate", "CIDisintegrateWithMaskTransition",
         {{"inputMaskImage", imageOf([](int x, int y) {
               // Seventeen grey levels from 0 to 1 in steps of 1/16, all exact in a float, so the
               // reference below can recompute them without rounding.
               const float l = float((x * 5 + y * 11) % 17) / 16;
               return Pixel{l, l, l, 1};
           })},
          {"inputShadowDensity", 0.0}},
         kWhole,
         [](double t) -> Reference {
             return [t](double x, double y) {
                 // The cast turns a pixel centre back into its index, 10.5 into 10, so the mask is
                 // read without interpolation.
                 const double l = double((int(x) * 5 + int(y) * 11) % 17) / 16;
                 const double e = 1.0 / 16;
                 // Each mask level switches over a ramp 1/16 wide. At t = 0.5 the threshold is
                 // 0.53125: level 8/16 is half gone, 7/16 is fully gone and 9/16 is untouched. The
                 // factor 1 + e lets level 1 finish exactly at t = 1. The shadow density of 0
                 // above is what lets this formula leave the shadow out.
                 return mix(kSource.at(x, y), kTarget.at(x, y), std::clamp((t * (1 + e) - l) / e, 0.0, 1.0));
             };
         }},
    };
}

// ---- The ends of the time range, the extents, repeatability ----

TEST(TransitionFilters, EndsOfTheTimeRangeAreTheSourceAndTheTarget)
{
    const ci::Image source = imageOf(sourcePixel), target = imageOf(targetPixel);
    for (const TransitionCase& test : cases()) {
        SCOPED_TRACE(test.name);
        // Builds a fresh filter for each time from a copy of the settings, so no time carries over
        // into the next call.
        const auto at = [&](double t) {
            ci::ValueMap inputs = test.inputs;
            inputs["inputTime"] = t;
            return transition(test.filter, source, target, inputs);
        };
        EXPECT_EQ(at(0.3).extent(), test.extent);
        // Rendered over the filter's own extent only, since the two images go on beyond it and the
        // output doesn't.
        const FloatBitmap start = citest::renderFloats(at(0), test.extent);
        const FloatBitmap end = citest::renderFloats(at(1), test.extent);
        EXPECT_LT(citest::largestDifference(start, citest::renderFloats(source, test.extent)), 1e-6f);
        EXPECT_LT(citest::largestDifference(end, citest::renderFloats(target, test.extent)), 1e-6f);
        // Times past either end are the ends.
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(at(-0.5), test.extent), start), 0.0f);
        // The difference must be exactly 0, which holds when an out-of-range time is clamped
        // before anything is computed from it.
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(at(7), test.extent), end), 0.0f);
        // A time that is not a number is the default time, 0.
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(at(std::numeric_limits<double>::quiet_NaN()),
                                                                 test.extent), start), 0.0f);
        // The same inputs give the same bytes.
        std::vector<std::uint8_t> first(std::size_t(kWidth) * kHeight * 4), second(first.size(), 1);
        static const ci::Context context;
        // The two buffers start with different fill, 0 and 1, so they can't match merely because
        // nothing was written. Each render builds its own filter, so equality covers the whole
        // path and not just a repeated draw of one image.
        context.render(at(0.45), first.data(), kWidth * 4, kWhole, ci::PixelFormat::BGRA8);
        context.render(at(0.45), second.data(), kWidth * 4, kWhole, ci::PixelFormat::BGRA8);
        EXPECT_EQ(first, second);
        // No source or no target: no image.
        EXPECT_TRUE(transition(test.filter, ci::Image(), target, test.inputs).isNull());
        EXPECT_TRUE(transition(test.filter, source, ci::Image(), test.inputs).isNull());
    }
}

TEST(TransitionFilters, RendersEqualThePlainLoopOfTheirFormulas)
{
    const ci::Image source = imageOf(sourcePixel), target = imageOf(targetPixel);
    for (const TransitionCase& test : cases())
        for (const double t : {0.2, 0.5, 0.8}) {
            SCOPED_TRACE(std::string(test.name) + " at " + std::to_string(t));
            ci::ValueMap inputs = test.inputs;
            inputs["inputTime"] = t;
            const Reference ref = test.reference(t);
            const FloatBitmap rendered = citest::renderFloats(transition(test.filter, source, target, inputs), kWhole);
            // The render covers the whole image, so pixels outside the extent are checked too and
            // must be transparent. The strict comparisons have no edge case, as centres lie at
            // half-integers and the extents are whole: column 3 (3.5) is outside an edge at 4,
            // column 4 (4.5) inside.
            const FloatBitmap expected = referenceRender([&](double x, double y) {
                return x > test.extent.origin.x && x < test.extent.origin.x + test.extent.size.width
                        && y > test.extent.origin.y && y < test.extent.origin.y + test.extent.size.height
                    ? ref(x, y) : Colour{};
            }, kWhole);
            EXPECT_LT(citest::largestDifference(rendered, expected), kByte);
        }
}

// The palettes' target: the source fades to transparency, never more opaque
// than it is (the warps move it, so there the source is evenly translucent).
TEST(TransitionFilters, ATransparentTargetFadesTheSourceOut)
{
    for (const TransitionCase& test : cases()) {
        SCOPED_TRACE(test.name);
        // A warp can carry an opaque pixel over a half-transparent corner, where a limit taken per
        // pixel would fail for good reason. Dividing by alpha, which is 0.5 or 1, and scaling by
        // 0.6 keeps the colours but makes the alpha even.
        const ci::Image source = test.blendsInPlace ? imageOf(sourcePixel) : imageOf([](int x, int y) {
            const Pixel p = sourcePixel(x, y);
            return Pixel{p[0] / p[3] * 0.6f, p[1] / p[3] * 0.6f, p[2] / p[3] * 0.6f, 0.6f};
        });
        const FloatBitmap original = citest::renderFloats(source, kWhole);
        for (const double t : {0.25, 0.5, 0.75}) {
            ci::ValueMap inputs = test.inputs;
            inputs["inputTime"] = t;
            const FloatBitmap out = citest::renderFloats(transition(test.filter, source, transparent(), inputs), kWhole);
            float faded = 0;
            // Starts at index 3 and steps by 4, so only alpha values are visited.
            for (std::size_t i = 3; i < out.pixels.size(); i += 4) {
                const float limit = test.blendsInPlace ? original.pixels[i] : 0.6f;
                ASSERT_LE(out.pixels[i], limit + 1e-6f) << "pixel " << i / 4 << " at " << t;
                faded += original.pixels[i] - out.pixels[i];
            }
            // Of the three times only 0.75 gets here. Earlier in the range just the upper limit on
            // alpha is checked.
            if (t > 0.5) {
                EXPECT_GT(faded, 10) << "at " << t;
            }
        }
    }
}

// A crop of a larger render reads a bounded part of each input, and the
// inputs cleared outside those parts give the same pixels.
TEST(TransitionFilters, CropsReadBoundedRegionsOfInterest)
{
    // Large enough for the default sizes these cases leave in place, such as the swipe's width of
    // 300, to fit beside a 256-pixel crop. The small patterns repeat every 64 × 48 pixels to fill
    // it.
    constexpr int side = 600;
    const auto big = [](const PixelFunction& f) {
        return imageOf([f](int x, int y) { return f(x % kWidth, y % kHeight); }, side, side);
    };
    const ci::Vector extent(0, 0, side, side);
    // Lies outside the crop tested below, so the ring and flash filters have to work out regions
    // well away from their centre.
    const ci::Vector centre(100, 550);
    const ci::Image mask = imageOf([](int x, int y) {
        const float l = float((x * 5 + y * 11) % 17) / 16;
        return Pixel{l, l, l, 1};
    }, side, side);
    const struct {
        const char* name;
        QString filter;
        ci::ValueMap inputs;
    } crops[] = {
        {"copy machine", "CICopyMachineTransition", {{"inputExtent", extent}, {"inputAngle", 0.6}}},
        {"swipe", "CISwipeTransition", {{"inputExtent", extent}, {"inputAngle", -2.0}, {"inputOpacity", 0.5}}},
        {"flash", "CIFlashTransition", {{"inputExtent", extent}, {"inputCenter", centre}}},
        {"mod", "CIModTransition", {{"inputCenter", centre}}},
        {"bars swipe", "CIBarsSwipeTransition", {{"inputAngle", 2.6}}},
        {"ripple", "CIRippleTransition", {{"inputExtent", extent}, {"inputCenter", centre}}},
        {"page curl", "CIPageCurlTransition", {{"inputExtent", extent}, {"inputAngle", -pi / 4}}},
        {"disintegrate", "CIDisintegrateWithMaskTransition", {{"inputMaskImage", mask}}},
    };
    const ci::Rect crop(320, 40, 256, 256);
    const PixelFunction functions[] = {sourcePixel, targetPixel};
    for (const auto& test : crops) {
        SCOPED_TRACE(test.name);
        ci::ValueMap inputs = test.inputs;
        inputs["inputTime"] = 0.5;
        const ci::Image out = transition(test.filter, big(sourcePixel), big(targetPixel), inputs);
        const FloatBitmap part = citest::renderFloats(out, crop);
        const FloatBitmap whole = citest::renderFloats(out, ci::Rect(0, 0, side, side));
        // The shadow's blur adds up in an order that follows the region.
        const float tolerance = test.filter == "CIDisintegrateWithMaskTransition" ? 1e-4f : 0.0f;
        // Column 0 of the crop is x = 320. Its row 0 is y = 295, and in the whole render that is
        // row 599 − 295 = 304, or side − 296. Except for the disintegration, the match must be
        // exact: a pixel may not depend on which region was asked for.
        for (int row = 0; row < part.height; ++row)
            for (int col = 0; col < part.width; ++col)
                for (std::size_t c = 0; c < 4; ++c)
                    ASSERT_NEAR(part.at(col, row)[c], whole.at(320 + col, side - 296 + row)[c], tolerance)
                        << col << "," << row;
        // The general kernels' own inputs, in their order (the colour
        // kernels read the very pixels they write).
        const ci::ImageNode& node = *out.node();
        if (node.inputs().size() < 2 || test.filter == "CIDisintegrateWithMaskTransition")
            continue;
        // The position in this list is the index passed to regionOfInterest, so the order must
        // follow the kernel's inputs.
        QStringList keys{"inputImage", "inputTargetImage"};
        if (test.filter == "CIPageCurlTransition")
            keys << "inputBacksideImage";
        ci::ValueMap clearedInputs = inputs;
        for (int i = 0; i < int(keys.size()); ++i) {
            const ci::Rect roi = node.regionOfInterest(i, crop);
            ASSERT_FALSE(ci::isInfiniteRect(roi));
            // At most 80 % of the 360,000 pixels. Without this limit a filter asking for the whole
            // image would pass the comparison below trivially.
            EXPECT_LT(roi.size.width * roi.size.height, 0.8 * side * side);
            // Only index 1 is the target. Index 2, the page curl's backside, gets the source's
            // pattern, because the first render left that input unset and the source is its
            // default.
            const PixelFunction f = functions[i == 1 ? 1 : 0];
            clearedInputs[keys[i]] = imageOf([&](int x, int y) {
                // Pixel x covers x to x + 1, so each pixel that overlaps the region is kept, even
                // partly. A region starting at 10.5 keeps column 10.
                const bool inside = x + 1 > roi.origin.x && x < roi.origin.x + roi.size.width
                    && y + 1 > roi.origin.y && y < roi.origin.y + roi.size.height;
                return inside ? f(x % kWidth, y % kHeight) : Pixel{0, 0, 0, 0};
            }, side, side);
        }
        const ci::Image fromCleared = transition(test.filter, clearedInputs["inputImage"].toImage(),
                                                 clearedInputs["inputTargetImage"].toImage(), clearedInputs);
        // If the filter read a single pixel that counts outside its stated regions, it would now
        // find transparency there and the crop would differ.
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(fromCleared, crop), part), 0.0f);
    }
}

// ---- Probes worked out by hand at t = 0.5 ----

const Pixel kRed{1, 0, 0, 1};

// Opaque, red rising along x: red = x / 64 at pixel x, so a bilinear read
// at x shows (x − 0.5) / 64.
Pixel rampPixel(int x, int)
{
    return {float(x) / kWidth, 0, 0, 1};
}

// Renders a single pixel, so row 0 is the requested y and no flip between rows and image y is
// needed. Each call is a separate render.
Pixel renderedAt(const ci::Image& image, int x, int y)
{
    return citest::renderFloats(image, ci::Rect(x, y, 1, 1)).at(0, 0);
}

void expectPixel(const Pixel& actual, const Pixel& expected, const char* where)
{
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1e-4) << where << " channel " << c;
}

TEST(TransitionFilters, SweepingBandsLieWhereTheAngleAndTimePutThem)
{
    // Over 63 × 47 the band's middle is at the extent's middle at t = 0.5:
    // column 31 (centre 31.5) along x, row 23 along y.
    const ci::Image red = citest::solidImage(kWidth, kHeight, kRed);
    // Odd sizes put the middle on a pixel centre. With 64 it would be at 32, between two columns,
    // and no probe could hit the half-way point.
    const ci::Vector extent(0, 0, 63, 47);
    const ci::ValueMap light{{"inputExtent", extent}, {"inputTime", 0.5}, {"inputWidth", 10.0},
                             {"inputOpacity", 1.0}, {"inputColor", ci::Color(1, 1, 1)}};
    for (const QString filter : {"CICopyMachineTransition", "CISwipeTransition"}) {
        SCOPED_TRACE(filter.toStdString());
        ci::ValueMap inputs = light;
        inputs["inputAngle"] = 0.0;
        // With a width of 10 the front is at 0.5 × (63 + 10) = 36.5 and the back at 26.5. At full
        // opacity both filters reach full white in the middle, sin(π/2) and 4 × 0.5 × 0.5 both
        // being 1, so one set of expectations serves both.
        ci::Image out = transition(filter, red, transparent(), inputs);
        // Half the red left, lit fully white at its own alpha.
        expectPixel(renderedAt(out, 31, 10), {0.5f, 0.5f, 0.5f, 0.5f}, "middle");
        expectPixel(renderedAt(out, 36, 10), kRed, "front"); // centre 36.5 is the front
        expectPixel(renderedAt(out, 26, 10), {0, 0, 0, 0}, "back");
        expectPixel(renderedAt(out, 50, 10), kRed, "ahead");
        expectPixel(renderedAt(out, 5, 10), {0, 0, 0, 0}, "behind");
        inputs["inputAngle"] = pi / 2;
        out = transition(filter, red, transparent(), inputs);
        // Along y the front is at 0.5 × (47 + 10) = 28.5, so row 23, centre 23.5, is half way
        // through the band.
        expectPixel(renderedAt(out, 40, 23), {0.5f, 0.5f, 0.5f, 0.5f}, "middle along y");
        expectPixel(renderedAt(out, 40, 40), kRed, "ahead along y");
        // Pointing back along −x the band enters from the right.
        inputs["inputAngle"] = pi;
        out = transition(filter, red, transparent(), inputs);
        expectPixel(renderedAt(out, 5, 10), kRed, "ahead, leftwards");
        expectPixel(renderedAt(out, 55, 10), {0, 0, 0, 0}, "behind, leftwards");
    }
    // The swipe's edge without colour is the plain mix; the copy machine's
    // light at quarter width is sin(π/4) strong.
    ci::ValueMap plain = light;
    plain["inputAngle"] = 0.0;
    plain["inputOpacity"] = 0.0;
    expectPixel(renderedAt(transition("CISwipeTransition", red, transparent(), plain), 31, 10), {0.5f, 0, 0, 0.5f},
                "plain edge");
    ci::ValueMap quarter = light;
    quarter["inputAngle"] = 0.0;
    quarter["inputWidth"] = 20.0; // front 41.5: column 36 is a quarter into the band
    // Column 36 has u = (41.5 − 36.5) / 20 = 0.25, leaving red and alpha at 0.75. The white light
    // lifts the two empty channels to 0.707 × 0.75 = 0.53, while red is already at alpha and
    // doesn't move.
    const float k = float(std::sin(pi / 4));
    expectPixel(renderedAt(transition("CICopyMachineTransition", red, transparent(), quarter), 36, 10),
                {0.75f, 0.75f * k, 0.75f * k, 0.75f}, "quarter");
}

TEST(TransitionFilters, BarsAreTheirWidthApartAndEveryOtherOneOffset)
{
    // Angle 0: bars 8 high slide right, L = 64; at t = 0.5 the even bars have
    // moved 0.5 × (64 + 6) = 35, the odd ones 29.
    const ci::Image ramp = imageOf(rampPixel);
    // The travel includes the offset so that the late bars finish too: at t = 1 the even bars have
    // moved 70 and the odd ones 64, the full width.
    const ci::ValueMap inputs{{"inputAngle", 0.0}, {"inputWidth", 8.0}, {"inputBarOffset", 6.0}, {"inputTime", 0.5}};
    const ci::Image out = transition("CIBarsSwipeTransition", ramp, transparent(), inputs);
    // The rows sit on both sides of the bar edges: 3 and 7 are in bar 0, 8 and 15 in bar 1, 16 in
    // bar 2 and 47 in bar 5.
    for (const auto& [row, moved] : {std::pair{3, 35}, std::pair{7, 35}, std::pair{8, 29}, std::pair{15, 29},
                                     std::pair{16, 35}, std::pair{47, 29}}) {
        SCOPED_TRACE(row);
        expectPixel(renderedAt(out, moved - 1, row), {0, 0, 0, 0}, "before the bar's end");
        expectPixel(renderedAt(out, moved, row), {0, 0, 0, 1}, "the bar's end"); // reads column 0
        expectPixel(renderedAt(out, moved + 20, row), {20.0f / kWidth, 0, 0, 1}, "inside the bar");
    }
}

TEST(TransitionFilters, ModRingsLieAboutTheCentre)
{
    // Rings 16 apart; compression 32 halves them across the angle 0.
    const ci::Image ramp = imageOf(rampPixel);
    // The centre is a pixel centre, so the probes at whole distances from it read whole pixels and
    // the expected values need no interpolation.
    const ci::ValueMap inputs{{"inputCenter", kCentre}, {"inputAngle", 0.0}, {"inputRadius", 16.0},
                              {"inputCompression", 32.0}, {"inputTime", 0.5}};
    const ci::Image out = transition("CIModTransition", ramp, transparent(), inputs);
    // The target at each ring's middle, 8 and 24 out along the angle and 4 across it.
    for (const auto& [x, y] : {std::pair{40, 24}, std::pair{24, 24}, std::pair{56, 24}, std::pair{32, 28},
                               std::pair{32, 20}})
        expectPixel(renderedAt(out, x, y), {0, 0, 0, 0}, "middle");
    // The source at the centre and on the rings' edges, where nothing moves.
    expectPixel(renderedAt(out, 32, 24), {32.0f / kWidth, 0, 0, 1}, "centre");
    // Centre 48.5 is 16 from the ring centre, exactly one ring out.
    expectPixel(renderedAt(out, 48, 24), {48.0f / kWidth, 0, 0, 1}, "edge");
    // 2 from the centre reads 2 / (1 − 0.5) = 4 from it, on the same ray.
    expectPixel(renderedAt(out, 34, 24), {36.0f / kWidth, 0, 0, 1}, "pressed");
    // Two to the left reads four to the left, x = 28.5, which is column 28.
    expectPixel(renderedAt(out, 30, 24), {28.0f / kWidth, 0, 0, 1}, "pressed, other side");
}

TEST(TransitionFilters, PageCurlFoldLines)
{
    const ci::Image ramp = imageOf(rampPixel);
    const double radius = 4;
    // Angle 0 over 64 × 48: the fold at 64 − 0.5 × (64 + 4) = 30; the
    // cylinder covers 30 to 34; the sheet turned over lies left of the fold,
    // where x reads 30 + 4π + (30 − x), as far as that stays on the sheet.
    ci::ValueMap inputs{{"inputExtent", ci::Vector(0, 0, 64, 48)}, {"inputAngle", 0.0}, {"inputRadius", radius},
                        {"inputTime", 0.5}};
    ci::Image out = transition("CIPageCurlTransition", ramp, transparent(), inputs);
    expectPixel(renderedAt(out, 40, 20), {0, 0, 0, 0}, "lifted");
    expectPixel(renderedAt(out, 34, 20), {0, 0, 0, 0}, "past the cylinder");
    // Pixel 4 also lies left of the fold, but its turned-over point would be 30 + 12.57 + 25.5 =
    // 68.07, beyond the sheet's edge at 64. Nothing covers it, so the flat sheet shows.
    expectPixel(renderedAt(out, 4, 20), {4.0f / kWidth, 0, 0, 1}, "flat");
    // 4π is the half turn around the cylinder, the paper used up between the face and the back.
    // For centre 20.5 the read point is about 52.07, a red of about 0.806.
    const double read = 60 + 4 * pi - 20.5;
    expectPixel(renderedAt(out, 20, 20), {float((read - 0.5) / kWidth), 0, 0, 1}, "turned over");
    // −π/4: the fold runs at 45° from the lower right corner; along the
    // direction (1, −1)/√2 the extent spans −48/√2 to 64/√2.
    const double s = std::sqrt(0.5);
    const double low = -48 * s, high = 64 * s;
    // The same rule as for angle 0, with projections in place of x: low is about −33.9, high about
    // 45.3, and the fold about 3.66.
    const double fold = high - 0.5 * (high - low + radius);
    inputs["inputAngle"] = -pi / 4;
    out = transition("CIPageCurlTransition", ramp, transparent(), inputs);
    const auto projection = [s](int x, int y) { return (x + 0.5) * s - (y + 0.5) * s; };
    int lifted = 0, turned = 0;
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3) {
            const double p = projection(x, y);
            const Pixel got = renderedAt(out, x, y);
            // The half-pixel margins keep the probes off the fold's and the cylinder's edges.
            // Points between the two bands, on the cylinder itself, aren't checked.
            if (p > fold + radius + 0.5) {
                expectPixel(got, {0, 0, 0, 0}, "lifted at −π/4");
                ++lifted;
            } else if (p < fold - 0.5 && p > fold - 6) {
                // The point mirrored to projection 2·fold + π·radius − p.
                const double move = 2 * fold + pi * radius - 2 * p;
                const double readX = x + 0.5 + move * s;
                const double readY = y + 0.5 - move * s;
                // Keeps the read point at least a pixel inside the sheet, where a bilinear read
                // can't pick up transparency from beyond the edge. Skipped points aren't counted.
                if (readX < 1 || readX > 63 || readY < 1 || readY > 47)
                    continue;
                expectPixel(got, {float((readX - 0.5) / kWidth), 0, 0, 1}, "turned over at −π/4");
                ++turned;
            }
        }
    // Both counts must be well above zero, or the loop could pass without having compared
    // anything.
    EXPECT_GT(lifted, 20);
    EXPECT_GT(turned, 5);
}

TEST(TransitionFilters, RippleRingRadius)
{
    // D = |(32.5, 24.5)| from the far corner; the front at 0.5 × (D + 10).
    const ci::Image red = citest::solidImage(kWidth, kHeight, kRed);
    const double front = 0.5 * (std::hypot(32.5, 24.5) + 10); // 25.35
    // A scale of 0 stops the ring from displacing its reads, and the source is one colour, so the
    // probes show only where the ring lies.
    const ci::ValueMap inputs{{"inputExtent", ci::Vector(0, 0, 64, 48)}, {"inputCenter", kCentre},
                              {"inputWidth", 10.0}, {"inputScale", 0.0}, {"inputTime", 0.5}};
    const ci::Image out = transition("CIRippleTransition", red, transparent(), inputs);
    expectPixel(renderedAt(out, 32 + 26, 24), kRed, "ahead of the front");
    // Distance 15 is just behind the trailing edge at 25.35 − 10 = 15.35.
    expectPixel(renderedAt(out, 32 + 15, 24), {0, 0, 0, 0}, "behind the ring");
    expectPixel(renderedAt(out, 32, 24 - 15), {0, 0, 0, 0}, "behind the ring, below");
    // The target's share grows from the front backwards: at distance 20 it is about 0.535, which
    // leaves about 0.465 of the red.
    const float u = float((front - 20) / 10);
    expectPixel(renderedAt(out, 32 + 20, 24), {1 - u, 0, 0, 1 - u}, "in the ring");
}

TEST(TransitionFilters, FlashFillsTheExtentAtTheThresholdThenFades)
{
    const ci::Image source = imageOf(sourcePixel);
    // The threshold and the time are equal here, so the light is at its fullest and the fade to
    // the target hasn't begun.
    ci::ValueMap inputs{{"inputExtent", ci::Vector(0, 0, 64, 48)}, {"inputCenter", kCentre},
                        {"inputColor", ci::Color(1, 0.8, 0.6)}, {"inputFadeThreshold", 0.5}, {"inputTime", 0.5}};
    const FloatBitmap full = citest::renderFloats(transition("CIFlashTransition", source, transparent(), inputs), kWhole);
    inputs["inputTime"] = 0.75;
    const FloatBitmap fading = citest::renderFloats(transition("CIFlashTransition", source, transparent(), inputs), kWhole);
    // The corners are the pixels the light has farthest to reach. All but (20, 30) are half
    // transparent, which shows that the light keeps to the pixel's alpha.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{20, 30}, std::pair{60, 45}}) {
        const Pixel s = sourcePixel(x, y);
        expectPixel(full.atCI(x, y), {s[3], 0.8f * s[3], 0.6f * s[3], s[3]}, "at the threshold");
        // Half way from the threshold: half the source, half lit.
        const float a = s[3] / 2;
        // At 0.75 the fade is half done and the light half gone. For (20, 30) red is 0.3125,
        // halved to 0.156, then moved half way to 0.5: 0.328.
        expectPixel(fading.atCI(x, y), {s[0] / 2 + 0.5f * (a - s[0] / 2), s[1] / 2 + 0.5f * (0.8f * a - s[1] / 2),
                                        s[2] / 2 + 0.5f * (0.6f * a - s[2] / 2), a}, "fading");
    }
}

// The kernel's shortcut must give Flash::light's own bits everywhere: at the
// light's rim, along the striations' edges and where it gives up.
TEST(TransitionFilters, FlashShortcutGivesTheFullLightBitForBit)
{
    const ci::Rect extent(0, 0, 300, 200);
    struct Settings {
        double maxRadius, strength, contrast, threshold;
    };
    // Besides ordinary values these cover a striation radius of 0, a negative strength and
    // contrasts from 0.4 to 4.5, since a shortcut may take another branch for each.
    const Settings settings[] = {{2.58, 0.5, 1.375, 0.85}, {2.58, 0.5, 0.4, 0.85}, {10, 3, 4.5, 0.6},
                                 {1, 0.05, 1, 0.5},       {2.58, -0.5, 1.375, 0.85}, {0, 0.5, 1.375, 0.85}};
    for (const Settings& s : settings)
        for (const double t : {0.0, 0.1, 0.3, 0.5, 0.6, 0.85}) {
            // The x of the centre is off the pixel grid and its y is on it. The times include 0
            // and several of the thresholds.
            const tr::Flash flash{140.25, 95.5, tr::farthestCorner(extent, 140.25, 95.5),
                                  s.maxRadius, s.strength, s.contrast, s.threshold, t};
            const tr::FlashShortcut shortcut(flash);
            int mismatches = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    const double px = x + 0.5, py = y + 0.5;
                    // Bits are compared, not values, because == takes 0.0 and −0.0 for equal and a
                    // NaN for different from itself.
                    if (std::bit_cast<std::uint64_t>(shortcut.light(px, py))
                        != std::bit_cast<std::uint64_t>(flash.light(px, py)))
                        ++mismatches;
                }
            // Mismatches are counted first, so a broken setting reports once instead of for each
            // of up to 60,000 pixels.
            EXPECT_EQ(mismatches, 0) << "contrast " << s.contrast << ", strength " << s.strength << ", t " << t;
        }
}

TEST(TransitionFilters, DisintegrationFollowsTheMaskAndCastsAShadow)
{
    // Mask: black left of x = 32, white from it; the target opaque white.
    const ci::Image mask = imageOf([](int x, int) { return x < 32 ? Pixel{0, 0, 0, 1} : Pixel{1, 1, 1, 1}; });
    const ci::Image source = citest::solidImage(kWidth, kHeight, kRed);
    const ci::Image white = citest::solidImage(kWidth, kHeight, {1, 1, 1, 1});
    // With a radius of 0 the shadow has a sharp edge. The red begins at x = 32, so an offset of
    // −10 lets its shadow show on the target from 22 to 32.
    ci::ValueMap inputs{{"inputMaskImage", mask}, {"inputTime", 0.5}, {"inputShadowRadius", 0.0},
                        {"inputShadowDensity", 0.5}, {"inputShadowOffset", ci::Vector(-10, 0)}};
    const ci::Image out = transition("CIDisintegrateWithMaskTransition", source, white, inputs);
    expectPixel(renderedAt(out, 40, 10), kRed, "white mask: not yet");
    expectPixel(renderedAt(out, 10, 10), {1, 1, 1, 1}, "black mask: gone");
    // The red still on the right casts its shadow 10 to the left.
    expectPixel(renderedAt(out, 27, 10), {0.5f, 0.5f, 0.5f, 1}, "in the shadow");
    // A blurred shadow is softer at its edge.
    inputs["inputShadowRadius"] = 4.0;
    // Column 22 lies just inside the sharp shadow's edge and would be 0.5 without blur. Blurring
    // mixes in unshadowed white, so the value must fall strictly between 0.5 and 1.
    const Pixel soft = renderedAt(transition("CIDisintegrateWithMaskTransition", source, white, inputs), 22, 10);
    EXPECT_GT(soft[0], 0.5f);
    EXPECT_LT(soft[0], 1.0f);
    // Without a mask: the dissolve.
    ci::ValueMap plain{{"inputTime", 0.3}};
    const ci::Image dissolve = transition("CIDissolveTransition", source, white, plain);
    EXPECT_EQ(citest::largestDifference(
                  citest::renderFloats(transition("CIDisintegrateWithMaskTransition", source, white, plain), kWhole),
                  citest::renderFloats(dissolve, kWhole)),
              0.0f);
}

TEST(TransitionFilters, ShadingAndBacksideImages)
{
    const ci::Image source = imageOf(sourcePixel), target = imageOf(targetPixel);
    // The stored 0.25 is premultiplied: divided by its alpha of 0.5 it is 0.5, the neutral level.
    // Shading that used the stored value directly would shift the colours.
    const ci::Image grey = citest::solidImage(16, 4, {0.25f, 0.25f, 0.25f, 0.5f}); // mid grey, half opaque
    const ci::Image bright = citest::solidImage(16, 4, {1, 1, 1, 1});
    const ci::ValueMap curl{{"inputExtent", ci::Vector::fromRect(kWhole)}, {"inputAngle", 0.4}, {"inputRadius", 10.0},
                            {"inputTime", 0.6}};
    const ci::ValueMap ripple{{"inputExtent", ci::Vector::fromRect(kWhole)}, {"inputCenter", kCentre},
                              {"inputWidth", 20.0}, {"inputTime", 0.5}};
    for (const auto& [filter, values] : {std::pair{QString("CIPageCurlTransition"), curl},
                                         std::pair{QString("CIRippleTransition"), ripple}}) {
        SCOPED_TRACE(filter.toStdString());
        const FloatBitmap flat = citest::renderFloats(transition(filter, source, target, values), kWhole);
        ci::ValueMap shaded = values;
        shaded["inputShadingImage"] = grey;
        EXPECT_LT(citest::largestDifference(citest::renderFloats(transition(filter, source, target, shaded), kWhole),
                                            flat), 1e-5f) << "mid grey leaves the colours";
        shaded["inputShadingImage"] = bright;
        const FloatBitmap lit = citest::renderFloats(transition(filter, source, target, shaded), kWhole);
        float brighter = 0;
        for (std::size_t i = 0; i < lit.pixels.size(); ++i) {
            // White shading may only add light, and alpha must match bit for bit. The total below
            // shows that it changed something at all.
            ASSERT_GE(lit.pixels[i], flat.pixels[i] - 1e-6f);
            brighter += lit.pixels[i] - flat.pixels[i];
            if (i % 4 == 3) {
                ASSERT_EQ(lit.pixels[i], flat.pixels[i]) << "alpha kept";
            }
        }
        EXPECT_GT(brighter, 1.0f);
    }
    // The source itself is the backside by default; another image shows there instead.
    ci::ValueMap back = curl;
    back["inputBacksideImage"] = source;
    EXPECT_EQ(citest::largestDifference(
                  citest::renderFloats(transition("CIPageCurlTransition", source, target, back), kWhole),
                  citest::renderFloats(transition("CIPageCurlTransition", source, target, curl), kWhole)),
              0.0f);
    // Opaque blue can't be confused with the curl's other layers, so the probe shows which image
    // was read.
    back["inputBacksideImage"] = citest::solidImage(kWidth, kHeight, {0, 0, 1, 1});
    const FloatBitmap blue = citest::renderFloats(transition("CIPageCurlTransition", source, target, back), kWhole);
    const ci::Point turned = ci::Point{15.5, 10.5}; // left of the fold, on the sheet turned over
    const auto curlAt = tr::PageCurl::at(kWhole, 0.4, 10, 0.6);
    ci::Point read;
    // Confirms first that the probe really is on the turned-over sheet and fully inside it. The
    // angle, radius and time repeat those in the curl map. The fold projects to about 25.1 and the
    // pixel to 18.4, so it reads near (56.8, 27.9).
    ASSERT_TRUE(curlAt.back(turned.x, turned.y, read) && tr::inside(kWhole, read.x, read.y) == 1);
    expectPixel(blue.atCI(15, 10), {0, 0, 1, 1}, "backside");
}

TEST(TransitionFilters, DeclarationsAndTheTransitionSubmenu)
{
    // The keys are compared as lists, so their order counts as much as their names.
    const struct {
        QString name;
        QString displayName;
        QStringList keys;
    } declared[] = {
        {"CICopyMachineTransition", "Copy Machine",
         {"inputImage", "inputTargetImage", "inputExtent", "inputColor", "inputTime", "inputAngle", "inputWidth",
          "inputOpacity"}},
        {"CIFlashTransition", "Flash",
         {"inputImage", "inputTargetImage", "inputCenter", "inputExtent", "inputColor", "inputTime",
          "inputMaxStriationRadius", "inputStriationStrength", "inputStriationContrast", "inputFadeThreshold"}},
        {"CIModTransition", "Mod",
         {"inputImage", "inputTargetImage", "inputCenter", "inputTime", "inputAngle", "inputRadius",
          "inputCompression"}},
        {"CISwipeTransition", "Swipe",
         {"inputImage", "inputTargetImage", "inputExtent", "inputColor", "inputTime", "inputAngle", "inputWidth",
          "inputOpacity"}},
        {"CIPageCurlTransition", "Page Curl",
         {"inputImage", "inputTargetImage", "inputBacksideImage", "inputShadingImage", "inputExtent", "inputTime",
          "inputAngle", "inputRadius"}},
        {"CIRippleTransition", "Ripple",
         {"inputImage", "inputTargetImage", "inputShadingImage", "inputCenter", "inputExtent", "inputTime",
          "inputWidth", "inputScale"}},
        {"CIBarsSwipeTransition", "Bars Swipe",
         {"inputImage", "inputTargetImage", "inputAngle", "inputWidth", "inputBarOffset", "inputTime"}},
        {"CIDisintegrateWithMaskTransition", "Disintegrate with Mask",
         {"inputImage", "inputTargetImage", "inputMaskImage", "inputTime", "inputShadowRadius",
          "inputShadowDensity", "inputShadowOffset"}},
    };
    for (const auto& d : declared) {
        const ci::FilterDescription* description = ci::Filter::attributesForFilterName(d.name);
        // ASSERT, not EXPECT, because the lines below dereference the pointer.
        ASSERT_NE(description, nullptr) << d.name.toStdString();
        EXPECT_EQ(description->displayName, d.displayName);
        QStringList keys;
        for (const ci::InputDescription& input : description->inputs)
            keys << input.key;
        EXPECT_EQ(keys, d.keys) << d.name.toStdString();
        EXPECT_TRUE(description->categories.contains("CICategoryTransition"));
        EXPECT_TRUE(description->categories.contains("CICategoryBuiltIn"));
        EXPECT_EQ(description->input("inputTime")->type, "CIAttributeTypeTime");
    }
    // Looks up a default without null checks, so it relies on the loop above having found these
    // filters and keys first.
    const auto number = [](const char* filter, const char* key) {
        return ci::Filter::attributesForFilterName(filter)->input(key)->defaultValue.toNumber();
    };
    EXPECT_EQ(number("CICopyMachineTransition", "inputWidth"), 200);
    EXPECT_EQ(number("CICopyMachineTransition", "inputOpacity"), 1.3);
    EXPECT_EQ(number("CIFlashTransition", "inputFadeThreshold"), 0.85);
    EXPECT_EQ(number("CIModTransition", "inputCompression"), 300);
    EXPECT_EQ(number("CISwipeTransition", "inputWidth"), 300);
    EXPECT_EQ(number("CIPageCurlTransition", "inputRadius"), 100);
    EXPECT_EQ(number("CIRippleTransition", "inputScale"), 50);
    EXPECT_EQ(number("CIBarsSwipeTransition", "inputBarOffset"), 10);
    EXPECT_EQ(number("CIDisintegrateWithMaskTransition", "inputShadowDensity"), 0.65);
    // Compares the complete category in alphabetical order, the dissolve included, so adding or
    // renaming a transition means changing this list.
    EXPECT_EQ(ci::Filter::filterNamesInCategory("CICategoryTransition"),
              (QStringList{"CIBarsSwipeTransition", "CICopyMachineTransition", "CIDisintegrateWithMaskTransition",
                           "CIDissolveTransition", "CIFlashTransition", "CIModTransition", "CIPageCurlTransition",
                           "CIRippleTransition", "CISwipeTransition"}));
}

} // namespace

}  // namespace TransitionFiltersTest
