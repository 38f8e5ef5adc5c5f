/*
 * Puts a text tool into a shown document window so that tests can send it mouse gestures and keys
 * and then read the model. Setup has the tools controller make the tool, points the shared
 * services at that tool and at the fixture's palette, and only then opens the document. Those
 * services hold plain pointers, so teardown redirects them before the tool and palette go away.
 * Gestures take top-down image points and convert them to zoomed view points with y up. Layout is
 * deferred, so a test calls settle() before it reads results that depend on it.
 */
#pragma once

// A document window whose canvas has the real tools controller with the
// text tool selected, and a layers palette stand-in that keeps the selection
// as the palette does (a change of it ends a text edit unless told not to).

#include "../window/WindowTestSupport.h"
#include "TextTestSupport.h"

#include "model/IMRootLayer.h"
#include "platform/RunLoop.h"
#include "support/TestEnvironment.h"
#include "text/ZVTT_CanvasText.h"
#include "tools/ZVSelectionController.h"
#include "tools/ZVToolsController.h"

#include <QTest>

#include <set>

namespace texttest {

// Tests set and read the public fields directly. With no model set, the layer list is empty and a
// new layer gets no parent.
class PaletteLayers : public ZVShellLayers {
public:
    ZVLayerList layers() const override { return model ? model->layersList() : ZVLayerList{}; }
    ZVLayerList selectedLayers() const override { return selected; }
    ZVLayerList selectedLayersForPropertiesChangingWithMasksFiltered() const override { return selected; }
    void selectLayers(const ZVLayerList& layers) override
    {
        // Counts calls that change nothing as well.
        ++selectCalls;
        // Selecting the same layers again leaves a running edit alone.
        if (layers == selected)
            return;
        // The edit is committed while the old selection is still in place. The assignment comes
        // last, so it also prevails over a selection made during the commit.
        if (!ignoreCommit)
            if (ZVTextToolInterface* tool = ZVTextToolInterface::installed())
                tool->TT_Action_CommitCurrentEditingWithESC();
        selected = layers;
    }
    // The caller must pass an index, but the layer pointer may be null. If the second of three
    // siblings is selected first, the result is their parent with index 1. With no selection, or a
    // layer without a parent, it is the root layer with index 0.
    std::shared_ptr<IMGroupLayer> parentLayerForNewLayer(int* index, std::shared_ptr<IMBaseLayer>* layer) const override
    {
        const std::shared_ptr<IMBaseLayer> first = selected.empty() ? nullptr : selected.front();
        if (layer)
            *layer = first;
        if (first && first->parentLayer()) {
            const auto& children = first->parentLayer()->sublayers();
            *index = int(std::find(children.begin(), children.end(), first) - children.begin());
            return first->parentLayer();
        }
        *index = 0;
        return model ? std::shared_ptr<IMGroupLayer>(model->rootLayer()) : nullptr;
    }
    // Emptiness is whatever the test has put in the set; the pixels are not looked at.
    bool isLayerEmpty(const std::shared_ptr<IMBaseLayer>& layer, bool) const override { return empty.count(layer.get()); }
    void TT_setIgnoreSelectionChangeCommit(bool ignore) override { ignoreCommit = ignore; }
    void reloadTable() override { ++reloads; }

