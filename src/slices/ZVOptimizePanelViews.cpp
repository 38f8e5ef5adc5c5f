/*
 * Holds the small views of the slices' optimize panel: a thumbnail that starts slice drags, a
 * colour table, a name field, a click-through container and slider ticks. The thumbnail and the
 * colour table reach the rest of the program through the shared slices panel controller, and ask
 * whether it exists before using it. The colour table also listens to the colour panel while it
 * has focus. The name field holds on to focus as long as its check refuses the text, and the
 * container's mask follows its visible children.
 */
#include "slices/ZVOptimizePanelViews.h"

#include "app/ZVPalettesController.h"
#include "controls/ZVDropShadow.h"
#include "document/ZVDocument.h"
#include "slices/ZVSharedSlicesPanelController.h"
#include "slices/ZVSlicesController.h"

#include <QChildEvent>
#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// ---- ZVCGImageView ----

ZVCGImageView::ZVCGImageView(QWidget* parent) : ZVPlatformImageView(parent)
{
    setEditable(false);
}

void ZVCGImageView::setCGImage(const QImage& image)
{
    m_cgImage = image;
    update();
}

// Fits the size inside the view less 5 on each side, keeping its proportions; small pictures are
// enlarged. In a 110 x 110 view, 400 x 200 has a factor of 4 and becomes 100 x 50 at (5, 30).
// Whole sizes and positions keep the edges on pixel bounds.
QRectF ZVCGImageView::pictureRectForSize(QSizeF size) const
{
    const QRectF inset = QRectF(rect()).adjusted(5, 5, -5, -5);
    if (size.isEmpty() || inset.isEmpty())
        return {};
    const float factor = std::max(float(size.width() / inset.width()), float(size.height() / inset.height()));
    const QSizeF picture(std::round(size.width() / factor), std::round(size.height() / factor));
    return {std::floor((width() - picture.width()) / 2), std::floor((height() - picture.height()) / 2),
            picture.width(), picture.height()};
}

// The same fit without the margin, used as the start rectangle of a drag: 400 x 200 in a 110 x 110
// view becomes 110 x 55 at (0, 27).
QRectF ZVCGImageView::thumbnailRectForSize(QSizeF size) const
{
    if (size.isEmpty() || rect().isEmpty())
        return {};
    const float factor = std::max(float(size.width() / width()), float(size.height() / height()));
    const QSizeF fitted(std::round(size.width() / factor), std::round(size.height() / factor));
    return {std::floor((width() - fitted.width()) / 2), std::floor((height() - fitted.height()) / 2), fitted.width(),
            fitted.height()};
}

void ZVCGImageView::paintEvent(QPaintEvent*)
{
    if (m_cgImage.isNull())
        return;
    const QRectF target = pictureRectForSize(m_cgImage.deviceIndependentSize());
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The shadow of the picture's shape: opaque black, one point down, blur 3.
    const ZVDropShadow shadow(QColor(0, 0, 0), 3, QPointF(0, 1));
    // The picture is first drawn alone at its final size, so the shadow follows its transparent
    // parts rather than its rectangle.
    QImage shape(target.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        shapePainter.drawImage(QRectF(QPointF(), target.size()), m_cgImage);
    }
    // The shadow image reaches beyond the shape by the margin, so it is moved back by that much to
    // line up before the picture covers it.
    const double margin = shadow.margin();
    painter.drawImage(target.topLeft() + shadow.offset() - QPointF(margin, margin), shadow.shadowOfImage(shape));
    painter.drawImage(target, m_cgImage);
}

