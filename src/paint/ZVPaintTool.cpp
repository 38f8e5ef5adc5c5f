/*
 * Turns a press, a drag and a release into dabs of a private brush copy on a separate surface,
 * previews them through the edited layer's editor and commits them as one undo step. Dragged
 * samples enter a locked queue, which the stroke thread, when enabled, empties about sixty times a
 * second while a main-thread timer redraws the changed area. Smoothing makes the path lag behind
 * the pointer until the done-check or the release draws the rest. The tool lock is taken before
 * the draw, timer and wake locks wherever it is held with them.
 */
#include "paint/ZVPaintTool.h"

#include "model/IMBitmapLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionLayer.h"
#include "model/IMSelectionServices.h"
#include "model/ZVColor.h"
#include "model/ZVDocumentUndo.h"
#include "paint/ZVBrushController.h"
#include "paint/ZVColorsController.h"
#include "platform/LocalizedString.h"
#include "platform/UndoManager.h"
#include "render/ZVView.h"
#include "tools/ZVToolsController.h"

#include <QCoreApplication>
#include <QCursor>

#include <chrono>
#include <cmath>
#include <numbers>
#include <typeindex>

namespace {

// Tested both for continuing from the last stroke at the press and for holding a straight line
// during the drag.
constexpr quint32 shiftFlag = 0x20000;
// Longer pauses between samples reach the engine as no time at all.
constexpr double longestSampleGap = 5.0;
// How long a smoothed stroke waits for another sample before its lagging end is drawn.
constexpr int doneCheckMilliseconds = 25;
// The smallest redraw, in pixels each way.
constexpr double smallestRedraw = 12;

// A steady clock never runs backwards, so changing the system time cannot make the gap between two
// samples negative.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Which end of the pen took over, and the tool it took over from.
int penEnd = 0;
QString penEndToolClass;

// Null as soon as one link from view to document is missing; the commit then goes ahead without an
// undo group.
platform::UndoManager* undoManagerOfView(ZVView* view)
{
    ZVViewWindowController* controller = view ? view->windowController() : nullptr;
    ZVDocumentUndo* document = controller ? controller->document() : nullptr;
    return document ? document->undoManager() : nullptr;
}

// Undo and redo both end shift-click continuation: the handler resets the
// point and registers itself again.
void _undoResetPaintPointUndo(platform::UndoManager& manager, IMMagickWand& magickWand, bool reset)
{
    // False at the commit, where the point just stored must stay usable for the next shift-click.
    // The registered handler passes true, so an undo or a redo clears it.
    if (reset)
        magickWand.resetPaintPoint();
    // Both objects are captured by reference and must outlive the registered step.
    manager.registerUndoWithTarget(&magickWand, [&manager, &magickWand] {
        _undoResetPaintPointUndo(manager, magickWand, true);
    });
}

} // namespace

ZVPaintTool::ZVPaintTool() : m_clock(&steadySeconds)
{
    // 1/60 s, to the millisecond the timer counts in.
    m_repaintTimer.setTimerType(Qt::PreciseTimer);
    m_repaintTimer.setInterval(16);
    // With m_mainThreadContext as the receiver, the slot runs in that object's thread and the
    // connection ends with it.
    QObject::connect(&m_repaintTimer, &QTimer::timeout, &m_mainThreadContext, [this] { _redrawPainting(); });
    m_doneCheckTimer.setSingleShot(true);
    m_doneCheckTimer.setInterval(doneCheckMilliseconds);
    QObject::connect(&m_doneCheckTimer, &QTimer::timeout, &m_mainThreadContext, [this] { processEventDoneCheck(); });
}

// Destroying a std::thread that is still joinable terminates the program, so the thread is stopped
// and joined first.
ZVPaintTool::~ZVPaintTool()
{
    _stopStrokeThread();
}

// Hooks.

std::shared_ptr<ci::Filter> ZVPaintTool::blendFilter()
{
    return ci::Filter::filterWithName(QStringLiteral("CISourceOverCompositing"));
}

// With one image missing the other is returned unblended; with both missing the result is the
// empty layer image. The brush goes in as the foreground.
ci::Image ZVPaintTool::blendedBrushImage(const ci::Image& brushImage, const ci::Image& layerImage)
{
    if (!brushImage)
        return layerImage;
    if (!layerImage)
        return brushImage;
    const std::shared_ptr<ci::Filter> filter = blendFilter();
    filter->setValue(brushImage, QStringLiteral("inputImage"));
    filter->setValue(layerImage, QStringLiteral("inputBackgroundImage"));
    return filter->outputImage();
}

