/*
 * Turns pointer, key and application events into one gradient at a time on a bitmap layer. A click
 * or drag sets the start point, each later move recomputes the end point and hands a new filter
 * image to a holder layer on the layer's editor, and a commit renders that editor into the layer
 * while a cancel just removes it. The flag m_doGradient marks a gradient in progress and guards
 * nearly every step, and m_layer is held for the same span. The order matters when finishing: the
 * full-resolution render needs both still set, so they are cleared after it. Cycling the library,
 * type, blend mode or opacity feeds the same preview path.
 */
#include "paint/ZVGradientTool.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVMainMenu.h"
#include "app/ZVPalettesController.h"
#include "app/ZVShellServices.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPopUpButton.h"
#include "controls/UmbraSlider.h"
#include "controls/UmbraTextField.h"
#include "controls/ZVInfoLabelsController.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "model/IMCIImageHolderLayer.h"
#include "model/IMMagickWand.h"
#include "model/IMMagickWandServices.h"
#include "model/IMSelectionServices.h"
#include "model/ZVLayerEditor.h"
#include "model/ZVLayerUndoHolder.h"
#include "model/ZVSharedInfoManager.h"
#include "paint/ZVGradientContextWindow.h"
#include "paint/ZVGradientFilter.h"
#include "paint/_ZVGradientOverlayContentView.h"
#include "paint/ZVGradientThumbnails.h"
#include "paint/ZVGradientsController.h"
#include "paint/ZVGradientsView.h"
#include "platform/Log.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"
#include "render/ZVView.h"
#include "render/ZVZoomLevels.h"
#include "tools/ZVCursors.h"
#include "tools/ZVToolsController.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr int snappingStep = 45;
constexpr quint16 escapeKey = 53;
constexpr quint16 returnKey = 36;
// Indexed by gradient type: 0 linear, 1 radial, 2 angle. filterOfType relies on this order.
const char* const filterNames[3] = {"ZVGradientFilterLinear", "ZVGradientFilterRadius", "ZVGradientFilterSwept"};

// The main menu's items that leave a gradient in progress alone.
bool isExemptMenuTag(int tag) { return tag >= 7001 && tag <= 7004; }

double snappedToInteger(double value)
{
    const double nearest = std::round(value);
    return std::abs(value - nearest) < 0.0001 ? nearest : value;
}

// A cross whose centre is the hot spot (9, 14) beside a small black-to-white ramp.
void registerGradientCursorImage()
{
    // The static's initialiser runs on the first call only, so the image is registered once
    // however often a cursor is asked for.
    static const bool registered = [] {
        return UmbraImages::registerImage(QStringLiteral("GradientCursor"), {24, 24}, [](QPainter& p, const QSize&) {
            QLinearGradient ramp(13, 0, 23, 0);
            ramp.setColorAt(0, Qt::black);
            ramp.setColorAt(1, Qt::white);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(ramp);
            p.drawRect(QRectF(13.5, 2.5, 9, 7));
            // The wide white stroke is drawn first and the thin black one over it, which leaves a
            // white rim that keeps the cross visible on dark pixels.
            for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3.0}, {QColor(Qt::black), 1.0}}) {
                p.setPen(QPen(colour, width));
                p.drawLine(QPointF(9.5, 8), QPointF(9.5, 21));
                p.drawLine(QPointF(3, 14.5), QPointF(16, 14.5));
            }
        });
    }();
    (void)registered;
}

// Null when there is no view, when the view has no window controller, or when the controller's
// document is of another class. Callers test for it.
ZVDocument* documentOf(ZVView* view)
{
    ZVViewWindowController* controller = view ? view->windowController() : nullptr;
    return controller ? dynamic_cast<ZVDocument*>(controller->document()) : nullptr;
}

} // namespace

ZVGradientTool::ZVGradientTool()
{
    m_controls.popUp()->setAction([this](QWidget*) { blendingChanged(); });
    m_controls.setOpacityChangedAction([this] { opacityChanged(); });

    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(ObsoleteThumbnailKey);
    // A missing key is told apart from a stored false: the first run writes true, and later runs
    // keep whatever was stored.
    if (defaults.objectForKey(LiveKey).isNull()) {
        defaults.setBool(true, LiveKey);
        m_isLiveEnabled = true;
    } else {
        m_isLiveEnabled = defaults.boolForKey(LiveKey);
    }
    opacitySliderAction();
    observeNotifications();
}

