// The crop operation's overlay, geometry and answers to the view interface
// controller. The crop itself and its record are in ZVCropOperationFinish.cpp.

#include "transform/ZVCropOperation.h"

#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/ZVLayerPixelsHolder.h"
#include "render/ZVRenderer.h"
#include "render/ZVView.h"
#include "transform/ZVCropOverlayContentView.h"
#include "transform/ZVCropOverlayWindow.h"
#include "transform/ZVCropTool.h"
#include "window/ZVDrawWindowController.h"
#include "window/ZVViewInterfaceController.h"

#include <QApplication>
#include <QEvent>

#include <cmath>

namespace {

// Single precision, halves away from zero.
double roundedInFloat(double value) { return double(std::round(float(value))); }

} // namespace

// Keeps a crop frame above the visible canvas and answers the canvas's events while it is up.
// showCropWindow lays the overlay on the clip view's widget, watches that widget for changes of
// size and swaps the layer tree for a merged snapshot; hideCropWindow undoes these steps and
// leaves the delegate chain. The crop area is stored in base coordinates, and zoomedCropArea and
// overlayPointFromViewPoint carry it through view coordinates to the overlay for redrawing. The
// view has to be set before showCropWindow, which otherwise does nothing.
ZVCropOperation::ZVCropOperation() = default;

ZVCropOperation::~ZVCropOperation()
{
    // Both members are QPointers: a widget already destroyed elsewhere reads as null, so the
    // filter is skipped and the delete does nothing.
    if (m_observedClipWidget)
        m_observedClipWidget->removeEventFilter(this);
    delete m_cropOverlayWindow.data();
}

void ZVCropOperation::setZVView(ZVView* view) { m_zvView = view; }

ZVDrawWindowController* ZVCropOperation::windowController() const
{
    return m_zvView ? dynamic_cast<ZVDrawWindowController*>(m_zvView->windowController()) : nullptr;
}

ZVDocument* ZVCropOperation::document() const
{
    ZVDrawWindowController* controller = windowController();
    return controller ? controller->zvDocument() : nullptr;
}

ZVCropOverlayContentView* ZVCropOperation::contentView() const
{
    return m_cropOverlayWindow ? m_cropOverlayWindow->contentView() : nullptr;
}

// Geometry.

void ZVCropOperation::setCropAreaToRect(const platform::Rect& rect)
{
    // Read before the new area is stored, because invalidateFrame works out the new one itself.
    // Taken later, both would be equal and the old frame would stay on the screen.
    const platform::Rect before = zoomedCropArea();
    // The width is rounded by itself, not from the far edge: x 0.4 and width 10.4 give 0 and 10,
    // although the edge at 10.8 would round to 11.
    m_cropArea = {roundedInFloat(rect.origin.x), roundedInFloat(rect.origin.y), roundedInFloat(rect.size.width),
                  roundedInFloat(rect.size.height)};
    invalidateFrame(before);
}

platform::Rect ZVCropOperation::zoomedCropArea() const
{
    const double zoom = m_zvView ? m_zvView->zoom() : 1.0;
    const platform::Rect& a = m_cropArea;
    // The size is the zoomed far edge less the rounded origin, so rounding errors do not add up at
    // the far side. At zoom 0.5 an origin of 3 and a width of 5 give x 2 and width 4 - 2 = 2;
    // rounding 2.5 by itself would give 3 and end the frame at 5 instead of 4.
    const double x = roundedInFloat(a.origin.x * zoom);
    const double y = roundedInFloat(a.origin.y * zoom);
    return {x, y, roundedInFloat((a.origin.x + a.size.width) * zoom - x),
            roundedInFloat((a.origin.y + a.size.height) * zoom - y)};
}

platform::Point ZVCropOperation::overlayPointFromViewPoint(platform::Point viewPoint) const
{
    ZVViewClipView* clip = m_zvView ? m_zvView->clipView() : nullptr;
    if (!clip)
        return viewPoint;
    // The overlay covers the clip view, whose bounds' origin is the scroll position.
    const platform::Rect frame = m_zvView->frame();
    // Takes off the scroll offset, measured from the view's frame. With the clip bounds at x 100
    // and the frame at x 20, view x 90 becomes 90 - 80 = 10 in the overlay.
    return {viewPoint.x - (clip->bounds().origin.x - frame.origin.x), viewPoint.y - (clip->bounds().origin.y - frame.origin.y)};
}

