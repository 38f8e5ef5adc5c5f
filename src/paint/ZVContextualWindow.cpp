#include "paint/ZVContextualWindow.h"

#include "controls/RopeWindow.h"
#include "paint/ZVContextualMenuView.h"

#include <QPainterPath>

ZVContextualWindow::ZVContextualWindow(const QSize& contentSize)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_contentView = new ZVContextualMenuView(this);
    resize(contentSize);
}

void ZVContextualWindow::resizeEvent(QResizeEvent* event)
{
    m_contentView->resize(size());
    // Without a compositing manager the corners outside the body would show black.
    if (!RopeWindow::isCompositingAvailable())
        setMask(QRegion(ZVContextualMenuView::bodyPath(QRectF(rect())).toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

// However it closes (a click outside, Escape), the view stops tracking.
void ZVContextualWindow::hideEvent(QHideEvent* event)
{
    m_contentView->windowDidHide();
    QWidget::hideEvent(event);
}
