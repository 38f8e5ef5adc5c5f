/*
 * Presents the layer tree to a Qt tree view as rows with two columns. Each index carries the bare
 * address of its layer, which layerOfIndex reads back, so an index must not outlive its layer and
 * reset() has to follow a change of the tree. The root layer appears as the invalid index and as a
 * null item in calls to the data source. index() and parent() must agree on row numbers, because
 * Qt walks the tree through both.
 */
#include "layers_palette/ZVLayersOutlineModel.h"

#include "layers_palette/ZVLayersOutlineView.h"
#include "model/IMGroupLayer.h"

namespace {

// The row cell holds the tree; the eye follows it.
const QString& identifierAt(int column)
{
    return column == 0 ? ZVLayersOutlineView::cellColumn : ZVLayersOutlineView::visibleColumn;
}

} // namespace

ZVLayersOutlineModel::ZVLayersOutlineModel(ZVLayersOutlineDataSource* dataSource, QObject* parent)
    : QAbstractItemModel(parent), m_dataSource(dataSource)
{
}

QString ZVLayersOutlineModel::columnIdentifier(int column) { return identifierAt(column); }

IMBaseLayer* ZVLayersOutlineModel::layerOfIndex(const QModelIndex& index)
{
    return index.isValid() ? static_cast<IMBaseLayer*>(index.internalPointer()) : nullptr;
}

void ZVLayersOutlineModel::reset()
{
    // The empty pair is enough to make attached views drop their indexes. They lose their open
    // groups and selection with them, which is why ZVLayersOutlineView::reloadData saves and
    // restores both.
    beginResetModel();
    endResetModel();
}

QModelIndex ZVLayersOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    // The test against rowCount keeps the data source from being asked for a child it does not
    // have.
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return {};
    const auto child = m_dataSource->outlineViewChild(row, layerOfIndex(parent));
    return child ? createIndex(row, column, child.get()) : QModelIndex();
}

QModelIndex ZVLayersOutlineModel::parent(const QModelIndex& child) const
{
    const IMBaseLayer* layer = layerOfIndex(child);
    const auto group = layer ? layer->parentLayer() : nullptr;
    // The root layer has no row.
    if (!group || !group->parentLayer())
        return {};
    // A parent index needs the group's own row, which is its place among the grandparent's
    // children; it is searched by identity and given in column 0, where children hang.
    const auto grandparent = group->parentLayer();
    const IMBaseLayer* grandparentItem = grandparent->parentLayer() ? grandparent.get() : nullptr;
    const int count = m_dataSource->outlineViewNumberOfChildrenOfItem(grandparentItem);
    for (int row = 0; row < count; ++row)
        if (m_dataSource->outlineViewChild(row, grandparentItem).get() == group.get())
            return createIndex(row, 0, group.get());
    return {};
}

int ZVLayersOutlineModel::rowCount(const QModelIndex& parent) const
{
    // Children belong to column 0 alone, as Qt expects of a tree; the eye cells have none.
    if (parent.column() > 0)
        return 0;
    const IMBaseLayer* item = layerOfIndex(parent);
    if (item && !m_dataSource->outlineViewIsItemExpandable(*item))
        return 0;
    return m_dataSource->outlineViewNumberOfChildrenOfItem(item);
}

int ZVLayersOutlineModel::columnCount(const QModelIndex&) const { return 2; }

bool ZVLayersOutlineModel::hasChildren(const QModelIndex& parent) const
{
    // For a layer the answer is whether it can be opened, not how many children it has, so no
    // counting is needed. The invalid index stands for the whole list.
    const IMBaseLayer* item = layerOfIndex(parent);
    if (!item)
        return !parent.isValid() && rowCount(parent) > 0;
    return parent.column() == 0 && m_dataSource->outlineViewIsItemExpandable(*item);
}

QVariant ZVLayersOutlineModel::data(const QModelIndex& index, int role) const
{
    IMBaseLayer* layer = layerOfIndex(index);
    if (!layer)
        return {};
    const QString& column = identifierAt(index.column());
    const QVariant value = m_dataSource->outlineViewObjectValueForTableColumn(column, *layer);
    // Until the row cell draws them, the eye is a check box and the name text.
    if (column == ZVLayersOutlineView::visibleColumn) {
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value;
    return {};
}

bool ZVLayersOutlineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    IMBaseLayer* layer = layerOfIndex(index);
    if (!layer)
        return false;
    const QString& column = identifierAt(index.column());
    // data() hands out a check state while the data source works with a bool, so the value is
    // converted back here.
    if (column == ZVLayersOutlineView::visibleColumn && role == Qt::CheckStateRole)
        m_dataSource->outlineViewSetObjectValue(value.toInt() == Qt::Checked, column, *layer);
    else if (role == Qt::EditRole)
        m_dataSource->outlineViewSetObjectValue(value, column, *layer);
    else
        return false;
    // Reached only after a value went to the data source; unsupported roles have already returned
    // false.
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags ZVLayersOutlineModel::flags(const QModelIndex& index) const
{
    IMBaseLayer* layer = layerOfIndex(index);
    if (!layer)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Names are edited in the row cell; the view decides when.
    if (index.column() == 0 && m_dataSource->outlineViewShouldEditTableColumn(*layer))
        flags |= Qt::ItemIsEditable;
    return flags;
}
