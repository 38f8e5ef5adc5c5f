#include "controls/ZVBlackTextView.h"

#include "controls/UmbraPanel.h"

#include <QPaintEvent>
#include <QPainter>

ZVBlackTextView::ZVBlackTextView(QWidget* parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, textColor());
    setPalette(colors);
    setTextColor(textColor());
}

// The background image is stretched over the whole visible area; a partial
// redraw shows its part of the same stretch.
void ZVBlackTextView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.setClipRegion(event->region());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(viewport()->rect()), UmbraPanel::contentBackgroundImage());
    }
    QTextEdit::paintEvent(event);
}
