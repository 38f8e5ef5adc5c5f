#pragma once

// The image library's block compression, as the undo store calls it. The
// frames are LZ4 with the content size and a content checksum; they are read
// back only by this process.
//
//   std::size_t compressedLength = 0;
//   auto frame = ZVILCompression::sharedInstance()->intelCompressLZSS(bytes, length, &compressedLength);
//   std::size_t produced = ZVILCompression::sharedInstance()->intelDecompressLZSS(
//       frame.get(), compressedLength, destination, length); // 0 on failure

#include "imagelib/Compression.h"

#include <cstddef>

class ZVILCompression {
public:
    static ZVILCompression* sharedInstance();

    // The compressed bytes, *destinationLength of them, for the caller to keep
    // (freed with free when the pointer goes); null with 0 when the memory
    // cannot be had.
    imagelib::MallocBytes intelCompressLZSS(const void* source, std::size_t sourceLength,
                                            std::size_t* destinationLength) const;

    // The number of bytes written into the destination; 0 when the data is
    // damaged, cut short, or holds more than destLength bytes.
    std::size_t intelDecompressLZSS(const void* source, std::size_t sourceLength, void* destination,
                                    std::size_t destLength) const;

private:
    ZVILCompression() = default;
};
