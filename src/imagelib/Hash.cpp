/*
 * Hashes a byte block with XXH3, handing the 128-bit result back as two 64-bit halves.
 */
#include "imagelib/Hash.h"

#include <xxhash.h>

namespace imagelib {

std::uint64_t checksum64(const void* bytes, std::size_t length)
{
    return XXH3_64bits(bytes, length);
}

Checksum128 checksum128(const void* bytes, std::size_t length)
{
    const XXH128_hash_t hash = XXH3_128bits(bytes, length);
    return {hash.low64, hash.high64};
}

} // namespace imagelib
