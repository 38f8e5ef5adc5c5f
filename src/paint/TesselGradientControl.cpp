/*
 * Lays out, paints and edits the stops of one gradient. m_stops lists the stops in an order of its
 * own, and box i from allSwatchBoxes belongs to m_stops[i]; hit tests, painting and partial
 * redraws rely on that pairing. The boxes are cached, so code that moves, adds or removes a stop
 * must call invalidate before they are next read. Edits change the gradient and then report
 * through syncGradientToControlSettings. Colours pass both ways between the selected stop and the
 * shared panel, and m_updatingPanel keeps the control's own writes from coming back as edits.
 */
#include "paint/TesselGradientControl.h"

#include "controls/ZVFloatingInfoWindow.h"
#include "controls/ZVPlatformMatrix.h"
#include "controls/ZVPopUpColorPicker.h"
#include "paint/ZVColorsController.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

TesselGradientControl::TesselGradientControl(QWidget* parent)
    : TesselGradientWell(parent), m_infoWindow(new ZVFloatingInfoWindow(QStringLiteral("0.0%")))
{
    setAcceptDrops(true);
    setGradient(TinctGradient::defaultGradient());
    // Another control claiming the panel ends this one's hold on it.
    connect(&ZVColorsController::sharedInstance(), &ZVColorsController::panelActivationViewChanged, this,
            &TesselGradientControl::panelActivationViewChanged);
    // The panel can be null, so its use is guarded. Asking for it here also connects this control
    // to its colour changes.
    if (QColorDialog* panel = colorPanel())
        panel->setOption(QColorDialog::ShowAlphaChannel, true);
}

TesselGradientControl::~TesselGradientControl()
{
    // The window is a raw pointer owned by this control. The menu and picker are QPointers, which
    // turn null when their object dies elsewhere, so these deletes cannot free them twice.
    delete m_infoWindow;
    delete m_openMenu;
    delete m_picker;
}

void TesselGradientControl::setGradient(const TinctGradient::Pointer& gradient)
{
    TesselGradientWell::setGradient(gradient);
    // Deselecting repaints the old stop's box, which is looked up in m_stops, so it has to come
    // before the list is replaced.
    setSelectedStop(nullptr);
    m_dragStop = nullptr;
    m_deletionCandidate = nullptr;
    // Without a gradient the list is empty, which leaves nothing to draw or hit.
    m_stops = gradient ? gradient->colorStops() : TinctGradient::Stops{};
    invalidate();
    update();
}

void TesselGradientControl::resizeEvent(QResizeEvent* event)
{
    TesselGradientWell::resizeEvent(event);
    // Box positions and heights derive from the widget's size.
    invalidate();
}

// Geometry.

QRectF TesselGradientControl::interior() const
{
    // A control 322 × 30 has its interior at x 11 to 311 and y 2 to 28. The side margins leave
    // room for the half box that sticks out at positions 0 and 1.
    return QRectF(rect()).adjusted(11, 2, -11, -2);
}

QRectF TesselGradientControl::bar() const
{
    // With a width of 322 the bar runs from x 3 to 319, while the box at position 0 covers 2.5 to
    // 19.5, so the end boxes sit almost flush with the bar.
    return interior().adjusted(-8, 0, 8, 0);
}

QRectF TesselGradientControl::safeZone() const
{
    // A dragged stop may stray this far outside the widget before a release deletes it; at 322 ×
    // 30 that is x −32 to 354 and y −7 to 37.
    return QRectF(rect()).adjusted(-32, -7, 32, 7);
}

float TesselGradientControl::relativeXWithPoint(QPointF point) const
{
    const QRectF inner = interior();
    // A control of 22 pixels or less has no interior width to divide by.
    if (inner.width() <= 0)
        return 0;
    // Points in the side margins clamp to the ends. At width 322, x 161 gives (161 − 11) / 300 =
    // 0.5.
    return float(std::clamp((point.x() - inner.x()) / inner.width(), 0.0, 1.0));
}

QRectF TesselGradientControl::swatchBoxAtPosition(float position) const
{
    const QRectF inner = interior();
    // At width 322, position 0.5 gives x = 11 + 150 − 8.5 = 152.5, so the box is centred on its
    // stop. Positions above 1 are drawn at 1.
    return {inner.x() + std::min(double(position), 1.0) * inner.width() - 8.5, inner.y(), 17, inner.height()};
}

