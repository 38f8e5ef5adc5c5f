/*
 * Measures and draws text from one set of attributes. displayedString() decides what fits on a
 * line, and drawInRect() draws that result, so both agree on where a title is cut. An object is
 * not changed by these calls; withColor() answers a changed copy.
 */
#include "controls/UmbraTextAttributes.h"

#include <QFontMetricsF>
#include <QPainter>

UmbraTextAttributes UmbraTextAttributes::withColor(const QColor& color) const
{
    UmbraTextAttributes copy = *this;
    copy.m_color = color;
    return copy;
}

QSizeF UmbraTextAttributes::sizeOfString(const QString& text) const
{
    const QFontMetricsF metrics(m_font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

double UmbraTextAttributes::lineHeight() const
{
    return QFontMetricsF(m_font).height();
}

QString UmbraTextAttributes::displayedString(const QString& text, double width) const
{
    // A negative width counts as 0. Wrapped text comes back whole, since it is broken only while
    // drawing.
    const QFontMetricsF metrics(m_font);
    if (m_lineBreak == LineBreak::TruncateTail)
        return metrics.elidedText(text, Qt::ElideRight, std::max(0.0, width));
    return text;
}

void UmbraTextAttributes::drawInRect(QPainter& painter, const QRectF& rect, const QString& text) const
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setFont(m_font);
    painter.setPen(m_color);
    // Intersecting keeps the caller's clip in force and cuts off wrapped lines that run below the
    // rectangle.
    painter.setClipRect(rect, Qt::IntersectClip);
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    if (m_lineBreak == LineBreak::TruncateTail) {
        painter.drawText(rect, int(horizontal | Qt::AlignTop | Qt::TextSingleLine),
                         displayedString(text, rect.width()));
    } else {
        painter.drawText(rect, int(horizontal | Qt::AlignTop | Qt::TextWordWrap), text);
    }
    painter.restore();
}
