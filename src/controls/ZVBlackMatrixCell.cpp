/*
 * Lays out the cell with the base class's layoutWithSpacing(), adding the shifts that the control
 * view gives for this cell's tag.
 */
#include "controls/ZVBlackMatrixCell.h"

#include "controls/ZVMatrixCellAdjusting.h"

#include <QWidget>

ZVBlackMatrixCell::ZVBlackMatrixCell() = default;

ZVBlackMatrixCell::ZVBlackMatrixCell(const QString& title) : ZVColorsPanelButtonCell(title) {}

ZVBlackMatrixCell::Layout ZVBlackMatrixCell::layoutForFrame(const QRectF& frame, QWidget* controlView) const
{
    // The cast gives null for a null view or one without the interface, and both shifts are then
    // zero.
    const auto* adjusting = dynamic_cast<const ZVMatrixCellAdjusting*>(controlView);
    const QPointF icon = adjusting ? adjusting->_iconXadjustmentForCellWithTag(tag()) : QPointF();
    const QPointF text = adjusting ? adjusting->_textXadjustmentForCellWithTag(tag()) : QPointF();
    return layoutWithSpacing(frame, {5, 8, 8, icon, text});
}
