// How a render evaluates transforms: reducing ones move below per-pixel
// kernels and crops and merge with the transforms they meet; transforms
// without rotation read their input row by row. An intermediate stops all of
// that, so the same recipe with one inserted is the reference: every stage
// evaluated in turn, at its own resolution.

#include "EngineTestSupport.h"

#include "ci/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace RenderPlanTest {

using namespace ci;
using citest::Pixel;

namespace {

constexpr float kStep = 1.0f / 255;

// A smooth, photo-like picture with alpha varying over it.
Pixel smoothPixel(int x, int y, float phase)
{
    const float u = float(x) / 40, v = float(y) / 30;
    const float a = 0.55f + 0.4f * std::sin(1.3f * u + 2.1f * v + phase);
    return {a * (0.5f + 0.4f * std::sin(2 * u + phase)), a * (0.3f + 0.5f * v * (1 - u)), a * (0.6f - 0.3f * u), a};
}

// Pixels that differ sharply from their neighbours.
Pixel noisePixel(int x, int y)
{
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
    h ^= h >> 13, h *= 0x5bd1e995u, h ^= h >> 15;
    const float a = float(h & 0xff) / 255;
    return {a * float((h >> 8) & 0xff) / 255, a * float((h >> 16) & 0xff) / 255, a * float(h >> 24) / 255, a};
}

// A layer as the renderer draws a reduced copy: its edge pixels repeated,
// scaled up to the model's size and cut to it.
Image scaledUpLayer(const Image& copy, double scale)
{
    const Rect extent = copy.extent();
    return copy.imageByClampingToExtent()
        .imageByApplyingTransform(AffineTransform::scale(scale, scale))
        .imageByCroppingToRect({0, 0, extent.size.width * scale, extent.size.height * scale});
}

// Colour kernels that count the pixels they compute.
struct CountingKernels {
    std::shared_ptr<std::atomic<long long>> pixels = std::make_shared<std::atomic<long long>>(0);

    ColorKernel multiply() const
    {
        const auto counter = pixels;
        return ColorKernel("CountedMultiply", 2, [counter](const ColorKernelSpan& s) {
            *counter += s.count;
            for (int i = 0; i < s.count * 4; ++i)
                s.output[i] = s.inputs[0][i] * s.inputs[1][i];
        });
    }
};

} // namespace

// A reduced copy scaled up and, composited, down again gives the pixels the
// stages give in turn, on smooth pictures within a step in 255.
TEST(CIRenderPlan, ScaledUpLayersSeenReducedMatchTheStagesInTurn)
{
    struct Case {
        double up;
        double down;
    };
    for (const Case c : {Case{2.5, 0.25}, Case{10, double(0.1f)}, Case{5, 0.1}, Case{2, 0.7}}) {
        const Image bottom = citest::makeImage(40, 30, [](int x, int y) { return smoothPixel(x, y, 0); });
        const Image top = citest::makeImage(40, 30, [](int x, int y) { return smoothPixel(x, y, 2); });
        const CountingKernels kernels;
        const Image composite = kernels.multiply().apply(
            uniteRects(scaledUpLayer(top, c.up).extent(), scaledUpLayer(bottom, c.up).extent()),
            {scaledUpLayer(top, c.up), scaledUpLayer(bottom, c.up).imageByCompositingOverImage(
                                           Image::imageWithColor(Color::white()))});
        const AffineTransform view = AffineTransform::scale(c.down, c.down);
        const Rect bounds{0, 0, std::floor(40 * c.up * c.down), std::floor(30 * c.up * c.down)};

        const citest::FloatBitmap planned = citest::renderFloats(composite.imageByApplyingTransform(view), bounds);
        EXPECT_EQ(*kernels.pixels, (long long)(bounds.size.width * bounds.size.height)) << c.up;
        const citest::FloatBitmap inTurn =
            citest::renderFloats(composite.imageByInsertingIntermediate().imageByApplyingTransform(view), bounds);
        EXPECT_LE(citest::largestDifference(planned, inTurn), kStep) << c.up << " " << c.down;
    }
}

// Up by 10, placed, and down by 0.1 in single precision is a move by whole
// pixels within a millionth of a pixel: the pixels come out exactly, sharp
// ones too.
TEST(CIRenderPlan, TransformsThatCancelCopyPixelsExactly)
{
    const Image noise = citest::makeImage(50, 40, noisePixel);
    const float down = 0.1f;
    const Image there = noise.imageByApplyingTransform(AffineTransform::scale(10, 10))
                            .imageByApplyingTransform(AffineTransform::translation(20, -30))
                            .imageByApplyingTransform(AffineTransform::scale(down, down));
    const citest::FloatBitmap out = citest::renderFloats(there, {2, -3, 50, 40});
    const citest::FloatBitmap source = citest::renderFloats(noise, {0, 0, 50, 40});
    EXPECT_EQ(out.pixels, source.pixels);
}

