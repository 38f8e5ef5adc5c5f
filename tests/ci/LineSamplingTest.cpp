/*
 * Checks the routines that sample a bitmap along a straight line, in comparisons that build on
 * each other. The plain kernels must equal the Sampler exactly, the vector kernels must stay
 * within 2e-6 of the plain ones, and samples stored straight as bytes must equal float samples put
 * through the row store. Whole renders of turned images are then held to their float renders. One
 * table of lines feeds the kernel tests and seeded noise supplies the pixels, so a failure
 * repeats. The test that narrows the instruction set has to restore it before it ends.
 */
#include "ByteRenderCheck.h"
#include "EngineTestSupport.h"

#include "ci/LineSampling.h"
#include "ci/Image.h"
#include "ci/PixelRows.h"
#include "ci/Sampler.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace LineSamplingTest {

using namespace ci;

namespace {

// Random premultiplied 8-bit pixels, rows top first, `rowBytes` apart.
std::vector<std::uint8_t> noiseBytes(int width, int height, std::ptrdiff_t rowBytes, unsigned seed)
{
    // The engine's sequence is fixed by the standard, so a seed gives the same bytes on every run.
    std::mt19937 random(seed);
    // The fill stays in the padding between rows, so a kernel that reads past a row's end blends
    // in 0xEE bytes instead of transparent zeros.
    std::vector<std::uint8_t> bytes(std::size_t(rowBytes) * std::size_t(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bytes.data() + std::ptrdiff_t(y) * rowBytes + 4 * x;
            const int alpha = int(random() % 256);
            // A colour is drawn from 0 to alpha inclusive: alpha 0 gives a modulus of 1 and so
            // only 0, alpha 255 gives the full range. The loop fills byte 3 as well, so alpha has
            // to be stored after it.
            for (int c = 0; c < 4; ++c)
                p[c] = std::uint8_t(random() % unsigned(alpha + 1));
            p[3] = std::uint8_t(alpha);
        }
    return bytes;
}

// Sample i lies at start + i * step and fills four floats. A step is the inverse of the scale: at
// 0.8 it is 1 / 0.8 = 1.25 pixels long, at 1.3 about 0.77.
struct Line {
    const char* name;
    Point start;
    Point step;
    int count;
};

// Lines in and out of a region at (5, −3) of 37 × 23: turned and scaled,
// along an axis, on pixel edges, past both ends, far away.
const Line lines[] = {
    {"30 degrees at 0.8", {-4.3, -9.1}, {std::cos(0.52) / 0.8, std::sin(0.52) / 0.8}, 61},
    {"-65 degrees at 1.3", {40.7, 25.2}, {std::cos(-1.13) / 1.3, std::sin(-1.13) / 1.3}, 53},
    {"backwards", {50.25, 10.5}, {-0.77, 0.05}, 70},
    {"upwards, no step across", {20.5, -10.0}, {0, 0.61}, 47},
    {"along a row", {-3.0, 4.5}, {1.0, 0}, 50},
    {"on pixel centres", {5.5, -2.5}, {1.0, 1.0}, 23},
    {"along the bottom edge row", {2.0, -3.0}, {0.9, 0}, 49},
    {"along the top edge row", {2.0, 20.0}, {0.9, 0}, 49},
    {"one sample", {20.2, 7.7}, {0.3, 0.4}, 1},
    {"odd count, enlarged", {10.1, 0.3}, {0.13, 0.11}, 131},
    {"far away", {1e12, -1e12}, {3.0, 2.0}, 17},
    {"from far to inside", {-4e6, 5.0}, {1e5, 0.01}, 45},
    {"half-pixel steps from a pixel edge", {6.0, -2.0}, {0.5, 0.5}, 71},
};

} // namespace

// The byte source and the float source describe the same pixels, so one pass compares each vector
// kernel with its plain one and the two plain ones with each other.
TEST(CILineSampling, TheVectorKernelsMatchThePlainOnesAlongEveryLine)
{
    const int width = 37, height = 23;
    for (const PixelFormat format : {PixelFormat::BGRA8, PixelFormat::RGBA8, PixelFormat::ARGB8}) {
        for (const bool upwards : {true, false}) {
            // 148 bytes of pixels and 12 of padding make rows 160 apart, so a kernel that steps by
            // the width instead of the stride reads shifted pixels.
            const std::ptrdiff_t rowBytes = width * 4 + 12;
            const std::vector<std::uint8_t> bytes = noiseBytes(width, height, rowBytes, 7);
            // Rows y up from the last stored row, as bitmaps are seen, or stored bottom first.
            const BytePixels source{upwards ? bytes.data() + (height - 1) * rowBytes : bytes.data(),
                                    upwards ? -rowBytes : rowBytes, PixelRect{5, -3, width, height}, format};
            // The same pixels as floats, laid out alike.
            std::vector<float> floats(std::size_t(rowBytes) * height);
            // Float rows start rowBytes floats apart, not bytes: 160 floats, of which the first
            // 148 hold pixels. FloatPixels gets its stride in the same unit.
            for (int y = 0; y < height; ++y)
                convertRowToFloat(reinterpret_cast<const std::byte*>(bytes.data() + y * rowBytes), format,
                                  floats.data() + y * rowBytes, width);
            // With a negative stride the base has to be the last stored row: it begins at 22 * 160
            // = 3520, and 22 steps back end at 0, still inside the buffer.
            const FloatPixels floatSource{upwards ? floats.data() + (height - 1) * rowBytes : floats.data(),
                                          upwards ? -rowBytes : rowBytes, source.region};
            for (const Line& line : lines) {
                // Four floats more than the samples fill, set to -1, which no sample of pixels
                // between 0 and 1 can give. The other buffers are copies, so their ends agree
                // until a kernel writes too far.
                std::vector<float> fast(std::size_t(line.count) * 4 + 4, -1), plain(fast), fastFloats(fast),
                    plainFloats(fast);
                sampleBytesAlongLine(source, line.start, line.step, fast.data(), line.count);
                reference::sampleBytesAlongLine(source, line.start, line.step, plain.data(), line.count);
                sampleFloatsAlongLine(floatSource, line.start, line.step, fastFloats.data(), line.count);
                reference::sampleFloatsAlongLine(floatSource, line.start, line.step, plainFloats.data(), line.count);
                for (std::size_t i = 0; i < fast.size(); ++i) {
                    ASSERT_NEAR(fast[i], plain[i], 2e-6f) << line.name << ", value " << i;
                    ASSERT_NEAR(fastFloats[i], plainFloats[i], 2e-6f) << line.name << ", value " << i;
                    // No tolerance here: the plain byte kernel has to work from the very values
                    // that convertRowToFloat stored above.
                    ASSERT_EQ(plainFloats[i], plain[i]) << line.name << ", value " << i;
                }
                // The loop above compares the kernels only with each other, so an overrun that
                // both share would pass it; this compares with the fill itself.
                EXPECT_EQ(fast.back(), -1) << line.name << ": written past the end";
                EXPECT_EQ(fastFloats.back(), -1) << line.name << ": written past the end";
            }
        }
    }
}

// Ties the plain kernels to the Sampler without tolerance, which is what lets the other tests use
// them as the measure for the vector kernels.
TEST(CILineSampling, ThePlainKernelsAreTheSamplerAndTheVectorOnesCloseToIt)
{
    // A region of one column and one of two rows have no sample with all taps inside.
    for (const PixelRect region : {PixelRect{5, -3, 37, 23}, PixelRect{0, 0, 1, 9}, PixelRect{-2, 4, 12, 2}}) {
        const std::ptrdiff_t rowBytes = region.width * 4;
        const std::vector<std::uint8_t> bytes = noiseBytes(region.width, region.height, rowBytes, 3);
        std::vector<float> floats(std::size_t(region.width) * std::size_t(region.height) * 4);
        for (int y = 0; y < region.height; ++y)
            convertRowToFloat(reinterpret_cast<const std::byte*>(bytes.data() + y * rowBytes), PixelFormat::BGRA8,
                              floats.data() + std::ptrdiff_t(y) * region.width * 4, region.width);
        Sampler sampler(Image(), Sampling::Linear, Wrap::Transparent);
        // The stride is counted in floats here and in bytes for the byte source below. Both come
        // to width * 4, since a pixel is four floats or four bytes.
        sampler.bind(floats.data(), std::ptrdiff_t(region.width) * 4, region);
        const BytePixels byteSource{bytes.data(), rowBytes, region, PixelFormat::BGRA8};
        const FloatPixels floatSource{floats.data(), std::ptrdiff_t(region.width) * 4, region};
        for (const Line& line : lines) {
            // Drops the two lines that start at 1e12 and -4e6; the first is far outside the range
            // of a 32-bit int.
            if (std::abs(line.start.x) > 1e6)
                continue; // the Sampler's coordinates are ints
            const std::size_t values = std::size_t(line.count) * 4;
            std::vector<float> fromBytes(values), plainBytes(values), fromFloats(values), plainFloats(values);
            sampleBytesAlongLine(byteSource, line.start, line.step, fromBytes.data(), line.count);
            reference::sampleBytesAlongLine(byteSource, line.start, line.step, plainBytes.data(), line.count);
            sampleFloatsAlongLine(floatSource, line.start, line.step, fromFloats.data(), line.count);
            reference::sampleFloatsAlongLine(floatSource, line.start, line.step, plainFloats.data(), line.count);
            for (int i = 0; i < line.count; ++i) {
                float expected[4];
                // The position is start plus step times i. Adding the step again and again would
                // round differently, and the comparisons with the plain kernels allow no
                // difference.
                sampler.sample(line.start.x + line.step.x * i, line.start.y + line.step.y * i, expected);
                for (std::size_t c = 0; c < 4; ++c) {
                    const std::size_t at = std::size_t(4 * i) + c;
                    ASSERT_EQ(plainBytes[at], expected[c]) << line.name << ", sample " << i;
                    ASSERT_EQ(plainFloats[at], expected[c]) << line.name << ", sample " << i;
                    ASSERT_NEAR(fromBytes[at], expected[c], 2e-6f) << line.name << ", sample " << i;
                    ASSERT_NEAR(fromFloats[at], expected[c], 2e-6f) << line.name << ", sample " << i;
                }
            }
        }
    }
}

// Both images hold the same pixels and are rendered over the same area, so a difference can only
// come from how they are sampled. The limit of 2e-6 is far below 1/255, about 0.0039, the distance
// between neighbouring byte values.
TEST(CILineSampling, ATurnedBitmapRendersAsTheSameTurnedFloatImage)
{
    // Larger than a tile, with rows padded: turned 8-bit pixels are sampled
    // from their bytes, float ones through the float sampler.
    const int width = 301, height = 170;
    const std::ptrdiff_t rowBytes = width * 4 + 20;
    const std::vector<std::uint8_t> bytes = noiseBytes(width, height, rowBytes, 11);
    std::vector<float> floats(std::size_t(width) * std::size_t(height) * 4);
    // The float rows are packed while the byte rows are padded: row y starts at float y * 1204 but
    // at byte y * 1224.
    for (int y = 0; y < height; ++y)
        convertRowToFloat(reinterpret_cast<const std::byte*>(bytes.data() + y * rowBytes), PixelFormat::RGBA8,
                          floats.data() + std::ptrdiff_t(y) * width * 4, width);
    const Image eightBit = Image::imageWithBitmap(bytes.data(), rowBytes, width, height, PixelFormat::RGBA8);
    // Row lengths are in bytes here, and a pixel of four floats takes 16 of them.
    const Image asFloats = Image::imageWithBitmap(floats.data(), width * 16, width, height, PixelFormat::RGBAf);
    for (const double degrees : {30.0, -65.0, 90.5}) {
        const AffineTransform transform =
            AffineTransform::scale(0.8, 1.1).rotatedBy(degrees * M_PI / 180).translatedBy(-40.25, 10.5);
        // The upright bounds of the turned image, so its edges and the empty corners around it are
        // compared along with its inside.
        const PixelRect area = pixelsTouchedBy(transform.apply(Rect(0, 0, width, height)));
        const citest::FloatBitmap fromBytes =
            citest::renderFloats(eightBit.imageByApplyingTransform(transform, Sampling::Linear), area.toRect());
        const citest::FloatBitmap fromFloats =
            citest::renderFloats(asFloats.imageByApplyingTransform(transform, Sampling::Linear), area.toRect());
        EXPECT_LE(citest::largestDifference(fromBytes, fromFloats), 2e-6f) << degrees << "°";
    }
}

// Samples made straight into 8-bit pixels are the float samples then the
// store, to the bit: along every line (turned, scaled, on edges, half-pixel
// weights that land on a rounding boundary, through transparent parts, odd
// counts), between the byte orders, on every instruction set.
TEST(CILineSampling, SamplesToBytesAreTheFloatSamplesStored)
{
    const int width = 37, height = 23;
    const std::ptrdiff_t rowBytes = width * 4 + 12;
    const std::vector<std::uint8_t> bytes = noiseBytes(width, height, rowBytes, 5);
    // Highway chooses among the compiled kernels at run time. Each pass narrows that choice to one
    // target that this processor can run.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        // The pairs keep the order, swap red and blue, and move alpha from the last byte to the
        // first.
        for (const auto& [in, out] : {std::pair{PixelFormat::BGRA8, PixelFormat::BGRA8},
                                      std::pair{PixelFormat::BGRA8, PixelFormat::RGBA8},
                                      std::pair{PixelFormat::RGBA8, PixelFormat::ARGB8}}) {
            const BytePixels source{bytes.data() + (height - 1) * rowBytes, -rowBytes, PixelRect{5, -3, width, height},
                                    in};
            for (const Line& line : lines) {
                std::vector<float> floats(std::size_t(line.count) * 4);
                sampleBytesAlongLine(source, line.start, line.step, floats.data(), line.count);
                // A pixel is four bytes, so the number of floats is also the number of bytes, and
                // four guard bytes follow. Both buffers start alike and are compared whole, so a
                // write past the last pixel fails too.
                std::vector<std::uint8_t> expected(floats.size() + 4, 0xcd), made(expected);
                convertRowFromFloat(floats.data(), out, reinterpret_cast<std::byte*>(expected.data()), line.count);
                sampleBytesAlongLineToBytes(source, line.start, line.step, made.data(), out, line.count);
                EXPECT_EQ(made, expected) << line.name << ", format " << int(in) << " to " << int(out);
            }
        }
    }
    // Zero lifts the restriction, which would otherwise hold for later tests in this process. The
    // checks above are EXPECTs and do not return early, so this line is reached after a mismatch
    // as well.
    hwy::SetSupportedTargetsForTest(0);
}

