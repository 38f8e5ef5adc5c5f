#include "effects/ZVCloudsNoise.h"

#include "imagelib/RowBands.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Inlined into the texture's rows, where the compiler vectorises it: the
// hash is below 2^31, so it converts to double through a signed integer.
inline float noiseOf(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t n = y * 57u + x;
    n = (n << 13) ^ n;
    const std::uint32_t t = ((n * n * 15731u + 789221u) * n + 1376312589u) & 0x7fffffffu;
    return float(1.0 - double(std::int32_t(t)) / 1073741824.0);
}

} // namespace

float Noise2d(std::uint32_t x, std::uint32_t y) { return noiseOf(x, y); }

namespace zvclouds {

void fillTextureRows(std::uint8_t* bytes, std::size_t rowBytes, int width, std::uint32_t seed, int firstRow,
                     int endRow)
{
    for (int r = firstRow; r < endRow; ++r) {
        std::uint8_t* row = bytes + std::size_t(r) * rowBytes;
        const std::uint32_t y = seed + std::uint32_t(r);
        for (int c = 0; c < width; ++c) {
            double v = (double(noiseOf(seed + std::uint32_t(c), y)) + 1.0) * 0.5;
            v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
            // Not negative: truncation is the floor, and the fraction is exact.
            const double scaled = v * 255.0;
            const int whole = int(scaled);
            const std::uint32_t b = std::uint32_t(whole + (scaled - double(whole) >= 0.5 ? 1 : 0));
            const std::uint32_t pixel = b | (b << 8) | (b << 16) | 0xff000000u;
            std::memcpy(row + 4 * std::size_t(c), &pixel, 4);
        }
    }
}

void fillTexture(std::uint8_t* bytes, std::size_t rowBytes, int width, int height, std::uint32_t seed)
{
    if (!bytes || width <= 0 || height <= 0)
        return;
    imagelib::forEachRowBand(std::size_t(height), rowBytes, [&](std::size_t first, std::size_t end) {
        fillTextureRows(bytes, rowBytes, width, seed, int(first), int(end));
    });
}

LatticeTable::LatticeTable(const ci::Sampler& texture)
    : texture_(texture), width_(texture.region().width), height_(texture.region().height)
{
}

const float* LatticeTable::row(std::int64_t y) const
{
    // Buffer rows run top first; the sampler's rows run y up.
    const ci::PixelRect& region = texture_.region();
    return texture_.row(region.y + int(height_ - 1 - wrapped(y, height_)));
}

namespace {

// w1(t) = 3t² − 2t³; w0(t) = w1(1 − t) = 1 − w1(t).
inline double smoothStep(double t) { return t * t * (3 - 2 * t); }

} // namespace

void addOctaveRow(const LatticeTable& table, const OctaveScale& scale, double x0, double y, int count,
                  float weight, float* sum)
{
    const double py = (y + scale.seedY) * scale.zoomY * scale.frequencyY;
    const double latticeY = std::floor(py);
    const double wy1 = smoothStep(py - latticeY), wy0 = 1 - wy1;
    const std::int64_t Y = table.rowIndex(latticeY);
    const float* below = table.row(Y);
    const float* above = table.row(Y + 1);
    // Along a row the lattice column only grows, mostly by 0 or 1 a pixel:
    // the four corners carry over instead of being wrapped and read again.
    double lastLattice = std::numeric_limits<double>::quiet_NaN();
    std::int64_t X = 0;
    double b0 = 0, b1 = 0, a0 = 0, a1 = 0;
    const std::int64_t width = table.width();
    for (int i = 0; i < count; ++i) {
        const double px = (x0 + i + scale.seedX) * scale.zoomX * scale.frequencyX;
        const double latticeX = std::floor(px);
        if (latticeX != lastLattice) {
            if (latticeX == lastLattice + 1) {
                X = X + 1 == width ? 0 : X + 1;
                b0 = b1, a0 = a1;
            } else {
                X = table.column(latticeX);
                b0 = table.value(below, X), a0 = table.value(above, X);
            }
            b1 = table.value(below, X + 1), a1 = table.value(above, X + 1);
            lastLattice = latticeX;
        }
        const double wx1 = smoothStep(px - latticeX), wx0 = 1 - wx1;
        const double s0 = b0 * wx0 + b1 * wx1;
        const double s1 = a0 * wx0 + a1 * wx1;
        sum[i] += weight * float(s0 * wy0 + s1 * wy1);
    }
}

} // namespace zvclouds
