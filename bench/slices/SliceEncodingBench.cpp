// Encoding slices of a 4000 × 3000 document of a generated photo.
//  - The size estimate at 8 threads: regenerating 12 slices (JPEG 60, PNG-24,
//    PNG-8 of 64, GIF of 128, WebP 80) covering 1920 × 1080, beside one render
//    of their union and the bare encoders on the same pixels, already
//    composited, on the same 8 threads.
//  - One quality-slider step with the cache on: a 1920 × 1080 slice encoded
//    again from the cached render, beside the bare encoder on the same
//    pixels (libjpeg-turbo for JPEG), one thread.

#include "opensave/GeneratedPhoto.h"

#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMRootLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "opensave/ZVQuantizer.h"
#include "opensave/ZVSWOptimizers.h"
#include "render/ZVRenderer.h"
#include "slices/ZVSlicesController.h"

#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <QApplication>

#include <cstring>
#include <map>

namespace {

constexpr platform::Size kImage{4000, 3000};
constexpr platform::Rect kCovered{1000, 1000, 1920, 1080};

struct Fixture {
    std::shared_ptr<ZVDocument> document;
    ZVSlicesController* slices = nullptr;

    Fixture()
    {
        IMMagickWand::Collaborators model;
        model.makeRenderer = [](IMMagickWand& wand) { return std::make_shared<ZVRenderer>(&wand); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators collaborators;
        collaborators.makeSlicesController = [](ZVDocument&) { return std::make_shared<ZVSlicesController>(); };
        ZVDocument::setCollaborators(std::move(collaborators));
        document = std::make_shared<ZVDocument>();
        document->magickWand().newImageWithSize(kImage, 72, 1, nullptr, true);
        document->magickWand().rootLayer()->removeAllSublayers();
        const std::vector<std::uint8_t> rgba = generatedphoto::photo(4, std::size_t(kImage.width), std::size_t(kImage.height));
        ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithSize(kImage);
        auto* data = static_cast<std::uint8_t*>(buffer->bytes());
        for (std::size_t y = 0; y < std::size_t(kImage.height); ++y)
            for (std::size_t x = 0; x < std::size_t(kImage.width); ++x) {
                const std::uint8_t* in = &rgba[(y * std::size_t(kImage.width) + x) * 4];
                std::uint8_t* out = data + y * buffer->rowBytes() + x * 4;
                out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
            }
        document->magickWand().rootLayer()->addSublayer(
            IMBitmapLayer::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), "Photo"));
        slices = dynamic_cast<ZVSlicesController*>(document->slicesController());
    }
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

QVariantMap settingsOfSlice(int index)
{
    switch (index % 5) {
    case 0: return {{ZVSliceKeys::format, ZVSliceKeys::formatJPEG}, {ZVSliceKeys::quality, 60}};
    case 1: return {{ZVSliceKeys::format, ZVSliceKeys::formatPNG24}};
    case 2: return {{ZVSliceKeys::format, ZVSliceKeys::formatPNGIndexed}, {ZVSliceKeys::targetNumOfColors, 64}};
    case 3: return {{ZVSliceKeys::format, ZVSliceKeys::formatGIF}, {ZVSliceKeys::targetNumOfColors, 128}};
    default: return {{ZVSliceKeys::format, ZVSliceKeys::formatWebP}, {ZVSliceKeys::quality, 80}};
    }
}

// 4 × 3 slices of 480 × 360 over the covered area.
const ZVDocumentSlices::SliceList& twelveSlices()
{
    static ZVDocumentSlices::SliceList list = [] {
        ZVDocumentSlices::SliceList made;
        for (int i = 0; i < 12; ++i) {
            ZVSliceInfo info;
            info.settings = settingsOfSlice(i);
            made.push_back(fixture().slices->addSliceWithRect(
                {kCovered.origin.x + (i % 4) * 480, kCovered.origin.y + (i / 4) * 360, 480, 360}, info, false));
        }
        return made;
    }();
    return list;
}

void BM_RegenerateTwelveSlices(benchmark::State& state)
{
    const auto& list = twelveSlices();
    tbb::task_arena arena(8);
    for (auto _ : state)
        arena.execute([&] { fixture().slices->regeneratePreviewsForSlices(list); });
    std::uint64_t bytes = 0;
    for (const auto& slice : list)
        bytes += slice->cache.filesize;
    state.counters["bytes"] = double(bytes);
}

// The pixels of one slice as each bare encoder reads them.
struct BareInput {
    std::vector<std::uint8_t> bytes;
    imagelib::BufferDescription buffer;
};

BareInput bareInput(const imagelib::BufferDescription& argb, int bytesPerPixel)
{
    BareInput input;
    const std::size_t rowBytes = (argb.width * std::size_t(bytesPerPixel) + 63) / 64 * 64;
    input.bytes.assign(rowBytes * argb.height, 0);
    for (std::size_t y = 0; y < argb.height; ++y)
        for (std::size_t x = 0; x < argb.width; ++x) {
            const std::uint8_t* in = argb.row(y) + x * 4;
            std::uint8_t* out = input.bytes.data() + y * rowBytes + x * std::size_t(bytesPerPixel);
            out[0] = in[1], out[1] = in[2], out[2] = in[3];
            if (bytesPerPixel == 4)
                out[3] = 255;
        }
    input.buffer = {input.bytes.data(), argb.height, argb.width, rowBytes};
    return input;
}

QByteArray bareEncode(int format, const BareInput& input)
{
    switch (format) {
    case 0: return opensave::ZVSWJPEGOptimizer::writeJPEGBuffer(input.buffer, 68); // the setting 60
    case 1: return opensave::ZVSWPNGOptimizer::writeRGBBuffer(input.buffer);
    case 4: return opensave::ZVSWWebPOptimizer::writeWebPFromRGBXBuffer(input.buffer, 80);
    default: {
        std::vector<std::uint8_t> indexes(input.buffer.width * input.buffer.height);
        std::uint8_t table[opensave::ZVQuantizer::kColorTableBytes];
        int count = 0, transparent = -1;
        opensave::ZVQuantizer::quantizeRGBBuffer(input.buffer, format == 2 ? 64 : 128, indexes.data(), table, &count,
                                                 false, &transparent);
        const int size = ZVSlicesController::colorTableSizeForCount(count);
        const imagelib::BufferDescription indexBuffer{indexes.data(), input.buffer.height, input.buffer.width,
                                                      input.buffer.width};
        return format == 2 ? opensave::ZVSWPNGOptimizer::writePaletteBuffer(indexBuffer, false, table, size, -1)
                           : opensave::ZVSWGIFOptimizer::writeGIFBuffer(indexBuffer, table, size, -1);
    }
    }
}

void BM_RenderAndBareEncoders(benchmark::State& state)
{
    ZVSlicesController& slices = *fixture().slices;
    const ci::ColorSpace space = ZVSlicesController::previewColorSpace();
    tbb::task_arena arena(8);
    for (auto _ : state) {
        arena.execute([&] {
            const ZVSlicePixels pixels = slices.getPixelsForPreviewInRect(kCovered, nullptr, &space);
            state.PauseTiming();
            std::vector<BareInput> inputs;
            for (int i = 0; i < 12; ++i) {
                const imagelib::BufferDescription view{pixels.buffer.row(std::size_t((i / 4) * 360)) + (i % 4) * 480 * 4, 360,
                                                       480, pixels.buffer.rowBytes};
                inputs.push_back(bareInput(view, i % 5 == 1 ? 3 : i % 5 == 0 ? 3 : 4));
            }
            state.ResumeTiming();
            tbb::parallel_for(0, 12, [&](int i) { benchmark::DoNotOptimize(bareEncode(i % 5, inputs[std::size_t(i)]).size()); });
        });
    }
}

// One slider step: the slice encoded again from the cached render.
void BM_SliderStep(benchmark::State& state)
{
    const int format = int(state.range(0));
    ZVSlicesController& slices = *fixture().slices;
    ZVSliceInfo info;
    info.settings = settingsOfSlice(format);
    static std::map<int, ZVDocumentSlices::Slice> made;
    ZVDocumentSlices::Slice& slice = made[format];
    if (!slice)
        slice = slices.addSliceWithRect(kCovered, info, false);
    tbb::task_arena arena(1);
    slices._enableInputBufferCaching();
    arena.execute([&] { slices.regeneratePreviewsForSlices({slice}); });
    for (auto _ : state)
        arena.execute([&] { slices.regeneratePreviewsForSlices({slice}); });
    slices._disableInputBufferCaching();
    state.counters["bytes"] = double(slice->cache.filesize);
    state.SetLabel(slice->settings.value(ZVSliceKeys::format).toString().toStdString());
}

void BM_SliderStepBareEncoder(benchmark::State& state)
{
    const int format = int(state.range(0));
    ZVSlicesController& slices = *fixture().slices;
    const ci::ColorSpace space = ZVSlicesController::previewColorSpace();
    const ZVSlicePixels pixels = slices.getPixelsForPreviewInRect(kCovered, nullptr, &space);
    const BareInput input = bareInput(pixels.buffer, format == 0 ? 3 : 4);
    QByteArray file;
    // libjpeg-turbo reads the rendered pixels as they are.
    for (auto _ : state)
        file = format == 0 ? opensave::ZVSWJPEGOptimizer::writeJPEGFromXRGBBuffer(pixels.buffer, 68)
                           : bareEncode(format, input);
    state.counters["bytes"] = double(file.size());
}

void formats(benchmark::internal::Benchmark* b)
{
    for (int format : {0, 2, 3, 4})
        b->Arg(format);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RegenerateTwelveSlices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderAndBareEncoders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SliderStep)->Apply(formats);
BENCHMARK(BM_SliderStepBareEncoder)->Apply(formats);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
