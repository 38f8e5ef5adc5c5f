/*
 * Shows a small borderless window that fades itself out, and draws the matching cursor image. The
 * constructor does all the work: it places the window, ties the end of the fade to closing it and
 * starts the fade, so no caller keeps a pointer.
 */
#include "controls/ZVDisappearingItemAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRadialGradient>

void ZVDisappearingItemAnimation::showAtScreenPoint(QPoint centre)
{
    new ZVDisappearingItemAnimation(centre);
}

ZVDisappearingItemAnimation::ZVDisappearingItemAnimation(QPoint centre)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    setObjectName(QStringLiteral("ZVDisappearingItemAnimation"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing is what frees the window, and the fade goes with it as its child.
    setAttribute(Qt::WA_DeleteOnClose);
    // Centres the window on the point: a centre of (100, 100) puts its top left corner at (76,
    // 76).
    setGeometry(centre.x() - kSize / 2, centre.y() - kSize / 2, kSize, kSize);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(300);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, this, &QWidget::close);
    show();
    fade->start();
}

void ZVDisappearingItemAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(rect().center(), kSize / 2.0);
    gradient.setColorAt(0, QColor(235, 235, 235, 230));
    gradient.setColorAt(1, QColor(235, 235, 235, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(rect());
}

const QImage& ZVDisappearingItemAnimation::cursorImage()
{
    // Drawn on the first call and kept, so the returned reference stays valid for later callers.
    static const QImage image = [] {
        QImage puff(24, 24, QImage::Format_ARGB32_Premultiplied);
        puff.fill(Qt::transparent);
        QPainter painter(&puff);
        painter.setRenderHint(QPainter::Antialiasing);
        // Three overlapping rounds make the cloud, below and right of the tip.
        QPainterPath cloud;
        cloud.addEllipse(QRectF(8, 11, 9, 9));
        cloud.addEllipse(QRectF(12, 8, 10, 10));
        cloud.addEllipse(QRectF(14, 13, 9, 9));
        cloud.setFillRule(Qt::WindingFill);
        painter.setPen(QPen(QColor(80, 80, 80), 1));
        painter.setBrush(QColor(250, 250, 250));
        // Merging the three rounds leaves one outline; otherwise the pen would also draw the arcs
        // inside the cloud.
        painter.drawPath(cloud.simplified());
        QPainterPath arrow;
        // This corner is the tip and must stay equal to cursorHotSpot().
        arrow.moveTo(3, 2);
        arrow.lineTo(3, 14);
        arrow.lineTo(6, 11);
        arrow.lineTo(9, 11);
        arrow.closeSubpath();
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        painter.drawPath(arrow);
        return puff;
    }();
    return image;
}
