/*
 * Paints the dark kit's control pictures with QPainter and registers each with UmbraImages under a
 * fixed name. registerKitImages is the way in and runs the group functions once. Single pictures
 * go through registerDrawing; parts meant to sit side by side go through registerCut, which shifts
 * a whole master so that the wanted piece falls inside the image, and neighbours therefore share
 * gradients and outlines. Coordinates are fixed, with y growing downward, and many shapes start at
 * half points because a one-point pen centred there covers a whole point.
 */
#include "controls/UmbraArtwork.h"

#include "controls/UmbraImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

using Paint = std::function<void(QPainter&)>;

// Gives a grey of the chosen level, with an alpha of 0 to 1 scaled to 0 to 255 and rounded:
// white(255, 0.24) gets alpha 61 (from 61.2), and white(80, 0.85) is a dark grey with alpha 217
// (from 216.75).
QColor white(int level, double alpha)
{
    return QColor(level, level, level, static_cast<int>(std::lround(alpha * 255)));
}

// Registers a part cut from a larger master drawing: the master is painted
// with `sourceOrigin` of it at the part's top left.
void registerCut(const QString& name, const QSize& size, const QPointF& sourceOrigin, const Paint& master)
{
    // The size given to the painter is ignored because masters draw at fixed coordinates, so a
    // part's size, its origin and its master must be changed together. The captures are copies and
    // outlive the caller's locals.
    UmbraImages::registerImage(name, size, [sourceOrigin, master](QPainter& p, const QSize&) {
        // With an origin of (52, 52), master point (61, 61) lands at (9, 9) of the part.
        p.translate(-sourceOrigin);
        master(p);
    });
}

// Here the paint function's coordinates are those of the image itself, so they have to fit the
// registered size.
void registerDrawing(const QString& name, const QSize& size, const Paint& paint)
{
    UmbraImages::registerImage(name, size, [paint](QPainter& p, const QSize&) { paint(p); });
}

// --- Panel frame ----------------------------------------------------------
// The parts come from one 64 × 64 master panel: rounded corners of radius 6,
// a 24-point title strip in a grey gradient, a nearly black translucent body
// and a faint light outline. Columns are 8 points wide, the top row 24 high,
// the bottom row 12 (the bottom-right corner 12 × 12, with or without grip).

constexpr int kMaster = 64;
constexpr int kSide = 8;
constexpr int kTop = 24;
constexpr int kBottom = 12;
// Has to equal kBottom for the corner to line up with the rest of the bottom row, because its
// origin is measured from the master's lower edge by this value.
constexpr int kCorner = 12;

enum class Grip { None, Panel };

