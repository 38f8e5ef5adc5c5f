/*
 * Fills and moves one child label, converting between y-up origins and Qt's downward widget
 * coordinates. Both conversions use the current height, so the window needs its final size before
 * an origin is set.
 */
#include "adjustments/ZVHSControl_LabelsWindow.h"

#include <QLabel>
#include <QPixmap>

#include <cmath>

ZVHSControl_LabelsWindow::ZVHSControl_LabelsWindow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_imageView = new QLabel(this);
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_imageView->setGeometry(0, 0, kImageViewWidth, kImageViewHeight);
    m_imageView->hide();
}

void ZVHSControl_LabelsWindow::setLabelImage(const QImage& image) { m_imageView->setPixmap(QPixmap::fromImage(image)); }

void ZVHSControl_LabelsWindow::setImageViewOrigin(QPointF origin)
{
    // With a height of 200, an origin y of 105 puts the label's top at 200 - 105 - 39 = 56.
    m_imageView->move(int(std::lround(origin.x())), height() - int(std::lround(origin.y())) - kImageViewHeight);
}

QPointF ZVHSControl_LabelsWindow::imageViewOrigin() const
{
    return {double(m_imageView->x()), double(height() - m_imageView->y() - kImageViewHeight)};
}

void ZVHSControl_LabelsWindow::setImageViewHidden(bool hidden) { m_imageView->setHidden(hidden); }
