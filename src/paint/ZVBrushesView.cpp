/*
 * Paints a grid of brushes from a list it does not own and turns mouse, key and drag events into
 * calls on the shared ZVBrushController and on the drag delegate. Hit tests, drawing and drags
 * take their cell geometry from paletteGrid, so a point maps to the same cell in each. A left
 * press selects and records its point, and the next move turns that point into a drag. The Alt
 * state arrives by several routes that all end in flagsChanged(). Whoever changes the list calls
 * updateBrushes() afterwards, and drops are refused until setBrushEditor() has been given an
 * editor.
 */
#include "paint/ZVBrushesView.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "paint/TinctGradientMimeData.h"
#include "paint/ZVBrushController.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// One runner shared by all views. While it is empty, startDrag() runs a real drag.
ZVBrushesView::DragRunner& dragRunner()
{
    static ZVBrushesView::DragRunner runner;
    return runner;
}

using paletteGrid::cellOrigin;

ZVBrushDragInfo dragInfo(const QDropEvent& event)
{
    return {event.mimeData(), event.position(), event.modifiers()};
}

// Brushes larger than this show a small thumbnail over their size.
constexpr int kLabelledSize = 29;
constexpr double kLabelFontSize = 9;

} // namespace

ZVBrushesView::ZVBrushesView(QWidget* parent) : QWidget(parent)
{
    // drawBrush() looks up "blkCancelButton" by name without registering it, so the images must be
    // registered before the first paint.
    registerBrushesPaletteImages();
    setAcceptDrops(true);
    // Without tracking, moves arrive only while a button is down, and hovering would not refresh
    // the Alt state.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    resize(gridWidth, baseWindowHeight - titleStripHeight);
    // The Alt key reaches the palette's content view, which passes it on.
    m_flagsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        UmbraContentView::FlagsChangedNotification, nullptr, [this](const platform::Notification& notification) {
            // The observer is registered for no particular sender, so it hears other panels too.
            // The window is looked up each time because the view can be moved into a panel after
            // it is constructed.
            const auto* panel = qobject_cast<UmbraPanel*>(window());
            if (!panel || notification.object != static_cast<const void*>(panel->contentView()))
                return;
            const auto event = UmbraContentView::keyEventFromNotification(notification);
            if (!event)
                return;
            // The Alt key's own events may carry the modifiers from before it.
            if (event->key() == Qt::Key_Alt)
                flagsChanged(event->type() == QEvent::KeyPress);
            else
                flagsChanged(event->modifiers().testFlag(Qt::AltModifier));
        });
}

// The observer's lambda captures this, so it must not outlive the view.
ZVBrushesView::~ZVBrushesView() { platform::NotificationCenter::defaultCenter().removeObserver(m_flagsObserver); }

void ZVBrushesView::setBrushEditor(ZVBrushEditor* editor)
{
    // A null editor leaves the present delegate in place.
    if (editor)
        m_dragDelegate = ZVBrushDragDelegate::initWithBrushEditor(editor);
}

void ZVBrushesView::setDragRunnerForTesting(DragRunner runner) { dragRunner() = std::move(runner); }

// Size.

void ZVBrushesView::updateBrushes()
{
    // The repaint is asked for separately because replacing brushes without changing the number of
    // rows need not resize anything.
    update();
    _sizeToFitAndAnimate(true);
}

void ZVBrushesView::_sizeToFitAndAnimate(bool animate)
{
    paletteGrid::sizeToFit(*this, brushCount(), animate, m_resizeAnimation);
}

// Hit tests.

int ZVBrushesView::indexOfBrushAtPoint(QPointF point) const { return paletteGrid::indexAtPoint(point, brushCount()); }

ZVBrushHolder::Pointer ZVBrushesView::brushAtPoint(QPointF point) const
{
    const int index = indexOfBrushAtPoint(point);
    // An index of 0 or more also means that m_brushes is set, since brushCount() gives 0 without a
    // list.
    return index >= 0 ? (*m_brushes)[std::size_t(index)] : nullptr;
}

QPointF ZVBrushesView::originOfBrushAtPoint(QPointF point) const
{
    const int index = indexOfBrushAtPoint(point);
    return index >= 0 ? cellOrigin(index) : point;
}

