#pragma once

// What a matrix may answer its dark matrix cells: offsets for the icon and
// the text of the cell with a given tag. A cell asks only a matrix that
// implements this; other matrices give no offsets.

#include <QPointF>

class ZVMatrixCellAdjusting {
public:
    virtual ~ZVMatrixCellAdjusting() = default;
    virtual QPointF _iconXadjustmentForCellWithTag(int tag) const = 0;
    virtual QPointF _textXadjustmentForCellWithTag(int tag) const = 0;
};
