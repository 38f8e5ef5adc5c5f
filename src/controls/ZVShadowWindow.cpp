/*
 * Makes a frameless, translucent tool window that lets input through and keeps its one child, the
 * shadow view, at its full size.
 */
#include "controls/ZVShadowWindow.h"

#include "controls/ZVShadowContentView.h"

ZVShadowWindow* ZVShadowWindow::shadowWindow()
{
    // The window has no parent to delete it, so the caller takes ownership.
    return new ZVShadowWindow;
}

ZVShadowWindow::ZVShadowWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowOpacity(0.8);
    // Qt holds back a hidden widget's resize event until it is shown, so resizeEvent does not run
    // before m_contentView is set.
    setGeometry(0, 0, 100, 100);
    m_contentView = new ZVShadowContentView(this);
    m_contentView->setGeometry(rect());
}

void ZVShadowWindow::resizeEvent(QResizeEvent* event)
{
    m_contentView->setGeometry(rect());
    QWidget::resizeEvent(event);
}
