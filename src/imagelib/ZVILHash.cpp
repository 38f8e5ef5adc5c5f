/*
 * Passes byte blocks on to the 64-bit and 128-bit checksum functions of imagelib through one
 * shared instance without state.
 */
#include "imagelib/ZVILHash.h"

ZVILHash* ZVILHash::sharedInstance()
{
    static ZVILHash instance;
    return &instance;
}

std::uint64_t ZVILHash::imageLibComputeFastestChecksumForData(const void* data, std::size_t sourceLength) const
{
    return imagelib::checksum64(data, sourceLength);
}

imagelib::Checksum128 ZVILHash::imageLibComputeChecksum128ForData(const void* data, std::size_t sourceLength) const
{
    return imagelib::checksum128(data, sourceLength);
}
