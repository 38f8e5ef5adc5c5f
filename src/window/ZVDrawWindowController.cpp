/*
 * Builds a document's window on first need and then stands between document, canvas and window.
 * Methods that must have a window go through loadWindow(), which creates the views, and
 * windowDidLoad(), which ties the canvas to the model and sizes the window. Two small adapters
 * carry questions across: CanvasView answers the document about the canvas, ViewDocument answers
 * the canvas about the document. Image changes run through redrawWithThreads() to the model and
 * the canvas. Window events arrive in the delegate methods, where m_firstZoom links resizing with
 * zooming.
 */
#include "window/ZVDrawWindowController.h"

#include "app/ZVApplication.h"
#include "app/ZVPalettesController.h"
#include "document/ZVDocument.h"
#include "model/IMBaseLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVTextToolInterface.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "render/ZVGridDrawDelegate.h"
#include "render/ZVGuidesDrawDelegate.h"
#include "render/ZVView.h"
#include "window/ZVActionTipAnimator.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVRulerView.h"
#include "window/ZVViewInterfaceController.h"

#include <QApplication>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The window's place before it is first shown: far off any screen.
constexpr int kOffscreenOrigin = -16000;

} // namespace

// Falls back to Qt's own beep when there is no application object.
void ZVDrawWindowController::beep()
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->beep();
    else
        QApplication::beep();
}

// The canvas as the document asks it.
class ZVDrawWindowController::CanvasView : public ZVDocumentCanvasView {
public:
    explicit CanvasView(ZVDrawWindowController& controller) : m_controller(controller) {}

    // Dereferenced without a check: mainView() hands this adapter out only when the canvas exists.
    ZVView& view() const { return *m_controller.m_view; }
    bool hasCropInProgress() const override { return view().hasCropInProgress(); }
    bool isSaveForWebInProgress() const override { return view().isSaveForWebInProgress(); }
    void setIsSaveForWebInProgress(bool inProgress) override { view().setIsSaveForWebInProgress(inProgress); }
    ZVDocumentViewInterfaceController* viewInterfaceController() const override
    {
        return m_controller.viewInterfaceController();
    }
    void resetQuartzEraseCache() override { view().resetQuartzEraseCache(); }
    platform::Size baseSize() const override { return view().baseSize(); }
    void setBaseSize(platform::Size size) override { view().setBaseSize(size); }
    void setZoom(float zoom) override
    {
        // A zoom of zero or less is ignored and the present one stays.
        if (zoom > 0)
            view().setZoom(zoom);
    }
    float zoom() const override { return view().zoom(); }
    void updateFrameWithNewZoomValue() override { view().updateFrameWithNewZoomValue(); }
    void centerScrollView() override { view().centerScrollView(); }
    void scrollRectToVisible(const platform::Rect& rect) override
    {
        ZVCenteringClipView* clip = m_controller.m_clipView;
        if (!clip || platform::isEmptyRect(rect))
            return;
        // The least scroll that shows the rectangle, its lower-left corner first.
        const platform::Rect b = clip->bounds();
        // The rectangle comes in canvas coordinates; adding the canvas's frame origin puts it in
        // those of the clip view's bounds, so the two can be compared.
        const platform::Point frameOrigin = view().frame().origin;
        const platform::Rect inClip = platform::offsetRect(rect, frameOrigin.x, frameOrigin.y);
        platform::Point origin = b.origin;
        // The far edge is handled first and the near edge second, so the near edge wins when the
        // rectangle is larger than the view. With bounds from 0 to 100, a rectangle from 150 to
        // 180 moves the origin to 80. One from 50 to 250 moves it to 150 first, then back to 50,
        // which shows its start.
        if (platform::maxX(inClip) > platform::maxX(b))
            origin.x = platform::maxX(inClip) - b.size.width;
        if (inClip.origin.x < origin.x)
            origin.x = inClip.origin.x;
        if (platform::maxY(inClip) > platform::maxY(b))
            origin.y = platform::maxY(inClip) - b.size.height;
        if (inClip.origin.y < origin.y)
            origin.y = inClip.origin.y;
        // The wanted origin is passed through the clip view's own constraint before it is used.
        clip->scrollToPoint(clip->constrainScrollPoint(origin));
    }
    platform::Rect frame() const override { return view().frame(); }
    platform::Rect clipViewFrame() const override
    {
        return m_controller.m_clipView ? m_controller.m_clipView->frame() : platform::zeroRect;
    }
    platform::Rect clipViewVisibleRect() const override
    {
        return m_controller.m_clipView ? m_controller.m_clipView->documentVisibleRect() : platform::zeroRect;
    }
    void setNeedsDisplay() override { view().setNeedsDisplay(); }
    void setClipViewNeedsDisplay() override
    {
        if (m_controller.m_clipView)
            m_controller.m_clipView->setNeedsDisplay();
    }
    void updateCursor() override { view().updateCursor(); }

private:
    ZVDrawWindowController& m_controller;
};

