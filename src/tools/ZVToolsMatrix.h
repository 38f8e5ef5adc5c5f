#pragma once

// ZVToolsMatrix: the tools palette's two columns of tool cells (the cell at
// row r and column c has the index c + 2r). Pressing a cell and dragging
// across the palette selects and animates each tool the pointer enters; the
// release sends the action (the tools controller changes to the selected
// cell's tool), wherever it happens. A double click on a cell pulses the
// tool's icon and sends the tool its double-click action. A click acts at
// once even while the application is inactive, and there is always a
// selected cell.

#include "controls/ZVPlatformMatrix.h"

class ZVToolsController;

class ZVToolsMatrix : public ZVPlatformMatrix {
    Q_OBJECT

public:
    // The target is not owned.
    ZVToolsMatrix(int rows, ZVToolsController& target, QWidget* parent = nullptr);

    bool allowsEmptySelection() const { return false; }
    bool acceptsFirstMouse() const { return true; }
    ZVPlatformButtonCell* cellWithTag(int tag) const;
    // The row and column of the cell with the tag, or false.
    bool getRowOfCellWithTag(int tag, int* row, int* column) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // True when the point lies on a cell.
    bool _updateWithEvent(QPointF point);
    void unhighlightAll();

    ZVToolsController& m_target;
    bool m_tracking = false;
};
