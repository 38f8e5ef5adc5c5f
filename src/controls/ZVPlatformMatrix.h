#pragma once

// A grid of button cells of one size, in radio mode: a click selects the
// cell under the pointer (state on, every other cell off) and sends the
// matrix's action. Cells draw with the matrix as their control view.

#include "controls/ZVPlatformButtonCell.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ZVPlatformMatrix : public QWidget {
    Q_OBJECT

public:
    using CellFactory = std::function<std::unique_ptr<ZVPlatformButtonCell>()>;

    ZVPlatformMatrix(int rows, int columns, const QSizeF& cellSize, CellFactory makeCell, QWidget* parent = nullptr);
    ~ZVPlatformMatrix() override;

    int numberOfRows() const { return m_rows; }
    int numberOfColumns() const { return m_columns; }
    QSizeF cellSize() const { return m_cellSize; }
    QSizeF intercellSpacing() const { return m_spacing; }
    void setIntercellSpacing(const QSizeF& spacing);

    ZVPlatformButtonCell* cellAtRow(int row, int column) const;
    QRectF cellFrameAtRow(int row, int column) const;
    // The row and column under a point, or false.
    bool getRow(int* row, int* column, const QPointF& point) const;

    void selectCellAtRow(int row, int column);
    // The first cell with the tag, in row order; false when there is none.
    bool selectCellWithTag(int tag);
    ZVPlatformButtonCell* selectedCell() const;
    int selectedRow() const { return m_selectedRow; }
    int selectedColumn() const { return m_selectedColumn; }
    // The selected cell's tag, or -1.
    int selectedTag() const;

    const ZVAction& action() const { return m_action; }
    void setAction(ZVAction action) { m_action = std::move(action); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_rows = 0;
    int m_columns = 0;
    QSizeF m_cellSize;
    QSizeF m_spacing{0, 0};
    std::vector<std::unique_ptr<ZVPlatformButtonCell>> m_cells;
    int m_selectedRow = -1;
    int m_selectedColumn = -1;
    int m_trackedRow = -1;
    int m_trackedColumn = -1;
    ZVAction m_action;
};