void ZVCropOperation::invalidateFrame(const platform::Rect& oldZoomedArea)
{
    ZVCropOverlayContentView* view = contentView();
    if (!view)
        return;
    // Then to the widget's y-down pixels.
    const platform::Rect both = platform::unionRect(oldZoomedArea, zoomedCropArea());
    // The union covers the place the frame leaves as well as the one it takes. The 20 units added
    // on each side take in what is drawn around the area itself; a union of 100 by 50 is repainted
    // as 140 by 90.
    const platform::Rect dirty = platform::insetRect({overlayPointFromViewPoint(both.origin), both.size}, -20, -20);
    // The upper edge in y-up coordinates becomes the top in Qt's: in a view 600 high, a dirty
    // rectangle reaching up to 450 starts at 150. toAlignedRect grows outwards, so no partly
    // covered pixel is missed.
    view->update(QRectF(dirty.origin.x, view->height() - platform::maxY(dirty), dirty.size.width, dirty.size.height)
                     .toAlignedRect());
}

// The overlay.

platform::Rect ZVCropOperation::cropWindowRect() const
{
    ZVViewClipView* clip = m_zvView ? m_zvView->clipView() : nullptr;
    QWidget* widget = clip ? clip->widget() : nullptr;
    if (!widget)
        return platform::zeroRect;
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    return {double(topLeft.x()), double(topLeft.y()), double(widget->width()), double(widget->height())};
}

void ZVCropOperation::updateResizingEnabled()
{
    ZVCropOverlayContentView* view = contentView();
    ZVViewClipView* clip = m_zvView ? m_zvView->clipView() : nullptr;
    if (!view)
        return;
    // The window's corner grip would sit on a scroller.
    view->setResizingEnabled(clip && clip->verticalScrollerWidth() == 0 && clip->horizontalScrollerHeight() == 0);
}

void ZVCropOperation::showCropWindow()
{
    ZVViewClipView* clip = m_zvView ? m_zvView->clipView() : nullptr;
    QWidget* clipWidget = clip ? clip->widget() : nullptr;
    // A second call while the overlay exists changes nothing. A clip widget also proves that
    // m_zvView is set, which showSnapshot relies on without testing it.
    if (m_cropOverlayWindow || !clipWidget)
        return;
    m_cropOverlayWindow = new ZVCropOverlayWindow(clipWidget);
    auto* content = new ZVCropOverlayContentView;
    content->setMainView(m_zvView);
    m_cropOverlayWindow->setContentView(content);
    // rect() starts at (0, 0), so this geometry counts from the clip widget's own corner, unlike
    // the screen pixels of cropWindowRect. cropParentWindowDidResize compares against the same
    // rectangle.
    m_cropOverlayWindow->setGeometry(clipWidget->rect());

    // The watched widget is remembered, so that the filter is later taken off this very widget and
    // not off whatever the view's clip holds by then.
    m_observedClipWidget = clipWidget;
    clipWidget->installEventFilter(this);

    showSnapshot();

    updateResizingEnabled();
    m_cropOverlayWindow->raise();
    m_cropOverlayWindow->show();
    content->update();
    cropParentWindowDidResize();
    if (ZVDocumentLayersPalette* palette = ZVDocumentLayersPalette::shared())
        palette->setMainWindow(m_zvView->window());
}

void ZVCropOperation::showSnapshot()
{
    IMMagickWand* model = m_zvView->magickWand();
    if (!model)
        return;
    platform::Rect merged;
    // The call also fills merged with the rectangle the merged pixels cover; its origin puts the
    // snapshot where the layers were, even if they reach past the canvas.
    if (const ZVLayerPixelsHolder::Pointer holder = model->pixelHolderOfMergedLayers({}, false, &merged)) {
        std::shared_ptr<IMBitmapLayer> layer = IMBitmapLayer::initWithWandContainer(holder, cropLayerName);
        layer->setLayerOrigin(merged.origin);
        _setCropLayer(std::move(layer));
    }
    if (auto* renderer = dynamic_cast<ZVRenderer*>(model->renderer())) {
        renderer->_setUseROIBugFix(true);
        if (m_cropLayer)
            m_cropLayer->setDirty(true);
        renderer->setOverlayLayer(m_cropLayer);
        renderer->setLayerRenderingDisabled(true);
    }
    m_zvView->setNeedsDisplay();
}

