#pragma once

// The model filter of the brush import panel: folders and names ending in
// "zvb" or "abr", in any letter case, can be chosen; everything else is shown
// greyed out. Other panels give their own rule.
//
//   panel->setProxyModel(new ZVBrushImportPanelFilter(panel));

#include <QSortFilterProxyModel>

#include <functional>

class ZVBrushImportPanelFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using Rule = std::function<bool(const QString& path, bool isFolder)>;

    explicit ZVBrushImportPanelFilter(QObject* parent = nullptr, Rule rule = shouldEnablePath)
        : QSortFilterProxyModel(parent), m_rule(std::move(rule))
    {
    }

    static bool shouldEnablePath(const QString& path, bool isFolder);
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Rule m_rule;
};