void ZVBrushesView::_selectBrushAtPoint(QPointF point)
{
    // A click where no brush is keeps the current selection.
    if (const ZVBrushHolder::Pointer brush = brushAtPoint(point)) {
        ZVBrushController::sharedInstance().setSelectedBrush(brush);
        update();
    }
}

// Drawing.

void ZVBrushesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paletteGrid::drawBackground(painter, size());
    if (!m_brushes)
        return;
    const ZVBrushHolder::Pointer& selected = ZVBrushController::sharedInstance().selectedBrush();
    const QImage selector = selectorImage();
    for (std::size_t i = 0; i < m_brushes->size(); ++i) {
        const QPointF origin = cellOrigin(int(i));
        // Compares the pointers, not the brushes' contents. The frame is drawn first so that the
        // thumbnail lies over it.
        if ((*m_brushes)[i] == selected)
            painter.drawImage(QRectF(origin.x() + 1, origin.y(), 32, 32), selector);
        drawBrush(painter, *(*m_brushes)[i], origin);
    }
}

void ZVBrushesView::drawBrush(QPainter& painter, const ZVBrushHolder& brush, QPointF origin) const
{
    QImage thumbnail = brush.thumbnail();
    if (thumbnail.isNull())
        thumbnail = UmbraImages::imageNamed(QStringLiteral("blkCancelButton"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A size that is not a number converts to 0 and takes the unlabelled branch below.
    const int size = brush.sizeForThumbnail().toInt();
    if (size >= kLabelledSize) {
        painter.drawImage(QRectF(origin.x() + 9, origin.y() + 4, 14, 14), thumbnail);
        QFont font = painter.font();
        font.setPointSizeF(kLabelFontSize);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const int textHeight = metrics.height();
        // The label ends 4 points above the cell's bottom. With a text height of 11 in a 33-point
        // cell it starts at 33 - 11 - 4 = 18, just where the small thumbnail ends (4 + 14).
        const QRectF label(origin.x(), origin.y() + cellSize - textHeight - 4, cellSize, textHeight);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.8f));
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(QString::number(size), Qt::ElideRight, cellSize));
        return;
    }
    // An odd side is kept to 27 so that the picture sits on whole points.
    const auto limited = [](int side) { return std::min(side, side % 2 ? 27 : 28); };
    // A side of 40 is drawn as 28, 41 as 27, and 15 stays 15. A width of 28 then starts at
    // round(2.5) = 3 and a height of 28 at 2.
    const int drawnWidth = limited(thumbnail.width());
    const int drawnHeight = limited(thumbnail.height());
    painter.drawImage(QRectF(origin.x() + std::round((cellSize - drawnWidth) / 2.0),
                             origin.y() + std::round((32 - drawnHeight) / 2.0), drawnWidth, drawnHeight),
                      thumbnail);
}

// The mouse.

void ZVBrushesView::mousePressEvent(QMouseEvent* event)
{
    flagsChanged(event->modifiers().testFlag(Qt::AltModifier));
    if (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::MetaModifier)) {
        // A Control-click is a right click.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, event->position().toPoint(),
                                    event->globalPosition().toPoint(), event->modifiers());
        contextMenuEvent(&menuEvent);
        // Returns before the press point is recorded, so a Control-click does not begin a drag.
        return;
    }
    _selectBrushAtPoint(event->position());
    if (event->button() == Qt::LeftButton)
        m_mouseDownPoint = event->position();
}

void ZVBrushesView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends this event in place of the second press, so the selection is made here as well.
    // With the point cleared, moving before the release starts no drag.
    m_mouseDownPoint.reset();
    _selectBrushAtPoint(event->position());
    ZVBrushController::sharedInstance().editSelectedBrush();
}

void ZVBrushesView::mouseMoveEvent(QMouseEvent* event)
{
    flagsChanged(event->modifiers().testFlag(Qt::AltModifier));
    if (!m_mouseDownPoint || !event->buttons().testFlag(Qt::LeftButton) || event->position() == *m_mouseDownPoint)
        return;
    // Taken and cleared before the drag starts, because the drag can swallow the release that
    // would otherwise clear it. The brush is the one under the press, not under the pointer now.
    const QPointF downPoint = *std::exchange(m_mouseDownPoint, std::nullopt);
    if (const ZVBrushHolder::Pointer brush = brushAtPoint(downPoint))
        startDrag(brush, downPoint);
}

