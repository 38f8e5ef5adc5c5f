// The stroke filter by name: widths, the three stroke types on a hard-edged
// square, soft edges, the cache against strokes from scratch, edge opacity
// and the domains of its outputs.

#include "paint/ZVPaintFilters.h"
#include "paint/ZVStrokeFilter.h"

#include "../ci/EngineTestSupport.h"
#include "ci/ImageAccumulator.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ZVStrokeFilterTest {

using citest::Pixel;

namespace {

// The square leaves 7 empty pixels on each side, so an outside stroke wider than that must show
// beyond the image's own bounds.
constexpr int kSide = 24;
constexpr int kSquareStart = 7; // the square covers 7 ... 16
constexpr int kSquareEnd = 17;

ci::Image hardSquare()
{
    // Colour and coverage are zero outside the square. Its own colour differs from the stroke's
    // red, so the two can be told apart.
    return citest::makeImage(kSide, kSide, [](int x, int y) {
        const bool in = x >= kSquareStart && x < kSquareEnd && y >= kSquareStart && y < kSquareEnd;
        return in ? Pixel{0.2f, 0.4f, 0.6f, 1} : Pixel{0, 0, 0, 0};
    });
}

// An anti-aliased disc: edge pixels of partial coverage.
ci::Image softDisc()
{
    return citest::makeImage(kSide, kSide, [](int x, int y) {
        // Distance is measured from pixel centres, and coverage falls from 1 to 0 over one pixel:
        // at distance 5 it is 1, at 6 it is 0.3. The centre is off the grid, which gives the edge
        // pixels many different coverages.
        const float d = std::hypot(x + 0.5f - 12.2f, y + 0.5f - 11.7f);
        return Pixel{0, 0, 0, std::clamp(6.3f - d, 0.0f, 1.0f)};
    });
}

std::shared_ptr<ci::Filter> stroke(const ci::Image& shape, double width, int type)
{
    // Called for each filter made, so registering must tolerate being repeated.
    registerPaintFilters();
    auto filter = ci::Filter::filterWithName("ZVStrokeFilter");
    EXPECT_NE(filter, nullptr);
    // setValue takes the value first and the key second. Cache, pass count and stroke opacity are
    // left unset here; tests that need them set them on the returned filter before asking for an
    // output.
    filter->setValue(shape, "inputImage");
    filter->setValue(width, "inputWidth");
    filter->setValue(type, "inputStrokeType");
    filter->setValue(ci::Color(1, 0, 0), "inputColor");
    return filter;
}

// Renders over `bounds`; pixel (x, y) of Core Image space at atCI(x - bounds.x, y - bounds.y).
citest::FloatBitmap render(const ci::Image& image, const ci::Rect& bounds)
{
    return citest::renderFloats(image, bounds);
}

float alphaAt(const citest::FloatBitmap& b, const ci::Rect& bounds, int x, int y)
{
    // The bitmap starts at the corner of the rendered bounds, so the origin is subtracted: with
    // bounds starting at -4, column 7 is found at 11. Component 3 is alpha.
    return b.atCI(x - int(bounds.origin.x), y - int(bounds.origin.y))[3];
}

ci::Rect grownSide(int by)
{
    // Growing by 2 gives an origin of -2 and a side of 28, so the image stays in the middle.
    return ci::Rect(-by, -by, kSide + 2 * by, kSide + 2 * by);
}

// The cache of `passes` passes, kept as a caller keeps it: in a float accumulator.
ci::Image keptCache(const ci::Image& shape, int passes)
{
    // The cache output makes as many passes as the width says, even for a centre stroke, whose
    // picture needs about half of them. So the width can stand for the number of passes.
    auto filter = stroke(shape, passes, ZVStrokeFilter::Centre);
    const ci::Image cache = filter->valueForKey("outputUpdatedCache").toImage();
    // Float pixels keep partial coverage unrounded, which the comparisons within 1e-5 and the
    // exact one rely on.
    auto accumulator = std::make_shared<ci::ImageAccumulator>(cache.extent(), ci::PixelFormat::RGBAf);
    accumulator->setImage(cache);
    return accumulator->image();
}

} // namespace

