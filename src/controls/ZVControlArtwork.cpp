#include "controls/ZVControlArtwork.h"

#include "controls/UmbraImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace {

QColor white(double level, double alpha) { return QColor::fromRgbF(float(level), float(level), float(level), float(alpha)); }

void registerOnePixel(const QString& name, const QColor& color)
{
    UmbraImages::registerImage(name, {1, 1}, [color](QPainter& p, const QSize&) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(0, 0, 1, 1, color);
    });
}

// Disclosure triangles: white, pointing right when collapsed, down when
// expanded, and half way between while the press is held.
void registerDisclosureTriangle(const QString& name, double degrees, double alpha)
{
    UmbraImages::registerImage(name, {13, 13}, [degrees, alpha](QPainter& p, const QSize& size) {
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.rotate(degrees);
        QPainterPath triangle;
        triangle.moveTo(-2.5, -4.0);
        triangle.lineTo(3.5, 0.0);
        triangle.lineTo(-2.5, 4.0);
        triangle.closeSubpath();
        p.fillPath(triangle, white(1.0, alpha));
    });
}

void registerSelectorGradient()
{
    UmbraImages::registerImage(QStringLiteral("SelectorGradient"), {4, 64}, [](QPainter& p, const QSize& size) {
        QLinearGradient gradient(0, 0, 0, size.height());
        gradient.setColorAt(0.0, white(1.0, 0.05));
        gradient.setColorAt(1.0, white(1.0, 0.45));
        p.fillRect(QRect(QPoint(0, 0), size), gradient);
    });
}

// A separator groove: a dark line over a faint light one.
void registerLineImage()
{
    UmbraImages::registerImage(QStringLiteral("ZVLineSH"), {8, 2}, [](QPainter& p, const QSize& size) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(0, 0, size.width(), 1, white(0.0, 0.55));
        p.fillRect(0, 1, size.width(), 1, white(1.0, 0.14));
    });
}

void registerRopeImages()
{
    UmbraImages::registerImage(QStringLiteral("RopeCrosshair"), {14, 14}, [](QPainter& p, const QSize&) {
        const QColor rope = QColor(162, 181, 211);
        p.setPen(QPen(white(0.0, 0.6), 3.0));
        p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
        p.drawLine(QPointF(7, 0.5), QPointF(7, 13.5));
        p.drawLine(QPointF(0.5, 7), QPointF(13.5, 7));
        p.setPen(QPen(rope, 1.2));
        p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
        p.setPen(QPen(Qt::white, 1.0));
        p.drawLine(QPointF(7, 1), QPointF(7, 13));
        p.drawLine(QPointF(1, 7), QPointF(13, 7));
    });
    UmbraImages::registerImage(QStringLiteral("RopeControl"), {14, 14}, [](QPainter& p, const QSize&) {
        QRadialGradient knob(QPointF(5.5, 5.0), 8.0);
        knob.setColorAt(0.0, QColor(226, 232, 242));
        knob.setColorAt(1.0, QColor(112, 128, 152));
        p.setPen(QPen(white(0.0, 0.7), 1.0));
        p.setBrush(knob);
        p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 44, 52));
        p.drawEllipse(QPointF(7, 7), 1.5, 1.5);
    });
}

// The colour picker's loupe: a dark bezel round the lens, which is the oval
// inset by 5 at the top left and 7 at the bottom right, where the magnified
// pixels show; inside it the image is clear. The switched-off frame is the
// same bezel, dimmed.
void registerLoupeFrame(const QString& name, double opacity)
{
    UmbraImages::registerImage(name, {160, 160}, [opacity](QPainter& p, const QSize& size) {
        p.setOpacity(opacity);
        const QRectF lens(5, 5, size.width() - 12, size.height() - 12);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(0.0, 0.35), 7.0));
        p.drawEllipse(lens.adjusted(-1.5, -1.5, 1.5, 1.5));
        QLinearGradient bezel(0, 0, 0, size.height());
        bezel.setColorAt(0.0, QColor(92, 96, 104));
        bezel.setColorAt(1.0, QColor(34, 36, 40));
        p.setPen(QPen(QBrush(bezel), 4.0));
        p.drawEllipse(lens.adjusted(-1.5, -1.5, 1.5, 1.5));
        p.setPen(QPen(white(1.0, 0.45), 1.0));
        p.drawEllipse(lens.adjusted(0.5, 0.5, -0.5, -0.5));
    });
}