// A kernel that reads where its pixels lie keeps its own grid: the
// transform above it samples what it computed.
TEST(CIRenderPlan, KernelsThatReadPositionsAreEvaluatedBeforeTheTransform)
{
    const ColorKernel where("Where", 1, [](const ColorKernelSpan& s) {
        for (int i = 0; i < s.count; ++i) {
            s.output[4 * i + 0] = float(s.x + i) / 1000;
            s.output[4 * i + 1] = s.inputs[0][4 * i + 1];
            s.output[4 * i + 2] = 0;
            s.output[4 * i + 3] = 1;
        }
    }, ColorKernelReads::ColorsAndPosition);
    const Image grid = where.apply({0, 0, 400, 40}, {citest::solidImage(400, 40, {0, 0.5f, 0, 1})});
    const citest::FloatBitmap out =
        citest::renderFloats(grid.imageByApplyingTransform(AffineTransform::scale(0.5, 0.5)), {0, 0, 200, 20});
    // Output pixel i lies between the kernel's pixels 2i and 2i + 1, centred at 2i + 0.5 and 2i + 1.5.
    for (int x : {0, 1, 57, 130, 199})
        EXPECT_NEAR(out.atCI(x, 5)[0], float(2 * x + 1) / 1000, 1e-6) << x;
}

// Without rotation every output row reads the same columns: the pixels are
// the sampler's, for inputs read row by row (bitmaps) and inputs rendered
// whole first (kernels), through many tiles, mirrored or not.
TEST(CIRenderPlan, TransformsWithoutRotationSampleAsTheSamplerDoes)
{
    constexpr int kWidth = 150, kHeight = 90;
    const Image noise = citest::makeImage(kWidth, kHeight, noisePixel);
    const citest::FloatBitmap source = citest::renderFloats(noise, {0, 0, kWidth, kHeight});
    Sampler sampler(Image(), Sampling::Linear);
    // Rows y up for the sampler: the last row of the bitmap first, stepping back.
    const float* lastRow = source.pixels.data() + std::size_t(kHeight - 1) * kWidth * 4;
    const GeneralKernel copy("Copy", [](const KernelOutput& out, std::span<const Sampler> in) {
        for (int y = out.region.y; y < out.region.maxY(); ++y)
            for (int x = out.region.x; x < out.region.maxX(); ++x)
                in[0].read(x, y, out.pixel(x, y));
    });
    const Image rendered = copy.apply(noise.extent(), {Sampler(noise)}, {});

    struct Case {
        AffineTransform transform;
        Sampling sampling;
    };
    const Case cases[] = {
        {AffineTransform::scale(0.37, 0.37).translatedBy(3.3, -1.25), Sampling::Linear},
        {AffineTransform::scale(2.6, 1.7).translatedBy(-0.4, 0.2), Sampling::Linear},
        {AffineTransform::scale(-0.6, 0.8).translatedBy(200, 5.5), Sampling::Linear},
        {AffineTransform::scale(1.5, -2.25).translatedBy(7.75, 300), Sampling::Nearest},
        {AffineTransform::scale(0.3, 0.45).translatedBy(0.013, 0.021), Sampling::Nearest},
    };
    for (const Case& c : cases) {
        sampler = Sampler(Image(), c.sampling);
        sampler.bind(lastRow, -std::ptrdiff_t(kWidth) * 4, {0, 0, kWidth, kHeight});
        const AffineTransform inverse = c.transform.inverted();
        const Rect bounds = intersectRects(c.transform.apply(noise.extent()), {-50, -50, 600, 600});
        const PixelRect area = pixelsCentredIn(bounds);
        for (const Image& input : {noise, rendered}) {
            const citest::FloatBitmap out =
                citest::renderFloats(input.imageByApplyingTransform(c.transform, c.sampling), area.toRect());
            float largest = 0;
            for (int y = area.y; y < area.maxY(); ++y) {
                for (int x = area.x; x < area.maxX(); ++x) {
                    float expected[4];
                    sampler.sample(inverse.apply(Point{x + 0.5, y + 0.5}), expected);
                    const Pixel got = out.atCI(x - area.x, y - area.y);
                    for (int k = 0; k < 4; ++k)
                        largest = std::max(largest, std::abs(got[std::size_t(k)] - expected[k]));
                }
            }
            EXPECT_LE(largest, 1e-5f) << c.transform.a << " " << c.transform.d;
        }
    }
}