TEST(ZVStrokeFilter, RegisteredByNameWithItsKeys)
{
    registerPaintFilters();
    const ci::FilterDescription* d = ci::Filter::attributesForFilterName("ZVStrokeFilter");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->displayName, "ZVStrokeFilter");
    EXPECT_TRUE(d->categories.contains("CICategoryStillImage"));
    auto filter = ci::Filter::filterWithName("ZVStrokeFilter");
    ASSERT_NE(filter, nullptr);
    // Each request makes a new filter, so values set on one don't appear in another.
    EXPECT_NE(filter, ci::Filter::filterWithName("ZVStrokeFilter"));
    for (const char* key : {"inputImage", "inputWidth", "inputStrokeType", "inputColor", "inputCache",
                            "inputCachedIterationsCount", "inputStrokeOpacity"})
        EXPECT_TRUE(filter->inputKeys().contains(key)) << key;
    // The outputs are compared as a whole list, order included, while the inputs above need only
    // be present.
    EXPECT_EQ(filter->outputKeys(),
              (QStringList{"outputImage", "outputUpdatedCache", "outputAdjustedLayerImage"}));
    EXPECT_TRUE(filter->valueForKey("outputImage").isNull()); // no shape yet
}

TEST(ZVStrokeFilter, WidthIsClampedToOneToAHundred)
{
    const ci::Image square = hardSquare();
    const ci::Rect bounds = grownSide(2);
    const citest::FloatBitmap one = render(stroke(square, 1, 2)->outputImage(), bounds);
    for (double width : {0.0, -3.0})
        EXPECT_EQ(render(stroke(square, width, 2)->outputImage(), bounds).pixels, one.pixels) << width;
    // A width of 150 is held at 100, and this stroke type grows the extent by the width on all
    // sides.
    EXPECT_EQ(stroke(square, 150, 2)->outputImage().extent(), grownSide(100));
    // One row through the square is enough and far cheaper than the whole area. It runs from -101
    // to 124, one pixel past the extent at both ends.
    const ci::Rect row(-101, 12, kSide + 202, 1);
    EXPECT_EQ(render(stroke(square, 150, 2)->outputImage(), row).pixels,
              render(stroke(square, 100, 2)->outputImage(), row).pixels);
}

TEST(ZVStrokeFilter, OutsideStrokeOfASquare)
{
    for (int w : {1, 2, 3, 6}) {
        // The bounds reach one pixel beyond the stroke, so that the first empty pixel can be
        // checked too.
        const ci::Rect bounds = grownSide(w + 1);
        const ci::Image out = stroke(hardSquare(), w, ZVStrokeFilter::Outside)->outputImage();
        EXPECT_EQ(out.extent(), grownSide(w));
        const citest::FloatBitmap b = render(out, bounds);
        // Along the sides: W pixels at 1, then 0; the square itself 0.
        for (int k = 1; k <= w + 1; ++k) {
            // For W = 2 the left side has columns 6 and 5 at 1 and column 4 at 0; on the right 17
            // and 18 are at 1 and 19 is at 0.
            const float expected = k <= w ? 1.0f : 0.0f;
            EXPECT_EQ(alphaAt(b, bounds, kSquareStart - k, 12), expected) << "W " << w << " left " << k;
            EXPECT_EQ(alphaAt(b, bounds, kSquareEnd - 1 + k, 12), expected) << "W " << w << " right " << k;
            EXPECT_EQ(alphaAt(b, bounds, 12, kSquareStart - k), expected) << "W " << w << " below " << k;
            EXPECT_EQ(alphaAt(b, bounds, 12, kSquareEnd - 1 + k), expected) << "W " << w << " above " << k;
        }
        for (int y = kSquareStart; y < kSquareEnd; ++y)
            for (int x = kSquareStart; x < kSquareEnd; ++x)
                EXPECT_EQ(alphaAt(b, bounds, x, y), 0.0f);
        // The bounds start at -(w + 1), so adding w + 1 turns image places into bitmap places.
        // This is pixel (6, 12), just left of the square, where full coverage makes red 1.
        EXPECT_EQ(b.atCI(kSquareStart - 1 + w + 1, 12 + w + 1)[0], 1.0f); // coloured, premultiplied
        // The corners: mirror images, falling off along the diagonal, partly covered.
        bool partial = false;
        float previous = 1;
        for (int k = 1; k <= w + 1; ++k) {
            const float a = alphaAt(b, bounds, kSquareStart - k, kSquareStart - k);
            EXPECT_LE(a, previous) << "W " << w;
            previous = a;
            EXPECT_EQ(a, alphaAt(b, bounds, kSquareEnd - 1 + k, kSquareEnd - 1 + k));
            EXPECT_EQ(a, alphaAt(b, bounds, kSquareStart - k, kSquareEnd - 1 + k));
            for (int j = 1; j <= w + 1; ++j) {
                const float c = alphaAt(b, bounds, kSquareStart - k, kSquareStart - j);
                // Swapping the two distances mirrors the corner about its diagonal, and the
                // coverage must be exactly the same.
                EXPECT_EQ(c, alphaAt(b, bounds, kSquareStart - j, kSquareStart - k));
                partial = partial || (c > 0 && c < 1);
            }
        }
        EXPECT_EQ(alphaAt(b, bounds, kSquareStart - w - 1, kSquareStart - w - 1), 0.0f);
        // A stroke one pixel wide need not have partly covered corner pixels, so they are required
        // from width 2 on.
        if (w >= 2)
            EXPECT_TRUE(partial) << "W " << w;
    }
}

