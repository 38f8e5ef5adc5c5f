#pragma once

// The dark radio button: "HUDRadioOnN" when on, "HUDRadioOffN" when not, and
// "HUDRadioOnP" while pressed whatever the state, drawn the same whether
// enabled or not, with a left-aligned 11-point title.

#include "controls/UmbraTextAttributes.h"
#include "controls/ZVPlatformButtonCell.h"

class UmbraImageSlot;

class UmbraRadioButtonCell : public ZVPlatformButtonCell {
public:
    UmbraRadioButtonCell();
    explicit UmbraRadioButtonCell(const QString& title);

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    const UmbraImageSlot& currentImage() const;
    QRectF titleRectForFrame(const QRectF& frame) const;
    static const UmbraTextAttributes& titleAttributes();

    // The class-wide radio images, shared with the matrix cell.
    static const UmbraImageSlot& radioOffImage();
    static const UmbraImageSlot& radioOnImage();
    static const UmbraImageSlot& radioPressedImage();
};