ZVGradientTool::~ZVGradientTool()
{
    // The callbacks capture this, so each one has to be gone before the tool is. The same holds
    // for the focus connection below.
    for (platform::NotificationCenter::Token token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
    QObject::disconnect(m_focusConnection);
    // m_layer is held only while a gradient is in progress. Removing the editor takes the
    // unfinished preview off a layer that may outlive the tool.
    if (m_layer)
        m_layer->setLayerEditor(nullptr);
}

void ZVGradientTool::installInToolsController()
{
    ZVToolsController::setToolMaker(staticClassName, [](ZVToolsController&) { return std::make_unique<ZVGradientTool>(); });
}

ZVGradientTool* ZVGradientTool::selectedGradientTool()
{
    // Asking exists() first keeps this query from reaching for the shared controller when there is
    // none.
    if (!ZVToolsController::exists())
        return nullptr;
    ZVTool* tool = ZVToolsController::sharedInstance().selectedTool();
    return tool && tool->isKindOfClass(staticClassName) ? static_cast<ZVGradientTool*>(tool) : nullptr;
}

ZVGradientTool* ZVGradientTool::paletteGradientTool()
{
    if (!ZVToolsController::exists())
        return nullptr;
    return dynamic_cast<ZVGradientTool*>(ZVToolsController::sharedInstance().gradientTool());
}

void ZVGradientTool::observeNotifications()
{
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const auto observe = [&](const QString& name, std::function<void(const platform::Notification&)> callback) {
        // The tokens are kept because the destructor needs them to unregister the callbacks.
        m_observers.push_back(center.addObserver(name, nullptr, std::move(callback)));
    };
    // While the picker is open, pointer moves belong to it and the line stays still. Otherwise
    // this is what makes the line follow the pointer after a click without a drag.
    observe(ZVApplication::MouseMovedNotification, [this](const platform::Notification& note) {
        if (isMenuActive()) {
            ZVGradientContextWindow::shared()->pointerMoved();
            return;
        }
        if (!m_doGradient)
            return;
        // The notification's object is cast unchecked, so whoever posts it must pass an input
        // event or null. With null the last known Shift state stays in force.
        if (const auto* event = static_cast<const QInputEvent*>(note.object))
            m_isShift = event->modifiers() & Qt::ShiftModifier;
        updateLine();
        doGradientWithRender(false);
    });
    observe(ZVApplication::LeftMouseDownNotification, [this](const platform::Notification& note) {
        if (!m_doGradient || isMenuActive())
            return;
        const auto* event = static_cast<const QMouseEvent*>(note.object);
        const QWidget* target = nullptr;
        if (event)
            if (QWidget* at = QApplication::widgetAt(event->globalPosition().toPoint()))
                target = at->window();
        // A press in a document window is left alone here because mouseDownAt commits for it, and
        // one in the options window must not end the gradient being adjusted. A press over no
        // widget of the application leaves target null and commits.
        if (!isDocumentOrOptionsWindow(target))
            commitGradient();
    });
    observe(ZVApplicationDelegate::MainMenuValidationNotification, [this](const platform::Notification&) { commitGradient(); });
    observe(ZVMainMenu::MenuWillSendActionNotification, [this](const platform::Notification& note) {
        const auto* item = static_cast<const QAction*>(note.object);
        // Only a known item with an exempt tag is let through; a notification without an item
        // commits too.
        if (item && isExemptMenuTag(ZVMainMenu::tagOfItem(item)))
            return;
        commitGradient();
    });
    observe(ZVToolsController::toolChangedNotificationName, [this](const platform::Notification&) { cancelGradient(); });
    observe(ZVZoomLevels::viewDidZoomNotificationName, [this](const platform::Notification&) {
        // The line is hidden until its next update.
        if (!m_overlay)
            return;
        updateLine();
        m_overlayShown = false;
        if (m_view)
            m_view->setNeedsDisplay();
    });
    observe(ZVCenteringClipView::FullScreenScrolledNotification, [this](const platform::Notification&) {
        if (!m_doGradient)
            return;
        updateLine();
        doGradientWithRender(false);
    });
    // The cast fails for an application without a GUI, and then there is no focus signal to
    // follow. The connection has no receiver object that could end it, so the destructor
    // disconnects it by its handle.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_focusConnection = QObject::connect(application, &QGuiApplication::focusWindowChanged, [this](QWindow*) {
            if (ZVGradientContextWindow* picker = ZVGradientContextWindow::shared())
                picker->removeContext();
            cancelGradient();
        });
}