// A press that cannot start a drag, for want of a panel, a document or a selected slice, is
// ignored so that Qt offers it to the parent. The drag carries all selected slices, but its
// rectangle is shaped after the one selectedSlice returns.
void ZVCGImageView::mousePressEvent(QMouseEvent* event)
{
    if (!ZVSharedSlicesPanelController::exists()) {
        event->ignore();
        return;
    }
    ZVDocument* document = ZVSharedSlicesPanelController::sharedInstance().currentDocument();
    ZVDocumentSlices* slices = document ? document->slicesController() : nullptr;
    if (!slices || !slices->selectedSlice()) {
        event->ignore();
        return;
    }
    event->accept();
    const platform::Rect& rect = slices->selectedSlice()->rect;
    const QRectF thumbnail = thumbnailRectForSize({rect.size.width, rect.size.height});
    if (auto* controller = dynamic_cast<ZVSlicesController*>(slices))
        controller->dragSlices(slices->selectedSlices(), this, event->position().toPoint(),
                               {thumbnail.x(), thumbnail.y(), thumbnail.width(), thumbnail.height()});
}

// ---- ZVIndexedColorsView ----

ZVIndexedColorsView::ZVIndexedColorsView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void ZVIndexedColorsView::setColorsInfo(const std::optional<ZVIndexedColorsInfo>& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    // A shorter table may no longer hold the selected index; the selection then falls back to the
    // first colour.
    if (m_colors && m_selectedIndex >= m_colors->count)
        m_selectedIndex = 0;
    update();
}

// Cells fill a row from the left before the next begins, so index kColumns is the first cell of
// the second row.
QRect ZVIndexedColorsView::cellRect(qint32 index)
{
    return {kCellSize * (index % kColumns), kCellSize * (index / kColumns), kCellSize, kCellSize};
}

// Ignored colours start on a row of their own below the table. After two full rows and a part of a
// third they begin on row 3; after exactly two full rows they begin there too, leaving row 2
// blank.
QRect ZVIndexedColorsView::ignoredSquareRect(qint32 j) const
{
    const qint64 count = m_colors ? m_colors->count : 0;
    const qint64 row = j / kColumns + count / kColumns + 1;
    return {kCellSize * (j % kColumns), int(kCellSize * row), kCellSize, kCellSize};
}

// Points outside are pulled to the nearest column and at most the last colour, so a drag that
// leaves the table still selects something. Only a missing or empty table gives no index.
std::optional<qint32> ZVIndexedColorsView::indexAtPoint(QPointF point) const
{
    if (!m_colors || m_colors->count <= 0)
        return std::nullopt;
    const int column = std::clamp(int(std::floor(point.x() / kCellSize)), 0, kColumns - 1);
    const int row = std::max(0, int(std::floor(point.y() / kCellSize)));
    const qint64 index = qint64(row) * kColumns + column;
    return qint32(std::min(index, m_colors->count - 1));
}

void ZVIndexedColorsView::setSelectedIndexWithEvent(QPointF point)
{
    if (const std::optional<qint32> index = indexAtPoint(point))
        setSelectedIndex(*index);
    update();
}

void ZVIndexedColorsView::paintEvent(QPaintEvent*)
{
    if (!m_colors || m_colors->data.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto* bytes = reinterpret_cast<const uchar*>(m_colors->data.constData());
    // Each colour takes three bytes, and the stated count is limited to the colours the data
    // holds: 100 bytes give at most 33.
    const qint64 available = m_colors->data.size() / 3;
    const qint64 count = std::min(m_colors->count, available);
    // A frame of a square of the side at the origin, its lines inside it.
    const auto frame = [&painter](QPoint origin, int side, const QColor& color) {
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than its rectangle, hence the side less one: a
        // side of 11 draws a 10 x 10 rectangle touching 11 pixels each way.
        painter.drawRect(QRect(origin, QSize(side - 1, side - 1)));
    };
    for (qint32 k = 0; k < count; ++k) {
        const uchar r = bytes[3 * k];
        const uchar g = bytes[3 * k + 1];
        const uchar b = bytes[3 * k + 2];
        const QRect cell = cellRect(k);
        painter.fillRect(cell, QColor(r, g, b));
        frame(cell.topLeft(), 11, Qt::black);
        if (k == m_selectedIndex) {
            frame(cell.topLeft() + QPoint(1, 1), 9, Qt::white);
            frame(cell.topLeft() + QPoint(2, 2), 7, QColor::fromRgbF(0, 0, 0, 0.8f));
        }
        // Locked colours are keyed as red, green and blue packed in one number: (255, 128, 0) is
        // 16744448. The red frame comes last and covers the selection's inner dark one, while the
        // white one stays visible.
        if (m_colors->lockedColors.contains(quint32(r) * 65536 + quint32(g) * 256 + b))
            frame(cell.topLeft() + QPoint(2, 2), 7, Qt::red);
    }
    for (qint32 j = 0; j < m_colors->ignoredColors.size(); ++j)
        painter.fillRect(ignoredSquareRect(j), Qt::red);
}

void ZVIndexedColorsView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    setSelectedIndexWithEvent(event->position());
}