QString ZVPaintTool::undoString() { return ZVLocalizedString("Brush"); }

// The editor passes the original first, while blendedBrushImage() takes the brush first, so the
// arguments change places.
ci::Image ZVPaintTool::blendDrawLayerOfEditor(const ci::Image& originalImage, const ci::Image& editorImage)
{
    return blendedBrushImage(editorImage, originalImage);
}

// Questions and services.

bool ZVPaintTool::canPaintOnLayer(const std::shared_ptr<IMBitmapLayer>& layer)
{
    return layer && !layer->isTextLayer() && layer->isBitmapLayer();
}

std::unique_ptr<ZVPaintingSurface> ZVPaintTool::cleanSurfaceForDrawingWithSize(platform::Size size)
{
    return std::make_unique<ZVPaintingSurface>(size);
}

// Degrees from the direction of falling y, between -180 and 180: a move from (0, 0) to (10, 0)
// gives 90, to (0, -10) gives 0 and to (0, 10) gives 180. Equal points give 0.
float ZVPaintTool::angleBetweenCurrentPoint(platform::Point current, platform::Point last)
{
    const float dx = float(current.x - last.x);
    const float dy = float(last.y - current.y);
    return std::atan2(dx, dy) * 180.0f / std::numbers::pi_v<float>;
}

// A cubic Bézier whose two inner control points are both p1, sampled at t = 0 to about 0.7. The
// first point is p0 and the last stops short of p2: with 0, 10 and 20 on a line it is 0.63 × 10 +
// 0.343 × 20 = 13.16. The caller starts the next curve from that last point.
std::array<platform::Point, 8> ZVPaintTool::smoothedSubSteps(platform::Point p0, platform::Point p1, platform::Point p2)
{
    std::array<platform::Point, 8> points;
    // t advances in single precision, as the path always has.
    float t = 0;
    for (platform::Point& point : points) {
        const double u = 1.0 - t;
        const double a = u * u * u;
        const double b = 3 * u * u * t + 3 * u * t * t;
        const double c = double(t) * t * t;
        point = {a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y};
        t += 0.1f;
    }
    return points;
}

// Ends with the same unrounded conversion and flip that mouseDownAt() applies to its point, so the
// press and the dragged samples share one coordinate system.
platform::Point ZVPaintTool::viewPointFromCGEventPoint(QPointF global, const ZVView& view)
{
    const platform::Point inView = view.viewPointFromWidgetPoint(view.mapFromGlobal(global));
    return view.flippedPoint(view.unroundedBasePointFromPoint(inView));
}

ZVView* ZVPaintTool::strokeView() const { return m_view; }

IMMagickWand* ZVPaintTool::strokeModel() const
{
    ZVViewWindowController* controller = m_view ? m_view->windowController() : nullptr;
    return controller ? controller->magickWand() : nullptr;
}

// A copy, because the stroke sets the angle, the colour and the engine's states, none of which may
// reach the brush chosen in the controller.
ZVPaintingBrush::Pointer ZVPaintTool::brushForStroke()
{
    const ZVPaintingBrush::Pointer brush = ZVBrushController::brushForPainting();
    return brush ? brush->copy() : nullptr;
}

QCursor ZVPaintTool::cursorForView(ZVView& view)
{
    if (m_cachedCursor)
        return *m_cachedCursor;
    // During mouseDownAt() m_brush is already the stroke's copy, and the cursor made from it is
    // then cached until the stroke ends.
    const ZVPaintingBrush::Pointer brush = m_brush ? m_brush : ZVBrushController::brushForPainting();
    return ZVBrushController::cursorForBrush(brush.get(), view.zoom(), isPencilMode()).value_or(QCursor());
}

QMenu* ZVPaintTool::contextualMenuForView(ZVView& view)
{
    // The brushes HUD takes the place of a menu, just left of the click.
    ZVBrushController::sharedInstance().popBrushesContextualMenuAtPoint(QCursor::pos() - QPoint(hudOffset, 0));
    view.updateCursor();
    return nullptr;
}

