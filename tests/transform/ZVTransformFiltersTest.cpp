// The transform filters: registration, the exact cases of the preview and
// the final rendering, direction, the reduced preview, the perspective and
// the inverted selection mask.

#include "../ci/EngineTestSupport.h"

#include "ci/Filter.h"
#include "transform/ZVTransformFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace ZVTransformFiltersTest {

namespace {

using citest::Pixel;

// Registers before each lookup, so that a test can run first or alone. It runs many times in one
// process, so registering again has to be harmless.
ci::Image filtered(const QString& name, const ci::ValueMap& inputs)
{
    registerTransformFilters();
    return ci::Filter::filterWithName(name, inputs)->outputImage();
}

// The layer moved to (px, py), scaled, cut to `crop`, turned clockwise by
// `degrees` and moved to `origin`.
ci::Image transformed(const ci::Image& layer, double xScale, double yScale, double degrees, bool final,
                      const ci::Rect& crop, ci::Point origin = {0, 0}, std::optional<double> ratio = std::nullopt)
{
    // The four numbers of inputParams travel in one vector, in the order x scale, y scale, degrees
    // clockwise and 1 for the final rendering or 0 for the preview. The crop is given in the
    // scaled layer's coordinates, before the turn.
    ci::ValueMap inputs{{"inputImage", layer},
                        {"inputParams", ci::Vector(xScale, yScale, degrees, final ? 1 : 0)},
                        {"inputRoundedCropRect", ci::Vector::fromRect(crop)},
                        {"inputOriginPoint", ci::Vector(origin.x, origin.y)}};
    // Without a ratio the key is left out altogether, so a test can tell a missing input from one
    // that is 0.
    if (ratio)
        inputs["inputDownsampleRatio"] = *ratio;
    return filtered("ZV_CIF_TransformAffine", inputs);
}

// Distinct opaque pixels.
ci::Image distinct(int width, int height)
{
    // Red gives the column and green the row, so a pixel copied from the wrong place can't match.
    // Red and green stay within 1 for sizes up to 32 × 32. Dividing by 32 is exact in floats,
    // which lets copied pixels be compared with no tolerance.
    return citest::makeImage(width, height, [](int x, int y) -> Pixel {
        return {float(x + 1) / 32, float(y + 1) / 32, float((x * 7 + y * 3) % 11) / 11, 1};
    });
}

// Renders exactly the image's own extent, so the bitmap's pixel (0, 0) is the extent's corner. The
// extent must be finite and not empty.
citest::FloatBitmap render(const ci::Image& image) { return citest::renderFloats(image, image.extent()); }

} // namespace

// Looks up each filter's description and then runs it with no inputs at all. As no input has a
// default, nothing fills the gaps, and the output has to be a null image.
TEST(TransformFilters, AreRegisteredWithTheirDisplayNamesAndNoDefaults)
{
    registerTransformFilters();
    const QStringList categories{"CICategoryCompositeOperation", "CICategoryStillImage", "CICategoryInterlaced",
                                 "CICategoryNonSquarePixels"};
    const struct {
        const char* name;
        const char* displayName;
    } filters[] = {
        {"ZV_CF_AffineTransform", "ZV_CF_AffineTransform"},
        {"ZV_CIF_LRotate", "Custom Filter"},
        {"ZV_CIF_TransformAffine", "Custom ZV_CIF_TransformAffine Filter"},
        {"ZV_CIF_TransformPerspective", "Custom ZV_CIF_TransformPerspective Filter"},
        {"ZV_CIF_ApplyInvertedSelectionMask", "Custom ZV_CIF_ApplyInvertedSelectionMask Filter"},
    };
    for (const auto& f : filters) {
        const ci::FilterDescription* d = ci::Filter::attributesForFilterName(QString::fromLatin1(f.name));
        ASSERT_NE(d, nullptr) << f.name;
        EXPECT_EQ(d->displayName, QString::fromLatin1(f.displayName));
        QStringList expected = categories;
        // This filter alone carries a fifth category, and the comparison of the lists takes
        // account of its place, second.
        if (QString::fromLatin1(f.name) == "ZV_CF_AffineTransform")
            expected.insert(1, "CICategoryVideo");
        EXPECT_EQ(d->categories, expected) << f.name;
        for (const ci::InputDescription& input : d->inputs)
            EXPECT_EQ(input.defaultValue.kind(), ci::Value::Kind::None) << f.name;
        EXPECT_TRUE(filtered(QString::fromLatin1(f.name), {}).isNull()) << f.name;
    }
}

