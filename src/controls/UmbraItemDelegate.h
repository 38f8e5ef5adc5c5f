#pragma once

// The item delegate of the dark tables and outlines: every cell it draws is
// first handed to the view's prepared-cell hook, which gives it white text
// and takes its highlight away.

#include <QStyledItemDelegate>

#include <functional>

class UmbraItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using PrepareCell = std::function<void(QStyleOptionViewItem& cell, const QModelIndex& index)>;

    UmbraItemDelegate(PrepareCell prepareCell, QObject* parent);

    // The cell as it will be drawn: the platform's preparation, then the hook.
    QStyleOptionViewItem preparedCell(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    PrepareCell m_prepareCell;
};