// Works from back to front: body, title strip, outline, then the grip if asked for. Each panel
// part repeats this whole painting and keeps its own piece.
void paintPanelMaster(QPainter& p, Grip grip)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF outer(0.5, 0.5, kMaster - 1, kMaster - 1);
    QPainterPath shape;
    shape.addRoundedRect(outer, 6, 6);
    p.fillPath(shape, QColor(18, 18, 18, 217));

    p.save();
    // Keeps the square strip inside the rounded corners. The clip is lifted before the outline is
    // drawn, since half of that pen lies outside the shape and would be cut away.
    p.setClipPath(shape);
    QLinearGradient title(0, 0, 0, kTop);
    title.setColorAt(0.0, QColor(96, 96, 96, 235));
    title.setColorAt(1.0, QColor(50, 50, 50, 232));
    // Replaces the body colour already under the strip instead of blending with it, so the strip
    // keeps its own alpha of 235 to 232. The two thin lines after it need blending, hence the
    // switch back.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(0, 0, kMaster, kTop), title);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(QRectF(0, kTop - 1, kMaster, 1), QColor(0, 0, 0, 150));
    p.fillRect(QRectF(0, 1, kMaster, 1), white(255, 0.18));
    p.restore();

    p.setPen(QPen(white(255, 0.24), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    if (grip == Grip::Panel) {
        p.setPen(QPen(white(255, 0.38), 1));
        // With r at 61, d takes 3, 6 and 9, giving diagonals from (58, 61) to (61, 58), (55, 61)
        // to (61, 55) and (52, 61) to (61, 52). The longest just reaches the left edge of the
        // 12-point corner cut, which starts at 52.
        const double r = kMaster - 3;
        for (int i = 0; i < 3; ++i) {
            const double d = 3 + 3 * i;
            p.drawLine(QPointF(r - d, r), QPointF(r, r - d));
        }
    }
}

void registerPanelFrame()
{
    const auto master = [](Grip grip) { return [grip](QPainter& p) { paintPanelMaster(p, grip); }; };
    // Row and column 32 lie clear of the rounded corners, the title strip (0 to 24) and the bottom
    // row (52 to 64), so a one-point slice taken there can be repeated without a visible seam.
    const double mid = kMaster / 2;
    const double right = kMaster - kSide;
    const double bottom = kMaster - kBottom;
    registerCut(QStringLiteral("blkPanelLT"), {kSide, kTop}, {0, 0}, master(Grip::None));
    registerCut(QStringLiteral("blkPanelMT"), {1, kTop}, {mid, 0}, master(Grip::None));
    registerCut(QStringLiteral("blkPanelRT"), {kSide, kTop}, {right, 0}, master(Grip::None));
    registerCut(QStringLiteral("blkPanelLM"), {kSide, 1}, {0, mid}, master(Grip::None));
    registerCut(QStringLiteral("blkPanelMM"), {1, 1}, {mid, mid}, master(Grip::None));
    registerCut(QStringLiteral("blkPanelRM"), {kSide, 1}, {right, mid}, master(Grip::None));
    registerCut(QStringLiteral("blkPanelLB"), {kSide, kBottom}, {0, bottom}, master(Grip::None));
    registerCut(QStringLiteral("blkPanelMB"), {1, kBottom}, {mid, bottom}, master(Grip::None));
    // Both coordinates are 52. The parts cut here differ only in the grip passed to the master.
    const QPointF corner(kMaster - kCorner, kMaster - kCorner);
    registerCut(QStringLiteral("blkPanelRB"), {kCorner, kCorner}, corner, master(Grip::Panel));
    registerCut(QStringLiteral("blkPanelRBNotResizable"), {kCorner, kCorner}, corner, master(Grip::None));
    // Every dark window draws this corner, resizable or not: it shows no grip.
    registerCut(QStringLiteral("blkWindowRB"), {kCorner, kCorner}, corner, master(Grip::None));

    registerDrawing(QStringLiteral("blkCloseButton"), {12, 12}, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(white(255, 0.45), 1));
        p.setBrush(white(255, 0.16));
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        p.setPen(QPen(white(255, 0.9), 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(8, 8));
        p.drawLine(QPointF(8, 4), QPointF(4, 8));
    });
}

// --- Shadow ----------------------------------------------------------------
// Eight parts of a soft shadow, cut from a 100 × 100 master where the
// shadow falls around a rounded rectangle, at the places the shadow view
// puts them for that size.

void paintShadowMaster(QPainter& p)
{
    // A new QImage holds undefined pixels; the loops below write each one, so it needs no fill
    // first.
    QImage shadow(100, 100, QImage::Format_ARGB32_Premultiplied);
    const QRectF body(24, 24, 52, 48);
    for (int y = 0; y < 100; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < 100; ++x) {
            // Distance from the pixel's centre to the body along x, or zero between its edges. For
            // x = 8 it is 24 - 8.5 = 15.5; for x = 50 it is 0. The same goes for y, and the two
            // combine into rounded corners.
            const double dx = std::max({body.left() - (x + 0.5), 0.0, (x + 0.5) - body.right()});
            const double dy = std::max({body.top() - (y + 0.5), 0.0, (y + 0.5) - body.bottom()});
            const double distance = std::hypot(dx, dy);
            // A Gaussian fall-off with a spread of 7 points: alpha 130 on the body, 79 at distance
            // 7 and 18 at distance 14.
            const int alpha = static_cast<int>(std::lround(130 * std::exp(-(distance * distance) / (2 * 7.0 * 7.0))));
            // Black has zero colour channels at any alpha, so the value already fits the
            // premultiplied format.
            line[x] = qRgba(0, 0, 0, alpha);
        }
    }
    p.drawImage(0, 0, shadow);
}