// Follows each source pixel to its expected place through the two functions of a case. The first
// case sends (x, y) to column y and row 5 - x, so pixel (0, 0) lands at column 0, row 5, the top
// row of the result. With the extent starting at y -6, that is the output pixel (0, -1), just
// below the corner it turned about.
TEST(TransformAffine, QuarterTurnsFlipsAndTinyAnglesAreExact)
{
    // A 6 × 4 layer at (10, 20); the cut is the whole scaled layer.
    const ci::Image layer = distinct(6, 4).imageByApplyingTransform(ci::AffineTransform::translation(10, 20));
    const citest::FloatBitmap source = citest::renderFloats(distinct(6, 4), ci::Rect(0, 0, 6, 4));
    const struct {
        const char* what;
        double xScale, degrees;
        bool final;
        ci::Rect crop;
        // Where source pixel (x, y) lands, as a pixel of the output's own bounds.
        int (*column)(int x, int y);
        int (*row)(int x, int y);
        ci::Rect extent;
    } cases[] = {
        {"final 90", 1, 90, true, {0, 0, 6, 4}, [](int, int y) { return y; }, [](int x, int) { return 5 - x; }, {0, -6, 4, 6}},
        {"final −90", 1, -90, true, {0, 0, 6, 4}, [](int, int y) { return 3 - y; }, [](int x, int) { return x; }, {-4, 0, 4, 6}},
        {"final 180", 1, 180, true, {0, 0, 6, 4}, [](int x, int) { return 5 - x; }, [](int, int y) { return 3 - y; }, {-6, -4, 6, 4}},
        {"final 270", 1, 270, true, {0, 0, 6, 4}, [](int, int y) { return 3 - y; }, [](int x, int) { return x; }, {-4, 0, 4, 6}},
        {"preview 0.00005°", 1, 0.00005, false, {0, 0, 6, 4}, [](int x, int) { return x; }, [](int, int y) { return y; }, {0, 0, 6, 4}},
        {"final 0.00005°", 1, 0.00005, true, {0, 0, 6, 4}, [](int x, int) { return x; }, [](int, int y) { return y; }, {0, 0, 6, 4}},
        // x scale −1: the image lies left of the origin; the negative crop takes exactly it.
        {"preview flip", -1, 0, false, {-6, 0, 6, 4}, [](int x, int) { return 5 - x; }, [](int, int y) { return y; }, {0, 0, 6, 4}},
        {"final flip", -1, 0, true, {-6, 0, 6, 4}, [](int x, int) { return 5 - x; }, [](int, int y) { return y; }, {0, 0, 6, 4}},
    };
    for (const auto& c : cases) {
        const ci::Image out = transformed(layer, c.xScale, 1, c.degrees, c.final, c.crop);
        // An exact extent matters as much as the pixels: a turn by sine and cosine that leaves a
        // tiny remainder would round out to an extra row or column. That is also why an angle of
        // 0.00005° must still give 6 × 4.
        EXPECT_EQ(out.extent(), c.extent) << c.what;
        // Quarter turns and skipped rotations copy pixels; the Lanczos mirror's
        // taps between pixels leave only rounding noise.
        const bool copies = c.xScale == 1;
        // Rendered over the expected extent, so that the columns and rows of the cases count from
        // its lower left corner.
        const citest::FloatBitmap r = citest::renderFloats(out, c.extent);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(r.atCI(c.column(x, y), c.row(x, y))[std::size_t(k)], source.atCI(x, y)[std::size_t(k)],
                                copies ? 0.0f : 1e-6f)
                        << c.what << " at " << x << ", " << y;
    }
}

// Each case spoils one of the three numbers, with a zero scale, an infinite scale or a NaN.
// Preview and final rendering must both answer with the null rectangle instead of passing such a
// value on to the geometry.
TEST(TransformAffine, ZeroOrNonFiniteParametersGiveTheEmptyImage)
{
    const ci::Image layer = distinct(6, 4);
    const double nan = std::nan("");
    const struct {
        double x, y, degrees;
    } cases[] = {{0, 1, 0}, {1, 0, 10}, {nan, 1, 0}, {1, INFINITY, 0}, {1, 1, nan}};
    for (const bool final : {false, true})
        for (const auto& c : cases)
            EXPECT_TRUE(ci::isNullRect(transformed(layer, c.x, c.y, c.degrees, final, {0, 0, 6, 4}).extent()))
                << c.x << " " << c.y << " " << c.degrees << (final ? " final" : " preview");
}

