/*
 * Turns mode numbers into kernels and floating-point rectangles into pixel spans, then hands the
 * work to the imagelib resampler. A region becomes a description that points into its parent's
 * memory, so no pixels are copied beforehand. A changed area goes along as coordinates beside the
 * whole buffers instead, because the scale must stay that of the full images.
 */
#include "imagelib/ZVILResize.h"

#include "imagelib/Resize.h"

#include <algorithm>
#include <cmath>

using imagelib::BufferDescription;

namespace {

// The part of the buffer under the region, or an empty description.
BufferDescription regionOf(const BufferDescription& buffer, const platform::Rect& region, std::size_t bytesPerPixel)
{
    // Infinite and NaN values count as 0, so an infinite width yields an empty region.
    const auto whole = [](double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; };
    const double x0 = std::max(0.0, whole(region.origin.x));
    const double y0 = std::max(0.0, whole(region.origin.y));
    // Origin and size are truncated separately: x 1.6 with width 2.6 covers columns 1 to 3 (end
    // excluded), not up to 4. Clipping moves an edge without shifting the rest: x -2 with width 5
    // keeps columns 0 to 3.
    const double x1 = std::min(double(buffer.width), whole(region.origin.x) + whole(region.size.width));
    const double y1 = std::min(double(buffer.height), whole(region.origin.y) + whole(region.size.height));
    if (!(x1 > x0 && y1 > y0) || buffer.data == nullptr)
        return {};
    const auto x = std::size_t(x0);
    const auto y = std::size_t(y0);
    // Keeps the parent's rowBytes, so stepping down a row lands in the same column of the parent.
    return {buffer.row(y) + x * bytesPerPixel, std::size_t(y1) - y, std::size_t(x1) - x, buffer.rowBytes};
}

// 1 bilinear, 3 area average, 5 (and any other number) the automatic choice.
imagelib::ResizeKernel kernelForMode(int interpolationMode)
{
    switch (interpolationMode) {
    case 1:
        return imagelib::ResizeKernel::bilinear;
    case 3:
        return imagelib::ResizeKernel::areaAverage;
    default:
        return imagelib::ResizeKernel::automatic;
    }
}

} // namespace

ZVILResize* ZVILResize::sharedInstance()
{
    static ZVILResize instance;
    return &instance;
}

void ZVILResize::imageLibScaleRGBA8888(const BufferDescription& source, const BufferDescription& destination,
                                       int interpolationMode, std::optional<platform::Rect> sourceROI,
                                       std::optional<platform::Rect> destinationROI) const
{
    const BufferDescription from = sourceROI ? regionOf(source, *sourceROI, 4) : source;
    const BufferDescription to = destinationROI ? regionOf(destination, *destinationROI, 4) : destination;
    imagelib::scaleFourChannel8(from, to, kernelForMode(interpolationMode));
}

void ZVILResize::imageLibRescaleRGBA8888Area(const BufferDescription& source, const BufferDescription& destination,
                                             int interpolationMode, const platform::Rect& changedArea) const
{
    // Clipping to the source keeps the values from going negative before the conversions to size_t
    // below. A change wholly outside the source leaves the destination as it is.
    const platform::Rect area = platform::intersectionRect(
        platform::integralRect(changedArea), {0, 0, double(source.width), double(source.height)});
    if (platform::isEmptyRect(area))
        return;
    imagelib::rescaleFourChannel8Area(source, destination, kernelForMode(interpolationMode),
                                      {std::size_t(area.origin.x), std::size_t(area.origin.y),
                                       std::size_t(area.size.width), std::size_t(area.size.height)});
}

void ZVILResize::imageLibScalePlanar8(const BufferDescription& source, const BufferDescription& destination,
                                      int interpolationMode) const
{
    imagelib::scalePlanar8(source, destination, kernelForMode(interpolationMode));
}