void registerShadow()
{
    // The side parts end and begin at the body's edges: the left ones cover x 8 to 24, the right
    // ones 76 to 92. The top row takes y 16 to 44 and the bottom row 76 to 92. The bottom right
    // part starts at x 60, which makes it 32 wide where its left counterpart is 16.
    registerCut(QStringLiteral("blkPanelLMSH"), {16, 1}, {8, 50}, paintShadowMaster);
    registerCut(QStringLiteral("blkPanelRMSH"), {16, 1}, {76, 50}, paintShadowMaster);
    registerCut(QStringLiteral("blkPanelRBSH"), {32, 16}, {60, 76}, paintShadowMaster);
    registerCut(QStringLiteral("blkPanelLBSH"), {16, 16}, {8, 76}, paintShadowMaster);
    registerCut(QStringLiteral("blkPanelMBSH"), {1, 16}, {50, 76}, paintShadowMaster);
    registerCut(QStringLiteral("blkPanelLTSH"), {16, 28}, {8, 16}, paintShadowMaster);
    registerCut(QStringLiteral("blkPanelRTSH"), {16, 28}, {76, 16}, paintShadowMaster);
    registerCut(QStringLiteral("blkPanelMTSH"), {1, 28}, {50, 16}, paintShadowMaster);
}

// --- Title-bar buttons -------------------------------------------------------
// 14 × 16: a 12-point disc with a glyph (× close, − minimise, + zoom), dim
// normally, bright under the pointer, lit while pressed; a bare ring when
// the window is not main; a dot for unsaved changes.

enum class Glyph { Close, Minimize, Zoom, Dot, None };

// Draws the disc, then the glyph around the disc's centre at (7, 8), the middle of the 14 × 16
// image. With its pen the disc covers x 1 to 13 and y 2 to 14. The two levels and three alphas
// carry the button's state, so the states differ in colour and never in shape.
void paintTitleButton(QPainter& p, Glyph glyph, int fillLevel, double fillAlpha, double ringAlpha, double glyphAlpha)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF disc(1.5, 2.5, 11, 11);
    p.setPen(QPen(white(255, ringAlpha), 1));
    p.setBrush(white(fillLevel, fillAlpha));
    p.drawEllipse(disc);
    const QPointF c = disc.center();
    p.setPen(QPen(white(255, glyphAlpha), 1.4, Qt::SolidLine, Qt::RoundCap));
    switch (glyph) {
    case Glyph::Close:
        p.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
        p.drawLine(c + QPointF(2.5, -2.5), c + QPointF(-2.5, 2.5));
        break;
    case Glyph::Minimize:
        p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
        break;
    case Glyph::Zoom:
        p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
        p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
        break;
    case Glyph::Dot:
        // The dot is filled instead of stroked, so the glyph pen set above is dropped and its
        // alpha moves to the brush.
        p.setPen(Qt::NoPen);
        p.setBrush(white(255, glyphAlpha));
        p.drawEllipse(c, 2.2, 2.2);
        break;
    case Glyph::None:
        break;
    }
}

void registerTitleButtons()
{
    const QSize size(14, 16);
    const struct {
        const char* base;
        Glyph glyph;
    } kinds[] = {{"Window_Close", Glyph::Close}, {"Window_Minimize", Glyph::Minimize}, {"Window_Zoom", Glyph::Zoom}};
    // Registers three names for each button, the bare base name and the base with "Over" and
    // "Pressed" added, so "Window_Close" also yields "Window_CloseOver" and "Window_ClosePressed".
    for (const auto& kind : kinds) {
        const QString base = QString::fromLatin1(kind.base);
        const Glyph glyph = kind.glyph;
        registerDrawing(base, size, [glyph](QPainter& p) { paintTitleButton(p, glyph, 80, 0.85, 0.45, 0.55); });
        registerDrawing(base + QStringLiteral("Over"), size,
                        [glyph](QPainter& p) { paintTitleButton(p, glyph, 110, 0.9, 0.75, 0.95); });
        registerDrawing(base + QStringLiteral("Pressed"), size,
                        [glyph](QPainter& p) { paintTitleButton(p, glyph, 170, 0.95, 0.85, 1.0); });
    }
    // Glyph::None draws no mark, so the glyph alpha of 0 has no effect here.
    registerDrawing(QStringLiteral("Window_Inactive"), size,
                    [](QPainter& p) { paintTitleButton(p, Glyph::None, 60, 0.5, 0.3, 0.0); });
    registerDrawing(QStringLiteral("Window_CloseUnsaved"), size,
                    [](QPainter& p) { paintTitleButton(p, Glyph::Dot, 80, 0.85, 0.55, 0.85); });
    registerDrawing(QStringLiteral("Window_CloseUnsavedInactive"), size,
                    [](QPainter& p) { paintTitleButton(p, Glyph::Dot, 60, 0.5, 0.3, 0.4); });
    registerDrawing(QStringLiteral("Window_CloseUnsavedPressed"), size,
                    [](QPainter& p) { paintTitleButton(p, Glyph::Dot, 170, 0.95, 0.85, 1.0); });
}

