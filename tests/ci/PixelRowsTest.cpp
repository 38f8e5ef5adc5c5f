// The vectorised row routines against their plain references, over rows long
// enough for every vector width plus a tail.

#include "ci/AdjustmentRows.h"
#include "ci/CompositingRows.h"
#include "ci/PixelRows.h"

#include <hwy/targets.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace PixelRowsTest {

using namespace ci;

namespace {

// 83 = 5 * 16 + 3, so groups of 4, 8 or 16 pixels all leave a tail of three.
constexpr int pixels = 83;

// Makes a row of RGBA floats whose colours never exceed their alpha, as each is a value below 1
// times that alpha. Pixels 0, 7, 14 and so on are fully transparent, which brings in the case of a
// zero alpha.
std::vector<float> randomPremultiplied(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> row(pixels * 4);
    for (int i = 0; i < pixels; ++i) {
        const float a = i % 7 == 0 ? 0.0f : unit(random);
        for (int c = 0; c < 3; ++c)
            row[size_t(4 * i + c)] = unit(random) * a;
        row[size_t(4 * i + 3)] = a;
    }
    return row;
}

// The sizes are compared first, as the loop indexes both rows by the length of the first. A failed
// ASSERT returns from this helper only, so the calling test goes on to its next kernel.
void expectRowsNear(const std::vector<float>& a, const std::vector<float>& b, float tolerance, const char* what)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], tolerance) << what << " float " << i;
}

} // namespace

// Converts random bytes to floats with both versions, then stores one float row back with both.
// The way back is compared without tolerance, as a rounding difference there would change stored
// pixels.
TEST(CIPixelRows, ConversionsMatchTheReference)
{
    std::mt19937 random(7);
    for (PixelFormat format :
         {PixelFormat::BGRA8, PixelFormat::ARGB8, PixelFormat::RGBA8, PixelFormat::RGBA16, PixelFormat::RGBAf}) {
        const int bpp = bytesPerPixel(format);
        std::vector<std::byte> bytes(size_t(pixels * bpp));
        for (std::byte& b : bytes)
            b = std::byte(random() & 0xFF);
        // Random bits read as floats can be NaN, which compares unequal even to itself, or
        // infinite. This format therefore gets real pixel values, 83 * 16 = 1328 bytes of them.
        if (format == PixelFormat::RGBAf) {
            const std::vector<float> values = randomPremultiplied(3);
            std::memcpy(bytes.data(), values.data(), bytes.size());
        }
        std::vector<float> fast(pixels * 4), plain(pixels * 4);
        convertRowToFloat(bytes.data(), format, fast.data(), pixels);
        reference::convertRowToFloat(bytes.data(), format, plain.data(), pixels);
        expectRowsNear(fast, plain, 1e-7f, "to float");

        // Out of range values are clamped the same way.
        plain[5] = 1.7f;
        // Floats 5 and 6 are the green and blue of pixel 1.
        plain[6] = -0.3f;
        std::vector<std::byte> fastBytes(bytes.size()), plainBytes(bytes.size());
        // Both stores read the plain row, so a small difference left by the conversion above
        // cannot show up as a difference between the stores.
        convertRowFromFloat(plain.data(), format, fastBytes.data(), pixels);
        reference::convertRowFromFloat(plain.data(), format, plainBytes.data(), pixels);
        EXPECT_EQ(fastBytes, plainBytes) << int(format);
    }
}

// Each kernel overwrites the whole of both output rows and leaves the inputs as they are, so the
// checks share their buffers and do not depend on their order.
TEST(CIPixelRows, KernelsMatchTheReference)
{
    const std::vector<float> top = randomPremultiplied(1);
    const std::vector<float> bottom = randomPremultiplied(2);
    std::vector<float> fast(pixels * 4), plain(pixels * 4);

    sourceOverRow(top.data(), bottom.data(), fast.data(), pixels);
    reference::sourceOverRow(top.data(), bottom.data(), plain.data(), pixels);
    expectRowsNear(fast, plain, 1e-6f, "source over");

    mixRows(bottom.data(), top.data(), 0.3f, fast.data(), pixels);
    reference::mixRows(bottom.data(), top.data(), 0.3f, plain.data(), pixels);
    expectRowsNear(fast, plain, 1e-6f, "mix");

    invertRow(top.data(), fast.data(), pixels);
    reference::invertRow(top.data(), plain.data(), pixels);
    expectRowsNear(fast, plain, 1e-6f, "invert");

    // The last matrix row and the last offset decide about alpha: {0, 0, 0, 1} with 0 returns it
    // unchanged, while the second matrix makes it from all four channels plus 0.2.
    const ColorMatrixRows keepsAlpha{{{0.8f, 0.15f, 0.05f, 0.1f}, {0.1f, 0.85f, 0.05f, 0}, {0.05f, 0.1f, 0.85f, -0.2f}, {0, 0, 0, 1}},
                                     {0.1f, 0, -0.05f, 0}};
    const ColorMatrixRows general{{{0.5f, 0.2f, 0, 0}, {0, 1, 0.3f, 0}, {0.2f, 0, 0.7f, 0.1f}, {0.3f, 0.3f, 0.3f, 0.5f}},
                                  {0, 0.1f, 0, 0.2f}};
    // The two matrices have to fall on different sides of keepsAlpha(), or the loop below would
    // test one kind twice and the other not at all.
    ASSERT_TRUE(keepsAlpha.keepsAlpha());
    ASSERT_FALSE(general.keepsAlpha());
    for (const ColorMatrixRows& m : {keepsAlpha, general}) {
        colorMatrixRow(m, top.data(), fast.data(), pixels);
        reference::colorMatrixRow(m, top.data(), plain.data(), pixels);
        expectRowsNear(fast, plain, 1e-5f, "colour matrix");
    }
}