void ZVPaintTool::performDoubleClickAction() { ZVBrushController::sharedInstance().showWindow(); }

int ZVPaintTool::penEndState() { return penEnd; }

void ZVPaintTool::resetPenEndState()
{
    penEnd = 0;
    penEndToolClass.clear();
}

// Moves penEnd from 0 or 2 to 1 when the pen's eraser end arrives, and from 1 to 2 when another
// pointer brings the former tool back. An eraser chosen by hand leaves penEnd alone and is
// therefore not switched away from.
void ZVPaintTool::tabletProximity(const ZVViewEvent& event, ZVView& view)
{
    ZVToolsController* tools = toolsController();
    if (!tools)
        return;
    ZVTool* selected = tools->selectedTool();
    const bool eraserSelected = selected && selected->isKindOfClass(QStringLiteral("ZVEraserTool"));
    if (event.pointerType == ZVViewEvent::PointerType::Eraser) {
        if (eraserSelected)
            return;
        penEndToolClass = className();
        tools->switchToToolAndUpdateInterface(QStringLiteral("ZVEraserTool"));
        penEnd = 1;
        return;
    }
    if (eraserSelected && penEnd == 1) {
        tools->switchToToolAndUpdateInterface(penEndToolClass);
        penEnd = 2;
    }
}

// Samples.

ZVPaintSample ZVPaintTool::sampleFromEvent(const ZVViewEvent& event, const ZVView& view) const
{
    ZVPaintSample sample;
    // Taken from the tool's own clock, not from the event, because it is compared with m_interval,
    // which the press sets from the same clock.
    sample.timestamp = now();
    sample.pressure = event.pressure;
    sample.flags = event.modifierFlags;
    sample.rotation = event.rotation;
    sample.point = event.screenLocation;
    sample.canvasPoint = viewPointFromCGEventPoint(event.screenLocation, view);
    return sample;
}

// A sample that arrives while the queue is closed, before a press has opened it or after the
// release, is dropped.
void ZVPaintTool::addEventToQueue(const ZVPaintSample& sample)
{
    std::lock_guard queueLock(m_queueLock);
    if (m_queueOpen)
        m_eventsQueue.push_back(sample);
}

std::vector<ZVPaintSample> ZVPaintTool::flushEventsFromQueue()
{
    std::lock_guard queueLock(m_queueLock);
    std::vector<ZVPaintSample> taken;
    // The swap keeps the lock short: the pointer's side can add samples while the taken batch is
    // being drawn.
    taken.swap(m_eventsQueue);
    return taken;
}

void ZVPaintTool::paintCurrentQueueWithSmooth(bool smooth)
{
    std::lock_guard toolLock(m_toolLock);
    if (!m_surface || !m_brush)
        return;
    for (const ZVPaintSample& sample : flushEventsFromQueue()) {
        // Taken anew for each sample, so that a redraw on the main thread can slip in between two
        // samples of a long batch.
        std::lock_guard drawLock(m_drawLock);
        processEvent(sample, smooth);
    }
}

void ZVPaintTool::strokeTo(platform::Point point, float pressure, double dTime)
{
    m_brush->strokeTo(point.x, point.y, pressure, dTime, *m_surface);
}

// State 2 keeps x and so draws a vertical line; state 1 keeps y and draws a horizontal one. The
// flag is read from each sample, so the key may be pressed or let go in mid-stroke.
platform::Point ZVPaintTool::heldPoint(platform::Point point, quint32 flags) const
{
    if ((flags & shiftFlag) == 0)
        return point;
    if (m_straightLineState == 2)
        point.x = m_straightLineHoldPoint.x;
    else if (m_straightLineState == 1)
        point.y = m_straightLineHoldPoint.y;
    return point;
}

