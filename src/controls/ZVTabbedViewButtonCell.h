#pragma once

// The cell of a tab button: the icon above a white 11-point label, both
// centred, with a gap of `dist` between them.

#include "controls/UmbraTextAttributes.h"
#include "controls/ZVPlatformButtonCell.h"

class ZVTabbedViewButtonCell : public ZVPlatformButtonCell {
public:
    explicit ZVTabbedViewButtonCell(const QString& title = QString());

    const UmbraTextAttributes& labelAttributes() const { return m_labelAttributes; }
    float dist() const { return m_dist; }

    // Where the label and the icon go in a button of the given size (y downward).
    struct Layout {
        QRectF labelRect; // empty without a title
        double iconTop = 3;
    };
    Layout layoutForButtonSize(const QSizeF& buttonSize) const;

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

private:
    UmbraTextAttributes m_labelAttributes;
    float m_dist = 8.0f;
};
