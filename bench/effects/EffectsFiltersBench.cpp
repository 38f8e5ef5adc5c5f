// The effect filters on a 4000 x 3000 output, ours beside libvips doing the
// same sum in the same process, both on 8 threads, libvips's cache off and
// every result written to memory:
// - clouds: per octave vips_mapim (bilinear) on the same texture at the
//   smooth-step warped lattice coordinates from vips_xyz and arithmetic,
//   weighted, summed and mapped with vips_linear;
// - noise: vips_gaussnoise of the same mean and deviation scaled, added and
//   clamped the same way (the statistics of what was added are compared);
// - reflection: vips_extract_area, vips_flip, a fade ramp from vips_xyz and
//   vips_insert;
// - mask invert: vips_flatten over the edge colour and vips_invert.
// Beside them, the fill of the clouds' 1024 x 1024 texture, which each
// opening of the Clouds palette waits for, against a memset of the same
// 4 MiB, both on 8 threads.

// oneTBB and GLib before Qt's keyword macros: the program defines QT_NO_KEYWORDS.
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <vips/vips.h>

#include "ci/Context.h"
#include "ci/Filter.h"
#include "effects/ZVCloudsNoise.h"
#include "effects/ZVEffectsFilters.h"
#include "support/MedianTimesReporter.h"
#include "support/PhotoLayer.h"
#include "support/VipsRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both sides take their dimensions from these constants: the render rectangle, the libvips graphs
// and the comparison loops. Changing one therefore changes the two workloads together and keeps
// their buffers comparable.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kThreads = 8;
constexpr int kTexture = 1024;
constexpr double kSeed = 517;
constexpr double kAmount = 25;
// kBand may not exceed kHeight, because theirReflection cuts its band starting at row kHeight −
// kBand. kCutOff is a divisor there, so it must not be zero.
constexpr double kBand = 1000, kSpace = 1, kOpacity = 0.8, kCutOff = 0.38;
// Signed, so that row offsets can be computed from an int row number without mixing signed and
// unsigned: 4000 x 4 = 16000 bytes a row.
constexpr std::ptrdiff_t kRowBytes = std::ptrdiff_t(kWidth) * 4;

using Bytes = std::vector<std::uint8_t>;

// The generator's texture for texture seed 1234.
const Bytes& textureBytes()
{
    // A function-local static is filled on the first call and only read afterwards. Both sides
    // sample these same bytes, so the noise itself cannot cause a difference between them.
    static const Bytes bytes = [] {
        Bytes b(std::size_t(kTexture) * kTexture * 4);
        for (int r = 0; r < kTexture; ++r)
            for (int c = 0; c < kTexture; ++c) {
                // Maps noise from −1..1 to 0..1 and clamps any overshoot, so the byte conversion
                // below cannot wrap. A noise value of 0 gives 0.5, then 127.5, which lround turns
                // into 128.
                const double v = std::clamp((Noise2d(1234u + c, 1234u + r) + 1.0) * 0.5, 0.0, 1.0);
                std::uint8_t* p = b.data() + (std::size_t(r) * kTexture + c) * 4;
                p[0] = p[1] = p[2] = std::uint8_t(std::lround(v * 255));
                p[3] = 255;
            }
        return b;
    }();
    return bytes;
}

const Bytes& layerBytes()
{
    // The images built from this buffer hold a pointer into it. Being static, it stays at one
    // address for the whole run.
    static const Bytes bytes = zvbench::photoLayer(kWidth, kHeight);
    return bytes;
}

// A layer mask: grey levels where painted, transparent in a band across the middle.
const Bytes& maskBytes()
{
    static const Bytes bytes = [] {
        Bytes b(std::size_t(kRowBytes) * kHeight);
        tbb::parallel_for(0, kHeight, [&](int y) {
            std::uint8_t* row = b.data() + std::ptrdiff_t(y) * kRowBytes;
            // Strict comparisons on both ends, so the hole covers rows 1001 to 1499.
            const bool hole = y > kHeight / 3 && y < kHeight / 2;
            for (int x = 0; x < kWidth; ++x) {
                // Integer division makes a left to right ramp that stops just short of white: x =
                // 2000 gives 127 and x = 3999 gives 254.
                const std::uint8_t grey = std::uint8_t((x * 255) / kWidth);
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = hole ? 0 : grey;
                // In the hole colour and alpha are both 0, which lets the mask invert case show
                // how transparent pixels are treated, not just how grey levels are inverted.
                row[4 * x + 3] = hole ? 0 : 255;
            }
        });
        return b;
    }();
    return bytes;
}

