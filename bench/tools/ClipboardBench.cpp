// Copy and Paste of a 4000 × 3000 selection: the clipboard's TIFF made from
// the selected pixels of a layer (the cut of the selection, its rows packed
// and written), and read back into a layer's buffer, beside libtiff alone
// writing the same packed pixels with the same settings (uncompressed 8-bit
// RGBA, associated alpha, a row a strip, into memory reserved for the whole
// file) and reading them with the same call (the RGBA image, top row first).
// Handing the data to the desktop's clipboard is left out: it copies nothing
// in the process.

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"
#include "tools/ZVSelectionController.h"
#include "window/ZVClipboardImage.h"

#include "support/MedianTimesReporter.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QMimeData>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 12 million pixels, or 48,000,000 bytes at four bytes each, for each copy of the image below.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// One random image in two layouts: the layer's own buffer, and tightly packed rows for libtiff.
// The TIFF made from the layer at the end is the input of both reading benchmarks, so they decode
// identical bytes.
struct Scene {
    Scene()
    {
        // Set before the model is constructed, so that it can get its renderer and selection
        // controller from these factories.
        IMMagickWand::setCollaborators({[](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); },
                                        [] { return ZVSelectionController::create(); }});
        model = std::make_unique<IMMagickWand>();
        model->newImageWithSize({kWidth, kHeight}, 72, 1, nullptr, true);
        // Clears what the new image came with, leaving the noise layer inserted below as the
        // root's sole sublayer.
        model->rootLayer()->removeAllSublayers();
        ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize({kWidth, kHeight});
        std::mt19937 random(5);
        packed.resize(std::size_t(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            // Rows are found by the buffer's own stride, which may exceed width × 4; the packed
            // copy has no such gap.
            auto* row = static_cast<std::uint8_t*>(buffer->bytes()) + std::size_t(y) * buffer->rowBytes();
            for (int x = 0; x < kWidth; ++x) {
                // Setting the top bit keeps alpha within 128 to 255, so no pixel is fully
                // transparent: 5 becomes 133.
                const std::uint8_t alpha = std::uint8_t(random() | 0x80);
                // Colours are premultiplied and so never exceed alpha: 200 at alpha 133 is stored
                // as 200 × 133 / 255 = 104.
                for (int c = 0; c < 3; ++c)
                    row[x * 4 + c] = std::uint8_t((random() & 0xff) * alpha / 255);
                row[x * 4 + 3] = alpha;
                // The peer's rows: red, green, blue, alpha.
                std::uint8_t* out = packed.data() + (std::size_t(y) * kWidth + x) * 4;
                // The buffer holds blue first and TIFF's RGB wants red first, so channels 0 and 2
                // trade places.
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
                out[3] = alpha;
            }
        }
        layer = IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer),
                                                     QStringLiteral("layer"));
        model->rootLayer()->insertSublayer(layer, 0);
        auto* selection = static_cast<ZVSelectionController*>(model->selectionController());
        selection->pauseSelectionAnimation();
        selection->selectRect({0, 0, kWidth, kHeight}, IMSelectionServices::kModeNew);
        // Has to come last: it needs the layer in the model and the selection over the whole
        // image.
        tiff = model->tiffDataFromCurrentSelectionAndLayer(layer);
    }

    std::unique_ptr<IMMagickWand> model;
    IMBitmapLayer::Pointer layer;
    std::vector<std::uint8_t> packed;
    QByteArray tiff;
};

Scene& scene()
{
    // Allocated once and never deleted, so no destructor of the model runs while the process
    // exits.
    static Scene* shared = new Scene;
    return *shared;
}

// libtiff's client callbacks over a growing block of memory.
struct Memory {
    std::vector<std::uint8_t> bytes;
    // The file position that reading, writing and seeking share. It may lie beyond the end of the
    // bytes.
    std::uint64_t position = 0;
};
Memory& memoryOf(thandle_t handle) { return *static_cast<Memory*>(handle); }
tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    Memory& memory = memoryOf(handle);
    // A position at or past the end leaves nothing to read, which also keeps the unsigned
    // subtraction from wrapping. With 100 bytes and the position at 90, a request for 20 copies 10
    // and returns 10.
    const std::uint64_t available = memory.position < memory.bytes.size() ? memory.bytes.size() - memory.position : 0;
    const std::size_t count = std::size_t(std::min<std::uint64_t>(std::uint64_t(std::max<tmsize_t>(size, 0)), available));
    std::memcpy(buffer, memory.bytes.data() + memory.position, count);
    memory.position += count;
    return tmsize_t(count);
}
tmsize_t writeMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    Memory& memory = memoryOf(handle);
    const std::uint64_t end = memory.position + std::uint64_t(size);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Writing at the end appends, which spares the zero fill that a resize would do before the
    // copy. Image rows written in order take this way.
    if (memory.position == memory.bytes.size()) {
        memory.bytes.insert(memory.bytes.end(), bytes, bytes + size);
    } else {
        // A write elsewhere overwrites and grows the block if it must: 8 bytes at 96 of 100 resize
        // it to 104. Past the end, the gap is filled with zeros.
        if (end > memory.bytes.size())
            memory.bytes.resize(std::size_t(end));
        std::memcpy(memory.bytes.data() + memory.position, bytes, std::size_t(size));
    }
    memory.position = end;
    return size;
}
toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    Memory& memory = memoryOf(handle);
    // Anything but SEEK_CUR and SEEK_END counts from the start. The offset type is unsigned, so a
    // step back works by wrapping around. Seeking does not resize the block; a later write does.
    const std::uint64_t base = whence == SEEK_CUR ? memory.position : whence == SEEK_END ? memory.bytes.size() : 0;
    memory.position = base + offset;
    return memory.position;
}
// Closing frees nothing: the Memory belongs to the caller, who still uses its bytes after
// TIFFClose.
int closeMemory(thandle_t) { return 0; }
toff_t sizeOfMemory(thandle_t handle) { return memoryOf(handle).bytes.size(); }
// Zero says that the file cannot be mapped, so libtiff goes through the read callback.
int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

