/*
 * Links the masks list to its controller and paints its rows. Row values, the choice of selection
 * bar, double clicks and the context menu all come from the controller, while selection changes
 * are reported back to it. Selected rows pass in and out as plain row numbers, translated here to
 * and from Qt's selection model.
 */
#include "layers_palette/ZVMasksTableView.h"

#include "controls/UmbraImages.h"
#include "layers_palette/ZVLayersPaletteImages.h"
#include "layers_palette/ZVMasksController.h"
#include "layers_palette/ZVMasksThumbnailCell.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

ZVMasksTableView::ZVMasksTableView(ZVMasksController* controller, QWidget* parent)
    : ZVLayersTableView(controller, parent), m_controller(controller)
{
    registerLayersPaletteImages();
    m_grayGradient = UmbraImages::imageNamed(QStringLiteral("LayerSelectorGray"));
    // Masks have no eye: every press goes to the controller or the selection.
    setColumnHidden(1, true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

void ZVMasksTableView::drawCellOfRow(QPainter& painter, const QRectF& frame, int row)
{
    ZVMasksThumbnailCell cell;
    cell.setObjectValue(m_controller->rowValueOfRow(row));
    cell.drawWithFrame(painter, frame);
}

const QImage& ZVMasksTableView::selectorImage() const
{
    // Chosen anew at each background paint, so a change of mode needs only a repaint to show.
    return m_controller->shouldDrawGraySelectorInTableView() ? m_grayGradient : gradientImage();
}

void ZVMasksTableView::drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect)
{
    ZVLayersTableView::drawBackgroundInClipRect(painter, clipRect);
    const QImage& bar = selectorImage();
    // The height in points, not pixels: a bar 80 pixels high with a device pixel ratio of 2 gives
    // 40. The width is stretched to the viewport instead.
    const double height = bar.deviceIndependentSize().height();
    for (const qint64 row : selectedRowIndexes()) {
        const QRect rect = rectOfRow(int(row));
        if (!rect.isValid())
            continue;
        const QRectF target(0, rect.y(), viewport()->width(), height);
        if (target.intersects(clipRect))
            painter.drawImage(target, bar);
    }
}

QList<qint64> ZVMasksTableView::selectedRowIndexes() const
{
    QList<qint64> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no row order, so rows picked as 3, 1 come back as 1, 3.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ZVMasksTableView::selectRowIndexes(const QList<qint64>& rows)
{
    QItemSelection selection;
    const int count = numberOfRows();
    for (const qint64 row : rows) {
        // Stored rows can outlast the masks they named: with 3 rows, {1, 5} selects only row 1. An
        // empty list clears the selection.
        if (row >= 0 && row < count)
            selection.select(model()->index(int(row), 0), model()->index(int(row), 0));
    }
    // The Rows flag widens each column 0 index to its full row; selectedRows() reports only fully
    // selected rows.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

platform::Rect ZVMasksTableView::visibleRect() const { return ZVLayersOutlineView::visibleRectOf(*this); }

void ZVMasksTableView::scrollRectToVisible(const platform::Rect& rect)
{
    // The ranges of the rows just reloaded, before they clamp the scroll.
    updateGeometries();
    ZVLayersOutlineView::scrollRectToVisibleIn(*this, rect);
}

void ZVMasksTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so it is passed on as a Down with a click
    // count of 2.
    if (event->button() == Qt::LeftButton
        && m_controller->tableViewDelegateWantsToHandleMouseEvent(
            {ZVLayersMouseEvent::Type::Down, event->position(), event->modifiers(), 2}))
        return;
    ZVLayersTableView::mouseDoubleClickEvent(event);
}

void ZVMasksTableView::contextMenuEvent(QContextMenuEvent* event)
{
    m_controller->menu()->popup(event->globalPos());
    event->accept();
}

void ZVMasksTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    ZVLayersTableView::selectionChanged(selected, deselected);
    // Runs for selections made in code too, so selectRowIndexes can call back into the controller
    // before it returns.
    m_controller->tableViewSelectionDidChange();
}
