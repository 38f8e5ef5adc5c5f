/*
 * Exercises custom general, colour and warp kernels, checking both the pixels they give and the
 * source regions the engine asks for to make them. Demand starts at the rendered rectangle and
 * travels down through extents, transforms and region callbacks until it reaches a
 * RecordingSource, which notes each region; pixels then flow back up. The notes accumulate across
 * renders, so a test that renders one source again calls reset first. The other tests compare
 * rendered colours with values that can be worked out by hand.
 */
#include "EngineTestSupport.h"

#include "ci/Context.h"
#include "ci/ImageNode.h"
#include "ci/Kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace KernelTest {

using namespace ci;
using citest::Pixel;

namespace {

// An infinite generator that records every region the engine asks of it;
// pixel (x, y) is opaque with red = x / 1000, green = y / 1000.
struct RecordingSource {
    // The mutex and the list are held by shared pointers because the kernel's function keeps its
    // own copies. An image can therefore outlive this struct, and const methods can still change
    // the list.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<PixelRect>> regions = std::make_shared<std::vector<PixelRect>>();

    Image image(const Rect& extent = infiniteRect(), KernelTiles tiles = KernelTiles::Engine) const
    {
        const auto m = mutex;
        const auto r = regions;
        const GeneralKernel kernel("Recording", [m, r](const KernelOutput& out, std::span<const Sampler>) {
            {
                // The lock covers only the append; the pixel loop runs outside it, so regions
                // computed at the same time do not wait for each other.
                std::lock_guard lock(*m);
                r->push_back(out.region);
            }
            for (int y = out.region.y; y < out.region.maxY(); ++y) {
                for (int x = out.region.x; x < out.region.maxX(); ++x) {
                    float* p = out.pixel(x, y);
                    // The value comes from the whole pixel index, not its centre, so the pixel at
                    // x = -19 holds -0.019.
                    p[0] = float(x) / 1000;
                    p[1] = float(y) / 1000;
                    p[2] = 0;
                    p[3] = 1;
                }
            }
        }, {}, tiles);
        return kernel.apply(extent, {}, {});
    }

    // The bounding box of everything asked for.
    PixelRect bounds() const
    {
        std::lock_guard lock(*mutex);
        PixelRect all;
        for (const PixelRect& r : *regions) {
            // The first region replaces the empty start value; merging with that value would drag
            // the origin into the box. Regions {0, 0, 8, 8} and {8, 0, 4, 8} give {0, 0, 12, 8},
            // and an empty list gives an empty box.
            if (all.isEmpty()) {
                all = r;
                continue;
            }
            const int x0 = std::min(all.x, r.x), y0 = std::min(all.y, r.y);
            const int x1 = std::max(all.maxX(), r.maxX()), y1 = std::max(all.maxY(), r.maxY());
            all = {x0, y0, x1 - x0, y1 - y0};
        }
        return all;
    }
    // Overlapping regions count more than once here, unlike in bounds(). A total equal to the
    // covered area, together with the right bounds, shows that no pixel was computed twice.
    long long pixelsAsked() const
    {
        std::lock_guard lock(*mutex);
        long long n = 0;
        for (const PixelRect& r : *regions)
            n += (long long)r.width * r.height;
        return n;
    }
    void reset() const
    {
        std::lock_guard lock(*mutex);
        regions->clear();
    }
};

// A horizontal box average of radius r: reads r pixels either side.
Image horizontalBox(const Image& input, int radius)
{
    // Radius 3 averages 7 pixels. Beyond the input's edge the reads give transparent pixels, so
    // the result fades out there.
    const GeneralKernel kernel("HorizontalBox", [radius](const KernelOutput& out, std::span<const Sampler> in) {
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            for (int x = out.region.x; x < out.region.maxX(); ++x) {
                float sum[4] = {};
                for (int k = -radius; k <= radius; ++k) {
                    float s[4];
                    in[0].read(x + k, y, s);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += s[c];
                }
                for (int c = 0; c < 4; ++c)
                    out.pixel(x, y)[c] = sum[c] / float(2 * radius + 1);
            }
        }
    });
    // The output grows by the radius on both sides, since a pixel that far out still reaches the
    // input. The region callback has to cover the full reach of the loop above: for output x from
    // 97 to 120 it asks for 94 to 123. Changing the loop's reach means changing both.
    return kernel.apply(outsetRect(input.extent(), radius, 0), {Sampler(input)},
                        [radius](int, const Rect& r) { return outsetRect(r, radius, 0); });
}

} // namespace

