/*
 * Registers painters for the tools palette's images under the names by which other code looks them
 * up, and makes icons for tool cells. Each painter draws from the size it is handed, and the
 * paired images share one function with a flag for the variant. Registration must come before the
 * first lookup of a name. The two icon functions stand apart from it and return new images.
 */
#include "tools/ZVToolsPaletteImages.h"

#include "controls/UmbraImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Two arrows along the diagonal, pointing out to the corners or in to the centre.
void drawFullScreenArrows(QPainter& p, const QSize& s, bool outward)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(230, 230, 230), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const double w = s.width();
    const double h = s.height();
    const QPointF corners[] = {{2.5, 2.5}, {w - 2.5, h - 2.5}};
    const QPointF centre(w / 2, h / 2);
    for (const QPointF& corner : corners) {
        // Each arrow covers three quarters of the way to the centre, which leaves a gap between
        // the two. At 16 by 16 the first corner is (2.5, 2.5) and the inner end (6.625, 6.625).
        const QPointF towardCentre = (centre - corner) * 0.75;
        const QPointF tip = outward ? corner : corner + towardCentre;
        const QPointF tail = outward ? corner + towardCentre : corner;
        p.drawLine(tail, tip);
        // The head: two strokes back from the tip along the axes.
        const double dx = tail.x() > tip.x() ? 4 : -4;
        // The strokes run back towards the tail. An outward tip at 2.5 with its tail at 6.625 gets
        // +4, right and down; the inward one gets -4.
        const double dy = tail.y() > tip.y() ? 4 : -4;
        p.drawLine(tip, tip + QPointF(dx, 0));
        p.drawLine(tip, tip + QPointF(0, dy));
    }
}

// A small document page with a dashed or a filled circle: standard or quick-mask mode.
void drawMaskMode(QPainter& p, const QSize& s, bool quickMask)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offsets centre the one-pixel outline on whole pixels. At 16 by 16 the page is
    // 13 by 11.
    const QRectF page(1.5, 2.5, s.width() - 3, s.height() - 5);
    p.setPen(QColor(210, 210, 210));
    p.setBrush(quickMask ? QColor(200, 60, 60, 200) : QColor(90, 90, 90, 200));
    p.drawRect(page);
    // The unequal insets make up for the page's shape: 13 - 6 and 11 - 4 are both 7, so the
    // ellipse is a circle at this size.
    const QRectF disc = page.adjusted(3, 2, -3, -2);
    if (quickMask) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(245, 245, 245));
    } else {
        p.setPen(QPen(QColor(245, 245, 245), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(disc);
}

} // namespace

void registerToolsPaletteImages()
{
    // The static's initialiser runs once, so later calls register nothing again.
    static const bool registered = [] {
        UmbraImages::registerImage(QStringLiteral("ToolFrame"), {28, 26}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 0, s.height());
            g.setColorAt(0, QColor(70, 70, 70, 150));
            g.setColorAt(1, QColor(38, 38, 38, 150));
            QPainterPath path;
            // Inset by half a pixel so that the outline drawn on the same path is not cut at the
            // image's edge.
            path.addRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 3, 3);
            p.fillPath(path, g);
            p.setPen(QColor(255, 255, 255, 28));
            p.drawPath(path);
        });
        UmbraImages::registerImage(QStringLiteral("FullScreen_button"), {16, 16},
                                   [](QPainter& p, const QSize& s) { drawFullScreenArrows(p, s, true); });
        UmbraImages::registerImage(QStringLiteral("FullScreenExit"), {16, 16},
                                   [](QPainter& p, const QSize& s) { drawFullScreenArrows(p, s, false); });
        UmbraImages::registerImage(QStringLiteral("QuickMaskOff"), {16, 16},
                                   [](QPainter& p, const QSize& s) { drawMaskMode(p, s, false); });
        UmbraImages::registerImage(QStringLiteral("QuickMaskOn"), {16, 16},
                                   [](QPainter& p, const QSize& s) { drawMaskMode(p, s, true); });
        UmbraImages::registerImage(QStringLiteral("ClickAnimationImage"), {54, 54}, [](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            const QPointF centre(s.width() / 2.0, s.height() / 2.0);
            // The glow is clear at the centre and at the rim and strongest at 0.7 of the radius,
            // about 19 of 27.
            QRadialGradient glow(centre, s.width() / 2.0);
            glow.setColorAt(0.0, QColor(255, 255, 255, 0));
            glow.setColorAt(0.7, QColor(255, 255, 255, 60));
            glow.setColorAt(1.0, QColor(255, 255, 255, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(centre, s.width() / 2.0, s.height() / 2.0);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 230), 3));
            p.drawEllipse(centre, s.width() / 2.0 - 4, s.height() / 2.0 - 4);
            p.setPen(QPen(QColor(0, 0, 0, 120), 1));
            // Sits just inside the white ring: at 54 the white stroke covers radii 21.5 to 24.5
            // and this one 20.5 to 21.5, which keeps the ring visible on light icons.
            p.drawEllipse(centre, s.width() / 2.0 - 6, s.height() / 2.0 - 6);
        });
        return true;
    }();
    (void)registered;
}

QImage placeholderToolIcon(const QString& letter, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = std::max(1.0, side / 16.0);
    p.setPen(QPen(QColor(200, 200, 200, 220), line, Qt::DashLine));
    p.setBrush(QColor(255, 255, 255, 25));
    // Half the line's width keeps the stroke inside the image, and a sixteenth of the side adds
    // space. For side 32 the line is 2, the inset 3 and the frame 26 by 26.
    const double inset = line / 2 + side / 16.0;
    p.drawRoundedRect(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), side / 6.0, side / 6.0);
    QFont font;
    font.setBold(true);
    // Qt needs a pixel size above zero; the floor of 6 holds for very small sides. Side 32 gives
    // 19.
    font.setPixelSize(std::max(6, int(side * 0.6)));
    p.setFont(font);
    p.setPen(QColor(235, 235, 235));
    p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, letter.toUpper());
    return image;
}

QImage toolCellIcon(const QImage& icon)
{
    // A null icon stays null, so a cell given the result has no picture.
    if (icon.isNull())
        return {};
    // The longer side is fitted to the cell, so an icon twice as wide as high comes out half as
    // high as the square.
    return icon.scaled(toolCellIconSide, toolCellIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
