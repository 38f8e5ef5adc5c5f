/*
 * Forwards both directions to the imagelib block compression functions through one stateless
 * instance, built on first use.
 */
#include "imagelib/ZVILCompression.h"

ZVILCompression* ZVILCompression::sharedInstance()
{
    static ZVILCompression instance;
    return &instance;
}

imagelib::MallocBytes ZVILCompression::intelCompressLZSS(const void* source, std::size_t sourceLength,
                                                         std::size_t* destinationLength) const
{
    // Takes the length when the caller passes null, so compressBytes gets a valid pointer either
    // way.
    std::size_t ignored = 0;
    return imagelib::compressBytes(source, sourceLength, destinationLength ? destinationLength : &ignored);
}

std::size_t ZVILCompression::intelDecompressLZSS(const void* source, std::size_t sourceLength, void* destination,
                                                 std::size_t destLength) const
{
    return imagelib::decompressBytes(source, sourceLength, destination, destLength);
}
