// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "model/ZVUndoStoreBlockCodec.h"

#include "platform/LocalizedString.h"

#include <lz4.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The frame format's constants (LZ4 frame format 1.6).
constexpr std::uint32_t kFrameMagic = 0x184D2204;
// Version 01, independent blocks, block checksums, content size; no content
// checksum (the block checksums and the size cover the content).
constexpr std::uint8_t kFrameFlags = 0x78;
// Largest block 1 MiB.
constexpr std::uint8_t kBlockDescriptor = 0x60;
constexpr std::size_t kBlockSize = std::size_t(1) << 20;
constexpr std::uint32_t kUncompressedBlockBit = 0x80000000u;
constexpr std::size_t kHeaderLength = 4 + 2 + 8 + 1;
// Blocks compressed at once; two batches are in memory while one is written
// and the next compressed.
constexpr std::size_t kBlocksPerBatch = 16;

void storeLittleEndian32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t loadLittleEndian32(const std::uint8_t* in)
{
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
}

void frameHeader(std::uint64_t length, std::uint8_t* header)
{
    storeLittleEndian32(header, kFrameMagic);
    header[4] = kFrameFlags;
    header[5] = kBlockDescriptor;
    storeLittleEndian32(header + 6, std::uint32_t(length));
    storeLittleEndian32(header + 10, std::uint32_t(length >> 32));
    // The descriptor's check byte: the second byte of its XXH32.
    header[14] = std::uint8_t(XXH32(header + 4, 10, 0) >> 8);
}

std::size_t blockCount(std::uint64_t length)
{
    return std::size_t((length + kBlockSize - 1) / kBlockSize);
}

// One block as it goes into the file: its size word, its bytes (compressed in
// the batch's memory, or the source itself when that is smaller) and its
// checksum.
struct EncodedBlock {
    std::uint8_t sizeWord[4];
    const std::uint8_t* data = nullptr;
    std::size_t dataLength = 0;
    std::uint8_t checksum[4];
};

class BatchEncoder {
public:
    // Blocks [first, first + count) of the content.
    void encode(const std::uint8_t* content, std::uint64_t length, std::size_t first, std::size_t count)
    {
        m_blocks.resize(count);
        const int largest = int(std::min<std::uint64_t>(kBlockSize, length));
        const std::size_t stride = std::size_t(LZ4_compressBound(largest));
        if (m_capacity < count * stride) {
            // Not cleared: every block writes its own slot before it is read.
            m_scratch.reset(new std::uint8_t[count * stride]);
            m_capacity = count * stride;
        }
        tbb::parallel_for(std::size_t(0), count, [&](std::size_t i) {
            const std::uint64_t start = std::uint64_t(first + i) * kBlockSize;
            const std::size_t size = std::size_t(std::min<std::uint64_t>(kBlockSize, length - start));
            std::uint8_t* slot = m_scratch.get() + i * stride;
            const int compressed = LZ4_compress_default(reinterpret_cast<const char*>(content + start),
                                                        reinterpret_cast<char*>(slot), int(size), int(stride));
            EncodedBlock& block = m_blocks[i];
            if (compressed > 0 && std::size_t(compressed) < size) {
                block.data = slot;
                block.dataLength = std::size_t(compressed);
                storeLittleEndian32(block.sizeWord, std::uint32_t(compressed));
            } else {
                block.data = content + start;
                block.dataLength = size;
                storeLittleEndian32(block.sizeWord, std::uint32_t(size) | kUncompressedBlockBit);
            }
            storeLittleEndian32(block.checksum, XXH32(block.data, block.dataLength, 0));
        });
    }

    std::vector<iovec> pieces()
    {
        std::vector<iovec> pieces;
        pieces.reserve(m_blocks.size() * 3);
        for (EncodedBlock& block : m_blocks) {
            pieces.push_back({block.sizeWord, 4});
            pieces.push_back({const_cast<std::uint8_t*>(block.data), block.dataLength});
            pieces.push_back({block.checksum, 4});
        }
        return pieces;
    }

private:
    std::unique_ptr<std::uint8_t[]> m_scratch;
    std::size_t m_capacity = 0;
    std::vector<EncodedBlock> m_blocks;
};

bool writeAll(int fd, std::vector<iovec> pieces, int* systemError)
{
    std::size_t next = 0;
    while (next < pieces.size()) {
        const int count = int(std::min<std::size_t>(pieces.size() - next, IOV_MAX));
        const ssize_t written = ::writev(fd, pieces.data() + next, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *systemError = errno;
            return false;
        }
        if (written == 0) {
            *systemError = ENOSPC;
            return false;
        }
        // Step past what went out; a piece cut short continues where it stopped.
        std::size_t left = std::size_t(written);
        while (next < pieces.size() && left >= pieces[next].iov_len) {
            left -= pieces[next].iov_len;
            ++next;
        }
        if (left > 0) {
            pieces[next].iov_base = static_cast<std::uint8_t*>(pieces[next].iov_base) + left;
            pieces[next].iov_len -= left;
        }
    }
    return true;
}

// The file's bytes, mapped for reading.
class MappedFile {
public:
    explicit MappedFile(int fd)
    {
        struct stat status;
        if (::fstat(fd, &status) != 0 || status.st_size <= 0)
            return;
        void* mapped = ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED)
            return;
        m_bytes = static_cast<const std::uint8_t*>(mapped);
        m_length = std::size_t(status.st_size);
    }
    ~MappedFile()
    {
        if (m_bytes)
            ::munmap(const_cast<std::uint8_t*>(m_bytes), m_length);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* bytes() const { return m_bytes; }
    std::size_t length() const { return m_length; }

private:
    const std::uint8_t* m_bytes = nullptr;
    std::size_t m_length = 0;
};

