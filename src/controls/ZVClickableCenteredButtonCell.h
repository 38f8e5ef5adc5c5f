#pragma once

// An image button whose image and label are centred together as one block,
// `dist` points apart (8 by default).

#include "controls/UmbraTextAttributes.h"
#include "controls/ZVPlatformButtonCell.h"

class ZVClickableCenteredButtonCell : public ZVPlatformButtonCell {
public:
    ZVClickableCenteredButtonCell();
    explicit ZVClickableCenteredButtonCell(const QString& title);

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    float dist() const { return m_dist; }
    void setDist(float dist) { m_dist = dist; }
    const UmbraTextAttributes& labelAttributes() const { return m_labelAttributes; }

    // The space above the image (and below the label): half of what the
    // control's height leaves; 0 without a title.
    float margin(QWidget* controlView) const;
    QPointF labelOrigin(QWidget* controlView) const;
    QRectF imageRectForFrame(const QRectF& frame, QWidget* controlView) const;

private:
    UmbraTextAttributes m_labelAttributes;
    float m_dist = 8.0f;
};