void ZVIndexedColorsView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        setSelectedIndexWithEvent(event->position());
}

void ZVIndexedColorsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    setSelectedIndexWithEvent(event->position());
    ZVPalettesController::sharedPalettesController()->showPalette(ZVPalettesController::ColorPalette);
}

// Only while it has the keyboard focus does the colour panel speak to it.
void ZVIndexedColorsView::focusInEvent(QFocusEvent* event)
{
    followColorPanel(true);
    QWidget::focusInEvent(event);
}

void ZVIndexedColorsView::focusOutEvent(QFocusEvent* event)
{
    followColorPanel(false);
    QWidget::focusOutEvent(event);
}

void ZVIndexedColorsView::followColorPanel(bool follow)
{
    // Dropping the old connection first means that repeated focus events leave one connection, so
    // a colour change is handled once.
    disconnect(m_colorPanelConnection);
    if (!follow)
        return;
    auto* dialog = qobject_cast<QColorDialog*>(ZVPalettesController::sharedPalettesController()->sharedColorPanel());
    if (dialog)
        m_colorPanelConnection = connect(dialog, &QColorDialog::currentColorChanged, this,
                                         [this](const QColor& color) { changeColor(color); });
}

void ZVIndexedColorsView::changeColor(const QColor& color)
{
    if (ZVSharedSlicesPanelController::exists())
        ZVSharedSlicesPanelController::sharedInstance().colorTableWantsToChangeColor(*this, color);
}

// ---- ZVSlicesNameTextField ----

void ZVSlicesNameTextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    auto* field = qobject_cast<ZVSlicesNameTextField*>(controlView);
    // The editing background belongs only to a field that has focus and can be edited; its bottom
    // row of pixels is left free.
    if (field && field->isBeingEdited() && field->isEditable())
        _drawCustomBackgroundWithCellFrame(painter, frame.adjusted(0, 0, 0, -1));
    painter.save();
    painter.setClipRect(frame.adjusted(1, 1, -1, -1));
    drawInteriorWithFrame(painter, frame, controlView);
    painter.restore();
}

ZVSlicesNameTextField::ZVSlicesNameTextField(QWidget* parent) : UmbraTextField(parent) {}

// Replaces the field's cell with one that draws plain text, carrying the current string over, and
// leaves the field outside editing.
void ZVSlicesNameTextField::awakeFromNib()
{
    auto cell = std::make_unique<ZVSlicesNameTextFieldCell>(stringValue());
    cell->setBezeled(false);
    setBezeled(false);
    setDrawsBackground(false);
    installCell(std::move(cell));
    abortEditing();
}

bool ZVSlicesNameTextField::isBeingEdited() const { return hasFocus(); }

// clearFocus delivers the focus-out event before it returns, so the flag is up just for that call
// and controlTextDidEndEditing does not pass the aborted text on.
void ZVSlicesNameTextField::abortEditing()
{
    m_aborting = true;
    if (hasFocus())
        clearFocus();
    m_aborting = false;
    deselect();
    update();
}

void ZVSlicesNameTextField::controlTextDidEndEditing()
{
    if (!m_aborting)
        UmbraTextField::controlTextDidEndEditing();
}

// Without a check installed, any text may end the editing.
bool ZVSlicesNameTextField::mayEndEditing() { return !m_shouldEndEditing || m_shouldEndEditing(text()); }