// The document's rulers dictionary, as the canvas asks it.
class ZVDrawWindowController::ViewDocument : public ZVViewDocument {
public:
    explicit ViewDocument(ZVDocument& document) : m_document(document) {}
    QVariant rulersDictionaryValueForKey(const QString& key) const override
    {
        return m_document.rulersDictionary().value(key);
    }
    void setRulersValue(const QVariant& value, const QString& key) override { m_document.setRulersValue(value, key); }
    QVariantList guides() const override { return m_document.guides(); }
    bool hasGuides() const override { return m_document.hasGuides(); }
    QColor guidesColor() const override { return m_document.guidesColor(); }
    QColor gridColor() const override { return m_document.gridColor(); }
    float unitConversionFactorFromIndex(std::int32_t index, std::uint64_t orientation) const override
    {
        return m_document.unitConversionFactorFromIndex(index, orientation);
    }
    platform::Point rulersOffset() const override { return m_document.rulersOffset(); }
    void showFillPanel(int) override { m_document.showFillPanel(); }
    void showStrokePanel(int) override { m_document.showStrokePanel(); }
    void refineSelection() override { m_document.refineSelection(); }
    std::vector<ZVViewSlice> slices() const override
    {
        // The canvas gets copies of identifier and rectangle, not the document's slice records;
        // without a slices controller the list is empty.
        std::vector<ZVViewSlice> slices;
        if (const ZVDocumentSlices* controller = m_document.slicesController()) {
            for (const ZVSliceRecord::Pointer& slice : controller->slices())
                slices.push_back({slice->uniqueID, slice->rect});
        }
        return slices;
    }
    void slicesIgnoreNextRedraw() override
    {
        if (ZVDocumentSlices* controller = m_document.slicesController())
            controller->ignoreNextRedraw();
    }
    bool slicesIsPreviewing() const override
    {
        const ZVDocumentSlices* controller = m_document.slicesController();
        return controller && controller->isPreviewing();
    }
    void slicesViewImageDidRedraw() override
    {
        if (ZVDocumentSlices* controller = m_document.slicesController())
            controller->viewImageDidRedraw();
    }

private:
    ZVDocument& m_document;
};

// Creation.

ZVDrawWindowController::ZVDrawWindowController(ZVDocument& document)
    : m_document(&document), m_documentLifetime(document.weak_from_this()),
      m_viewDocument(std::make_unique<ViewDocument>(document))
{
    // The layers palette is loaded before the first document window shows.
    ZVPalettesController::sharedPalettesController()->windowForPalette(ZVPalettesController::LayersPalette);
}

// Order matters here: the transform controller is told while the canvas still exists, the canvas
// drops its links next, and the window is deleted after that.
ZVDrawWindowController::~ZVDrawWindowController()
{
    // The controller forgets the canvas first, then goes with this.
    if (m_transformController)
        m_transformController->ZVViewWillDealloc();
    m_transformController.reset();
    if (m_view) {
        m_view->_removeRulersClientView();
        m_view->_zvWindowControllerWillDealloc();
    }
    // A document that is going has taken its model with it already.
    if (const std::shared_ptr<platform::Document> living = m_documentLifetime.lock())
        m_document->magickWand().setView(nullptr);
    // Delegate and controller are cleared before the delete, so that events raised while the
    // window is torn down do not reach a controller that is half destroyed.
    if (m_window) {
        m_window->setWindowDelegate(nullptr);
        m_window->setWindowController(nullptr);
        delete m_window.data();
    }
    // The progress sheet is a window of its own: nothing else lets it go.
    delete m_dropSheet.data();
}

ZVDocumentUndo* ZVDrawWindowController::document() const
{
    return m_document;
}

// This accessor and the four below build the window when it does not exist yet, so asking is
// enough to create it. Use m_window or m_view directly where a question must not have that effect.
QWidget* ZVDrawWindowController::window() const
{
    loadWindow();
    return m_window;
}

ZVDocumentWindow* ZVDrawWindowController::documentWindow() const
{
    loadWindow();
    return m_window;
}

ZVView* ZVDrawWindowController::view() const
{
    loadWindow();
    return m_view;
}

ZVDocumentScrollView* ZVDrawWindowController::scrollView() const
{
    loadWindow();
    return m_scrollView;
}

ZVCenteringClipView* ZVDrawWindowController::clipView() const
{
    loadWindow();
    return m_clipView;
}

ZVDocumentCanvasView* ZVDrawWindowController::mainView() const
{
    // The adapter is returned only together with a canvas, which is the condition its methods rely
    // on.
    loadWindow();
    return m_view ? m_canvasView.get() : nullptr;
}

ZVViewInterfaceController* ZVDrawWindowController::viewInterfaceController() const
{
    const ZVView* canvas = view();
    // The canvas knows its chain by a base interface; the result is null when there is no chain or
    // it is of another class.
    return canvas ? dynamic_cast<ZVViewInterfaceController*>(canvas->viewInterfaceController()) : nullptr;
}

platform::UndoManager* ZVDrawWindowController::undoManager() const
{
    return m_document ? m_document->undoManager() : nullptr;
}

