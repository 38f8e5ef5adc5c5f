/*
 * Lays out and paints a label near the control's bottom edge with the image above it. Drawing asks
 * the two geometry methods for positions, and both measure the title with the same text
 * attributes.
 */
#include "controls/ZVClickableButtonCell.h"

#include "controls/UmbraStyle.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

ZVClickableButtonCell::ZVClickableButtonCell() : ZVClickableButtonCell(QString()) {}

ZVClickableButtonCell::ZVClickableButtonCell(const QString& title)
    : ZVPlatformButtonCell(title), m_labelAttributes(UmbraStyle::systemFontOfSize(11), Qt::white, Qt::AlignLeft)
{
}

QPointF ZVClickableButtonCell::labelOrigin(QWidget* controlView) const
{
    const QSizeF text = m_labelAttributes.sizeOfString(title());
    const QSizeF control = controlView ? QSizeF(controlView->size()) : QSizeF();
    // An 80 × 60 control with a 31 × 14 label gives x = round(24.5) = 25 and y = 60 - 14 - 5 = 41.
    return {std::round((control.width() - text.width()) / 2), control.height() - text.height() - 5};
}

QRectF ZVClickableButtonCell::imageRectForFrame(const QRectF& frame, QWidget*) const
{
    // An empty title reserves no text height, so the image gets all but the top 5 points.
    const double textHeight = title().isEmpty() ? 0.0 : m_labelAttributes.sizeOfString(title()).height();
    return {frame.x(), frame.y() + 5, frame.width(), frame.height() - 5 - textHeight};
}

void ZVClickableButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!title().isEmpty()) {
        const QPointF origin = labelOrigin(controlView);
        const QSizeF text = m_labelAttributes.sizeOfString(title());
        // Rounded up with a spare point of width, so the rectangle is never narrower than the
        // measured text.
        m_labelAttributes.drawInRect(painter, QRectF(origin, QSizeF(std::ceil(text.width()) + 1, std::ceil(text.height()))),
                                     title());
    }
    // Only the image: the label above is this cell's own.
    if (!image().isNull())
        drawImage(painter, image(), imageRectForFrame(frame, controlView), controlView);
    painter.restore();
}
