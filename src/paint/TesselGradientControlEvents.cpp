// The bar's presses, drags, releases, context menus and drops.
#include "paint/TesselGradientControl.h"

#include "app/ZVPalettesController.h"
#include "controls/ZVDisappearingItemAnimation.h"
#include "controls/ZVFloatingInfoWindow.h"
#include "controls/ZVPopUpColorPicker.h"
#include "paint/ZVColorsController.h"
#include "platform/LocalizedString.h"

#include <QAction>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// Pressing.

void TesselGradientControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A Control-click is a context click.
    if (event->modifiers() & Qt::MetaModifier) {
        // The release that follows is still a left-button release. A count of 2 left from an
        // earlier double click would make it add a stop, and a left-over drag stop would make it
        // act on that stop.
        m_clickCount = 0;
        m_dragStop = nullptr;
        contextClick(event->position(), event->globalPosition().toPoint(), event->modifiers());
        return;
    }
    m_clickCount = 1;
    mouseDown(event->position());
}

// Qt reports the second press of a double click on its own.
void TesselGradientControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The stop is added on the release, not here, once mouseDown has found that no stop lies under
    // the point.
    m_clickCount = 2;
    mouseDown(event->position());
}

void TesselGradientControl::mouseDown(QPointF point)
{
    // A press only records what was hit. Selecting, deleting and adding wait for the release,
    // which reads m_dragStop, m_stopWasDragged and m_clickCount.
    m_dragStop = nullptr;
    m_stopWasDragged = false;
    const TinctColorStop::Pointer stop = stopAtPoint(point);
    // From now on the shared panel's changes edit the stop, not the shared colours.
    colorPanel();
    // The panel is already connected at this point. Other controls that hear of the new holder
    // drop their selection in panelActivationViewChanged.
    ZVColorsController::sharedInstance().setPanelActivationView(this);
    // On the empty bar m_dragStop stays null, so moves are ignored and a release acts only after a
    // double click.
    if (!stop)
        return;
    m_dragStop = stop;
    m_mouseDownInStop = true;
    if (m_showsInfo) {
        updateInfoWithPosition(stop->position());
        infoWindow()->show();
        infoWindow()->raise();
    }
    redrawStop(stop);
}

// Dragging.

void TesselGradientControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragStop)
        return;
    const QPointF point = event->position();
    const float x = relativeXWithPoint(point);
    // The call both sets the cursor and decides whether a release here would delete the stop.
    if (!setCursorInSafeLocation(point)) {
        // This only hides the stop from drawing. The stop keeps its last position and both lists
        // still hold it, so dragging back into the zone brings it back.
        m_deletionCandidate = m_dragStop;
        infoWindow()->hide();
    } else {
        m_deletionCandidate = nullptr;
        if (m_showsInfo)
            infoWindow()->show();
        // A point at 0.4567 becomes round(45.67) / 100 = 0.46.
        const float position = std::min(std::round(x * 100.0f) / 100.0f, 1.0f);
        updateInfoWithPosition(position);
        m_dragStop->setPosition(position);
        invalidate();
        // Only the gradient's own list is sorted. m_stops keeps its order, so the strips of
        // overlapping boxes do not swap when one stop passes another.
        gradient()->sortColorStops();
        syncGradientToControlSettings();
        m_stopWasDragged = true;
    }
    update();
}

bool TesselGradientControl::setCursorInSafeLocation(QPointF point)
{
    // With two stops or fewer every point is safe, so a drag can never leave the gradient with
    // less than two by deletion.
    const bool safe = safeZone().contains(point) || !gradient() || gradient()->countOfColorStops() <= 2;
    if (safe)
        setCursor(Qt::ArrowCursor);
    else if (m_dragStop)
        setCursor(makeCursorForDeletingStop(m_dragStop));
    return safe;
}

