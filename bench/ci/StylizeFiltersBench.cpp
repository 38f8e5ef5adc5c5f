// The stylize filters beside libvips, in one process, on the same 4096 x 4096
// premultiplied RGBA8 picture, both on 8 threads and both made to write
// every result pixel to memory: pixellate beside a shrink and a zoom, bloom
// and gloom beside a Gaussian and the same subtract, clip and add steps,
// edges beside a Sobel, the height field beside a threshold and a Gaussian,
// edge work beside two Gaussians, a subtract and a threshold. The hexagonal
// pixellate, crystallize and pointillize have no libvips peer: their
// throughput prints beside an 8-thread memcpy of the same bytes. The spot
// colour, the spot light and the shaded material run beside a plain
// 8-thread loop of the same formula over the same bytes, written to memory;
// the line overlay and the comic effect, made of the noise reduction, the
// edges and the CMYK halftone, print their throughput beside those filters'.

#include "support/EngineBenchSupport.h"

#include <algorithm>
#include <array>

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

// ---- Plain loops of the same formulas ----

// Runs band(y0, y1, in, out) over bands of the picture's rows (top first)
// on 8 threads, into memory; `in` and `out` are the whole pictures.
using Band = std::function<void(int y0, int y1, const std::uint8_t* in, std::uint8_t* out)>;

void plainLoop(benchmark::State& state, const Band& band)
{
    const std::vector<std::uint8_t>& in = picture();
    std::vector<std::uint8_t> out(in.size());
    tbb::task_arena arena(kThreads);
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<int>(0, kSide, 16), [&](const tbb::blocked_range<int>& rows) {
                band(rows.begin(), rows.end(), in.data(), out.data());
            });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] = megapixelRate(double(kSide) * kSide);
}

// The same over each row by itself.
void plainRowLoop(benchmark::State& state, const std::function<void(int y, const std::uint8_t* in, std::uint8_t* out)>& row)
{
    plainLoop(state, [&](int y0, int y1, const std::uint8_t* in, std::uint8_t* out) {
        for (int y = y0; y < y1; ++y)
            row(y, in + std::ptrdiff_t(y) * kRowBytes, out + std::ptrdiff_t(y) * kRowBytes);
    });
}

