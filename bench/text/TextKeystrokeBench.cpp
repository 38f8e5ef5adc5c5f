// One keystroke in an edited point-text layer of 300 words (30 lines of 10)
// on a document window's canvas, until the canvas has drawn it: the key into
// the text view, the deferred layout, the layer's rendering and the canvas
// frame. Beside it, Qt's own rich-text editor taking the same key into the
// same text and repainting. Each side takes its key back after the timing,
// so every iteration types into the same 300 words. Run under Xvfb; main
// thread.

#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "support/MedianTimesReporter.h"
#include "text/ZVTT_CanvasText.h"
#include "text/ZVTextTool.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"
#include "window/ZVDocumentWindows.h"
#include "window/ZVDrawWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Words repeat in a cycle of eight and each tenth is followed by a newline instead of a space: i =
// 9, 19 and so on to 289 give 29 breaks, hence 30 lines. The last word, i = 299 ("renders", as 299
// % 8 is 3), gets a space, so a key typed at the end starts a new word.
QString threeHundredWords()
{
    const char* words[] = {"layered", "raster", "text", "renders", "quickly", "across", "every", "line"};
    QString text;
    for (int i = 0; i < 300; ++i) {
        text += QLatin1String(words[i % 8]);
        text += (i % 10 == 9 && i < 299) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

// Pumps the event loop in slices of up to 1 ms until `done` holds. The condition is tested first,
// so one that already holds runs no events. After five seconds it returns all the same, and the
// caller gets no sign of which way it ended.
void waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Only `document` is an owning pointer here. `view` belongs to the document's window, so it must
// not be used once the document is released.
struct Editor {
    std::shared_ptr<ZVDocument> document;
    ZVView* view = nullptr;
    ZVTextTool* tool = nullptr;
};

// Built on the first call and shared by every later one, so the canvas benchmarks type into the
// same layer. That first call must come after the application object exists, since it makes a
// window. Collaborators, window factory and tool are put in place before the document is made.
Editor& editor()
{
    static Editor made = [] {
        Editor e;
        IMMagickWand::Collaborators model;
        model.makeRenderer = [](IMMagickWand& m) { return std::make_shared<ZVRenderer>(&m); };
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVViewCollaborators view;
        addDocumentWindowCollaborators(view);
        addToolsCollaborators(view);
        ZVTT_CanvasText::installInCanvases(view);
        ZVView::setCollaborators(std::move(view));
        installDocumentWindowFactory();
        ZVToolsController::setToolMaker(ZVTextTool::staticClassName,
                                         [](ZVToolsController&) { return std::make_unique<ZVTextTool>(); });
        ZVToolsController& tools = ZVToolsController::sharedInstance();
        tools.changeToolTo(ZVTextTool::staticClassName);
        e.tool = static_cast<ZVTextTool*>(tools.toolOfClass(ZVTextTool::staticClassName));
        ZVTextToolInterface::install(e.tool);

        e.document = std::make_shared<ZVDocument>();
        e.document->magickWand().newImageWithSize({1600, 1000}, 72, 1, nullptr, true);
        e.document->makeWindowControllers();
        auto& controller = *static_cast<ZVDrawWindowController*>(e.document->mainWindowController());
        controller.window()->resize(1400, 900);
        controller.window()->show();
        e.view = controller.view();
        waitUntil([&] { return e.view->isVisible(); });
        QCoreApplication::processEvents();
        tools.setMainView(e.view);

        // A click makes the layer; the words go in at once.
        ZVViewEvent click;
        click.type = ZVViewEvent::Type::LeftMouseDown;
        click.locationInView = {100, 900};
        e.tool->mouseDownAt(click.locationInView, 0, click, *e.view);
        // The same event goes back as the release at the same point, so the tool sees a click and
        // no drag.
        click.type = ZVViewEvent::Type::LeftMouseUp;
        e.tool->mouseUpAt(click.locationInView, 0, click, *e.view);
        e.tool->TT_getCurrentTextLayer()->TT_getTextView()->insertText(threeHundredWords());
        // The layout of the whole text is finished here; otherwise the first timed key would pay
        // for it.
        waitUntil([&] { return !e.tool->TT_hasPendingLayout(); });
        return e;
    }();
    return made;
}

// With `draw` false the canvas frame is left out: the key, layout and rendering alone.
void keystrokeInPointText(benchmark::State& state, bool draw)
{
    // Fetched outside the loop, so that building the window and the text is never timed.
    Editor& e = editor();
    ZVTT_TextView& textView = *e.tool->TT_getCurrentTextLayer()->TT_getTextView();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&textView, &press);
        // Layout is deferred, so the event loop has to run before the key's effect is complete.
        waitUntil([&] { return !e.tool->TT_hasPendingLayout(); });
        // Painting happens inside this call instead of being queued, which keeps the frame within
        // the timed part.
        if (draw)
            e.view->repaint();
        // Untimed: the key is taken back, laid out and painted, even when `draw` is false, so the
        // next iteration starts with no layout pending from this one.
        state.PauseTiming();
        textView.deleteBackward();
        waitUntil([&] { return !e.tool->TT_hasPendingLayout(); });
        e.view->repaint();
        state.ResumeTiming();
    }
    state.SetLabel("300 words, 30 lines");
}

