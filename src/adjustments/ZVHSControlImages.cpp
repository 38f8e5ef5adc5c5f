#include "adjustments/ZVHSControlImages.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>

namespace ZVHSControlImages {
namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The hue angles of the six knobs, in the order red, yellow, green, cyan, blue, magenta.
constexpr double kKnobHues[] = {0, 60, 120, 180, 240, 300};

// A disc of hues: red at the right, hues growing counter-clockwise as seen,
// white at the centre turning into the full hue at the rim. `washedOut`
// keeps a fifth of the saturation and dims it, for the part outside a band.
QImage wheelDisc(bool washedOut)
{
    QImage disc(kWheelSide, kWheelSide, QImage::Format_ARGB32);
    const double centre = kWheelSide / 2.0;
    for (int row = 0; row < kWheelSide; ++row) {
        auto* line = reinterpret_cast<QRgb*>(disc.scanLine(row));
        for (int column = 0; column < kWheelSide; ++column) {
            const double dx = column + 0.5 - centre;
            const double dy = centre - (row + 0.5); // y up, so counter-clockwise is as seen
            const double radius = std::hypot(dx, dy);
            const double coverage = std::clamp(kWheelRadius + 0.5 - radius, 0.0, 1.0);
            if (coverage <= 0) {
                line[column] = 0;
                continue;
            }
            double hue = std::atan2(dy, dx) * kDegreesPerRadian;
            if (hue < 0)
                hue += 360;
            const double saturation = std::min(1.0, radius / kWheelRadius);
            QColor color = washedOut ? QColor::fromHsvF(float(hue / 360), float(saturation * 0.2), 0.82f)
                                     : wheelColor(hue, saturation);
            color.setAlphaF(float(coverage));
            line[column] = color.rgba();
        }
    }
    return disc.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A round knob: the hue in a white rim, lit from above; a pressed knob has a
// brighter fill and a light halo.
void drawKnob(QPainter& p, const QSize& size, const QColor& fill, bool pressed)
{
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    if (pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(UmbraStyle::calibratedWhite(1.0, 0.35));
        p.drawEllipse(centre, 7.4, 7.4);
    }
    p.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.7), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 6.5, 6.5);
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, pressed ? 1.0 : 0.9), 1.5));
    p.setBrush(pressed ? fill.lighter(125) : fill);
    p.drawEllipse(centre, 5.25, 5.25);
    QLinearGradient shine(centre - QPointF(0, 5), centre + QPointF(0, 5));
    shine.setColorAt(0, UmbraStyle::calibratedWhite(1.0, 0.45));
    shine.setColorAt(0.6, UmbraStyle::calibratedWhite(1.0, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(centre, 4.5, 4.5);
}

// A band handle: a small light disc with a dark rim; light blue while dragged.
void drawRangeHandle(QPainter& p, const QSize& size, bool pressed)
{
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    p.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.75), 1.0));
    p.setBrush(pressed ? UmbraStyle::calibratedRGB(0.62, 0.78, 1.0, 1.0) : UmbraStyle::calibratedWhite(0.92, 1.0));
    p.drawEllipse(centre, 4.5, 4.5);
    p.setPen(Qt::NoPen);
    p.setBrush(UmbraStyle::calibratedWhite(0.2, 0.8));
    p.drawEllipse(centre, 1.2, 1.2);
}

// Marks every 30 degrees inside the rim, and the rim itself.
void drawGuides(QPainter& p, const QSize& size)
{
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.55), 1.0));
    p.drawEllipse(centre, kWheelRadius, kWheelRadius);
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.5), 1.0));
    for (int step = 0; step < 12; ++step) {
        const double radians = step * 30 / kDegreesPerRadian;
        const QPointF direction(std::cos(radians), -std::sin(radians));
        p.drawLine(centre + direction * (kWheelRadius - 6), centre + direction * (kWheelRadius - 1));
    }
}

// The floating label's bubble: a dark rounded body over a point that looks
// down at the knob, the text sitting 16 points above the bottom.
void drawLabelBackground(QPainter& p, const QSize& size)
{
    const double w = size.width();
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(4.5, 2.5, w - 9, 26), 6, 6);
    QPainterPath point;
    point.moveTo(w / 2 - 5, 28);
    point.lineTo(w / 2, 35);
    point.lineTo(w / 2 + 5, 28);
    point.closeSubpath();
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.45), 1.0));
    p.setBrush(UmbraStyle::calibratedWhite(0.1, 0.88));
    p.drawPath(bubble.united(point));
}

// The tab row: a dark rounded strip with a divider between the cells.
void drawTabFrame(QPainter& p, const QSize& size)
{
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.28), 1.0));
    p.setBrush(UmbraStyle::calibratedWhite(0.08, 0.9));
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.14), 1.0));
    for (int i = 1; i < 7; ++i) {
        const double x = 2 + 29 * i - 0.5;
        p.drawLine(QPointF(x, 4), QPointF(x, size.height() - 4));
    }
}

void drawTabSelector(QPainter& p, const QSize& size)
{
    p.setPen(QPen(UmbraStyle::calibratedWhite(1.0, 0.6), 1.0));
    p.setBrush(UmbraStyle::calibratedWhite(1.0, 0.22));
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3.5, 3.5);
}

