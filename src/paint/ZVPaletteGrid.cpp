/*
 * Turns points into cells, item counts into window heights, and paints the grid behind the cells.
 * Both hit tests build on cellColumn and cellRow but treat points past the last item differently.
 * sizeToFit resizes the view, then passes the panel's frame to setPaletteFrame, the caller's
 * animation pointer linking successive resizes.
 */
#include "paint/ZVPaletteGrid.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraPanel.h"
#include "paint/ZVPaletteClip.h"
#include "paint/ZVPaletteResize.h"

#include <QImage>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace paletteGrid {

int cellColumn(QPointF point) { return int(std::floor(float(point.x()) / float(cellSize))); }
int cellRow(QPointF point) { return int(std::floor(float(point.y()) / float(cellSize))); }

QPointF cellOrigin(int index) { return {double(cellSize * (index % columns)), double(cellSize * (index / columns))}; }

int indexAtPoint(QPointF point, int count)
{
    const int column = std::clamp(cellColumn(point), 0, columns - 1);
    // Points below the grid fall into this last row: with 8 items, one far down in column 1 gives
    // 7, while column 2 gives 8 and so -1.
    const int row = std::clamp(cellRow(point), 0, count / columns);
    const int index = row * columns + column;
    return index < count ? index : -1;
}

int dropIndexAtPoint(QPointF point)
{
    return std::max(0, cellRow(point)) * columns + std::clamp(cellColumn(point), 0, columns - 1);
}

// Dividing before the last multiplication drops partial rows: 13 items give 429 / 198 = 2, so 2 *
// 33 + 68 = 134.
int windowHeightForCount(int count) { return count * cellSize / gridWidth * cellSize + baseWindowHeight; }

void drawBackground(QPainter& painter, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double r = bottomCornerRadius;
    painter.setClipPath(paletteClipPath({QRectF(0, 0, w, h - r), QRectF(r, h - 2 * r, w - 10, 2 * r)},
                                        {QRectF(1, h - 2 * r, 2 * r, 2 * r), QRectF(w - 2 * r, h - 2 * r, 2 * r, 2 * r)}));

    const QImage topRowLine = UmbraImages::imageNamed(QStringLiteral("BrushTopRowLine"));
    for (int k = 1; k < columns; ++k)
        painter.drawImage(QPointF(cellSize * k, 2), topRowLine);

    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.035f));
    const int lines = std::max(6, int(std::ceil(h / 6)));
    for (int k = 1; k <= lines; ++k) {
        // Starts under the first row, which has the image separators instead.
        painter.drawLine(QLineF(cellSize * k, cellSize, cellSize * k, h));
        painter.drawLine(QLineF(1, cellSize * k, w, cellSize * k));
    }
}

void sizeToFit(QWidget& view, int count, bool animate, QPointer<QVariantAnimation>& animation)
{
    const int windowHeight = windowHeightForCount(count);
    view.resize(gridWidth, windowHeight - titleStripHeight);
    auto* panel = qobject_cast<UmbraPanel*>(view.window());
    if (!panel)
        return;
    // The end of a running resize is compared, so a repeated call for the same size does not
    // restart it.
    platform::Rect frame = paletteTargetFrame(*panel, animation);
    if (frame.size.height == windowHeight && frame.size.width == gridWidth)
        return;
    frame.size = {double(gridWidth), double(windowHeight)};
    setPaletteFrame(*panel, frame, animate, animation);
}

} // namespace paletteGrid