// The window's interface: the dark window, its content with the scroll
// view, the clip view and the canvas.
void ZVDrawWindowController::loadWindow() const
{
    // This test also stops recursion. m_window is set right after the window is created, so
    // accessors called while the rest is being built, as in windowContentSizeForImage(), return
    // here at once. They may then find views that are still null.
    if (m_window || !m_document)
        return;
    // The accessors are const but build on demand, so the members are written through this
    // pointer.
    auto* self = const_cast<ZVDrawWindowController*>(this);
    auto* window = new ZVDocumentWindow({0, 0, 600, 400});
    self->m_window = window;
    window->setWindowController(self);
    // From here on window events can arrive although there is no canvas yet, which is one reason
    // why the delegate methods test m_view.
    window->setWindowDelegate(self);
    // The application asks it where sheets attach.
    ZVApplication::setDelegateForWindow(window, self);
    window->setWindowTitle(m_document->displayName());
    auto* content = new ZVCustomWindowContentView;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    self->m_scrollView = new ZVDocumentScrollView(content);
    layout->addWidget(m_scrollView);
    window->setContentView(content);
    // The window keeps this function, so it holds a guarded pointer and does nothing once the
    // scroll view is gone.
    window->setFullScreenScrollView([scrollView = QPointer<ZVDocumentScrollView>(m_scrollView)](bool has) {
        if (scrollView)
            scrollView->setHasScrollers(has);
    });
    self->m_view = new ZVView;
    m_view->setWindowController(self);
    m_view->setDragDelegate(makeDragDelegate(self));
    self->m_canvasView = std::make_unique<CanvasView>(*self);
    // Runs last, since it needs the window, the scroll view and the canvas in place.
    self->windowDidLoad();
}

// Ties the new canvas to the model. The steps build on each other: the canvas takes the image
// size, then its frame is updated, then it goes into the clip view and is centred there. The
// window is sized after that, and only then centred on the screen.
void ZVDrawWindowController::windowDidLoad()
{
    IMMagickWand& model = m_document->magickWand();
    model.setView(m_view);
    m_view->setBaseSize(model.imageSize());
    m_view->awakeFromNib();
    m_view->updateFrameWithNewZoomValue();
    // The scroll view's own clip view gives way to the centring one.
    m_clipView = new ZVCenteringClipView;
    // The clip view has to be the scroll view's content before the canvas is put into it and
    // centred.
    m_scrollView->setContentView(m_clipView);
    m_clipView->setDocumentView(m_view);
    m_view->centerScrollView();
    // Written back whatever its value, even when it is missing, while the grid's value below is
    // written back only when true.
    const QVariant guidesHidden = m_document->rulersDictionary().value(GuidesHiddenKey);
    m_document->setRulersValue(guidesHidden, GuidesHiddenKey);
    // A grid stored as shown before the window existed gets its drawer now.
    const QVariant gridVisible = m_document->rulersDictionary().value(GridVisibleKey);
    if (gridVisible.toBool())
        m_document->setRulersValue(gridVisible, GridVisibleKey);
    applyWindowSizeForImage();
    // The text layers below are rendered with this context, so it is brought up to date first.
    m_view->rebuildCIContextIfNeeded();
    // An opened document's text layers are laid out and rendered once its canvas exists.
    if (ZVTextToolInterface* textTool = ZVTextToolInterface::installed())
        textTool->TT_redrawTextLayers(model.layersList(), &m_view->ciContext());
    m_window->center();
    redrawWithThreads(false);
    // Set at the very end, because setFirstZoom() ignores calls until the window has been loaded.
    m_windowDidLoaded = true;
}

// Sizes.

platform::Size ZVDrawWindowController::windowContentSizeForImage() const
{
    // Must come before the limits are read: windowMinSize() and windowMaxSize() give zero sizes
    // without a window, and the clamp would then shrink everything to nothing.
    loadWindow();
    const platform::Size image = m_view ? m_view->baseSize() : platform::Size{};
    const double verticalScroller = m_scrollView ? m_scrollView->verticalScrollBar()->sizeHint().width() : 0;
    const double horizontalScroller = m_scrollView ? m_scrollView->horizontalScrollBar()->sizeHint().height() : 0;
    // Adds room for the scrollers and a margin to the unzoomed image. With scrollers 15 thick, an
    // 800 by 600 image asks for 800 + 15 + 20 = 835 by 600 + 15 + 2 + 20 = 637.
    double width = image.width + verticalScroller + 20;
    double height = image.height + horizontalScroller + 2 + 20;
    const platform::Size minimum = windowMinSize();
    const platform::Size maximum = windowMaxSize();
    // The maximum is applied after the minimum, so it wins if the two contradict each other.
    width = std::min(std::max(width, minimum.width), maximum.width);
    height = std::min(std::max(height, minimum.height), maximum.height);
    // Both sides: a window taller than the screen would show a tall image at
    // 100 % from its bottom rows instead of fitting it.
    const platform::Rect visible = mainScreenVisibleFrame();
    if (!platform::isEmptyRect(visible)) {
        // The visible area bounds the whole frame, while this method returns a content size, so it
        // is converted first. The limit comes last and may push the result below the window's
        // minimum.
        const platform::Size room = ZVCustomWindow::contentRectForFrameRect(visible).size;
        width = std::min(width, room.width);
        height = std::min(height, room.height);
    }
    return {width, height};
}