// Finds where a small dot ends up by taking the centre of its alpha, which works even though
// resampling blurs it. The order tested is scale, turn about the cut's corner, then move to the
// origin point.
TEST(TransformAffine, TurnsClockwiseAboutTheCutsCornerAndLandsOnTheOrigin)
{
    // A bright pixel of a 40 × 40 layer, scaled by 0.8 and turned 30° clockwise, moved to (100, 50).
    const ci::Image dot = citest::makeImage(40, 40, [](int x, int y) -> Pixel {
        // Columns 29 to 31 and rows 9 to 11, so the dot's centre is at (30.5, 10.5), far enough
        // from the corner for a wrong turning direction to show.
        return x >= 29 && x <= 31 && y >= 9 && y <= 11 ? Pixel{1, 1, 1, 1} : Pixel{0, 0, 0, 0};
    });
    for (const bool final : {false, true}) {
        // The cut is the whole scaled layer: 40 * 0.8 = 32 each way.
        const ci::Image out = transformed(dot, 0.8, 0.8, 30, final, {0, 0, 32, 32}, {100, 50});
        const ci::Rect bounds(60, 0, 100, 100);
        const citest::FloatBitmap r = citest::renderFloats(out, bounds);
        double sx = 0, sy = 0, total = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                // Lanczos sampling can leave slightly negative alpha round a bright dot. Cut off
                // at 0, it can't pull the centre to one side.
                const float a = std::max(r.atCI(x, y)[3], 0.0f);
                // Pixel columns count from the bounds' left edge at 60, so that is added back, and
                // 0.5 gives the pixel's centre. The bounds begin at y 0, so rows need no shift.
                sx += a * (x + 60 + 0.5), sy += a * (y + 0.5), total += a;
            }
        // Clockwise is a negative angle because y points up. The scaled centre (24.4, 8.4) turns
        // to about (25.33, -4.93), which puts the dot near (125.33, 45.07) after the move to (100,
        // 50).
        const double a = -30 * std::numbers::pi / 180, px = 30.5 * 0.8, py = 10.5 * 0.8;
        EXPECT_NEAR(sx / total, 100 + px * std::cos(a) - py * std::sin(a), 0.5) << final;
        EXPECT_NEAR(sy / total, 50 + px * std::sin(a) + py * std::cos(a), 0.5) << final;
    }
}

// Lanczos overshoots beside a hard edge and can give values below 0 or above 1. With premultiplied
// pixels the final rendering has to hold alpha within 0 to 1 and each colour within 0 to alpha, so
// this checks every pixel, including those round the edge.
TEST(TransformAffine, TheFinalRenderingHoldsNoColourAboveItsAlpha)
{
    // A hard red edge beside transparency, scaled up with Lanczos and turned.
    const ci::Image edge = citest::makeImage(20, 20, [](int x, int) -> Pixel {
        return x < 10 ? Pixel{1, 0, 0, 1} : Pixel{0, 0, 0, 0};
    });
    // The cut is again the whole scaled layer: 20 * 1.7 = 34 and 20 * 1.3 = 26. The rendered
    // bounds reach beyond the turned result on all sides, so its edges are checked too.
    const ci::Image out = transformed(edge, 1.7, 1.3, 17, true, {0, 0, 34, 26});
    const citest::FloatBitmap r = citest::renderFloats(out, ci::Rect(-10, -20, 60, 60));
    for (std::size_t i = 0; i < r.pixels.size(); i += 4) {
        ASSERT_GE(r.pixels[i + 3], 0.0f);
        ASSERT_LE(r.pixels[i + 3], 1.0f);
        for (int c = 0; c < 3; ++c) {
            ASSERT_GE(r.pixels[i + std::size_t(c)], 0.0f);
            ASSERT_LE(r.pixels[i + std::size_t(c)], r.pixels[i + 3]);
        }
    }
}

