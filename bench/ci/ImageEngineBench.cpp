// Our image engine beside libvips, in one process, on the same 4096 x 4096
// premultiplied RGBA8 picture, both on 8 threads and both made to write
// every result pixel to memory: blurs, downscales, two-image blends and a
// chain of colour kernels. Prints each time ratio ours / libvips at the end,
// and our throughput beside a plain 8-thread memcpy of the same bytes.

#include <cmath>
#include <cstddef>

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this file again for each SIMD target it builds, so the name must lead
// back to this very file. GammaSpan is compiled in each of those passes, the code under HWY_ONCE a
// single time.
#define HWY_TARGET_INCLUDE "ImageEngineBench.cpp"
#include <hwy/foreach_target.h>

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

// ---- The benchmark's own gamma kernel, once per SIMD target ----

HWY_BEFORE_NAMESPACE();
namespace bench::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Unpremultiplied colour raised to `exponent`; alpha kept.
void GammaSpan(const float* in, float* out, int count, float exponent)
{
    const std::size_t floats = std::size_t(count) * 4;
    // Counts floats, not pixels, and is shared by both loops: the scalar loop finishes what the
    // vector loop leaves. Vectors here hold a multiple of 4 floats, so i stops on a pixel
    // boundary, which in[i + 3] relies on. The one-lane scalar target has no lane 3 to broadcast
    // and skips the vector part.
    std::size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const hn::RebindToSigned<decltype(d)> di;
    const std::size_t n = hn::Lanes(d);
    // True in lanes 3, 7, 11 and so on, where both low bits of the lane number are set: each
    // pixel's alpha.
    const auto isAlpha = hn::RebindMask(d, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
    const auto e = hn::Set(d, exponent);
    const auto zero = hn::Zero(d);
    for (; i + n <= floats; i += n) {
        const auto v = hn::LoadU(d, in + i);
        // Broadcast works within each 128-bit block, so a lane gets its own pixel's alpha in wider
        // vectors too.
        const auto alpha = hn::Broadcast<3>(v);
        const auto positive = hn::Gt(v, zero);
        // Pixels with alpha 0 divide by 1 instead; the multiplication by alpha at the store still
        // brings their colour to 0.
        const auto colour = hn::Div(v, hn::IfThenElse(hn::Gt(alpha, zero), alpha, hn::Set(d, 1.0f)));
        // The logarithm has no finite value at or below zero, so those lanes hand it 1 and the
        // mask zeroes them in the next step.
        const auto safe = hn::IfThenElse(positive, colour, hn::Set(d, 1.0f));
        const auto raised = hn::IfThenElseZero(positive, hn::Exp(d, hn::Mul(e, hn::Log(d, safe))));
        // With exponent 2, a premultiplied 0.25 at alpha 0.5 becomes 0.5 unpremultiplied, 0.25
        // raised and 0.125 stored.
        hn::StoreU(hn::IfThenElse(isAlpha, v, hn::Mul(raised, alpha)), d, out + i);
    }
#endif
    for (; i < floats; i += 4) {
        const float a = in[i + 3];
        for (int c = 0; c < 3; ++c)
            out[i + c] = a > 0 && in[i + c] > 0 ? std::pow(in[i + c] / a, exponent) * a : 0.0f;
        out[i + 3] = a;
    }
}

} // namespace bench::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "ci/Kernel.h"
#include "support/EngineBenchSupport.h"