bool ZVGradientTool::isDocumentOrOptionsWindow(const QWidget* window)
{
    return window
           && (qobject_cast<const ZVDocumentWindow*>(window)
               || window->objectName() == ZVPalettesController::ToolOptionsPalette);
}

// Events.

platform::Point ZVGradientTool::getCurrentPoint() const
{
    // The focused canvas wins over the one the gradient began in; m_view is the fallback when
    // focus is elsewhere, for example in an options field.
    ZVView* view = qobject_cast<ZVView*>(QApplication::focusWidget());
    if (!view)
        view = m_view;
    if (!view)
        return {0, 0};
    const platform::Point local = view->viewPointFromWidgetPoint(view->mapFromGlobal(QCursor::pos().toPointF()));
    const platform::Point base = view->basePointFromPoint(local);
    const double zoom = view->zoom();
    // The base point is scaled back by the zoom, so results are in view units: base (30, 40) at
    // zoom 0.5 gives (15, 20). gradientImage undoes this by dividing by the same zoom.
    return {base.x * zoom, base.y * zoom};
}

void ZVGradientTool::mouseDownAt(platform::Point, quint32 modifiers, const ZVViewEvent&, ZVView& view)
{
    // A Control press leaves an open picker as it is. Any other press closes it and then carries
    // on below, so the same press can also commit or start a gradient.
    if (isMenuActive()) {
        if (modifiers & ZVModifiers::control)
            return;
        ZVGradientContextWindow::shared()->removeContext();
    }
    // The press that ends a click-and-move gradient is used up by the commit and does not begin a
    // new one.
    if (m_doGradient) {
        commitGradient();
        return;
    }
    if (modifiers & ZVModifiers::control)
        return;
    m_view = &view;
    // Both ends begin at the same point, so the line has zero length until the pointer moves.
    m_startPoint = m_currentPoint = getCurrentPoint();
    m_startPointConverted = view.basePointFromPoint(m_startPoint);
    initializeGradient();
    // Without a gradient there is no line to show.
    if (m_doGradient)
        initializeLine();
}

void ZVGradientTool::mouseDraggedTo(platform::Point, quint32 modifiers, const ZVViewEvent& event, ZVView&)
{
    if (!m_doGradient)
        return;
    m_isShift = modifiers & ZVModifiers::shift;
    m_isDragged = true;
    // The event is borrowed for this call only, to let showLabel place the label at its screen
    // position. It is cleared afterwards because the pointer would dangle once the caller's event
    // is gone.
    m_eventToUse = &event;
    updateLine();
    doGradientWithRender(false);
    m_eventToUse = nullptr;
}

void ZVGradientTool::mouseUpAt(platform::Point, quint32, const ZVViewEvent&, ZVView&)
{
    // After a drag the release is the commit. m_isDragged stays set until the next
    // initializeGradient, which does no harm to a later release because commitGradient returns
    // when nothing is in progress.
    if (m_isDragged) {
        commitGradient();
        finishLine();
        if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
            labels->hideLabelAfterDelay(0, true);
        return;
    }
    // Without a drag the line follows the pointer until the next click.
    if (m_doGradient && m_newGradient) {
        commitGradient();
        finishLine();
    }
}

void ZVGradientTool::keyDownAtPoint(platform::Point, quint32, const ZVViewEvent& event, ZVView&)
{
    if (event.keyCode == escapeKey)
        cancelGradient();
    else if (event.keyCode == returnKey)
        commitGradient();
}

