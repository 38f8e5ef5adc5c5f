// CIRandomGenerator: an infinite image of noise. Pixel (x, y) gets four
// independent values uniform in [0, 1) from a counter-based hash of its
// integer coordinates (two SplitMix64 finalisations, 32 bits per value, the top 24
// kept), so a pixel has the same value whatever the tiling or the order of
// the render. The fourth value is alpha; the colour is premultiplied by it.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <cstdint>

namespace ci {
namespace {

inline std::uint64_t splitMix64(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

inline float unitFloat(std::uint32_t bits)
{
    return float(bits >> 8) * (1.0f / 16777216.0f);
}

Image randomGeneratorOutput(const FilterInputs&)
{
    static const GeneralKernel kernel("CIRandomGenerator", [](const KernelOutput& out, std::span<const Sampler>) {
        constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ull;
        for (int y = out.region.y; y < out.region.maxY(); ++y) {
            float* o = out.row(y);
            const std::uint64_t rowKey = std::uint64_t(std::uint32_t(y)) << 32;
            for (int x = out.region.x; x < out.region.maxX(); ++x, o += 4) {
                // An odd multiplier keeps distinct coordinates distinct; the
                // finaliser is a bijection, so they stay so.
                const std::uint64_t key = (rowKey | std::uint32_t(x)) * golden;
                const std::uint64_t first = splitMix64(key);
                const std::uint64_t second = splitMix64(key ^ 0x5851f42d4c957f2dull);
                const float a = unitFloat(std::uint32_t(second >> 32));
                o[0] = unitFloat(std::uint32_t(first)) * a;
                o[1] = unitFloat(std::uint32_t(first >> 32)) * a;
                o[2] = unitFloat(std::uint32_t(second)) * a;
                o[3] = a;
            }
        }
    });
    return kernel.apply(infiniteRect(), {}, {});
}

} // namespace

void registerRandomGeneratorFilter()
{
    static const FilterDescription description{
        .name = "CIRandomGenerator",
        .displayName = "Random Generator",
        .categories = {"CICategoryGenerator", "CICategoryVideo", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {},
    };
    registerFilterFunction(description, randomGeneratorOutput);
}

} // namespace ci