    IMMagickWand* model = nullptr;
    ZVLayerList selected;
    // Used only as addresses to compare, so a layer listed here is not kept alive.
    std::set<const IMBaseLayer*> empty;
    bool ignoreCommit = false;
    int reloads = 0;
    int selectCalls = 0;
};

class TextToolWindowFixture : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped())
            return;
        textTool();
        // The maker must be registered before changeToolTo below asks for the tool by this name.
        ZVToolsController::setToolMaker(ZVTextTool::staticClassName,
                                         [](ZVToolsController&) { return std::make_unique<ZVTextTool>(); });
        ZVToolsController::resetSharedInstance();
        // Starts from the present collaborators and adds to them, and finishes before makeDocument
        // builds the canvas.
        ZVViewCollaborators view = ZVView::collaborators();
        addToolsCollaborators(view);
        ZVTT_CanvasText::installInCanvases(view);
        ZVView::setCollaborators(std::move(view));
        tools().changeToolTo(ZVTextTool::staticClassName);
        // The cast holds because the maker registered above creates a ZVTextTool for this name.
        // The controller owns the tool.
        m_tool = static_cast<ZVTextTool*>(tools().toolOfClass(ZVTextTool::staticClassName));
        // The palette and the commit callback reach the tool through this interface, so it must
        // name this tool and not the shared one.
        ZVTextToolInterface::install(m_tool);
        ZVShellService<ZVShellLayers>::install(&palette);
        // Setting empty collaborators returns the earlier ones, so one entry can be replaced and
        // the rest put back unchanged.
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators document = ZVDocument::setCollaborators({});
        // Asks the application on each call, so the answer follows the edit; with no application
        // object it is false.
        document.isTextEditing = [] {
            const ZVApplication* application = ZVApplication::sharedApplication();
            return application && application->TT_isEditing();
        };
        document.commitTextEditing = [] { ZVTextToolInterface::installed()->TT_Action_CommitCurrentEditingWithESC(); };
        ZVDocument::setCollaborators(std::move(document));

        ZVDrawWindowController& controller = makeDocument({320, 200});
        m_document = documents.back().get();
        m_model = &m_document->magickWand();
        palette.model = m_model;
        // Relies on the new document having at least one layer, as front() of an empty list is
        // undefined.
        palette.selected = {m_model->layersList().front()};
        m_window = controller.window();
        m_window->move(40, 40);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        // Keyboard focus needs an active window, and the tests type into the text view.
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
        m_view = controller.view();
        tools().setMainView(m_view);
        QTest::qWait(20);
    }
    void TearDown() override
    {
        // After a skipped setup m_tool is still null, so nothing below may run.
        if (!canShowOpenGL())
            return;
        // Ends any edit first, while its document, view and palette still exist.
        m_tool->TT_Action_CommitCurrentEditing();
        // Must come before the controller is reset, or the interface would keep pointing at a
        // destroyed tool.
        ZVTextToolInterface::install(&textTool());
        ZVShellService<ZVShellLayers>::install(nullptr);
        // The documents and their windows go while the tool their canvases use is still there.
        documents.clear();
        ZVToolsController::resetSharedInstance();
        ZVToolsController::removeAllToolMakers();
        WindowFixture::TearDown();
    }

    static ZVToolsController& tools() { return ZVToolsController::sharedInstance(); }
    ZVTextTool& tool() { return *m_tool; }
    double height() const { return m_model->imageSize().height; }

    // A top-down image point in the canvas's view coordinates.
    platform::Point viewPoint(platform::Point image) const
    {
        // With zoom 2 and an image 200 high, the point (50, 40) becomes (100, 320).
        const double zoom = m_view->zoom();
        return {image.x * zoom, (height() - image.y) * zoom};
    }
    ZVViewEvent mouse(ZVViewEvent::Type type, platform::Point image, quint32 flags = 0) const
    {
        ZVViewEvent event;
        event.type = type;
        event.locationInView = viewPoint(image);
        event.modifierFlags = flags;
        // Only a press carries a click count, and it is always a single click.
        event.clickCount = type == ZVViewEvent::Type::LeftMouseDown ? 1 : 0;
        return event;
    }
    // A gesture straight to the tool: down, each drag, up (points top-down).
    void gesture(platform::Point down, std::vector<platform::Point> drags, platform::Point up, quint32 flags = 0)
    {
        const ZVViewEvent press = mouse(ZVViewEvent::Type::LeftMouseDown, down, flags);
        // Calls the tool itself, so the canvas widget's own event handling is not exercised.
        tool().mouseDownAt(press.locationInView, flags, press, *m_view);
        for (platform::Point to : drags) {
            const ZVViewEvent drag = mouse(ZVViewEvent::Type::LeftMouseDragged, to, flags);
            tool().mouseDraggedTo(drag.locationInView, flags, drag, *m_view);
        }
        const ZVViewEvent release = mouse(ZVViewEvent::Type::LeftMouseUp, up, flags);
        tool().mouseUpAt(release.locationInView, flags, release, *m_view);
    }
    void click(platform::Point at) { gesture(at, {}, at); }
    // The canvas widget's pixel over a top-down image point.
    QPoint widgetPoint(platform::Point image) const { return m_view->widgetPointFromViewPoint(viewPoint(image)).toPoint(); }
    // Lets the deferred layout and the end-of-turn undo grouping run.
    void settle()
    {
        QTest::qWait(5);
        // Layout must finish before the queued actions run, so that those it adds are run too. A
        // layout still pending after five seconds fails the test.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !tool().TT_hasPendingLayout(); }, 5000));
        platform::RunLoop::runPendingActionsForTesting();
    }

    // Valid only during an edit, since it dereferences the current text layer.
    ZVTT_TextView& editedView() { return *tool().TT_getCurrentTextLayer()->TT_getTextView(); }
    void type(const QString& text)
    {
        // Sends one character at a time, with a newline as the Return key, and looks the view up
        // anew for each.
        for (const QChar c : text) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(&editedView(), Qt::Key_Return);
            else
                QTest::keyClicks(&editedView(), QString(c));
        }
    }
    // Returns the first text layer in the model's list order, or null if there is none.
    std::shared_ptr<IMTextLayer_Cadra> topTextLayer() const
    {
        for (const auto& layer : m_model->layersList())
            if (auto text = std::dynamic_pointer_cast<IMTextLayer_Cadra>(layer))
                return text;
        return nullptr;
    }

    // Installed by address as the layers service, so it must stay in place until teardown clears
    // that service.
    PaletteLayers palette;
    ZVTextTool* m_tool = nullptr;
    ZVDocument* m_document = nullptr;
    IMMagickWand* m_model = nullptr;
    QWidget* m_window = nullptr;
    ZVView* m_view = nullptr;
};

} // namespace texttest