std::uint8_t toByte(float v)
{
    return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct SpotPair {
    float centre[3], replacement[3], closeness, exponent;
};

// The Spot Color palette's opening values, the filter's defaults.
const std::array<SpotPair, 3> kSpotPairs = {{
    {{20 / 255.f, 16 / 255.f, 18 / 255.f}, {112 / 255.f, 49 / 255.f, 50 / 255.f}, 0.22f, 1 - 0.98f},
    {{134 / 255.f, 78 / 255.f, 88 / 255.f}, {233 / 255.f, 143 / 255.f, 129 / 255.f}, 0.15f, 1 - 0.98f},
    {{235 / 255.f, 116 / 255.f, 85 / 255.f}, {232 / 255.f, 192 / 255.f, 155 / 255.f}, 0.5f, 1 - 0.99f},
}};

void spotColorLoop(benchmark::State& state)
{
    plainRowLoop(state, [](int, const std::uint8_t* in, std::uint8_t* out) {
        for (int x = 0; x < kSide; ++x, in += 4, out += 4) {
            const float a = in[3] / 255.0f;
            if (!(a > 0)) {
                std::fill_n(out, 4, 0);
                continue;
            }
            const float c[3] = {in[0] / 255.0f / a, in[1] / 255.0f / a, in[2] / 255.0f / a};
            const SpotPair* nearest = nullptr;
            float best = 0;
            for (const SpotPair& p : kSpotPairs) {
                const float d0 = c[0] - p.centre[0], d1 = c[1] - p.centre[1], d2 = c[2] - p.centre[2];
                const float square = d0 * d0 + d1 * d1 + d2 * d2;
                if (!nearest || square < best)
                    nearest = &p, best = square;
            }
            const float t = 1 - std::sqrt(best) / nearest->closeness;
            const float w = t > 0 ? std::pow(t, nearest->exponent) : 0.0f;
            for (int k = 0; k < 3; ++k)
                out[k] = toByte((c[k] + w * (nearest->replacement[k] - c[k])) * a);
            out[3] = in[3];
        }
    });
}

constexpr double kLightPosition[3] = {2600, 1800, 1500}, kLightPointsAt[3] = {1500, 2300, 0};
constexpr double kBrightness = 3, kConcentration = 0.1;

ci::ValueMap spotLightValues()
{
    return {{"inputLightPosition", ci::Vector(kLightPosition[0], kLightPosition[1], kLightPosition[2])},
            {"inputLightPointsAt", ci::Vector(kLightPointsAt[0], kLightPointsAt[1], kLightPointsAt[2])},
            {"inputBrightness", kBrightness}, {"inputConcentration", kConcentration},
            {"inputColor", ci::Color(1, 0.9, 0.8)}};
}

void spotLightLoop(benchmark::State& state)
{
    double axis[3];
    for (int k = 0; k < 3; ++k)
        axis[k] = kLightPointsAt[k] - kLightPosition[k];
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double& v : axis)
        v /= length;
    const float colour[3] = {float(kBrightness), float(0.9 * kBrightness), float(0.8 * kBrightness)};
    plainRowLoop(state, [&](int row, const std::uint8_t* in, std::uint8_t* out) {
        // Memory holds the top row first; the engine's y is up.
        const double ly = (kSide - 1 - row) + 0.5 - kLightPosition[1], lz = -kLightPosition[2];
        for (int x = 0; x < kSide; ++x, in += 4, out += 4) {
            const double lx = x + 0.5 - kLightPosition[0];
            const double inverse = 1 / std::sqrt(lx * lx + ly * ly + lz * lz);
            const float spot = float((lx * axis[0] + ly * axis[1] + lz * axis[2]) * inverse);
            const float incidence = float(-lz * inverse);
            const float light = spot > 0 && incidence > 0 ? std::pow(spot, float(kConcentration)) * incidence : 0.0f;
            const float a = in[3] / 255.0f;
            for (int k = 0; k < 3; ++k)
                out[k] = toByte(std::min(in[k] / 255.0f * colour[k] * light, a));
            out[3] = in[3];
        }
    });
}

// The shading picture: a lit ball, premultiplied RGBA8.
constexpr int kShadingSide = 256;
constexpr double kShadingScale = 10;

const std::vector<std::uint8_t>& shadingBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(std::size_t(kShadingSide) * kShadingSide * 4);
        for (int y = 0; y < kShadingSide; ++y)
            for (int x = 0; x < kShadingSide; ++x) {
                const float u = (x + 0.5f) / kShadingSide * 2 - 1, v = (y + 0.5f) / kShadingSide * 2 - 1;
                const float lit = std::clamp(1 - 0.6f * ((u + 0.4f) * (u + 0.4f) + (v + 0.4f) * (v + 0.4f)), 0.0f, 1.0f);
                std::uint8_t* p = b.data() + (std::size_t(y) * kShadingSide + std::size_t(x)) * 4;
                p[0] = toByte(lit), p[1] = toByte(0.8f * lit), p[2] = toByte(0.5f + 0.5f * lit * lit), p[3] = 255;
            }
        return b;
    }();
    return bytes;
}

ci::Image shadingImage()
{
    return ci::Image::imageWithBitmap(shadingBytes().data(), std::ptrdiff_t(kShadingSide) * 4, kShadingSide,
                                      kShadingSide, ci::PixelFormat::RGBA8);
}

