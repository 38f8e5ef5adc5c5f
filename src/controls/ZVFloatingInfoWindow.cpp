/*
 * Shows a number in a small window that takes no focus, placed beside a screen point. The format
 * string decides the text, the text decides the size, and each new value therefore resizes the
 * window as well as repainting it.
 */
#include "controls/ZVFloatingInfoWindow.h"

#include "controls/UmbraStyle.h"

#include <QFontMetrics>
#include <QPainter>

ZVFloatingInfoWindow::ZVFloatingInfoWindow(const QString& numberFormat)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_format(numberFormat)
{
    setObjectName(QStringLiteral("ZVFloatingInfoWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(UmbraStyle::systemFontOfSize(10));
    // Comes after setFont because the size hint measures with the current font.
    resize(sizeHint());
}

QString ZVFloatingInfoWindow::formattedValue(double value, const QString& numberFormat)
{
    // Only a final percent sign and the digits after the point matter: 0.256 with "0.0%" gives
    // "25.6%", and with "0.00" it gives "0.26".
    const bool percent = numberFormat.endsWith(QLatin1Char('%'));
    const QString digits = percent ? numberFormat.chopped(1) : numberFormat;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(digits.size() - point - 1);
    const QString number = QString::number(percent ? value * 100 : value, 'f', decimals);
    return percent ? number + QLatin1Char('%') : number;
}

void ZVFloatingInfoWindow::setDoubleValue(double value)
{
    m_value = value;
    resize(sizeHint());
    update();
}

QString ZVFloatingInfoWindow::text() const
{
    return formattedValue(m_value, m_format);
}

void ZVFloatingInfoWindow::moveNextToScreenPoint(QPoint screenPoint)
{
    // The left edge sits at the point and the bottom 2 pixels above it.
    move(screenPoint.x(), screenPoint.y() - height() - 2);
}

QSize ZVFloatingInfoWindow::sizeHint() const
{
    // Wide enough for "100.0%" so the window does not jump while dragging.
    const QFontMetrics metrics(font());
    const int width = std::max(metrics.horizontalAdvance(text()), metrics.horizontalAdvance(QStringLiteral("100.0%")));
    return {width + 10, metrics.height() + 4};
}

void ZVFloatingInfoWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(30, 30, 30, 235));
    painter.setPen(QColor(120, 120, 120));
    // The outline reaches one pixel past the rectangle's width and height, so it is shrunk to stay
    // inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