ci::Image layerImage(const Bytes& bytes)
{
    // Takes the raw pointer, so the caller's vector must outlive the image. The callers pass the
    // static buffers above. The size is fixed here, so only kWidth x kHeight BGRA buffers fit.
    return ci::Image::imageWithBitmap(bytes.data(), kRowBytes, kWidth, kHeight, ci::PixelFormat::BGRA8);
}

// The only filter input with pixels is the 1024 x 1024 texture, so the output size comes from the
// rectangle that runOurs renders. Black to white as end colours makes the result grey, which lets
// one channel stand for all three when it is compared.
ci::Image cloudsImage()
{
    const ci::Image texture = ci::Image::imageWithBitmap(textureBytes().data(), kTexture * 4, kTexture, kTexture,
                                                         ci::PixelFormat::BGRA8);
    return ci::Filter::filterWithName("ZV_CIF_CMaster", {{"inputTexture", texture},
                                                         {"inputBeginColor", ci::Color::black()},
                                                         {"inputEndColor", ci::Color::white()},
                                                         {"inputSeed", kSeed}})
        ->outputImage();
}

ci::Image noiseImage()
{
    return ci::Filter::filterWithName("ZV_CIF_Noise", {{"inputImage", layerImage(layerBytes())},
                                                       {"inputAmount", kAmount},
                                                       {"inputIsMonochrome", 0.0}})
        ->outputImage();
}

ci::Image reflectionImage()
{
    // The band and the gap come on top of the layer's own height, so this case has to be rendered
    // 3000 + 1000 + 1 = 4001 rows high. main sets that as its outputHeight.
    return ci::Filter::filterWithName("ZVReflectionFilter", {{"inputImage", layerImage(layerBytes())},
                                                             {"height", kBand},
                                                             {"space", kSpace},
                                                             {"opacity", kOpacity},
                                                             {"cutOffValue", kCutOff}})
        ->outputImage();
}

ci::Image maskInvertImage()
{
    return ci::Filter::filterWithName("ZVMaskLayerInvert", {{"inputImage", layerImage(maskBytes())},
                                                            {"inputImageSize", ci::Vector(kWidth, kHeight)},
                                                            {"inputIsBlackEdge", 1.0}})
        ->outputImage();
}

// One effect with its two implementations. The name is also the key for the stored results and the
// stem of the two benchmark names, so it has to be unique. outputHeight sizes our render buffer
// and the later comparison, and the libvips result must have as many rows.
struct Case {
    std::string name;
    std::function<ci::Image()> ours;
    int outputHeight;
    // Builds libvips's result through the chain, which keeps and releases its images.
    std::function<VipsImage*(zvbench::VipsChain& chain)> theirs;
};

// The last result of each side, kept to compare.
std::map<std::string, Bytes> lastOurs, lastTheirs;
std::map<std::string, int> theirBands;