// Only the state is stored; the line takes it up at its next updateLine.
void ZVGradientTool::modifierChanged(const ZVViewEvent& event) { m_isShift = event.modifierFlags & ZVModifiers::shift; }

QCursor ZVGradientTool::cursor()
{
    // The cursor is built on first request and kept. Its image must be registered before it is
    // looked up by name.
    if (!m_hasCursor) {
        registerGradientCursorImage();
        m_cursor = ZVCursorExtensions::cursorWithImage(QStringLiteral("GradientCursor"), QPoint(9, 14));
        m_hasCursor = true;
    }
    return m_cursor;
}

void ZVGradientTool::performDoubleClickAction()
{
    ZVGradientsController::sharedInstance().showWindow();
}

QString ZVGradientTool::undoString() const { return ZVLocalizedString("Gradient"); }

// Placing the line.

platform::Point ZVGradientTool::snappedEndPoint(platform::Point start, platform::Point current)
{
    const double dx = current.x - start.x;
    const double dy = current.y - start.y;
    // The angle of a zero-length line is undefined; its end stays at the start.
    if (dx == 0 && dy == 0)
        return start;
    // theta is measured so that the direction is (-sin, cos). The arctangent covers half a turn,
    // and the test below adds the other half for ends at or above the start. A horizontal line
    // divides by zero, which gives infinity and an arctangent of 90 degrees either way.
    double theta = 180.0 - (180.0 / M_PI) * std::atan(dx / dy);
    if (current.y >= start.y)
        theta += 180.0;
    // Adding half a step and dropping the remainder rounds to the nearest multiple of 45. For dx
    // 10 and dy 1, theta is about 275.7, q is 298 and snapped is 270, so the end lands about 10.05
    // to the right at the start's height.
    const int q = int(std::round(theta + 22.5));
    int snapped = q - q % snappingStep;
    // theta can reach 450, for a line pointing straight left, which folds to 90.
    snapped %= 360;
    const double radians = snapped * M_PI / 180.0;
    // Exact zeros and ones matter because gradientImage truncates coordinates to whole numbers: an
    // error of 1e-13 below 100 would become 99.
    const double s = snappedToInteger(std::sin(radians));
    const double c = snappedToInteger(std::cos(radians));
    const double length = std::sqrt(dx * dx + dy * dy);
    return {start.x - s * length, start.y + c * length};
}

double ZVGradientTool::degreeForPoint(platform::Point vector)
{
    // The arguments are x first, then y, which measures clockwise from up: (1, 0) gives 90, and
    // (-1, 0) gives -90, turned into 270. A zero vector gives 0.
    double degrees = std::atan2(vector.x, vector.y) * 180.0 / M_PI;
    if (degrees < 0)
        degrees += 360.0;
    return degrees;
}

void ZVGradientTool::updateLine()
{
    m_currentPoint = getCurrentPoint();
    // A start whose base coordinate is 0 is held at exactly 0 on that axis each time the line is
    // updated.
    if (m_startPointConverted.x == 0)
        m_startPoint.x = 0;
    if (m_startPointConverted.y == 0)
        m_startPoint.y = 0;
    // Snapping comes before the label and the overlay, since both are to show the line that will
    // be drawn. The filters are told of it separately.
    if (m_isShift)
        m_currentPoint = snappedEndPoint(m_startPoint, m_currentPoint);
    showLabel();
    // Filters are made on demand, so a slot may still be empty.
    for (const auto& filter : m_filters)
        if (filter)
            filter->setstickToAngleWithYep(m_isShift);
    updateOverlay();
}

