/*
 * Translates between the platform's floating-point geometry and the integer interface of the range
 * fill. The caller asks floodFillGetSize_Grad for the scratch length first, then passes a block of
 * that length as tempBuffer to the fill.
 */
#include "imagelib/ZVILComputerVision.h"

#include "imagelib/RangeFill.h"

#include <cmath>
#include <limits>

ZVILComputerVision* ZVILComputerVision::sharedInstance()
{
    static ZVILComputerVision instance;
    return &instance;
}

void ZVILComputerVision::floodFillGetSize_Grad(platform::Size size, std::int32_t* bufSize) const
{
    if (!bufSize)
        return;
    // 10.7 becomes 10, and negative sizes and NaN become 0, since converting those to size_t would
    // be undefined.
    const double width = std::max(0.0, std::floor(size.width));
    const double height = std::max(0.0, std::floor(size.height));
    const std::size_t length = imagelib::rangeFillScratchLength(std::size_t(width), std::size_t(height));
    *bufSize = std::int32_t(std::min<std::size_t>(length, std::numeric_limits<std::int32_t>::max()));
}

void ZVILComputerVision::floodFillRange4ConPlanar(const imagelib::BufferDescription& buffer, platform::Point seedPoint,
                                                  std::uint8_t newVal, std::uint8_t minDelta, std::uint8_t maxDelta,
                                                  platform::Rect* filledRegion, void* tempBuffer) const
{
    // Floor, not truncation: a seed at -0.5 stays in column -1 and isn't pulled into column 0.
    const auto region = imagelib::rangeFill4(buffer, std::int64_t(std::floor(seedPoint.x)),
                                             std::int64_t(std::floor(seedPoint.y)), newVal, minDelta, maxDelta,
                                             tempBuffer);
    if (filledRegion)
        *filledRegion = {double(region.x), double(region.y), double(region.width), double(region.height)};
}
