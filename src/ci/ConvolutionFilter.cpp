#include "ci/ConvolutionFilter.h"
#include "ci/Convolution.h"

#include "ci/Kernel.h"
#include "ci/Sampler.h"

#include <cmath>

namespace ci {

namespace {

// The whole pixels an extent touches along one axis; unbounded when infinite.
struct TouchedSpan {
    double first;
    double end;
};
TouchedSpan touchedSpan(double origin, double size)
{
    if (size >= infiniteSize / 4)
        return {-HUGE_VAL, HUGE_VAL};
    return {std::floor(origin), std::ceil(origin + size)};
}

// Which sides of the rendered region were cut out of a larger input; the
// others lie on the input's edge, past which it is transparent.
SourceEdges cutEdges(const PixelRect& region, const Rect& inputExtent)
{
    const TouchedSpan xs = touchedSpan(minX(inputExtent), width(inputExtent));
    const TouchedSpan ys = touchedSpan(minY(inputExtent), height(inputExtent));
    return {region.x > xs.first, region.maxX() < xs.end, region.y > ys.first, region.maxY() < ys.end};
}

} // namespace

Image applyRegionConvolution(const QString& kernelName, const Image& input, int reach, double growth,
    RegionConvolution convolution, bool rendersWholeAreas)
{
    if (input.isNull())
        return {};
    return applyRegionConvolution(kernelName, input, outsetRect(input.extent(), growth, growth),
        [reach](int, const Rect& rect) { return outsetRect(rect, reach, reach); }, std::move(convolution),
        rendersWholeAreas);
}

// Each tile reads its own margin of the source. A whole area is held twice
// in floats (the source and the result), so an image larger than this many
// pixels, grown by the reach, keeps its tiles.
bool rendersWholeAreas(const Image& input, int reach, int leastReach)
{
    constexpr double kMostPixels = 24e6;
    const Rect extent = input.extent();
    return reach >= leastReach && !isInfiniteRect(extent) &&
        (extent.size.width + 2.0 * reach) * (extent.size.height + 2.0 * reach) <= kMostPixels;
}

bool gaussianRendersWholeAreas(const Image& input, double sigma)
{
    // Its recursive passes over a whole area move all of it through memory
    // several times (the source, a pass, its transpose, a pass, the result).
    // At 4096 x 4096 on 8 threads that costs what 256 x 64 tiles cost when
    // each reads about eight times its own pixels: a reach of about 108.
    constexpr int kLeastReach = 108;
    return rendersWholeAreas(input, gaussianBlurReach(sigma), kLeastReach);
}

Image applyRegionConvolution(const QString& kernelName, const Image& input, const Rect& domain,
    RegionOfInterest roi, RegionConvolution convolution, bool rendersWholeAreas)
{
    if (input.isNull())
        return {};
    const Rect inputExtent = input.extent();
    const GeneralKernel kernel(kernelName,
        [convolution = std::move(convolution), inputExtent](const KernelOutput& out, std::span<const Sampler> inputs) {
            const Sampler& sampler = inputs[0];
            const PixelRect& region = sampler.region();
            ConstFloatPixelRegion source;
            if (!region.isEmpty())
                source = {sampler.row(region.y), sampler.rowStride(), region.x, region.y, region.width, region.height};
            const FloatPixelRegion destination{out.pixels, out.rowStride, out.region.x, out.region.y,
                out.region.width, out.region.height};
            convolution(source, destination, cutEdges(region, inputExtent));
        });
    const std::vector<Sampler> inputs{Sampler(input, Sampling::Nearest, Wrap::Transparent)};
    return rendersWholeAreas ? kernel.applyOnce(domain, inputs, std::move(roi)) : kernel.apply(domain, inputs, std::move(roi));
}

} // namespace ci