TEST(CIKernelRegions, ABlurOfACroppedImageReadsOnlyWhatItNeeds)
{
    const RecordingSource source;
    const Image cropped = source.image().imageByCroppingToRect({100, 50, 400, 300});
    const Image blurred = horizontalBox(cropped, 3);
    // The crop spans x from 100 to 500; three more on each side gives 97 to 503, a width of 406.
    EXPECT_EQ(blurred.extent(), Rect(97, 50, 406, 300));

    // A window across the crop's left edge reads the crop only, plus the radius.
    citest::renderFloats(blurred, {90, 60, 30, 20});
    // The window's x range of 90 to 120 is cut to the blur's 97 to 120, widened to 94 to 123 by
    // the callback, then cut by the crop to 100 to 123. That leaves 23 columns.
    EXPECT_EQ(source.bounds(), (PixelRect{100, 60, 23, 20}));

    // A window wholly outside the blur's extent reads nothing.
    source.reset();
    citest::renderFloats(blurred, {0, 0, 50, 50});
    EXPECT_EQ(source.pixelsAsked(), 0);
}

TEST(CIKernelRegions, RegionsFollowTransformsBack)
{
    const RecordingSource source;
    const Image moved = source.image().imageByApplyingTransform(AffineTransform::translation(10, -5));
    citest::renderFloats(moved.imageByCroppingToRect({0, 0, 8, 8}), {0, 0, 8, 8});
    // Moving by (10, -5) means that output (0, 0) shows source (-10, 5), so the region goes back
    // through the inverse.
    EXPECT_EQ(source.bounds(), (PixelRect{-10, 5, 8, 8}));

    source.reset();
    const Image half = source.image().imageByApplyingTransform(AffineTransform::scale(0.5, 0.5));
    citest::renderFloats(half, {0, 0, 10, 10});
    // The source area is twice the size, plus the filter's footprint.
    const PixelRect asked = source.bounds();
    // Ten output pixels at half size need source x from 0 to 20. The exact footprint of the filter
    // is left open, but at most 4 extra columns are accepted.
    EXPECT_LE(asked.x, 0);
    EXPECT_GE(asked.maxX(), 20);
    EXPECT_LE(asked.width, 22 + 2);
}

TEST(CIKernelRegions, InfiniteImagesAreReadOnlyWhereRendered)
{
    const RecordingSource source;
    const citest::FloatBitmap out = citest::renderFloats(source.image(), {-20, 30, 4, 2});
    EXPECT_EQ(source.bounds(), (PixelRect{-20, 30, 4, 2}));
    // Index (1, 0) in this window is the source pixel (-19, 30).
    EXPECT_NEAR(out.atCI(1, 0)[0], -19 / 1000.0, 1e-7);
    EXPECT_NEAR(out.atCI(1, 0)[1], 30 / 1000.0, 1e-7);
}

// Wide tiles keep the engine's pixel count; large ones are twice as wide
// and as tall.
TEST(CIKernelRegions, AKernelAskingForWideOrLargeTilesGetsThemWithTheSamePixels)
{
    struct Case {
        KernelTiles tiles;
        int across;
        int down;
    };
    // The wide height works out to a quarter of tileHeight, which keeps the area; the large tile
    // has four times the area.
    const Case cases[] = {{KernelTiles::Wide, 4 * tileWidth, tileWidth * tileHeight / (4 * tileWidth)},
                          {KernelTiles::Large, 2 * tileWidth, 2 * tileHeight}};
    // The origin is off zero and 2100 × 300 pixels need not divide evenly, so both the tile grid's
    // origin and the cut tiles at the far edges are tested.
    const Rect bounds(-3, 5, 2100, 300);
    const RecordingSource narrow;
    const citest::FloatBitmap expected = citest::renderFloats(narrow.image(), bounds);
    for (const Case& c : cases) {
        const RecordingSource source;
        const citest::FloatBitmap out = citest::renderFloats(source.image(infiniteRect(), c.tiles), bounds);
        // The choice of tile shape must not alter a single value, so the floats are compared
        // exactly.
        EXPECT_EQ(out.pixels, expected.pixels);
        EXPECT_EQ(source.pixelsAsked(), 2100LL * 300);
        std::lock_guard lock(*source.mutex);
        for (const PixelRect& r : *source.regions) {
            // Tiles are laid from the corner of the rendered bounds at (-3, 5), not from zero,
            // hence the + 3 here and the - 5 for y.
            EXPECT_EQ((r.x + 3) % c.across, 0);
            // The right edge is -3 + 2100 = 2097, so the last tile in a row is narrower when the
            // width runs out.
            EXPECT_EQ(r.width, std::min(c.across, 2097 - r.x)) << r.x;
            EXPECT_EQ((r.y - 5) % c.down, 0) << r.y;
            EXPECT_EQ(r.height, std::min(c.down, 305 - r.y)) << r.y;
        }
    }
}

