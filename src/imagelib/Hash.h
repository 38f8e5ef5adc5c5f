#pragma once

// Checksums of byte blocks (XXH3). The 64-bit one is the fast one for lookups;
// the 128-bit one is strong enough that equal checksums plus equal lengths
// make a byte comparison worth doing.

#include <cstddef>
#include <cstdint>

namespace imagelib {

struct Checksum128 {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const Checksum128&, const Checksum128&) = default;
};

std::uint64_t checksum64(const void* bytes, std::size_t length);
Checksum128 checksum128(const void* bytes, std::size_t length);

} // namespace imagelib
