// The canvas picker of the colour-range palettes: while one is open, a
// see-through window over the canvas takes the presses, the application
// reports each left press as a pick, and the manager, listening to the
// moves, shows the eyedropper over the canvas and the arrow elsewhere. A
// pick reads the colour of a layer pixel from the image model, not the
// screen.

#include "adjustments/ZVImageGroupFiltersManager.h"
#include "adjustments/ZVSmartColorAnimator.h"
#include "adjustments/ZVSmartColorRangeSlider.h"
#include "adjustments/ZVSmartFooWindow.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraPanel.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "paint/ZVSmartColorWellView.h"
#include "render/ZVView.h"
#include "tools/ZVCursorController.h"
#include "tools/ZVCursors.h"

#include <QMouseEvent>

#include <cmath>

namespace {

// Made on first use and kept.
const QCursor& pickerCursor()
{
    // A function-local static is built at the first call, not at program start.
    static const QCursor cursor = ZVCursorExtensions::cursorWithImage(QStringLiteral("EyedropperCursor"), {2, 15});
    return cursor;
}

// Maps the widget's corner to the screen, as a child widget's own geometry is relative to its
// parent.
QRect globalRectOf(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

} // namespace

void ZVImageGroupFiltersManager::openCanvasPicker(std::function<void(const platform::Notification&)> pick,
                                                  ZVSmartColorAnimator* animator)
{
    // Closing first makes a repeated call harmless: there is at most one window and one observer,
    // and the members below can be overwritten without losing an earlier picker.
    closeCanvasPicker();
    ZVView* canvas = canvasView();
    ZVApplication* application = ZVApplication::sharedApplication();
    // Leaves the picker closed when there is no canvas or application, so callers cannot take an
    // open one for granted.
    if (!canvas || !application)
        return;
    // The clip view's visible part, as it is now: the frame stays fixed.
    QWidget* clip = canvas->clipView() && canvas->clipView()->widget() ? canvas->clipView()->widget() : canvas;
    QWidget* window = canvas->window();
    // The rectangle is given in the coordinates of the canvas's top-level window, which is also
    // the parent of the see-through one.
    m_tempFooTransparentWindow = new ZVSmartFooWindow(window, QRect(clip->mapTo(window, QPoint(0, 0)), clip->size()));
    m_tempFooTransparentWindow->show();
    application->_setUseMouseDownAsPicker(true);
    if (animator)
        animator->saveLayerSelectionMaskImage();
    application->addMouseMovedListener(this);
    application->addMouseUpListener(this);
    // No sender is named, so the pick is accepted whichever object posts it. The callback is moved
    // and must not be used here afterwards.
    m_pickerObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ZVApplication::SmartPickerMouseDownNotification, nullptr, std::move(pick));
}

// Can be called when nothing is open: the members are swapped for their empty values as they are
// read, so a second call finds nothing to delete. The observer and the window are dealt with even
// if the application object is gone.
void ZVImageGroupFiltersManager::closeCanvasPicker()
{
    if (ZVApplication* application = ZVApplication::sharedApplication()) {
        application->_setUseMouseDownAsPicker(false);
        application->removeMouseMovedListener(this);
        application->removeMouseUpListener(this);
    }
    platform::NotificationCenter::defaultCenter().removeObserver(std::exchange(m_pickerObserver, 0));
    if (ZVSmartFooWindow* picker = std::exchange(m_tempFooTransparentWindow, nullptr)) {
        picker->hide();
        delete picker;
        // The eyedropper goes with it.
        ZVCursorController::sharedInstance().setCursorToShow({});
    }
}

// Prepares the animator for an open palette and needs an open document, which it uses without a
// test. releaseColorRange is the counterpart that takes these references back.
void ZVImageGroupFiltersManager::holdColorRange(ZVSmartColorAnimator& animator, const QColor& target, double range)
{
    IMMagickWand& model = document()->magickWand();
    // The merged image has to be saved before it is fetched two lines below.
    model.saveMergedImage();
    animator.setZVView(canvasView());
    animator.setMergedImage(model.getMergedImage(), false);
    animator.setWorkLayer(layerForEditing());
    // A colour that cannot be converted leaves the animator's earlier target in place.
    if (const std::optional<ci::Color> color = CIColorFromNSColor(target))
        animator.setTargetColor(*color);
    // Brings the slider's range to a share of its maximum, and the second value is half the first:
    // a quarter of the maximum gives 0.25 and 0.125.
    const float normalized = float(range / ZVSmartColorRangeSlider::kMaximum);
    animator.setNormalizedDiameter(normalized, normalized / 2);
}