TEST(TransformAffine, PreviewsBelowFullZoomAtTheReducedSize)
{
    // One-pixel stripes average out at half size; full zoom keeps them.
    const ci::Image stripes = citest::makeImage(32, 32, [](int x, int) -> Pixel {
        return x % 2 ? Pixel{1, 1, 1, 1} : Pixel{0, 0, 0, 1};
    });
    // Only the middle is compared, 8 pixels in from each side, so edge blending plays no part.
    const ci::Rect crop(0, 0, 32, 32), middle(8, 8, 16, 16);
    const auto preview = [&](std::optional<double> ratio) {
        return citest::renderFloats(transformed(stripes, 1, 1, 0, false, crop, {0, 0}, ratio), middle);
    };
    const citest::FloatBitmap full = preview(1.0);
    EXPECT_EQ(citest::largestDifference(full, citest::renderFloats(stripes, middle)), 0.0f);
    for (const std::optional<double> same : {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(2.0)})
        EXPECT_EQ(citest::largestDifference(preview(same), full), 0.0f);
    const citest::FloatBitmap half = preview(0.5);
    // Full-size stripes are 0 or 1 and miss 0.5 by a half, well over the tolerance of 0.26.
    // Passing therefore needs real averaging.
    for (int x = 0; x < 16; ++x)
        EXPECT_NEAR(half.at(x, 5)[0], 0.5f, 0.26f) << x;
    // Makes sure that the reduced path was taken: had the ratio been ignored, the difference would
    // be 0.
    EXPECT_GT(citest::largestDifference(half, full), 0.2f);
}

// Guards against a jump when the preview gives way to the final rendering. The two are sampled
// differently, so pixels are compared only where the final result is plainly inside or plainly
// outside.
TEST(TransformAffine, ATurnedPreviewLandsWhereTheFinalRenderingDoes)
{
    // A smooth 40 × 30 layer at (7, 5), scaled by 0.8 × 1.1 (or mirrored) and
    // turned 30° about the cut's corner, moved to (60, 20): inside the result
    // the bilinear preview, at full and at half size, is within a little of
    // the final rendering; near the edges only coverage differs.
    const ci::Image layer = citest::makeImage(40, 30, [](int x, int y) -> Pixel {
        return {float(x) / 40, float(y) / 30, 0.5f, 1};
    }).imageByApplyingTransform(ci::AffineTransform::translation(7, 5));
    const ci::Rect bounds(20, -30, 90, 90);
    for (const double xScale : {0.8, -0.8}) {
        // 40 * 0.8 = 32 and 30 * 1.1 = 33. Mirrored, the layer lies at x -32 to 0, so the cut has
        // to begin at -32 or it would miss the layer.
        const ci::Rect crop(std::min(40 * xScale, 0.0), 0, 32, 33);
        const citest::FloatBitmap final =
            citest::renderFloats(transformed(layer, xScale, 1.1, 30, true, crop, {60, 20}), bounds);
        for (const double ratio : {1.0, 0.5}) {
            const ci::Image preview = transformed(layer, xScale, 1.1, 30, false, crop, {60, 20}, ratio);
            const citest::FloatBitmap r = citest::renderFloats(preview, bounds);
            int inside = 0;
            // Starts at 2 and stops 2 short of 90, so the 5 × 5 neighbourhood never leaves the
            // bitmap.
            for (int y = 2; y + 2 < 90; ++y)
                for (int x = 2; x + 2 < 90; ++x) {
                    // Well inside the final result, and well outside it.
                    bool opaque = true, clear = true;
                    // All 25 pixels round the point must agree before it counts as inside or
                    // outside. Mixed neighbourhoods lie on an edge, where different sampling gives
                    // different coverage, and are passed over.
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            const float a = final.atCI(x + dx, y + dy)[3];
                            opaque = opaque && a > 0.999f;
                            clear = clear && a < 0.001f;
                        }
                    if (clear)
                        ASSERT_LT(r.atCI(x, y)[3], 0.001f) << xScale << " " << ratio << " at " << x << ", " << y;
                    if (!opaque)
                        continue;
                    ++inside;
                    // Half size may stray further than full size, 0.03 against 0.01, since its
                    // pixels are enlarged again.
                    for (std::size_t k = 0; k < 4; ++k)
                        ASSERT_NEAR(r.atCI(x, y)[k], final.atCI(x, y)[k], ratio == 1 ? 0.01f : 0.03f)
                            << xScale << " " << ratio << " at " << x << ", " << y;
                }
            // Without this the test would pass even if no pixel counted as inside. The turned cut
            // covers 32 * 33 = 1056 pixels, so over 300 remain after the edges are left out.
            EXPECT_GT(inside, 300) << xScale << " " << ratio;
        }
    }
}

