/*
 * Draws the preview image it holds and repaints when given another.
 */
#include "paint/ZVBrushPreviewView.h"

#include <QPainter>

ZVBrushPreviewView::ZVBrushPreviewView(QWidget* parent) : QWidget(parent) {}

void ZVBrushPreviewView::setImage(ZVBrushPreviewImage::Pointer image)
{
    // Compares pointers, not pixels: setting the same object again schedules no repaint, even if
    // its surface has changed.
    if (image == m_image)
        return;
    m_image = std::move(image);
    update();
}

void ZVBrushPreviewView::paintEvent(QPaintEvent*)
{
    if (!m_image || m_image->image().isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), m_image->image());
}
