#pragma once

// One option of a radio-option list: a selection band when on, a radio
// image, the option's icon and a title of one or two lines ("first/second"):
// the first in white 11-point text 5 points below the cell's top, the second
// in grey 9-point text 18 points below it, wrapped. The radio sits 8 points
// in, the icon 11 after it and the text 12 after the icon.

#include "controls/UmbraRadioButtonCell.h"

class ZVColorsPanelButtonCell : public UmbraRadioButtonCell {
public:
    ZVColorsPanelButtonCell();
    explicit ZVColorsPanelButtonCell(const QString& title);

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
    virtual Layout layoutForFrame(const QRectF& frame, QWidget* controlView) const;

    const UmbraImageSlot& currentRadioImage() const;

    static const UmbraTextAttributes& firstLineAttributes();
    static const UmbraTextAttributes& secondLineAttributes();
    static const UmbraImageSlot& selectionImage();

protected:
    // Where the pieces go: the radio's distance from the cell's left edge,
    // the gaps after the radio and after the icon, and the offsets added to
    // the icon and to the text.
    struct Spacing {
        double radioX;
        double iconGap;
        double textGap;
        QPointF iconAdjustment;
        QPointF textAdjustment;
    };
    Layout layoutWithSpacing(const QRectF& frame, const Spacing& spacing) const;
};