// --- Sheets and the transform strip ------------------------------------------

void paintTransformStripMaster(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    // The master is 64 × 44. Its radius of 8 fits within the 12-point end cuts, which leaves the
    // column at x 32 free of curves.
    shape.addRoundedRect(QRectF(0.5, 0.5, 63, 43), 8, 8);
    QLinearGradient fill(0, 0, 0, 44);
    fill.setColorAt(0.0, QColor(58, 58, 58, 230));
    fill.setColorAt(0.5, QColor(28, 28, 28, 228));
    fill.setColorAt(1.0, QColor(20, 20, 20, 228));
    p.fillPath(shape, fill);
    p.setPen(QPen(white(255, 0.22), 1));
    p.drawPath(shape);
}

void registerSheetArt()
{
    registerCut(QStringLiteral("lefttransformhud"), {12, 44}, {0, 0}, paintTransformStripMaster);
    registerCut(QStringLiteral("middletransformhud"), {1, 44}, {32, 0}, paintTransformStripMaster);
    // Starts at 52 because the 12-point cap has to end at the master's right edge, 64.
    registerCut(QStringLiteral("righttransformhud"), {12, 44}, {52, 0}, paintTransformStripMaster);
    // A dark row over a faint light one, which reads as an engraved line. The ".tif" belongs to
    // the registered name.
    registerDrawing(QStringLiteral("NewLayerSheetLine.tif"), {30, 2}, [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 30, 1), QColor(0, 0, 0, 150));
        p.fillRect(QRectF(0, 1, 30, 1), white(255, 0.12));
    });
}

// --- Push buttons --------------------------------------------------------------
// A 20-point capsule cut into a 10-point left cap, a 1-point fill and a
// 10-point right cap: dark grey with a light rim, lighter while pressed,
// blue for the default button.

struct CapsuleColors {
    QColor top;
    QColor bottom;
    QColor rim;
};