// The layer-drawn progress bar: a dark track, a bright overlay and the
// diagonal stripes of the indeterminate mode, repeating every 20 points.
void registerProgressViewImages()
{
    // Both are stretched over the whole bar, so they are columns: rims and a
    // vertical gradient, no rounded ends to distort.
    UmbraImages::registerImage(QStringLiteral("ProgressBackground.png"), {4, 9}, [](QPainter& p, const QSize& size) {
        p.setRenderHint(QPainter::Antialiasing, false);
        QLinearGradient fill(0, 1, 0, size.height() - 1);
        fill.setColorAt(0.0, white(0.05, 0.95));
        fill.setColorAt(1.0, white(0.20, 0.95));
        p.fillRect(QRect(0, 1, size.width(), size.height() - 2), fill);
        p.fillRect(QRect(0, 0, size.width(), 1), white(0.0, 0.8));
        p.fillRect(QRect(0, size.height() - 1, size.width(), 1), white(1.0, 0.18));
    });
    UmbraImages::registerImage(QStringLiteral("ProgressOverlay.png"), {4, 9}, [](QPainter& p, const QSize& size) {
        p.setRenderHint(QPainter::Antialiasing, false);
        QLinearGradient fill(0, 1, 0, size.height() - 1);
        fill.setColorAt(0.0, QColor(214, 226, 246));
        fill.setColorAt(0.5, QColor(150, 176, 220));
        fill.setColorAt(1.0, QColor(118, 146, 196));
        p.fillRect(QRect(0, 1, size.width(), size.height() - 2), fill);
        p.fillRect(QRect(0, 0, size.width(), 1), white(0.0, 0.6));
        p.fillRect(QRect(0, size.height() - 1, size.width(), 1), white(0.0, 0.6));
    });
    UmbraImages::registerImage(QStringLiteral("ProgressIndeterminate.png"), {20, 9}, [](QPainter& p, const QSize& size) {
        p.fillRect(QRect(QPoint(0, 0), size), QColor(96, 118, 156));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(170, 190, 226));
        // Two stripes per tile, leaning right, continuous across tiles.
        for (double offset : {-10.0, 0.0, 10.0, 20.0}) {
            QPainterPath stripe;
            stripe.moveTo(offset, size.height());
            stripe.lineTo(offset + 5, size.height());
            stripe.lineTo(offset + 5 + size.height(), 0);
            stripe.lineTo(offset + size.height(), 0);
            stripe.closeSubpath();
            p.drawPath(stripe);
        }
    });
}

// The determinate bar of the interface files: a track of two caps and a
// middle, and a fill one point inside it. Each piece is a slice of one long
// rounded bar, so that the pieces join without seams.
QRectF barSlice(const QSize& size, bool left, bool right, double inset)
{
    const double extra = 8.0;
    const double x0 = left ? inset : -extra;
    const double x1 = right ? size.width() - inset : size.width() + extra;
    return {x0, inset, x1 - x0, size.height() - 2 * inset};
}

void registerThreadlessProgressImages()
{
    const auto track = [](bool left, bool right) {
        return [left, right](QPainter& p, const QSize& size) {
            QLinearGradient fill(0, 0, 0, size.height());
            fill.setColorAt(0.0, white(0.05, 0.95));
            fill.setColorAt(1.0, white(0.20, 0.95));
            p.setPen(QPen(white(0.0, 0.8), 1.0));
            p.setBrush(fill);
            p.drawRoundedRect(barSlice(size, left, right, 0.5), 5, 5);
        };
    };
    UmbraImages::registerImage(QStringLiteral("leftprogress"), {6, 12}, track(true, false));
    UmbraImages::registerImage(QStringLiteral("middleprogress"), {1, 12}, track(false, false));
    UmbraImages::registerImage(QStringLiteral("rightprogress"), {6, 12}, track(false, true));

    const auto fill = [](bool left, bool right) {
        return [left, right](QPainter& p, const QSize& size) {
            QLinearGradient gradient(0, 0, 0, size.height());
            gradient.setColorAt(0.0, QColor(210, 224, 246));
            gradient.setColorAt(1.0, QColor(112, 142, 194));
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            p.drawRoundedRect(barSlice(size, left, right, 0.0), 4, 4);
        };
    };
    UmbraImages::registerImage(QStringLiteral("leftprogressfill"), {5, 10}, fill(true, false));
    UmbraImages::registerImage(QStringLiteral("middleprogressfill"), {1, 10}, fill(false, false));
    UmbraImages::registerImage(QStringLiteral("rightprogressfill"), {5, 10}, fill(false, true));
}

