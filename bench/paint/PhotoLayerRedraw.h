#pragma once

// What the painting tools' redraw benchmarks share: a 6000 x 4000
// photographic layer, the stroke's full mask over it, the two redrawn
// regions (a 256 x 256 dirty rectangle and a 1920 x 1080 view) in the middle
// of the layer, and libvips set up for 8 threads without its cache.

// oneTBB and GLib before Qt's keyword macros: the programs define QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <vips/vips.h>

#include "ci/Image.h"
#include "support/VipsRun.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace photoredraw {

inline constexpr int kWidth = 6000;
inline constexpr int kHeight = 4000;
inline constexpr int kThreads = 8;
inline constexpr std::ptrdiff_t kRowBytes = std::ptrdiff_t(kWidth) * 4;

struct Region {
    const char* name;
    int width;
    int height;
};
inline const Region kRegions[] = {{"dirty256", 256, 256}, {"view1920x1080", 1920, 1080}};

// Smooth gradients, broad shapes and a little noise, opaque; red first, or
// blue first as the layers hold their pixels.
inline void fillPhoto(std::uint8_t* bytes, bool blueFirst)
{
    tbb::parallel_for(0, kHeight, [&](int y) {
        std::uint32_t state = 2654435761u ^ std::uint32_t(y) * 40503u;
        std::uint8_t* row = bytes + std::ptrdiff_t(y) * kRowBytes;
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            const float noise = float(state & 0xff) / 255.0f - 0.5f;
            const float u = float(x) / kWidth, v = float(y) / kHeight;
            const float bump = std::exp(-8.0f * ((u - 0.4f) * (u - 0.4f) + (v - 0.6f) * (v - 0.6f)));
            const float rgb[3] = {0.2f + 0.6f * u + 0.2f * bump, 0.3f + 0.5f * v * (1 - u), 0.8f - 0.5f * bump};
            for (int c = 0; c < 3; ++c) {
                const float value = rgb[blueFirst ? 2 - c : c] + 0.1f * noise;
                row[4 * x + c] = std::uint8_t(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255));
            }
            row[4 * x + 3] = 255;
        }
    });
}

// The stroke's surface where the brush has gone everywhere: full alpha.
inline const std::vector<std::uint8_t>& maskPixels()
{
    static const std::vector<std::uint8_t> bytes(std::size_t(kRowBytes) * kHeight, 255);
    return bytes;
}

// The region in the middle of the layer, in Core Image space (y up).
inline ci::Rect regionRect(const Region& region)
{
    return ci::Rect((kWidth - region.width) / 2, (kHeight - region.height) / 2, region.width, region.height);
}

inline std::string caseName(const char* side, const Region& region) { return std::string(side) + "/" + region.name; }

template <class Run>
void addCase(const std::string& name, Run run)
{
    benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// False when libvips cannot start.
inline bool startLibvips(const char* program)
{
    if (!zvbench::startVips(program, kThreads))
        return false;
    return true;
}

} // namespace photoredraw
