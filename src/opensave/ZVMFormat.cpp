// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include "opensave/ZVMFormat.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace opensave::zvm {

namespace {

std::uint64_t readLittleEndian64(const std::uint8_t* bytes)
{
    // Starts at the last byte, the most significant one: 10 27 followed by six zero bytes gives
    // 0x2710, or 10000.
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

std::uint32_t readLittleEndian32(const std::uint8_t* bytes)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

// The length is passed because the four characters have no terminating zero.
QString typeName(const ChunkType& type) { return QString::fromLatin1(type.data(), 4); }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// readChunks refuses a file with a critical type that is not listed here, so a new critical chunk
// type has to be added to this list as well.
bool isKnownType(const ChunkType& type)
{
    for (const ChunkType& known :
         {kDocumentChunk, kLayerChunk, kMaskChunk, kBandChunk, kProfileChunk, kPreviewChunk, kEndChunk}) {
        if (known == type)
            return true;
    }
    return false;
}

// Compressed bands held at a time: two per worker, so that a band that takes
// long holds up no worker while the bands after it wait to be written in order.
constexpr std::size_t kBandsInFlight = std::size_t(kWorkerThreads) * 2;

// One arena, built on first use, serves checksums, compression and decompression, so together they
// share the same limit of worker threads.
tbb::task_arena& bandArena()
{
    static tbb::task_arena arena(kWorkerThreads);
    return arena;
}

// Owns one zstd context. compressBands keeps one per thread, so its working memory is reused from
// band to band.
struct CompressionContext {
    CompressionContext() : context(ZSTD_createCCtx()) {}
    ~CompressionContext() { ZSTD_freeCCtx(context); }
    ZSTD_CCtx* context;
};

struct DecompressionContext {
    DecompressionContext() : context(ZSTD_createDCtx()) {}
    ~DecompressionContext() { ZSTD_freeDCtx(context); }
    // A copy would free the same context twice.
    DecompressionContext(const DecompressionContext&) = delete;
    ZSTD_DCtx* context;
};

// A compressed band's bytes: uninitialised memory, reused from band to band
// so that saving does not fault in fresh pages for every band.
struct BandBytes {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    // Bytes in use, at most `capacity`. Only these survive when reserve moves to a larger block.
    std::size_t size = 0;

    // Keeps the first `size` bytes.
    void reserve(std::size_t needed)
    {
        if (needed <= capacity)
            return;
        std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[needed]);
        if (size > 0)
            std::memcpy(larger.get(), bytes.get(), size);
        bytes = std::move(larger);
        capacity = needed;
    }
};

// One band's rows as one frame that records its decompressed size.
bool compressBand(ZSTD_CCtx* context, const PackedImage& image, std::size_t firstRow, std::size_t rows,
                  BandBytes& out)
{
    const std::size_t rowLength = image.width * 4;
    const std::size_t bandBytes = rowLength * rows;
    // Dropping the old size first keeps reserve from copying the previous band's bytes into a
    // larger block.
    out.size = 0;
    // The bound covers the worst case for incompressible data, so the single call below cannot run
    // out of room.
    out.reserve(ZSTD_compressBound(bandBytes));
    // The context still carries the state and pledged size of the band it compressed before.
    ZSTD_CCtx_reset(context, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kCompressionLevel);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
    const std::uint8_t* first = image.bytes + firstRow * image.rowBytes;
    // Rows without padding form one contiguous block, so the whole band goes through in one call.
    if (image.rowBytes == rowLength) {
        const std::size_t written = ZSTD_compress2(context, out.bytes.get(), out.capacity, first, bandBytes);
        if (ZSTD_isError(written))
            return false;
        out.size = written;
        return true;
    }
    // Streaming feeds one row at a time, so zstd has to be told the total up front; otherwise the
    // frame would not record its size and decompressBand would reject it.
    if (ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(context, bandBytes)))
        return false;
    ZSTD_outBuffer output{out.bytes.get(), out.capacity, 0};
    for (std::size_t row = 0; row < rows; ++row) {
        ZSTD_inBuffer input{first + row * image.rowBytes, rowLength, 0};
        // Only the last row ends the frame, so all rows of the band share one frame.
        const ZSTD_EndDirective mode = row + 1 == rows ? ZSTD_e_end : ZSTD_e_continue;
        for (;;) {
            if (output.pos == output.size) {
                // reserve copies only `size` bytes, so the count written so far is stored before
                // growing, and the output is then pointed at the new block.
                out.size = output.pos;
                out.reserve(out.capacity * 2);
                output.dst = out.bytes.get();
                output.size = out.capacity;
            }
            const std::size_t left = ZSTD_compressStream2(context, &output, &input, mode);
            if (ZSTD_isError(left))
                return false;
            // A middle row is done once its input is consumed, even if zstd still buffers output;
            // the last row is done only when nothing is left to flush.
            if (mode == ZSTD_e_end ? left == 0 : input.pos == input.size)
                break;
        }
    }
    out.size = output.pos;
    return true;
}