// Boxes that overlap share the height in strips, the earliest listed on top.
// A group follows the chain of neighbours from each box; later groups see the
// boxes as earlier ones left them.
const std::vector<QRectF>& TesselGradientControl::allSwatchBoxes()
{
    if (m_swatchBoxes)
        return *m_swatchBoxes;
    std::vector<QRectF> boxes;
    boxes.reserve(m_stops.size());
    for (const TinctColorStop::Pointer& stop : m_stops)
        boxes.push_back(swatchBoxAtPosition(stop->position()));
    // Top and height do not depend on the position, so one box supplies them for all strips.
    const QRectF first = swatchBoxAtPosition(0);
    const double y0 = first.y();
    const double h0 = first.height();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::vector<std::size_t> group{i};
        QRectF reach = boxes[i];
        for (std::size_t j = 0; j < boxes.size(); ++j) {
            if (j != i && boxes[j].intersects(reach)) {
                group.push_back(j);
                // The reach becomes the box just joined, not the union, and the list is walked
                // once in order. A box is therefore compared with the last one that joined the
                // group.
                reach = boxes[j];
            }
        }
        if (group.size() < 2)
            continue;
        // The starting box is first in the group whatever its index; sorting gives the strips back
        // their list order.
        std::sort(group.begin(), group.end());
        // In a control 30 high, stops at 0.50 and 0.52 with width 322 have boxes at x 152.5 and
        // 158.5. They overlap, so each gets 26 / 2 = 13: the first y 2 to 15, the second y 15 to
        // 28. Boxes that only touch do not intersect, so the second pass leaves them alone.
        const double strip = h0 / double(group.size());
        for (std::size_t m = 0; m < group.size(); ++m) {
            QRectF& box = boxes[group[m]];
            // setY moves the top edge and keeps the bottom, which changes the height, so the
            // height must be set after it.
            box.setY(y0 + double(m) * strip);
            box.setHeight(strip);
        }
    }
    m_swatchBoxes = std::move(boxes);
    return *m_swatchBoxes;
}

QRectF TesselGradientControl::swatchRectForStop(const TinctColorStop* stop)
{
    const auto found = std::find_if(m_stops.begin(), m_stops.end(),
                                    [stop](const TinctColorStop::Pointer& listed) { return listed.get() == stop; });
    // A null or unlisted stop gives the zero rectangle, which redrawStop takes as nothing to
    // repaint.
    if (!stop || found == m_stops.end())
        return {};
    return allSwatchBoxes()[std::size_t(found - m_stops.begin())];
}

TinctColorStop::Pointer TesselGradientControl::stopAtPoint(QPointF point)
{
    const std::vector<QRectF>& boxes = allSwatchBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // QRectF counts its edges as inside, so on the line shared by two strips the stop listed
        // first wins.
        if (boxes[i].contains(point))
            return m_stops[i];
    }
    return nullptr;
}

// Editing.

TinctColorStop::Pointer TesselGradientControl::addColorStop(const ZVColor::Pointer& color, QPointF point)
{
    TinctColorStop::Pointer stop = stopAtPoint(point);
    if (stop) {
        // Without a colour, a hit returns the existing stop unchanged, so callers may get back a
        // stop that is not new.
        if (color)
            stop->setColor(color);
    } else if (gradient()) {
        const float position = relativeXWithPoint(point);
        // The default colour is read before the stop is added, so it is the ramp's own colour at
        // that place.
        stop = gradient()->addColor(color ? color : gradient()->colorAtValue(position), position);
        // The new stop goes to the end of the list whatever its position, and so takes the lowest
        // strip when it overlaps others.
        m_stops.push_back(stop);
        invalidate();
        update();
    }
    syncGradientToControlSettings();
    return stop;
}

void TesselGradientControl::setSelectedStop(const TinctColorStop::Pointer& stop)
{
    // Choosing the selected stop again does nothing, not even to the panel. A caller that wants
    // the panel set again must clear the selection first, as mouseReleaseEvent does.
    if (stop == m_selectedStop)
        return;
    redrawStop(m_selectedStop);
    m_selectedStop = stop;
    if (!stop)
        return;
    if (QColorDialog* panel = colorPanel())
        panel->setOption(QColorDialog::ShowAlphaChannel, true);
    // The panel takes the stop's colour with its change handler muted, so selecting a stop is not
    // taken as an edit.
    setPanelColor(stop->color());
    redrawStop(stop);
}

void TesselGradientControl::setColorOfSelectedStop(const ZVColor::Pointer& color)
{
    if (!m_selectedStop || !color)
        return;
    // Only the colour changes, so the cached boxes stay valid.
    m_selectedStop->setColor(color);
    syncGradientToControlSettings();
    update();
}