void ZVCropOperation::dropSnapshot()
{
    IMMagickWand* model = m_zvView ? m_zvView->magickWand() : nullptr;
    if (!model)
        return;
    // Fetched before the renderer gets its layers back. An empty list means that nothing waits for
    // a redraw, and the repaint below is skipped.
    const IMMagickWand::LayerList redraw = model->redrawObjects();
    _setCropLayer(nullptr);
    // Undoes the three switches made in showSnapshot. A switch added there needs its counterpart
    // here, or it outlives the crop.
    if (auto* renderer = dynamic_cast<ZVRenderer*>(model->renderer())) {
        renderer->setOverlayLayer(nullptr);
        renderer->setLayerRenderingDisabled(false);
        renderer->_setUseROIBugFix(false);
    }
    if (!redraw.empty()) {
        model->setDirty(true);
        if (ZVDrawWindowController* controller = windowController())
            controller->imageChanged(m_zvView);
        m_zvView->setNeedsDisplay();
    }
}

void ZVCropOperation::_setCropLayer(std::shared_ptr<IMBitmapLayer> layer) { m_cropLayer = std::move(layer); }

void ZVCropOperation::cropParentWindowDidResize()
{
    // Done ahead of the early return and of the size test: a scroller can come or go and change
    // whether the corner grip may be used, whatever the overlay's own state.
    updateResizingEnabled();
    ZVViewClipView* clip = m_zvView ? m_zvView->clipView() : nullptr;
    QWidget* clipWidget = clip ? clip->widget() : nullptr;
    if (!m_cropOverlayWindow || !clipWidget)
        return;
    // Geometry is set and repainted only on a real change, as this runs for each child added to
    // the clip widget and each window move too.
    if (m_cropOverlayWindow->geometry() != clipWidget->rect()) {
        m_cropOverlayWindow->setGeometry(clipWidget->rect());
        m_cropOverlayWindow->update();
    }
    m_cropOverlayWindow->raise();
}

bool ZVCropOperation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_observedClipWidget) {
        // A resize (window, scrollers) moves the overlay; a scroll places the
        // canvas again, and the overlay stays above it.
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded || event->type() == QEvent::Move)
            cropParentWindowDidResize();
    }
    // False lets the clip widget handle the event itself; the filter only watches.
    return false;
}

void ZVCropOperation::hideCropWindow()
{
    // The chain keeps this operation alive; what follows may release it.
    const std::shared_ptr<ZVCropOperation> keepAlive = [this]() -> std::shared_ptr<ZVCropOperation> {
        // Looks for this object among the chain's delegates to get a shared owner. If it is not in
        // the chain the result is null, and the caller's own pointer has to keep the object alive.
        auto* chain = m_zvView ? dynamic_cast<ZVViewInterfaceController*>(m_zvView->viewInterfaceController()) : nullptr;
        for (const std::shared_ptr<ZVViewInterfaceDelegate>& delegate : chain ? chain->sortedDelegates()
                                                                               : std::vector<std::shared_ptr<ZVViewInterfaceDelegate>>{})
            if (delegate.get() == this)
                return std::static_pointer_cast<ZVCropOperation>(delegate);
        return nullptr;
    }();
    // Has to come while m_zvView is still set, since the snapshot is taken down through the view's
    // model and leaving the chain takes the view away.
    dropSnapshot();
    if (m_observedClipWidget)
        m_observedClipWidget->removeEventFilter(this);
    m_observedClipWidget = nullptr;
    if (m_cropOverlayWindow) {
        m_cropOverlayWindow->hide();
        // Deletion waits for the event loop, because this call can come out of one of the
        // overlay's own event handlers, for instance a key that ends the crop.
        m_cropOverlayWindow->deleteLater();
        m_cropOverlayWindow = nullptr;
    }
    // View and document are copied to locals before the delegate is removed: after that m_zvView
    // may be null, and document() goes through it.
    ZVView* view = m_zvView;
    ZVDocument* crops = document();
    if (view && view->viewInterfaceController())
        view->viewInterfaceController()->removeDelegateWithName(ZVView::cropOperationName);
    if (ZVDocumentLayersPalette* palette = ZVDocumentLayersPalette::shared(); palette && view)
        palette->setMainWindow(view->window());
    if (ZVDocumentSlices* slices = crops ? crops->slicesController() : nullptr)
        slices->previewDidEndRealTimeOperation();
}

platform::Rect ZVCropOperation::roiForCropLayer(const std::shared_ptr<IMBitmapLayer>& layer, const platform::Rect&)
{
    // The requested rectangle is ignored. In a turned layer an output pixel can come from a
    // distant source pixel, so a narrower region would leave holes.
    return layer ? layer->layerRect() : platform::zeroRect;
}

