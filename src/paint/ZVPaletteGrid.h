#pragma once

// The grid the Brushes and Gradients palettes share: six 33-point cells a
// row under a 24-point title strip, the window growing a row at a time and
// keeping its top edge. Cells are hit in single precision, as they are laid
// out. Coordinates are the view's (y down).
//
//   const int index = paletteGrid::indexAtPoint(event->position(), count);
//   paletteGrid::sizeToFit(*this, count, animate, m_resizeAnimation);

#include <QPointF>
#include <QPointer>
#include <QSizeF>

class QPainter;
class QVariantAnimation;
class QWidget;

namespace paletteGrid {

inline constexpr int cellSize = 33;
inline constexpr int columns = 6;
inline constexpr int gridWidth = columns * cellSize;
// The window's height for no full row.
inline constexpr int baseWindowHeight = 68;
// The window's title strip, above the grid.
inline constexpr int titleStripHeight = 24;
inline constexpr int bottomCornerRadius = 6;

int cellColumn(QPointF point);
int cellRow(QPointF point);
QPointF cellOrigin(int index);
// The cell under the point, its column and row kept to the grid; -1 where
// that is past the last of count.
int indexAtPoint(QPointF point, int count);
// Where a drop lands: the row kept to 0 and above, past the end below the
// last cell.
int dropIndexAtPoint(QPointF point);
// floor(count × 33 / 198) rows of 33 over the base height.
int windowHeightForCount(int count);

// The clip to the rounded bottom corners, the top row's separators and the
// faint cell lines.
void drawBackground(QPainter& painter, QSizeF size);
// Sizes the view to count cells and its palette window to match, as wide as
// the grid whatever size it was given.
void sizeToFit(QWidget& view, int count, bool animate, QPointer<QVariantAnimation>& animation);

} // namespace paletteGrid