void TesselGradientControl::changeColor(QObject* sender)
{
    QColorDialog* panel = colorPanel();
    QColor chosen;
    // The null check matters because the panel may be null too, and two nulls would compare equal.
    if (sender && sender == panel)
        chosen = panel->currentColor();
    else if (sender && sender == m_picker.data())
        chosen = m_picker->color();
    // An unknown sender leaves the colour invalid and ends here.
    if (!chosen.isValid())
        return;
    const ZVColor::Pointer color = ZVColor::colorWithNSColor(chosen);
    setColorOfSelectedStop(color);
    // A picker's colour is copied to the panel so that both agree; the panel's own change is not
    // written back to it.
    if (sender != panel)
        setPanelColor(color);
}

void TesselGradientControl::updateInfoWithPosition(float position)
{
    if (!m_showsInfo)
        return;
    m_infoWindow->setDoubleValue(std::min(double(position), 1.0));
    // Uses the full box, not the stop's strip, so the window keeps one height while boxes split
    // and merge during a drag.
    m_infoWindow->moveNextToScreenPoint(mapToGlobal(swatchBoxAtPosition(position).topLeft()).toPoint());
}

QColorDialog* TesselGradientControl::colorPanel()
{
    QColorDialog* panel = ZVColorsController::sharedInstance().colorPanel();
    // The panel is remade with the palettes manager; observe each one once.
    if (panel && panel != m_observedPanel) {
        // As a QPointer this turns null when the panel is destroyed, so a new panel is connected
        // even if it lands at the same address.
        m_observedPanel = panel;
        // Several controls can listen to the one panel; only the one holding the activation
        // reacts, and not to its own writes.
        connect(panel, &QColorDialog::currentColorChanged, this, [this, panel] {
            if (!m_updatingPanel && ZVColorsController::sharedInstance().panelActivationView() == this)
                changeColor(panel);
        });
    }
    return panel;
}

void TesselGradientControl::setPanelColor(const ZVColor::Pointer& color)
{
    QColorDialog* panel = colorPanel();
    if (!panel || !color)
        return;
    // setCurrentColor emits its signal before it returns, so the flag needs to be up only around
    // this call.
    m_updatingPanel = true;
    panel->setCurrentColor(color->NSColorRepresentation());
    m_updatingPanel = false;
}

void TesselGradientControl::panelActivationViewChanged(QObject* view)
{
    if (view != this)
        setSelectedStop(nullptr);
}

// Commands.

void TesselGradientControl::newStop()
{
    if (!gradient())
        return;
    QPointF point = m_stopInsertHint.value_or(QPointF());
    // With no hint, or a hint at exactly (0, 0), the stop goes to the centre: (161, 15) in a 322 ×
    // 30 control, which is position 0.5. A stop already under the point is selected instead.
    if (point.isNull())
        point = QRectF(rect()).center();
    setSelectedStop(addColorStop(nullptr, point));
}

void TesselGradientControl::flip()
{
    changeGradientSetting([](TinctGradient& gradient) { gradient.reverseColorStops(); });
    // Reversing can move stops. The repaint asked for above runs later, so dropping the boxes here
    // is still in time for it.
    invalidate();
}

void TesselGradientControl::gradientType(QObject* sender)
{
    if (!gradient() || !sender)
        return;
    // A sender that is neither a menu item nor a matrix counts as tag 0.
    int type = 0;
    if (const auto* item = qobject_cast<const QAction*>(sender))
        type = item->data().toInt();
    else if (const auto* matrix = qobject_cast<const ZVPlatformMatrix*>(sender))
        type = matrix->selectedTag();
    if (type == gradient()->gradientType())
        return;
    gradient()->setGradientType(type);
    syncGradientToControlSettings();
    update();
    // Keeps the matrix in step when the choice came from the menu.
    updateGradientTypeMatrixToType(type);
}

void TesselGradientControl::blendMode(int tag)
{
    changeGradientSetting([tag](TinctGradient& gradient) { gradient.setGradientBlending(tag); });
}

void TesselGradientControl::interpolation(int tag)
{
    changeGradientSetting([tag](TinctGradient& gradient) { gradient.setGradientInterpolation(tag); });
}

void TesselGradientControl::changeGradientSetting(const std::function<void(TinctGradient&)>& change)
{
    if (!gradient())
        return;
    // Shared path for changes to the whole gradient. It keeps the cached boxes, so a change that
    // moves stops must invalidate them itself, as flip does.
    change(*gradient());
    syncGradientToControlSettings();
    update();
}