namespace bench {

// Builds the table of the per-target versions, from which HWY_DYNAMIC_DISPATCH picks one for the
// running CPU. It has to stand in the namespace that encloses HWY_NAMESPACE.
HWY_EXPORT(GammaSpan);

namespace {

ci::Image gammaKernelImage(const ci::Image& input, float exponent)
{
    const ci::ColorKernel kernel("BenchmarkGamma", 1, [exponent](const ci::ColorKernelSpan& span) {
        HWY_DYNAMIC_DISPATCH(GammaSpan)(span.inputs[0], span.output, span.count, exponent);
    });
    return kernel.apply(input.extent(), {input});
}

// The colour matrix of the chain, also handed to libvips.
constexpr double kMatrix[4][4] = {
    {0.80, 0.15, 0.05, 0}, {0.10, 0.85, 0.05, 0}, {0.05, 0.10, 0.85, 0}, {0, 0, 0, 1}};
constexpr double kGamma = 2.2;

ci::Image ourColourChain()
{
    // Each colour row of kMatrix sums to 1, so greys pass unchanged and nothing leaves the 0 to 1
    // range. The alpha vector is written out here, so a change to the last row of kMatrix has to
    // be repeated.
    const ci::Image matrixed = applyFilter("CIColorMatrix",
        {{"inputImage", ourImage(picture())},
         {"inputRVector", ci::Vector(kMatrix[0][0], kMatrix[0][1], kMatrix[0][2], kMatrix[0][3])},
         {"inputGVector", ci::Vector(kMatrix[1][0], kMatrix[1][1], kMatrix[1][2], kMatrix[1][3])},
         {"inputBVector", ci::Vector(kMatrix[2][0], kMatrix[2][1], kMatrix[2][2], kMatrix[2][3])},
         {"inputAVector", ci::Vector(0, 0, 0, 1)}});
    const ci::Image inverted = applyFilter("CIColorInvert", {{"inputImage", matrixed}});
    // Both branches raise to 1 / 2.2, about 0.4545, which takes 0.5 to about 0.73. Without the
    // registered filter, the chain's last step is timed with GammaSpan.
    if (ci::isFilterRegistered("CIGammaAdjust"))
        return applyFilter("CIGammaAdjust", {{"inputImage", inverted}, {"inputPower", 1 / kGamma}});
    return gammaKernelImage(inverted, float(1 / kGamma));
}

// ---- The cases ----

void gaussianOurs(benchmark::State& state, double sigma)
{
    renderOurs(state, [sigma] {
        return applyFilter("CIGaussianBlur", {{"inputImage", ourImage(picture())}, {"inputRadius", sigma}});
    }, kWhole);
}

void gaussianTheirs(benchmark::State& state, double sigma)
{
    renderTheirs(state, [sigma](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* out = nullptr;
        // min_ampl ends the kernel where the Gaussian falls to 1.1% of its peak, about 3 sigma
        // from the centre: some 30 pixels each way for sigma 10.
        if (vips_gaussblur(in, &out, sigma, "min_ampl", 0.011, nullptr))
            return nullptr;
        return chain.keep(out);
    });
}

void downscaleOurs(benchmark::State& state, double scale)
{
    // Rounds to the nearest whole pixel: 4096 * 0.3 = 1228.8 gives 1229.
    const double side = std::floor(kSide * scale + 0.5);
    renderOurs(state, [scale] {
        return applyFilter("CILanczosScaleTransform", {{"inputImage", ourImage(picture())}, {"inputScale", scale}});
    }, ci::Rect(0, 0, side, side));
}

void downscaleTheirs(benchmark::State& state, double scale)
{
    renderTheirs(state, [scale](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* out = nullptr;
        if (vips_resize(in, &out, scale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr))
            return nullptr;
        return chain.keep(out);
    });
}

void blendOurs(benchmark::State& state, const char* filter)
{
    renderOurs(state, [filter] {
        return applyFilter(filter, {{"inputImage", ourImage(overlayPicture())},
                                    {"inputBackgroundImage", ourImage(picture())}});
    }, kWhole);
}

void blendTheirs(benchmark::State& state, VipsBlendMode mode)
{
    renderTheirs(state, [mode](VipsChain& chain) -> VipsImage* {
        VipsImage* base = chain.keep(theirImage(picture()));
        VipsImage* overlay = chain.keep(theirImage(overlayPicture()));
        VipsImage* out = nullptr;
        // The base comes first and the overlay lies on it, the same stacking as in blendOurs. The
        // pixels are premultiplied already, so the flag spares libvips that conversion; its float
        // result then goes back to bytes.
        if (vips_composite2(base, overlay, &out, mode, "premultiplied", TRUE, nullptr))
            return nullptr;
        return asUchar(chain, chain.keep(out));
    });
}

void colourChainOurs(benchmark::State& state)
{
    renderOurs(state, ourColourChain, kWhole);
}

void colourChainTheirs(benchmark::State& state)
{
    renderTheirs(state, [](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* matrix = chain.keep(vips_image_new_matrix_from_array(4, 4, &kMatrix[0][0], 16));
        VipsImage *recombined = nullptr, *inverted = nullptr, *raised = nullptr;
        if (vips_recomb(in, &recombined, matrix, nullptr))
            return nullptr;
        // The recombination yields floats, and vips_invert merely negates floats. On bytes it
        // computes 255 - x, so 200 becomes 55, which is the inversion wanted here.
        VipsImage* bytes = asUchar(chain, chain.keep(recombined));
        if (!bytes || vips_invert(bytes, &inverted, nullptr))
            return nullptr;
        if (vips_gamma(chain.keep(inverted), &raised, "exponent", kGamma, nullptr))
            return nullptr;
        return asUchar(chain, chain.keep(raised));
    });
}

// A turn (bilinear), as the canvas shows a layer being rotated: the middle
// of the turned picture, the picture's size.
void rotateOurs(benchmark::State& state, double degrees)
{
    renderOurs(state, [degrees] {
        const double middle = kSide / 2.0;
        // Moves the picture's middle to the origin, turns there and moves it back, so the middle
        // stays in place. Corners that turn out of kWhole are cut off.
        const ci::AffineTransform turn = ci::AffineTransform::translation(-middle, -middle)
                                             .concatenated(ci::AffineTransform::rotation(degrees * M_PI / 180))
                                             .concatenated(ci::AffineTransform::translation(middle, middle));
        return ourImage(picture()).imageByApplyingTransform(turn, ci::Sampling::Linear);
    }, kWhole);
}

void rotateTheirs(benchmark::State& state, double degrees)
{
    renderTheirs(state, [degrees](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* out = nullptr;
        const double a = degrees * M_PI / 180;
        const double c = std::cos(a), s = std::sin(a);
        // vips maps output = M × input, y down: the turn the other way round.
        VipsInterpolate* bilinear = vips_interpolate_bilinear_static();
        const double middle = kSide / 2.0;
        // Limits the output to the picture's own rectangle; by default vips_affine would return
        // the larger box around the turned picture.
        VipsArrayInt* area = vips_array_int_newv(4, 0, 0, kSide, kSide);
        // The offsets keep the middle fixed. At 10 degrees the matrix takes (2048, 2048) to about
        // (2372.5, 1661.3), and offsets of about -324.5 and 386.7 bring it back.
        const int failed = vips_affine(in, &out, c, s, -s, c, "interpolate", bilinear, "oarea", area, "odx",
                                       middle - (c * middle + s * middle), "ody", middle - (-s * middle + c * middle),
                                       nullptr);
        // The array is owned here and released on success and failure alike, hence the saved
        // result. The interpolator is a shared static object of libvips and must not be released.
        vips_area_unref(VIPS_AREA(area));
        if (failed)
            return nullptr;
        return chain.keep(out);
    });
}

// ---- Registration ----

std::vector<Case> cases()
{
    std::vector<Case> list;
    for (double sigma : {2.0, 10.0, 50.0}) {
        list.push_back({"GaussianBlur/sigma:" + std::to_string(int(sigma)),
                        [sigma](benchmark::State& s) { gaussianOurs(s, sigma); },
                        [sigma](benchmark::State& s) { gaussianTheirs(s, sigma); }});
    }
    for (double scale : {0.5, 0.3}) {
        // The choice knows just these two scales; a further one needs its own label.
        const std::string label = scale == 0.5 ? "0.5" : "0.3";
        list.push_back({"Downscale/scale:" + label, [scale](benchmark::State& s) { downscaleOurs(s, scale); },
                        [scale](benchmark::State& s) { downscaleTheirs(s, scale); }});
    }
    list.push_back({"SourceOver", [](benchmark::State& s) { blendOurs(s, "CISourceOverCompositing"); },
                    [](benchmark::State& s) { blendTheirs(s, VIPS_BLEND_MODE_OVER); }});
    list.push_back({"Multiply", [](benchmark::State& s) { blendOurs(s, "CIMultiplyBlendMode"); },
                    [](benchmark::State& s) { blendTheirs(s, VIPS_BLEND_MODE_MULTIPLY); }});
    list.push_back({"ColourChain", colourChainOurs, colourChainTheirs});
    list.push_back({"Rotate/degrees:10", [](benchmark::State& s) { rotateOurs(s, 10); },
                    [](benchmark::State& s) { rotateTheirs(s, 10); }});
    return list;
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    return bench::runEngineBenchmarks(argc, argv, bench::cases(), {{"Memcpy", bench::memcpyBaseline}});
}

#endif // HWY_ONCE