void CopySelection(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        // The clipboard object is made and destroyed within the iteration, so both count towards
        // Copy.
        ZVClipboardImage data(s.model->tiffDataFromCurrentSelectionAndLayer(s.layer));
        benchmark::DoNotOptimize(&data);
    }
}

void LibtiffWrite(benchmark::State& state)
{
    const std::vector<std::uint8_t>& rows = scene().packed;
    for (auto _ : state) {
        Memory memory;
        // 48,000,000 + 24,000 + 4,096 bytes are set aside, so appending within that size never
        // moves the block during the timing.
        memory.bytes.reserve(rows.size() + std::size_t(kHeight) * 8 + 4096);
        TIFF* tiff = TIFFClientOpen("memory", "w", &memory, readMemory, writeMemory, seekMemory, closeMemory,
                                    sizeOfMemory, mapNothing, unmapNothing);
        // Associated alpha declares the colours premultiplied, as the packed rows are.
        const std::uint16_t extraSamples[1] = {EXTRASAMPLE_ASSOCALPHA};
        // The fields have to be set before the first row is written, since libtiff fixes the
        // file's layout then.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extraSamples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        // Gives 3000 strips of 4000 × 4 = 16,000 bytes.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        // libtiff takes a non-const pointer even for writing, hence the cast on the shared rows.
        for (std::uint32_t y = 0; y < std::uint32_t(kHeight); ++y)
            TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(rows.data() + std::size_t(y) * kWidth * 4), y, 0);
        // Closing writes the directory, without which the file is incomplete, so it belongs to the
        // timed work and comes before the bytes are used.
        TIFFClose(tiff);
        benchmark::DoNotOptimize(memory.bytes.data());
    }
}

void PasteSelection(benchmark::State& state)
{
    QMimeData data;
    // Filled once outside the loop; the iterations time the decoding, not the building of the MIME
    // data.
    data.setData(ZVClipboardImage::tiffType, scene().tiff);
    for (auto _ : state) {
        const ZVImageBuffer::Pointer pixels = ZVClipboardImage::bufferFromMimeData(data);
        if (!pixels)
            state.SkipWithError("the clipboard's TIFF did not decode");
        benchmark::DoNotOptimize(pixels.get());
    }
}

void LibtiffRead(benchmark::State& state)
{
    const QByteArray& tiffData = scene().tiff;
    // A copy of the TIFF in the form the callbacks work on, made before the timing starts.
    Memory memory{std::vector<std::uint8_t>(tiffData.begin(), tiffData.end())};
    for (auto _ : state) {
        // The last iteration left the position somewhere in the file; each opening starts from the
        // header.
        memory.position = 0;
        // The "m" in the mode turns memory mapping off, so the data passes through readMemory.
        TIFF* tiff = TIFFClientOpen("memory", "rm", &memory, readMemory, writeMemory, seekMemory, closeMemory,
                                    sizeOfMemory, mapNothing, unmapNothing);
        // A fresh raster from the allocator Paste's buffer comes from, whose
        // rows of 4000 pixels are packed: both pay the same for new memory.
        const ZVImageBuffer::Pointer target = ZVImageBuffer::initWithSize({kWidth, kHeight}, false);
        auto* raster = static_cast<std::uint32_t*>(target->bytes());
        // One means success, and a failed opening is caught first, so the reader never gets a null
        // handle. The orientation asks for the top row first, where libtiff's default is the
        // bottom one.
        if (!tiff || TIFFReadRGBAImageOriented(tiff, kWidth, kHeight, raster, ORIENTATION_TOPLEFT, 1) != 1)
            state.SkipWithError("libtiff did not read the data");
        if (tiff)
            TIFFClose(tiff);
        benchmark::DoNotOptimize(raster);
    }
}

// Five iterations in each of five repetitions: 25 copies, whatever the speed of the machine.
BENCHMARK(CopySelection)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(LibtiffWrite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(PasteSelection)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(LibtiffRead)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    zvbench::MedianTimesReporter reporter;
    if (!zvbench::runBenchmarks(argc, argv, reporter))
        return 1;
    std::printf("\nCopy and Paste of a 4000 x 3000 selection through the clipboard's TIFF:\n");
    // The slash ends the function's name; the library appends the iteration and repetition
    // settings after it.
    reporter.printRatio("copy / libtiff writing", "CopySelection/", "LibtiffWrite/");
    reporter.printRatio("paste / libtiff reading", "PasteSelection/", "LibtiffRead/");
    return 0;
}