// The shape is kept two points shorter than the image to leave room for its shadow, the same shape
// moved down by one. At height 20 the body runs from 0.5 to 18.5 and the shadow from 1.5 to 19.5.
void paintCapsule(QPainter& p, double width, double height, double radius, const CapsuleColors& colors)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, width - 1, height - 2), radius, radius);
    p.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 70));
    QLinearGradient fill(0, 0, 0, height - 1);
    fill.setColorAt(0.0, colors.top);
    fill.setColorAt(1.0, colors.bottom);
    p.fillPath(shape, fill);
    p.setPen(QPen(colors.rim, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void registerCapsuleSet(const QString& left, const QString& fill, const QString& right, const CapsuleColors& colors)
{
    // The body is 18 points high, so a radius of 9 rounds the ends into half circles. These span x
    // 0.5 to 9.5 and fit the 10-point caps; the fill comes from the straight part at x 20.
    const auto master = [colors](QPainter& p) { paintCapsule(p, 40, 20, 9, colors); };
    registerCut(left, {10, 20}, {0, 0}, master);
    registerCut(fill, {1, 20}, {20, 0}, master);
    registerCut(right, {10, 20}, {30, 0}, master);
}

// These are set while the program loads, and registration copies them into the painters, so
// registering has to wait until this file's constants are ready.
const CapsuleColors kNormalButton{QColor(92, 92, 92, 225), QColor(46, 46, 46, 225), white(255, 0.55)};
const CapsuleColors kPressedButton{QColor(160, 160, 160, 235), QColor(104, 104, 104, 235), white(255, 0.8)};
const CapsuleColors kBlueButton{QColor(78, 132, 222, 240), QColor(34, 78, 168, 240), QColor(160, 196, 255, 190)};

void registerButtons()
{
    registerCapsuleSet(QStringLiteral("buttonLeft-N"), QStringLiteral("buttonFill-N"), QStringLiteral("buttonRight-N"),
                       kNormalButton);
    registerCapsuleSet(QStringLiteral("buttonLeft-P"), QStringLiteral("buttonFill-P"), QStringLiteral("buttonRight-P"),
                       kPressedButton);
    registerCapsuleSet(QStringLiteral("BluebuttonLeft-N"), QStringLiteral("BluebuttonFill-N"),
                       QStringLiteral("BluebuttonRight-N"), kBlueButton);
    registerDrawing(QStringLiteral("Help_Button"), {21, 21}, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        // One point lower than wide is left free at the bottom, where the shadow shows.
        const QRectF disc(0.5, 0.5, 20, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawEllipse(disc.translated(0, 1));
        QLinearGradient fill(0, 0, 0, 20);
        fill.setColorAt(0.0, kNormalButton.top);
        fill.setColorAt(1.0, kNormalButton.bottom);
        p.setBrush(fill);
        p.setPen(QPen(kNormalButton.rim, 1));
        p.drawEllipse(disc);
        // A question mark of strokes: an arc, its tail and a dot.
        p.setPen(QPen(white(255, 0.92), 1.8, Qt::SolidLine, Qt::RoundCap));
        // Clears the disc's gradient brush; otherwise the open curve below would be filled as well
        // as stroked.
        p.setBrush(Qt::NoBrush);
        QPainterPath mark;
        // The arc starts at the left, peaks near y 5.2 and comes down to a stem ending at (10.5,
        // 12.4). The dot below shares the x of 10.5, the middle of the image.
        mark.moveTo(7.2, 7.6);
        mark.cubicTo(7.2, 4.4, 13.8, 4.4, 13.8, 7.6);
        mark.cubicTo(13.8, 9.8, 10.5, 9.8, 10.5, 12.4);
        p.drawPath(mark);
        p.setPen(Qt::NoPen);
        p.setBrush(white(255, 0.92));
        p.drawEllipse(QPointF(10.5, 15.2), 1.2, 1.2);
    });
}

// --- Check boxes and radio buttons ---------------------------------------------

void paintToggleBase(QPainter& p, bool round, bool pressed)
{
    // Draws the empty box or disc that the on states then mark. With its pen it covers 1 to 13
    // both ways, the same range as the gradient, so the full change of shade is used.
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(1.5, 1.5, 11, 11);
    QLinearGradient fill(0, 1, 0, 13);
    fill.setColorAt(0.0, pressed ? QColor(150, 150, 150, 235) : QColor(84, 84, 84, 225));
    fill.setColorAt(1.0, pressed ? QColor(100, 100, 100, 235) : QColor(36, 36, 36, 225));
    p.setPen(QPen(white(255, pressed ? 0.85 : 0.62), 1));
    p.setBrush(fill);
    if (round)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, 2.5, 2.5);
}

void paintCheckMark(QPainter& p)
{
    p.setPen(QPen(white(255, 0.95), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // paintToggleBase leaves its gradient brush set, and an open path would be filled with it.
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    mark.moveTo(4.2, 7.4);
    mark.lineTo(6.4, 9.8);
    mark.lineTo(10.2, 4.4);
    p.drawPath(mark);
}

void registerToggles()
{
    const QSize size(14, 14);
    // The base goes first in the on states, because it is filled and would cover the mark.
    registerDrawing(QStringLiteral("HUD-Checkbox_On-N"), size, [](QPainter& p) {
        paintToggleBase(p, false, false);
        paintCheckMark(p);
    });
    registerDrawing(QStringLiteral("HUD-Checkbox_On-P"), size, [](QPainter& p) {
        paintToggleBase(p, false, true);
        paintCheckMark(p);
    });
    registerDrawing(QStringLiteral("HUD-Checkbox_Off-N"), size, [](QPainter& p) { paintToggleBase(p, false, false); });
    registerDrawing(QStringLiteral("HUD-Checkbox_Off-P"), size, [](QPainter& p) { paintToggleBase(p, false, true); });
    // Centred on (7, 7), the middle of the base; the painters below copy this closure, so it may
    // go out of scope.
    const auto dot = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(white(255, 0.95));
        p.drawEllipse(QPointF(7, 7), 2.4, 2.4);
    };
    registerDrawing(QStringLiteral("HUDRadioOffN"), size, [](QPainter& p) { paintToggleBase(p, true, false); });
    registerDrawing(QStringLiteral("HUDRadioOnN"), size, [dot](QPainter& p) {
        paintToggleBase(p, true, false);
        dot(p);
    });
    registerDrawing(QStringLiteral("HUDRadioOnP"), size, [dot](QPainter& p) {
        paintToggleBase(p, true, true);
        dot(p);
    });
}

// --- Pop-up buttons ------------------------------------------------------------
// A 20-point rounded box: a 9-point left cap, a 1-point fill, and a 20-point
// right cap holding the up-and-down arrows behind a faint divider.

void paintPopUpMaster(QPainter& p, const CapsuleColors& colors)
{
    paintCapsule(p, 60, 20, 4.5, colors);
    p.setRenderHint(QPainter::Antialiasing, true);
    // x 40 is where the right cap is cut, so the divider becomes that cap's first column and the
    // repeated fill stays clear of it.
    p.fillRect(QRectF(40, 3, 1, 13), white(255, 0.18));
    p.setPen(Qt::NoPen);
    p.setBrush(white(255, 0.92));
    const double cx = 50.5;
    // The upper arrow has its base at y 8 and tip at 4.5, the lower one its base at 11 and tip at
    // 14.5: mirror images about y 9.5, the middle of the 18-point body.
    p.drawPolygon(QPolygonF({QPointF(cx - 3, 8), QPointF(cx + 3, 8), QPointF(cx, 4.5)}));
    p.drawPolygon(QPolygonF({QPointF(cx - 3, 11), QPointF(cx + 3, 11), QPointF(cx, 14.5)}));
}

void registerPopUps()
{
    // Both states use the same master and cuts, and the suffix alone separates their names, so the
    // parts of a pressed button line up exactly with the normal ones.
    for (const bool pressed : {false, true}) {
        const CapsuleColors colors = pressed ? kPressedButton : kNormalButton;
        const QString suffix = pressed ? QStringLiteral("-P") : QStringLiteral("-N");
        const auto master = [colors](QPainter& p) { paintPopUpMaster(p, colors); };
        registerCut(QStringLiteral("hud_popupLeft") + suffix, {9, 20}, {0, 0}, master);
        registerCut(QStringLiteral("hud_popupFill") + suffix, {1, 20}, {20, 0}, master);
        registerCut(QStringLiteral("hud_popupRight") + suffix, {20, 20}, {40, 0}, master);
    }
}

// --- Sliders ------------------------------------------------------------------

void paintTrackMaster(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    // A radius of 1.5 on a height of 3 gives round ends, which the 3-point caps hold whole.
    shape.addRoundedRect(QRectF(0.5, 0.5, 19, 3), 1.5, 1.5);
    p.fillPath(shape, QColor(0, 0, 0, 170));
    p.setPen(QPen(white(255, 0.38), 1));
    p.drawPath(shape);
}

void registerSliders()
{
    registerCut(QStringLiteral("HUD-SliderTrack-leftCap"), {3, 4}, {0, 0}, paintTrackMaster);
    registerCut(QStringLiteral("HUD-SliderTrack-fill"), {1, 4}, {10, 0}, paintTrackMaster);
    registerCut(QStringLiteral("HUD-SliderTrack-rightCap"), {3, 4}, {17, 0}, paintTrackMaster);
    registerDrawing(QStringLiteral("hud_slider-knob"), {14, 14}, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 80));
        // The shadow reaches y 13.5 and the knob, pen included, 12.5, so one point shows below it.
        p.drawEllipse(QRectF(1, 1.5, 12, 12));
        QLinearGradient fill(0, 1, 0, 13);
        fill.setColorAt(0.0, QColor(238, 238, 238));
        fill.setColorAt(1.0, QColor(166, 166, 166));
        p.setBrush(fill);
        p.setPen(QPen(QColor(0, 0, 0, 140), 1));
        p.drawEllipse(QRectF(1.5, 1, 11, 11));
    });
    // The wheel's centre is (10.5, 9.5): a 19-point disc over a soft shadow.
    registerDrawing(QStringLiteral("AngleWheel"), {21, 21}, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 80));
        // Reaches y 20.5 while the wheel and its rim end at 19, leaving a 1.5-point shadow
        // underneath.
        p.drawEllipse(QPointF(10.5, 11), 9.5, 9.5);
        QLinearGradient fill(0, 0, 0, 19);
        fill.setColorAt(0.0, kNormalButton.top);
        fill.setColorAt(1.0, kNormalButton.bottom);
        p.setBrush(fill);
        p.setPen(QPen(kNormalButton.rim, 1));
        p.drawEllipse(QPointF(10.5, 9.5), 9, 9);
    });
    registerDrawing(QStringLiteral("AnglePoint"), {5, 5}, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(white(255, 0.95));
        p.drawEllipse(QRectF(0.5, 0.5, 4, 4));
    });
}