void ZVImageGroupFiltersManager::releaseColorRange(ZVSmartColorAnimator& animator, ZVSmartColorWellView* well)
{
    closeCanvasPicker();
    // The picker is closed before this test, and the animator is released after it, so both happen
    // even when the document has already gone.
    if (document())
        document()->magickWand().resetMergedImage();
    // The view, the images and the layer are dropped together, so the animator holds nothing of
    // the document once the palette is closed.
    animator.setZVView(nullptr);
    animator.setMergedImage({}, true);
    animator.setWorkLayer(nullptr);
    animator.resetLayerSelectionMaskImage();
    well->deactivateIfNeeded();
}

// Returns true only if the well has a new colour, which tells the caller whether there is anything
// to act on.
bool ZVImageGroupFiltersManager::pickIntoWell(const platform::Notification& notification, std::size_t filter,
                                              ZVSmartColorWellView* well, const QString& operation)
{
    if (openFilter() != filter)
        return false;
    // Picks are rounded down here, to the pixel that contains the point.
    const std::optional<QColor> picked = pickedColor(notification, palette(filter).panel, false);
    if (!picked)
        return false;
    operationPerformed(operation);
    well->setColor(*picked);
    return true;
}

void ZVImageGroupFiltersManager::zvMouseMoved(QMouseEvent* event) { _updateCursorWithEvent(event); }

void ZVImageGroupFiltersManager::zvMouseUp(QMouseEvent* event) { _updateCursorWithEvent(event); }

void ZVImageGroupFiltersManager::_updateCursorWithEvent(const QMouseEvent* event)
{
    // Without an event the cursor stays as it was.
    if (event)
        ZVCursorController::sharedInstance().setCursorToShow(cursorForGlobalPoint(event->globalPosition()));
}

QCursor ZVImageGroupFiltersManager::cursorForGlobalPoint(const QPointF& global) const
{
    const QPoint point = global.toPoint();
    // The palettes are tested before the canvas because they can lie over it, and there the arrow
    // has to win. frameGeometry includes the title bar, so the arrow shows there too.
    for (const UmbraPanel* panel : {palette(SelectColor).panel, palette(ReplaceColor).panel})
        if (panel && panel->isVisible() && panel->frameGeometry().contains(point))
            return Qt::ArrowCursor;
    const ZVView* canvas = canvasView();
    if (canvas && canvas->isVisible() && globalRectOf(canvas).contains(point))
        return pickerCursor();
    return Qt::ArrowCursor;
}

// Turns a point of the zoomed view into a layer pixel. At zoom 2, an x of 7 gives 3.5, which
// becomes 3 rounded down and 4 rounded to the nearest. The zoom must not be 0.
platform::Point ZVImageGroupFiltersManager::pickedPixel(platform::Point viewPoint, float zoom, bool toNearest)
{
    const double x = viewPoint.x / zoom, y = viewPoint.y / zoom;
    if (toNearest)
        return {double(std::lround(x)), double(std::lround(y))};
    // floor and not a cast, so that -0.5 becomes -1 and is not taken for pixel 0.
    return {std::floor(x), std::floor(y)};
}

std::optional<QColor> ZVImageGroupFiltersManager::pickedColor(const platform::Notification& notification,
                                                              const UmbraPanel* panel, bool toNearest) const
{
    const auto event = notification.userInfo.value(ZVApplication::SmartPickerEventKey)
                           .value<std::shared_ptr<const QSinglePointEvent>>();
    ZVView* canvas = canvasView();
    // A notification without the event gives an empty pointer and so no colour, as does a missing
    // canvas or document.
    if (!event || !canvas || !document())
        return std::nullopt;
    const QPointF global = event->globalPosition();
    // A press on the palette itself.
    if (panel && panel->isVisible()) {
        // The press is compared in the content view's own coordinates, so the palette's position
        // on the screen does not matter.
        const QWidget* content = panel->contentView();
        if (QRectF(content->rect()).contains(content->mapFromGlobal(global)))
            return std::nullopt;
    }
    // A press beside the canvas.
    const QPointF inCanvas = canvas->mapFromGlobal(global);
    if (!QRectF(canvas->rect()).contains(inCanvas))
        return std::nullopt;
    // Two steps in fixed order: from the widget to the view's coordinates, then through the zoom
    // to a pixel.
    const platform::Point pixel = pickedPixel(canvas->viewPointFromWidgetPoint(inCanvas), canvas->zoom(), toNearest);
    return document()->magickWand().getNSColorOfPixelAt(pixel);
}
