#pragma once

// An image button with a label centred below it: the label sits 5 points
// above the control's bottom, the image fills the rest of the cell.

#include "controls/UmbraTextAttributes.h"
#include "controls/ZVPlatformButtonCell.h"

class ZVClickableButtonCell : public ZVPlatformButtonCell {
public:
    ZVClickableButtonCell();
    explicit ZVClickableButtonCell(const QString& title);

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    // 11-point system font in opaque white.
    const UmbraTextAttributes& labelAttributes() const { return m_labelAttributes; }
    // Where the label's top left and the image's rectangle go.
    QPointF labelOrigin(QWidget* controlView) const;
    QRectF imageRectForFrame(const QRectF& frame, QWidget* controlView) const;

private:
    UmbraTextAttributes m_labelAttributes;
};