void TesselGradientControl::updateGradientTypeMatrixToType(int type)
{
    if (m_gradientTypeMatrix)
        m_gradientTypeMatrix->selectCellWithTag(type);
}

// Drawing.

const QImage& TesselGradientControl::chequeredImage()
{
    // Built once on first use and shared by all controls; two grey 8 × 8 squares on the diagonal
    // make a tile that repeats without seams.
    static const QImage tile = [] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(0, 0, 8, 8, QColor(204, 204, 204));
        painter.fillRect(8, 8, 8, 8, QColor(204, 204, 204));
        return image;
    }();
    return tile;
}

double TesselGradientControl::stopInset(double boxHeight)
{
    const double quotient = std::trunc(boxHeight / 8);
    // A full box 26 high gives trunc(3.25) = 3, while a strip 13 high gives 1 and is raised to 2.
    return quotient > 2 ? quotient : 2;
}

int TesselGradientControl::stateForStop(const TinctColorStop* stop) const
{
    if (stop != m_selectedStop.get() && stop != m_dragStop.get())
        return NormalState;
    return m_mouseDownInStop ? PressedState : SelectedState;
}

void TesselGradientControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(128, 128, 128));
    // The half-pixel inset puts the one-pixel outline on pixel centres, inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF barRect = bar();
    painter.fillRect(barRect, QBrush(chequeredImage()));
    if (gradient()) {
        // Always drawn as a flat linear ramp, whatever the gradient's type.
        const TinctGradient::Pointer flat = gradient()->copy();
        // Type and angle are set on the copy, so painting never alters the gradient being edited.
        flat->setGradientType(TinctGradient::LinearType);
        flat->setAngle(0);
        QPainterPath path;
        path.addRect(barRect);
        const double middle = barRect.center().y();
        flat->fillPathStartingAtPoint(painter, path, QPointF(barRect.left(), middle), 0,
                                      QPointF(barRect.right(), middle), 0);
    }
    drawStopsInRect(painter);
}

void TesselGradientControl::drawStopsInRect(QPainter& painter)
{
    const std::vector<QRectF>& boxes = allSwatchBoxes();
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        const TinctColorStop* stop = m_stops[i].get();
        // The stop about to be deleted is skipped, but it keeps its place in the layout, so its
        // neighbours do not jump.
        if (stop != m_deletionCandidate.get())
            drawStop(painter, *stop, boxes[i], stateForStop(stop));
    }
}

void TesselGradientControl::drawStop(QPainter& painter, const TinctColorStop& stop, const QRectF& box, int state)
{
    const auto aligned = [](const QRectF& rect) {
        return QRectF(std::round(rect.x()), std::round(rect.y()), std::round(rect.width()),
                      std::round(rect.height()));
    };
    const QRectF outer = aligned(box);
    const double inset = stopInset(box.height());
    // The inset is applied to the unrounded box and then rounded. For x 152.5, y 2, 17 × 26, the
    // outer box lands at 153 and the inner one at 156, 5, sized 11 × 20.
    const QRectF inner = aligned(box.adjusted(inset, inset, -inset, -inset));
    const TinctGradient::Pointer fill = state == PressedState    ? TinctGradient::aquaPressedGradient()
                                        : state == SelectedState ? TinctGradient::aquaSelectedGradient()
                                                                 : TinctGradient::aquaNormalGradient();
    fill->fillRect(painter, outer);
    // The swatch shows transparency over the checkerboard.
    if (const ZVColor::Pointer color = stop.color()) {
        const QColor colour = color->NSColorRepresentation();
        if (colour.alpha() < 255)
            painter.fillRect(inner, QBrush(chequeredImage()));
        painter.fillRect(inner, colour);
    }
    painter.save();
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outer.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.drawRect(inner.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

QImage TesselGradientControl::dragImageForStop(const TinctColorStop& stop, QSizeF boxSize)
{
    // At least one pixel each way, since a painter cannot open on an empty image.
    QImage image(boxSize.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawStop(painter, stop, QRectF(QPointF(0, 0), boxSize), NormalState);
    return image;
}

void TesselGradientControl::redrawStop(const TinctColorStop::Pointer& stop)
{
    if (!stop)
        return;
    const QRectF box = swatchRectForStop(stop.get());
    // Rounds outward to whole pixels, so a box from 152.5 to 169.5 repaints 152 to 170.
    if (!box.isNull())
        update(box.toAlignedRect());
}
