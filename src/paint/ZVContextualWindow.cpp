#include "paint/ZVContextualWindow.h"

#include "paint/ZVContextualMenuView.h"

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
    QWidget::resizeEvent(event);
}

// However it closes (a click outside, Escape), the view stops tracking.
void ZVContextualWindow::hideEvent(QHideEvent* event)
{
    m_contentView->windowDidHide();
    QWidget::hideEvent(event);
}