// Twelve white spokes; frame i shows the spoke at position i brightest, the
// ones before it fading, so that the frames in order turn clockwise.
void registerSpinnerFrames(const QString& prefix, int side)
{
    for (int frame = 0; frame < 12; ++frame) {
        UmbraImages::registerImage(prefix + QString::number(frame), {side, side}, [frame](QPainter& p, const QSize& size) {
            const double radius = size.width() / 2.0;
            p.translate(radius, radius);
            QPen pen(Qt::white, std::max(1.5, size.width() / 10.0), Qt::SolidLine, Qt::RoundCap);
            for (int spoke = 0; spoke < 12; ++spoke) {
                const int age = (frame - spoke + 12) % 12;
                QColor color = Qt::white;
                color.setAlphaF(float(std::max(0.18, 1.0 - age * 0.09)));
                pen.setColor(color);
                p.setPen(pen);
                p.save();
                p.rotate(spoke * 30.0);
                p.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
                p.restore();
            }
        });
    }
}

// The drop marker of the tables that take drops between rows: a ring at
// the left end of a line.
void registerDropMarkerImages()
{
    UmbraImages::registerImage(QStringLiteral("SeparatorBuble"), {9, 9}, [](QPainter& p, const QSize& s) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(120, 170, 255), 2));
        p.setBrush(QColor(38, 38, 38));
        p.drawEllipse(QRectF(1, 1, s.width() - 2, s.height() - 2));
    });
    UmbraImages::registerImage(QStringLiteral("SeparatorLine"), {8, 3}, [](QPainter& p, const QSize& s) {
        p.fillRect(QRect(0, 1, s.width(), 2), QColor(120, 170, 255));
    });
}

// The selection band of the presets table, one row high, and the flat
// pop-up arrows of its unit cells.
void registerPresetsTableImages()
{
    UmbraImages::registerImage(QStringLiteral("ZVTableSelectionGradient"), {8, 19}, [](QPainter& p, const QSize& s) {
        QLinearGradient gradient(0, 0, 0, s.height());
        gradient.setColorAt(0.0, QColor(92, 128, 186));
        gradient.setColorAt(1.0, QColor(52, 82, 140));
        p.fillRect(QRect(QPoint(0, 0), s), gradient);
        p.fillRect(QRect(0, 0, s.width(), 1), QColor(132, 164, 214));
        p.fillRect(QRect(0, s.height() - 1, s.width(), 1), QColor(36, 58, 104));
    });
    const auto arrows = [](QColor color) {
        return [color](QPainter& p, const QSize& s) {
            p.setRenderHint(QPainter::Antialiasing);
            const double middle = s.width() / 2.0;
            QPainterPath up, down;
            up.moveTo(middle - 3, 6.5);
            up.lineTo(middle + 3, 6.5);
            up.lineTo(middle, 3);
            up.closeSubpath();
            down.moveTo(middle - 3, 8.5);
            down.lineTo(middle + 3, 8.5);
            down.lineTo(middle, 12);
            down.closeSubpath();
            p.fillPath(up, color);
            p.fillPath(down, color);
        };
    };
    UmbraImages::registerImage(QStringLiteral("TablePopupButtonDefault"), {11, 15}, arrows(white(1.0, 0.7)));
    UmbraImages::registerImage(QStringLiteral("TablePopupButtonHighlighted"), {11, 15}, arrows(white(1.0, 1.0)));
}

} // namespace

void ZVControlArtwork::registerImages()
{
    static const bool registered = [] {
        registerOnePixel(QStringLiteral("1px3.tif"), QColor(74, 74, 74));
        registerDisclosureTriangle(QStringLiteral("blkDiscCollapsed"), 0.0, 0.85);
        registerDisclosureTriangle(QStringLiteral("blkDiscTransient"), 45.0, 1.0);
        registerDisclosureTriangle(QStringLiteral("blkDiscExpanded"), 90.0, 0.85);
        registerSelectorGradient();
        registerLineImage();
        registerRopeImages();
        registerLoupeFrame(QStringLiteral("RCLoupeON"), 1.0);
        registerLoupeFrame(QStringLiteral("RCLoupeOFF"), 0.5);
        registerProgressViewImages();
        registerThreadlessProgressImages();
        registerSpinnerFrames(QStringLiteral("WhiteActivityIndicator"), 16);
        registerSpinnerFrames(QStringLiteral("WhiteLargeActivityIndicator"), 32);
        registerDropMarkerImages();
        registerPresetsTableImages();
        return true;
    }();
    (void)registered;
}
