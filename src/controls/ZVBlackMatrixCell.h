#pragma once

// A radio cell for button matrices: a selection band when on, a radio
// image, an icon and a title of one or two lines ("first/second"): the
// first in white 11-point text 5 points below the cell's top, the second in
// grey 9-point text 18 points below it. The matrix can shift the icon and
// the text per cell (ZVMatrixCellAdjusting).

#include "controls/UmbraRadioButtonCell.h"

class ZVBlackMatrixCell : public UmbraRadioButtonCell {
public:
    ZVBlackMatrixCell();
    explicit ZVBlackMatrixCell(const QString& title);

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    // The layout of one drawing, for the given frame and control view.
    struct Layout {
        QRectF selectionBand; // empty when the cell is off
        QPointF radioOrigin;
        QPointF iconOrigin;
        QString firstLine;
        QString secondLine;
        QRectF firstLineRect;  // empty without a first line
        QRectF secondLineRect; // empty without a second line
    };
    Layout layoutForFrame(const QRectF& frame, QWidget* controlView) const;

    const UmbraImageSlot& currentRadioImage() const;

    static const UmbraTextAttributes& firstLineAttributes();
    static const UmbraTextAttributes& secondLineAttributes();
    static const UmbraImageSlot& selectionImage();
};
