#pragma once

// Lossless compression of byte blocks: LZ4 frames that record the content size
// and carry a checksum of the content, so that a damaged or cut block is
// refused on the way back instead of answering wrong bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace imagelib {

struct FreeWithStdFree {
    void operator()(void* bytes) const { std::free(bytes); }
};
// Bytes from malloc, freed with free.
using MallocBytes = std::unique_ptr<std::uint8_t[], FreeWithStdFree>;

// The compressed frame, exactly *compressedLength bytes long; null with a
// length of 0 when the memory cannot be had.
MallocBytes compressBytes(const void* source, std::size_t sourceLength, std::size_t* compressedLength);

// Writes the content of one whole frame into the destination and answers the
// number of bytes written. Answers 0, with nothing left in the destination,
// when the frame is damaged, cut short or followed by other bytes, or when its
// content does not fit the destination.
std::size_t decompressBytes(const void* source, std::size_t sourceLength, void* destination,
                            std::size_t destinationLength);

} // namespace imagelib
