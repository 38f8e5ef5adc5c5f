// The median, disc, motion and unsharp-mask filters beside libvips, in one
// process, on the same 4096 x 4096 premultiplied RGBA8 picture, both on 8
// threads and both made to write every result pixel to memory; libvips
// convolves with the same weights as masks. The zoom blur, noise reduction
// and luminance sharpening have no libvips peer: their throughput prints
// beside CIGaussianBlur's at sigma 10.

#include "ci/Convolution.h"
#include "support/EngineBenchSupport.h"

#include <numbers>

namespace bench {
namespace {

// A mask image of float weights adding up to 1, rows top first as libvips
// takes them (our masks are rows y up, so they flip).
VipsImage* maskImage(VipsChain& chain, const std::vector<float>& weights, int columns)
{
    const int rows = int(weights.size()) / columns;
    std::vector<double> topFirst(weights.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            topFirst[std::size_t(r * columns + c)] = weights[std::size_t((rows - 1 - r) * columns + c)];
    return chain.keep(vips_image_new_matrix_from_array(columns, rows, topFirst.data(), int(topFirst.size())));
}

void convolutionTheirs(benchmark::State& state, const std::vector<float>& weights, int columns)
{
    renderTheirs(state, [&](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage* out = nullptr;
        if (vips_conv(in, &out, maskImage(chain, weights, columns), "precision", VIPS_PRECISION_FLOAT, nullptr))
            return nullptr;
        return asUchar(chain, chain.keep(out));
    });
}

void medianTheirs(benchmark::State& state)
{
    renderTheirs(state, [](VipsChain& chain) -> VipsImage* {
        VipsImage* out = nullptr;
        if (vips_median(chain.keep(theirImage(picture())), &out, 3, nullptr))
            return nullptr;
        return chain.keep(out);
    });
}

void unsharpTheirs(benchmark::State& state, double radius, double intensity)
{
    renderTheirs(state, [=](VipsChain& chain) -> VipsImage* {
        VipsImage* in = chain.keep(theirImage(picture()));
        VipsImage *blurred = nullptr, *scaledIn = nullptr, *scaledBlur = nullptr, *sum = nullptr;
        if (vips_gaussblur(in, &blurred, radius, "min_ampl", 0.011, nullptr))
            return nullptr;
        chain.keep(blurred);
        if (vips_linear1(in, &scaledIn, 1 + intensity, 0.0, nullptr))
            return nullptr;
        chain.keep(scaledIn);
        if (vips_linear1(blurred, &scaledBlur, -intensity, 0.0, nullptr))
            return nullptr;
        chain.keep(scaledBlur);
        if (vips_add(scaledIn, scaledBlur, &sum, nullptr))
            return nullptr;
        return asUchar(chain, chain.keep(sum));
    });
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    list.push_back({"Median", [](benchmark::State& s) { filterOurs(s, "CIMedianFilter", {}); }, medianTheirs});
    for (const double radius : {8.0, 40.0}) {
        const std::vector<float> disc = ci::discKernelWeights(radius);
        const int side = 2 * ci::discBlurReach(radius) + 1;
        list.push_back({"DiscBlur/radius:" + std::to_string(int(radius)),
            [radius](benchmark::State& s) { filterOurs(s, "CIDiscBlur", {{"inputRadius", radius}}); },
            [disc, side](benchmark::State& s) { convolutionTheirs(s, disc, side); }});
    }
    for (const auto& [label, angle] : {std::pair{"0", 0.0}, std::pair{"pi/4", std::numbers::pi / 4}}) {
        const std::vector<float> line = ci::motionKernelWeights(20, angle);
        const int columns = 2 * ci::motionBlurReach(20, angle).x + 1;
        list.push_back({std::string("MotionBlur/angle:") + label,
            [angle](benchmark::State& s) {
                filterOurs(s, "CIMotionBlur", {{"inputRadius", 20.0}, {"inputAngle", angle}});
            },
            [line, columns](benchmark::State& s) { convolutionTheirs(s, line, columns); }});
    }
    list.push_back({"UnsharpMask",
        [](benchmark::State& s) { filterOurs(s, "CIUnsharpMask", {{"inputRadius", 2.5}, {"inputIntensity", 0.5}}); },
        [](benchmark::State& s) { unsharpTheirs(s, 2.5, 0.5); }});
    // No libvips peer: throughput only, beside the Gaussian.
    list.push_back({"GaussianBlur/sigma:10",
        [](benchmark::State& s) { filterOurs(s, "CIGaussianBlur", {{"inputRadius", 10.0}}); }, {}});
    // Beside 200, a quarter and four times the length: the cost must not grow in proportion;
    // at 1 every streak is short and sampled directly.
    for (const double amount : {1.0, 50.0, 200.0, 800.0})
        list.push_back({"ZoomBlur/amount:" + std::to_string(int(amount)),
            [amount](benchmark::State& s) {
                filterOurs(s, "CIZoomBlur",
                    {{"inputCenter", ci::Vector(kSide / 2, kSide / 2)}, {"inputAmount", amount}});
            },
            {}});
    list.push_back({"NoiseReduction", [](benchmark::State& s) { filterOurs(s, "CINoiseReduction", {}); }, {}});
    list.push_back({"SharpenLuminance", [](benchmark::State& s) { filterOurs(s, "CISharpenLuminance", {}); }, {}});
    return list;
}

} // namespace
} // namespace bench

int main(int argc, char** argv)
{
    return bench::runEngineBenchmarks(argc, argv, bench::cases());
}