TEST(CILineSampling, ATurnedBitmapRendersToTheBytesOfItsFloatRender)
{
    // Wider and taller than a tile, odd sizes, corners transparent; a shear
    // too, and a view past the image's edges.
    const int width = 301, height = 170;
    const std::ptrdiff_t rowBytes = width * 4 + 20;
    const std::vector<std::uint8_t> bytes = noiseBytes(width, height, rowBytes, 13);
    const Image eightBit = Image::imageWithBitmap(bytes.data(), rowBytes, width, height, PixelFormat::BGRA8);
    // The shear's determinant is 1 * 1 - 0.25 * 0.5 = 0.875, so it can be inverted to find the
    // source position of a pixel, as the two turns can.
    const struct {
        const char* name;
        AffineTransform transform;
    } cases[] = {
        {"30 degrees at 0.8", AffineTransform::scale(0.8, 0.8).rotatedBy(M_PI / 6).translatedBy(10.3, -4.6)},
        {"-65 degrees at 1.3", AffineTransform::scale(1.3, 1.3).rotatedBy(-65 * M_PI / 180).translatedBy(-40.25, 10.5)},
        {"sheared", AffineTransform{1, 0.25, 0.5, 1, 3.5, -2.0}},
    };
    for (const auto& c : cases) {
        const Image turned = eightBit.imageByApplyingTransform(c.transform, Sampling::Linear);
        const PixelRect area = pixelsTouchedBy(turned.extent());
        // The view reaches 7 pixels past the left and 5 past the bottom. As the origin moves by
        // those amounts, the added 13 and 9 leave 6 on the right and 4 at the top.
        const Rect past{double(area.x - 7), double(area.y - 5), double(area.width + 13), double(area.height + 9)};
        for (const PixelFormat format : {PixelFormat::BGRA8, PixelFormat::RGBA8}) {
            // Checked before the bytes are compared: if the render took another path, equal bytes
            // would say nothing about the direct one.
            ASSERT_TRUE(zvtest::rendersStraightToBytes(turned, past, format)) << c.name;
            zvtest::expectFloatRenderBytes(turned, past, format, c.name);
        }
    }
}

}  // namespace LineSamplingTest