void ZVPaintTool::processEvent(const ZVPaintSample& sample, bool smooth)
{
    cancelDoneCheck();
    const float pressure = float(sample.pressure);
    const platform::Point s{sample.canvasPoint.x - m_surfaceRect.origin.x,
                            sample.canvasPoint.y - m_surfaceRect.origin.y};
    // The time since the previous sample, or since the press for the first one. After a pause of 7
    // seconds it becomes 0.
    double dTime = sample.timestamp - m_interval;
    if (dTime > longestSampleGap)
        dTime = 0;
    m_interval = sample.timestamp;

    // The line's direction is settled once per stroke, by its first sample. From (0, 0) to (10, 2)
    // the angle is about 101 degrees, outside the vertical ranges, so the state becomes 1 and y is
    // held at 2.
    if (m_straightLineState == 0) {
        float a = angleBetweenCurrentPoint(s, m_lastStrokePoint);
        if (a < 0)
            a += 360;
        m_straightLineHoldPoint = s;
        const bool vertical = (a >= 0 && a <= 45) || (a > 135 && a < 225) || (a > 315 && a < 360);
        m_straightLineState = vertical ? 2 : 1;
    }

    if (!smooth) {
        if (m_brush->wantsAngleSupport())
            m_brush->setAngle(angleBetweenCurrentPoint(s, m_lastStrokePoint));
        const platform::Point p = heldPoint(s, sample.flags);
        strokeTo(p, pressure, dTime);
        // All three points collapse onto the one just reached, so a smoothed curve that follows
        // starts there and not from an old sample.
        m_lastStrokePoint = m_strokeList[0] = m_strokeList[1] = m_strokeList[2] = p;
        return;
    }

    // The curve is drawn from points already listed, and the new sample only joins the list. After
    // a press at A, sample B merely repeats A; sample C then draws from A about a third of the way
    // to B, leaving that end, B and C for the next curve.
    const platform::Point p0 = m_strokeList[0];
    const platform::Point p1 = m_strokeList[1];
    const platform::Point p2 = m_strokeList[2];
    if (m_brush->wantsAngleSupport())
        m_brush->setAngle(angleBetweenCurrentPoint(p2, m_lastStrokePoint));
    platform::Point last = p0;
    for (platform::Point point : smoothedSubSteps(p0, p1, p2)) {
        point = heldPoint(point, sample.flags);
        strokeTo(point, pressure, dTime);
        last = point;
    }
    m_lastStrokePoint = last;
    m_strokeList[0] = last;
    m_strokeList[1] = p2;
    m_strokeList[2] = s;
    // The path has not reached this sample yet; if no other follows in time, the done-check draws
    // the remaining stretch.
    armDoneCheck(sample);
}

// The done-check.

bool ZVPaintTool::hasDoneCheckPending() const
{
    std::lock_guard timerLock(m_timerLock);
    return m_doneCheckSample.has_value();
}

void ZVPaintTool::armDoneCheck(const ZVPaintSample& sample)
{
    std::lock_guard timerLock(m_timerLock);
    m_doneCheckSample = sample;
    // The start below runs later on the main thread. By then a newer sample or a cancel may have
    // raised the number, and the outdated start must not set the timer going.
    const std::uint64_t generation = ++m_doneCheckGeneration;
    // Timers start on the main thread; the stroke thread never waits for it.
    QMetaObject::invokeMethod(
        &m_mainThreadContext,
        [this, generation] {
            std::lock_guard lock(m_timerLock);
            if (m_doneCheckSample && generation == m_doneCheckGeneration)
                m_doneCheckTimer.start();
        },
        Qt::QueuedConnection);
}

void ZVPaintTool::cancelDoneCheck()
{
    std::lock_guard timerLock(m_timerLock);
    if (!m_doneCheckSample)
        return;
    m_doneCheckSample.reset();
    // Makes any start still waiting in the event queue find a different number and do nothing.
    ++m_doneCheckGeneration;
    QMetaObject::invokeMethod(
        &m_mainThreadContext,
        [this] {
            // A new sample may have armed the check again before this queued stop runs; its timer
            // must then be left alone.
            std::lock_guard lock(m_timerLock);
            if (!m_doneCheckSample)
                m_doneCheckTimer.stop();
        },
        Qt::QueuedConnection);
}

// Draws straight to the last smoothed sample, on the timer or at the release. With nothing pending
// it returns at once, so the release can call it without asking first. processEvent() takes the
// timer lock again through cancelDoneCheck(), so that lock must be one its holder can take twice.
void ZVPaintTool::processEventDoneCheck()
{
    std::lock_guard toolLock(m_toolLock);
    std::lock_guard timerLock(m_timerLock);
    if (!m_doneCheckSample || !m_surface)
        return;
    const ZVPaintSample sample = *m_doneCheckSample;
    // Cleared before drawing, so the same sample cannot be drawn by both the timer and the
    // release.
    m_doneCheckSample.reset();
    ++m_doneCheckGeneration;
    std::lock_guard drawLock(m_drawLock);
    processEvent(sample, false);
}