TEST(CIKernelRegions, OnlyALargeFloatRenderIntoTheCallersMemoryIsMarkedUncached)
{
    // Float pixels past the caches' size written where they go, a crop on
    // the way included, may be streamed past the caches; a small render, a
    // byte render and a kernel rendered for another kernel to read may not.
    auto marked = std::make_shared<std::atomic<int>>(0), unmarked = std::make_shared<std::atomic<int>>(0);
    const GeneralKernel kernel("Marks", [marked, unmarked](const KernelOutput& out, std::span<const Sampler>) {
        // The counters are atomic because the kernel may run for several tiles at once.
        ++*(out.outputUncached ? marked : unmarked);
        for (int y = out.region.y; y < out.region.maxY(); ++y)
            std::fill(out.row(y), out.row(y) + std::ptrdiff_t(out.region.width) * 4, 0.5f);
    });
    const Image image = kernel.apply(infiniteRect(), {}, {});
    // With this colour kernel on top, the counted kernel feeds another kernel and no longer writes
    // straight into the caller's memory.
    const ColorKernel halve("Halve", 1, [](const ColorKernelSpan& span) {
        for (int i = 0; i < 4 * span.count; ++i)
            span.output[i] = span.inputs[0][i] * 0.5f;
    });
    // 8.8 MB of float pixels.
    const Rect large(0, 0, 1100, 500);
    struct Case {
        Image image;
        Rect bounds;
        PixelFormat format;
        bool expectMarked;
    };
    // One condition changes at a time from the first case: a crop slightly shorter than the
    // bounds, a small area, a byte format, and a kernel in between. Only the first two may be
    // marked.
    const Case cases[] = {{image, large, PixelFormat::RGBAf, true},
                          {image.imageByCroppingToRect(Rect(0, 0, 1100, 490)), large, PixelFormat::RGBAf, true},
                          {image, Rect(0, 0, 300, 200), PixelFormat::RGBAf, false},
                          {image, large, PixelFormat::RGBA8, false},
                          {halve.apply(large, {image}), large, PixelFormat::RGBAf, false}};
    const Context context;
    for (const Case& c : cases) {
        *marked = *unmarked = 0;
        const int bpp = bytesPerPixel(c.format);
        std::vector<std::byte> out(std::size_t(c.bounds.size.width * c.bounds.size.height) * std::size_t(bpp));
        context.render(c.image, out.data(), std::ptrdiff_t(c.bounds.size.width) * bpp, c.bounds, c.format);
        // Both counters are checked, so a render that marks some tiles and not others fails too.
        EXPECT_EQ(*marked > 0, c.expectMarked) << c.bounds.size.width << " " << bpp;
        EXPECT_EQ(*unmarked > 0, !c.expectMarked) << c.bounds.size.width << " " << bpp;
    }
}

TEST(CIKernelRegions, AnIntermediateIsEvaluatedOncePerRender)
{
    const RecordingSource source;
    // Without the intermediate, the two consumers below would each have the source computed for
    // themselves.
    const Image once = source.image({0, 0, 600, 200}).imageByInsertingIntermediate();
    // Two consumers: a blur whose tiles overlap in what they read, and a shifted copy.
    const Image sum = horizontalBox(once, 2).imageByCompositingOverImage(
        once.imageByApplyingTransform(AffineTransform::translation(1, 0)));
    const citest::FloatBitmap out = citest::renderFloats(sum, {0, 0, 600, 200});
    // Everything both need, each pixel asked for exactly once.
    EXPECT_EQ(source.pixelsAsked(), 600LL * 200);
    // The blur wants x from -2 to 602 and the shifted copy wants -1 to 599; the source's extent
    // limits their union to 0 to 600.
    EXPECT_EQ(source.bounds(), (PixelRect{0, 0, 600, 200}));
    // The opaque blur lies on top, so its average of 298 to 302, over 1000, is seen and not the
    // shifted copy's 0.299.
    EXPECT_NEAR(out.atCI(300, 100)[0], 0.3, 1e-6); // the box average of a linear ramp
    EXPECT_NEAR(out.atCI(300, 100)[3], 1, 1e-6);
}

