#pragma once

// The image library's checksums of byte blocks, as the undo store calls them.
//
//   std::uint64_t key = ZVILHash::sharedInstance()->imageLibComputeFastestChecksumForData(bytes, length);

#include "imagelib/Hash.h"

#include <cstddef>
#include <cstdint>

class ZVILHash {
public:
    static ZVILHash* sharedInstance();

    // XXH3, 64 bits.
    std::uint64_t imageLibComputeFastestChecksumForData(const void* data, std::size_t sourceLength) const;
    // XXH3, 128 bits: for telling blocks apart before comparing their bytes.
    imagelib::Checksum128 imageLibComputeChecksum128ForData(const void* data, std::size_t sourceLength) const;

private:
    ZVILHash() = default;
};
