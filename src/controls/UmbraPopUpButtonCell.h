#pragma once

// The dark pop-up cell: left cap, stretched fill and right cap (normal or
// pressed), always 20 points high from the frame's top, the selected item's
// image and its title on one line (line breaks become spaces), truncated at
// its end, white at alpha 0.8 (0.7 grey when disabled).

#include "controls/UmbraTextAttributes.h"
#include "controls/ZVPlatformPopUpButtonCell.h"

class UmbraImageSlot;

class UmbraPopUpButtonCell : public ZVPlatformPopUpButtonCell {
public:
    UmbraPopUpButtonCell(const QString& title = {}, bool pullsDown = false);

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    // The title as it is drawn: carriage return and line feed pairs, then
    // carriage returns, then line feeds each become one space.
    static QString flattenedTitle(const QString& title);
    QRectF titleRectForFrame(const QRectF& frame) const;
    // How far right of the left cap the title starts: the selected item's image width + 6, or 0.
    double titleOffset() const;
    static const UmbraTextAttributes& titleAttributes();
    static const UmbraTextAttributes& disabledTitleAttributes();

    static constexpr double imageHeight = 20;

    struct CapImages {
        const UmbraImageSlot* left;
        const UmbraImageSlot* fill;
        const UmbraImageSlot* right;
    };
    CapImages currentImages() const;

private:
    static void loadImages();
};