// The same rule for the ratio as in the affine preview, with the tag as a second switch: under tag
// 0 a ratio of 0.5 reduces the image, under tag 1 it has no effect.
TEST(TransformPerspective, PreviewsBelowFullZoomAtTheReducedSizeAndRendersTheFinalImageWhole)
{
    // One-pixel stripes mapped onto a keystone: at half size they average out.
    const ci::Image stripes = citest::makeImage(32, 32, [](int x, int) -> Pixel {
        return x % 2 ? Pixel{1, 1, 1, 1} : Pixel{0, 0, 0, 1};
    });
    const auto mapped = [&](std::optional<double> ratio, double tag) {
        // A mild keystone: the bottom edge stays 32 wide and the top runs from 2 to 30. The
        // stripes stay about one pixel wide, so a full-size rendering keeps their contrast.
        ci::ValueMap inputs{{"inputImage", stripes},
                            {"inputBottomLeft", ci::Vector(0, 0)},
                            {"inputBottomRight", ci::Vector(32, 0)},
                            {"inputTopRight", ci::Vector(30, 32)},
                            {"inputTopLeft", ci::Vector(2, 32)},
                            {"inputPreviewTag", tag}};
        if (ratio)
            inputs["inputDownsampleRatio"] = *ratio;
        return filtered("ZV_CIF_TransformPerspective", inputs);
    };
    const ci::Rect middle(8, 8, 16, 16);
    const citest::FloatBitmap whole = citest::renderFloats(mapped(std::nullopt, 0), middle);
    for (const std::optional<double> same : {std::optional<double>(1.0), std::optional<double>(0.0), std::optional<double>(2.0)})
        EXPECT_EQ(citest::largestDifference(citest::renderFloats(mapped(same, 0), middle), whole), 0.0f);
    EXPECT_EQ(citest::largestDifference(citest::renderFloats(mapped(0.5, 1), middle), whole), 0.0f)
        << "the final rendering ignores the ratio";

    const ci::Image half = mapped(0.5, 0);
    // The reduced preview must be brought back to full size, not left 16 wide. One pixel of slack
    // allows for rounding at the smaller size.
    EXPECT_NEAR(half.extent().size.width, 32, 1);
    EXPECT_NEAR(half.extent().size.height, 32, 1);
    const citest::FloatBitmap reduced = citest::renderFloats(half, middle);
    for (int x = 0; x < 16; ++x)
        EXPECT_NEAR(reduced.at(x, 8)[0], 0.5f, 0.26f) << x;
    // Confirms that tag 0 with 0.5 really takes another path than the whole rendering.
    EXPECT_GT(citest::largestDifference(reduced, whole), 0.2f);
}

// The corners are those of the layer itself: 5 + 12 = 17 on the right and 7 + 9 = 16 at the top.
// The map is then the identity and must keep both extent and place. Pixels may differ by rounding,
// since they still go through the projective sampling.
TEST(TransformPerspective, TheImagesOwnCornersGiveItBackInPlace)
{
    const ci::Image layer = distinct(12, 9).imageByApplyingTransform(ci::AffineTransform::translation(5, 7));
    const ci::Image out = filtered("ZV_CIF_TransformPerspective", {{"inputImage", layer},
                                                                   {"inputBottomLeft", ci::Vector(5, 7)},
                                                                   {"inputBottomRight", ci::Vector(17, 7)},
                                                                   {"inputTopRight", ci::Vector(17, 16)},
                                                                   {"inputTopLeft", ci::Vector(5, 16)},
                                                                   {"inputPreviewTag", 1.0}});
    EXPECT_EQ(out.extent(), layer.extent());
    EXPECT_LT(citest::largestDifference(render(out), render(layer)), 1e-5);
}