// The band must be one frame holding exactly its rows.
bool decompressBand(ZSTD_DCtx* context, std::span<const std::uint8_t> band, std::uint8_t* destination,
                    std::size_t width, std::size_t rows, std::size_t rowBytes)
{
    const std::size_t rowLength = width * 4;
    // The answers for an unknown size and for an error are the two largest 64-bit values, so they
    // fail this comparison too.
    if (ZSTD_getFrameContentSize(band.data(), band.size()) != rowLength * rows)
        return false;
    // Rejects trailing bytes or a second frame after the first, which the recorded size alone
    // would not reveal.
    if (ZSTD_findFrameCompressedSize(band.data(), band.size()) != band.size())
        return false;
    // Clears whatever an earlier band left unfinished in this thread's context.
    ZSTD_DCtx_reset(context, ZSTD_reset_session_only);
    if (rowBytes == rowLength) {
        const std::size_t written = ZSTD_decompressDCtx(context, destination, rowLength * rows, band.data(), band.size());
        return !ZSTD_isError(written) && written == rowLength * rows;
    }
    ZSTD_inBuffer input{band.data(), band.size(), 0};
    std::size_t left = 1;
    for (std::size_t row = 0; row < rows; ++row) {
        std::uint8_t* line = destination + row * rowBytes;
        // Zeroes the padding after the pixels, which the decoder never reaches because its output
        // stops at rowLength. Needs rowBytes to be at least rowLength.
        std::memset(line + rowLength, 0, rowBytes - rowLength);
        ZSTD_outBuffer output{line, rowLength, 0};
        while (output.pos < output.size) {
            // A call that neither consumes nor produces bytes means the input has run out early;
            // without this test the loop would never end.
            const std::size_t before = output.pos + input.pos;
            left = ZSTD_decompressStream(context, &output, &input);
            if (ZSTD_isError(left) || output.pos + input.pos == before)
                return false;
        }
    }
    // The frame must end here: its checksum-free end, nothing left over.
    if (left != 0) {
        // The rows can be full before zstd has read the end of the frame. One spare byte lets it
        // finish, and if that byte gets written, the frame holds more than its rows.
        std::uint8_t spare = 0;
        ZSTD_outBuffer output{&spare, 1, 0};
        left = ZSTD_decompressStream(context, &output, &input);
        if (ZSTD_isError(left) || output.pos != 0)
            return false;
    }
    return left == 0 && input.pos == input.size;
}

} // namespace

std::uint64_t chunkChecksum(const ChunkType& type, std::span<const std::uint8_t> payload)
{
    // Can live on the stack because XXH_STATIC_LINKING_ONLY exposes the full type. Type and
    // payload are hashed as one stream, so a changed type letter fails the check too.
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    XXH3_64bits_update(&state, type.data(), type.size());
    XXH3_64bits_update(&state, payload.data(), payload.size());
    return XXH3_64bits_digest(&state);
}

bool hasSignature(FileBytes file)
{
    // The size test comes first because std::equal reads as many bytes from the file as the
    // signature has.
    return file.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), file.begin());
}

