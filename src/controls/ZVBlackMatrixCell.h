#pragma once

// The dark matrix cell: an option cell whose pieces sit closer together (the
// radio 5 points in, the icon 8 after it, the text 8 after the icon) and
// whose matrix can shift the icon and the text per cell
// (ZVMatrixCellAdjusting).

#include "controls/ZVColorsPanelButtonCell.h"

class ZVBlackMatrixCell : public ZVColorsPanelButtonCell {
public:
    ZVBlackMatrixCell();
    explicit ZVBlackMatrixCell(const QString& title);

    Layout layoutForFrame(const QRectF& frame, QWidget* controlView) const override;
};