// Every byte value in every channel, at every position of the vector paths
// and their tails, in the three byte orders.
TEST(CIPixelRows, BytesToFloatAreExactForEveryValueWidthAndOrder)
{
    // r, g, b and a are the places of the channels within a stored pixel. For BGRA8 red is at byte
    // 2 and blue at byte 0; the floats come out in the order red, green, blue, alpha.
    struct Order {
        PixelFormat format;
        int r, g, b, a;
    };
    for (const Order o : {Order{PixelFormat::RGBA8, 0, 1, 2, 3}, Order{PixelFormat::BGRA8, 2, 1, 0, 3},
                          Order{PixelFormat::ARGB8, 1, 2, 3, 0}}) {
        // Widths below a vector's length run the tail alone, 8, 64 and 256 can leave none, and 67
        // and 259 end in three odd pixels.
        for (int width : {1, 2, 3, 5, 7, 8, 13, 31, 64, 67, 256, 259}) {
            std::vector<std::uint8_t> bytes(size_t(width) * 4);
            for (int shift : {0, 1, 2, 3}) {
                // As 37 is odd, 256 bytes in a row take all 256 values, but one channel then sees
                // only every fourth. Adding i / 256 moves that set by one after each 64 pixels, so
                // at width 256 every channel gets every value.
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = std::uint8_t((i * 37 + size_t(shift) * 64 + i / 256) & 0xFF);
                // Converted bytes lie between 0 and 1, so a float that was not written stays at -1
                // and fails.
                std::vector<float> converted(size_t(width) * 4, -1.0f);
                convertRowToFloat(reinterpret_cast<const std::byte*>(bytes.data()), o.format, converted.data(), width);
                std::vector<float> plain(size_t(width) * 4, -1.0f);
                reference::convertRowToFloat(reinterpret_cast<const std::byte*>(bytes.data()), o.format, plain.data(),
                                             width);
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* p = bytes.data() + 4 * x;
                    // Multiplies by the rounded 1/255 instead of dividing by 255, since the two
                    // can differ in the last bit and the comparison is exact.
                    const float expected[4] = {p[o.r] * (1.0f / 255.0f), p[o.g] * (1.0f / 255.0f),
                                               p[o.b] * (1.0f / 255.0f), p[o.a] * (1.0f / 255.0f)};
                    for (int c = 0; c < 4; ++c) {
                        ASSERT_EQ(converted[size_t(4 * x + c)], expected[c])
                            << int(o.format) << " width " << width << " pixel " << x << " channel " << c;
                        ASSERT_EQ(plain[size_t(4 * x + c)], expected[c]);
                    }
                }
            }
        }
    }
    // Each of the 256 values once in every channel.
    std::vector<std::uint8_t> ramp(256 * 4);
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 4; ++c)
            ramp[size_t(4 * v + c)] = std::uint8_t(v);
    std::vector<float> converted(256 * 4);
    convertRowToFloat(reinterpret_cast<const std::byte*>(ramp.data()), PixelFormat::BGRA8, converted.data(), 256);
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(converted[size_t(4 * v + c)], float(v) * (1.0f / 255.0f)) << v;
    // The rounded factor must still bring 255 back to exactly 1, or opaque pixels would come out
    // slightly transparent.
    EXPECT_EQ(converted[4 * 255], 1.0f);
}