// Works in passes: header, chunk boundaries, checksums, end record, then unknown critical types.
// The payloads are views into `file`, so its bytes must outlive the list.
ChunkList readChunks(FileBytes file)
{
    ChunkList list;
    // Clears the chunks found so far, so a failed list never offers part of a file.
    const auto fail = [&list](int code, const QString& reason) {
        list.chunks.clear();
        list.failureCode = code;
        list.failure = reason;
        return list;
    };
    if (file.size() < kHeaderLength || !hasSignature(file))
        return fail(ZVOSDamagedImageError, QStringLiteral("the header is cut short"));
    const std::uint32_t version = readLittleEndian32(file.data() + kSignature.size());
    if (version != kFormatVersion)
        return fail(ZVOSUnknownFormatError, QStringLiteral("format version %1 is not readable").arg(version));

    std::size_t offset = kHeaderLength;
    bool ended = false;
    while (offset < file.size()) {
        if (ended)
            return fail(ZVOSDamagedImageError, QStringLiteral("bytes follow the end chunk at %1").arg(offset));
        if (file.size() - offset < kChunkOverhead)
            return fail(ZVOSDamagedImageError, QStringLiteral("a chunk header at %1 is cut short").arg(offset));
        Chunk chunk;
        std::memcpy(chunk.type.data(), file.data() + offset, 4);
        const std::uint64_t length = readLittleEndian64(file.data() + offset + 4);
        // Subtracting from the file size avoids the overflow that adding a huge length to the
        // offset could cause. In a 100-byte file, a chunk at offset 12 may carry at most 100 - 12
        // - 20 = 68 bytes.
        if (length > file.size() - offset - kChunkOverhead)
            return fail(ZVOSDamagedImageError, QStringLiteral("the chunk at %1 runs past the file").arg(offset));
        if (!std::all_of(chunk.type.begin(), chunk.type.end(), isLetter))
            return fail(ZVOSDamagedImageError, QStringLiteral("the chunk at %1 has no valid type").arg(offset));
        // The payload follows 4 type bytes and 8 length bytes; its checksum lies directly behind
        // it.
        chunk.payload = file.subspan(offset + 12, std::size_t(length));
        list.chunks.push_back(chunk);
        offset += kChunkOverhead + std::size_t(length);
        ended = chunk.type == kEndChunk;
    }
    // Also catches a file that is only a header, so the list has at least one chunk from here on.
    if (!ended)
        return fail(ZVOSDamagedImageError, QStringLiteral("the file is cut short: it has no end chunk"));

    // Every chunk's checksum, skipped ones included.
    std::atomic<std::size_t> firstBad{list.chunks.size()};
    bandArena().execute([&] {
        tbb::parallel_for(std::size_t(0), list.chunks.size(), [&](std::size_t index) {
            const Chunk& chunk = list.chunks[index];
            // Reads past the payload's span but within the file, since the length check counted
            // these 8 bytes in the chunk overhead.
            const std::uint64_t stored = readLittleEndian64(chunk.payload.data() + chunk.payload.size());
            if (stored != chunkChecksum(chunk.type, chunk.payload)) {
                std::size_t current = firstBad.load();
                // Keeps the lowest bad index whichever thread finds it first, so the reported
                // chunk does not depend on timing. A failed exchange reloads `current`.
                while (index < current && !firstBad.compare_exchange_weak(current, index)) {
                }
            }
        });
    });
    if (firstBad.load() < list.chunks.size()) {
        const Chunk& bad = list.chunks[firstBad.load()];
        return fail(ZVOSDamagedImageError, QStringLiteral("the checksum of chunk %1 (%2) does not match")
                                               .arg(firstBad.load())
                                               .arg(typeName(bad.type)));
    }

    const Chunk& end = list.chunks.back();
    // The size test guards the two reads after it. The smallest file that passes is a lone end
    // chunk: 12 + 20 + 16 = 48 bytes, with a count of 1 and a length of 48.
    if (end.payload.size() != 16 || readLittleEndian64(end.payload.data()) != list.chunks.size()
        || readLittleEndian64(end.payload.data() + 8) != file.size())
        return fail(ZVOSDamagedImageError, QStringLiteral("the end chunk does not describe the file"));
    // Comes after the checksums, so a type damaged in storage is reported as damage and not as an
    // unknown format.
    for (const Chunk& chunk : list.chunks) {
        if (isCritical(chunk.type) && !isKnownType(chunk.type))
            return fail(ZVOSUnknownFormatError,
                        QStringLiteral("chunk %1 is needed but unknown to this version").arg(typeName(chunk.type)));
    }
    return list;
}

// Rounds up, so a partial last band counts: 600 rows give 855 / 256 = 3 bands, 512 give 2, and 0
// give none.
std::size_t bandCount(std::size_t height) { return (height + kBandRows - 1) / kBandRows; }

