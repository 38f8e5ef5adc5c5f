/*
 * Lays out button cells in a grid and lets one be selected, as in a group of radio buttons. The
 * cells are not widgets, so the matrix finds the one under the mouse from its computed frame and
 * paints each itself. A press starts tracking a cell, moves switch its highlight, and a release
 * inside the same cell selects it and sends the matrix's action. Selecting from code goes through
 * selectCellAtRow() too, but sends no action.
 */
#include "controls/ZVPlatformMatrix.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

ZVPlatformMatrix::ZVPlatformMatrix(int rows, int columns, const QSizeF& cellSize, CellFactory makeCell, QWidget* parent)
    : QWidget(parent), m_rows(std::max(0, rows)), m_columns(std::max(0, columns)), m_cellSize(cellSize)
{
    // Cells are stored row by row, the order cellAtRow() relies on. The factory is called once per
    // cell and must return one, since it is used at once.
    for (int i = 0; i < m_rows * m_columns; ++i) {
        auto cell = makeCell ? makeCell() : std::make_unique<ZVPlatformButtonCell>();
        cell->setControlView(this);
        m_cells.push_back(std::move(cell));
    }
}

ZVPlatformMatrix::~ZVPlatformMatrix() = default;

void ZVPlatformMatrix::setIntercellSpacing(const QSizeF& spacing)
{
    m_spacing = spacing;
    update();
}

ZVPlatformButtonCell* ZVPlatformMatrix::cellAtRow(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return nullptr;
    // With 3 columns, row 1 and column 2 give index 1 * 3 + 2 = 5.
    return m_cells[static_cast<std::size_t>(row * m_columns + column)].get();
}

QRectF ZVPlatformMatrix::cellFrameAtRow(int row, int column) const
{
    return {column * (m_cellSize.width() + m_spacing.width()), row * (m_cellSize.height() + m_spacing.height()),
            m_cellSize.width(), m_cellSize.height()};
}

bool ZVPlatformMatrix::getRow(int* row, int* column, const QPointF& point) const
{
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            // Points in the spacing hit no cell: with cells 20 wide and a spacing of 4, column 1
            // starts at 24, so x 22 misses. On a miss row and column are left untouched.
            if (cellFrameAtRow(r, c).contains(point)) {
                *row = r;
                *column = c;
                return true;
            }
        }
    }
    return false;
}

void ZVPlatformMatrix::selectCellAtRow(int row, int column)
{
    // A position outside the grid leaves the present selection alone.
    if (!cellAtRow(row, column))
        return;
    // Every cell is switched off first, which keeps at most one on.
    for (auto& cell : m_cells)
        cell->setState(ZVOffState);
    cellAtRow(row, column)->setState(ZVOnState);
    m_selectedRow = row;
    m_selectedColumn = column;
    update();
}

bool ZVPlatformMatrix::selectCellWithTag(int tag)
{
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (cellAtRow(row, column)->tag() == tag) {
                selectCellAtRow(row, column);
                return true;
            }
        }
    }
    return false;
}

ZVPlatformButtonCell* ZVPlatformMatrix::selectedCell() const
{
    return cellAtRow(m_selectedRow, m_selectedColumn);
}

int ZVPlatformMatrix::selectedTag() const
{
    const ZVPlatformButtonCell* cell = selectedCell();
    // With nothing selected the result is -1, so a cell tagged -1 cannot be told apart from no
    // selection.
    return cell ? cell->tag() : -1;
}

QSize ZVPlatformMatrix::sizeHint() const
{
    // Spacing counts only between cells: 3 columns 20 wide with a spacing of 4 need 60 + 8 = 68.
    // The max keeps an empty grid from getting a negative width.
    return QSize(int(std::ceil(m_columns * m_cellSize.width() + std::max(0, m_columns - 1) * m_spacing.width())),
                 int(std::ceil(m_rows * m_cellSize.height() + std::max(0, m_rows - 1) * m_spacing.height())));
}

void ZVPlatformMatrix::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const QRectF frame = cellFrameAtRow(r, c);
            if (frame.intersects(QRectF(event->rect())))
                cellAtRow(r, c)->drawWithFrame(painter, frame, this);
        }
    }
}

void ZVPlatformMatrix::mousePressEvent(QMouseEvent* event)
{
    int row = -1;
    int column = -1;
    // The order matters: getRow() must succeed before the cell at its result is looked at.
    if (event->button() != Qt::LeftButton || !isEnabled() || !getRow(&row, &column, event->position())
        || !cellAtRow(row, column)->isEnabled()) {
        event->ignore();
        return;
    }
    m_trackedRow = row;
    m_trackedColumn = column;
    cellAtRow(row, column)->setHighlighted(true);
    update();
}

void ZVPlatformMatrix::mouseMoveEvent(QMouseEvent* event)
{
    ZVPlatformButtonCell* tracked = cellAtRow(m_trackedRow, m_trackedColumn);
    if (!tracked) {
        event->ignore();
        return;
    }
    tracked->setHighlighted(cellFrameAtRow(m_trackedRow, m_trackedColumn).contains(event->position()));
    update();
}

void ZVPlatformMatrix::mouseReleaseEvent(QMouseEvent* event)
{
    ZVPlatformButtonCell* tracked = cellAtRow(m_trackedRow, m_trackedColumn);
    // Releasing another button does not end the tracking; the left one is still awaited.
    if (!tracked || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    tracked->setHighlighted(false);
    const bool inside = cellFrameAtRow(m_trackedRow, m_trackedColumn).contains(event->position());
    const int row = m_trackedRow;
    const int column = m_trackedColumn;
    // Tracking ends before the selection and the action, so neither runs with a press still
    // pending.
    m_trackedRow = m_trackedColumn = -1;
    update();
    if (!inside)
        return;
    selectCellAtRow(row, column);
    // Copied so that the action may replace itself while it runs. It is sent after the selection,
    // so it can read the new selectedCell(), and also when the cell was already selected.
    const ZVAction action = m_action;
    if (action)
        action(this);
}
