#include "layers_palette/ZVLayersOutlineView.h"

#include "layers_palette/ZVLayersOutlineModel.h"
#include "model/IMGroupLayer.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>

ZVLayersOutlineView::ZVLayersOutlineView(ZVLayersOutlineDataSource* dataSource, QWidget* parent)
    : UmbraOutlineView(parent), m_dataSource(dataSource), m_model(new ZVLayersOutlineModel(dataSource, this))
{
    setModel(m_model);
    setAnimated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderHidden(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionModelChanged(); });
}

ZVLayersOutlineView::~ZVLayersOutlineView() = default;

void ZVLayersOutlineView::reloadData()
{
    if (performClippingLayerCheckBeforeReload())
        m_dataSource->_checkIfLastLayerIsNotClippingLayer();
    // Open groups by identity; a layer that went away is simply not found.
    std::vector<std::weak_ptr<IMBaseLayer>> expanded;
    for (int row = 0, count = numberOfRows(); row < count; ++row) {
        const auto layer = itemAtRow(row);
        if (isExpanded(indexAtRow(row)))
            expanded.push_back(layer);
    }
    const QList<qint64> selected = selectedRowIndexes();
    m_restoring = true;
    m_model->reset();
    for (const auto& weak : expanded)
        if (const auto layer = weak.lock())
            expandItem(*layer);
    applyRowSelection(selected, false);
    m_restoring = false;
    if (selectedRowIndexes() != selected)
        m_dataSource->outlineViewSelectionDidChange();
}

int ZVLayersOutlineView::numberOfRows() const
{
    int count = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index))
        ++count;
    return count;
}

QModelIndex ZVLayersOutlineView::indexAtRow(int row) const
{
    if (row < 0)
        return {};
    QModelIndex index = m_model->index(0, 0);
    for (int at = 0; at < row && index.isValid(); ++at)
        index = indexBelow(index);
    return index;
}

std::shared_ptr<IMBaseLayer> ZVLayersOutlineView::itemAtRow(int row) const
{
    IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(indexAtRow(row));
    return layer ? layer->shared_from_this() : nullptr;
}

int ZVLayersOutlineView::rowForItem(const IMBaseLayer* layer) const
{
    if (!layer)
        return -1;
    int row = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index), ++row)
        if (ZVLayersOutlineModel::layerOfIndex(index) == layer)
            return row;
    return -1;
}

QModelIndex ZVLayersOutlineView::indexOfLayer(const IMBaseLayer* layer) const
{
    if (!layer || !layer->parentLayer() || !layer->parentLayer()->parentLayer()) {
        // Top level: the root's sublayers.
        for (int row = 0, count = m_model->rowCount(); row < count; ++row) {
            const QModelIndex index = m_model->index(row, 0);
            if (ZVLayersOutlineModel::layerOfIndex(index) == layer)
                return index;
        }
        return {};
    }
    const QModelIndex parent = indexOfLayer(layer->parentLayer().get());
    if (!parent.isValid())
        return {};
    for (int row = 0, count = m_model->rowCount(parent); row < count; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        if (ZVLayersOutlineModel::layerOfIndex(index) == layer)
            return index;
    }
    return {};
}

QList<qint64> ZVLayersOutlineView::selectedRowIndexes() const
{
    QList<qint64> rows;
    int row = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index), ++row)
        if (selectionModel()->isRowSelected(index.row(), index.parent()))
            rows.append(row);
    return rows;
}

void ZVLayersOutlineView::selectRowIndexes(const QList<qint64>& rows, bool byExtendingSelection)
{
    const QList<qint64> before = selectedRowIndexes();
    m_restoring = true;
    applyRowSelection(rows, byExtendingSelection);
    m_restoring = false;
    if (selectedRowIndexes() != before)
        m_dataSource->outlineViewSelectionDidChange();
}

void ZVLayersOutlineView::applyRowSelection(const QList<qint64>& rows, bool byExtendingSelection)
{
    QItemSelection selection;
    int row = 0;
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index), ++row)
        if (rows.contains(row))
            selection.select(index, index.siblingAtColumn(m_model->columnCount() - 1));
    selectionModel()->select(selection, (byExtendingSelection ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::ClearAndSelect) |
                                            QItemSelectionModel::Rows);
    if (!selection.isEmpty())
        selectionModel()->setCurrentIndex(selection.indexes().first(), QItemSelectionModel::NoUpdate);
}

QRect ZVLayersOutlineView::rectOfRow(int row) const { return visualRect(indexAtRow(row)); }

QRect ZVLayersOutlineView::frameOfOutlineCellAtRow(int row) const { return frameOfOutlineCellForItem(indexAtRow(row)); }

void ZVLayersOutlineView::scrollRowToVisible(int row)
{
    const QModelIndex index = indexAtRow(row);
    if (index.isValid())
        scrollTo(index);
}

bool ZVLayersOutlineView::isItemExpanded(const IMBaseLayer& layer) const
{
    const QModelIndex index = indexOfLayer(&layer);
    return index.isValid() && isExpanded(index);
}

void ZVLayersOutlineView::expandItem(const IMBaseLayer& layer, bool expandChildren)
{
    const QModelIndex index = indexOfLayer(&layer);
    if (!index.isValid())
        return;
    if (expandChildren)
        expandRecursively(index);
    else
        expand(index);
}

void ZVLayersOutlineView::collapseItem(const IMBaseLayer& layer, bool collapseChildren)
{
    const QModelIndex index = indexOfLayer(&layer);
    if (!index.isValid())
        return;
    if (collapseChildren) {
        for (int row = 0, count = m_model->rowCount(index); row < count; ++row)
            if (IMBaseLayer* child = ZVLayersOutlineModel::layerOfIndex(m_model->index(row, 0, index)))
                collapseItem(*child, true);
    }
    collapse(index);
}

platform::Rect ZVLayersOutlineView::visibleRect() const
{
    const QSize size = viewport()->size();
    return {double(horizontalScrollBar()->value()), double(verticalScrollBar()->value()), double(size.width()),
            double(size.height())};
}

void ZVLayersOutlineView::scrollRectToVisible(const platform::Rect& rect)
{
    const QSize size = viewport()->size();
    const auto scrollAxis = [](QScrollBar* bar, double origin, double extent, int visible) {
        const int value = bar->value();
        if (origin < value)
            bar->setValue(int(origin));
        else if (origin + extent > value + visible)
            bar->setValue(int(std::min(origin, origin + extent - visible)));
    };
    scrollAxis(horizontalScrollBar(), rect.origin.x, rect.size.width, size.width());
    scrollAxis(verticalScrollBar(), rect.origin.y, rect.size.height, size.height());
}

QItemSelectionModel::SelectionFlags ZVLayersOutlineView::selectionCommand(const QModelIndex& index,
                                                                           const QEvent* event) const
{
    const IMBaseLayer* layer = ZVLayersOutlineModel::layerOfIndex(index);
    if (layer && !m_dataSource->outlineViewShouldSelectItem(*layer))
        return QItemSelectionModel::NoUpdate;
    return UmbraOutlineView::selectionCommand(index, event);
}

void ZVLayersOutlineView::selectionModelChanged()
{
    if (!m_restoring)
        m_dataSource->outlineViewSelectionDidChange();
}
