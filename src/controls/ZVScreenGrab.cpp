/*
 * Reads a rectangle of the screen through the installed function if there is one, otherwise from
 * Qt's screen, and works out where a square must lie to stay on a screen.
 */
#include "controls/ZVScreenGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace {

ZVScreenGrab::Grab& installedGrab()
{
    static ZVScreenGrab::Grab grab;
    return grab;
}

} // namespace

void ZVScreenGrab::setGrab(Grab grab) { installedGrab() = std::move(grab); }

QImage ZVScreenGrab::grab(const QRect& globalRect)
{
    if (const Grab& installed = installedGrab())
        return installed(globalRect);
    return screenImage(globalRect);
}

QImage ZVScreenGrab::screenImage(const QRect& globalRect)
{
    // The centre decides which screen is read; a centre that lies on none falls back to the
    // primary screen.
    QScreen* screen = QGuiApplication::screenAt(globalRect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect geometry = screen->geometry();
    // grabWindow counts from the screen's own corner: on a screen that starts at x = 1920, a
    // global x of 2000 becomes 80.
    const QPixmap pixmap = screen->grabWindow(0, globalRect.x() - geometry.x(), globalRect.y() - geometry.y(),
                                              globalRect.width(), globalRect.height());
    if (pixmap.isNull())
        return {};
    QImage image = pixmap.toImage();
    // One pixel a point, whatever the screen's scale.
    if (image.size() != globalRect.size())
        image = image.scaled(globalRect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRect ZVScreenGrab::squareInside(QPoint topLeft, int side, const QRect& screen)
{
    // On a screen from 0 to 1000, a side of 100 at x = 950 moves to 900. The outer max wins, so a
    // square larger than the screen starts at its top left.
    const int x = std::max(screen.x(), std::min(topLeft.x(), screen.x() + screen.width() - side));
    const int y = std::max(screen.y(), std::min(topLeft.y(), screen.y() + screen.height() - side));
    return {x, y, side, side};
}
