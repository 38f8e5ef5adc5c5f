/*
 * Gives the imagelib pixel routines a single entry point: each method picks the routine and its
 * fixed arguments, and the buffers are worked on in the caller's memory. There is no state between
 * calls, so no order of calls is required.
 */
#include "imagelib/ZVILConversion.h"

#include "imagelib/ChannelPermute.h"
#include "imagelib/Copy.h"
#include "imagelib/Noise.h"
#include "imagelib/Planar.h"

using imagelib::BufferDescription;

ZVILConversion* ZVILConversion::sharedInstance()
{
    static ZVILConversion instance;
    return &instance;
}

void ZVILConversion::imageLibConvertARGBtoBGRA8888(const BufferDescription& buffer) const
{
    // The same description is source and destination, which makes this in place. Reversal is its
    // own inverse, so a second call restores the first order.
    imagelib::permuteChannels(buffer, buffer, imagelib::kReverseChannels);
}

void ZVILConversion::imageLibCopyRGBA8888(const BufferDescription& source, const BufferDescription& dest) const
{
    imagelib::copyPixels(source, dest, imagelib::PixelSize::fourChannel8);
}

void ZVILConversion::imageLibCopyRGBA8888SelectedChannel(const BufferDescription& source,
                                                         const BufferDescription& toDest) const
{
    // The channel is chosen by the address alone: data moved on by 3 bytes selects the fourth byte
    // of each pixel.
    imagelib::extractChannelToPlanar8(source, toDest);
}

void ZVILConversion::imageLibCopyPlanar8ToRGBA8888(const BufferDescription& planar, const BufferDescription& dest) const
{
    // One plane serves as all four channels, so a mask byte 128 becomes 128, 128, 128, 128.
    imagelib::interleavePlanar8(planar, planar, planar, planar, dest);
}

void ZVILConversion::imageLibGetMaximumValueFromPlanar8(const BufferDescription& buffer, std::uint8_t* maxValue) const
{
    // Without a place for the result the scan is skipped.
    if (maxValue != nullptr)
        *maxValue = imagelib::maximumPlanar8(buffer);
}

void ZVILConversion::imageLibInvertBuffer(const BufferDescription& buffer) const
{
    imagelib::invertPlanar8(buffer);
}

void ZVILConversion::imageLibMultiplyAndScalePlanar8(const BufferDescription& source,
                                                     const BufferDescription& dest) const
{
    // The destination is both factor and result: 128 over 128 leaves 64.
    imagelib::multiplyAndScalePlanar8(source, dest);
}

void ZVILConversion::imageLibThresholdGreaterPlanar(const BufferDescription& buffer, std::uint8_t threshold,
                                                    std::uint8_t newValue) const
{
    // Strictly greater: with threshold 128, a byte of 128 stays and 129 is replaced.
    imagelib::thresholdGreaterPlanar8(buffer, threshold, newValue);
}

void ZVILConversion::imageLibSetPlanar8(const BufferDescription& buffer, std::uint8_t toValue) const
{
    imagelib::setPlanar8(buffer, toValue);
}

void ZVILConversion::imageLibAddRandomGaussianInteger(const BufferDescription& buffer, int mean, int stDev,
                                                      std::uint32_t pSeed) const
{
    imagelib::addGaussianNoise16(buffer, mean, stDev, pSeed);
}