// A tab's glyph: a lit dot of its hue; the master tab shows all six hues in a ring.
void drawTabGlyph(QPainter& p, const QSize& size, int hueIndex)
{
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    p.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.6), 1.0));
    if (hueIndex < 0) {
        for (int i = 0; i < 6; ++i) {
            p.setBrush(wheelColor(kKnobHues[i], 1.0));
            p.drawPie(QRectF(centre - QPointF(5, 5), QSizeF(10, 10)), int((kKnobHues[i] - 30) * 16), 60 * 16);
        }
        return;
    }
    p.setBrush(wheelColor(kKnobHues[hueIndex], 1.0));
    p.drawEllipse(centre, 4.5, 4.5);
}

// A slider track: a thin groove with a dark rim, filled by `color(fraction)`.
void drawTrack(QPainter& p, const QSize& size, const std::function<QColor(double)>& color)
{
    QLinearGradient fill(0, 0, size.width(), 0);
    for (int step = 0; step <= 12; ++step)
        fill.setColorAt(step / 12.0, color(step / 12.0));
    p.setPen(QPen(UmbraStyle::calibratedWhite(0.0, 0.7), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 2, 2);
}

void registerDrawing(const char* name, QSize size, std::function<void(QPainter&, const QSize&)> drawing)
{
    UmbraImages::registerImage(QLatin1String(name), size, std::move(drawing));
}

} // namespace

QColor wheelColor(double hueDegrees, double saturation)
{
    double hue = std::fmod(hueDegrees, 360.0);
    if (hue < 0)
        hue += 360;
    return QColor::fromHsvF(float(hue / 360), float(std::clamp(saturation, 0.0, 1.0)), 1.0f);
}

void registerImages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QSize wheel(kWheelSide, kWheelSide);
        registerDrawing("HSColorWheelSmall", wheel, [](QPainter& p, const QSize&) { p.drawImage(0, 0, wheelDisc(false)); });
        registerDrawing("HSColorWheelSmallDesaturated", wheel,
                        [](QPainter& p, const QSize&) { p.drawImage(0, 0, wheelDisc(true)); });
        registerDrawing("ColorWheelGuides", wheel, drawGuides);

        const char* const knobs[] = {"RedHueBlob", "YellowHueBlob", "GreenHueBlob",
                                     "CyanHueBlob", "BlueHueBlob", "MagentaHueBlob"};
        const QSize knob(15, 15);
        for (int i = 0; i < 6; ++i) {
            const QColor hue = wheelColor(kKnobHues[i], 1.0);
            registerDrawing(knobs[i], knob, [hue](QPainter& p, const QSize& s) { drawKnob(p, s, hue, false); });
            const QByteArray pressed = QByteArray(knobs[i]) + "_P";
            UmbraImages::registerImage(QString::fromLatin1(pressed), knob,
                                       [hue](QPainter& p, const QSize& s) { drawKnob(p, s, hue, true); });
        }
        const QColor neutral = UmbraStyle::calibratedWhite(0.75, 1.0);
        registerDrawing("SaturationHueBlob", knob, [neutral](QPainter& p, const QSize& s) { drawKnob(p, s, neutral, false); });
        registerDrawing("SaturationHueBlob_P", knob, [neutral](QPainter& p, const QSize& s) { drawKnob(p, s, neutral, true); });

        registerDrawing("HueDegree", {11, 11}, [](QPainter& p, const QSize& s) { drawRangeHandle(p, s, false); });
        registerDrawing("HueDegree_P", {11, 11}, [](QPainter& p, const QSize& s) { drawRangeHandle(p, s, true); });
        registerDrawing("DegreeLabel", {50, 50}, [](QPainter& p, const QSize& s) {
            p.setPen(Qt::NoPen);
            p.setBrush(UmbraStyle::calibratedWhite(0.1, 0.5));
            p.drawEllipse(QRectF(QPointF(0, 0), QSizeF(s)));
        });
        registerDrawing("HueLabelUp", {51, 39}, drawLabelBackground);

        registerDrawing("HueTab", {205, 22}, drawTabFrame);
        registerDrawing("HueTabSelector", {28, 16}, drawTabSelector);
        const char* const tabs[] = {"MasterHue", "RedHue", "YellowHue", "GreenHue", "CyanHue", "BlueHue", "Magenta"};
        for (int i = 0; i < 7; ++i)
            registerDrawing(tabs[i], {28, 16}, [i](QPainter& p, const QSize& s) { drawTabGlyph(p, s, i - 1); });

        // From grey to the full colour, the hues running along; from black to white.
        registerDrawing("HueSaturationSlider", {184, 5}, [](QPainter& p, const QSize& s) {
            drawTrack(p, s, [](double f) { return QColor::fromHsvF(float(f * 300 / 360), float(f), 0.85f); });
        });
        registerDrawing("HueLightnessSlider", {184, 5}, [](QPainter& p, const QSize& s) {
            drawTrack(p, s, [](double f) { return QColor::fromRgbF(float(f), float(f), float(f)); });
        });
    });
}

} // namespace ZVHSControlImages