void ZVBrushesView::mouseReleaseEvent(QMouseEvent*) { m_mouseDownPoint.reset(); }

void ZVBrushesView::contextMenuEvent(QContextMenuEvent* event)
{
    // Selects first, so that the menu opens with the clicked brush as the selection.
    _selectBrushAtPoint(event->pos());
    if (m_menu)
        m_menu->popup(event->globalPos());
}

void ZVBrushesView::enterEvent(QEnterEvent* event) { flagsChanged(event->modifiers().testFlag(Qt::AltModifier)); }

void ZVBrushesView::showEvent(QShowEvent*)
{
    // The palettes manager gives a window its saved size as it loads it.
    _sizeToFitAndAnimate(false);
    // A show event carries no modifiers, so the keyboard is asked directly.
    flagsChanged(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
}

void ZVBrushesView::flagsChanged(bool optionKeyDown)
{
    // Called on every mouse move, so the cursor is touched only when the state changes.
    if (optionKeyDown == m_optionKeyDown)
        return;
    m_optionKeyDown = optionKeyDown;
    if (optionKeyDown)
        setCursor(removeCursor());
    else
        unsetCursor();
}

// Dragging out.

QMimeData* ZVBrushesView::mimeDataForBrush(const ZVBrushHolder::Pointer& brush)
{
    // The caller owns the result. In startDrag() the QDrag takes it over.
    auto* data = new TinctGradientMimeData;
    data->setData(ZVBrushDragDelegate::BrushPasteboardType,
                  ZVBrushDragDelegate::brushNumbersData({int(brush->num())}));
    // The file holds a copy, written only when a target asks for it: the
    // brush may be deleted or changed by then.
    data->provideFileOnDemand(ZVLocalizedString("Brush") + QStringLiteral(".zvb"),
                              [dragged = ZVBrushList{brush}](const QString& path) {
                                  return ZVBrushController::sharedInstance().saveBrushesArray(dragged, path);
                              });
    return data;
}

void ZVBrushesView::startDrag(const ZVBrushHolder::Pointer& brush, QPointF downPoint)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataForBrush(brush));
    const QImage thumbnail = brush->thumbnail();
    if (!thumbnail.isNull()) {
        // The picture's lower-left corner 3 points into the cell and 30 down.
        const QPointF cell = originOfBrushAtPoint(downPoint);
        // For a cell at (0, 33) and a thumbnail 28 high, the picture starts at (3, 35), and a
        // press at (10, 50) gives the hot spot (7, 15).
        const QPointF pictureOrigin(cell.x() + 3, cell.y() + 30 - thumbnail.height());
        drag->setPixmap(QPixmap::fromImage(thumbnail));
        drag->setHotSpot((downPoint - pictureOrigin).toPoint());
    }
    // Outside the program a brush can only be copied: nothing here removes
    // a brush when a file manager moves the file.
    if (dragRunner())
        dragRunner()(*drag);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A drag handed to the test runner would otherwise remain a child of the view, with its mime
    // data, until the view is destroyed.
    drag->deleteLater();
}

// Drops.

void ZVBrushesView::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = m_dragDelegate ? m_dragDelegate->draggingEntered(dragInfo(*event)) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction)
        return event->ignore();
    // The delegate's choice may differ from the proposed action, so it is set explicitly and
    // confirmed with accept(); acceptProposedAction() would overwrite it.
    event->setDropAction(action);
    event->accept();
}

void ZVBrushesView::dragMoveEvent(QDragMoveEvent* event)
{
    // Asked again on each move, since the position and the modifiers can change during the drag.
    const Qt::DropAction action = m_dragDelegate ? m_dragDelegate->draggingUpdated(dragInfo(*event)) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void ZVBrushesView::dropEvent(QDropEvent* event)
{
    const ZVBrushDragInfo drag = dragInfo(*event);
    const Qt::DropAction action = m_dragDelegate ? m_dragDelegate->draggingUpdated(drag) : Qt::IgnoreAction;
    // Without a delegate the action is IgnoreAction, so the test stops before the pointer is used.
    // The action was worked out afresh from the drop's own position and modifiers.
    if (action == Qt::IgnoreAction || !m_dragDelegate->performDragOperation(drag, false, this))
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}