// The stroke thread.

void ZVPaintTool::startStrokeThread()
{
    // Left true by the previous stop; unless it is reset before the thread starts, the loop would
    // end without a pass.
    m_stopStrokeThread = false;
    m_strokeThread = std::thread([this] { _strokeThread(); });
}

void ZVPaintTool::_strokeThread()
{
    std::unique_lock wakeLock(m_wakeLock);
    while (!m_stopStrokeThread) {
        // The wake lock is let go while painting, because _stopStrokeThread() takes the tool lock
        // and then the wake lock. Holding it here while waiting for the tool lock could block both
        // threads for good.
        wakeLock.unlock();
        paintCurrentQueue();
        wakeLock.lock();
        m_wake.wait_for(wakeLock, std::chrono::microseconds(16667), [this] { return m_stopStrokeThread; });
    }
}

void ZVPaintTool::_stopStrokeThread()
{
    {
        // Waits for a batch in progress to finish. Samples queued after that stay in the queue for
        // the release to flush or endStroke() to clear.
        std::lock_guard toolLock(m_toolLock);
        std::lock_guard wakeLock(m_wakeLock);
        m_stopStrokeThread = true;
    }
    m_wake.notify_all();
    // Joined outside the tool lock, which the thread takes for each batch.
    if (m_strokeThread.joinable())
        m_strokeThread.join();
}

// Redraw.

void ZVPaintTool::_redrawPainting()
{
    std::lock_guard drawLock(m_drawLock);
    if (!m_surface)
        return;
    platform::Rect r = m_surface->lastStrokeRect();
    if (r.size.width == 0 || r.size.height == 0) {
        m_surface->_resetStrokeRect();
        return;
    }
    // A width of 4 gives an inset of -8, and a negative inset makes the rectangle larger.
    if (r.size.width < smallestRedraw)
        r = platform::insetRect(r, r.size.width - smallestRedraw, 0);
    if (r.size.height < smallestRedraw)
        r = platform::insetRect(r, 0, r.size.height - smallestRedraw);
    // zeroRect means nothing drawn yet, so it is replaced and not joined, which keeps the origin
    // out of the area. The union stays in surface coordinates and later decides what is committed.
    m_dirtyRectUnion = m_dirtyRectUnion == platform::zeroRect ? r : platform::unionRect(m_dirtyRectUnion, r);
    // Zoomed out, only the part of the reduced copy over the new dabs is redone.
    m_surface->pixelsHolder()->setImageBufferDirtyInRect(r);
    if (m_brushLayer)
        m_brushLayer->setDirty(true);
    // The next redraw then covers only dabs laid from here on; the draw lock keeps any from
    // landing between the reading and the reset.
    m_surface->_resetStrokeRect();
    if (!m_view)
        return;
    r = platform::offsetRect(r, m_surfaceRect.origin.x, m_surfaceRect.origin.y);
    // Surface rectangles become canvas ones by the offset, and then y is flipped: in a view 600
    // high, y = 100 with height 20 becomes 480.
    r.origin.y = m_view->baseSize().height - (r.origin.y + r.size.height);
    ZVViewWindowController* controller = m_view->windowController();
    if (const auto& imageChangedInRect = ZVToolsController::services().imageChangedInRect; controller && imageChangedInRect)
        imageChangedInRect(*controller, r);
    else
        m_view->markAsNeedsDisplayInImageRect(r);
}

// Unsmoothed, so the path passes through the remaining samples themselves. Drawing one cancels the
// pending done-check; with an empty queue the check survives for mouseUpAt() to run.
void ZVPaintTool::flushAndRedrawEvents()
{
    paintCurrentQueueWithSmooth(false);
    _redrawPainting();
}

// The press.