TEST(ZVStrokeFilter, InsideStrokeOfASquare)
{
    const ci::Rect bounds = grownSide(0);
    for (int w : {1, 3}) {
        const ci::Image out = stroke(hardSquare(), w, ZVStrokeFilter::Inside)->outputImage();
        EXPECT_EQ(out.extent(), bounds);
        const citest::FloatBitmap b = render(out, bounds);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const bool inSquare = x >= kSquareStart && x < kSquareEnd && y >= kSquareStart && y < kSquareEnd;
                // The number of pixels to the nearest side, 0 on the outermost ring. Pixel (9, 12)
                // has depth 2 and lies in a stroke of 3; (12, 12) has depth 4 and does not.
                // Outside the square the depth is negative, so the test of inSquare must come
                // first. Taking the minimum means the inner corners are square, not rounded.
                const int depth = std::min({x - kSquareStart, kSquareEnd - 1 - x, y - kSquareStart, kSquareEnd - 1 - y});
                const float expected = inSquare && depth < w ? 1.0f : 0.0f;
                EXPECT_EQ(alphaAt(b, bounds, x, y), expected) << "W " << w << " at " << x << ", " << y;
            }
        }
    }
}

TEST(ZVStrokeFilter, CentreStrokeOfOddWidthIsHalfAPixelThinnerEachSide)
{
    const ci::Image out = stroke(hardSquare(), 3, ZVStrokeFilter::Centre)->outputImage();
    // A width of 3 takes (3 + 1) / 2 = 2 passes, and the extent grows by that whole number
    // although the outermost pixels are only half covered.
    EXPECT_EQ(out.extent(), grownSide(2));
    const ci::Rect bounds = grownSide(2);
    const citest::FloatBitmap b = render(out, bounds);
    // Two passes: outside 1, 1 and inside 1, 1; then half taken off the outer ones.
    const float expected[] = {0, 0.5f, 1, 1, 0.5f, 0};
    // The six pixels are columns 4 to 9, with the square starting at 7. For width 3 their alphas
    // add up to 0.5 + 1 + 1 + 0.5 = 3, and for width 4 below to 4.
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(alphaAt(b, bounds, kSquareStart - 3 + i, 12), expected[i]) << i;
    EXPECT_EQ(alphaAt(b, bounds, 12, 12), 0.0f);
    const citest::FloatBitmap even = render(stroke(hardSquare(), 4, ZVStrokeFilter::Centre)->outputImage(), bounds);
    const float expectedEven[] = {0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(alphaAt(even, bounds, kSquareStart - 3 + i, 12), expectedEven[i]) << i;
}

TEST(ZVStrokeFilter, SoftEdgesGivePartialCoverage)
{
    // A square whose left column has coverage 0.5.
    const ci::Image shape = citest::makeImage(kSide, kSide, [](int x, int y) {
        const bool in = x >= kSquareStart && x < kSquareEnd && y >= kSquareStart && y < kSquareEnd;
        return Pixel{0, 0, 0, in ? (x == kSquareStart ? 0.5f : 1.0f) : 0.0f};
    });
    const int w = 3;
    const ci::Rect bounds = grownSide(w);
    const citest::FloatBitmap b = render(stroke(shape, w, ZVStrokeFilter::Outside)->outputImage(), bounds);
    // The edge acts as if it ran through the middle of column 7, which moves the whole band half a
    // pixel to the right: column 7 has 0.5, column 6 has 1, column 4 has 0.5 and column 3 nothing.
    EXPECT_FLOAT_EQ(alphaAt(b, bounds, kSquareStart, 12), 0.5f);         // 1 - 0.5 on the edge pixel
    EXPECT_EQ(alphaAt(b, bounds, kSquareStart - 1, 12), 1.0f);
    EXPECT_FLOAT_EQ(alphaAt(b, bounds, kSquareStart - w, 12), 0.5f);     // the band's outer edge
    EXPECT_EQ(alphaAt(b, bounds, kSquareStart - w - 1, 12), 0.0f);
    EXPECT_EQ(alphaAt(b, bounds, kSquareEnd + w - 1, 12), 1.0f);         // the hard side: whole
}

TEST(ZVStrokeFilter, StrokeFromTheCacheEqualsStrokeFromScratch)
{
    for (const ci::Image& shape : {hardSquare(), softDisc()}) {
        // The index is the number of passes, so entry 0 stays empty and is not used.
        std::vector<ci::Image> caches(13);
        for (int k = 1; k <= 12; ++k)
            caches[std::size_t(k)] = keptCache(shape, k);
        for (int type : {0, 1, 2}) {
            for (int w = 1; w <= 12; ++w) {
                const ci::Image scratch = stroke(shape, w, type)->outputImage();
                const ci::Rect bounds = scratch.extent();
                const citest::FloatBitmap expected = render(scratch, bounds);
                // Type 1 is the centre stroke, which lies half on each side and so needs (w + 1) /
                // 2 passes: 3 for a width of 5. The other two need one pass for each pixel of
                // width.
                const int needed = type == 1 ? (w + 1) / 2 : w;
                // A cache may hold more passes than the stroke needs and must still give the same
                // picture. For w = 3 the caches of 3 to 12 passes are all tried.
                for (int k = std::max(needed, w); k <= 12; ++k) {
                    auto filter = stroke(shape, w, type);
                    filter->setValue(caches[std::size_t(k)], "inputCache");
                    // The count goes with the cache image and tells the filter how many passes it
                    // holds, so the two must be set together.
                    filter->setValue(k, "inputCachedIterationsCount");
                    const ci::Image fromCache = filter->outputImage();
                    EXPECT_EQ(fromCache.extent(), bounds);
                    EXPECT_LE(citest::largestDifference(render(fromCache, bounds), expected), 1e-5f)
                        << "type " << type << " W " << w << " K " << k;
                }
            }
        }
    }
}

TEST(ZVStrokeFilter, CacheContinuedEqualsCacheFromScratch)
{
    const ci::Image shape = softDisc();
    auto continued = stroke(shape, 9, ZVStrokeFilter::Centre);
    continued->setValue(keptCache(shape, 4), "inputCache");
    // Four passes are there and the width asks for nine, so the filter has to add five to the
    // given cache.
    continued->setValue(4, "inputCachedIterationsCount");
    const ci::Image longer = continued->valueForKey("outputUpdatedCache").toImage();
    // The cache covers the area of the widest stroke, 100 pixels on each side, whatever its
    // passes, so it can be continued without growing.
    EXPECT_EQ(longer.extent(), grownSide(100));
    const ci::Rect bounds = grownSide(12);
    // A largest difference of 0 asks for exact equality: continuing a cache must lose nothing
    // against making it in one go.
    EXPECT_LE(citest::largestDifference(render(longer, bounds), render(keptCache(shape, 9), bounds)), 0.0f);
    // A smaller width leaves the cache as it was.
    auto shorter = stroke(shape, 2, ZVStrokeFilter::Centre);
    shorter->setValue(longer, "inputCache");
    shorter->setValue(9, "inputCachedIterationsCount");
    EXPECT_EQ(shorter->valueForKey("outputUpdatedCache").toImage(), longer);
}

TEST(ZVStrokeFilter, ACacheTooShortIsAProgrammingError)
{
    QString message;
    // The handler takes the place of the default one and records the text, so the test can go on
    // after the assertion and look at the result.
    const auto previous = platform::setAssertionHandler([&](const char*, int, const QString& m) { message = m; });
    for (int type : {0, 2}) {
        // Cleared for each type, so that the first type's message can't pass for the second's.
        message.clear();
        auto filter = stroke(hardSquare(), 5, type);
        filter->setValue(keptCache(hardSquare(), 4), "inputCache");
        filter->setValue(4, "inputCachedIterationsCount");
        EXPECT_TRUE(filter->outputImage().isNull());
        EXPECT_EQ(message, "Cache updated with necessary stroke iterations must be already prepared and provided to "
                           "filter object at this point.");
    }
    message.clear();
    // Seven pixels take (7 + 1) / 2 = 4 passes, just what the cache holds, so the same cache that
    // is too short for the others is enough here.
    auto centre = stroke(hardSquare(), 7, ZVStrokeFilter::Centre); // needs 4 passes
    centre->setValue(keptCache(hardSquare(), 4), "inputCache");
    centre->setValue(4, "inputCachedIterationsCount");
    EXPECT_FALSE(centre->outputImage().isNull());
    EXPECT_TRUE(message.isEmpty());
    // The handler refers to the local message, so the previous one must be back before the test
    // returns. The checks above are EXPECTs, which don't leave the function early.
    platform::setAssertionHandler(previous);
}

TEST(ZVStrokeFilter, EdgeOpacityAtStrokeOpacityOneAndZero)
{
    const ci::Image shape = softDisc();
    const ci::Rect bounds = grownSide(0);
    const citest::FloatBitmap input = render(shape, bounds);
    auto adjusted = [&](int type, double opacity) {
        auto filter = stroke(shape, 3, type);
        filter->setValue(opacity, "inputStrokeOpacity");
        const ci::Image out = filter->valueForKey("outputAdjustedLayerImage").toImage();
        EXPECT_EQ(out.extent(), bounds);
        return render(out, bounds);
    };
    // At full stroke opacity an outside stroke raises partly covered edge pixels to 1, while an
    // inside stroke lowers them to 0. A pixel of coverage 0.3 becomes 1 in the first and 0 in the
    // second; empty and full pixels keep their values.
    const citest::FloatBitmap raised = adjusted(ZVStrokeFilter::Outside, 1);
    const citest::FloatBitmap lowered = adjusted(ZVStrokeFilter::Inside, 1);
    int partial = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float a = input.atCI(x, y)[3];
            partial += a > 0 && a < 1;
            EXPECT_FLOAT_EQ(raised.atCI(x, y)[3], a > 0 ? 1.0f : 0.0f);
            EXPECT_FLOAT_EQ(lowered.atCI(x, y)[3], a < 1 ? 0.0f : 1.0f);
        }
    }
    // Without enough partly covered pixels the checks above would say little, as the others don't
    // change.
    EXPECT_GT(partial, 8);
    for (int type : {0, 1, 2})
        EXPECT_EQ(adjusted(type, 0).pixels, input.pixels) << type;
    // A centre stroke leaves the layer as it is even at full opacity.
    EXPECT_EQ(adjusted(ZVStrokeFilter::Centre, 1).pixels, input.pixels);
}

