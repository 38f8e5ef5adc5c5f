// The vectorised row routines against their plain references, over rows long
// enough for every vector width plus a tail.

#include "ci/CompositingRows.h"
#include "ci/PixelRows.h"

#include <hwy/targets.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace ci;

namespace {

constexpr int pixels = 83;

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

void expectRowsNear(const std::vector<float>& a, const std::vector<float>& b, float tolerance, const char* what)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], tolerance) << what << " float " << i;
}

} // namespace

TEST(CIPixelRows, ConversionsMatchTheReference)
{
    std::mt19937 random(7);
    for (PixelFormat format :
         {PixelFormat::BGRA8, PixelFormat::ARGB8, PixelFormat::RGBA8, PixelFormat::RGBA16, PixelFormat::RGBAf}) {
        const int bpp = bytesPerPixel(format);
        std::vector<std::byte> bytes(size_t(pixels * bpp));
        for (std::byte& b : bytes)
            b = std::byte(random() & 0xFF);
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
        plain[6] = -0.3f;
        std::vector<std::byte> fastBytes(bytes.size()), plainBytes(bytes.size());
        convertRowFromFloat(plain.data(), format, fastBytes.data(), pixels);
        reference::convertRowFromFloat(plain.data(), format, plainBytes.data(), pixels);
        EXPECT_EQ(fastBytes, plainBytes) << int(format);
    }
}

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

    const ColorMatrixRows keepsAlpha{{{0.8f, 0.15f, 0.05f, 0.1f}, {0.1f, 0.85f, 0.05f, 0}, {0.05f, 0.1f, 0.85f, -0.2f}, {0, 0, 0, 1}},
                                     {0.1f, 0, -0.05f, 0}};
    const ColorMatrixRows general{{{0.5f, 0.2f, 0, 0}, {0, 1, 0.3f, 0}, {0.2f, 0, 0.7f, 0.1f}, {0.3f, 0.3f, 0.3f, 0.5f}},
                                  {0, 0.1f, 0, 0.2f}};
    ASSERT_TRUE(keepsAlpha.keepsAlpha());
    ASSERT_FALSE(general.keepsAlpha());
    for (const ColorMatrixRows& m : {keepsAlpha, general}) {
        colorMatrixRow(m, top.data(), fast.data(), pixels);
        reference::colorMatrixRow(m, top.data(), plain.data(), pixels);
        expectRowsNear(fast, plain, 1e-5f, "colour matrix");
    }
}

// Opacity and masks must not move a value with the processor: every lane is
// the plain loop's to the bit, on every instruction set, for each length of
// tail.
TEST(CIPixelRows, ScalingAndMaskingRowsAreThePlainLoopsToTheBit)
{
    const std::vector<float> top = randomPremultiplied(4);
    const std::vector<float> bottom = randomPremultiplied(5);
    const float weights[3] = {0.2125f, 0.7154f, 0.0721f};
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        for (const int count : {1, 2, 3, pixels}) {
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
    hwy::SetSupportedTargetsForTest(0);
}
