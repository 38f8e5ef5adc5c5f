/*
 * Draws the lasso cursors and icons from vector paths and registers a painter for each image name.
 * Cursors and icons share two outlines laid out on a 22-unit grid; cursors add a white edge and a
 * mode sign, while icons are a single light stroke scaled to the requested size. Registration runs
 * once, however often it is called, and must come before a lookup by name.
 */
#include "tools/ZVLassoToolImages.h"

#include "controls/UmbraImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A loop with a tail ending at the lower left, in a square of side s.
QPainterPath freehandLoop(double s)
{
    QPainterPath path;
    // One grid unit in pixels: 1 for a 22-pixel cursor, about 2.18 for a 48-pixel icon.
    const double u = s / 22.0;
    path.addEllipse(QRectF(5 * u, 2 * u, 14 * u, 9 * u));
    // The tail starts inside the ellipse, whose lower edge is at 11 units, so the two strokes meet
    // without a gap.
    path.moveTo(8 * u, 10 * u);
    path.cubicTo(6 * u, 13 * u, 9 * u, 14 * u, 6 * u, 17 * u);
    return path;
}

// An open polygon with its corners, the last one at the lower left.
QPainterPath polygonalLoop(double s)
{
    QPainterPath path;
    const double u = s / 22.0;
    // At cursor size this corner is (6, 16), the hot spot polygonalCursor uses. Moving one means
    // moving the other.
    path.moveTo(6 * u, 16 * u);
    path.lineTo(4 * u, 7 * u);
    path.lineTo(11 * u, 2 * u);
    path.lineTo(19 * u, 6 * u);
    path.lineTo(16 * u, 13 * u);
    path.lineTo(9 * u, 12 * u);
    return path;
}

// The mode sign at the lower right: 1 plus, 2 minus, 3 cross, 4 a small circle (finish).
void drawSign(QPainter& p, int sign)
{
    QPainterPath path;
    // Fixed pixels, not grid units, so the sign fits only the 22-pixel cursors. The circle reaches
    // 20 and its white stroke 21.5, just inside the image.
    const QPointF c(17.5, 17.5);
    if (sign == 1 || sign == 2) {
        path.moveTo(c.x() - 2, c.y());
        path.lineTo(c.x() + 2, c.y());
    }
    if (sign == 1) {
        path.moveTo(c.x(), c.y() - 2);
        path.lineTo(c.x(), c.y() + 2);
    }
    if (sign == 3) {
        path.moveTo(c.x() - 2, c.y() - 2);
        path.lineTo(c.x() + 2, c.y() + 2);
        path.moveTo(c.x() + 2, c.y() - 2);
        path.lineTo(c.x() - 2, c.y() + 2);
    }
    if (sign == 4)
        path.addEllipse(c, 2.5, 2.5);
    // White goes first and black on top, which leaves a one-pixel white edge, (3 − 1) / 2, visible
    // on dark canvases. Sign 0 leaves the path empty and draws nothing.
    p.strokePath(path, QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    p.strokePath(path, QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
}

void drawCursor(QPainter& p, bool polygonal, int sign)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath loop = polygonal ? polygonalLoop(22) : freehandLoop(22);
    p.strokePath(loop, QPen(Qt::white, 3));
    p.strokePath(loop, QPen(Qt::black, 1));
    drawSign(p, sign);
}

void drawIcon(QPainter& p, const QSize& s, bool polygonal)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath loop = polygonal ? polygonalLoop(s.width()) : freehandLoop(s.width());
    // The stroke grows with the icon: 1 pixel at 16, 3 pixels at 48, and not below 1 for smaller
    // sizes.
    p.strokePath(loop, QPen(QColor(235, 235, 235), std::max(1.0, s.width() / 16.0)));
}

} // namespace

void registerLassoToolImages()
{
    // The static initializer does the work on the first call; later calls cost just a check.
    static const bool registered = [] {
        const char* freehand[] = {"LassoMouseCursor", "LassoCursorPlus", "LassoCursorMinus", "LassoCursorIntersection"};
        const char* polygonal[] = {"PolyLassoCursor", "PolyLassoCursorAdd", "PolyLassoCursorRemove",
                                   "PolyLassoCursorIntersection", "PolyLassoCursorFinish"};
        for (int sign = 0; sign < 5; ++sign) {
            // The freehand list has four names and the polygonal one five, so the last pass
            // registers the finish cursor alone. The painters capture sign by value because they
            // can run after the loop has ended.
            if (sign < 4)
                UmbraImages::registerImage(QString::fromLatin1(freehand[sign]), {22, 22},
                                           [sign](QPainter& p, const QSize&) { drawCursor(p, false, sign); });
            UmbraImages::registerImage(QString::fromLatin1(polygonal[sign]), {22, 22},
                                       [sign](QPainter& p, const QSize&) { drawCursor(p, true, sign); });
        }
        // Returns a painter for the given outline. It holds poly by value, since the parameter is
        // gone once icon returns.
        const auto icon = [](bool poly) { return [poly](QPainter& p, const QSize& s) { drawIcon(p, s, poly); }; };
        UmbraImages::registerImage(QStringLiteral("LassoCursor"), {16, 16}, icon(false));
        UmbraImages::registerImage(QStringLiteral("PolyLassoSmall"), {16, 16}, icon(true));
        UmbraImages::registerImage(QStringLiteral("LassoBig"), {48, 48}, icon(false));
        UmbraImages::registerImage(QStringLiteral("PolyLasso"), {48, 48}, icon(true));
        return true;
    }();
    Q_UNUSED(registered);
}