// Writes are background work: their blocks yield the cores to everything
// else (rendering, filters) that runs in the normal arena. Reads are waited
// for by the person and run at normal priority.
tbb::task_arena& writingArena()
{
    static tbb::task_arena* arena =
        new tbb::task_arena(tbb::task_arena::automatic, 1, tbb::task_arena::priority::low);
    return *arena;
}

struct StoredBlock {
    const std::uint8_t* data;
    std::size_t dataLength;
    bool isCompressed;
    std::uint32_t checksum;
};

bool writeFrameInArena(int fd, const void* bytes, std::uint64_t length, int* systemError)
{
    const auto* content = static_cast<const std::uint8_t*>(bytes);
    const std::size_t blocks = blockCount(length);
    // The most the frame can take, reserved at once from where it starts: a
    // file grown as it is written costs the file system a reservation per
    // page, on ext4 a quarter of the write. Where none can be had (or a file
    // open for appending would put the frame past it) the writes grow the
    // file as before; what the blocks left unused is cut off at the end.
    const auto most = off_t(kHeaderLength + blocks * (4 + kBlockSize + 4) + 4);
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    const int flags = ::fcntl(fd, F_GETFL);
    const bool reserved =
        start >= 0 && flags >= 0 && (flags & O_APPEND) == 0 && ::fallocate(fd, 0, start, most) == 0;
    std::uint8_t header[kHeaderLength];
    frameHeader(length, header);
    if (!writeAll(fd, {{header, kHeaderLength}}, systemError))
        return false;

    BatchEncoder encoders[2];
    if (blocks > 0)
        encoders[0].encode(content, length, 0, std::min(blocks, kBlocksPerBatch));
    // While one batch is written the next is compressed.
    for (std::size_t first = 0, batch = 0; first < blocks; first += kBlocksPerBatch, ++batch) {
        const std::size_t next = first + kBlocksPerBatch;
        tbb::task_group compressing;
        if (next < blocks)
            compressing.run([&, next, batch] {
                encoders[(batch + 1) % 2].encode(content, length, next, std::min(blocks - next, kBlocksPerBatch));
            });
        const bool written = writeAll(fd, encoders[batch % 2].pieces(), systemError);
        compressing.wait();
        if (!written)
            return false;
    }
    std::uint8_t endMark[4] = {0, 0, 0, 0};
    if (!writeAll(fd, {{endMark, 4}}, systemError))
        return false;
    if (reserved) {
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(fd, end) != 0) {
            *systemError = errno;
            return false;
        }
    }
    return true;
}

} // namespace

bool ZVUndoStoreBlockCodec::writeFrame(int fd, const void* bytes, std::uint64_t length, int* systemError)
{
    return writingArena().execute([&] { return writeFrameInArena(fd, bytes, length, systemError); });
}

bool ZVUndoStoreBlockCodec::readFrame(int fd, void* destination, std::uint64_t length, QString* reason)
{
    const MappedFile file(fd);
    const std::uint8_t* in = file.bytes();
    const std::size_t fileLength = file.length();
    const auto damaged = [&] {
        *reason = ZVLocalizedString("The file is damaged.");
        return false;
    };
    if (in == nullptr) {
        *reason = ZVLocalizedString("The file could not be read.");
        return false;
    }
    std::uint8_t expectedHeader[kHeaderLength];
    frameHeader(length, expectedHeader);
    if (fileLength < kHeaderLength + 4 || std::memcmp(in, expectedHeader, kHeaderLength) != 0)
        return damaged();

    // Where each block is; the sizes chain them, so this walk is the one
    // sequential step.
    const std::size_t blocks = blockCount(length);
    std::vector<StoredBlock> stored;
    stored.reserve(blocks);
    std::size_t position = kHeaderLength;
    for (std::size_t i = 0; i < blocks; ++i) {
        if (fileLength - position < 4)
            return damaged();
        const std::uint32_t sizeWord = loadLittleEndian32(in + position);
        const std::size_t dataLength = sizeWord & ~kUncompressedBlockBit;
        position += 4;
        if (dataLength == 0 || dataLength > kBlockSize || fileLength - position < dataLength + 4)
            return damaged();
        stored.push_back({in + position, dataLength, (sizeWord & kUncompressedBlockBit) == 0,
                          loadLittleEndian32(in + position + dataLength)});
        position += dataLength + 4;
    }
    if (fileLength - position != 4 || loadLittleEndian32(in + position) != 0)
        return damaged();

    std::atomic<bool> intact{true};
    auto* out = static_cast<std::uint8_t*>(destination);
    tbb::parallel_for(std::size_t(0), blocks, [&](std::size_t i) {
        const StoredBlock& block = stored[i];
        const std::uint64_t start = std::uint64_t(i) * kBlockSize;
        const std::size_t size = std::size_t(std::min<std::uint64_t>(kBlockSize, length - start));
        bool good = XXH32(block.data, block.dataLength, 0) == block.checksum;
        if (good && block.isCompressed)
            good = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data), reinterpret_cast<char*>(out + start),
                                       int(block.dataLength), int(size))
                == int(size);
        else if (good)
            good = block.dataLength == size && (std::memcpy(out + start, block.data, size), true);
        if (!good)
            intact.store(false, std::memory_order_relaxed);
    });
    return intact.load() || damaged();
}
