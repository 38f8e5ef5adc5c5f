// The stylize filters beside libvips, in one process, on the same 4096 x 4096
// premultiplied RGBA8 picture, both on 8 threads and both made to write
// every result pixel to memory: pixellate beside a shrink and a zoom, bloom
// and gloom beside a Gaussian and the same subtract, clip and add steps,
// edges beside a Sobel, the height field beside a threshold and a Gaussian,
// edge work beside two Gaussians, a subtract and a threshold. The hexagonal
// pixellate, crystallize and pointillize have no libvips peer: their
// throughput prints beside an 8-thread memcpy of the same bytes.

#include "support/EngineBenchSupport.h"

namespace bench {
namespace {

using VipsStep = std::function<int(VipsImage** out)>;

// Runs the steps in turn, each kept in the chain; null at the first failure.
VipsImage* run(VipsChain& chain, VipsImage*& out, const VipsStep& step)
{
    VipsImage* made = nullptr;
    if (step(&made))
        return out = nullptr;
    return out = chain.keep(made);
}

VipsImage* blurred(VipsChain& chain, VipsImage* in, double sigma)
{
    VipsImage* out = nullptr;
    return run(chain, out, [&](VipsImage** o) { return vips_gaussblur(in, o, sigma, "min_ampl", 0.011, nullptr); });
}

void pixellateTheirs(benchmark::State& state)
{
    renderTheirs(state, [](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage *small = nullptr, *out = nullptr;
        if (!run(chain, small, [&](VipsImage** o) { return vips_shrink(in, o, 8.0, 8.0, nullptr); }))
            return nullptr;
        return run(chain, out, [&](VipsImage** o) { return vips_zoom(small, o, 8, 8, nullptr); });
    });
}

// Bloom: in + max(0, blur − in); gloom: in − max(0, in − blur). The cast to
// 8 bits is the clip at 0.
void glowTheirs(benchmark::State& state, bool bloom)
{
    renderTheirs(state, [bloom](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* blur = blurred(chain, in, 10);
        if (!blur)
            return nullptr;
        VipsImage *difference = nullptr, *clipped = nullptr, *mixed = nullptr;
        if (!run(chain, difference, [&](VipsImage** o) {
                return bloom ? vips_subtract(blur, in, o, nullptr) : vips_subtract(in, blur, o, nullptr);
            })
            || !run(chain, clipped, [&](VipsImage** o) { return vips_cast(difference, o, VIPS_FORMAT_UCHAR, nullptr); })
            || !run(chain, mixed, [&](VipsImage** o) {
                   return bloom ? vips_add(in, clipped, o, nullptr) : vips_subtract(in, clipped, o, nullptr);
               }))
            return nullptr;
        return asUchar(chain, mixed);
    });
}

void sobelTheirs(benchmark::State& state)
{
    renderTheirs(state, [](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* out = nullptr;
        return asUchar(chain, run(chain, out, [&](VipsImage** o) { return vips_sobel(in, o, nullptr); }));
    });
}

void heightFieldTheirs(benchmark::State& state)
{
    renderTheirs(state, [](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* mask = nullptr;
        if (!run(chain, mask, [&](VipsImage** o) { return vips_moreeq_const1(in, o, 128.0, nullptr); }))
            return nullptr;
        return asUchar(chain, blurred(chain, mask, 5));
    });
}

void edgeWorkTheirs(benchmark::State& state)
{
    renderTheirs(state, [](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* narrow = blurred(chain, in, 3);
        VipsImage* wide = blurred(chain, in, 4.8);
        if (!narrow || !wide)
            return nullptr;
        VipsImage *difference = nullptr, *out = nullptr;
        if (!run(chain, difference, [&](VipsImage** o) { return vips_subtract(narrow, wide, o, nullptr); }))
            return nullptr;
        return run(chain, out, [&](VipsImage** o) { return vips_more_const1(difference, o, 0.0, nullptr); });
    });
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back({"Pixellate/scale:8",
        [](benchmark::State& s) {
            filterOurs(s, "CIPixellate", {{"inputScale", 8.0}, {"inputCenter", ci::Vector(4, 4)}});
        },
        pixellateTheirs});
    const ci::ValueMap glow = {{"inputRadius", 10.0}, {"inputIntensity", 1.0}};
    list.push_back({"Bloom/radius:10", [glow](benchmark::State& s) { filterOurs(s, "CIBloom", glow); },
        [](benchmark::State& s) { glowTheirs(s, true); }});
    list.push_back({"Gloom/radius:10", [glow](benchmark::State& s) { filterOurs(s, "CIGloom", glow); },
        [](benchmark::State& s) { glowTheirs(s, false); }});
    list.push_back({"Edges", [](benchmark::State& s) { filterOurs(s, "CIEdges", {}); }, sobelTheirs});
    list.push_back({"HeightField/radius:10",
        [](benchmark::State& s) { filterOurs(s, "CIHeightFieldFromMask", {{"inputRadius", 10.0}}); },
        heightFieldTheirs});
    list.push_back({"EdgeWork/radius:3", [](benchmark::State& s) { filterOurs(s, "CIEdgeWork", {{"inputRadius", 3.0}}); },
        edgeWorkTheirs});
    // No libvips peer: throughput only, beside the memcpy.
    list.push_back({"HexagonalPixellate/scale:8",
        [](benchmark::State& s) { filterOurs(s, "CIHexagonalPixellate", {{"inputScale", 8.0}}); }, {}});
    list.push_back({"Crystallize/radius:20",
        [](benchmark::State& s) { filterOurs(s, "CICrystallize", {{"inputRadius", 20.0}}); }, {}});
    list.push_back({"Pointillize/radius:20",
        [](benchmark::State& s) { filterOurs(s, "CIPointillize", {{"inputRadius", 20.0}}); }, {}});
    return list;
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memcpy", bench::memcpyBaseline}});
}
