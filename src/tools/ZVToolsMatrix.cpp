/*
 * Turns mouse events into a selection, an animation and one action at the end. Press, double click
 * and move all pass through _updateWithEvent, which finds the cell, selects it and has the
 * controller animate its tool. m_tracking joins a press to its release, and only that release
 * calls the action, which reads the selected tag.
 */
#include "tools/ZVToolsMatrix.h"

#include "tools/ZVToolCell.h"
#include "tools/ZVToolsController.h"

#include <QMouseEvent>

ZVToolsMatrix::ZVToolsMatrix(int rows, ZVToolsController& target, QWidget* parent)
    : ZVPlatformMatrix(rows, 2, ZVToolCell::frameImage().deviceIndependentSize(),
                       [] { return std::make_unique<ZVToolCell>(); }, parent),
      m_target(target)
{
    setObjectName(QStringLiteral("ZVToolsMatrix"));
    setAttribute(Qt::WA_AcceptTouchEvents, false);
}

ZVPlatformButtonCell* ZVToolsMatrix::cellWithTag(int tag) const
{
    int row = 0;
    int column = 0;
    return getRowOfCellWithTag(tag, &row, &column) ? cellAtRow(row, column) : nullptr;
}

bool ZVToolsMatrix::getRowOfCellWithTag(int tag, int* row, int* column) const
{
    for (int r = 0; r < numberOfRows(); ++r) {
        for (int c = 0; c < numberOfColumns(); ++c) {
            // Row by row, the first match wins; on failure row and column stay untouched.
            if (cellAtRow(r, c)->tag() == tag) {
                *row = r;
                *column = c;
                return true;
            }
        }
    }
    return false;
}

void ZVToolsMatrix::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    _updateWithEvent(event->position());
}

// The second press of a double click.
void ZVToolsMatrix::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    // A double click that misses the cells stops here, but tracking is on, so its release still
    // sends the action.
    if (!_updateWithEvent(event->position()))
        return;
    ZVTool* tool = m_target.toolFromClass(ZVToolsController::toolClassFromTag(selectedTag()));
    if (!tool)
        return;
    m_target.willSendDoubleClickActionToTool(*tool);
    tool->performDoubleClickAction();
}

void ZVToolsMatrix::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking)
        _updateWithEvent(event->position());
}

void ZVToolsMatrix::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the action runs, so the drag is already over for whatever the action does.
    m_tracking = false;
    unhighlightAll();
    if (action())
        action()(this);
}

bool ZVToolsMatrix::_updateWithEvent(QPointF point)
{
    int row = -1;
    int column = -1;
    // Off the cells the selection stays, so a release outside acts on the last cell entered.
    if (!getRow(&row, &column, point))
        return false;
    // Moving within one cell must not restart its animation at every mouse event.
    if (row == selectedRow() && column == selectedColumn())
        return true;
    unhighlightAll();
    selectCellAtRow(row, column);
    selectedCell()->setHighlighted(true);
    const QPointF centre = m_target.centerPointWithRow(row, column);
    // Uses the tag just selected, so it must follow selectCellAtRow.
    if (ZVTool* tool = m_target.toolFromClass(ZVToolsController::toolClassFromTag(selectedTag())))
        m_target.animateTool(*tool, centre);
    update();
    return true;
}

void ZVToolsMatrix::unhighlightAll()
{
    for (int r = 0; r < numberOfRows(); ++r)
        for (int c = 0; c < numberOfColumns(); ++c)
            cellAtRow(r, c)->setHighlighted(false);
    update();
}
