/*
 * Greys out what the rule rejects by clearing item flags, so rejected rows stay in the list.
 */
#include "paint/ZVBrushImportPanelFilter.h"

#include <QFileSystemModel>

bool ZVBrushImportPanelFilter::shouldEnablePath(const QString& path, bool isFolder)
{
    if (isFolder)
        return true;
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String("zvb")) || lower.endsWith(QLatin1String("abr"));
}

Qt::ItemFlags ZVBrushImportPanelFilter::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    // Over any other source model there are no paths to judge, so the flags pass unchanged.
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || !index.isValid())
        return flags;
    // The file model understands only its own indexes, not the proxy's.
    const QModelIndex source = mapToSource(index);
    if (!m_rule(files->filePath(source), files->isDir(source)))
        flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return flags;
}
