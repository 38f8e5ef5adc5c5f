/*
 * Builds the frameless window around its content view and passes on to the view what happens to
 * the window: its size, its hiding and the application's loss of the active state. The view holds
 * all the tracking state, so the window keeps none.
 */
#include "paint/ZVContextualWindow.h"

#include "controls/RopeWindow.h"
#include "paint/ZVContextualMenuView.h"

#include <QGuiApplication>
#include <QPainterPath>

ZVContextualWindow::ZVContextualWindow(const QSize& contentSize)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_contentView = new ZVContextualMenuView(this);
    resize(contentSize);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible())
            m_contentView->_hideMenu();
    });
}

void ZVContextualWindow::resizeEvent(QResizeEvent* event)
{
    // No layout manages the view, so it gets the window's size here; the mask is cut from the same
    // rectangle and must follow each resize.
    m_contentView->resize(size());
    // Without a compositing manager the corners outside the body would show black.
    if (!RopeWindow::isCompositingAvailable())
        setMask(QRegion(ZVContextualMenuView::bodyPath(QRectF(rect())).toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

// However it is taken off the screen, the view stops tracking.
void ZVContextualWindow::hideEvent(QHideEvent* event)
{
    m_contentView->windowDidHide();
    QWidget::hideEvent(event);
}