// Keeps the window's origin and changes only its size, which is why the callers centre the window
// afterwards. It uses m_window directly, so the window must have been created.
void ZVDrawWindowController::applyWindowSizeForImage()
{
    const platform::Rect current = m_window->frame();
    const platform::Rect frame =
        ZVCustomWindow::frameRectForContentRect({current.origin, windowContentSizeForImage()});
    m_window->setFrame(frame, false);
}

// Runs the sizing steps of windowDidLoad() again for an image whose size has changed, and does
// nothing without a canvas.
void ZVDrawWindowController::resizeWindowToFitImage()
{
    loadWindow();
    if (!m_view)
        return;
    m_view->centerScrollView();
    applyWindowSizeForImage();
    m_window->center();
    redrawWithThreads(false);
}

// Computes the frame for zooming the window. It measures the canvas's frame, where
// windowContentSizeForImage() takes the base size, and it does not limit the result to the screen.
// A canvas frame of 800 by 600 gives 823 by 647, before the window's minimum and maximum are
// applied.
platform::Rect ZVDrawWindowController::calculateFittingRectForWindow() const
{
    loadWindow();
    const platform::Rect w = m_window->frame();
    const platform::Rect c = m_view->frame();
    double width = c.size.width + 23;
    double height = c.size.height + 47;
    width = std::min(std::max(width, windowMinSize().width), windowMaxSize().width);
    height = std::min(std::max(height, windowMinSize().height), windowMaxSize().height);
    // Screen frames are y down: the top-left corner is the origin.
    return {w.origin.x, w.origin.y, width, height};
}

// Calls made before loading has finished are dropped, so the flag keeps its earlier value.
void ZVDrawWindowController::setFirstZoom(bool firstZoom)
{
    if (m_windowDidLoaded)
        m_firstZoom = firstZoom;
}

// Redraws.

void ZVDrawWindowController::imageChanged(const void*)
{
    // The sender is not used; the whole image is redrawn.
    redrawWithThreads(true);
}

void ZVDrawWindowController::imageChangedInRect(const platform::Rect& rect)
{
    redrawWithThreads(true, rect);
}

void ZVDrawWindowController::redrawWithThreads(bool threads)
{
    // Without a canvas the rectangle is empty, but the call still goes on so that the model hears
    // of the change.
    const platform::Size size = m_view ? m_view->baseSize() : platform::Size{};
    redrawWithThreads(threads, {0, 0, size.width, size.height});
}

void ZVDrawWindowController::redrawWithThreads(bool threads, const platform::Rect& rect)
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    // One processor is assumed when there is no application object.
    redrawWithThreads(threads, rect, application ? application->numberOfCPUs() : 1);
}

// All redraws end here, and neither the thread flag nor the processor count affects the result.
// The model is told first, then the canvas marks the rectangle, which it takes as a string.
void ZVDrawWindowController::redrawWithThreads(bool, const platform::Rect& rect, int)
{
    if (!m_document)
        return;
    m_document->magickWand().imageChanged();
    if (m_view)
        m_view->markAsNeedsDisplayInRect(stringFromRect(rect));
}

// Showing: the window is shown off screen first, so it never appears at
// its place before it is ready, then it goes back there, behind the others.
// The document brings it to the front once it is ready.
void ZVDrawWindowController::showWindow()
{
    // Builds the window if needed; null remains only when there is no document to build it for.
    ZVDocumentWindow* window = documentWindow();
    if (!window)
        return;
    // A window on screen already would only lose its pixels on the way.
    if (window->isVisible()) {
        window->lower();
        return;
    }
    // The position is remembered before the move off screen, because it is the one windowDidLoad()
    // chose by centring.
    const QPoint origin = window->pos();
    window->move(kOffscreenOrigin, kOffscreenOrigin);
    platform::WindowController::showWindow();
    window->move(origin);
    window->lower();
}

void ZVDrawWindowController::makeWindowKeyAndOrderFront()
{
    ZVDocumentWindow* window = documentWindow();
    if (!window)
        return;
    // The window is brought forward first; the canvas then gets the keyboard focus so that keys go
    // to it at once.
    platform::WindowController::makeWindowKeyAndOrderFront();
    if (m_view)
        m_view->setFocus(Qt::ActiveWindowFocusReason);
}

void ZVDrawWindowController::setDocumentEdited(bool edited)
{
    // Uses the member, not the accessor: marking a document as edited must not create its window.
    if (m_window)
        m_window->setDocumentEdited(edited);
}

// Progress.

void ZVDrawWindowController::showProgressIndicator()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    QWidget* window = documentWindow();
    // A window that already has a sheet keeps it, and no progress is shown. This also makes a
    // second call harmless while the progress sheet is up.
    if (!application || !window || application->attachedSheet(window))
        return;
    // Made once and kept for later runs. It has no parent, so the destructor has to delete it.
    if (!m_dropSheet) {
        auto* sheet = new QWidget;
        auto* layout = new QVBoxLayout(sheet);
        auto* indicator = new QProgressBar(sheet);
        indicator->setRange(0, 0); // indeterminate
        indicator->setTextVisible(false);
        layout->addWidget(indicator);
        sheet->resize(260, 50);
        m_dropSheet = sheet;
    }
    // The end handler only hides the sheet, which leaves it ready for the next call.
    application->beginSheet(m_dropSheet, window, [](QWidget* sheet, int) { sheet->hide(); });
}

