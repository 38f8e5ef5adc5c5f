/*
 * Turns control points into spline coefficients, the coefficients into a 256-entry table, and four
 * such tables into one values image. recalculateCurveValues runs the first two stages for a
 * channel and must follow any change to its points; the image makers only read the tables, through
 * combinedCurveEntries. Coefficient arrays are passed as bare pointers, so the caller of
 * fillCurveValuesIntoA provides the room.
 */
#include "adjustments/ZVCurveRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

void fillCurveValuesIntoA(float* A, float* B, float* C, float* D, const ZVCurvePoint* points, int count)
{
    if (count < 2)
        return;
    const int n = count;
    std::fill(A, A + n - 1, 0.0f);
    std::fill(B, B + n - 1, 0.0f);
    std::fill(C, C + n - 1, 0.0f);
    std::fill(D, D + n - 1, 0.0f);
    std::vector<float> h(std::size_t(n - 1));
    for (int i = 0; i + 1 < n; ++i)
        h[std::size_t(i)] = points[i + 1].x - points[i].x;

    // The tridiagonal system of the second derivatives, natural at both ends.
    std::vector<float> d(std::size_t(n), 1.0f), l(std::size_t(n - 1), 0.0f), u(std::size_t(n - 1), 0.0f),
        r(std::size_t(n), 0.0f), M(std::size_t(n), 0.0f);
    // Row i ties point i to its two neighbours. For (0, 0), (64, 128), (255, 255) the one inner
    // row has d = 2 × (64 + 191) = 510 and r = 6 × (127 / 191 − 128 / 64) ≈ −8.01. Two points have
    // no inner row, so the step's zero width is not divided by here.
    for (int i = 1; i + 1 < n; ++i) {
        const float hp = h[std::size_t(i - 1)], hi = h[std::size_t(i)];
        d[std::size_t(i)] = 2.0f * (hp + hi);
        u[std::size_t(i)] = hi;
        r[std::size_t(i)] = 6.0f * ((points[i + 1].y - points[i].y) / hi - (points[i].y - points[i - 1].y) / hp);
    }
    for (int i = 0; i + 2 < n; ++i)
        l[std::size_t(i)] = h[std::size_t(i)];
    // Forward elimination clears the entries below the diagonal. The last l is 0, which leaves the
    // end row as it was.
    for (int k = 0; k + 1 < n; ++k) {
        const float f = l[std::size_t(k)] / d[std::size_t(k)];
        d[std::size_t(k + 1)] -= u[std::size_t(k)] * f;
        r[std::size_t(k + 1)] -= f * r[std::size_t(k)];
    }
    // Back substitution covers the inner points only; the first and last M stay 0, which is what
    // makes the spline natural. In the example M[1] ≈ −8.01 / 510 ≈ −0.0157.
    for (int k = n - 2; k >= 1; --k)
        M[std::size_t(k)] = (r[std::size_t(k)] - u[std::size_t(k)] * M[std::size_t(k + 1)]) / d[std::size_t(k)];

    for (int i = 0; i + 1 < n; ++i) {
        const float hi = h[std::size_t(i)];
        // The step's zero-width segment is never evaluated.
        if (hi == 0.0f)
            continue;
        const float m0 = M[std::size_t(i)], m1 = M[std::size_t(i + 1)];
        A[i] = float(double(m1 - m0) / (6.0 * double(hi)));
        B[i] = m0 / 2.0f;
        C[i] = (points[i + 1].y - points[i].y) / hi - float(double(hi) * (2.0 * double(m0) + double(m1)) / 6.0);
        D[i] = points[i].y;
    }
}

float clamp0255(float value) { return std::clamp(value, 0.0f, 255.0f); }

namespace {

// The segment whose [x_i, x_i+1) holds x, or −1 outside the points.
int segmentAt(float x, const ZVCurvePoint* points, int count)
{
    // Half-open segments give a shared x to the segment on its right, and the last point's x to
    // none. In the step from (128, 0) to (128, 255) no x matches, so level 127 reads 0 and level
    // 128 reads 255.
    for (int i = 0; i + 1 < count; ++i)
        if (points[i].x <= x && x < points[i + 1].x)
            return i;
    return -1;
}

} // namespace