void ZVGradientTool::showLabel()
{
    if (!m_view)
        return;
    // The radius is measured between base points, so it counts image pixels whatever the zoom: a
    // base offset of (3, 4) shows 5 px. The angle needs no conversion, because zoom scales both
    // axes alike.
    if (m_gradientType == TinctGradient::RadialType) {
        const platform::Point a = m_view->basePointFromPoint(m_startPoint);
        const platform::Point b = m_view->basePointFromPoint(m_currentPoint);
        const float dx = float(b.x - a.x);
        const float dy = float(b.y - a.y);
        m_lastLabelText = QStringLiteral("%1: %2 px")
                              .arg(ZVLocalizedString("Radius"))
                              .arg(int(std::lround(std::sqrt(dx * dx + dy * dy))));
    } else {
        const double degrees =
            degreeForPoint({m_currentPoint.x - m_startPoint.x, m_currentPoint.y - m_startPoint.y});
        m_lastLabelText = QStringLiteral("%1: %2%3")
                              .arg(ZVLocalizedString("Angle"))
                              .arg(int(std::lround(degrees)))
                              .arg(QChar(0x00B0));
    }
    QPointF anchor;
    // During a drag the event supplies the position. For other updates the cursor is read and
    // converted through the active window, or the last top-level window if none is active, or used
    // as it is without windows.
    if (m_eventToUse) {
        anchor = m_eventToUse->screenLocation;
    } else {
        const QWidget* window = QApplication::activeWindow();
        if (!window && !QApplication::topLevelWidgets().isEmpty())
            window = QApplication::topLevelWidgets().constLast();
        anchor = window ? ZVInfoLabelsController::screenPointFromPoint(window->mapFromGlobal(QCursor::pos().toPointF()),
                                                                        window)
                        : QCursor::pos().toPointF();
    }
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstance())
        labels->showLabelAtScreenPoint(anchor, m_lastLabelText, QPointF(20, 20), false, 0, false);
}

// Starting, committing and cancelling.

void ZVGradientTool::initializeGradient()
{
    // Set before the checks so that they, and refreshGradient at the end, can turn it off again.
    // The caller must test it afterwards.
    m_doGradient = true;
    m_isDragged = false;
    m_newGradient = false;
    m_layer = ZVLayerEditor::bitmapLayerToEdit();
    ZVDocument* document = documentOf(m_view);
    if (!m_layer || !document || !m_view) {
        QApplication::beep();
        m_doGradient = false;
        m_layer.reset();
        return;
    }
    // The undo state is taken before any editor is attached, so it holds the layer without a
    // preview. The edited layer stands in when no layer is selected for property changes.
    IMBaseLayer::Pointer propertiesLayer = ZVShellService<ZVShellLayers>::shared().selectedLayerForPropertiesChanging();
    if (!propertiesLayer)
        propertiesLayer = m_layer;
    auto holder = ZVLayerUndoHolder::undoHolderWithSavedStateOfLayer(propertiesLayer);
    holder->setActionName(undoString());
    document->registerDefaultUndoActionWithHolder(std::move(holder), undoString());

    const platform::Size canvas = m_view->baseSize();
    const platform::Rect whole{0, 0, canvas.width, canvas.height};
    IMSelectionServices* selection = document->magickWand().selectionController();
    // A selection is clipped to the canvas, while without one the area also takes in layer parts
    // outside it: a layer at (-50, 0) of 200 x 200 on an 800 x 600 canvas gives (-50, 0, 850,
    // 600).
    if (selection && selection->hasSelection())
        m_drawArea = platform::intersectionRect(selection->selectionRectInViewCoordinates(), whole);
    else
        m_drawArea = platform::unionRect(m_layer->layerRect(), whole);
    refreshGradient();
}

void ZVGradientTool::refreshGradient()
{
    m_opacity = float(m_controls.slider()->doubleValue() / 100.0);
    // New stops change the image everywhere.
    m_lastPreview.reset();
    TinctGradient::Pointer selected = ZVGradientsController::librarySelectedGradient();
    // The tool works on a copy so that it has its own gradient object apart from the library's.
    // With nothing selected, the type falls back to 0 and the stops are empty.
    m_gradient = selected ? selected->copy() : nullptr;
    m_gradientType = m_gradient ? m_gradient->gradientType() : 0;
    m_colorStops = m_gradient ? m_gradient->colorStops() : std::vector<TinctColorStop::Pointer>{};
    // Each of the three filters gets the stops, so whichever type is drawn next already has the
    // current colours.
    for (int type = 0; type < 3; ++type)
        filterOfType(type).setGradientStopsWithStopArray(m_colorStops);
    const IMBaseLayer::Pointer propertiesLayer =
        ZVShellService<ZVShellLayers>::shared().selectedLayerForPropertiesChanging();
    // A text layer has no gradient drawn into it: the flag goes off here, and both initializeLine
    // in mouseDownAt and later previews are skipped.
    if (propertiesLayer && propertiesLayer->isTextLayer()) {
        m_doGradient = false;
        QApplication::beep();
    }
}

