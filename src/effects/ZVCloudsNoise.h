#pragma once

// The clouds' value noise: the integer hash from which the generator fills
// its 1024 × 1024 texture, and one octave of smooth-step interpolated
// lattice noise read from that texture, which the octave filter
// (ZV_CIF_CLayer) and the fused clouds filter (ZV_CIF_CMaster) share.
//
//   texel (column c, buffer row r) = round(clamp((Noise2d(s + c, s + r) + 1) / 2) × 255)
//
// The texture is a lookup table: lattice point (x, y) reads the red channel
// of column x, buffer row y (top row first), wrapping modulo the texture's
// size, whatever the output's scale.

#include "ci/Sampler.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// The noise value of an integer point, in (−1, 1]: unsigned 32-bit
// arithmetic wrapping on overflow, computed in double and rounded to float.
float Noise2d(std::uint32_t x, std::uint32_t y);

namespace zvclouds {

// Fills rows [firstRow, endRow) of an opaque grey BGRA texture with the
// hash at the seed, as the formula above says (halves round away from zero).
void fillTextureRows(std::uint8_t* bytes, std::size_t rowBytes, int width, std::uint32_t seed, int firstRow,
                     int endRow);
// The whole texture, in row bands on all cores.
void fillTexture(std::uint8_t* bytes, std::size_t rowBytes, int width, int height, std::uint32_t seed);

// The texture as the kernels read it; the sampler must be bound to the whole texture.
class LatticeTable {
public:
    explicit LatticeTable(const ci::Sampler& texture);

    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    std::int64_t width() const { return width_; }
    // A lattice coordinate (a whole number) brought into the texture's columns
    // or rows; one that is not finite reads as 0.
    std::int64_t column(double x) const { return reduced(x, width_); }
    std::int64_t rowIndex(double y) const { return reduced(y, height_); }
    // The texels of lattice row y.
    const float* row(std::int64_t y) const;
    // 2 × red − 1 of lattice point (x, row).
    float value(const float* row, std::int64_t x) const { return 2 * row[4 * wrapped(x, width_)] - 1; }

private:
    static std::int64_t reduced(double v, std::int64_t size)
    {
        return std::isfinite(v) ? wrapped(std::int64_t(std::fmod(v, double(size))), size) : 0;
    }
    static std::int64_t wrapped(std::int64_t v, std::int64_t size)
    {
        const std::int64_t m = v % size;
        return m < 0 ? m + size : m;
    }

    const ci::Sampler& texture_;
    std::int64_t width_ = 0;
    std::int64_t height_ = 0;
};

// One octave's scale per axis: p = (d + seed) × zoom × frequency.
struct OctaveScale {
    double seedX, seedY;
    double zoomX, zoomY;
    double frequencyX, frequencyY;
};

// Adds weight × f(d) to sum[i] for the pixels of one row whose centres lie
// at (x0 + i, y), i < count.
void addOctaveRow(const LatticeTable& table, const OctaveScale& scale, double x0, double y, int count,
                  float weight, float* sum);

} // namespace zvclouds
