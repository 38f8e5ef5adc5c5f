/*
 * Computes where the band, radio, icon and two text lines of an option go, then paints them from
 * that result. layoutForFrame supplies the distances and layoutWithSpacing does the arithmetic; it
 * is virtual, so a subclass can change the spacing and keep the drawing. Painting takes its
 * positions from the Layout alone.
 */
#include "controls/ZVColorsPanelButtonCell.h"

#include "controls/UmbraImageSlot.h"
#include "controls/UmbraStyle.h"

#include <QPainter>

#include <cmath>

namespace {

// The layout rounds in single precision.
double roundf32(double value)
{
    // Narrowing comes first and can change the result: 12.49999999 becomes 12.5 as a float and
    // rounds to 13, where the double would give 12.
    return std::round(static_cast<float>(value));
}

double ceilf32(double value)
{
    // Likewise 12.00000001 narrows to 12 and stays 12 rather than going up to 13.
    return std::ceil(static_cast<float>(value));
}

} // namespace

ZVColorsPanelButtonCell::ZVColorsPanelButtonCell() = default;

ZVColorsPanelButtonCell::ZVColorsPanelButtonCell(const QString& title) : UmbraRadioButtonCell(title) {}

const UmbraImageSlot& ZVColorsPanelButtonCell::selectionImage()
{
    static const UmbraImageSlot slot(QStringLiteral("CMMSelection"));
    return slot;
}

const UmbraTextAttributes& ZVColorsPanelButtonCell::firstLineAttributes()
{
    static const UmbraTextAttributes attributes(UmbraStyle::systemFontOfSize(11), UmbraStyle::calibratedWhite(1.0, 1.0),
                                                Qt::AlignLeft);
    return attributes;
}

const UmbraTextAttributes& ZVColorsPanelButtonCell::secondLineAttributes()
{
    static const UmbraTextAttributes attributes(UmbraStyle::systemFontOfSize(9), UmbraStyle::calibratedWhite(0.6f, 0.5),
                                                Qt::AlignLeft, UmbraTextAttributes::LineBreak::WordWrap);
    return attributes;
}

const UmbraImageSlot& ZVColorsPanelButtonCell::currentRadioImage() const
{
    // Highlighting wins over the state, so a pressed option shows the pressed image whether it is
    // on or off.
    if (isHighlighted())
        return radioPressedImage();
    return state() == ZVOnState ? radioOnImage() : radioOffImage();
}

ZVColorsPanelButtonCell::Layout ZVColorsPanelButtonCell::layoutForFrame(const QRectF& frame, QWidget*) const
{
    return layoutWithSpacing(frame, {8, 11, 12, {}, {}});
}

ZVColorsPanelButtonCell::Layout ZVColorsPanelButtonCell::layoutWithSpacing(const QRectF& frame,
                                                                           const Spacing& spacing) const
{
    const double x = frame.x();
    const double y = frame.y();
    const double w = frame.width();
    const double h = frame.height();
    Layout layout;

    if (state() == ZVOnState)
        layout.selectionBand = QRectF(x, y, w, selectionImage().height());

    const QSizeF radio = currentRadioImage().size();
    // Centred vertically, then raised by one point: a radio 15 high in a frame 40 high at y = 0
    // lands at round(12.5) - 1 = 12.
    layout.radioOrigin = QPointF(x + spacing.radioX, y - 1 + roundf32((h - radio.height()) / 2));

    // Without an image the icon has no size, but both gaps still count, so the text starts at
    // radioX + radio width + iconGap + textGap.
    const QSizeF icon = image().isNull() ? QSizeF(0, 0) : image().deviceIndependentSize();
    const QPointF iconOrigin(x + spacing.radioX + radio.width() + spacing.iconGap,
                             y - 1 + roundf32((h - icon.height()) / 2));
    // The adjustment moves only the drawn icon; the text below is placed from the unadjusted
    // origin and stays put.
    layout.iconOrigin = iconOrigin + spacing.iconAdjustment;

    // "A/B/C" yields A and B, and the rest is dropped. An empty title yields an empty first line
    // and so no rectangle.
    const QStringList parts = title().split(QLatin1Char('/'));
    layout.firstLine = parts.value(0);
    if (parts.size() >= 2)
        layout.secondLine = parts.value(1);
    // With x = 0, a radio 15 wide and an icon 20 wide, the default spacing puts the icon at 8 + 15
    // + 11 = 34 and the text at 34 + 20 + 12 = 66.
    const double textX = iconOrigin.x() + icon.width() + spacing.textGap;
    const QPointF shift = spacing.textAdjustment;
    // Moves the top left corner and shrinks the size by the same amount, so the right and bottom
    // edges stay: x 50, width 100 shifted by 4 becomes x 54, width 96.
    const auto adjusted = [&shift](QRectF rect) {
        return QRectF(rect.x() + shift.x(), rect.y() + shift.y(), rect.width() - shift.x(), rect.height() - shift.y());
    };
    if (!layout.firstLine.isEmpty()) {
        layout.firstLineRect = adjusted(QRectF(roundf32(textX), roundf32(y + 5), ceilf32(w - radio.width() - 4),
                                               ceilf32(firstLineAttributes().lineHeight())));
    }
    // The second line's width counts the text's start from the cell's own
    // left edge, so cells away from the matrix's left edge keep their line.
    if (!layout.secondLine.isEmpty()) {
        // With those numbers and a cell 200 wide the width is 200 - 15 - 66 = 119, and it is the
        // same for a cell starting at x = 200.
        layout.secondLineRect = adjusted(
            QRectF(roundf32(textX), roundf32(y + 18), ceilf32(w - radio.width() - (textX - x)), ceilf32(h)));
    }
    return layout;
}

void ZVColorsPanelButtonCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView)
{
    const Layout layout = layoutForFrame(frame, controlView);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!layout.selectionBand.isEmpty())
        painter.drawImage(layout.selectionBand, selectionImage().image());
    painter.drawImage(layout.radioOrigin, currentRadioImage().image());
    if (!image().isNull())
        painter.drawImage(layout.iconOrigin, image());
    painter.restore();
    // A rectangle is also empty when its width or height is not positive, so a cell too narrow for
    // a line leaves it out.
    if (!layout.firstLineRect.isEmpty())
        firstLineAttributes().drawInRect(painter, layout.firstLineRect, layout.firstLine);
    if (!layout.secondLineRect.isEmpty())
        secondLineAttributes().drawInRect(painter, layout.secondLineRect, layout.secondLine);
}
