/*
 * Keeps the crop frame's view as the one content view, stretched over the whole window when it is
 * handed over and again after every resize.
 */
#include "transform/ZVCropOverlayWindow.h"

#include "transform/ZVCropOverlayContentView.h"

ZVCropOverlayWindow::ZVCropOverlayWindow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void ZVCropOverlayWindow::setContentView(ZVCropOverlayContentView* view)
{
    // Handing over the view already held has to stop here, because the delete below would destroy
    // it.
    if (m_contentView == view)
        return;
    delete m_contentView.data();
    m_contentView = view;
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

void ZVCropOverlayWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_contentView)
        m_contentView->setGeometry(rect());
}