void ZVDrawWindowController::hideProgressIndicator()
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Ends the sheet only if it is the one attached, so that another sheet on the same window is
    // left alone.
    if (application && m_dropSheet && m_window && application->attachedSheet(m_window) == m_dropSheet)
        application->endSheet(m_dropSheet);
}

// May be called from a worker thread. The value is not used; only its arrival is counted, on the
// controller's own thread. Because the controller is the context object, Qt drops a queued call if
// the controller is destroyed first.
void ZVDrawWindowController::setProgressBarValue(int)
{
    // Handed over without waiting: a worker that waited here for the main
    // thread could wait for ever while the main thread waits for it.
    QMetaObject::invokeMethod(
        this, [this] { ++m_progressValuesReceived; }, Qt::QueuedConnection);
}

// Print size.

float ZVDrawWindowController::printSizeZoomForResolution(float dotsPerInch)
{
    // The zoom that maps one inch of the image to 72 points. 72 dpi gives 1.0, 144 gives 0.5 and
    // 300 gives 0.24; zero or a negative resolution counts as 72 and gives 1.0.
    return 72.0f / (dotsPerInch > 0 ? dotsPerInch : 72.0f);
}

void ZVDrawWindowController::showNewLayerSheet(QWidget*)
{
    // Created on first use and kept. If the service supplies none, nothing is shown and the next
    // call tries again.
    if (!m_newLayerSheetController)
        m_newLayerSheetController = ZVShellService<ZVShellLayers>::shared().makeNewLayerSheetController();
    if (m_newLayerSheetController)
        m_newLayerSheetController->showNewLayerSheetForWindow(window(), m_document);
}

ZVShellSendTo* ZVDrawWindowController::sendToController() const
{
    // Same pattern as the layer sheet: created once, and null as long as the service supplies
    // none, which file_sendTo() allows for.
    if (!m_sendToController)
        m_sendToController = ZVShellService<ZVShellSharing>::shared().makeSendToController();
    return m_sendToController.get();
}

void ZVDrawWindowController::file_sendTo(int tag)
{
    if (ZVShellSendTo* controller = sendToController())
        controller->runForTag(tag, m_document);
}

void ZVDrawWindowController::printSize()
{
    loadWindow();
    if (!m_view)
        return;
    // The zoom must be set before the frame is updated from it, and centring needs the new frame.
    m_view->setZoom(printSizeZoomForResolution(m_document->magickWand().getDPIinInches()));
    m_view->updateFrameWithNewZoomValue();
    m_view->centerScrollView();
}

// Rulers.

void ZVDrawWindowController::setRulersVisible(bool visible)
{
    loadWindow();
    if (!m_scrollView)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    if (visible) {
        // The scroll view is told to have a ruler before the ruler is fetched, since the pointer
        // is used without a check. This setup is done only for showing; hiding leaves existing
        // rulers in place.
        m_scrollView->setHasHorizontalRuler(true);
        ZVRulerView* horizontal = m_scrollView->horizontalRulerView();
        horizontal->setMeasurementUnits(QStringLiteral("Points"));
        horizontal->setReservedThicknessForMarkers(0);
        horizontal->setClientView(m_view);
        horizontal->setCurrentDocument(m_document);
        m_scrollView->setHasVerticalRuler(true);
        ZVRulerView* vertical = m_scrollView->verticalRulerView();
        vertical->setMeasurementUnits(QStringLiteral("Points"));
        vertical->setClientView(m_view);
        vertical->setCurrentDocument(m_document);
    }
    // The choice is stored twice: here in the user defaults, and at the end in the document's own
    // dictionary.
    defaults.setBool(visible, RulersVisibleKey);
    const platform::Point offset = getRulerOffset();
    // The checks are needed when hiding, as the rulers may never have been made. The vertical
    // ruler takes the y part of the offset, the horizontal one the x part.
    if (ZVRulerView* vertical = m_scrollView->verticalRulerView()) {
        vertical->setOriginOffset(offset.y);
        vertical->setNeedsDisplay();
    }
    if (ZVRulerView* horizontal = m_scrollView->horizontalRulerView()) {
        horizontal->setOriginOffset(offset.x);
        horizontal->setNeedsDisplay();
    }
    m_scrollView->setRulersVisible(visible);
    // Stores what the scroll view reports after the change, not the value that was asked for.
    m_document->setRulersValue(m_scrollView->rulersVisible(), RulersVisibleKey);
}

platform::Point ZVDrawWindowController::getRulerOffset() const { return m_document->rulersOffset(); }

// The drawers of guides and grid on the canvas's chain, one of each.