void ZVPaintTool::mouseDownAt(platform::Point point, quint32 modifiers, const ZVViewEvent& event, ZVView& view)
{
    std::shared_ptr<IMBitmapLayer> layer = ZVLayerEditor::bitmapLayerToEdit();
    m_canPaint = canPaintOnLayer(layer);
    ZVViewWindowController* controller = view.windowController();
    IMMagickWand* magickWand = controller ? controller->magickWand() : nullptr;
    if (!m_canPaint || !magickWand) {
        m_canPaint = false;
        return;
    }
    ZVPaintingBrush::Pointer brush = brushForStroke();
    if (!brush) {
        m_canPaint = false;
        return;
    }

    m_drawLayer = layer;
    m_view = &view;
    m_straightLineState = 0;
    m_mouseDownPressure = event.pressure;
    // Covers the canvas and the layer together, so a layer reaching past the canvas can be painted
    // there too. Everything drawn on the surface is relative to this rectangle's origin.
    m_surfaceRect = platform::unionRect({{0, 0}, view.baseSize()}, layer->layerRect());

    auto editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
    editor->setClippingMode(ZVLayerEditor::kClipToCanvasAndLayer);
    // The tool outlives every stroke: the targets hold it without owning it.
    const ZVLayerEditor::Object target(static_cast<void*>(this), [](void*) {});
    editor->setBlendingSelector(
        [this](const ZVLayerEditor::Pointer&, const ci::Image& original, const ci::Image& editorImage,
               const ci::Image&) { return blendDrawLayerOfEditor(original, editorImage); },
        target);
    editor->setSourceROISelector([this](const std::shared_ptr<IMBitmapLayer>& source,
                                        const platform::Rect& rect) { return roiForSourceLayer(source, rect); },
                                 target);
    setupLayerEditor(*editor);

    IMSelectionServices* selection = magickWand->selectionController();
    m_hasSelection = selection && selection->hasSelection();
    if (m_hasSelection) {
        m_surfaceRect = platform::unionRect(m_surfaceRect, selection->selectionRectInViewCoordinates());
        editor->setSelectionLayer(selection->selectionLayer());
    }
    // Comes after the selection's union, which would otherwise widen the surface beyond the layer
    // again.
    if (clipSurfaceRectToLayer()) {
        editor->setClippingMode(ZVLayerEditor::kClipToLayer);
        m_surfaceRect = platform::intersectionRect(m_surfaceRect, layer->layerRect());
    }
    // An empty rectangle, such as that of an empty layer, ends the press here, before the surface
    // is made or the editor is put on the layer.
    if (m_surfaceRect.size.width <= 0 || m_surfaceRect.size.height <= 0) {
        m_drawLayer.reset();
        m_view = nullptr;
        m_canPaint = false;
        return;
    }

    m_surface = cleanSurfaceForDrawingWithSize(m_surfaceRect.size);
    m_surface->setOpaqueMultiplier(opaqueMultiplier());
    m_surface->setIsPencilMode(isPencilMode());

    brush->setAngle(0);
    // Without a foreground colour the brush keeps its own.
    if (const ZVColor::Pointer foreground = ZVColorsController::sharedInstance().foregroundColor()) {
        const QColor working = foreground->nsColorWithColorSpace(magickWand->workingColorSpace());
        if (const ZVColor::Pointer color = ZVColor::colorWithNSColor(working))
            brush->setColor(*color);
    }
    m_brush = brush;
    m_cachedCursor = cursorForView(view);

    m_surface->setBrush(m_brush);
    layer->setLayerEditor(editor);
    m_editor = editor;
    m_brushLayer = IMBitmapLayer::initWithWandContainer(m_surface->pixelsHolder(), QStringLiteral("Brush Layer"));
    m_brushLayer->setLayerOrigin(m_surfaceRect.origin);
    m_brushLayer->setOpacity(opacity());
    editor->setLayer(m_brushLayer);
    m_surface->pixelsHolder()->turnOnCacheHintFlag(ZVLayerPixelsHolder::kCacheHintDoNotWidenArea);

    m_brush->newStroke();

    const platform::Point p = view.flippedPoint(view.unroundedBasePointFromPoint(point));
    const std::optional<std::type_index> pointClass = magickWand->paintToolPointClass();
    // Continuing needs the shift flag, a last stroke by this same tool class and a stored point
    // that no undo or redo has reset.
    const bool continuing = (modifiers & shiftFlag) && pointClass && *pointClass == std::type_index(typeid(*this))
                            && magickWand->isPaintPointValid();
    platform::Point start = continuing ? magickWand->paintToolPoint() : p;

    m_interval = now();
    m_dirtyRectUnion = platform::zeroRect;

    // From canvas to surface coordinates: with the surface's origin at (-20, 0), the point (5, 5)
    // becomes (25, 5). The states set below depend on this having been done.
    start = {start.x - m_surfaceRect.origin.x, start.y - m_surfaceRect.origin.y};
    m_brush->setStateOfID(3, 0.9999f);
    m_brush->setStateOfID(2, event.pressure);
    m_brush->setStateOfID(0, float(start.x));
    m_brush->setStateOfID(1, float(start.y));
    m_brush->setStateOfID(9, float(start.x));
    m_brush->setStateOfID(10, float(start.y));
    m_brush->setBaseValueOfID(38, 1.0f);

    // Must follow the states set above, because it overwrites them with those saved at the last
    // release. The loop stops at the shorter of the two lengths.
    if (continuing && magickWand->lastBrushStateValid()) {
        const int count = m_brush->engine().statesCount();
        const std::vector<float>& states = magickWand->lastBrushStateOfSize(count);
        for (int id = 0; id < count && id < int(states.size()); ++id)
            m_brush->setStateOfID(id, states[std::size_t(id)]);
    }

    const bool round = !m_brush->wantsAngleSupport();
    float spacing = 0;
    if (round) {
        // One dab: two calls half a pixel apart with the spacing at the size.
        spacing = m_brush->getBaseValueOfID(6);
        m_brush->setBaseValueOfID(6, float(m_brush->size().width));
        strokeTo(start, event.pressure, 0);
        start.x += 0.5;
    }
    strokeTo(start, event.pressure, 0);
    if (round) {
        // The spacing was changed for the first dab only, and the half pixel is taken back so that
        // the path starts at the true point.
        m_brush->setBaseValueOfID(6, spacing);
        start.x -= 0.5;
    }
    m_brush->setBaseValueOfID(38, 0.0f);

    // Joins the previous stroke's end to the new click with one straight stretch.
    if (continuing) {
        const platform::Point m{p.x - m_surfaceRect.origin.x, p.y - m_surfaceRect.origin.y};
        strokeTo(m, event.pressure, 0.1);
        start = m;
    }
    m_lastStrokePoint = start;
    m_strokeList[0] = m_strokeList[1] = m_strokeList[2] = start;

    {
        // Leftover samples are dropped and the queue opened in one locked step, before the stroke
        // thread can start reading.
        std::lock_guard queueLock(m_queueLock);
        m_eventsQueue.clear();
        m_queueOpen = true;
    }
    prepareForDrawing();
    // Every pointer event of the stroke counts.
    m_compressedEvents = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    // A canvas deleted with its window leaves no release to end the stroke.
    // A widget tells of its going while half destroyed, before the pointer
    // to it is cleared.
    m_viewGoneConnection = QObject::connect(&view, &QObject::destroyed, &m_mainThreadContext, [this] {
        // Cleared first, so that strokeView() and strokeModel() give null to whatever
        // abandonStroke() reaches.
        m_view = nullptr;
        abandonStroke();
    });
    if (m_runsStrokeThread)
        startStrokeThread();
    _redrawPainting();
    m_repaintTimer.start();
}

