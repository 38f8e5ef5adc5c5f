/*
 * Presents the presets manager to a Qt view as a flat table. A column number becomes a text
 * identifier, and reads, edits and the question whether a row can be selected go on to the manager
 * under that identifier. The model stores no rows of its own, so it cannot notice changes: after
 * the manager's lists change, reload must be called, and reloadValues when just cell contents
 * differ.
 */
#include "app/ZVImagePresetsManagerTableModel.h"

#include "app/ZVImagePresetsManager.h"
#include "platform/LocalizedString.h"

ZVImagePresetsManagerTableModel::ZVImagePresetsManagerTableModel(QObject* parent) : QAbstractTableModel(parent) {}

const QStringList& ZVImagePresetsManagerTableModel::columnIdentifiers()
{
    // The position here is the column number. The titles in headerData follow the same order, and
    // the manager opens column 0 to name a new preset, so a reordering must change all three.
    static const QStringList identifiers = {
        QStringLiteral("title"),  QStringLiteral("width"),      QStringLiteral("width_units"),
        QStringLiteral("height"), QStringLiteral("height_units"), QStringLiteral("resolution"),
        QStringLiteral("resolution_units"),
    };
    return identifiers;
}

bool ZVImagePresetsManagerTableModel::isNumberColumn(const QString& identifier)
{
    return identifier == QLatin1String("width") || identifier == QLatin1String("height")
        || identifier == QLatin1String("resolution");
}

bool ZVImagePresetsManagerTableModel::isUnitsColumn(const QString& identifier)
{
    return identifier.endsWith(QLatin1String("_units"));
}

void ZVImagePresetsManagerTableModel::setDataSource(ZVImagePresetsManager* manager)
{
    // The pointer changes between begin and end, so views discard indexes that belonged to the
    // former source.
    beginResetModel();
    m_manager = manager;
    endResetModel();
}

void ZVImagePresetsManagerTableModel::reload()
{
    // The manager's rows have already changed by now; the reset makes views ask again. It also
    // drops the selection, which is why the manager selects a row after reloading.
    beginResetModel();
    endResetModel();
}

void ZVImagePresetsManagerTableModel::reloadValues()
{
    // Without rows there is no valid index to report. Unlike a reset, dataChanged keeps the
    // selection and the scroll position.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ZVImagePresetsManagerTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() || !m_manager ? 0 : m_manager->numberOfRowsInTableView();
}

int ZVImagePresetsManagerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

QVariant ZVImagePresetsManagerTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_manager || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_manager->tableViewObjectValue(columnIdentifiers().value(index.column()), index.row());
}

bool ZVImagePresetsManagerTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_manager || !index.isValid() || role != Qt::EditRole)
        return false;
    // True says that the edit was passed on; the manager may still have limited or ignored the
    // value.
    m_manager->tableViewSetObjectValue(value, columnIdentifiers().value(index.column()), index.row());
    return true;
}

QVariant ZVImagePresetsManagerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = {"Name", "Width", "", "Height", "", "Resolution", ""};
    const char* title = section >= 0 && section < int(std::size(titles)) ? titles[section] : "";
    return *title ? platform::localizedString(title) : QString();
}

Qt::ItemFlags ZVImagePresetsManagerTableModel::flags(const QModelIndex& index) const
{
    if (!m_manager || !index.isValid())
        return Qt::NoItemFlags;
    // Header rows are shown, never selected, edited or dragged.
    if (!m_manager->tableViewShouldSelectRow(index.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Unit cells get no in-place editor through this flag, though setData still takes values for
    // them.
    if (!isUnitsColumn(columnIdentifiers().value(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}
