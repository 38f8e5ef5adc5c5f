// Export for Web mode: entering and leaving it, the palettes' smart hide, and
// the blocker that keeps the canvas's events from the tools while it lasts.
#include "document/ZVDocument.h"

#include "model/IMMagickWand.h"
#include "model/IMSelectionServices.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Every event that reaches it is handled: a press, drag or release pans with
// the hand tool, Option alone on the wheel zooms, other wheels scroll, and
// keys go to the optimise panel's window.
class _ZVSaveForWebModalBlocker final : public ZVViewInterfaceDelegate {
public:
    explicit _ZVSaveForWebModalBlocker(ZVDocument& document) : m_document(&document) {}

    // Until this is called m_zvView is null, and the handlers below then do nothing but still
    // consume their events.
    void setZVView(ZVView* view) override { m_zvView = view; }

    bool mouseDown(const ZVViewEvent& event) override
    {
        // handTool() gives null when there is no view, so the dereference of m_zvView below is
        // reached only with one set.
        if (ZVViewTool* hand = handTool())
            hand->mouseDownAt(event.locationInView, event.modifierFlags, event, *m_zvView);
        return true;
    }
    bool mouseDragged(const ZVViewEvent& event) override
    {
        if (ZVViewTool* hand = handTool())
            hand->mouseDraggedTo(event.locationInView, event.modifierFlags, event, *m_zvView);
        return true;
    }
    bool mouseUp(const ZVViewEvent& event) override
    {
        if (ZVViewTool* hand = handTool())
            hand->mouseUpAt(event.locationInView, event.modifierFlags, event, *m_zvView);
        return true;
    }
    // Plain moves are swallowed too, so later delegates get no hover while the blocker is
    // installed.
    bool mouseMoved(const ZVViewEvent&) override { return true; }
    bool scrollWheel(const ZVViewEvent& event) override
    {
        if (!m_zvView)
            return true;
        // Masking to these four keys leaves other flag bits out of the comparison. Option alone
        // zooms, while Option with Shift does not equal AlternateKeyMask and scrolls. While a
        // press has gone to a tool, Option also scrolls, so the zoom level does not change under a
        // drag.
        constexpr quint32 modifiers = platform::ShiftKeyMask | platform::ControlKeyMask | platform::AlternateKeyMask
                                      | platform::CommandKeyMask;
        if ((event.modifierFlags & modifiers) == platform::AlternateKeyMask && !m_zvView->mouseDownSentToTool())
            m_zvView->performAutoscrollZoomWithEvent(event);
        else if (ZVViewClipView* clip = m_zvView->clipView())
            clip->scrollWheel(event);
        return true;
    }
    bool keyDown(const ZVViewEvent& event) override
    {
        // The panel is looked up on each key rather than stored, as the document drops it when the
        // mode ends. The key counts as handled whether or not the panel used it.
        if (ZVDocumentOptimizePanel* panel = m_document->_privateSlicesPanelController())
            panel->performKeyEquivalent(event);
        return true;
    }
    bool keyUp(const ZVViewEvent&) override { return true; }
    bool flagsChanged(const ZVViewEvent&) override { return true; }
    bool getCurrentCursor(ZVViewCursor* cursor) override
    {
        // Unlike the event handlers this can answer false, which says that no cursor was written
        // to the output pointer.
        ZVViewToolsController* tools = toolsController();
        if (!tools || !m_zvView || !cursor)
            return false;
        *cursor = tools->handToolCursorForView(*m_zvView);
        return true;
    }

private:
    static ZVViewToolsController* toolsController()
    {
        // The callback itself may be unset, so it is tested before the call, and callers must be
        // ready for null.
        const ZVViewCollaborators& collaborators = ZVView::collaborators();
        return collaborators.toolsController ? collaborators.toolsController() : nullptr;
    }
    ZVViewTool* handTool() const
    {
        ZVViewToolsController* tools = toolsController();
        return tools && m_zvView ? tools->handTool() : nullptr;
    }

    // The document removes the blocker before it goes.
    ZVDocument* m_document;
    ZVView* m_zvView = nullptr;
};

// The frame moved the least to lie on the screen, its top-left corner kept
// on it first.
QRect constrainedToScreen(QRect frame, const QRect& screen)
{
    // The right and bottom edges go first so that the left and top corrections win when the frame
    // is larger than the screen. On a screen spanning 0 to 999, a frame 1200 wide at x 100 ends at
    // 1299; moving its right edge to 999 puts its left at -200, and the last step brings that to
    // 0, leaving the excess off the right side.
    if (frame.right() > screen.right())
        frame.moveRight(screen.right());
    if (frame.left() < screen.left())
        frame.moveLeft(screen.left());
    if (frame.bottom() > screen.bottom())
        frame.moveBottom(screen.bottom());
    if (frame.top() < screen.top())
        frame.moveTop(screen.top());
    return frame;
}

// Puts the window at its saved origin, or centres it when none is saved. The origin is stored as a
// point string and read back with pointFromString.
void placeOptimizeWindow(QWidget& window)
{
    const platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const QString saved = defaults.stringForKey(ZVDocument::exportForWebWindowOriginKey);
    const platform::Point origin = pointFromString(saved);
    const QPoint topLeft(int(origin.x), int(origin.y));
    // screenAt gives null when the saved point lies on no present screen, for example after a
    // monitor is unplugged. The window's own screen or the primary one then stands in, and the
    // frame is pulled into it below.
    QScreen* screen = saved.isEmpty() ? nullptr : QGuiApplication::screenAt(topLeft);
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // QWidget::move places a window by its outer frame, so the size is taken with the frame as
    // well.
    QRect frame(QPoint(), window.frameGeometry().size());
    if (saved.isEmpty()) {
        frame.moveCenter(available.center());
    } else {
        frame.moveTopLeft(topLeft);
        frame = constrainedToScreen(frame, available);
    }
    window.move(frame.topLeft());
}

} // namespace

