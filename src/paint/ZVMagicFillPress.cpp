/*
 * Carries one fill from click to commit. begin() attaches the editor and starts a ZVFloodFill at
 * tolerance 0, drag() restarts it at the tolerance of the moment, and a result comes back through
 * floodFill() on a worker, is queued to the main thread and is put on the editor by show(). end()
 * waits for the last fill, renders it into the model and clears the state, so drag() and end() do
 * nothing without a begin(). The press number and the m_alive cell tell a queued result whether it
 * still counts.
 */
#include "paint/ZVMagicFillPress.h"

#include "controls/ZVInfoLabelsController.h"
#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "render/ZVView.h"
#include "tools/ZVMagickWand.h"
#include "tools/ZVToolsController.h"
#include "tools/_ZVPaintBucketOverlayView.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cmath>

namespace {

std::function<void(ZVFloodFill&)>& fillMadeHook()
{
    static std::function<void(ZVFloodFill&)> hook;
    return hook;
}

} // namespace

bool ZVMagicFillPress::isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::shared_ptr<IMBitmapLayer> ZVMagicFillPress::layerForPress(ZVTool& tool, const ZVView& view,
                                                               double opacityPercent)
{
    std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
    if (layer && layer->isTextLayer()) {
        if (ZVToolsController* tools = tool.toolsController())
            tools->presentStandardTextLayerError();
        return nullptr;
    }
    ZVViewWindowController* controller = view.windowController();
    if (!layer || !controller || !controller->magickWand())
        return nullptr;
    // The opacity as a byte, cut down to a whole number: 0.3 gives 0.765 and so 0, and the press
    // is refused; 0.4 gives 1.02 and passes.
    if (int(opacityPercent * 2.55) == 0)
        return nullptr;
    return layer;
}

ZVMagicFillPress::ZVMagicFillPress() : m_alive(std::make_shared<ZVMagicFillPress*>(this)) {}

ZVMagicFillPress::~ZVMagicFillPress()
{
    *m_alive = nullptr;
    if (m_fill)
        m_fill->setDelegate(nullptr);
    m_fill.reset();
    // Set only while a press is unfinished, as end() resets it: a press cut short is detached and
    // nothing of it is committed.
    if (m_layer)
        m_layer->setLayerEditor(nullptr);
    closeOverlay();
}

void ZVMagicFillPress::setFillMadeHookForTesting(std::function<void(ZVFloodFill&)> hook)
{
    fillMadeHook() = std::move(hook);
}

QString ZVMagicFillPress::toleranceLabel(int tolerance)
{
    return QStringLiteral("%1: %2%")
        .arg(ZVLocalizedString("Tolerance"))
        .arg(ZVMagickWand::percentageOfTolerance(tolerance));
}

std::shared_ptr<IMBitmapLayer> ZVMagicFillPress::shownResult() const
{
    return m_editor ? std::dynamic_pointer_cast<IMBitmapLayer>(m_editor->layer()) : nullptr;
}

void ZVMagicFillPress::begin(ZVView& view, platform::Point point, QPointF screenPoint,
                             std::shared_ptr<IMBitmapLayer> layer, ZVLayerEditor::Pointer editor,
                             platform::Rect fillRect, Dress dress)
{
    ZV_ASSERT(isMainThread(), "A fill press begins on the main thread");
    // The old fill loses its delegate before the number goes up: floodFill() reads the number as
    // it is called, so a late result of the old fill would otherwise pass for one of the new
    // press.
    if (m_fill)
        m_fill->setDelegate(nullptr);
    m_fill.reset();
    ++m_press;
    m_layer = std::move(layer);
    m_editor = std::move(editor);
    m_fillRect = fillRect;
    m_dress = std::move(dress);
    m_view = &view;
    m_shownRect = platform::zeroRect;
    m_layer->setLayerEditor(m_editor);

    m_toleranceStartPoint = view.unroundedBasePointFromPoint(point);
    closeOverlay();
    m_overlay = _ZVPaintBucketOverlayView::showInWindowOf(view, screenPoint);

    const platform::Point flipped = view.flippedPoint(m_toleranceStartPoint);
    // floor picks the pixel the click lies in, on the negative side too: -0.3 becomes -1, where a
    // cast would give 0, the neighbouring pixel.
    const platform::Point seed{std::floor(float(flipped.x)), std::floor(float(flipped.y))};
    m_fill = std::make_unique<ZVFloodFill>(m_fillRect, seed, m_layer, nullptr);
    if (fillMadeHook())
        fillMadeHook()(*m_fill);
    m_fill->setDelegate(this);
    m_fill->beginNewOperationWithTolerance(0);
}

void ZVMagicFillPress::drag(platform::Point point, QPointF screenPoint, ZVView& view)
{
    if (!m_fill)
        return;
    const int tolerance =
        ZVMagickWand::toleranceForDrag(m_toleranceStartPoint, view.unroundedBasePointFromPoint(point), view.zoom());
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstance())
        labels->showLabelAtScreenPoint(screenPoint, toleranceLabel(tolerance), {10, 10}, false, 0, false);
    m_fill->beginNewOperationWithTolerance(std::uint8_t(tolerance));
    if (m_overlay)
        m_overlay->setTolerance(std::uint8_t(tolerance));
}