// A three-stage pipeline: a serial stage hands out band numbers, a parallel one compresses, and a
// serial one delivers in the order the numbers were handed out.
bool compressBands(const std::vector<PackedImage>& images,
                   const std::function<bool(std::size_t image, std::span<const std::uint8_t> band)>& deliver,
                   QString* failure)
{
    struct Band {
        std::size_t image = 0;
        std::size_t index = 0;
        BandBytes bytes;
        bool compressed = false;
    };
    // Bands written go back here for the next ones; never more than are in flight.
    std::mutex spareLock;
    std::vector<std::shared_ptr<Band>> spare;
    tbb::enumerable_thread_specific<CompressionContext> contexts;
    std::size_t nextImage = 0;
    std::size_t nextBand = 0;
    bool delivered = true;
    bool compressed = true;
    bandArena().execute([&] {
        tbb::parallel_pipeline(
            kBandsInFlight,
            tbb::make_filter<void, std::shared_ptr<Band>>(
                tbb::filter_mode::serial_in_order,
                [&](tbb::flow_control& control) -> std::shared_ptr<Band> {
                    // A loop and not a single test, because images of height 0 have no bands and
                    // several may follow one another.
                    while (nextImage < images.size() && nextBand == bandCount(images[nextImage].height)) {
                        ++nextImage;
                        nextBand = 0;
                    }
                    if (nextImage == images.size() || !delivered) {
                        control.stop();
                        return nullptr;
                    }
                    std::shared_ptr<Band> band;
                    {
                        // The first and last stages can run at the same time on different threads,
                        // and both touch the spare list.
                        std::lock_guard lock(spareLock);
                        if (!spare.empty()) {
                            band = std::move(spare.back());
                            spare.pop_back();
                        }
                    }
                    if (!band)
                        band = std::make_shared<Band>();
                    // A reused band still holds its old values. Image and index are replaced here
                    // and the flag and size during compression; only the allocated memory carries
                    // over.
                    band->image = nextImage;
                    band->index = nextBand++;
                    return band;
                })
                & tbb::make_filter<std::shared_ptr<Band>, std::shared_ptr<Band>>(
                    tbb::filter_mode::parallel,
                    [&](std::shared_ptr<Band> band) {
                        const PackedImage& image = images[band->image];
                        const std::size_t first = band->index * kBandRows;
                        // The last band takes what remains: 600 rows split into 256, 256 and 88.
                        const std::size_t rows = std::min(kBandRows, image.height - first);
                        band->compressed = compressBand(contexts.local().context, image, first, rows, band->bytes);
                        return band;
                    })
                & tbb::make_filter<std::shared_ptr<Band>, void>(tbb::filter_mode::serial_in_order,
                                                                [&](std::shared_ptr<Band> band) {
                                                                    // Bands already in flight still arrive after a stop
                                                                    // and are dropped here, so deliver is not called
                                                                    // again.
                                                                    if (!delivered)
                                                                        return;
                                                                    if (!band->compressed) {
                                                                        compressed = false;
                                                                        delivered = false;
                                                                        return;
                                                                    }
                                                                    // The span points into the band's own memory, which
                                                                    // goes back for reuse right afterwards, so deliver
                                                                    // must not keep it.
                                                                    delivered = deliver(
                                                                        band->image,
                                                                        {band->bytes.bytes.get(), band->bytes.size});
                                                                    std::lock_guard lock(spareLock);
                                                                    spare.push_back(std::move(band));
                                                                }));
    });
    // Filled in only when compression failed; if deliver stopped the run, any reason is left to
    // the caller.
    if (!compressed && failure)
        *failure = QStringLiteral("the pixels could not be compressed");
    return delivered && compressed;
}

// Jobs run in no fixed order and at the same time, so their destinations must not overlap. An
// empty list succeeds.
bool decompressBands(const std::vector<BandJob>& jobs, QString* failure)
{
    tbb::enumerable_thread_specific<DecompressionContext> contexts;
    std::atomic<bool> good{true};
    bandArena().execute([&] {
        tbb::parallel_for(std::size_t(0), jobs.size(), [&](std::size_t index) {
            const BandJob& job = jobs[index];
            // A bad band does not stop the others, so after a false answer the destinations may
            // hold a mix of finished and partial rows.
            if (!decompressBand(contexts.local().context, job.band, job.destination, job.width, job.rows, job.rowBytes))
                good = false;
        });
    });
    if (!good && failure)
        *failure = QStringLiteral("a band does not hold its rows");
    return good;
}

} // namespace opensave::zvm