float getRealCurveValueAtX(float x, const ZVCurvePoint* points, int count, const float* A, const float* B,
                           const float* C, const float* D)
{
    if (count < 2)
        return 0.0f;
    if (x < points[0].x)
        return points[0].y;
    const int i = segmentAt(x, points, count);
    if (i < 0)
        return points[count - 1].y;
    const float t = x - points[i].x;
    return A[i] * t * t * t + B[i] * t * t + C[i] * t + D[i];
}

float getCurveValueAtX(float x, const ZVCurvePoint* points, int count, const float* A, const float* B,
                       const float* C, const float* D)
{
    const float value = getRealCurveValueAtX(x, points, count, A, B, C, D);
    // Only the spline is rounded; the ends' levels are answered as they are.
    if (count < 2 || segmentAt(x, points, count) < 0)
        return value;
    return clamp0255(std::round(value));
}

void recalculateCurveValues(ZVCurveChannel& channel)
{
    const int n = int(channel.points.size());
    // An empty channel would give n − 1 = −1, which as a size is enormous.
    const std::size_t segments = n > 1 ? std::size_t(n - 1) : 0;
    channel.A.assign(segments, 0.0f);
    channel.B.assign(segments, 0.0f);
    channel.C.assign(segments, 0.0f);
    channel.D.assign(segments, 0.0f);
    fillCurveValuesIntoA(channel.A.data(), channel.B.data(), channel.C.data(), channel.D.data(),
                         channel.points.data(), n);
    for (int x = 0; x < 256; ++x)
        channel.table[std::size_t(x)] = getCurveValueAtX(float(x), channel.points.data(), n, channel.A.data(),
                                                         channel.B.data(), channel.C.data(), channel.D.data());
}

ZVCurveEntries combinedCurveEntries(const ZVCurveChannels& channels)
{
    ZVCurveEntries entries{};
    const ZVCurveTable& composite = channels[ZVCurveComposite].table;
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t k = 0; k < 3; ++k) {
            // An end level reaches the table unclamped, so the clamp keeps j within 0 to 255. An
            // entry of 127.6 reads composite[127].
            const auto j = std::size_t(clamp0255(channels[k + 1].table[i]));
            entries[i][k] = clamp0255(composite[j]);
        }
    return entries;
}

ci::Image floatValuesImage(const ZVCurveChannels& channels)
{
    const ZVCurveEntries entries = combinedCurveEntries(channels);
    auto pixels = std::make_shared<std::array<float, 256 * 4>>();
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t k = 0; k < 3; ++k)
            (*pixels)[4 * i + k] = entries[i][k] / 255.0f;
        (*pixels)[4 * i + 3] = 1.0f;
    }
    // The shared pointer goes along as the last argument so that the pixels outlive this function.
    return ci::Image::imageWithBitmap(pixels->data(), 256 * 4 * sizeof(float), 256, 1, ci::PixelFormat::RGBAf,
                                      pixels);
}

ci::Image byteValuesImage(const ZVCurveChannels& channels)
{
    const ZVCurveEntries entries = combinedCurveEntries(channels);
    auto pixels = std::make_shared<std::array<std::uint8_t, 256 * 4>>();
    for (std::size_t i = 0; i < 256; ++i) {
        (*pixels)[4 * i] = 255;
        // Alpha comes first in ARGB8, so the colours start one byte in; the conversion drops
        // fractions.
        for (std::size_t k = 0; k < 3; ++k)
            (*pixels)[4 * i + 1 + k] = std::uint8_t(entries[i][k] / 255.0f * 255.0f);
    }
    return ci::Image::imageWithBitmap(pixels->data(), 256 * 4, 256, 1, ci::PixelFormat::ARGB8, pixels);
}