// The chain's messages.

bool ZVCropOperation::mouseDown(const ZVViewEvent& event)
{
    // Without an overlay, before showCropWindow or after hideCropWindow, there is no content view:
    // the event goes no further here, but the answer stays the same.
    if (ZVCropOverlayContentView* view = contentView())
        view->mouseDown(event);
    return true;
}

bool ZVCropOperation::mouseDragged(const ZVViewEvent& event)
{
    if (ZVCropOverlayContentView* view = contentView())
        view->mouseDragged(event);
    return true;
}

bool ZVCropOperation::mouseUp(const ZVViewEvent& event)
{
    if (ZVCropOverlayContentView* view = contentView())
        view->mouseUp(event);
    return true;
}

bool ZVCropOperation::mouseMoved(const ZVViewEvent& event)
{
    if (ZVCropOverlayContentView* view = contentView())
        view->mouseMoved(event);
    // Answers false although the frame has seen the event, unlike the press, drag and release.
    return false;
}

bool ZVCropOperation::keyDown(const ZVViewEvent& event)
{
    if (ZVCropOverlayContentView* view = contentView())
        view->keyDown(event);
    return true;
}

bool ZVCropOperation::keyUp(const ZVViewEvent& event)
{
    if (ZVCropOverlayContentView* view = contentView())
        view->keyUp(event);
    return true;
}

bool ZVCropOperation::flagsChanged(const ZVViewEvent& event)
{
    if (ZVCropOverlayContentView* view = contentView())
        view->flagsChanged(event);
    return true;
}

bool ZVCropOperation::scrollWheel(const ZVViewEvent& event)
{
    // Scrolling can bring another part of the frame under a resting pointer with no mouse move to
    // report it, so the cursor is worked out again before the view updates it.
    if (ZVCropOverlayContentView* view = contentView())
        view->checkCursorForEvent(&event);
    if (m_zvView)
        m_zvView->updateCursor();
    return false;
}

bool ZVCropOperation::getCurrentCursor(ZVViewCursor* cursor)
{
    if (cursor)
        *cursor = contentView() ? contentView()->currentCursor() : ZVViewCursor();
    return true;
}

bool ZVCropOperation::redrawViewDueToChanges()
{
    // The canvas asks while it paints: a paint of its own now would nest in that one.
    if (ZVCropOverlayContentView* view = contentView())
        view->update();
    return false;
}

bool ZVCropOperation::responderCancelOperation()
{
    if (ZVCropTool* tool = ZVCropTool::paletteCropTool()) {
        tool->cancelCrop();
    } else {
        // Does the cancelling itself when there is no palette tool. hideCropWindow may give up the
        // last reference to this object, so no member is used after it.
        setCropTransform(std::nullopt);
        hideCropWindow();
    }
    return true;
}

bool ZVCropOperation::wantsAutoscrollHandlingWithPointer(bool* wants)
{
    // The frame scrolls by itself.
    if (wants)
        *wants = false;
    return true;
}

bool ZVCropOperation::fitInWindowSizePointer(platform::Size* size)
{
    if (!size || !m_zvView)
        return false;
    const platform::Size canvas = m_zvView->baseSize();
    const platform::Rect u = platform::unionRect({{0, 0}, canvas}, m_cropArea);
    // The union contains the canvas, so none of the four overhangs is negative. They are doubled
    // because room added on one side needs the same on the other. A canvas 100 wide with a crop
    // from -10 to 120 has left 10 and right 20: the increase starts at 22, and since 40 is more it
    // becomes 42. A crop inside the canvas adds 2 to the width and nothing to the height.
    const float left = float(-u.origin.x);
    const float right = float(platform::maxX(u) - canvas.width);
    const float bottom = float(-u.origin.y);
    const float top = float(platform::maxY(u) - canvas.height);
    // The canvas stays centred; the height gets no margin below.
    float widthIncrease = 2 * left + 2;
    if (2 * right > widthIncrease)
        widthIncrease = 2 * right + 2;
    float heightIncrease = 2 * bottom;
    if (2 * top > heightIncrease)
        heightIncrease = 2 * top + 2;
    size->width += widthIncrease;
    size->height += heightIncrease;
    // The result is the enlarged size itself; the answer is false whether or not it was changed.
    return false;
}

bool ZVCropOperation::windowDidMove()
{
    cropParentWindowDidResize();
    return false;
}