// Tells a projective map from a simple stretch by finding where the source's centre goes. Corners
// that allow no map must give the null rectangle.
TEST(PerspectiveTransform, MapsTheExtentProjectivelyAndRefusesDegenerateCorners)
{
    registerTransformFilters();
    // Red and green are the source point's coordinates / 20, which bilinear sampling keeps.
    const ci::Image image = citest::makeImage(20, 20, [](int x, int y) -> Pixel {
        // The added 0.5 makes the colour stand for the pixel's centre, so multiplying a sampled
        // colour by 20 gives back the source point.
        return {(float(x) + 0.5f) / 20, (float(y) + 0.5f) / 20, 0, 1};
    });
    const auto keystone = [&](ci::Vector tl, ci::Vector tr, ci::Vector br, ci::Vector bl) {
        return ci::Filter::filterWithName("CIPerspectiveTransform", {{"inputImage", image},
                                                                     {"inputTopLeft", tl},
                                                                     {"inputTopRight", tr},
                                                                     {"inputBottomRight", br},
                                                                     {"inputBottomLeft", bl}})
            ->outputImage();
    };
    // The top edge narrowed about the middle.
    const ci::Image out = keystone({5, 20}, {15, 20}, {20, 0}, {0, 0});
    EXPECT_EQ(out.extent(), ci::Rect(0, 0, 20, 20));
    const citest::FloatBitmap r = render(out);
    // The top edge now runs from x 5 to 15. The pixel at x 0 in the top row lies outside the
    // keystone and is empty, while x 10 is fully covered.
    EXPECT_EQ(r.atCI(0, 19)[3], 0.0f);
    EXPECT_EQ(r.atCI(10, 19)[3], 1.0f);
    // The source's centre lands where the keystone's diagonals cross, (10, 40 / 3).
    double bestDistance = 1e9, bestX = 0, bestY = 0;
    // Looks for the output pixel whose colour reads nearest to source point (10, 10). Only fully
    // opaque ones count, because partly covered edge pixels have darkened colours that would read
    // as a wrong point.
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 19; ++x) {
            const Pixel p = r.atCI(x, y);
            const double d = std::hypot(20 * p[0] - 10, 20 * p[1] - 10);
            if (p[3] == 1 && d < bestDistance)
                bestDistance = d, bestX = x + 0.5, bestY = y + 0.5;
        }
    EXPECT_NEAR(bestX, 10, 0.75);
    // The diagonal from (0, 0) to (15, 20) reaches x 10 at y 10 * 20 / 15 = 13.33. A map without
    // perspective would leave the centre at half height, y 10.
    EXPECT_NEAR(bestY, 40.0 / 3, 0.75);
    // Three corners on one line, or a corner that is not finite: no map.
    EXPECT_TRUE(ci::isNullRect(keystone({0, 20}, {10, 10}, {20, 0}, {0, 0}).extent()));
    EXPECT_TRUE(ci::isNullRect(keystone({0, 20}, {20, 20}, {20, NAN}, {0, 0}).extent()));
}

// Each pixel is multiplied by 1 minus the mask, all four premultiplied channels alike. Mask values
// 1, 0.5 and none leave nothing, half and the whole pixel; the second gives 0.4 * 0.5 = 0.2 in red
// and 0.8 * 0.5 = 0.4 in alpha.
TEST(ApplyInvertedSelectionMask, RemovesTheSelectedPart)
{
    const ci::Image image = citest::solidImage(3, 1, {0.4f, 0.6f, 0.2f, 0.8f});
    // One pixel narrower than the image, so that the third pixel has no mask over it. It must
    // count as not selected, and the output keeps the image's extent instead of being cut to the
    // mask's.
    const ci::Image mask = citest::makeImage(2, 1, [](int x, int) -> Pixel {
        return x == 0 ? Pixel{1, 1, 1, 1} : Pixel{0.5f, 0.5f, 0.5f, 0.5f};
    });
    const ci::Image out = filtered("ZV_CIF_ApplyInvertedSelectionMask", {{"inputImage", image}, {"inputMaskImage", mask}});
    EXPECT_EQ(out.extent(), image.extent());
    const citest::FloatBitmap r = render(out);
    EXPECT_EQ(r.at(0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(r.at(1, 0), (Pixel{0.2f, 0.3f, 0.1f, 0.4f}));
    EXPECT_EQ(r.at(2, 0), (Pixel{0.4f, 0.6f, 0.2f, 0.8f})); // outside the mask
}

}  // namespace ZVTransformFiltersTest