// The disappearing-item cursor over the stop's box at half opacity, centred
// on the hot spot.
const QCursor& TesselGradientControl::makeCursorForDeletingStop(const TinctColorStop::Pointer& stop)
{
    // Mouse moves come often, so the composed cursor is reused while the same stop is dragged. The
    // shape test rejects the default cursor held before the first build.
    if (stop.get() == m_deletionCursorStop && m_deletionCursor.shape() == Qt::BitmapCursor)
        return m_deletionCursor;
    const QImage& cursorImage = ZVDisappearingItemAnimation::cursorImage();
    const QPoint hotSpot = ZVDisappearingItemAnimation::cursorHotSpot();
    // A stop squeezed into a strip, say 17 × 13, is drawn at 17 × 17 at least, and so is one
    // without a box.
    const QImage dragImage = dragImageForStop(*stop, swatchRectForStop(stop.get()).size().expandedTo({17, 17}));
    const QRect cursorRect(QPoint(0, 0), cursorImage.size());
    const QRect dragRect(hotSpot - QPoint(dragImage.width() / 2, dragImage.height() / 2), dragImage.size());
    // The drag image can reach left of or above the cursor image, so the union may start at
    // negative coordinates. With a hot spot at (4, 4) and a 17 × 26 drag image, that image starts
    // at (4 − 8, 4 − 13) = (−4, −9).
    const QRect united = cursorRect.united(dragRect);
    QImage image(united.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Lets both images be drawn in the cursor image's own coordinates.
    painter.translate(-united.topLeft());
    painter.setOpacity(0.5);
    painter.drawImage(dragRect.topLeft(), dragImage);
    painter.setOpacity(1);
    painter.drawImage(0, 0, cursorImage);
    // Painting ends before the image is turned into a pixmap, so the finished picture is what gets
    // converted.
    painter.end();
    // The hot spot moves with the origin; in the example above it becomes (8, 13).
    const QPoint movedHotSpot = hotSpot - united.topLeft();
    m_deletionCursor = QCursor(QPixmap::fromImage(image), movedHotSpot.x(), movedHotSpot.y());
    m_deletionCursorStop = stop.get();
    return m_deletionCursor;
}

bool TesselGradientControl::isDeletionCursor(const QCursor& cursor)
{
    // The control otherwise sets only the arrow, so a bitmap shape identifies the deletion cursor.
    return cursor.shape() == Qt::BitmapCursor;
}

// Releasing.

void TesselGradientControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    m_mouseDownInStop = false;
    infoWindow()->hide();
    // The local pointer keeps the stop alive while the selection and both lists let go of it
    // below.
    if (const TinctColorStop::Pointer stop = m_dragStop) {
        if (!m_stopWasDragged) {
            // Selecting the stop again re-targets the colour panel to it.
            if (stop == m_selectedStop)
                setSelectedStop(nullptr);
            ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::ColorPalette);
        }
        setSelectedStop(stop);
        // The same test as during the drag, so the cursor shown and the result of the release
        // agree.
        if (!setCursorInSafeLocation(point)) {
            if (m_selectedStop == stop)
                setSelectedStop(nullptr);
            m_deletionCandidate = nullptr;
            // The stop has to leave both lists, and the boxes must be dropped before the next
            // paint, because they are matched to m_stops by index.
            std::erase(m_stops, stop);
            gradient()->removeColorStop(stop);
            syncGradientToControlSettings();
            ZVDisappearingItemAnimation::showAtScreenPoint(QCursor::pos());
            setCursor(Qt::ArrowCursor);
            invalidate();
        }
    } else if (m_clickCount >= 2) {
        // A double click on the empty bar adds a stop in the ramp's colour there. On an existing
        // stop the branch above runs instead and nothing is added.
        setSelectedStop(addColorStop(nullptr, point));
    }
    m_dragStop = nullptr;
    update();
}

// Menus.

void TesselGradientControl::contextMenuEvent(QContextMenuEvent* event)
{
    contextClick(event->pos(), event->globalPos(), event->modifiers());
}

void TesselGradientControl::contextClick(QPointF point, QPoint screenPoint, Qt::KeyboardModifiers modifiers)
{
    // A null menu means that a stop was hit and its picker has already been shown.
    if (QMenu* menu = menuForEvent(point, modifiers)) {
        delete m_openMenu;
        m_openMenu = menu;
        menu->popup(screenPoint);
    }
}