void ZVSlicesNameTextField::paintEvent(QPaintEvent* event)
{
    if (isBeingEdited() && isEditable()) {
        QPainter painter(this);
        cell()->_drawCustomBackgroundWithCellFrame(painter, QRectF(0, 0, width(), height() - 1));
        // Only one painter may be active on a widget, so this one ends before the base class opens
        // its own.
        painter.end();
        UmbraTextField::paintEvent(event);
        return;
    }
    // Outside editing: plain text, cut at the tail.
    QPainter painter(this);
    // The cell gets the field's text and font at each paint, so it cannot show a stale name.
    cell()->setTitle(text());
    cell()->setFont(font());
    cell()->drawWithFrame(painter, QRectF(rect()), this);
}

// Focus lost for OtherFocusReason passes even with a refused name; clearFocus gives that reason,
// so abortEditing can always end the editing.
void ZVSlicesNameTextField::focusOutEvent(QFocusEvent* event)
{
    // A refused name keeps the field editing.
    if (isEditable() && !mayEndEditing() && event->reason() != Qt::OtherFocusReason) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    UmbraTextField::focusOutEvent(event);
    update();
}

// With a refused name, Return and Enter are swallowed here, so the base class does not end the
// editing on them.
void ZVSlicesNameTextField::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !mayEndEditing()) {
        event->accept();
        return;
    }
    UmbraTextField::keyPressEvent(event);
}

// ---- ZVInvisibleSlicesSuperview ----

ZVInvisibleSlicesSuperview::ZVInvisibleSlicesSuperview(QWidget* parent) : QWidget(parent) {}

// Takes a point in the parent's coordinates and gives the deepest widget under it within the first
// visible child that contains it, or null where no child lies, so the container itself is not
// returned.
QWidget* ZVInvisibleSlicesSuperview::hitTest(const QPoint& pointInSuperview) const
{
    const QPoint own = pointInSuperview - pos();
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (!view || view->isHidden())
            continue;
        if (view->geometry().contains(own))
            return view->childAt(own - view->pos()) ? view->childAt(own - view->pos()) : view;
    }
    return nullptr;
}

// The window system sends a click to the view only where a subview lies.
void ZVInvisibleSlicesSuperview::updateMask()
{
    QRegion region;
    for (QObject* child : children())
        if (auto* view = qobject_cast<QWidget*>(child); view && !view->isHidden())
            region += view->geometry();
    // With no visible child the mask becomes one pixel outside the view, so it is not empty and
    // yet no part of the view takes a click.
    if (region.isEmpty())
        region = QRect(-1, -1, 1, 1);
    setMask(region);
}

bool ZVInvisibleSlicesSuperview::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        updateMask();
    return QWidget::event(event);
}

bool ZVInvisibleSlicesSuperview::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The filter stays on a child that has moved to another parent, so only events of present
        // children count. Events are watched, not consumed.
        if (watched->parent() == this)
            updateMask();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ZVInvisibleSlicesSuperview::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->child()->isWidgetType()) {
        // Without the filter the container would not learn that a child was moved, resized, shown
        // or hidden, and its mask would go stale.
        event->child()->installEventFilter(this);
        updateMask();
    }
}

// ---- ZVSlicesJPEGSliderMarkerView ----

ZVSlicesJPEGSliderMarkerView::ZVSlicesJPEGSliderMarkerView(QWidget* parent) : QWidget(parent)
{
    // The ticks are only decoration, so clicks go through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Ticks stand 14 pixels apart, so the twelve drawn run from x 0 to x 154.
QRect ZVSlicesJPEGSliderMarkerView::tickRect(int i) { return {int(std::lround(14.0 * i)), 0, 1, 6}; }

void ZVSlicesJPEGSliderMarkerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor tick = QColor::fromRgbF(0.6f, 0.6f, 0.6f, 0.8f);
    for (int i = 0; i < 12; ++i)
        painter.fillRect(tickRect(i), tick);
}