void shadedMaterialLoop(benchmark::State& state)
{
    // The shading picture as floats, rows y up, as the formula samples it.
    const std::vector<std::uint8_t>& bytes = shadingBytes();
    const std::size_t rowFloats = std::size_t(kShadingSide) * 4;
    std::vector<float> shading(bytes.size());
    for (int y = 0; y < kShadingSide; ++y)
        for (std::size_t i = 0; i < rowFloats; ++i)
            shading[std::size_t(y) * rowFloats + i] = bytes[std::size_t(kShadingSide - 1 - y) * rowFloats + i] / 255.0f;
    const float half = kShadingSide / 2.0f, halfScale = float(kShadingScale / 2);
    plainLoop(state, [&](int y0, int y1, const std::uint8_t* in, std::uint8_t* out) {
        // The band's lumas and a pixel around, edge pixels repeated; rows top first.
        const int w = kSide + 2;
        std::vector<float> luma(std::size_t(w) * std::size_t(y1 - y0 + 2));
        for (int j = 0; j < y1 - y0 + 2; ++j) {
            const std::uint8_t* row = in + std::ptrdiff_t(std::clamp(y0 - 1 + j, 0, kSide - 1)) * kRowBytes;
            float* l = luma.data() + std::ptrdiff_t(j) * w;
            for (int i = 0; i < w; ++i) {
                const std::uint8_t* p = row + 4 * std::clamp(i - 1, 0, kSide - 1);
                l[i] = p[3] > 0 ? (0.2125f * p[0] + 0.7154f * p[1] + 0.0721f * p[2]) / p[3] : 0.0f;
            }
        }
        for (int y = y0; y < y1; ++y) {
            const float* at = luma.data() + std::ptrdiff_t(y - y0 + 1) * w + 1;
            const float* up = at - w;
            const float* down = at + w;
            const std::uint8_t* p = in + std::ptrdiff_t(y) * kRowBytes;
            std::uint8_t* o = out + std::ptrdiff_t(y) * kRowBytes;
            for (int x = 0; x < kSide; ++x, p += 4, o += 4) {
                const float dx = halfScale * (at[x + 1] - at[x - 1]);
                // The engine's y is up: the row above in memory is the higher one.
                const float dy = halfScale * (up[x] - down[x]);
                const float inverse = 1 / std::sqrt(dx * dx + dy * dy + 1);
                const float sx = std::clamp(half - dx * inverse * half - 0.5f, 0.0f, kShadingSide - 1.0f);
                const float sy = std::clamp(half - dy * inverse * half - 0.5f, 0.0f, kShadingSide - 1.0f);
                const int x0 = std::min(int(sx), kShadingSide - 2), yb = std::min(int(sy), kShadingSide - 2);
                const float wx = sx - float(x0), wy = sy - float(yb);
                const float* s0 = shading.data() + std::size_t(yb) * rowFloats + std::size_t(x0) * 4;
                const float* s1 = s0 + rowFloats;
                const float a = p[3] / 255.0f;
                for (int k = 0; k < 4; ++k) {
                    const float bottom = s0[k] + (s0[4 + k] - s0[k]) * wx, top = s1[k] + (s1[4 + k] - s1[k]) * wx;
                    o[k] = toByte((bottom + (top - bottom) * wy) * a);
                }
            }
        }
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
    // Beside a plain loop of the same formula.
    list.push_back({"SpotColor", [](benchmark::State& s) { filterOurs(s, "CISpotColor", {}); }, spotColorLoop,
        "plain-loop"});
    list.push_back({"SpotLight", [](benchmark::State& s) { filterOurs(s, "CISpotLight", spotLightValues()); },
        spotLightLoop, "plain-loop"});
    list.push_back({"ShadedMaterial/scale:10",
        [](benchmark::State& s) {
            filterOurs(s, "CIShadedMaterial", {{"inputShadingImage", shadingImage()}, {"inputScale", kShadingScale}});
        },
        shadedMaterialLoop, "plain-loop"});
    // Compositions, beside their parts (the edges above).
    list.push_back({"CMYKHalftone", [](benchmark::State& s) { filterOurs(s, "CICMYKHalftone", {}); }, {}});
    list.push_back({"NoiseReduction", [](benchmark::State& s) {
        filterOurs(s, "CINoiseReduction", {{"inputNoiseLevel", 0.07}, {"inputSharpness", 0.71}}); }, {}});
    list.push_back({"LineOverlay", [](benchmark::State& s) { filterOurs(s, "CILineOverlay", {}); }, {}});
    list.push_back({"ComicEffect", [](benchmark::State& s) { filterOurs(s, "CIComicEffect", {}); }, {}});
    return list;
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memcpy", bench::memcpyBaseline}});
}
