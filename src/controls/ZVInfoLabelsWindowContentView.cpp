/*
 * Paints the label in three layers: the plate with its shadow, the colour square if there is one,
 * and the text. The setters only store their values, so the caller has to request a repaint after
 * them. The string is guarded by a mutex and painted from a copy; the colour is read without a
 * lock.
 */
#include "controls/ZVInfoLabelsWindowContentView.h"

#include "controls/UmbraStyle.h"
#include "controls/ZVDropShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// One shadow for every label, made on the first draw. The desktop's offset
// (0, -2) points down, which is +2 here.
const ZVDropShadow& sharedShadow()
{
    // The alpha comes to 140, from 0.55 × 255 = 140.25.
    static const ZVDropShadow shadow(QColor(0, 0, 0, int(std::lround(0.55 * 255))), 5.0, QPointF(0, 2));
    return shadow;
}

} // namespace

ZVInfoLabelsWindowContentView::ZVInfoLabelsWindowContentView(const QRect& frame, QWidget* parent)
    : QWidget(parent), m_eyeDropperBorderColor(UmbraStyle::calibratedRGB(211 / 255.0, 211 / 255.0, 212 / 255.0, 1.0))
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZVInfoLabelsWindowContentView::setAttributtedStringToDraw(const std::optional<ZVAttributedString>& string)
{
    QMutexLocker locker(&m_attStringLock);
    if (m_attStringToDraw == string)
        return;
    m_attStringToDraw = string;
}

std::optional<ZVAttributedString> ZVInfoLabelsWindowContentView::attributtedStringToDraw() const
{
    QMutexLocker locker(&m_attStringLock);
    // The copy is made before the locker releases the mutex, so the caller's string cannot change
    // under it.
    return m_attStringToDraw;
}

void ZVInfoLabelsWindowContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double w = width();
    const double h = height();

    // The plate: inset 10 on every side for the shadow, corners of radius 8.
    sharedShadow().paint(painter, QRectF(rect()), [w, h](QPainter& p) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(10, 10, w - 20, h - 20), 8, 8);
        p.fillPath(plate, UmbraStyle::calibratedWhite(28 / 255.0, 0.91));
    });

    const std::optional<ZVAttributedString> text = attributtedStringToDraw();
    if (!text)
        return;

    // Positions below are measured from the bottom edge, as the label's layout is.
    const bool hasPrefix = m_dColor.isValid();
    if (hasPrefix) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The square covers 15 to 23 above the bottom edge, the colour 16 to 22, which leaves a
        // rim of 1. In a window 38 high that is exactly the middle. Antialiasing is off to keep
        // the edges sharp.
        painter.fillRect(QRectF(20, h - 15 - 8, 8, 8), m_eyeDropperBorderColor);
        painter.fillRect(QRectF(21, h - 16 - 6, 6, 6), m_dColor);
        painter.setRenderHint(QPainter::Antialiasing, true);
    }
    const QSizeF size = text->size();
    // In a window 94 wide, text 40.4 wide starts at 27 + 8 = 35, which is 7 past the square's
    // right edge at 28. The shift of 8 is half of the 16 the window gains for the square.
    const double x = std::round((w - size.width()) / 2) + (hasPrefix ? 8 : 0);
    const double bottom = std::round((h - size.height()) / 2) + 1;
    // The extra width gives the text some slack over its measured size.
    text->attributes.drawInRect(painter, QRectF(x, h - bottom - size.height(), std::ceil(size.width()) + 1, size.height()),
        text->string);
}
