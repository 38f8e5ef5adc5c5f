#include "controls/UmbraStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

int toStep(double component)
{
    return static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255.0));
}

} // namespace

QColor UmbraStyle::calibratedWhite(double white, double alpha)
{
    const int w = toStep(white);
    return QColor(w, w, w, toStep(alpha));
}

QColor UmbraStyle::calibratedRGB(double red, double green, double blue, double alpha)
{
    return QColor(toStep(red), toStep(green), toStep(blue), toStep(alpha));
}

QFont UmbraStyle::systemFontOfSize(double points)
{
    QFont font = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
        : QFont(QStringLiteral("DejaVu Sans"));
    // Pixel sizes: the kit's geometry is in device-independent pixels, and a
    // point size would grow the text with the screen's logical DPI.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