void ZVDrawWindowController::setGuidesDrawerInstalled(bool installed)
{
    // Reads m_view and not view(), so asking for a drawer does not build the window. Before the
    // window is loaded the call has no effect.
    ZVViewInterfaceChain* chain = m_view ? m_view->viewInterfaceController() : nullptr;
    if (!chain)
        return;
    // The name serves as the key: installing twice leaves one drawer, and removal needs no pointer
    // to it.
    if (!installed)
        chain->removeDelegateWithName(ZVView::guidesTrackerName);
    else if (!chain->hasDelegateWithName(ZVView::guidesTrackerName))
        chain->addDelegate(std::make_shared<ZVGuidesDrawDelegate>(), ZVView::guidesTrackerPriority,
                           ZVView::guidesTrackerName);
}

void ZVDrawWindowController::setGridDrawerInstalled(bool installed)
{
    // Works like the guides above. Since it does nothing without a canvas, windowDidLoad() writes
    // a stored grid setting again once the canvas exists.
    ZVViewInterfaceChain* chain = m_view ? m_view->viewInterfaceController() : nullptr;
    if (!chain)
        return;
    if (!installed)
        chain->removeDelegateWithName(ZVView::gridTrackerName);
    else if (!chain->hasDelegateWithName(ZVView::gridTrackerName))
        chain->addDelegate(std::make_shared<ZVGridDrawDelegate>(), ZVView::gridTrackerPriority,
                           ZVView::gridTrackerName);
}

// Used for the change and for its undo alike. Moving from (0, 0) to (10, 5) records (0, 0);
// undoing calls this again with (10, 5) as the old offset and (0, 0) as the new one, so the step
// back registers its own opposite.
void ZVDrawWindowController::setRulersOffsetAndRegisterUndo(const QString& oldOffsetText,
                                                            const QString& newOffsetText)
{
    if (platform::UndoManager* manager = undoManager()) {
        const QVariantMap record{{QStringLiteral("oldOffset"), oldOffsetText}};
        // The undo manager may keep the action longer than this controller lives, so the action
        // holds a guarded pointer and does nothing afterwards.
        QPointer<ZVDrawWindowController> self(this);
        manager->registerUndoWithTarget(this, [self, record] {
            if (self)
                self->_undoRulersOffset(record);
        });
        manager->setActionName(ZVLocalizedString("Ruler's Origin"));
    }
    // The document is updated whether or not a window exists; the rulers and the canvas follow
    // only if they are there.
    m_document->setRulersValue(newOffsetText, RulersOffsetKey);
    const platform::Point p = ZVPalettesController::pointFromString(newOffsetText);
    if (m_scrollView) {
        for (ZVRulerView* ruler : {m_scrollView->horizontalRulerView(), m_scrollView->verticalRulerView()}) {
            if (!ruler)
                continue;
            // Each ruler takes the part along its own direction: for (10, 5) the horizontal one
            // gets 10 and the vertical one 5.
            ruler->setOriginOffset(ruler->orientation() == ZVRulerView::HorizontalRuler ? p.x : p.y);
            ruler->setNeedsDisplay();
        }
    }
    if (m_view)
        m_view->setNeedsDisplay();
}

void ZVDrawWindowController::setRulerOffset(platform::Point offset)
{
    // The present offset has to be read before the change, as it becomes the value to return to.
    setRulersOffsetAndRegisterUndo(ZVPalettesController::stringFromPoint(getRulerOffset()),
                                   ZVPalettesController::stringFromPoint(offset));
}

void ZVDrawWindowController::_undoRulersOffset(const QVariantMap& record)
{
    // The present offset is read anew here, because the record holds only the one to go back to.
    setRulersOffsetAndRegisterUndo(ZVPalettesController::stringFromPoint(getRulerOffset()),
                                   record.value(QStringLiteral("oldOffset")).toString());
}

// Quick mask.

void ZVDrawWindowController::switchQuickMaskMatrixToMaskMode(bool maskMode)
{
    // The collaborator function may be unset or may return null; in both cases the palette is left
    // as it is.
    const ZVViewCollaborators& collaborators = ZVView::collaborators();
    if (ZVViewToolsController* tools = collaborators.toolsController ? collaborators.toolsController() : nullptr)
        tools->setMaskModeMatrixToTag(maskMode ? 1 : 0);
}

void ZVDrawWindowController::toggleQuickMask()
{
    ZVViewInterfaceController* chain = viewInterfaceController();
    // The chain can refuse the switch. The refusal is checked before anything is touched, so
    // buttons, model and canvas stay in step.
    if (chain && chain->shouldDisableSwitchingToQuickMask()) {
        beep();
        return;
    }
    IMMagickWand& model = m_document->magickWand();
    // The new mode is worked out once, so the palette and the model are given the same value.
    const bool quickMask = !model.isQuickMaskMode();
    // The tools palette's mode buttons follow.
    switchQuickMaskMatrixToMaskMode(quickMask);
    model.setQuickMaskMode(quickMask, true);
    model.setDirty(true);
    redrawWithThreads(false);
    // The tip is chosen from the mode the model reports now, and it is left out if no collaborator
    // for tips was set.
    if (m_view && ZVView::collaborators().startActionTip)
        ZVView::collaborators().startActionTip(*m_view, model.isQuickMaskMode()
                                                            ? ZVLocalizedString("Edit in Quick Mask Mode")
                                                            : ZVLocalizedString("Edit in Standard Mode"));
}

