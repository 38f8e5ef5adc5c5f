#pragma once

// A two-state image button cell. Bordered, it fills its frame with a dark
// slate colour, outlines it and shows the image pressed in while on; not
// bordered, it shows the alternate image while on and the image while off.

#include "controls/ZVPlatformButtonCell.h"

class ZVTogglingButtonCell : public ZVPlatformButtonCell {
public:
    ZVTogglingButtonCell();
    explicit ZVTogglingButtonCell(const QString& title);

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    static QColor fillColor();
    static QColor borderColor();
};
