/*
 * Keeps one prepared cell per model column and paints each header section through it.
 * rebuildCells() remakes the whole list when the section count, the header data or the model
 * changes, and paintSection() only reads it. The cells are in logical order, so a moved column
 * still finds its own.
 */
#include "controls/UmbraTableHeaderView.h"

#include <QPaintEvent>
#include <QPainter>

UmbraTableHeaderView::UmbraTableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setHighlightSections(false);
    // The platform's columns shrink to 10 points; the default here follows the
    // font's widest glyph, which can be wider than a whole column.
    setMinimumSectionSize(10);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header's fill is translucent, so an automatic background would show through it.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { rebuildCells(); });
}

void UmbraTableHeaderView::setModel(QAbstractItemModel* newModel)
{
    if (model())
        disconnect(model(), &QAbstractItemModel::headerDataChanged, this, nullptr);
    // The base class must take the model first, because rebuildCells() reads it back through
    // model().
    QHeaderView::setModel(newModel);
    if (newModel) {
        connect(newModel, &QAbstractItemModel::headerDataChanged, this, [this] { rebuildCells(); });
        connect(newModel, &QAbstractItemModel::modelReset, this, [this] { rebuildCells(); });
    }
    rebuildCells();
}

void UmbraTableHeaderView::rebuildCells()
{
    m_cells.clear();
    if (!model())
        return;
    const int columns = model()->columnCount(rootIndex());
    m_cells.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        const QString title = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant font = model()->headerData(column, Qt::Horizontal, Qt::FontRole);
        // A column without a font of its own takes the header's font as it is now.
        m_cells.emplace_back(title, font.isValid() ? font.value<QFont>() : this->font());
    }
}

void UmbraTableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The list is a snapshot, so an index it does not hold yet is skipped.
    if (logicalIndex < 0 || static_cast<std::size_t>(logicalIndex) >= m_cells.size())
        return;
    // Alignment is not kept in the cell but asked for at each painting.
    const QVariant alignment = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole) : QVariant();
    m_cells[static_cast<std::size_t>(logicalIndex)].drawInteriorWithFrame(*painter, QRectF(rect),
        alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment());
}

// Past the last column the header strip stays dark.
void UmbraTableHeaderView::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    // Columns 300 wide in all, scrolled by 50, end at 250; a viewport 400 wide then gets a fill of
    // 150.
    const int end = std::max(0, length() - offset());
    if (end >= viewport()->width())
        return;
    QPainter painter(viewport());
    painter.fillRect(QRect(end, 0, viewport()->width() - end, viewport()->height()), UmbraTableHeaderCell::fillColor());
}