void ZVPaintTool::mouseDraggedTo(platform::Point, quint32, const ZVViewEvent& event, ZVView& view)
{
    if (!m_canPaint)
        return;
    addEventToQueue(sampleFromEvent(event, view));
    _redrawPainting();
}

void ZVPaintTool::mouseUpAt(platform::Point point, quint32, const ZVViewEvent&, ZVView& view)
{
    if (!m_canPaint)
        return;
    IMMagickWand* model = strokeModel();
    if (!model) {
        abandonStroke();
        return;
    }
    {
        std::lock_guard queueLock(m_queueLock);
        // Closing the queue first fixes the set of samples. The timer is then stopped and the
        // thread joined, so the flush and the commit below have the brush and surface to
        // themselves.
        m_queueOpen = false;
    }
    m_repaintTimer.stop();
    _stopStrokeThread();
    flushAndRedrawEvents();
    // A release within the done-check's delay still takes the path to the
    // last sample, as the done-check would have.
    processEventDoneCheck();
    {
        std::lock_guard timerLock(m_timerLock);
        m_doneCheckTimer.stop();
    }
    _redrawPainting();

    if (!m_surface->didDraw() && m_brush->wantsAngleSupport()) {
        // A click of a rotating tip is laid where the button came up.
        const platform::Point up = view.flippedPoint(view.unroundedBasePointFromPoint(point));
        const platform::Point m{up.x - m_surfaceRect.origin.x, up.y - m_surfaceRect.origin.y};
        strokeTo(m, m_mouseDownPressure, 0);
        strokeTo({m.x + 0.5, m.y}, m_mouseDownPressure, 0);
        // Replaces the union, since nothing had been drawn before this dab.
        m_dirtyRectUnion = m_surface->lastStrokeRect();
    }
    m_cachedCursor.reset();

    model->setPaintToolPointClass(std::type_index(typeid(*this)));
    const int count = m_brush->engine().statesCount();
    // A reference into the model: writing through it is what saves the states for a later
    // shift-click.
    std::vector<float>& states = model->lastBrushStateOfSize(count);
    for (int id = 0; id < count && id < int(states.size()); ++id)
        states[std::size_t(id)] = m_brush->getStateOfID(id);
    // Stored in canvas coordinates, because the next stroke's surface may have another origin.
    model->setPaintToolPoint(
        {m_lastStrokePoint.x + m_surfaceRect.origin.x, m_lastStrokePoint.y + m_surfaceRect.origin.y});

    // The clip is needed because small redraw areas were enlarged and may reach past the surface.
    // An empty result commits nothing and adds no undo step.
    const platform::Rect commitRect = platform::intersectionRect(
        platform::offsetRect(m_dirtyRectUnion, m_surfaceRect.origin.x, m_surfaceRect.origin.y), m_surfaceRect);
    prepareForMouseUp();
    if (!platform::isEmptyRect(commitRect)) {
        // The pixels and the end of continuation are one step.
        platform::UndoManager* manager = undoManagerOfView(m_view);
        if (manager) {
            manager->beginUndoGrouping();
            _undoResetPaintPointUndo(*manager, *model, false);
        }
        model->renderLayer(m_drawLayer, commitRect, undoString());
        if (manager) {
            manager->setActionName(undoString());
            manager->endUndoGrouping();
        }
    }
    // Only now may the editor leave the layer, since renderLayer() has to find it there.
    endStroke(true);
}

