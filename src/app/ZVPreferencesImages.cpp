// The Preferences strip's artwork, drawn by code: the four pane icons and
// the selected item's background.
#include "app/ZVPreferencesToolbar.h"

#include "controls/UmbraImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

constexpr QSize kIconSize(32, 32);

void drawGear(QPainter& p, const QSize&)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(16, 16);
    QPainterPath gear;
    constexpr int kTeeth = 8;
    for (int i = 0; i < kTeeth * 2; ++i) {
        const double angle = i * std::numbers::pi / kTeeth;
        const double radius = i % 2 == 0 ? 14.5 : 11;
        const double half = std::numbers::pi / kTeeth / 2.4;
        for (double a : {angle - half, angle + half}) {
            const QPointF point(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
            if (gear.elementCount() == 0)
                gear.moveTo(point);
            else
                gear.lineTo(point);
        }
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 4.5, 4.5);
    // Under the odd-even rule the ellipse inside the outline is a hole, so whatever lies behind
    // the icon shows through the hub.
    gear.setFillRule(Qt::OddEvenFill);
    QLinearGradient metal(0, 2, 0, 30);
    metal.setColorAt(0, QColor(236, 238, 242));
    metal.setColorAt(1, QColor(128, 132, 140));
    p.setPen(QPen(QColor(40, 42, 46), 1));
    p.setBrush(metal);
    p.drawPath(gear);
}

void drawCheckerboard(QPainter& p, const QSize&)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF board(3, 3, 26, 26);
    QPainterPath clip;
    clip.addRoundedRect(board, 3, 3);
    p.setClipPath(clip);
    // Each cell is 26 / 4 = 6.5 wide; the clip set above cuts the four corner cells to the board's
    // rounded shape.
    const double cell = board.width() / 4;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const bool light = (row + column) % 2 == 0;
            p.fillRect(QRectF(board.x() + column * cell, board.y() + row * cell, cell, cell),
                       light ? QColor(250, 250, 250) : QColor(176, 176, 180));
        }
    }
    p.setClipping(false);
    p.setPen(QPen(QColor(30, 30, 34), 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, the stroke covers 3 to 4 at the left edge and stays within
    // the board's square.
    p.drawRoundedRect(board.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

void drawRuler(QPainter& p, const QSize&)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the icon's centre before turning makes the ruler rotate about (16, 16).
    // Everything below is then drawn as a level ruler around (0, 0).
    p.translate(16, 16);
    p.rotate(-45);
    const QRectF body(-15, -6, 30, 12);
    QLinearGradient wood(0, -6, 0, 6);
    wood.setColorAt(0, QColor(250, 222, 130));
    wood.setColorAt(1, QColor(206, 160, 60));
    p.setPen(QPen(QColor(70, 50, 20), 1));
    p.setBrush(wood);
    p.drawRoundedRect(body, 1.5, 1.5);
    p.setPen(QPen(QColor(70, 50, 20), 0.9));
    for (int mark = 0; mark <= 10; ++mark) {
        const double x = -13 + mark * 2.6;
        // Marks 0, 5 and 10, at x -13, 0 and 13, reach half the body's height of 12; the others
        // are 3.5 long.
        const double length = mark % 5 == 0 ? 6 : 3.5;
        p.drawLine(QPointF(x, -6), QPointF(x, -6 + length));
    }
}

void drawUpdate(QPainter& p, const QSize&)
{
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient globe(QPointF(12, 10), 18);
    globe.setColorAt(0, QColor(140, 200, 255));
    globe.setColorAt(1, QColor(30, 90, 190));
    p.setPen(QPen(QColor(16, 40, 90), 1));
    p.setBrush(globe);
    p.drawEllipse(QPointF(16, 16), 14, 14);
    // Two arrows chasing each other round the middle.
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(8.5, 8.5, 15, 15);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arcs run from 30 to 160 and from 210 to 340 degrees, leaving two gaps of 50.
    p.drawArc(ring, 30 * 16, 130 * 16);
    p.drawArc(ring, 210 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(22.5, 8.5), QPointF(25.5, 14.5), QPointF(19, 13.5)}));
    // This head is the first one turned half round (16, 16): each point is 32 minus its partner,
    // as 22.5, 8.5 becomes 9.5, 23.5.
    p.drawPolygon(QPolygonF({QPointF(9.5, 23.5), QPointF(6.5, 17.5), QPointF(13, 18.5)}));
}

void drawSelector(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0.5, 0.5, size.width() - 1, size.height() - 1);
    QLinearGradient light(0, 0, 0, size.height());
    light.setColorAt(0, QColor(255, 255, 255, 20));
    light.setColorAt(1, QColor(255, 255, 255, 64));
    p.setPen(QPen(QColor(255, 255, 255, 48), 1));
    p.setBrush(light);
    p.drawRoundedRect(area, 4, 4);
}

} // namespace

void registerPreferencesImages()
{
    // The initializer runs on the first call only, so callers may repeat the call freely. The
    // names must match the icon names in ZVPreferencesToolbar::awakeFromNib and the one
    // selectorImage looks up.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("General_preferences"), kIconSize, drawGear);
        UmbraImages::registerImage(QStringLiteral("Transparency_preferences"), kIconSize, drawCheckerboard);
        UmbraImages::registerImage(QStringLiteral("RulerPreferences"), kIconSize, drawRuler);
        UmbraImages::registerImage(QStringLiteral("Update_preferences"), kIconSize, drawUpdate);
        UmbraImages::registerImage(QStringLiteral("Preferences_Selector"),
                                   QSize(60, ZVPreferencesToolbar::kHeight), drawSelector);
        return true;
    }();
    (void)registered;
}
