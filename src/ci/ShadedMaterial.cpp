// CIShadedMaterial: the luma L = 0.2125 R + 0.7154 G + 0.0721 B of the
// unpremultiplied colour is a height field (the input's edge pixels repeat
// outward). Its slopes by central differences, scaled by s = "inputScale",
//   dx = s (L(x + 1, y) − L(x − 1, y)) / 2,  dy = s (L(x, y + 1) − L(x, y − 1)) / 2,
// give the unit normal n = (−dx, −dy, 1) / |(−dx, −dy, 1)|, which picks the
// colour of "inputShadingImage" at its centre moved by (n_x w / 2, n_y h / 2),
// w × h its size, sampled bilinearly with its edge pixels repeated; that
// colour times the input's alpha is the output. A flat input takes the
// shading image's centre colour. An empty or unbounded shading image gives
// the input unchanged.

#include "ci/BuiltInFilters.h"
#include "ci/Filter.h"
#include "ci/Kernel.h"

#include <cmath>
#include <vector>

namespace ci {
namespace {

struct ShadingPlace {
    double centreX, centreY, halfWidth, halfHeight;
};

// The shading image's bilinear sample for the common case of four
// neighbours inside it, channel by channel: the sampler's inline sample
// (four channels at once) measured more than twice as slow in this loop.
// The sampler serves the edges.
inline void sampleInside(const Sampler& shading, double x, double y, float out[4])
{
    const double fx = x - 0.5, fy = y - 0.5;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const PixelRect& g = shading.region();
    if (ix < g.x || iy < g.y || ix + 1 >= g.maxX() || iy + 1 >= g.maxY()) {
        shading.sample(x, y, out);
        return;
    }
    const float wx = float(fx - ix), wy = float(fy - iy);
    const float* a = shading.pixel(ix, iy);
    const float* b = a + shading.rowStride();
    for (int c = 0; c < 4; ++c) {
        const float bottom = a[c] + (a[c + 4] - a[c]) * wx;
        const float top = b[c] + (b[c + 4] - b[c]) * wx;
        out[c] = bottom + (top - bottom) * wy;
    }
}

void shadeRegion(const KernelOutput& out, const Sampler& heights, const Sampler& shading, float scale,
                 const ShadingPlace& place)
{
    // The lumas of the output's pixels and a pixel around, rows y up.
    const PixelRect& r = out.region;
    const int w = r.width + 2;
    std::vector<float> luma(std::size_t(w) * std::size_t(r.height + 2));
    for (int j = 0; j < r.height + 2; ++j) {
        const float* p = heights.pixel(r.x - 1, r.y - 1 + j);
        float* l = luma.data() + std::ptrdiff_t(j) * w;
        for (int i = 0; i < w; ++i, p += 4)
            l[i] = p[3] > 0 ? (0.2125f * p[0] + 0.7154f * p[1] + 0.0721f * p[2]) / p[3] : 0.0f;
    }
    const float halfScale = scale / 2;
    for (int y = r.y; y < r.maxY(); ++y) {
        const float* at = luma.data() + std::ptrdiff_t(y - r.y + 1) * w + 1;
        const float* below = at - w;
        const float* above = at + w;
        const float* p = heights.pixel(r.x, y);
        float* o = out.row(y);
        for (int i = 0; i < r.width; ++i, p += 4, o += 4) {
            const float dx = halfScale * (at[i + 1] - at[i - 1]);
            const float dy = halfScale * (above[i] - below[i]);
            const float inverseLength = 1 / std::sqrt(dx * dx + dy * dy + 1);
            sampleInside(shading, place.centreX - dx * inverseLength * place.halfWidth,
                         place.centreY - dy * inverseLength * place.halfHeight, o);
            const float a = p[3];
            for (int c = 0; c < 4; ++c)
                o[c] *= a;
        }
    }
}

Image shadedMaterialOutput(const FilterInputs& in)
{
    const Image input = in.image("inputImage");
    const Image shading = in.image("inputShadingImage");
    const Rect M = shading.extent();
    if (isEmptyExtent(M) || isInfiniteRect(M) || isEmptyExtent(input.extent()))
        return input;
    const ShadingPlace place{M.origin.x + M.size.width / 2, M.origin.y + M.size.height / 2, M.size.width / 2,
                             M.size.height / 2};
    const float scale = float(in.number("inputScale"));
    const GeneralKernel kernel("CIShadedMaterial", [scale, place](const KernelOutput& out,
                                                                  std::span<const Sampler> inputs) {
        shadeRegion(out, inputs[0], inputs[1], scale, place);
    });
    const RegionOfInterest roi = [M](int index, const Rect& dest) {
        return index == 0 ? outsetRect(dest, 1, 1) : M;
    };
    return kernel.apply(input.extent(),
                        {Sampler(input.imageByClampingToExtent(), Sampling::Nearest),
                         // Every tile reads all of it: made once per render.
                         Sampler(shading.imageByInsertingIntermediate(), Sampling::Linear, Wrap::Clamp)},
                        roi);
}

} // namespace

void registerShadedMaterialFilter()
{
    static const FilterDescription description{
        .name = "CIShadedMaterial",
        .displayName = "Shaded Material",
        .categories = {"CICategoryStylize", "CICategoryStillImage", "CICategoryBuiltIn"},
        .inputs = {imageInput("inputImage"), imageInput("inputShadingImage"),
                   numberInput("inputScale", "CIAttributeTypeDistance", 10.0, 0.0, 200.0)},
    };
    registerFilterFunction(description, shadedMaterialOutput);
}

} // namespace ci