ZVGradientFilter& ZVGradientTool::filterOfType(int type)
{
    // Any type but 1 and 2 uses the linear filter, as in the thumbnails.
    const int index = type == 1 || type == 2 ? type : 0;
    if (!m_filters[index]) {
        m_filters[index] = std::static_pointer_cast<ZVGradientFilter>(
            ci::Filter::filterWithName(QString::fromLatin1(filterNames[index])));
        // The cast above is unchecked, so the names must be registered as gradient filters before
        // the first call. initFilter runs once per filter; later calls return the same object with
        // the settings it was left with.
        ZV_ASSERT(m_filters[index], "the gradient filters are registered");
        m_filters[index]->initFilter();
    }
    return *m_filters[index];
}

ci::Image ZVGradientTool::imageFromParamatersWithSize(platform::Size, float zoom)
{
    // The keyboard is read at this moment rather than from an event, so holding Alt turns
    // dithering off for previews and for the final render alike.
    const bool dither = !(QApplication::queryKeyboardModifiers() & Qt::AltModifier);
    return gradientImage(filterOfType(m_gradientType), m_startPoint, m_currentPoint, m_drawArea,
                         m_view ? m_view->baseSize().height : 0, m_view ? m_view->zoom() : 1.0, zoom, dither);
}

ci::Image ZVGradientTool::gradientImage(ZVGradientFilter& filter, platform::Point start, platform::Point end,
                                        const platform::Rect& area, double canvasHeight, double viewZoom,
                                        float zoom, bool dither)
{
    // Zooms above 1 gain no detail and count as full size. At 0.25 the gradient is computed at a
    // quarter of the size and s becomes 4.
    const float z = std::min(zoom, 1.0f);
    const bool fullResolution = std::abs(z - 1.0f) < 0.0001f;
    double s = 1;
    if (fullResolution) {
        // Full size works in image pixels, so view points are divided by the view's zoom: (100,
        // 50) at 0.5 becomes (200, 100). At reduced size the view points already match the small
        // image.
        start = {start.x / viewZoom, start.y / viewZoom};
        end = {end.x / viewZoom, end.y / viewZoom};
    } else {
        s = 1.0 / z;
    }
    filter.setStartFromX(int(start.x), int(start.y));
    filter.setEndFromX(int(end.x), int(end.y));
    filter.setDither(dither ? 1 : 0);

    // The crop has one pixel to spare on each side and flips y: on a canvas 600 high, an area at y
    // 100 with height 200 begins at 300 before scaling and margin.
    const ci::Rect crop(area.origin.x / s - 1, (canvasHeight - (area.origin.y + area.size.height)) / s - 1,
                        area.size.width / s + 2, area.size.height / s + 2);
    ci::Image image = filter.outputImage().imageByCroppingToRect(crop);
    image = image.imageByApplyingTransform(ci::AffineTransform::scale(s, s));
    // This moves the image by one reduced pixel. An 800 x 600 area at the origin with zoom 0.25 is
    // cropped to (-1, -1, 202, 152), scaled to (-4, -4, 808, 608) and ends at (0, 0, 808, 608).
    if (!fullResolution)
        image = image.imageByApplyingTransform(ci::AffineTransform::translation(s, s));
    return image;
}

std::optional<ci::Rect> ZVGradientTool::previewVariedArea(const ZVGradientFilter& filter, float zoom)
{
    const std::optional<ci::Rect> varied = filter.variedArea();
    const float z = std::min(zoom, 1.0f);
    if (!varied || ci::isNullRect(*varied) || std::abs(z - 1.0f) < 0.0001f)
        return varied;
    // Placed as gradientImage places the reduced image (scaled by s, moved
    // by s), and grown by two reduced pixels: the enlargement blends each
    // pixel with its neighbours.
    const double s = 1.0 / z;
    // At zoom 0.5 an area (10, 10, 20, 20) is placed by gradientImage at 22 to 62 on each axis;
    // this gives 18 to 66, two reduced pixels more on either side.
    return platform::integralRect(ci::Rect((varied->origin.x - 1) * s, (varied->origin.y - 1) * s,
                                           (varied->size.width + 4) * s, (varied->size.height + 4) * s));
}