// A canvas frame of a band like a keystroke's with nothing changed: the
// window's composition alone, the floor under every frame drawn.
void canvasFrameAlone(benchmark::State& state)
{
    Editor& e = editor();
    for (auto _ : state) {
        // Here the band is only marked and the event loop brings the frame; the wait ends when the
        // canvas has no dirty area left.
        e.view->setNeedsDisplayInRect({0, 100, 1600, 40});
        waitUntil([&] { return platform::isEmptyRect(e.view->dirtyRect()); });
    }
    state.SetLabel("1600 x 40 of 1400 x 900");
}

void keystrokeInQtTextEdit(benchmark::State& state)
{
    static QTextEdit* edit = [] {
        auto* made = new QTextEdit;
        made->resize(1400, 900);
        made->setFontPointSize(24);
        made->setPlainText(threeHundredWords());
        made->show();
        waitUntil([made] { return made->isVisible(); });
        // Setting plain text leaves the cursor at the start; the key should land after the last
        // word.
        made->moveCursor(QTextCursor::End);
        return made;
    }();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(edit, &press);
        // A text edit paints its text on its viewport, so that is the widget to repaint.
        edit->viewport()->repaint();
        state.PauseTiming();
        // The cursor is a copy, but deleting through it edits the document itself.
        edit->textCursor().deletePreviousChar();
        edit->viewport()->repaint();
        state.ResumeTiming();
    }
    state.SetLabel("300 words, 30 lines");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::RegisterBenchmark("TextKeystroke/pointLayerUntilDrawn",
                                 [](benchmark::State& state) { keystrokeInPointText(state, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("TextKeystroke/pointLayerLaidOutAndRendered",
                                 [](benchmark::State& state) { keystrokeInPointText(state, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("TextKeystroke/canvasFrameAlone", canvasFrameAlone)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("TextKeystroke/qtTextEdit", keystrokeInQtTextEdit)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Comes after the registrations and takes the benchmark flags out of the arguments.
    benchmark::Initialize(&argc, argv);
    zvbench::MedianTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.medianOf("TextKeystroke/pointLayerUntilDrawn") > 0)
        std::printf("\nA keystroke in 300 words of point text, drawn: %s ms (target under 16 ms; the key, "
                    "layout and rendering alone %s ms; a canvas frame alone %s ms); Qt's editor: %s ms "
                    "(medians ± standard deviations)\n",
                    reporter.describe("TextKeystroke/pointLayerUntilDrawn").c_str(),
                    reporter.describe("TextKeystroke/pointLayerLaidOutAndRendered").c_str(),
                    reporter.describe("TextKeystroke/canvasFrameAlone").c_str(),
                    reporter.describe("TextKeystroke/qtTextEdit").c_str());
    // The window goes before the statics it reaches.
    editor().tool->TT_Action_CommitCurrentEditing();
    // Released while the application still lives: the static editor outlasts main, and a window
    // must not be destroyed after the application object.
    editor().document.reset();
    return 0;
}
