// Re-rendering a 1200 × 800 box of 300 words in mixed runs to the layer's
// stored image, beside Qt cloning, laying out and drawing the same document
// at 72 dpi into an image of the same size. Main thread.

#include "support/MedianTimesReporter.h"
#include "text/IMTextLayer_Cadra.h"
#include "text/ZVTT_TextView.h"
#include "text/ZVTextTool.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The box and the margin around it, in points. Both renderings come out at 1200 + 2 × 50 = 1300 by
// 800 + 2 × 50 = 900 pixels, so a change here moves the layer and the Qt image together.
constexpr double kBoxWidth = 1200;
constexpr double kBoxHeight = 800;
constexpr double kOffset = 50;

// 300 words whose runs change family, size, weight, slant and colour.
QString mixedRuns()
{
    const char* words[] = {"layered", "raster", "text", "renders", "quickly", "across", "every", "line"};
    const char* styles[] = {
        "font-family:'DejaVu Sans'; font-size:24pt; color:#202020",
        "font-family:'DejaVu Serif'; font-size:30pt; font-weight:bold; color:#c03020",
        "font-family:'DejaVu Sans Mono'; font-size:18pt; font-style:italic; color:#2050c0",
        "font-family:'DejaVu Sans'; font-size:36pt; font-weight:bold; font-style:italic; color:#208040",
    };
    QString html = QStringLiteral("<p>");
    // The style changes every third word and the word every time: word 12 has style (12 / 3) % 4 =
    // 0 and text 12 % 8 = 4, "quickly". The pairing repeats after 24 words. The space inside each
    // span gives the layout a place to break lines.
    for (int i = 0; i < 300; ++i)
        html += QStringLiteral("<span style=\"%1\">%2 </span>")
                    .arg(QLatin1String(styles[(i / 3) % 4]), QLatin1String(words[i % 8]));
    return html + QStringLiteral("</p>");
}

ZVTextTool& textTool()
{
    // Built on the first call, which comes from a running benchmark and so after main has created
    // the application.
    static ZVTextTool tool;
    return tool;
}

IMTextLayer_Cadra::Pointer boxLayer()
{
    const IMTextLayer_Cadra::Pointer layer = IMTextLayer_Cadra::newLayer();
    layer->TT_setHasBox(true);
    layer->TT_setDrawOffsetPoint({kOffset, kOffset});
    layer->TT_setLayerOrigin({0, 0}, true);
    layer->TT_setLayerSize({kBoxWidth + 2 * kOffset, kBoxHeight + 2 * kOffset});
    ZVTT_TextView::Pointer view = ZVTT_TextView::create();
    textTool().TT_setupPrimaryParamsForTextView(view.get(), true);
    QTextDocument text;
    text.setHtml(mixedRuns());
    // The document lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // default one would delete an object that was never on the heap.
    view->setAttributedString(*ZVTextTool::TT_fixedAttributedString(std::shared_ptr<QTextDocument>(&text, [](auto*) {})));
    layer->TT_setTextView(view);
    view->setContainerSize({kBoxWidth, kBoxHeight});
    textTool().TT_zoomTextLayer(layer, false);
    return layer;
}

void BM_redrawTextLayer(benchmark::State& state)
{
    // Built ahead of the loop, so that parsing the HTML and setting up the view stay out of the
    // measured time.
    const IMTextLayer_Cadra::Pointer layer = boxLayer();
    for (auto _ : state) {
        textTool().TT_redrawTextLayer(layer);
        benchmark::DoNotOptimize(layer->TT_getCIImageRepresentation());
    }
}

void BM_qtCloneLayOutDraw(benchmark::State& state)
{
    const IMTextLayer_Cadra::Pointer layer = boxLayer();
    // The text comes out of a layer built the same way as the other benchmark's, so both render
    // the same runs. The reference is used through the whole loop, so the layer must stay alive
    // beside it.
    const QTextDocument& original = *layer->TT_getTextView()->textStorage();
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> clone(original.clone());
        QImage image(int(kBoxWidth + 2 * kOffset), int(kBoxHeight + 2 * kOffset), QImage::Format_ARGB32_Premultiplied);
        // 72 dots an inch are 72 / 0.0254 = 2834.6 dots a metre, rounded to 2835. One point is
        // then one pixel, as the box's size assumes.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        image.fill(Qt::transparent);
        // Points turn into pixels by the layout's paint device, so it has to be set before the
        // text is laid out and drawn; otherwise the fonts could be measured at another resolution.
        clone->documentLayout()->setPaintDevice(&image);
        // Qt's default document margin would narrow the lines and shift the text inside the box.
        clone->setDocumentMargin(0);
        clone->setTextWidth(kBoxWidth);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.translate(kOffset, kOffset);
        clone->documentLayout()->draw(&painter, {});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the variable while the application is constructed, so it is set first. A platform
    // already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    for (const auto& [name, function] : {std::pair{"Text/redrawTextLayer", &BM_redrawTextLayer},
                                         std::pair{"Text/qtCloneLayOutDraw", &BM_qtCloneLayOutDraw}})
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    // The two alternate, so a busy machine slows both alike.
    std::vector<char*> arguments(argv, argv + argc);
    // A writable array, because the argument list holds plain char pointers. It goes in right
    // after the program's name, ahead of the arguments given by the user.
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaving);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRe-rendering a %g x %g box of 300 words in mixed runs (median ms, ours / Qt):\n", kBoxWidth,
                kBoxHeight);
    // The names must match the registered ones exactly, as they are the keys to the medians.
    std::printf("  ours %.2f, Qt %.2f\n", reporter.medianOf("Text/redrawTextLayer"),
                reporter.medianOf("Text/qtCloneLayOutDraw"));
    reporter.printRatio("ratio", "Text/redrawTextLayer", "Text/qtCloneLayOutDraw");
    return 0;
}
