/*
 * Shows a pop-up of colours and reports the clicked one through an action. Painting and picking
 * share swatchColor and colorAtPoint, so what is seen and what is picked agree.
 */
#include "controls/ZVPopUpColorPicker.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ZVPopUpColorPicker::ZVPopUpColorPicker(int mode, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_mode(mode == 0 ? 0 : 1)
{
    setObjectName(QStringLiteral("ZVPopUpColorPicker"));
    // Closing also deletes the picker, so no plain pointer to it may be kept after a pick.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kSide, kSide);
}

QColor ZVPopUpColorPicker::swatchColor(int row, int column)
{
    // The divisor is 11, so column 0 is white and column 11 black.
    if (row == 0)
        return QColor::fromHsvF(0, 0, 1.0 - double(column) / (kGridCells - 1));
    // Rows 1 to 5 grow from pale to full colour, rows 6 to 11 darken.
    const double hue = double(column) / kGridCells;
    if (row <= 5)
        return QColor::fromHsvF(hue, row / 5.0, 1.0);
    // Row 6 has a brightness of 6/7 and row 11 of 1/7, so no hue ends in black.
    return QColor::fromHsvF(hue, 1.0, 1.0 - (row - 5) / 7.0);
}

QColor ZVPopUpColorPicker::colorAtPoint(QPointF point) const
{
    // Staying just below 159 keeps the swatch index at 11 or less: a cell is 13.25 wide, and x =
    // 159 would give column 12.
    const double x = std::clamp(point.x(), 0.0, double(kSide) - 1e-6);
    const double y = std::clamp(point.y(), 0.0, double(kSide) - 1e-6);
    if (m_mode == 1) {
        const double cell = double(kSide) / kGridCells;
        return swatchColor(int(y / cell), int(x / cell));
    }
    return QColor::fromHsvF(std::min(x / kSide, 0.9999), 1.0, 1.0 - y / (kSide - 1));
}

void ZVPopUpColorPicker::popUpAtScreenPoint(QPoint screenPoint)
{
    move(screenPoint);
    show();
}

void ZVPopUpColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_mode == 1) {
        const double cell = double(kSide) / kGridCells;
        for (int row = 0; row < kGridCells; ++row) {
            for (int column = 0; column < kGridCells; ++column)
                painter.fillRect(QRectF(column * cell, row * cell, cell, cell), swatchColor(row, column));
        }
    } else {
        QImage field(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x)
                field.setPixelColor(x, y, colorAtPoint(QPointF(x, y)));
        }
        painter.drawImage(0, 0, field);
    }
    painter.setPen(QColor(40, 40, 40));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ZVPopUpColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside dismisses the picker without sending the action.
    if (!rect().contains(event->position().toPoint())) {
        close();
        return;
    }
    // The colour is stored first, because the action gets only the picker and reads color() from
    // it. Closing comes last, as it gives the picker up.
    m_color = colorAtPoint(event->position());
    if (m_action)
        m_action(this);
    close();
}
