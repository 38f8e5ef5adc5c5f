#pragma once

// The model filter of the brush import panel: folders and names ending in
// "zvb" or "abr", in any letter case, can be chosen; everything else is shown
// greyed out.
//
//   panel->setProxyModel(new ZVBrushImportPanelFilter(panel));

#include <QSortFilterProxyModel>

class ZVBrushImportPanelFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    static bool shouldEnablePath(const QString& path, bool isFolder);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};