// Sets the mode from a tag instead of flipping it: 0 means standard, anything else quick mask. The
// palette's buttons are not updated and no tip appears, unlike in toggleQuickMask().
void ZVDrawWindowController::switchMaskOrSimpleMode(int selectedTag)
{
    ZVViewInterfaceController* chain = viewInterfaceController();
    if (chain && chain->shouldDisableSwitchingToQuickMask()) {
        beep();
        return;
    }
    IMMagickWand& model = m_document->magickWand();
    model.setQuickMaskMode(selectedTag != 0, true);
    model.setDirty(true);
    imageChanged(this);
}

// Sheets and button offsets.

platform::Rect ZVDrawWindowController::windowWillPositionSheet(const platform::Rect& proposed) const
{
    // Adding to y moves the sheet down, by 3 in full screen and 2 otherwise: a proposed y of 100
    // becomes 103 or 102. Its size is kept.
    const double down = isInFullScreen() ? 3 : 2;
    // Screen rectangles are y down.
    return {proposed.origin.x, proposed.origin.y + down, proposed.size.width, proposed.size.height};
}

platform::Rect ZVDrawWindowController::windowWillPositionSheet(QWidget*, QWidget*, const platform::Rect& proposed) const
{
    // The delegate form; window and sheet make no difference to the position.
    return windowWillPositionSheet(proposed);
}

// Offsets for the icon by button tag. A value is always returned, so unknown tags give an explicit
// zero offset and not an empty optional.
std::optional<platform::Point> ZVDrawWindowController::matrixCellIconAdjustmentForTag(int tag) const
{
    switch (tag) {
    case 0:
        return platform::Point{-1, -2};
    case 1:
        return platform::Point{-5, -3};
    case 2:
        return platform::Point{0, 2};
    default:
        return platform::Point{0, 0};
    }
}

// Offsets for the text, separate from those for the icon: tag 0 shifts its icon but not its text.
std::optional<platform::Point> ZVDrawWindowController::matrixCellTextAdjustmentForTag(int tag) const
{
    switch (tag) {
    case 1:
        return platform::Point{-4, 0};
    case 2:
        return platform::Point{-5, 0};
    default:
        return platform::Point{0, 0};
    }
}

// The document's questions.

platform::Rect ZVDrawWindowController::windowFrame() const
{
    // Answers with a zero rectangle before the window exists and does not build it;
    // setWindowFrame() does build it, as it needs something to set.
    return m_window ? m_window->frame() : platform::zeroRect;
}

void ZVDrawWindowController::setWindowFrame(const platform::Rect& frame)
{
    if (ZVDocumentWindow* window = documentWindow())
        window->setFrame(frame, false);
}

platform::Size ZVDrawWindowController::windowMinSize() const
{
    // Zero without a window, so code that clamps with it has to load the window first.
    return m_window ? m_window->minSize() : platform::Size{};
}

platform::Size ZVDrawWindowController::windowMaxSize() const
{
    return m_window ? m_window->maxSize() : platform::Size{};
}

platform::Rect ZVDrawWindowController::constrainFrameRectToScreen(const platform::Rect& frame) const
{
    // Without a window there is nothing to constrain against and the frame comes back unchanged.
    return m_window ? m_window->constrainFrameRectToScreen(frame) : frame;
}

platform::Rect ZVDrawWindowController::mainScreenVisibleFrame() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The available geometry leaves out space the desktop reserves. Without a screen the rectangle
    // is empty, and windowContentSizeForImage() then skips its screen limit.
    const QRect g = screen ? screen->availableGeometry() : QRect();
    return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

bool ZVDrawWindowController::isInFullScreen() const
{
    return m_window && m_window->isInFullScreen();
}

void ZVDrawWindowController::setFullScreen(bool fullScreen)
{
    ZVDocumentWindow* window = documentWindow();
    if (!window)
        return;
    // The window changes mode first, so that the canvas is positioned for the new layout: centred
    // by the clip view in full screen, by its own method on the way back.
    window->setFullScreen(fullScreen);
    if (m_clipView) {
        if (fullScreen)
            m_clipView->centerDocument();
        else
            m_view->centerScrollView();
    }
    if (m_view)
        m_view->resetQuartzEraseCache();
}

ZVViewDocument* ZVDrawWindowController::viewDocument()
{
    return m_viewDocument.get();
}

IMMagickWand* ZVDrawWindowController::magickWand()
{
    return m_document ? &m_document->magickWand() : nullptr;
}

const void* ZVDrawWindowController::windowContentView() const
{
    return m_window ? m_window->blackContentView() : nullptr;
}

// The window's delegate.

void ZVDrawWindowController::windowDidBecomeKey()
{
    if (!m_view)
        return;
    // The cache is reset and the cursor updated before the canvas handles the event itself.
    m_view->resetQuartzEraseCache();
    m_view->updateCursor();
    m_view->windowDidBecomeKey();
}

void ZVDrawWindowController::windowDidResignKey()
{
    if (m_view)
        m_view->windowDidResignKey();
}

