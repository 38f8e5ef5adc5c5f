#pragma once

// The dark push-button cell: left cap, stretched fill and right cap images
// (pressed, normal, or the blue set of the default button whose key
// equivalent is Return), a centred 11-point title truncated at its end, or
// the single help-button image for bezel style 9. A cell with an image keeps
// the plain interior drawing.

#include "controls/UmbraTextAttributes.h"
#include "controls/ZVPlatformButtonCell.h"

class UmbraImageSlot;

class UmbraButtonCell : public ZVPlatformButtonCell {
public:
    UmbraButtonCell();
    explicit UmbraButtonCell(const QString& title);

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    // Shared by all push-button cells: centred, 11 points, white at alpha 0.8.
    static const UmbraTextAttributes& titleAttributes();
    // The images the cell uses now: left cap, fill, right cap.
    struct CapImages {
        const UmbraImageSlot* left;
        const UmbraImageSlot* fill;
        const UmbraImageSlot* right;
    };
    CapImages currentImages() const;
    // Where the interior drawing puts the title, for the given frame.
    QRectF titleRectForFrame(const QRectF& frame) const;
    bool isDefaultButton() const;

private:
    static void loadImages();
};