// Ends a stroke without flushing or committing it. It clears m_canPaint through endStroke(), so a
// second call, or a release that still arrives, does nothing.
void ZVPaintTool::abandonStroke()
{
    if (!m_canPaint)
        return;
    {
        std::lock_guard queueLock(m_queueLock);
        m_queueOpen = false;
    }
    m_repaintTimer.stop();
    _stopStrokeThread();
    {
        // Queued starts of the done-check find no sample and do nothing.
        std::lock_guard timerLock(m_timerLock);
        m_doneCheckSample.reset();
        ++m_doneCheckGeneration;
        m_doneCheckTimer.stop();
    }
    m_cachedCursor.reset();
    endStroke(false);
}

// Shared by the release and the abandoned stroke; only a committed one refreshes the thumbnail and
// reports the change. Both callers stop the stroke thread first, so no sample is being drawn while
// the objects go.
void ZVPaintTool::endStroke(bool committed)
{
    if (m_drawLayer)
        m_drawLayer->setLayerEditor(nullptr);
    cleanupAfterMouseUp();
    if (IMMagickWandLayersPalette* palette = committed ? IMMagickWandLayersPalette::shared() : nullptr) {
        const IMLayerList layers{m_drawLayer};
        palette->updateThumbnailOfLayersIfExists(&layers);
    }
    if (m_brush)
        m_brush->clearCache();
    {
        std::lock_guard drawLock(m_drawLock);
        m_brush.reset();
        m_surface.reset();
        m_brushLayer.reset();
        m_editor.reset();
    }
    {
        std::lock_guard queueLock(m_queueLock);
        m_eventsQueue.clear();
    }
    // Puts back the application-wide setting saved at the press.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, m_compressedEvents);
    // Has to run before m_view is cleared below, as the controller is reached through it.
    if (ZVViewWindowController* controller = committed && m_view ? m_view->windowController() : nullptr)
        controller->imageChanged(this);
    // Otherwise closing the canvas later would still call abandonStroke() for this finished
    // stroke, and each press would add one more connection.
    QObject::disconnect(m_viewGoneConnection);
    m_drawLayer.reset();
    m_view = nullptr;
    m_canPaint = false;
}
