// Saving a generated 6000 × 4000 document as PDF through the image model's
// save entry, timed from the call to the renamed file, beside QPdfWriter
// drawing the same pixels from a QImage in memory, lossless, into a file in
// the same folder followed by a sync; the same save of the document with a
// profile, whose colours go to sRGB first. Then the whole export image read
// through the export provider in 64 KiB requests into one request buffer,
// beside memcpy of the same bytes in the same pieces on one thread. The ratios of the median times are printed after the
// runs.

#include "document/IMMagickWandOpenSave.h"
#include "document/ZVDocument.h"
#include "document/ZVSavePanelController.h"
#include "document/ZV_Export_ImageDataProvider.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"

#include "ci/ColorSpace.h"
#include "opensave/GeneratedPhotoDocument.h"
#include "support/MedianTimesReporter.h"
#include "support/WholeRuns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

using generatedphoto::kHeight;
using generatedphoto::kWidth;

// Holds the pixels beside the document made from them, so the bare writer can draw the picture
// that the save entry writes.
struct Fixture {
    QTemporaryDir folder;
    std::vector<std::uint8_t> rgba;
    std::shared_ptr<ZVDocument> document;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Goes through the document's own save side, so a profile set here belongs to the document
    // that is saved.
    ZVColorSyncPanelsController& colour() { return *document->magickWandOpenSave().getColorSyncPanelsController(); }
};

// Builds the fixture on the first call and returns the same object afterwards. The pointer is
// never deleted, so the document's destructor does not run during static destruction, after the
// QApplication in main is gone.
Fixture& fixture()
{
    static Fixture* made = [] {
        auto* fixture = new Fixture;
        fixture->rgba = generatedphoto::photo(4);
        fixture->document = generatedphoto::documentOf(fixture->rgba);
        return fixture;
    }();
    return *made;
}

void savePDFThroughEntry(benchmark::State& state, const QByteArray& profile)
{
    Fixture& files = fixture();
    // Set on every call, also when the profile is empty: the document is shared, and a plain save
    // would otherwise keep the profile of a profiled run before it.
    files.colour().setProfileData(profile);
    IMMagickWandOpenSave& side = files.document->magickWandOpenSave();
    const QUrl url = QUrl::fromLocalFile(files.path("ours.pdf"));
    for (auto _ : state) {
        // The document is lent to the save side for one save and taken back after it, so each pass
        // goes through the same steps.
        side.setZVDocumentToUse(files.document.get());
        platform::Error error;
        if (!side.ZVOSF_SaveFileAtURL(url, QStringLiteral("com.adobe.pdf"), "PDF", &error))
            state.SkipWithError(error.localizedDescription().toStdString().c_str());
        side.setZVDocumentToUse(nullptr);
    }
}

void writeWithQPdfWriter(benchmark::State& state)
{
    Fixture& files = fixture();
    const QString path = files.path("bare.pdf");
    // The image wraps the fixture's memory without copying it, so that vector must outlive the
    // image. The stride is given in bytes: 6000 × 4 = 24,000 for each row.
    const QImage image(files.rgba.data(), int(kWidth), int(kHeight), int(kWidth * 4),
                       QImage::Format_RGBA8888_Premultiplied);
    for (auto _ : state) {
        {
            // The painter is declared after the writer and so ends first at the closing brace.
            // Both are gone, and the PDF is finished, before the file is opened again for the
            // sync.
            QPdfWriter writer(path);
            // One point for each pixel, with no margins. ExactMatch keeps the odd size from being
            // replaced by a standard paper size near it.
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(kWidth, kHeight), QPageSize::Point, QString(),
                                                       QPageSize::ExactMatch),
                                             QPageLayout::Portrait, QMarginsF()));
            QPainter painter(&writer);
            // Without this hint Qt may store the image as JPEG, which would be other work than the
            // lossless save it is compared with.
            painter.setRenderHint(QPainter::LosslessImageRendering);
            // The target is in device units, not pixels: at the writer's default 1200 dpi, 6000
            // points are 6000 / 72 × 1200 = 100,000 units wide.
            painter.drawImage(QRectF(0, 0, writer.width(), writer.height()), image);
        }
        // fsync flushes the file, whichever descriptor wrote it, so one opened for reading is
        // enough once the writer has closed its own.
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// The image has 6000 × 4000 × 4 = 96,000,000 bytes, which makes 1,464 full requests and a last one
// of 55,296 bytes.
constexpr std::size_t kRequestBytes = 64 * 1024;

