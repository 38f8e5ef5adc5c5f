// Printing a generated 6000 × 4000 document to a PDF file through the
// document's print entry, timed from the call to its did-print (the file
// written and closed), beside QPdfWriter drawing the same sRGB pixels from a
// QImage in memory into the same rectangle of the same page, lossless, as
// the print does. The ratio of the median times is printed after the runs.

#include "document/ZVDocument.h"
#include "document/ZVColorSyncPanelsController.h"
#include "document/ZVPrintInfo.h"
#include "document/ZV_Print_Controller.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "render/ZVRenderer.h"

#include "opensave/GeneratedPhotoDocument.h"
#include "support/MedianTimesReporter.h"
#include "support/WholeRuns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using generatedphoto::kHeight;
using generatedphoto::kWidth;

struct Fixture {
    QTemporaryDir folder;
    std::vector<std::uint8_t> rgba;
    std::shared_ptr<ZVDocument> document;
    // Where the print put the image: the page, the area's rectangle, the turn.
    QPageLayout pageLayout;
    QRectF target;
    bool turned = false;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

bool printOnce(Fixture& fixture)
{
    bool printed = false;
    QEventLoop loop;
    fixture.document->printDocumentWithSettings({{ZVPrintInfo::outputFileNameKey, fixture.path("ours.pdf")}}, false,
                                                [&](ZVDocument*, bool didPrint) {
                                                    printed = didPrint;
                                                    loop.quit();
                                                });
    loop.exec();
    return printed;
}

Fixture& fixture()
{
    static Fixture* made = [] {
        auto* fixture = new Fixture;
        fixture->rgba = generatedphoto::photo(4);
        fixture->document = generatedphoto::documentOf(fixture->rgba, 300);
        // No profile: the values are printed as sRGB, as the peer draws them.
        fixture->document->colorSyncPanelsController()->setProfileData({});
        printOnce(*fixture);
        const ZV_Print_Controller& controller = fixture->document->printController();
        const platform::Rect area = controller.printPaperImageableRect();
        const platform::Rect draw = controller.printImageDrawRect();
        fixture->pageLayout = ZVPrintInfo::pageLayout(fixture->document->printInfo());
        fixture->target = QRectF(draw.origin.x, area.size.height - (draw.origin.y + draw.size.height),
                                 draw.size.width, draw.size.height);
        fixture->turned = controller.isActuallyRotated();
        return fixture;
    }();
    return *made;
}

void printThroughDocument(benchmark::State& state)
{
    Fixture& files = fixture();
    for (auto _ : state) {
        if (!printOnce(files))
            state.SkipWithError("the print failed");
    }
}

void drawWithQPdfWriter(benchmark::State& state)
{
    Fixture& files = fixture();
    // The straight sRGB pixels in the format the engine takes as they are.
    QImage image(int(kWidth), int(kHeight), QImage::Format_ARGB32);
    for (std::size_t y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const std::uint8_t* source = &files.rgba[y * kWidth * 4];
        for (std::size_t x = 0; x < kWidth; ++x)
            row[x] = qRgba(source[x * 4], source[x * 4 + 1], source[x * 4 + 2], source[x * 4 + 3]);
    }
    QPageLayout layout = files.pageLayout;
    layout.setMargins(QMarginsF());
    for (auto _ : state) {
        QPdfWriter writer(files.path("bare.pdf"));
        writer.setPageLayout(layout);
        QPainter painter(&writer);
        painter.scale(writer.resolution() / 72.0, writer.resolution() / 72.0);
        painter.setRenderHint(QPainter::LosslessImageRendering);
        const QRectF& target = files.target;
        if (files.turned) {
            painter.translate(target.center());
            painter.rotate(-90);
            painter.drawImage(QRectF(-target.width() / 2, -target.height() / 2, target.width(), target.height()),
                              image);
        } else {
            painter.drawImage(target, image);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const zvbench::IsolatedSettings settings;
    QApplication application(argc, argv);
    for (const auto& [name, run] : {std::pair{"PrintDocumentToPDF", &printThroughDocument},
                                    std::pair{"DrawImageWithQPdfWriter", &drawWithQPdfWriter}})
        zvbench::wholeRuns(benchmark::RegisterBenchmark(name, run), 5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture();
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nRatio of median times (target: 1.2 or less)\n");
    reporter.printRatio("print 6000 x 4000 to PDF", "PrintDocumentToPDF", "DrawImageWithQPdfWriter");
    return 0;
}
