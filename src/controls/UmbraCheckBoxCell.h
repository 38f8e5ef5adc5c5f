#pragma once

// The dark check box: one of four images (on or off, normal or pressed),
// left in the cell beside its title or centred without one, drawn at 75%
// when disabled, with an 11-point title in white (0.7 grey when disabled).

#include "controls/UmbraTextAttributes.h"
#include "controls/ZVPlatformButtonCell.h"

class UmbraImageSlot;

class UmbraCheckBoxCell : public ZVPlatformButtonCell {
public:
    UmbraCheckBoxCell();
    explicit UmbraCheckBoxCell(const QString& title);

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    // The image for the present state and highlight.
    const UmbraImageSlot& currentImage() const;
    // Where the box is drawn for the given frame.
    QPointF imageOriginForFrame(const QRectF& frame) const;
    QRectF titleRectForFrame(const QRectF& frame) const;
    // Built for every drawing: white when enabled, 0.7 grey when not.
    UmbraTextAttributes titleAttributes() const;

private:
    static void loadImages();
};
