/*
 * Adds keyboard control to a matrix of cells and fetches per-tag offsets from its delegate. The up
 * and down arrows change the selection and send the action, while Tab only moves m_keyCell, the
 * row-by-row index that both routes share.
 */
#include "controls/ZVColorsPanelMatrix.h"

#include <QKeyEvent>

ZVColorsPanelMatrix::ZVColorsPanelMatrix(int rows, int columns, const QSizeF& cellSize, CellFactory makeCell,
                                         QWidget* parent)
    : ZVPlatformMatrix(rows, columns, cellSize, std::move(makeCell), parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QPointF ZVColorsPanelMatrix::_iconXadjustmentForCellWithTag(int tag) const
{
    // No delegate, or a delegate with no offset for the tag, means no shift.
    const std::optional<platform::Point> offset = m_delegate ? m_delegate->matrixCellIconAdjustmentForTag(tag)
                                                             : std::nullopt;
    return offset ? QPointF(offset->x, offset->y) : QPointF();
}

QPointF ZVColorsPanelMatrix::_textXadjustmentForCellWithTag(int tag) const
{
    const std::optional<platform::Point> offset = m_delegate ? m_delegate->matrixCellTextAdjustmentForTag(tag)
                                                             : std::nullopt;
    return offset ? QPointF(offset->x, offset->y) : QPointF();
}

void ZVColorsPanelMatrix::moveUp()
{
    moveSelectionBy(-1);
}

void ZVColorsPanelMatrix::moveDown()
{
    moveSelectionBy(1);
}

void ZVColorsPanelMatrix::moveSelectionBy(int rows)
{
    const int column = std::max(0, selectedColumn());
    // With nothing selected, down starts at the first row and up at the last.
    const int row = selectedRow() < 0 ? (rows > 0 ? 0 : numberOfRows() - 1) : selectedRow() + rows;
    ZVPlatformButtonCell* cell = cellAtRow(row, column);
    // A missing or disabled target ends the move: the selection stays, no action is sent, and a
    // disabled cell is not skipped over.
    if (!cell || !cell->isEnabled())
        return;
    selectCellAtRow(row, column);
    // Keeps Tab in step with the arrows: row 2, column 1 of 3 columns is cell 7.
    m_keyCell = row * numberOfColumns() + column;
    // Sent after the selection changes, so the receiver sees the new cell.
    if (const ZVAction& send = action())
        send(this);
}

// The arrows are the matrix's own: handled here, never passed on.
void ZVColorsPanelMatrix::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down) {
        moveDown();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Up) {
        moveUp();
        event->accept();
        return;
    }
    ZVPlatformMatrix::keyPressEvent(event);
}

// Tab steps through the cells before the focus leaves the matrix.
bool ZVColorsPanelMatrix::focusNextPrevChild(bool next)
{
    const int count = numberOfRows() * numberOfColumns();
    const int target = m_keyCell + (next ? 1 : -1);
    if (target >= 0 && target < count) {
        m_keyCell = target;
        update();
        return true;
    }
    // Leaving forwards resets to the first cell and backwards to the last. With 4 cells, Tab on
    // cell 3 gives target 4, so the index returns to 0 and the base class moves the focus.
    m_keyCell = next ? 0 : std::max(0, count - 1);
    return ZVPlatformMatrix::focusNextPrevChild(next);
}
