#pragma once

// The image library's region service: the range flood fill over a planar
// mask, and the scratch it needs.
//
//   std::int32_t length = 0;
//   ZVILComputerVision::sharedInstance()->floodFillGetSize_Grad(size, &length);

#include "imagelib/BufferDescription.h"
#include "platform/Geometry.h"

#include <cstdint>

class ZVILComputerVision {
public:
    static ZVILComputerVision* sharedInstance();

    // Scratch bytes of one range fill over a planar buffer of that size.
    void floodFillGetSize_Grad(platform::Size size, std::int32_t* bufSize) const;
    // Fills in place; filledRegion gets the box of the filled pixels in
    // buffer columns and rows, of width 0 when nothing was filled.
    void floodFillRange4ConPlanar(const imagelib::BufferDescription& buffer, platform::Point seedPoint,
                                  std::uint8_t newVal, std::uint8_t minDelta, std::uint8_t maxDelta,
                                  platform::Rect* filledRegion, void* tempBuffer) const;

private:
    ZVILComputerVision() = default;
};