void ZVGradientTool::doGradientWithRender(bool render)
{
    // With live drawing off, previews stop here, but a commit still passes and then builds the
    // editor itself further down.
    if (!m_doGradient || !m_layer || (!render && !m_isLiveEnabled))
        return;
    m_newGradient = true;
    const float zoom = render ? 1.0f : (m_view ? m_view->zoom() : 1.0f);
    const ci::Image image = imageFromParamatersWithSize(m_drawArea.size, zoom);
    const ZVGradientFilter& filter = filterOfType(m_gradientType);
    // Read after the image is made, because making it sets the line and dithering on the filter
    // that these values describe.
    const PreviewSource source{&filter, filter.ditherState() != 0, m_drawArea, previewVariedArea(filter, zoom)};

    ZVLayerEditor::Pointer editor = m_layer->layerEditor();
    // The first image builds the holder and editor with opacity, blend mode and selection. Later
    // images only replace the holder's picture, so changes to opacity and blend mode must be put
    // on the holder by the code that makes them.
    if (!editor) {
        auto holder = IMCIImageHolderLayer::create();
        holder->setLayerOrigin({0, 0});
        holder->setOpacity(int(m_opacity * 100));
        holder->setCompositeOperator(m_controls.selectedBlendTag());
        holder->setCIImage(image);
        editor = ZVLayerEditor::layerEditorWithFilter(nullptr, 0);
        editor->setClippingMode(ZVLayerEditor::kClipToCanvasAndLayer);
        editor->setLayer(holder);
        ZVDocument* document = documentOf(m_view);
        IMSelectionServices* selection = document ? document->magickWand().selectionController() : nullptr;
        if (selection && selection->hasSelection())
            editor->setSelectionLayer(selection->selectionLayer());
        m_layer->setLayerEditor(editor);
    } else if (auto holder = std::dynamic_pointer_cast<IMCIImageHolderLayer>(editor->layer())) {
        const std::optional<PreviewSource>& last = m_lastPreview;
        // When these match, the two images can differ only inside either one's varied area, so the
        // union of both is passed as the changed part. The old area is needed to clear what the
        // previous line left there.
        if (last && last->filter == source.filter && last->dither == source.dither
            && last->drawArea == source.drawArea && last->variedArea && source.variedArea)
            holder->setCIImage(image, ci::uniteRects(*last->variedArea, *source.variedArea));
        else
            holder->setCIImage(image);
    }
    // Stored only after the comparison above, which needs the previous image's values.
    m_lastPreview = source;

    // The layer is rendered while the editor is still attached, since the editor carries the
    // gradient. Removing it afterwards leaves the layer without the preview.
    if (render) {
        if (ZVDocument* document = documentOf(m_view))
            document->magickWand().renderLayer(m_layer, m_drawArea, undoString());
        m_layer->setLayerEditor(nullptr);
        if (IMMagickWandLayersPalette* palette = IMMagickWandLayersPalette::shared()) {
            const IMLayerList layers{m_layer};
            palette->updateThumbnailOfLayersIfExists(&layers);
        }
    }
    redrawDrawArea();
}

void ZVGradientTool::redrawDrawArea()
{
    if (!m_view)
        return;
    // Callers must still hold m_layer here, so it is released only after this call.
    m_layer->setDirty(true);
    // The window controller redraws image rectangles with y up.
    const double height = m_view->baseSize().height;
    redrawViewInBaseRect({m_drawArea.origin.x, height - m_drawArea.origin.y - m_drawArea.size.height,
                          m_drawArea.size.width, m_drawArea.size.height});
    m_view->setNeedsDisplay();
}

