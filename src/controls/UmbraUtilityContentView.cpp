/*
 * Paints a background strip from two fixed end images and a middle one stretched between them.
 * backgroundRects() works out the three places from the view's size and the image sizes, and
 * paintEvent() draws into them.
 */
#include "controls/UmbraUtilityContentView.h"

#include "controls/UmbraImageSlot.h"

#include <QPainter>

#include <cmath>

namespace {

// Each of the three slots is created on first use and shared by all views of this class.
const UmbraImageSlot& leftImage()
{
    static const UmbraImageSlot slot(QStringLiteral("lefttransformhud"));
    return slot;
}

const UmbraImageSlot& middleImage()
{
    static const UmbraImageSlot slot(QStringLiteral("middletransformhud"));
    return slot;
}

const UmbraImageSlot& rightImage()
{
    static const UmbraImageSlot slot(QStringLiteral("righttransformhud"));
    return slot;
}

} // namespace

UmbraUtilityContentView::UmbraUtilityContentView(QWidget* parent) : UmbraContentView(parent) {}

std::array<QRectF, 3> UmbraUtilityContentView::backgroundRects() const
{
    const double w = std::trunc(static_cast<double>(width()));
    const double h = height();
    const QSizeF left = leftImage().size();
    const QSizeF middle = middleImage().size();
    const QSizeF right = rightImage().size();
    // Drawn at y = 0 of an upward view: along the bottom here.
    return {
        QRectF(QPointF(0, h - left.height()), left),
        QRectF(left.width(), h - middle.height(), w - (right.width() + left.width()), middle.height()),
        QRectF(QPointF(w - right.width(), h - right.height()), right),
    };
}

void UmbraUtilityContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces the pixels beneath, alpha included, so see-through parts of the images
    // stay see-through in the window instead of blending with what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const std::array<QRectF, 3> rects = backgroundRects();
    if (!leftImage().image().isNull())
        painter.drawImage(rects[0], leftImage().image());
    if (!rightImage().image().isNull())
        painter.drawImage(rects[2], rightImage().image());
    // The middle width goes negative when the view is narrower than both ends together; ends of 20
    // in a view of 30 give -10, and the piece is left out.
    if (!middleImage().image().isNull() && rects[1].width() > 0)
        painter.drawImage(rects[1], middleImage().image());
}
