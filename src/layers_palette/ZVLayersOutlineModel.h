#pragma once

// The item model under the layers outline: it holds nothing itself and asks
// the data source at every question, so a reset is all a reload needs.

#include <QAbstractItemModel>

class IMBaseLayer;
class ZVLayersOutlineDataSource;

class ZVLayersOutlineModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit ZVLayersOutlineModel(ZVLayersOutlineDataSource* dataSource, QObject* parent = nullptr);

    static QString columnIdentifier(int column);
    static IMBaseLayer* layerOfIndex(const QModelIndex& index);

    void reset();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ZVLayersOutlineDataSource* m_dataSource; // not owned
};
