/*
 * Draws a slider from images, as a straight track or as a wheel, with a knob on top.
 * drawWithFrame() paints the track first and then the knob, which must stay above it. For the
 * wheel, knobImageOrigin() turns the knob rectangle's position into an angle with degreeForPoint()
 * and back into an offset with pointForAngle(), so both must count angles the same way. The images
 * sit in static slots that all the cells share.
 */
#include "controls/UmbraSliderCell.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraSlider.h"

#include <QPainter>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

// Narrows to float first, then rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
float roundedf(double value)
{
    return std::round(static_cast<float>(value));
}

} // namespace

const UmbraImageSlot& UmbraSliderCell::knobImage()
{
    static const UmbraImageSlot slot(QStringLiteral("hud_slider-knob"));
    return slot;
}

const UmbraImageSlot& UmbraSliderCell::wheelImage()
{
    static const UmbraImageSlot slot(QStringLiteral("AngleWheel"));
    return slot;
}

const UmbraImageSlot& UmbraSliderCell::anglePointImage()
{
    static const UmbraImageSlot slot(QStringLiteral("AnglePoint"));
    return slot;
}

const UmbraImageSlot& UmbraSliderCell::trackLeftCapImage()
{
    static const UmbraImageSlot slot(QStringLiteral("HUD-SliderTrack-leftCap"));
    return slot;
}

const UmbraImageSlot& UmbraSliderCell::trackFillImage()
{
    static const UmbraImageSlot slot(QStringLiteral("HUD-SliderTrack-fill"));
    return slot;
}

const UmbraImageSlot& UmbraSliderCell::trackRightCapImage()
{
    static const UmbraImageSlot slot(QStringLiteral("HUD-SliderTrack-rightCap"));
    return slot;
}

void UmbraSliderCell::loadImages()
{
    anglePointImage().image();
    wheelImage().image();
    // The left cap's state stands for all four linear images, which are loaded together here.
    if (!trackLeftCapImage().isLoaded()) {
        trackLeftCapImage().image();
        trackFillImage().image();
        trackRightCapImage().image();
        knobImage().image();
    }
}

UmbraSliderCell::UmbraSliderCell()
{
    loadImages();
}

UmbraSliderCell::UmbraSliderCell(const QString& title) : ZVPlatformSliderCell(title)
{
    loadImages();
}

double UmbraSliderCell::knobThickness() const
{
    switch (sliderType()) {
    case ZVLinearSlider:
        return knobImage().width();
    case ZVCircularSlider:
        return anglePointImage().width();
    default:
        return 0.0;
    }
}

void UmbraSliderCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    // The plain slider drawing has nothing to contribute here: the track and
    // the knob are all images.
    drawBarInside(painter, frame, false);
    // The one-argument drawKnob() is inherited; without the using-declaration in the header, the
    // override would hide it.
    drawKnob(painter);
}

void UmbraSliderCell::drawBarInside(QPainter& painter, const QRectF& rect, bool)
{
    double x = rect.x();
    const double y = rect.y();
    double w = rect.width();
    const double h = rect.height();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (sliderType() == ZVLinearSlider) {
        x += 8;
        w -= 16;
        // Tick marks need an UmbraSlider as control view; in any other view the cast gives null
        // and none are drawn. They come before the track, so its images lie over them.
        const auto* slider = qobject_cast<const UmbraSlider*>(controlView());
        if (slider && slider->needsToDrawThickmarks() && numberOfTickMarks() > 0) {
            for (int i = 0; i < numberOfTickMarks(); ++i)
                painter.fillRect(rectOfTickMarkAtIndex(i), QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f));
        }
        const QSizeF left = trackLeftCapImage().size();
        const QSizeF right = trackRightCapImage().size();
        // Whole points only. A frame 200 wide leaves w = 184; with caps 4 wide each, the fill is
        // 176. A fraction is dropped, and the right cap moves left with the shorter fill.
        const double fillWidth = std::trunc(w - left.width() - right.width());
        painter.drawImage(QPointF(x, y + 10), trackLeftCapImage().image());
        if (fillWidth > 0) {
            const QRectF fill = QRectF(x + left.width(), y + 10, fillWidth, trackFillImage().height());
            // Aligning can widen a fractional rectangle to whole pixels; the right cap is drawn
            // later and covers any overlap on its side.
            painter.drawImage(fill.toAlignedRect(), trackFillImage().image());
        }
        // When the caps alone use up the width, there is no fill and the right cap directly
        // follows the left one.
        painter.drawImage(QPointF(x + left.width() + std::max(0.0, fillWidth), y + 10), trackRightCapImage().image());
    } else if (sliderType() == ZVCircularSlider) {
        const QSizeF wheel = wheelImage().size();
        painter.drawImage(QPointF(roundedf((w - wheel.width()) / 2 + x), roundedf((h - wheel.height()) / 2 + y)),
                          wheelImage().image());
    }
    painter.restore();
}

