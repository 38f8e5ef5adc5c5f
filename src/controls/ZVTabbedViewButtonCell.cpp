/*
 * Places a small white label under an icon and draws both. The layout is computed from the
 * button's size and the cell's title and image, separately from painting.
 */
#include "controls/ZVTabbedViewButtonCell.h"

#include "controls/UmbraStyle.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

ZVTabbedViewButtonCell::ZVTabbedViewButtonCell(const QString& title)
    : ZVPlatformButtonCell(title), m_labelAttributes(UmbraStyle::systemFontOfSize(11), Qt::white)
{
}

ZVTabbedViewButtonCell::Layout ZVTabbedViewButtonCell::layoutForButtonSize(const QSizeF& buttonSize) const
{
    Layout layout;
    if (title().isEmpty())
        return layout;
    const QSizeF label = m_labelAttributes.sizeOfString(title());
    const float iconHeight = image().isNull() ? 0.0f : static_cast<float>(image().deviceIndependentSize().height());
    // Splits the height left over evenly: with a height of 60, m_dist of 2, an icon 32 high and a
    // label 14 high, the margin is 6, the label's y is 40 and iconTop is 9.
    const float margin = (static_cast<float>(buttonSize.height()) - m_dist - iconHeight - static_cast<float>(label.height())) / 2.0f;
    // The label's bottom edge stands `margin` above the button's bottom edge.
    const double x = std::round((buttonSize.width() - label.width()) / 2.0);
    const double y = std::round(buttonSize.height() - label.height() - margin);
    layout.labelRect = QRectF(x, y, label.width(), label.height());
    layout.iconTop = margin + 3.0f;
    return layout;
}

void ZVTabbedViewButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The view's full size is preferred; the frame serves only when there is no view.
    const QSizeF buttonSize = controlView ? QSizeF(controlView->size()) : frame.size();
    const Layout layout = layoutForButtonSize(buttonSize);
    if (!layout.labelRect.isEmpty()) {
        QRectF textRect = layout.labelRect;
        // Rounding up and adding one leaves slack, so a fractional text width does not cut off the
        // last letter.
        textRect.setWidth(std::ceil(textRect.width()) + 1);
        m_labelAttributes.drawInRect(painter, textRect, title());
    }
    if (!image().isNull()) {
        const double iconHeight = image().deviceIndependentSize().height();
        const QRectF iconRect(std::round(frame.x()), std::round(layout.iconTop), std::round(frame.width()), std::round(iconHeight));
        drawImage(painter, image(), iconRect, controlView);
    }
    painter.restore();
}