// Enlarging transforms stay above the kernels (evaluating below them would
// compute more pixels), and what is rendered is the same.
TEST(CIRenderPlan, EnlargingTransformsStayAboveTheKernels)
{
    const CountingKernels kernels;
    const Image a = citest::makeImage(40, 30, [](int x, int y) { return smoothPixel(x, y, 0); });
    const Image b = citest::makeImage(40, 30, [](int x, int y) { return smoothPixel(x, y, 1); });
    const Image product = kernels.multiply().apply(a.extent(), {a, b});
    const Image large = product.imageByApplyingTransform(AffineTransform::scale(4, 4));
    const citest::FloatBitmap out = citest::renderFloats(large, {0, 0, 160, 120});
    EXPECT_LE(*kernels.pixels, 2LL * 40 * 30); // the product at its own size, a few rows twice
    const citest::FloatBitmap reference =
        citest::renderFloats(product.imageByInsertingIntermediate().imageByApplyingTransform(
                                 AffineTransform::scale(4, 4)),
                             {0, 0, 160, 120});
    EXPECT_LE(citest::largestDifference(out, reference), 1e-6f);
}

// Inputs that are rendered first, several under one kernel, are rendered in
// bands of rows when a whole tile of each would not stay in cache: the
// composite is the one computed by hand from each input alone.
TEST(CIRenderPlan, ManyRenderedInputsUnderOneKernelGiveTheSamePixels)
{
    const GeneralKernel shift("ShiftRight", [](const KernelOutput& out, std::span<const Sampler> in) {
        for (int y = out.region.y; y < out.region.maxY(); ++y)
            for (int x = out.region.x; x < out.region.maxX(); ++x)
                in[0].read(x - 3, y, out.pixel(x, y));
    });
    std::vector<Image> layers;
    for (int i = 0; i < 6; ++i) {
        const Image picture = citest::makeImage(300, 150, [i](int x, int y) { return smoothPixel(x, y, float(i)); });
        layers.push_back(shift.apply(outsetRect(picture.extent(), 3, 0), {Sampler(picture)},
                                     [](int, const Rect& r) { return offsetRect(r, -3, 0); }));
    }
    Image composite = layers.front();
    for (std::size_t i = 1; i < layers.size(); ++i)
        composite = layers[i].imageByCompositingOverImage(composite);
    const Rect bounds{0, 0, 303, 150};
    const citest::FloatBitmap out = citest::renderFloats(composite, bounds);

    std::vector<citest::FloatBitmap> alone;
    for (const Image& layer : layers)
        alone.push_back(citest::renderFloats(layer, bounds));
    float largest = 0;
    for (std::size_t p = 0; p < out.pixels.size(); p += 4) {
        float expected[4] = {};
        for (const citest::FloatBitmap& layer : alone) {
            const float* top = layer.pixels.data() + p;
            for (int k = 0; k < 4; ++k)
                expected[k] = top[k] + expected[k] * (1 - top[3]);
        }
        for (int k = 0; k < 4; ++k)
            largest = std::max(largest, std::abs(out.pixels[p + std::size_t(k)] - expected[k]));
    }
    EXPECT_LE(largest, 1e-5f);
}

// A crop moves below a reducing transform only where the image under it goes
// on past the cut as a clamped one does; there nearest views cut exactly
// where they did. Any other crop stays where it is, so no pixel it cut away
// shows at its edges.
TEST(CIRenderPlan, CropsMoveBelowTransformsOnlyOverClampedImages)
{
    const Image noise = citest::makeImage(60, 50, noisePixel);
    struct Case {
        Image image;
        Sampling sampling;
    };
    const Case cases[] = {
        {scaledUpLayer(noise.imageByCroppingToRect({0, 0, 40, 30}), 2.5), Sampling::Nearest},
        {noise.imageByCroppingToRect({3.3, 2.7, 30, 20}), Sampling::Linear},
        {noise.imageByCroppingToRect({3.3, 2.7, 30, 20}), Sampling::Nearest},
    };
    const AffineTransform view = AffineTransform::scale(0.45, 0.45).translatedBy(0.013, 0.021);
    for (const Case& c : cases) {
        const Rect bounds{0, 0, 45, 34};
        const citest::FloatBitmap planned =
            citest::renderFloats(c.image.imageByApplyingTransform(view, c.sampling), bounds);
        const citest::FloatBitmap inTurn = citest::renderFloats(
            c.image.imageByInsertingIntermediate().imageByApplyingTransform(view, c.sampling), bounds);
        EXPECT_LE(citest::largestDifference(planned, inTurn), 1e-6f) << int(c.sampling);
    }
}