// On a worker of the fill: nothing of the tool is read here.
void ZVMagicFillPress::floodFill(ZVFloodFill*, std::shared_ptr<IMBitmapLayer> didFill, int tolerance)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    const std::uint64_t press = m_press.load();
    std::weak_ptr<ZVMagicFillPress*> alive = m_alive;
    // Queued, never blocking: end() holds the main thread while it waits for the fill, and a
    // worker waiting for that thread in turn would lock both.
    QMetaObject::invokeMethod(
        app,
        [alive, press, didFill = std::move(didFill), tolerance]() mutable {
            // Runs on the main thread, where the press is also destroyed, so the object cannot go
            // between this test and the call.
            if (const auto owner = alive.lock(); owner && *owner)
                (*owner)->show(press, std::move(didFill), tolerance);
        },
        Qt::QueuedConnection);
}

void ZVMagicFillPress::show(std::uint64_t press, std::shared_ptr<IMBitmapLayer> result, int tolerance)
{
    if (!m_fill || press != m_press.load() || !m_editor)
        return;
    if (result)
        m_dress(*result, tolerance);
    const platform::Rect previous = m_shownRect;
    m_shownRect = result ? result->layerRect() : platform::zeroRect;
    m_editor->setLayer(result);
    // Old and new areas are both redrawn, since a smaller result must clear what a larger one
    // covered. An empty rectangle is left out of the union, so a null result redraws the old area
    // alone.
    const platform::Rect changed = platform::isEmptyRect(previous) ? m_shownRect
                                   : platform::isEmptyRect(m_shownRect)
                                       ? previous
                                       : platform::unionRect(previous, m_shownRect);
    if (!platform::isEmptyRect(changed))
        redrawFlippedRect(platform::insetRect(changed, -20, -20));
}

void ZVMagicFillPress::redrawFlippedRect(const platform::Rect& rect) const
{
    if (!m_view)
        return;
    platform::Rect base = rect;
    // Turns a y measured from one edge into one measured from the other: in a base 600 high, y 100
    // and height 50 give 600 - 150 = 450.
    base.origin.y = m_view->baseSize().height - (rect.origin.y + rect.size.height);
    ZVViewWindowController* controller = m_view->windowController();
    if (const auto& imageChangedInRect = ZVToolsController::services().imageChangedInRect; controller && imageChangedInRect)
        imageChangedInRect(*controller, base);
    else
        m_view->markAsNeedsDisplayInImageRect(base);
}

platform::Rect ZVMagicFillPress::end(const QString& undoName)
{
    if (!m_fill)
        return platform::zeroRect;
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, false);
    closeOverlay();

    const std::shared_ptr<IMBitmapLayer> result = m_fill->waitAndReturnLastFilledLayer();
    const int tolerance = m_fill->lastFilledLayerTolerance();
    // From here on, hand-overs still on their way belong to no press.
    ++m_press;
    m_fill->setDelegate(nullptr);

    ZVViewWindowController* controller = m_view ? m_view->windowController() : nullptr;
    IMMagickWand* model = controller ? controller->magickWand() : nullptr;
    platform::Rect committed = platform::zeroRect;
    if (result && model) {
        // Dressed here as well, because a result still in the queue never reached show().
        m_dress(*result, tolerance);
        // Ten more on each side, but never outside the fill rectangle: x 5 to 45 in a fill of 0 to
        // 100 gives 0 to 55.
        const platform::Rect area =
            platform::intersectionRect(platform::insetRect(result->layerRect(), -10, -10), m_fillRect);
        m_editor->setLayer(result);
        if (const ZVLayerEditor::Pointer colouring = result->layerEditor())
            if (const auto& filter = colouring->filter())
                filter->setValue(1.0, "inputZoom");
        if (!platform::isEmptyRect(area))
            committed = model->renderLayer(m_layer, area, undoName);
    }

    // Only after renderLayer(), which is given the layer with the result still on its editor.
    m_layer->setLayerEditor(nullptr);
    m_layer->setDirty(true);
    m_fill.reset();
    if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
        const IMLayerList layers{m_layer};
        palette->updateThumbnailOfLayersIfExists(&layers);
    }
    m_layer.reset();
    m_editor.reset();
    m_dress = {};
    if (!platform::isEmptyRect(m_shownRect))
        redrawFlippedRect(platform::insetRect(m_shownRect, -20, -20));
    m_shownRect = platform::zeroRect;
    if (controller)
        controller->imageChanged(this);
    // Cleared last, as redrawFlippedRect() above still needs it.
    m_view = nullptr;
    return committed;
}

void ZVMagicFillPress::closeOverlay()
{
    if (m_overlay)
        m_overlay->deleteLater();
    // deleteLater() acts only later, so the pointer is emptied now and drag() cannot touch the old
    // overlay.
    m_overlay = nullptr;
}