// --- Steppers and matrix cells ---------------------------------------------------

void paintStepperHalf(QPainter& p, bool upper, bool pressed)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    // The two halves together form one 13 × 22 rounded box.
    const QRectF box(0.5, upper ? 0.5 : -10.5, 12, 21);
    p.save();
    // Each half draws the whole 22-point box and keeps 11 points of it. The lower half moves the
    // box up by 11, so its rows 0 to 11 show the box's rows 11 to 22.
    p.setClipRect(QRectF(0, 0, 13, 11));
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    // Runs over the whole box, not the visible half, so the shade carries on from one half to the
    // other while both are in the same state.
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0.0, pressed ? QColor(160, 160, 160, 235) : QColor(92, 92, 92, 225));
    fill.setColorAt(1.0, pressed ? QColor(104, 104, 104, 235) : QColor(46, 46, 46, 225));
    p.fillPath(shape, fill);
    p.setPen(QPen(white(255, 0.55), 1));
    p.drawPath(shape);
    p.restore();
    // Only the lower half draws the dividing line, on its first row, so the joined pair shows one
    // line and not two.
    if (!upper)
        p.fillRect(QRectF(2, 0, 9, 1), QColor(0, 0, 0, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(white(255, 0.92));
    const double cx = 6.5;
    if (upper)
        p.drawPolygon(QPolygonF({QPointF(cx - 3, 7.5), QPointF(cx + 3, 7.5), QPointF(cx, 3.5)}));
    else
        p.drawPolygon(QPolygonF({QPointF(cx - 3, 3.5), QPointF(cx + 3, 3.5), QPointF(cx, 7.5)}));
}

void registerSteppersAndMatrix()
{
    const QSize half(13, 11);
    registerDrawing(QStringLiteral("StepperButton1"), half, [](QPainter& p) { paintStepperHalf(p, true, false); });
    registerDrawing(QStringLiteral("StepperButton1P"), half, [](QPainter& p) { paintStepperHalf(p, true, true); });
    registerDrawing(QStringLiteral("StepperButton2"), half, [](QPainter& p) { paintStepperHalf(p, false, false); });
    registerDrawing(QStringLiteral("StepperButton2P"), half, [](QPainter& p) { paintStepperHalf(p, false, true); });
    // Nothing here varies with x, so the strip looks the same at any column.
    registerDrawing(QStringLiteral("CMMSelection"), {6, 40}, [](QPainter& p) {
        QLinearGradient fill(0, 0, 0, 40);
        fill.setColorAt(0.0, QColor(98, 118, 150, 150));
        fill.setColorAt(1.0, QColor(58, 76, 108, 150));
        p.fillRect(QRectF(0, 0, 6, 40), fill);
        p.fillRect(QRectF(0, 0, 6, 1), white(255, 0.25));
        p.fillRect(QRectF(0, 39, 6, 1), QColor(0, 0, 0, 90));
    });
}

// The action button's cog: eight teeth around a ring.
void registerActionGear()
{
    registerDrawing(QStringLiteral("ActionGear"), {14, 14}, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPointF centre(7, 7);
        QPainterPath cog;
        for (int tooth = 0; tooth < 8; ++tooth) {
            // Teeth stand 45 degrees apart on a circle of radius 5; tooth 1 is centred near
            // (10.54, 10.54). With their own radius of 1.6 they reach 6.6 from the centre, just
            // inside the 14-point image.
            const double angle = tooth * 45.0 * M_PI / 180.0;
            cog.addEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * 5.0, 1.6, 1.6);
        }
        cog.addEllipse(centre, 5.0, 5.0);
        // The teeth overlap the central disc. Under the default odd-even rule the overlaps would
        // turn into holes, so this must be set before simplified() merges the outlines.
        cog.setFillRule(Qt::WindingFill);
        QPainterPath hole;
        hole.addEllipse(centre, 2.0, 2.0);
        p.fillPath(cog.simplified().subtracted(hole), QColor(255, 255, 255, 220));
    });
}

} // namespace

// Further calls return at once, so callers may ask for the images whenever they need them.
void UmbraArtwork::registerKitImages()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the work starts, so a nested call during registration would also return at once.
    registered = true;
    registerPanelFrame();
    registerShadow();
    registerTitleButtons();
    registerSheetArt();
    registerButtons();
    registerToggles();
    registerPopUps();
    registerSliders();
    registerSteppersAndMatrix();
    registerActionGear();
}