// An 8-bit reduced copy scaled up to the model's size, cut, and seen back at
// the copy's size through a turn: the turn reads the copy's pixels as the
// reduced image renders them, whether the cut keeps the copy whole (its
// bytes are read in place) or weighs its edges.
TEST(CIRenderPlan, TurnedReducedCopiesReadThePixelsTheReducedImageRenders)
{
    const int width = 53, height = 41;
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel p = noisePixel(x, y);
            for (std::size_t c = 0; c < 4; ++c)
                bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + c] =
                    std::uint8_t(std::lround(p[c] * 255));
        }
    const Image copy = Image::imageWithBitmap(bytes.data(), width * 4, width, height, PixelFormat::RGBA8);
    const AffineTransform turn =
        AffineTransform::scale(0.8, 0.8).rotatedBy(30 * M_PI / 180).translatedBy(20.25, -7.5);
    for (const Rect cut : {Rect{0, 0, 2.0 * width, 2.0 * height}, Rect{0.6, 0.4, 2.0 * width - 1.2, 2.0 * height - 1.8}}) {
        const Image reduced = copy.imageByClampingToExtent()
                                  .imageByApplyingTransform(AffineTransform::scale(2, 2))
                                  .imageByCroppingToRect(cut)
                                  .imageByApplyingTransform(AffineTransform::scale(0.5, 0.5));
        const PixelRect shown = pixelsTouchedBy(reduced.extent());
        const citest::FloatBitmap flat = citest::renderFloats(reduced, shown.toRect());
        const Image rendered =
            Image::imageWithBitmapCopy(flat.pixels.data(), std::ptrdiff_t(flat.width) * 16, flat.width, flat.height,
                                       PixelFormat::RGBAf)
                .imageByApplyingTransform(AffineTransform::translation(shown.x, shown.y));
        const Rect area = pixelsTouchedBy(turn.apply(reduced.extent())).toRect();
        EXPECT_LE(citest::largestDifference(citest::renderFloats(reduced.imageByApplyingTransform(turn), area),
                                            citest::renderFloats(rendered.imageByApplyingTransform(turn), area)),
                  2e-6f)
            << cut.origin.x;
    }
}

// A cut that keeps every pixel of its image is no cut: seen at any zoom the
// pixels are those of the image uncut, bit for bit, for a preview made at a
// reduced size and enlarged, for a reduced copy brought to its size and for
// a picture partly below and left of the origin (off the canvas).
TEST(CIRenderPlan, ACutThatKeepsEveryPixelChangesNoPixelAtAnyZoom)
{
    const Image noise = citest::makeImage(60, 50, noisePixel);
    const Image smooth = citest::makeImage(70, 45, [](int x, int y) { return smoothPixel(x, y, 0.7f); });
    const struct {
        const char* name;
        Image image;
    } cases[] = {
        {"enlarged preview", noise.imageByApplyingTransform(AffineTransform::scale(2, 2))
                                 .imageByApplyingTransform(AffineTransform::translation(2, 2))},
        {"reduced copy", scaledUpLayer(smooth, 4)},
        {"partly off", noise.imageByApplyingTransform(AffineTransform::translation(-23, -17))},
        {"enlarged, partly off", smooth.imageByApplyingTransform(AffineTransform::scale(4, 4))
                                     .imageByApplyingTransform(AffineTransform::translation(-61, -38))},
    };
    for (const auto& c : cases) {
        const Rect extent = c.image.extent();
        for (const Rect cut : {infiniteRect(), outsetRect(extent, 3.25, 1.5)}) {
            const Image same = c.image.imageByCroppingToRect(cut);
            EXPECT_EQ(same.extent(), extent) << c.name;
            for (const float zoom : {1.0f, 0.7f, 0.5f, 0.3f, 0.25f}) {
                SCOPED_TRACE(testing::Message() << c.name << " at " << zoom << (isInfiniteRect(cut) ? ", infinite" : ""));
                const AffineTransform view = AffineTransform::scale(zoom, zoom);
                const Rect bounds{0, 0, 60, 45};
                EXPECT_EQ(citest::renderFloats(same.imageByApplyingTransform(view), bounds).pixels,
                          citest::renderFloats(c.image.imageByApplyingTransform(view), bounds).pixels);
            }
        }
    }
}

}  // namespace RenderPlanTest