// A document with slices hands the export to the slices controller; otherwise the document enters
// the mode itself.
void ZVDocument::menu_ExportForWeb()
{
    ZVDocumentSlices* slices = slicesController();
    if (slices && slices->hasSlices())
        slices->exportForWeb(*this);
    else
        prepareForWebExport();
}

void ZVDocument::prepareForWebExport()
{
    const ZVDocumentCollaborators& installed = installedCollaborators();
    ZVDocumentWindowController* controller = mainWindowController();
    ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr;
    // The panel pointer doubles as the sign that the mode is on, so a second call while it lasts
    // changes nothing. Without a main view or a panel factory the mode is not entered at all.
    if (m_privateSlicesPanelController || !view || !installed.makeOptimizePanel)
        return;
    m_privateSlicesPanelController = installed.makeOptimizePanel(*this);
    if (!m_privateSlicesPanelController)
        return;
    ZVDocumentOptimizePanel& panel = *m_privateSlicesPanelController;
    QWidget* documentWindow = controller->window();
    panel.setMainWindow(documentWindow);
    panel._setLockedDocument(this);

    // Repainting stops while the view, slices and panel change, so the steps between are not
    // drawn. It must be switched on again below, so an early return added in between would leave
    // the window frozen.
    if (documentWindow)
        documentWindow->setUpdatesEnabled(false);
    setRulersValue(false, QStringLiteral("ZVSlicesVisibleKey"));
    view->setIsSaveForWebInProgress(true);
    // The blocker is registered under a name because cleanupAfterWebExport() keeps no pointer to
    // it and removes it by that same name.
    if (ZVDocumentViewInterfaceController* chain = view->viewInterfaceController())
        chain->addDelegate(std::make_shared<_ZVSaveForWebModalBlocker>(*this), webBlockerPriority,
                           webBlockerDelegateName);
    // Asked for after the blocker is in the chain, since the blocker is what supplies the hand
    // cursor.
    view->updateCursor();
    ZVDocumentSlices* slices = slicesController();
    // Paired with switchBackFromDocumentSlice() in the cleanup.
    if (slices)
        slices->switchToDocumentSlice();
    panel.setInterfaceToDocumentMode();
    if (slices)
        slices->updateSlicesOptionsForDocument(*this);
    panel.updateSettings();

    if (QWidget* window = panel.optimizeWindow()) {
        placeOptimizeWindow(*window);
        window->show();
        window->raise();
        window->activateWindow();
    }
    panel.updateSettings();
    if (documentWindow)
        documentWindow->setUpdatesEnabled(true);
    _webExportSmarthideHide();
}

// Leaves the mode, undoing prepareForWebExport(). It may be called when the mode was never
// entered, as close() does: selection drawing is enabled again and the missing panel ends the call
// there.
void ZVDocument::cleanupAfterWebExport()
{
    if (IMSelectionServices* selection = m_magickWand->selectionController())
        selection->setSelectionDrawingDisabled(false);
    // A copy of the shared pointer, not a reference, so the panel outlives the reset of the member
    // further down.
    const std::shared_ptr<ZVDocumentOptimizePanel> panel = m_privateSlicesPanelController;
    if (!panel)
        return;
    panel->_deactivateColorWells();
    _webExportSmarthideShow();
    if (ZVDocumentSlices* slices = slicesController())
        slices->switchBackFromDocumentSlice();
    ZVDocumentWindowController* controller = mainWindowController();
    if (ZVDocumentCanvasView* view = controller ? controller->mainView() : nullptr) {
        view->setIsSaveForWebInProgress(false);
        // The blocker holds a plain pointer to this document, so it must leave the chain while the
        // document still exists.
        if (ZVDocumentViewInterfaceController* chain = view->viewInterfaceController())
            chain->removeDelegateWithName(webBlockerDelegateName);
        view->updateCursor();
    }
    if (QWidget* window = panel->optimizeWindow())
        window->hide();
    panel->_setLockedDocument(nullptr);
    // Clearing the member lets the mode be entered again and makes a repeated cleanup stop early.
    // The lambda below holds a further reference, which keeps the panel alive until the end of the
    // turn, even inside a modal loop.
    m_privateSlicesPanelController.reset();
    // The panel's own buttons end the mode: it goes once their click is over.
    platform::RunLoop::performAtEndOfTurn(0, [panel] {}, platform::RunLoopModes::IncludingModal);
}

// Turns off selection drawing and hides the palettes through an optional callback.
// _webExportSmarthideShow() reverses both.
void ZVDocument::_webExportSmarthideHide()
{
    if (IMSelectionServices* selection = m_magickWand->selectionController())
        selection->setSelectionDrawingDisabled(true);
    if (installedCollaborators().webExportHidePalettes)
        installedCollaborators().webExportHidePalettes();
}

void ZVDocument::_webExportSmarthideShow()
{
    if (IMSelectionServices* selection = m_magickWand->selectionController())
        selection->setSelectionDrawingDisabled(false);
    if (installedCollaborators().webExportShowPalettes)
        installedCollaborators().webExportShowPalettes();
}

void ZVDocument::close()
{
    // Must come before the base class closes the document, because the cleanup still uses the
    // window controller, its view and the slices.
    cleanupAfterWebExport();
    platform::Document::close();
}