void ZVDrawWindowController::windowDidBecomeMain()
{
    // The application announces the resigning; the layers palette follows both.
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("NSWindowDidBecomeMainNotification"), window());
    if (!m_view)
        return;
    m_view->resetQuartzEraseCache();
    m_view->updateCursor();
    // The canvas runs its resize handling here too, although the size need not have changed, and
    // the rulers are redrawn after it.
    m_view->windowDidResize();
    m_view->redisplayRulers();
    m_view->windowDidBecomeMain();
}

void ZVDrawWindowController::windowDidResignMain()
{
    if (!m_view)
        return;
    m_view->redisplayRulers();
    m_view->windowDidResignMain();
}

void ZVDrawWindowController::windowWillClose()
{
    // Lets the closing steps run once only, even if the window reports its closing again.
    if (m_closing)
        return;
    m_closing = true;
    if (ZVActionTipAnimator* tips = ZVActionTipAnimator::sharedAnimatorIfExists())
        tips->documentWillClose(m_document);
    if (m_document) {
        // Undo actions can refer to this window, so they are dropped before it goes.
        if (platform::UndoManager* manager = m_document->undoManager())
            manager->removeAllActions();
    }
    if (m_view)
        m_view->removeObservers();
    // Closing the window closes the document, once the close has returned.
    if (m_document) {
        // The timer runs in the application's context, not this controller's, so the document is
        // still closed if the controller has gone by then. The weak pointer makes it do nothing if
        // the document went first.
        std::weak_ptr<platform::Document> document = m_document->weak_from_this();
        QTimer::singleShot(0, QCoreApplication::instance(), [document] {
            if (const std::shared_ptr<platform::Document> closing = document.lock())
                closing->close();
        });
    }
}

void ZVDrawWindowController::windowDidResize()
{
    if (m_view)
        m_view->windowDidResize();
}

void ZVDrawWindowController::windowDidMove()
{
    if (m_view)
        m_view->windowDidMove();
}

void ZVDrawWindowController::windowWillMove()
{
    if (m_view)
        m_view->windowWillMove();
}

// Decides what size a resize may take. While a zoom is in progress and m_firstZoom is still set,
// the window keeps its size. Any other resize clears the flag, so the next zoom is no longer
// treated as the first.
platform::Size ZVDrawWindowController::windowWillResizeToSize(platform::Size proposed)
{
    const platform::Size current = m_window ? m_window->frame().size : proposed;
    if (m_window && m_window->isZoomInProgress() && m_firstZoom)
        return current;
    m_firstZoom = false;
    // The canvas is told before the size changes, and also in full screen, where the present size
    // is then kept.
    if (m_view)
        m_view->windowWillResize();
    return isInFullScreen() ? current : proposed;
}

std::optional<platform::Rect> ZVDrawWindowController::windowWillUseStandardFrame(const platform::Rect&)
{
    // The proposed standard frame is not used; the window zooms to fit the canvas.
    return calculateFittingRectForWindow();
}

// Refuses a first zoom when the canvas already fits and the window is no larger than the fitting
// frame. Take a canvas of 100 by 100, needing 123 by 147, and a minimum of 400 by 300, so that the
// fitting frame is 400 by 300. A window of that size stays as it is; one of 900 by 700 may zoom.
bool ZVDrawWindowController::windowShouldZoom(const platform::Rect&)
{
    if (isInFullScreen() || !m_view)
        return false;
    const platform::Rect fitting = calculateFittingRectForWindow();
    const platform::Rect w = m_window->frame();
    const platform::Rect c = m_view->frame();
    const double neededWidth = c.size.width + 23;
    const double neededHeight = c.size.height + 47;
    if (neededWidth <= w.size.width && neededHeight <= w.size.height && m_firstZoom
        && w.size.width <= fitting.size.width && w.size.height <= fitting.size.height)
        return false;
    // When the window is too large or too small, the flag is cleared here; otherwise
    // windowWillResizeToSize() would hold the present size during the very zoom allowed below.
    if (w.size.width > fitting.size.width || w.size.height > fitting.size.height || neededWidth > w.size.width
        || neededHeight > w.size.height)
        m_firstZoom = false;
    return true;
}

bool ZVDrawWindowController::askDocumentShouldClose(std::function<void(bool shouldClose)> close)
{
    // False means that nobody was asked and the callback will not run. True means only that the
    // question was passed on; the answer itself comes through the callback.
    if (!m_document)
        return false;
    m_document->shouldCloseWindowController(
        *this, [close = std::move(close)](platform::Document*, bool shouldClose, void*) { close(shouldClose); },
        nullptr);
    return true;
}

bool ZVDrawWindowController::documentHasFile() const
{
    // A document that was never saved has an empty URL and so counts as having no file.
    return m_document && !m_document->fileURL().isEmpty();
}

void ZVDrawWindowController::endCropAlert(int returnCode)
{
    // Passes the chosen code on to whoever began the sheet; without an application or an open
    // alert nothing happens.
    if (ZVApplication* application = ZVApplication::sharedApplication(); application && m_cropAlert)
        application->endSheet(m_cropAlert, returnCode);
}
