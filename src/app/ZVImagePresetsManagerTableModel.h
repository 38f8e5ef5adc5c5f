#pragma once

// The item model under the presets manager table: every question the view
// asks (rows, values, edits, which rows may be selected or dragged) goes to
// the presets library by its data-source and delegate operations. Columns
// are the table's identifiers, "title" first.

#include <QAbstractTableModel>
#include <QStringList>

class ZVImagePresetsManager;

class ZVImagePresetsManagerTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ZVImagePresetsManagerTableModel(QObject* parent = nullptr);

    static const QStringList& columnIdentifiers();
    static bool isNumberColumn(const QString& identifier);
    static bool isUnitsColumn(const QString& identifier);

    // Not owned; null shows nothing.
    void setDataSource(ZVImagePresetsManager* manager);
    ZVImagePresetsManager* dataSource() const { return m_manager; }

    // Rows and values asked again.
    void reload();
    // Values only: the rows stay.
    void reloadValues();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

private:
    ZVImagePresetsManager* m_manager = nullptr;
};