TEST(ZVStrokeFilter, CroppedRendersEqualTheSameRegionOfAFullRender)
{
    const ci::Image shape = softDisc();
    for (int type : {0, 1, 2}) {
        const ci::Image out = stroke(shape, 5, type)->outputImage();
        const ci::Rect full = out.extent();
        const citest::FloatBitmap whole = render(out, full);
        const ci::Rect part(9, 3, 7, 5);
        const citest::FloatBitmap cropped = render(out, part);
        // Each bitmap counts from its own corner, so a place in the part is moved by the part's
        // origin and then by that of the full extent. With the full extent starting at -5, column
        // 0 of the part is column 14 of the whole.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(cropped.atCI(x, y), whole.atCI(x + 9 - int(full.origin.x), y + 3 - int(full.origin.y)))
                    << "type " << type;
    }
}

TEST(ZVStrokeFilter, ShapesTouchingTheEdgeAgreeWithTheCache)
{
    // Opaque up to the image's left and bottom edges.
    const ci::Image shape = citest::makeImage(kSide, kSide, [](int x, int y) {
        return Pixel{0, 0, 0, x < 10 && y < 14 ? 1.0f : 0.0f};
    });
    for (int type : {0, 1, 2}) {
        const ci::Image scratch = stroke(shape, 4, type)->outputImage();
        auto filter = stroke(shape, 4, type);
        // Six passes for a width of 4, so the stroke is taken from the middle of a longer cache,
        // at the edges where it leaves the image as well.
        filter->setValue(keptCache(shape, 6), "inputCache");
        filter->setValue(6, "inputCachedIterationsCount");
        const ci::Rect bounds = scratch.extent();
        EXPECT_LE(citest::largestDifference(render(filter->outputImage(), bounds), render(scratch, bounds)), 1e-5f)
            << "type " << type;
    }
}

TEST(ZVStrokeFilter, OtherStrokeTypes)
{
    // Type 5 is none of the three strokes. Without a cache it gives no image; with one, the output
    // is the cache itself and the adjusted layer is the input unchanged.
    auto filter = stroke(hardSquare(), 3, 5);
    EXPECT_TRUE(filter->outputImage().isNull());
    const ci::Image cache = keptCache(hardSquare(), 3);
    filter->setValue(cache, "inputCache");
    filter->setValue(3, "inputCachedIterationsCount");
    EXPECT_EQ(filter->outputImage(), cache);
    EXPECT_EQ(filter->valueForKey("outputAdjustedLayerImage").toImage(), filter->valueForKey("inputImage").toImage());
}

}  // namespace ZVStrokeFilterTest
