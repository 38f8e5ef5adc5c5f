#include "paint/ZVContextualMenuView.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

ZVContextualMenuView::ZVContextualMenuView(QWidget* parent) : QWidget(parent) {}

QPoint ZVContextualMenuView::positionForScreenPoint(QPoint screenPoint, const QRect& availableArea, int windowWidth)
{
    QPoint position = screenPoint;
    if (availableArea.left() > position.x())
        position.setX(availableArea.left());
    else if (position.x() + windowWidth > availableArea.left() + availableArea.width())
        position.setX(availableArea.left() + availableArea.width() - windowWidth);
    return position;
}

void ZVContextualMenuView::startTrackingWithEvent(const QEvent*, QPoint screenPoint, bool block)
{
    QWidget* panel = window();
    QScreen* screen = QGuiApplication::screenAt(screenPoint);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(screenPoint, panel->size());
    panel->move(positionForScreenPoint(screenPoint, available, panel->width()));
    m_isVisible = true;
    panel->show();
    panel->raise();
    if (!block)
        return;
    QEventLoop loop;
    QPointer<QWidget> watched = panel;
    while (watched && watched->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void ZVContextualMenuView::_hideMenu()
{
    window()->hide();
    m_isVisible = false;
}

void ZVContextualMenuView::windowDidHide() { m_isVisible = false; }

QPainterPath ZVContextualMenuView::bodyPath(const QRectF& bounds)
{
    QPainterPath body;
    const double radius = std::min({cornerRadius, bounds.width() / 2, bounds.height() / 2});
    body.addRoundedRect(bounds, radius, radius);
    return body;
}

void ZVContextualMenuView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath body = bodyPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(body, QColor(27, 27, 27, qRound(0.97 * 255)));
    painter.setPen(QPen(QColor(50, 50, 50, qRound(0.95 * 255)), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawPath(body);
}