TEST(CIColorKernels, SpansCarryTheCentresOfTheirPixels)
{
    // The kernel declares that it reads position as well as colour, because its output depends on
    // span.x and span.y. Those are the centre of the span's first pixel, so pixel i of the span is
    // at span.x + i.
    const ColorKernel where("Where", 1, [](const ColorKernelSpan& span) {
        for (int i = 0; i < span.count; ++i) {
            span.output[4 * i + 0] = float(span.x + i);
            span.output[4 * i + 1] = float(span.y);
            span.output[4 * i + 2] = 0;
            span.output[4 * i + 3] = 1;
        }
    }, ColorKernelReads::ColorsAndPosition);
    const Image image = where.apply({-2, 3, 300, 70}, {Image::imageWithColor(Color::white())});
    const citest::FloatBitmap out = citest::renderFloats(image, {-2, 3, 300, 70});
    for (int y = 0; y < 70; y += 13) {
        for (int x = 0; x < 300; x += 37) {
            // Index 0 is pixel -2, whose centre is -1.5. Halves are exact in float, so no
            // tolerance is needed.
            EXPECT_EQ(out.atCI(x, y)[0], float(x - 2) + 0.5f);
            EXPECT_EQ(out.atCI(x, y)[1], float(y + 3) + 0.5f);
        }
    }
}

// Three colour kernels in a row, each with its own extent, give what the
// three applied one after another give: fusing them changes nothing.
TEST(CIColorKernels, FusedChainsMatchStepByStep)
{
    const ColorKernel scale("Half", 1, [](const ColorKernelSpan& s) {
        for (int i = 0; i < s.count * 4; ++i)
            s.output[i] = s.inputs[0][i] * 0.5f;
    });
    const ColorKernel add("Add", 2, [](const ColorKernelSpan& s) {
        for (int i = 0; i < s.count * 4; ++i)
            s.output[i] = s.inputs[0][i] + s.inputs[1][i];
    });
    const Image a = citest::solidImage(6, 1, {0.8f, 0.4f, 0.2f, 1});
    const Image b = citest::solidImage(6, 1, {0.1f, 0.1f, 0.1f, 0.1f});
    // Every extent has to keep cutting its own step after fusion; beyond it the next kernel sees
    // transparent pixels.
    const Image halfA = scale.apply({0, 0, 4, 1}, {a});         // only x < 4
    const Image sum = add.apply({1, 0, 5, 1}, {halfA, b});      // only x >= 1
    const Image twice = scale.apply({0, 0, 6, 1}, {sum});
    const citest::FloatBitmap fused = citest::renderFloats(twice, {0, 0, 6, 1});

    // Red traced along x: at 0 the sum's extent has not begun, giving 0; at 1 to 3 it is (0.8 ×
    // 0.5 + 0.1) × 0.5 = 0.25; at 4 and 5 only the second input is left, giving 0.1 × 0.5 = 0.05.
    const std::vector<Pixel> expected = {{0, 0, 0, 0},
                                         {0.25f, 0.15f, 0.1f, 0.3f},
                                         {0.25f, 0.15f, 0.1f, 0.3f},
                                         {0.25f, 0.15f, 0.1f, 0.3f},
                                         {0.05f, 0.05f, 0.05f, 0.05f},
                                         {0.05f, 0.05f, 0.05f, 0.05f}};
    for (int x = 0; x < 6; ++x) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(fused.at(x, 0)[size_t(c)], expected[size_t(x)][size_t(c)], 1e-6) << x;
    }
}

