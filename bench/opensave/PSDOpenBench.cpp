// Opening a generated Photoshop file of 20 layers of 4000 × 3000 pixels
// through a document's image model, timed until the layers are in the
// document, on 8 threads; beside it the physical limit: the same channels'
// PackBits rows decoded into premultiplied blue, green, red, alpha by a
// plain loop on 8 threads, into new memory as the reader does. The same for
// ZIP channels, beside zlib's inflate of the same planes. The ratios of the
// median times are printed after the runs.

// Before any Qt header: Qt's emit macro breaks oneTBB's headers.
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include "document/IMMagickWandOpenSave.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"

#include "support/MedianTimesReporter.h"
#include "support/PSDTestFile.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One channel plane is 4000 × 3000 = 12,000,000 bytes, and a decoded layer of four channels is
// 48,000,000.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kLayers = 20;
constexpr int kThreads = 8;
// Distinct layer contents; the layers take them in turn.
constexpr int kContents = 4;

// Smooth areas with runs and a little grain, as photographs and paintings
// compress under PackBits.
psdtest::Plane contentPlane(int content, int channel)
{
    // The sum wraps at 256 through the cast. For content 1, channel 0, x = 60, y = 50 it is 10 × 3
    // + 10 × 6 + 0 + 40 = 130. Dividing x by 6 gives runs of six equal bytes, broken by the grain
    // at one pixel in 23 along a row. Alpha is channel 0 and varies as well, so premultiplying
    // changes the colours.
    return psdtest::plane(kWidth, kHeight, [=](int x, int y) {
        const int grain = ((x * 7 + y * 13) % 23 == 0) ? 9 : 0;
        return std::uint8_t((x / 6) * (3 + channel) + (y / 5) * (5 + content) + grain + content * 40);
    });
}

// The encoded channels are kept beside the path of the file they were written to, so the bare
// decode works on the very bytes that the reader finds in the file.
struct Variant {
    QString path;
    // Stored channels of each content: alpha, red, green, blue.
    std::vector<std::array<QByteArray, 4>> channels;
};

struct Files {
    QTemporaryDir folder;
    Variant packBits;
    Variant zip;
};

// Encodes the four contents once, then builds the file's layers from those stored bytes by turns:
// layer 6 takes content 6 % 4 = 2.
Variant makeVariant(const QString& path, psdtest::Compression compression)
{
    Variant variant;
    variant.path = path;
    for (int content = 0; content < kContents; ++content) {
        std::array<QByteArray, 4> stored;
        for (int channel = 0; channel < 4; ++channel)
            stored[std::size_t(channel)]
                = psdtest::channelData(contentPlane(content, channel), kWidth, kHeight, 8, compression);
        variant.channels.push_back(stored);
    }
    psdtest::File file;
    file.width = kWidth;
    file.height = kHeight;
    file.merged.assign(3, psdtest::filled(kWidth, kHeight, 255));
    for (int index = 0; index < kLayers; ++index) {
        psdtest::Layer layer;
        layer.name = "layer " + std::to_string(index);
        // The order is top, left, bottom, right, so the height comes before the width.
        layer.rect = {0, 0, kHeight, kWidth};
        const auto& stored = variant.channels[std::size_t(index % kContents)];
        // Photoshop numbers the transparency channel -1 and red, green and blue 0, 1 and 2, hence
        // the index less one.
        for (int channel = 0; channel < 4; ++channel)
            layer.channels.push_back({std::int16_t(channel - 1), {}, stored[std::size_t(channel)]});
        file.layers.push_back(layer);
    }
    // A file that can't be written ends the program, as there would be nothing to measure. On
    // success the QFile closes on return, which flushes the rest to disk before a benchmark opens
    // the path.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(psdtest::write(file)) < 0)
        std::abort();
    return variant;
}

// Writes both files on the first call. main makes that call before the benchmarks run, so the
// encoding stays out of the timings.
Files& files()
{
    static Files* made = [] {
        auto* result = new Files;
        result->packBits = makeVariant(result->folder.filePath("packbits.psd"), psdtest::Compression::packBits);
        result->zip = makeVariant(result->folder.filePath("zip.psd"), psdtest::Compression::zip);
        return result;
    }();
    return *made;
}