// The clamp done in the store gives the bytes of the clamp's own pass: in
// range, out of range both ways, colour above alpha, transparent, and rows
// where an alpha above 1 (or a NaN, of either sign, before it in the same
// lane) takes the clamp's other way, at widths that reach every path, on
// every instruction set.
TEST(CIPixelRows, ClampedStoreEqualsTheClampThenTheStore)
{
    // Each pass limits Highway's run-time choice to one instruction set.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        // Seeded anew for each target, so every instruction set gets the same rows.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> wide(-0.4f, 1.6f);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Odd {
            int pixel; // from the middle of the row
            float alpha;
        };
        // The empty list leaves the row as drawn. nextafter gives the smallest float above 1, the
        // closest an alpha can come to the limit and still pass it.
        const std::vector<std::vector<Odd>> odds = {
            {},
            {{0, 1.5f}},
            {{1, std::nextafter(1.0f, 2.0f)}},
            {{-1, nan}, {1, 1.5f}},
            {{-1, -nan}, {1, 1.5f}},
            {{0, nan}},
            {{0, -nan}},
        };
        for (const std::vector<Odd>& odd : odds) {
            for (int width : {1, 3, 8, 9, 17, 40, 83, 256}) {
                std::vector<float> row(size_t(width) * 4);
                for (int x = 0; x < width; ++x) {
                    float* p = row.data() + 4 * x;
                    // Alpha is 0 at every fifth pixel, 1 at the one after it, and otherwise
                    // between -0.1 and 1. It never exceeds 1 here, so only the odd pixels below
                    // bring in such an alpha.
                    const float a = x % 5 == 0 ? 0.0f : (x % 5 == 1 ? 1.0f : std::min(std::max(wide(random), -0.1f), 1.0f));
                    for (int c = 0; c < 3; ++c)
                        p[c] = wide(random);
                    p[3] = a;
                }
                for (const Odd& o : odd) {
                    // At width 3 the offsets -1 and 1 reach pixels 0 and 2. At width 1 they fall
                    // outside the row and are left out.
                    const int x = width / 2 + o.pixel;
                    if (x >= 0 && x < width)
                        row[size_t(4 * x + 3)] = o.alpha;
                }
                std::vector<float> clamped(row.size());
                clampColorsRow(row.data(), clamped.data(), width);
                for (PixelFormat format :
                     {PixelFormat::BGRA8, PixelFormat::ARGB8, PixelFormat::RGBA8, PixelFormat::RGBA16, PixelFormat::RGBAf}) {
                    const size_t size = size_t(width) * size_t(bytesPerPixel(format));
                    // Bytes are compared for the float format too, so a NaN in the output would be
                    // matched by its bits, where a comparison of floats would always fail.
                    std::vector<std::byte> fused(size), separate(size);
                    convertClampedRowFromFloat(row.data(), format, fused.data(), width);
                    convertRowFromFloat(clamped.data(), format, separate.data(), width);
                    EXPECT_EQ(fused, separate) << int(format) << " width " << width << " odd alphas " << odd.size();
                }
            }
        }
    }
    // Later tests in this process would otherwise keep the last target.
    hwy::SetSupportedTargetsForTest(0);
}

// Opacity and masks must not move a value with the processor: every lane is
// the plain loop's to the bit, on every instruction set, for each length of
// tail.
TEST(CIPixelRows, ScalingAndMaskingRowsAreThePlainLoopsToTheBit)
{
    const std::vector<float> top = randomPremultiplied(4);
    const std::vector<float> bottom = randomPremultiplied(5);
    // The weights add up to 1.
    const float weights[3] = {0.2125f, 0.7154f, 0.0721f};
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        for (const int count : {1, 2, 3, pixels}) {
            // The buffers are full rows even when count is 1, 2 or 3, and they are compared whole.
            // A kernel that writes past count therefore differs from the plain loop, which leaves
            // the rest as it was.
            std::vector<float> fast(pixels * 4, -1.0f), plain(pixels * 4, -1.0f);
            scaleRow(top.data(), 0.55f, fast.data(), count);
            reference::scaleRow(top.data(), 0.55f, plain.data(), count);
            EXPECT_EQ(fast, plain) << "scale, " << count;
            sourceAtopRow(top.data(), bottom.data(), fast.data(), count);
            reference::sourceAtopRow(top.data(), bottom.data(), plain.data(), count);
            EXPECT_EQ(fast, plain) << "source atop, " << count;
            scaleByMaskRow(top.data(), bottom.data(), weights, fast.data(), count);
            reference::scaleByMaskRow(top.data(), bottom.data(), weights, plain.data(), count);
            EXPECT_EQ(fast, plain) << "scale by mask, " << count;
        }
    }
    // Gives Highway its free choice of target back; the EXPECTs above let a failing test get here.
    hwy::SetSupportedTargetsForTest(0);
}

}  // namespace PixelRowsTest