// The context, the arena and the output buffer are made before the loop and so stay out of the
// timing. Building the filter graph is inside it, as building the chain is part of the libvips
// case.
void runOurs(benchmark::State& state, const Case& c)
{
    const ci::Context context;
    tbb::task_arena arena(kThreads);
    Bytes out(std::size_t(kRowBytes) * std::size_t(c.outputHeight));
    for (auto _ : state) {
        const ci::Image image = c.ours();
        // Rendering inside the arena caps the TBB work it starts at kThreads, the same number that
        // startVips is given.
        arena.execute([&] {
            context.render(image, out.data(), kRowBytes, ci::Rect(0, 0, kWidth, c.outputHeight),
                           ci::PixelFormat::BGRA8);
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The benchmark library may call this function several times while it settles on an iteration
    // count. Each call overwrites the entry, so the result of the last one is what gets compared.
    lastOurs[c.name] = std::move(out);
}

void runTheirs(benchmark::State& state, const Case& c)
{
    zvbench::VipsResult last;
    zvbench::runVipsPipeline(state, c.theirs, last);
    lastTheirs[c.name] = std::move(last.bytes);
    theirBands[c.name] = last.bands;
}

// The texture's 4 MiB: filled by the generator's banded fill, or set by memset in eight bands.
void textureFill(benchmark::State& state, bool fill)
{
    constexpr std::size_t rowBytes = std::size_t(kTexture) * 4;
    Bytes out(rowBytes * kTexture);
    tbb::task_arena arena(kThreads);
    std::uint32_t seed = 0;
    for (auto _ : state) {
        arena.execute([&] {
            if (fill) {
                // The seed changes on every iteration, so no fill can reuse the previous texture.
                // The increment happens before the remainder, which keeps the seed within 0 to
                // 1976436.
                zvclouds::fillTexture(out.data(), rowBytes, kTexture, kTexture, ++seed % 1976437);
            } else {
                // 4 MiB over eight bands is 524288 bytes each with no remainder. Another thread
                // count must also divide the size evenly, or the tail would be left unset.
                const std::size_t band = out.size() / kThreads;
                tbb::parallel_for(0, kThreads, [&](int b) {
                    // The value follows the seed's low byte, so successive iterations write
                    // different contents, as the generator does.
                    std::memset(out.data() + std::size_t(b) * band, int(seed & 0xff), band);
                });
                ++seed;
            }
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

using Chain = zvbench::VipsChain;

// `out` names the call's result, as libvips's own calls write it.
#define VIPS_STEP(chain, call)                                                                                   \
    chain([&](VipsImage** result) {                                                                              \
        VipsImage*& out = *result;                                                                               \
        return call;                                                                                             \
    })

// libvips does not copy the memory it is given here, so the bytes must stay alive until the
// pipeline has been evaluated. The constructor returns a pointer, while a chain step reports 0 for
// success and −1 for failure, hence the translation.
VipsImage* memoryImage(Chain& chain, const Bytes& bytes, int width, int height)
{
    return chain([&](VipsImage** out) {
        *out = vips_image_new_from_memory(bytes.data(), bytes.size(), width, height, 4, VIPS_FORMAT_UCHAR);
        return *out ? 0 : -1;
    });
}

// Σ 2^−k × bilinear(texture, lattice + smoothstep(fraction)), mapped to 0..255.
VipsImage* theirClouds(Chain& chain)
{
    // Steps from here on only describe a graph. libvips computes pixels when the final image is
    // written out, so the intermediate images must live until then, which is why each one goes
    // through the chain.
    VipsImage* rgba = memoryImage(chain, textureBytes(), kTexture, kTexture);
    // Band 2 is red in BGRA order. The texture's three colour bands are equal, so a single band
    // carries everything and keeps the arithmetic to one channel.
    VipsImage* red = VIPS_STEP(chain, vips_extract_band(rgba, &out, 2, nullptr));
    // Undoes the byte encoding: 0 becomes −1 and 255 becomes 1.
    VipsImage* values = VIPS_STEP(chain, vips_linear1(red, &out, 2.0 / 255, -1.0, nullptr));
    // One more row and column, wrapped, for the lattice's right and top neighbours.
    VipsImage* table = VIPS_STEP(chain, vips_embed(values, &out, 0, 0, kTexture + 1, kTexture + 1, "extend",
                                                   VIPS_EXTEND_REPEAT, nullptr));
    VipsImage* xyz = VIPS_STEP(chain, vips_xyz(&out, kWidth, kHeight, nullptr));
    VipsImage* column = VIPS_STEP(chain, vips_extract_band(xyz, &out, 0, nullptr));
    VipsImage* row = VIPS_STEP(chain, vips_extract_band(xyz, &out, 1, nullptr));
    // Pixel centres in y-up space, offset by the seed.
    VipsImage* cx = VIPS_STEP(chain, vips_linear1(column, &out, 1.0, 0.5 + kSeed, nullptr));
    // libvips counts rows downwards, so the factor −1 flips them: row 0 gets 3516.5 and row 2999
    // gets 517.5.
    VipsImage* cy = VIPS_STEP(chain, vips_linear1(row, &out, -1.0, kHeight - 0.5 + kSeed, nullptr));
    // Turns pixel centres into texture coordinates whose fraction has been smoothed, so that plain
    // bilinear sampling yields smooth-step interpolation. For column 0 in the first octave, 517.5
    // x 0.0104167 = 5.3906; the fraction 0.3906 becomes 0.1526 x 2.2188 = 0.3386, giving the
    // coordinate 5.3386.
    auto warped = [&](VipsImage* centre, double scale) {
        VipsImage* p = VIPS_STEP(chain, vips_linear1(centre, &out, scale, 0.0, nullptr));
        VipsImage* lattice = VIPS_STEP(chain, vips_floor(p, &out, nullptr));
        VipsImage* f = VIPS_STEP(chain, vips_subtract(p, lattice, &out, nullptr));
        VipsImage* ff = VIPS_STEP(chain, vips_multiply(f, f, &out, nullptr));
        VipsImage* threeMinusTwoF = VIPS_STEP(chain, vips_linear1(f, &out, -2.0, 3.0, nullptr));
        VipsImage* smooth = VIPS_STEP(chain, vips_multiply(ff, threeMinusTwoF, &out, nullptr));
        // Only the whole lattice part is wrapped, before the fraction is added back. A coordinate
        // can thus lie between 1023 and 1024, where sampling needs the extra column or row of the
        // table. In the last octave the right edge reaches lattice 6022, which wraps to 902.
        VipsImage* wrapped = VIPS_STEP(chain, vips_remainder_const1(lattice, &out, double(kTexture), nullptr));
        return VIPS_STEP(chain, vips_add(wrapped, smooth, &out, nullptr));
    };
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    VipsImage* sum = nullptr;
    // Kept as a float and widened on use, so the scale carries single-precision rounding. Doubling
    // a float is exact, so the eight octaves add no further error.
    float frequency = 0.33333334f;
    double persistence = 1;
    for (int k = 0; k < 8; ++k) {
        const double scale = 0.03125 * double(frequency);
        // Both warped calls run inside this outer step, so the chain is entered again before the
        // step returns. vips_mapim reads x from band 0 and y from band 1, which fixes the order of
        // the two arguments.
        VipsImage* coordinates = VIPS_STEP(chain, vips_bandjoin2(warped(cx, scale), warped(cy, scale), &out, nullptr));
        VipsImage* sampled = VIPS_STEP(chain, vips_mapim(table, &out, coordinates, "interpolate", bilinear, nullptr));
        VipsImage* weighted = VIPS_STEP(chain, vips_linear1(sampled, &out, persistence, 0.0, nullptr));
        // The first octave starts the sum, as there is no image to add to yet. The weights 1, 1/2,
        // … 1/128 add up to 1.992, so the sum can leave −1..1.
        sum = k == 0 ? weighted : VIPS_STEP(chain, vips_add(sum, weighted, &out, nullptr));
        frequency *= 2;
        persistence /= 2;
    }
    // The mapim operations hold their own references to the interpolator, so this one can be
    // dropped before the pipeline runs.
    g_object_unref(bilinear);
    // 255 × (s + 1) / 2, rounded.
    VipsImage* mapped = VIPS_STEP(chain, vips_linear1(sum, &out, 127.5, 128.0, nullptr));
    return VIPS_STEP(chain, vips_cast(mapped, &out, VIPS_FORMAT_UCHAR, nullptr));
}

// (N(32767, 9000) / 65535 − 0.5) × 8 × amount in 8-bit units added to each colour band.
VipsImage* theirNoise(Chain& chain)
{
    VipsImage* layer = memoryImage(chain, layerBytes(), kWidth, kHeight);
    VipsImage* colour = VIPS_STEP(chain, vips_extract_band(layer, &out, 0, "n", 3, nullptr));
    VipsImage* alpha = VIPS_STEP(chain, vips_extract_band(layer, &out, 3, nullptr));
    VipsImage* bands[3];
    // With an amount of 25 this is 2 x 255 / 65535 = 0.00778, so a sigma of 9000 becomes about 70
    // grey levels. The mean lands at −0.004, practically zero.
    const double scale = 8 * kAmount / 100 * 255 / 65535;
    for (int b = 0; b < 3; ++b) {
        // A seed per band gives each colour channel its own noise field. With one shared seed the
        // three would be equal and the noise would be monochrome, unlike our side, which runs with
        // inputIsMonochrome at 0.
        VipsImage* gauss = VIPS_STEP(chain, vips_gaussnoise(&out, kWidth, kHeight, "mean", 32767.0, "sigma", 9000.0,
                                                            "seed", 13 + b, nullptr));
        bands[b] = VIPS_STEP(chain, vips_linear1(gauss, &out, scale, -32767.5 * scale, nullptr));
    }
    VipsImage* noise = VIPS_STEP(chain, vips_bandjoin(bands, &out, 3, nullptr));
    VipsImage* sum = VIPS_STEP(chain, vips_add(colour, noise, &out, nullptr));
    VipsImage* rounded = VIPS_STEP(chain, vips_linear1(sum, &out, 1.0, 0.5, nullptr));
    VipsImage* clamped = VIPS_STEP(chain, vips_cast(rounded, &out, VIPS_FORMAT_UCHAR, nullptr));
    // Alpha was split off before the addition and is joined back untouched. This restores four
    // bands in BGRA order, the layout noiseStatistics expects of both sides.
    return VIPS_STEP(chain, vips_bandjoin2(clamped, alpha, &out, nullptr));
}

// The bottom band flipped, faded by opacity × max(1 − t / cut-off, 0)³, below the image.
VipsImage* theirReflection(Chain& chain)
{
    const int band = int(kBand), total = int(kBand + kSpace) + kHeight;
    VipsImage* layer = memoryImage(chain, layerBytes(), kWidth, kHeight);
    VipsImage* bottom = VIPS_STEP(chain, vips_extract_area(layer, &out, 0, kHeight - band, kWidth, band, nullptr));
    VipsImage* flipped = VIPS_STEP(chain, vips_flip(bottom, &out, VIPS_DIRECTION_VERTICAL, nullptr));
    // The fade depends on the row alone, so the ramp is computed one pixel wide and stretched
    // afterwards. That way the power function runs 1000 times and not four million times.
    VipsImage* xyz = VIPS_STEP(chain, vips_xyz(&out, 1, band, nullptr));
    VipsImage* row = VIPS_STEP(chain, vips_extract_band(xyz, &out, 1, nullptr));
    // Row r from the reflection's top: t = (r + 0.5) / band; x = 1 − t / cut-off.
    VipsImage* x = VIPS_STEP(chain, vips_linear1(row, &out, -1.0 / (band * kCutOff), 1 - 0.5 / (band * kCutOff), nullptr));
    VipsImage* magnitude = VIPS_STEP(chain, vips_abs(x, &out, nullptr));
    // x + |x| is 2x for positive x and 0 otherwise, which clips the ramp without a separate
    // maximum operation. The factor 2 becomes 8 in the cube, and the division by 8 below removes
    // it.
    VipsImage* positive = VIPS_STEP(chain, vips_add(x, magnitude, &out, nullptr)); // 2 max(x, 0)
    VipsImage* cube = VIPS_STEP(chain, vips_pow_const1(positive, &out, 3.0, nullptr));
    VipsImage* ramp = VIPS_STEP(chain, vips_linear1(cube, &out, kOpacity / 8, 0.0, nullptr));
    VipsImage* wideRamp = VIPS_STEP(chain, vips_embed(ramp, &out, 0, 0, kWidth, band, "extend",
                                                      VIPS_EXTEND_COPY, nullptr));
    // The one-band ramp is applied to all four bands, so alpha fades together with the colours.
    VipsImage* faded = VIPS_STEP(chain, vips_multiply(flipped, wideRamp, &out, nullptr));
    VipsImage* rounded = VIPS_STEP(chain, vips_linear1(faded, &out, 1.0, 0.5, nullptr));
    VipsImage* reflection = VIPS_STEP(chain, vips_cast(rounded, &out, VIPS_FORMAT_UCHAR, nullptr));
    // vips_embed fills the added rows with zeros by default. The reflection goes in at row 3001,
    // so row 3000 stays transparent as the one-row gap.
    VipsImage* canvas = VIPS_STEP(chain, vips_embed(layer, &out, 0, 0, kWidth, total, nullptr));
    return VIPS_STEP(chain, vips_insert(canvas, reflection, &out, 0, total - band, nullptr));
}

VipsImage* theirMaskInvert(Chain& chain)
{
    VipsImage* mask = memoryImage(chain, maskBytes(), kWidth, kHeight);
    // Flattening drops alpha and leaves three bands. Opaque pixels keep their grey, and the
    // transparent hole becomes 0, which the inversion turns into white: a grey of 254 ends as 1
    // and the hole as 255.
    VipsImage* flat = VIPS_STEP(chain, vips_flatten(mask, &out, nullptr)); // over black
    return VIPS_STEP(chain, vips_invert(flat, &out, nullptr));
}

// The largest difference of the first `bands` channels, ours being BGRA.
int largestDifference(const std::string& name, int bands, int rows)
{
    const Bytes& ours = lastOurs[name];
    const Bytes& theirs = lastTheirs[name];
    // Indexing the maps creates an empty entry for a benchmark that did not run, for instance when
    // a filter excluded it. Such a case, or a libvips result that is too small, is reported as −1.
    if (ours.empty() || theirs.size() < std::size_t(kWidth) * rows * bands)
        return -1;
    int largest = 0;
    for (std::size_t p = 0; p < std::size_t(kWidth) * rows; ++p)
        for (int c = 0; c < bands; ++c)
            largest = std::max(largest, std::abs(int(ours[p * 4 + c]) - int(theirs[p * bands + c])));
    return largest;
}

// Mean and deviation of what was added to the colour channels where neither side clamped.
void noiseStatistics(const Bytes& out, double& mean, double& deviation)
{
    double sum = 0, squares = 0, count = 0;
    for (std::size_t p = 0; p < std::size_t(kWidth) * kHeight; ++p)
        for (int c = 0; c < 3; ++c) {
            const int v = out[p * 4 + c];
            // A result of 0 or 255 may have been clamped, so the amount added can no longer be
            // recovered from it. Skipping these cuts the tails off the distribution, so the two
            // sides' figures are meant to be compared with each other, not with the nominal
            // deviation of about 70.
            if (v == 0 || v == 255)
                continue;
            const double d = v - int(layerBytes()[p * 4 + c]);
            sum += d, squares += d * d, ++count;
        }
    mean = sum / count;
    // Variance as the mean of the squares minus the square of the mean, which needs only one pass
    // over the pixels.
    deviation = std::sqrt(squares / count - mean * mean);
}

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::startVips(argv[0], kThreads))
        return 1;
    // Our cases find their filters by name, so registration has to come before the first benchmark
    // runs.
    registerEffectsFilters();
    textureBytes(), layerBytes(), maskBytes(); // made once, before any timing

    const int reflectionHeight = int(kBand + kSpace) + kHeight;
    // The registered lambdas keep references to these elements and run later, inside
    // runBenchmarks. The vector must therefore stay alive and must not be resized after
    // registration.
    static const std::vector<Case> cases = {
        {"clouds", cloudsImage, kHeight, theirClouds},
        {"noise", noiseImage, kHeight, theirNoise},
        {"reflection", reflectionImage, reflectionHeight, theirReflection},
        {"mask_invert", maskInvertImage, kHeight, theirMaskInvert},
    };
    for (const Case& c : cases) {
        // Wall-clock time is used because most of the work happens on worker threads, which the
        // main thread's CPU time would not show.
        benchmark::RegisterBenchmark((c.name + "_ours").c_str(), [&c](benchmark::State& s) { runOurs(s, c); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((c.name + "_libvips").c_str(), [&c](benchmark::State& s) { runTheirs(s, c); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("clouds_texture_fill", [](benchmark::State& s) { textureFill(s, true); })
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("texture_memset", [](benchmark::State& s) { textureFill(s, false); })
        ->Unit(benchmark::kMicrosecond)->UseRealTime();
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;

    std::printf("\nEffect filters, 4000 x 3000 output, 8 threads (median ms; ratio target <= 1.0):\n");
    const auto time = [&](const std::string& name) {
        return reporter.medianOf(name);
    };
    for (const Case& c : cases) {
        const double ours = time(c.name + "_ours"), theirs = time(c.name + "_libvips");
        std::printf("  %-12s ours %8.2f  libvips %8.2f  ours/libvips %.3f", c.name.c_str(), ours, theirs,
                    theirs > 0 ? ours / theirs : 0.0);
        // The two sides use different random generators, so comparing pixel by pixel would mean
        // nothing and only statistics are printed. If either noise result is absent, the other
        // branch takes over and prints −1.
        if (c.name == "noise" && !lastOurs[c.name].empty() && !lastTheirs[c.name].empty()) {
            double m1, d1, m2, d2;
            noiseStatistics(lastOurs[c.name], m1, d1);
            noiseStatistics(lastTheirs[c.name], m2, d2);
            std::printf("  added: ours mean %.2f sd %.2f, libvips mean %.2f sd %.2f\n", m1, d1, m2, d2);
        } else {
            // The band counts follow from the libvips chains: clouds ends as a single grey band,
            // mask invert loses alpha in the flatten, and reflection keeps all four.
            const int bands = c.name == "clouds" ? 1 : c.name == "mask_invert" ? 3 : 4;
            std::printf("  largest difference %d / 255\n", largestDifference(c.name, bands, c.outputHeight));
        }
    }
    const double fill = reporter.medianOf("clouds_texture_fill"), set = reporter.medianOf("texture_memset");
    std::printf("\nClouds texture, 1024 x 1024 BGRA, 8 threads (median us; ratio target <= 3):\n"
                "  fill %8.1f  memset %8.1f  fill/memset %.2f\n",
                fill, set, set > 0 ? fill / set : 0.0);
    vips_shutdown();
    return 0;
}
