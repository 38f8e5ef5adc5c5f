/*
 * Rewrites checksums in place, without changing the file's size, by following the chunk lengths
 * found in the input. A length that runs past the end stops the walk, and the bytes from there on
 * stay as they are. PNG sums are written during the walk; layered files are walked first and
 * summed afterwards, because the end chunk's contents depend on the whole walk.
 */
#pragma once

// Inputs made right where a reader checks them before it reads them, so that
// mutations reach the contents instead of stopping at the check: every PNG
// chunk's CRC; every layered file chunk's checksum and the end chunk. The
// regression test of the findings repairs them the same way.

#include "opensave/ZVMFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zvfuzz {

inline std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

inline void fixPNGChecksums(std::vector<std::uint8_t>& file)
{
    std::size_t offset = 8;
    if (file.size() < 8)
        return;
    // Twelve bytes are the smallest chunk: length, type and CRC, four each.
    while (offset <= file.size() && file.size() - offset >= 12) {
        const std::size_t length = bigEndian32(file.data() + offset);
        // Subtracting from the space left, instead of adding to the offset, keeps a huge length
        // from wrapping round.
        if (length > file.size() - offset - 12)
            return;
        const std::uint8_t* typeAndData = file.data() + offset + 4;
        // The CRC covers type and data but not the length. For length 13 at offset 8, it sums 17
        // bytes from 12, is stored at 29, and the next chunk starts at 33.
        const auto crc = std::uint32_t(crc32(0, typeAndData, uInt(length + 4)));
        std::uint8_t* stored = file.data() + offset + 8 + length;
        for (int index = 0; index < 4; ++index)
            stored[index] = std::uint8_t(crc >> (24 - 8 * index));
        offset += 12 + length;
    }
}

inline std::uint64_t littleEndian64(const std::uint8_t* bytes)
{
    std::uint64_t value = 0;
    for (int index = 7; index >= 0; --index)
        value = value << 8 | bytes[index];
    return value;
}

inline void putLittleEndian64(std::uint8_t* bytes, std::uint64_t value)
{
    for (int index = 0; index < 8; ++index)
        bytes[index] = std::uint8_t(value >> (8 * index));
}

inline void fixZVMChecksums(std::vector<std::uint8_t>& file)
{
    namespace zvm = opensave::zvm;
    struct Found {
        std::size_t offset;
        std::size_t length;
    };
    // Without this the unsigned subtraction in the loop below would wrap for a short file.
    if (file.size() < zvm::kHeaderLength)
        return;
    std::vector<Found> chunks;
    std::size_t offset = zvm::kHeaderLength;
    while (file.size() - offset >= zvm::kChunkOverhead) {
        const std::uint64_t length = littleEndian64(file.data() + offset + 4);
        // Leaves the loop only, so the whole chunks already found are still repaired.
        if (length > file.size() - offset - zvm::kChunkOverhead)
            break;
        chunks.push_back({offset, std::size_t(length)});
        offset += zvm::kChunkOverhead + std::size_t(length);
    }
    if (chunks.empty())
        return;
    const Found& last = chunks.back();
    // The end chunk is filled in only if it is the last one found, has a 16-byte payload and
    // closes the file exactly.
    if (std::equal(zvm::kEndChunk.begin(), zvm::kEndChunk.end(), file.begin() + std::ptrdiff_t(last.offset))
        && last.length == 16 && offset == file.size()) {
        // The count includes the end chunk itself. Both values must be in place before the loop
        // below, since they are part of the payload it sums.
        putLittleEndian64(file.data() + last.offset + 12, chunks.size());
        putLittleEndian64(file.data() + last.offset + 20, file.size());
    }
    for (const Found& chunk : chunks) {
        zvm::ChunkType type;
        std::copy_n(file.begin() + std::ptrdiff_t(chunk.offset), 4, type.begin());
        const std::span<const std::uint8_t> payload(file.data() + chunk.offset + 12, chunk.length);
        // The checksum follows the payload, which starts 12 bytes in, after a four-byte type and
        // an eight-byte length.
        putLittleEndian64(file.data() + chunk.offset + 12 + chunk.length, zvm::chunkChecksum(type, payload));
    }
}

} // namespace zvfuzz
