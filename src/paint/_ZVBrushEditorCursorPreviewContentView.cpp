/*
 * Paints the stored image at its own size over a translucent background, and paints nothing while
 * the image is null, so the widget then stays clear.
 */
#include "paint/_ZVBrushEditorCursorPreviewContentView.h"

#include <QPainter>

_ZVBrushEditorCursorPreviewContentView::_ZVBrushEditorCursorPreviewContentView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_TranslucentBackground);
}

void _ZVBrushEditorCursorPreviewContentView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(0, 0), m_image);
}
