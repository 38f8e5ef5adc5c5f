#include "document/ZVDocInfoButtons.h"

#include <QPainter>

ZVDocInfoButtons::ZVDocInfoButtons(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZVDocInfoButtons::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor white(255, 255, 255, qRound(0.9 * 255));
    const float width = float(this->width());
    const float height = float(this->height());
    const float segment = (width - 4) / 3;
    // The frame is symmetric top to bottom, so the y-down view draws the same.
    const QRectF lines[] = {
        {1, 0, width - 2, 1},          {1, height - 1, width - 2, 1}, {0, 1, 1, height - 2},
        {width - 1, 1, 1, height - 2}, {segment + 1, 1, 1, height - 2}, {2 * segment + 2, 1, 1, height - 2},
    };
    for (const QRectF& line : lines)
        painter.fillRect(line, white);
}