TEST(CIColorKernels, DeepStacksOfCompositesStayCorrect)
{
    // 150 layers, each a column of its own, over a grey background.
    Image composite = citest::solidImage(150, 2, {0.5f, 0.5f, 0.5f, 1});
    for (int i = 0; i < 150; ++i) {
        const Image column = citest::solidImage(1, 2, {0, 0, 1, 1}).imageByApplyingTransform(
            AffineTransform::translation(i, 0));
        // Each result becomes the background of the next, so the graph gets one level deeper per
        // pass. The columns do not overlap, so a lost layer would show as grey at its own x.
        composite = column.imageByCompositingOverImage(composite);
    }
    const citest::FloatBitmap out = citest::renderFloats(composite, {0, 0, 150, 2});
    for (int x = 0; x < 150; ++x)
        EXPECT_EQ(out.at(x, 1), (Pixel{0, 0, 1, 1})) << x;
}

TEST(CIColorKernels, NullInputsGiveNullImages)
{
    // The body can stay empty because nothing is rendered: apply itself checks the inputs and
    // returns a null image.
    const ColorKernel pass("Pass", 1, [](const ColorKernelSpan&) {});
    EXPECT_TRUE(pass.apply({0, 0, 1, 1}, {Image()}).isNull());
    EXPECT_TRUE(pass.apply({0, 0, 1, 1}, {}).isNull()); // wrong count
    const GeneralKernel general("G", [](const KernelOutput&, std::span<const Sampler>) {});
    EXPECT_TRUE(general.apply({0, 0, 1, 1}, {Sampler(Image())}, {}).isNull());
}

TEST(CIWarpKernels, MirrorCopiesPixelsExactly)
{
    const Image source = citest::makeImage(8, 3, [](int x, int y) -> Pixel {
        return {float(x) / 8, float(y) / 3, 0, 1};
    });
    const WarpKernel mirror("Mirror", [](const WarpKernelSpan& span) {
        for (int i = 0; i < span.count; ++i) {
            // Source points are given as centres: output pixel 0 has its centre at 0.5 and reads
            // 7.5, the centre of pixel 7. Nearest sampling then copies pixels without blending.
            span.sourcePoints[2 * i] = 8 - (span.x + i);
            span.sourcePoints[2 * i + 1] = span.y;
        }
    });
    // Mirroring swaps the sides, so the source's left edge comes from the output's right edge: x
    // from 0 to 2 needs x from 6 to 8.
    const Image mirrored = mirror.apply({0, 0, 8, 3}, Sampler(source, Sampling::Nearest),
                                        [](int, const Rect& r) { return Rect(8 - maxX(r), r.origin.y, r.size.width, r.size.height); });
    const citest::FloatBitmap out = citest::renderFloats(mirrored, {0, 0, 8, 3});
    for (int y = 0; y < 3; ++y) {
        // The comparison can be exact because the warp only moves pixels; output 0 must hold 7/8.
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(out.atCI(x, y), (Pixel{float(7 - x) / 8, float(y) / 3, 0, 1}));
    }
}

TEST(CISampler, ClampWrapReadsEdgePixelsOutsideTheImage)
{
    const Image dot = citest::solidImage(1, 1, {0.2f, 0.4f, 0.6f, 1});
    const GeneralKernel farRead("FarRead", [](const KernelOutput& out, std::span<const Sampler> in) {
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            // The sample point is the centre of the pixel ten to the right, so both output pixels
            // read well outside the one-pixel image.
            for (int x = out.region.x; x < out.region.maxX(); ++x)
                in[0].sample(x + 10.5, y + 0.5, out.pixel(x, y));
        }
    });
    // The region moves by the same 10 as the reads. It then misses the image entirely, and the
    // clamped sampler must still get the edge pixel.
    auto roi = [](int, const Rect& r) { return offsetRect(r, 10, 0); };
    const Image clamped = farRead.apply({0, 0, 2, 1}, {Sampler(dot, Sampling::Linear, Wrap::Clamp)}, roi);
    const Image transparent = farRead.apply({0, 0, 2, 1}, {Sampler(dot, Sampling::Linear, Wrap::Transparent)}, roi);
    EXPECT_EQ(citest::renderFloats(clamped, {0, 0, 2, 1}).at(1, 0), (Pixel{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(citest::renderFloats(transparent, {0, 0, 2, 1}).at(1, 0), (Pixel{0, 0, 0, 0}));
}

}  // namespace KernelTest