void openIntoDocument(benchmark::State& state, const Variant& variant)
{
    // The limit holds while this object lives, so it stands outside the loop. The calling thread
    // counts as one of the eight.
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    for (auto _ : state) {
        // A new model for each pass, so no pass finds layers from the one before. Freeing it at
        // the end of the body falls within the timing, as freeing the buffers does in bareDecode.
        IMMagickWand model;
        IMMagickWandOpenSave openSave(model);
        platform::Error error;
        // The layer count is checked as well as the result, so an open that reports success with
        // fewer layers is not timed as a full one.
        if (!openSave.openFileAtURL(QUrl::fromLocalFile(variant.path), QStringLiteral("PSD"), &error)
            || model.rootLayer()->sublayers().size() != std::size_t(kLayers)) {
            state.SkipWithError("the file did not open");
            return;
        }
        benchmark::DoNotOptimize(model.rootLayer().get());
    }
}

// Pixel memory for one layer. Unlike a vector it is not cleared on allocation, so the bare decode
// does not pay for zeroing bytes that it overwrites.
struct Buffer {
    struct Free {
        // Memory from aligned_alloc must go back through free, not delete.
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t, Free> bytes;
    // Rounds the row up to a multiple of 64 bytes. 4000 × 4 = 16,000 is one already and stays; a
    // width of 4001 would give 16,004 and round up to 16,064.
    static constexpr std::size_t rowBytes = (kWidth * 4 + 63) & ~std::size_t(63);
    // aligned_alloc wants a size that is a multiple of the alignment, which the rounded row length
    // ensures.
    Buffer() : bytes(static_cast<std::uint8_t*>(std::aligned_alloc(64, rowBytes * kHeight))) {}
};

// Computes colour × alpha / 255, rounded, without a division. For 200 and 128: 25,600 + 128 =
// 25,728, plus 100 is 25,828, and shifted by 8 gives 100. With alpha 255 the colour comes back
// unchanged.
inline std::uint8_t premultiplied(unsigned colour, unsigned alpha)
{
    const unsigned product = colour * alpha + 128;
    return std::uint8_t((product + (product >> 8)) >> 8);
}

// Expands one PackBits row. A header of 2 copies the next three bytes, a header of -3 repeats the
// next byte four times, and -128 does nothing.
void unpackRow(const std::uint8_t* code, std::size_t length, std::uint8_t* row)
{
    std::size_t in = 0;
    std::size_t out = 0;
    // The width is checked only between runs, so the last run may write past it: from 3,999 a run
    // of 128 ends at 4,127. The row buffer must therefore have 128 bytes to spare.
    while (in < length && out < std::size_t(kWidth)) {
        // The header is signed: the byte 0xFD reads as -3.
        const auto header = std::int8_t(code[in++]);
        if (header >= 0) {
            std::memcpy(row + out, code + in, std::size_t(header) + 1);
            out += std::size_t(header) + 1;
            in += std::size_t(header) + 1;
        } else if (header != -128) {
            std::memset(row + out, code[in++], std::size_t(1 - header));
            out += std::size_t(1 - header);
        }
    }
}

// The flag must agree with the variant, because the compression word at the front of each channel
// is skipped, not looked at.
void bareDecode(benchmark::State& state, const Variant& variant, bool packBits)
{
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    for (auto _ : state) {
        // Allocated anew in each pass, as part of the timed work. The ZIP branch leaves this
        // memory unwritten and inflates into planes of its own.
        std::vector<Buffer> layers(kLayers);
        tbb::parallel_for(0, kLayers, [&](int index) {
            const auto& stored = variant.channels[std::size_t(index % kContents)];
            std::uint8_t* pixels = layers[std::size_t(index)].bytes.get();
            if (packBits) {
                // Each channel: compression word, row counts, rows.
                std::array<std::vector<std::size_t>, 4> starts;
                // A row's start depends on the lengths of all rows before it, so the starts are
                // summed in one pass first; after that the bands can decode in any order.
                for (std::size_t channel = 0; channel < 4; ++channel) {
                    const auto* data = reinterpret_cast<const std::uint8_t*>(stored[channel].constData());
                    // Two bytes of compression word and 3,000 counts of two bytes put the first
                    // row at offset 6,002.
                    std::size_t offset = 2 + 2 * std::size_t(kHeight);
                    for (int y = 0; y < kHeight; ++y) {
                        starts[channel].push_back(offset);
                        // The counts are stored high byte first: 0x01 and 0x2C make 300.
                        offset += std::size_t((data[2 + 2 * y] << 8) | data[3 + 2 * y]);
                    }
                    // One entry more than there are rows, so the length of the last row is also
                    // the difference of two neighbours.
                    starts[channel].push_back(offset);
                }
                tbb::parallel_for(tbb::blocked_range<int>(0, kHeight, 16), [&](const tbb::blocked_range<int>& band) {
                    // Each band has its own four row buffers and reuses them for its rows, so
                    // bands running at the same time share no scratch memory.
                    std::array<std::vector<std::uint8_t>, 4> rows;
                    for (auto& row : rows)
                        row.resize(kWidth + 128);
                    for (int y = band.begin(); y < band.end(); ++y) {
                        for (std::size_t channel = 0; channel < 4; ++channel) {
                            const auto* data = reinterpret_cast<const std::uint8_t*>(stored[channel].constData());
                            unpackRow(data + starts[channel][std::size_t(y)],
                                      starts[channel][std::size_t(y) + 1] - starts[channel][std::size_t(y)],
                                      rows[channel].data());
                        }
                        std::uint8_t* out = pixels + std::size_t(y) * Buffer::rowBytes;
                        const std::uint8_t* a = rows[0].data();
                        for (int x = 0; x < kWidth; ++x, out += 4) {
                            // The channels are stored as alpha, red, green, blue and written as
                            // blue, green, red, alpha, so the colour indices run backwards from 3
                            // to 1.
                            out[0] = premultiplied(rows[3][std::size_t(x)], a[x]);
                            out[1] = premultiplied(rows[2][std::size_t(x)], a[x]);
                            out[2] = premultiplied(rows[1][std::size_t(x)], a[x]);
                            out[3] = a[x];
                        }
                    }
                });
            } else {
                // Inflating the planes alone, each into memory of its own.
                tbb::parallel_for(0, 4, [&](int channel) {
                    std::vector<std::uint8_t> plane(std::size_t(kWidth) * kHeight);
                    // In: the room in the plane. Out: the number of bytes that zlib wrote.
                    uLongf length = uLongf(plane.size());
                    const QByteArray& data = stored[std::size_t(channel)];
                    // The zlib stream begins after the two-byte compression word.
                    uncompress(plane.data(), &length, reinterpret_cast<const Bytef*>(data.constData()) + 2,
                               uLong(data.size() - 2));
                    benchmark::DoNotOptimize(plane.data());
                });
            }
            benchmark::DoNotOptimize(pixels);
        });
    }
}

void BM_OpenPackBitsIntoDocument(benchmark::State& state) { openIntoDocument(state, files().packBits); }
void BM_BarePackBitsDecode(benchmark::State& state) { bareDecode(state, files().packBits, true); }
void BM_OpenZIPIntoDocument(benchmark::State& state) { openIntoDocument(state, files().zip); }
void BM_ZlibInflateOfThePlanes(benchmark::State& state) { bareDecode(state, files().zip, false); }

// Real time is measured because much of the work runs on TBB's worker threads, which the main
// thread's CPU time would leave out.
BENCHMARK(BM_OpenPackBitsIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePackBitsDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenZIPIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibInflateOfThePlanes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    files();
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("\nRatios of median times (ours / bare decoding on %d threads; target 1.5 or less)\n", kThreads);
    // The lookup names are the benchmark functions' names, so renaming a function means changing
    // them here.
    reporter.printRatio("PackBits file into the document / bare PackBits decode", "BM_OpenPackBitsIntoDocument",
                        "BM_BarePackBitsDecode");
    reporter.printRatio("ZIP file into the document / zlib inflate of the planes", "BM_OpenZIPIntoDocument",
                        "BM_ZlibInflateOfThePlanes");
    return 0;
}
