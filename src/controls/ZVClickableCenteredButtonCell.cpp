/*
 * Stacks the image and the label as one vertically centred block. Both positions derive from
 * margin(), which measures the title, the image and the control, so a change there moves the two
 * together.
 */
#include "controls/ZVClickableCenteredButtonCell.h"

#include "controls/UmbraStyle.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

ZVClickableCenteredButtonCell::ZVClickableCenteredButtonCell() : ZVClickableCenteredButtonCell(QString()) {}

ZVClickableCenteredButtonCell::ZVClickableCenteredButtonCell(const QString& title)
    : ZVPlatformButtonCell(title), m_labelAttributes(UmbraStyle::systemFontOfSize(11), Qt::white, Qt::AlignLeft)
{
}

// For a control 80 high, an image of 32, text of 14 and the default distance, this is (80 - 8 - 32
// - 14) / 2 = 13: the image spans 13 to 45 and the label starts at 80 - 14 - 13 = 53, 8 below it.
// Content taller than the control makes the result negative.
float ZVClickableCenteredButtonCell::margin(QWidget* controlView) const
{
    if (title().isEmpty() || !controlView)
        return 0.0f;
    const float textHeight = static_cast<float>(m_labelAttributes.sizeOfString(title()).height());
    const float imageHeight = static_cast<float>(image().deviceIndependentSize().height());
    return (static_cast<float>(controlView->height()) - m_dist - imageHeight - textHeight) / 2;
}

QPointF ZVClickableCenteredButtonCell::labelOrigin(QWidget* controlView) const
{
    const QSizeF text = m_labelAttributes.sizeOfString(title());
    const QSizeF control = controlView ? QSizeF(controlView->size()) : QSizeF();
    return {std::round((control.width() - text.width()) / 2), control.height() - text.height() - margin(controlView)};
}

QRectF ZVClickableCenteredButtonCell::imageRectForFrame(const QRectF& frame, QWidget* controlView) const
{
    // Only the frame's x and width are used; the vertical place comes from the control view, and
    // without a title the image starts at 0.
    return {frame.x(), margin(controlView), frame.width(), image().deviceIndependentSize().height()};
}

void ZVClickableCenteredButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!title().isEmpty()) {
        const QPointF origin = labelOrigin(controlView);
        const QSizeF text = m_labelAttributes.sizeOfString(title());
        m_labelAttributes.drawInRect(painter, QRectF(origin, QSizeF(std::ceil(text.width()) + 1, std::ceil(text.height()))),
                                     title());
    }
    if (!image().isNull())
        drawImage(painter, image(), imageRectForFrame(frame, controlView), controlView);
    painter.restore();
}