QMenu* TesselGradientControl::menuForEvent(QPointF point, Qt::KeyboardModifiers modifiers)
{
    if (const TinctColorStop::Pointer stop = stopAtPoint(point)) {
        // changeColor recolours the selected stop, so the stop must be selected before the picker
        // can report a colour.
        setSelectedStop(stop);
        delete m_picker;
        m_picker = new ZVPopUpColorPicker(modifiers & Qt::AltModifier ? 0 : 1);
        if (const ZVColor::Pointer color = stop->color())
            m_picker->setColor(color->NSColorRepresentation());
        // Set after the starting colour, so loading that colour cannot come back as an edit.
        // changeColor compares the sender with m_picker, which already holds the new picker.
        m_picker->setAction([this](ZVPopUpColorPicker* picker) { changeColor(picker); });
        m_picker->popUpAtScreenPoint(mapToGlobal(swatchRectForStop(stop.get()).bottomLeft()).toPoint());
        return nullptr;
    }
    QMenu* menu = TesselGradientWell::menu();
    const auto addItem = [this, menu](const QString& title, const char* selector, int tag, auto&& perform) {
        QAction* item = menu->addAction(title);
        // validateMenuItem recognises an item by this name, and gradientType reads the tag from
        // its data.
        item->setObjectName(QLatin1String(selector));
        item->setData(tag);
        connect(item, &QAction::triggered, this, perform);
        return item;
    };
    addItem(ZVLocalizedString("New Color Stop"), "newStop:", 0, [this] { newStop(); });
    addItem(ZVLocalizedString("Reverse Colors"), "flip:", 0, [this] { flip(); });
    menu->addSeparator();
    const char* types[] = {"Linear", "Radial", "Angle"};
    for (int tag = 0; tag < 3; ++tag) {
        // The handler needs the item itself as sender, and that exists only once addItem returns.
        // An empty handler is passed here and the real one is connected below.
        QAction* item = addItem(ZVLocalizedString(types[tag]), "gradientType:", tag, [] {});
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { gradientType(item); });
    }
    for (QAction* item : menu->actions()) {
        // Validation also sets the check marks, so it has to run after all items are in the menu.
        if (!item->isSeparator())
            item->setEnabled(validateMenuItem(item));
    }
    // newStop uses this point, in the control's coordinates, so the stop goes where the menu was
    // opened and not where the item was clicked.
    m_stopInsertHint = point;
    return menu;
}

bool TesselGradientControl::validateMenuItem(const QAction* item) const
{
    const bool enabled = TesselGradientWell::validateMenuItem(item);
    if (!gradient())
        return enabled;
    const QString selector = item->objectName();
    // The method is const and takes a const item, yet it has to update the check mark. Only the
    // mark changes here; whether the item is enabled is the base class's answer.
    auto* checkable = const_cast<QAction*>(item);
    if (selector == QLatin1String("gradientType:"))
        checkable->setChecked(item->data().toInt() == gradient()->gradientType());
    else if (selector == QLatin1String("blendMode:"))
        checkable->setChecked(item->data().toInt() == gradient()->gradientBlending());
    else if (selector == QLatin1String("interpolation:"))
        checkable->setChecked(item->data().toInt() == gradient()->gradientInterpolation());
    return enabled;
}

// Drops.

bool TesselGradientControl::canAcceptDrop(const QMimeData* data) const
{
    return data && (TinctGradient::canInitalizeFromPasteboard(data) || data->hasColor());
}

void TesselGradientControl::dragEnterEvent(QDragEnterEvent* event)
{
    // The source must also offer a copy or a move; a link alone is refused.
    if (canAcceptDrop(event->mimeData()) && (event->possibleActions() & (Qt::CopyAction | Qt::MoveAction))) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void TesselGradientControl::dropEvent(QDropEvent* event)
{
    if (performDragOperation(event->mimeData(), event->position(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// A drop that takes nothing answers NO, so a source that moves its item keeps it.
bool TesselGradientControl::performDragOperation(const QMimeData* data, QPointF point, const QObject* source)
{
    m_dragStop = nullptr;
    bool taken = false;
    // A gradient dragged from this control is not loaded back into it. Gradient data is tried
    // before a colour, and when it cannot be read the colour is not tried.
    if (data && TinctGradient::canInitalizeFromPasteboard(data) && source != this) {
        if (const TinctGradient::Pointer dropped = TinctGradient::gradientWithPasteboard(data)) {
            setGradient(dropped);
            taken = true;
        }
    } else if (data && data->hasColor()) {
        const QColor colour = qvariant_cast<QColor>(data->colorData());
        if (const ZVColor::Pointer color = colour.isValid() ? ZVColor::colorWithNSColor(colour) : nullptr) {
            // On a stop's box the drop recolours that stop; elsewhere it adds one at the drop
            // point. The result is null when there is no stop there and no gradient to add to, and
            // the drop then counts as not taken.
            const TinctColorStop::Pointer stop = addColorStop(color, point);
            setSelectedStop(stop);
            taken = stop != nullptr;
        }
    }
    update();
    return taken;
}