void ZVGradientTool::commitGradient()
{
    if (!m_doGradient)
        return;
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, false);
    finishLine();
    // Runs with m_doGradient and m_layer still set, as it returns at once without them. The line
    // is taken away first.
    doGradientWithRender(true);
    m_doGradient = false;
    m_layer.reset();
}

void ZVGradientTool::cancelGradient()
{
    if (!m_doGradient)
        return;
    if (ZVInfoLabelsController* labels = ZVInfoLabelsController::sharedInstanceIfExists())
        labels->hideLabelAfterDelay(0, true);
    // Cleared before the layer is touched, so a nested call to cancel or commit returns at its
    // first test.
    m_doGradient = false;
    if (m_layer) {
        // The preview sits on the editor, so dropping it is enough to take the gradient off again.
        // The redraw needs the layer and therefore comes before the reset.
        m_layer->setLayerEditor(nullptr);
        redrawDrawArea();
    }
    m_layer.reset();
    finishLine();
}

void ZVGradientTool::updateGradient()
{
    if (m_doGradient)
        doGradientWithRender(false);
}

// Options and cycling.

QWidget* ZVGradientTool::makeOptionsView()
{ return m_controls.newOptionsPage(*this); }

void ZVGradientTool::opacitySliderAction() { m_controls.opacitySliderAction(m_controls.slider()); }

void ZVGradientTool::opacityChanged()
{
    // Stored even with no gradient in progress; refreshGradient reads the slider again when one
    // starts.
    m_opacity = float(m_controls.slider()->doubleValue() / 100.0);
    // The holder takes the new opacity on the next preview.
    if (m_layer)
        if (ZVLayerEditor::Pointer editor = m_layer->layerEditor())
            if (editor->layer())
                editor->layer()->setOpacity(int(m_opacity * 100));
    updateGradient();
}

void ZVGradientTool::stepBlendingMode(int step)
{
    m_controls.selectBlendingModeFrom(step);
    // doGradientWithRender sets the blend mode only on a holder it creates, so one that already
    // exists gets the new mode here.
    if (m_layer)
        if (ZVLayerEditor::Pointer editor = m_layer->layerEditor(); editor && editor->layer())
            editor->layer()->setCompositeOperator(m_controls.selectedBlendTag());
    updateGradient();
}

void ZVGradientTool::stepGradientType(int step)
{
    ZVGradientsController& library = ZVGradientsController::sharedInstance();
    const TinctGradient::Pointer gradient = library.gradientAtIndex(library.selectedIndex());
    if (!gradient)
        return;
    // Adding 3 keeps the sum from going negative: from type 0 a step of -1 gives 2. The library's
    // own gradient is changed, not the tool's copy, so its thumbnail and the views showing it are
    // renewed below.
    gradient->setGradientType((gradient->gradientType() + step + 3) % 3);
    generateThumbnailForGradient(*gradient);
    updateToolsPaletteGradientsThumbnail();
    if (ZVGradientsView* view = library.gradientsView())
        view->update();
    if (m_doGradient) {
        // The copy is taken again so that it carries the new type, and the preview is then drawn
        // with that type's filter.
        refreshGradient();
        updateGradient();
    }
    animateGradients();
}

void ZVGradientTool::stepGradient(int step)
{
    ZVGradientsController& library = ZVGradientsController::sharedInstance();
    const int count = int(library.gradients().size());
    if (count == 0)
        return;
    // Steps past either end wrap round: with 5 gradients, 4 + 1 goes to 0 and 0 - 1 goes to 4. An
    // empty library has already returned.
    int index = library.selectedIndex() + step;
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    // The selection has to change first, because refreshGradient and the palette icon take their
    // gradient from the library's selected one.
    library.setSelectedGradientAtIndex(index);
    if (ZVGradientsView* view = library.gradientsView())
        view->update();
    if (m_doGradient) {
        refreshGradient();
        updateGradient();
    }
    updateToolsPaletteGradientsThumbnail();
    animateGradients();
}

void ZVGradientTool::loadSettingsFromPreferences() { m_controls.loadSettings(*this); }

void ZVGradientTool::saveSettingsToPreferences() { m_controls.saveSettings(*this); }
