#pragma once

// The image library's conversion service: channel reorders, row copies and the
// planar mask operations, over buffer descriptions. Stateless; reached through
// the shared instance.
//
//   ZVILConversion::sharedInstance()->imageLibConvertARGBtoBGRA8888(buffer);

#include "imagelib/BufferDescription.h"

#include <cstdint>

class ZVILConversion {
public:
    static ZVILConversion* sharedInstance();

    // Four-channel buffers.
    // Alpha, red, green, blue → blue, green, red, alpha, in place.
    void imageLibConvertARGBtoBGRA8888(const imagelib::BufferDescription& buffer) const;
    // Rows of four-channel pixels, as many rows and columns as both hold.
    void imageLibCopyRGBA8888(const imagelib::BufferDescription& source, const imagelib::BufferDescription& dest) const;
    // The byte at the source's data address of every pixel (point it at the
    // wanted channel of the first pixel) into a planar buffer.
    void imageLibCopyRGBA8888SelectedChannel(const imagelib::BufferDescription& source,
                                             const imagelib::BufferDescription& toDest) const;
    // Each planar byte into all four bytes of the destination's pixel.
    void imageLibCopyPlanar8ToRGBA8888(const imagelib::BufferDescription& planar,
                                       const imagelib::BufferDescription& dest) const;

    // Planar 8-bit buffers.
    void imageLibGetMaximumValueFromPlanar8(const imagelib::BufferDescription& buffer, std::uint8_t* maxValue) const;
    // v → 255 − v.
    void imageLibInvertBuffer(const imagelib::BufferDescription& buffer) const;
    // dest ← round(dest × source / 255).
    void imageLibMultiplyAndScalePlanar8(const imagelib::BufferDescription& source,
                                         const imagelib::BufferDescription& dest) const;
    // Bytes above the threshold take the new value; the others stay.
    void imageLibThresholdGreaterPlanar(const imagelib::BufferDescription& buffer, std::uint8_t threshold,
                                        std::uint8_t newValue) const;
    void imageLibSetPlanar8(const imagelib::BufferDescription& buffer, std::uint8_t toValue) const;

    // Four unsigned 16-bit components a pixel: adds seeded gaussian noise to
    // every component, saturating.
    void imageLibAddRandomGaussianInteger(const imagelib::BufferDescription& buffer, int mean, int stDev,
                                          std::uint32_t pSeed) const;

private:
    ZVILConversion() = default;
};
