#pragma once

// The column headers of the dark tables and outlines: one UmbraTableHeaderCell
// per column, made from the column's title and font whenever the columns
// change.

#include "controls/UmbraTableHeaderCell.h"

#include <QHeaderView>

#include <vector>

class UmbraTableHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit UmbraTableHeaderView(QWidget* parent = nullptr);

    const std::vector<UmbraTableHeaderCell>& headerCells() const { return m_cells; }
    void setModel(QAbstractItemModel* model) override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildCells();

    std::vector<UmbraTableHeaderCell> m_cells;
};