// Measured from the control view's bounds, not from the frame being drawn. A view exactly as large
// as the wheel image uses a fixed centre instead of the middle of its bounds.
QPointF UmbraSliderCell::wheelCentre() const
{
    const QRectF bounds = controlView() ? QRectF(controlView()->rect()) : QRectF();
    if (bounds.size() == wheelImage().size())
        return {10.5, 9.5};
    return bounds.center();
}

QPointF UmbraSliderCell::knobImageOrigin(const QRectF& knobRect) const
{
    if (sliderType() == ZVLinearSlider) {
        return {roundedf((knobRect.width() - knobImage().width()) / 2 + knobRect.x()),
                roundedf(knobRect.y() + 5)};
    }
    // Only the direction from the wheel's centre to the knob rectangle counts, not the distance. A
    // rectangle centred 10 points to the right gives 90 degrees and the offset (6, 0); half the
    // knob image is then taken off to reach its top left corner.
    const QPointF centre = wheelCentre();
    const double angle = degreeForPoint(knobRect.center() - centre);
    const QPointF offset = pointForAngle(angle, 6);
    const QSizeF knob = anglePointImage().size();
    return centre + offset - QPointF(knob.width() / 2, knob.height() / 2);
}

void UmbraSliderCell::drawKnob(QPainter& painter, const QRectF& knobRect)
{
    if (sliderType() != ZVLinearSlider && sliderType() != ZVCircularSlider)
        return;
    const QImage& image = sliderType() == ZVLinearSlider ? knobImage().image() : anglePointImage().image();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(knobImageOrigin(knobRect), image);
    painter.restore();
}

double UmbraSliderCell::degreeForPoint(const QPointF& point)
{
    // x goes first, so the angle starts at +y and grows towards +x: (0, -5) gives 180, and (-3, 0)
    // gives -90, which becomes 270.
    double degrees = std::atan2(point.x(), point.y()) * 180.0 / std::numbers::pi;
    while (degrees < 0)
        degrees += 360;
    // Still needed after the first loop: a tiny negative angle plus 360 can round to exactly 360,
    // which pointForAngle() would answer with the zero point.
    while (degrees >= 360)
        degrees -= 360;
    return degrees;
}

QPointF UmbraSliderCell::pointForAngle(double degrees, double distance)
{
    if (std::isnan(degrees) || degrees < 0 || degrees >= 360)
        return {0, 0};
    // The quarter turns are answered directly because sin and cos of a rounded pi leave tiny
    // remainders instead of 0. Other angles are computed: 30 degrees at distance 6 gives about (3,
    // 5.2).
    if (degrees == 0)
        return {0, distance};
    if (degrees == 90)
        return {distance, 0};
    if (degrees == 180)
        return {0, -distance};
    if (degrees == 270)
        return {-distance, 0};
    const double radians = degrees * std::numbers::pi / 180.0;
    return {distance * std::sin(radians), distance * std::cos(radians)};
}
