#pragma once

// The cell of the dark password field: the dark bezel when bezeled, then the
// platform's hidden text.

#include "controls/UmbraTextFieldCell.h"

class ZVBlackSecureTextFieldCell : public UmbraTextFieldCell {
public:
    using UmbraTextFieldCell::UmbraTextFieldCell;

    // One bullet per character of the title.
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
};