// Both read into one request buffer, as an encoder does.
struct ExportRead {
    ZVSavePanelController controller;
    // Filled with ones, so the memory has been touched before the first timed copy into it.
    std::vector<std::uint8_t> destination = std::vector<std::uint8_t>(kRequestBytes, 1);
};

// Makes the export image on the first call, then hands the document to the controller. Both read
// benchmarks call this ahead of their loops, so generating the image is not timed.
ExportRead& exportRead()
{
    static ExportRead* made = [] {
        Fixture& files = fixture();
        files.document->magickWand().export_generateExportWand();
        auto* read = new ExportRead;
        read->controller.setExportDocument(files.document.get());
        return read;
    }();
    return *made;
}

void readThroughExportProvider(benchmark::State& state)
{
    ExportRead& read = exportRead();
    // The provider is made once for each run, outside the loop. It works with the controller's
    // address, which stays valid because the ExportRead object is never deleted.
    const ZV_Export_DataProviderRef provider = ZV_Export_CreateDataProvider(
        4, 8, 1, kWidth, kHeight, &read.controller, nullptr, nullptr, ZV_Export_CopyBytesToBuffer_Callback);
    for (auto _ : state) {
        for (std::uint64_t position = 0; position < provider->length(); position += kRequestBytes)
            provider->getBytes(read.destination.data(), std::int64_t(position),
                               std::size_t(std::min<std::uint64_t>(kRequestBytes, provider->length() - position)));
        // Keeps the compiler from dropping copies whose result is not read anywhere.
        benchmark::DoNotOptimize(read.destination.data());
    }
}

void copyWithMemcpy(benchmark::State& state)
{
    // Called before the export wand is fetched on the next line, because this call is what
    // generates it.
    ExportRead& read = exportRead();
    const ZVImageBuffer::Pointer pixels = fixture().document->magickWand()._export_getExportWand()->_imageBuffer();
    // The stored rows are 64-byte multiples (24,000 bytes): packed already.
    const std::size_t length = kWidth * 4 * kHeight;
    const auto* bytes = static_cast<const std::uint8_t*>(pixels->bytes());
    for (auto _ : state) {
        for (std::size_t position = 0; position < length; position += kRequestBytes)
            std::memcpy(read.destination.data(), bytes + position, std::min(kRequestBytes, length - position));
        benchmark::DoNotOptimize(read.destination.data());
    }
}

void printRatios(const zvbench::MedianTimesReporter& reporter)
{
    std::printf("\nRatios of median times (target: PDF 1.15 or less, provider 1.2 or less)\n");
    // The two names are those registered in main; a benchmark renamed there must be renamed here
    // too.
    reporter.printRatio("PDF 6000 x 4000, no profile ", "SavePDFThroughSaveEntry", "WritePDFWithQPdfWriter");
    reporter.printRatio("PDF 6000 x 4000, profile    ", "SaveProfiledPDFThroughSaveEntry", "WritePDFWithQPdfWriter");
    reporter.printRatio("export provider, 64 KiB     ", "ReadExportImageThroughProvider", "CopyExportImageWithMemcpy");
}

} // namespace

int main(int argc, char** argv)
{
    const zvbench::IsolatedSettings settings;
    QApplication application(argc, argv);
    const auto repeat = zvbench::wholeRuns;
    repeat(benchmark::RegisterBenchmark("SavePDFThroughSaveEntry",
                                        [](benchmark::State& state) { savePDFThroughEntry(state, {}); }),
           5);
    repeat(benchmark::RegisterBenchmark("WritePDFWithQPdfWriter", writeWithQPdfWriter), 5);
    repeat(benchmark::RegisterBenchmark("SaveProfiledPDFThroughSaveEntry",
                                        [](benchmark::State& state) {
                                            savePDFThroughEntry(state, ci::ColorSpace::genericRGB().iccProfile());
                                        }),
           5);
    repeat(benchmark::RegisterBenchmark("ReadExportImageThroughProvider", readThroughExportProvider), 15);
    repeat(benchmark::RegisterBenchmark("CopyExportImageWithMemcpy", copyWithMemcpy), 15);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built after the arguments are accepted and before the first run, so a wrong option ends the
    // program early and no timing includes making the picture.
    fixture();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}
