/*
 * Paints a slider from two images: a track picked by the tag at each draw, then a knob over it.
 * The images sit in function-local slots that all cells share. Both the constructor and
 * trackImageForTag load them first, so a track can be fetched before any cell exists.
 */
#include "adjustments/ZVSmartHueSliderCell.h"

#include "adjustments/ZVHSControlImages.h"
#include "controls/UmbraImageSlot.h"

#include <QPainter>

#include <cmath>

namespace {

const UmbraImageSlot& saturationTrack()
{
    static const UmbraImageSlot slot(QStringLiteral("HueSaturationSlider"));
    return slot;
}

const UmbraImageSlot& lightnessTrack()
{
    static const UmbraImageSlot slot(QStringLiteral("HueLightnessSlider"));
    return slot;
}

void loadSharedImages()
{
    // The saturation slot stands for the whole set: once it is loaded, nothing below runs again.
    // Registration comes first so that the slots can find their images by name.
    if (saturationTrack().isLoaded())
        return;
    ZVHSControlImages::registerImages();
    saturationTrack().image();
    lightnessTrack().image();
    UmbraSliderCell::knobImage().image();
}

} // namespace

ZVSmartHueSliderCell::ZVSmartHueSliderCell(const QString& title) : UmbraSliderCell(title) { loadSharedImages(); }

std::unique_ptr<ZVSmartHueSliderCell> ZVSmartHueSliderCell::initSaturationTextCell(const QString& title)
{
    return std::make_unique<ZVSmartHueSliderCell>(title);
}

std::unique_ptr<ZVSmartHueSliderCell> ZVSmartHueSliderCell::initLightnessTextCell(const QString& title)
{
    return std::make_unique<ZVSmartHueSliderCell>(title);
}

QImage ZVSmartHueSliderCell::trackImageForTag(int tag)
{
    loadSharedImages();
    return tag == 0 ? saturationTrack().image() : lightnessTrack().image();
}

double ZVSmartHueSliderCell::knobThickness() const { return knobImage().width(); }

void ZVSmartHueSliderCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    // The platform drawing would only lay the cell out: the track and the knob are all images.
    drawBarInside(painter, frame, false);
    drawKnob(painter);
}

void ZVSmartHueSliderCell::drawBarInside(QPainter& painter, const QRectF& rect, bool)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Drawn at the image's own size, not stretched to rect, so a wider frame does not lengthen the
    // track.
    painter.drawImage(QPointF(rect.x() + 8, rect.y() + 10), trackImageForTag(tag()));
    painter.restore();
}

void ZVSmartHueSliderCell::drawKnob(QPainter& painter, const QRectF& knobRect)
{
    const QImage& knob = knobImage().image();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Centred across knobRect, then rounded to whole coordinates to keep the image sharp: a rect
    // at x = 20, 15 wide, with a knob 12 wide gives 21.5, drawn at 22.
    painter.drawImage(QPointF(std::round(knobRect.x() + (knobRect.width() - knob.width()) / 2), std::round(knobRect.y() + 5)),
                      knob);
    painter.restore();
}
