/*
 * Draws and runs the presets table: each column's delegate paints and edits its cells, while the
 * view adds the selection bands, the drop marker and the drag image. Delegates call back into the
 * view twice over, through preparedCellAtColumn before painting and through makeFieldEditor when a
 * text cell opens, so the view knows which row is being edited. m_editor and m_editedIndex hold
 * that state and are set and cleared together. During a drag, m_dropRow carries the row chosen by
 * the latest move to both the marker and the drop. What a drop, an edit or a selection change
 * means is left to the data source, which may be absent.
 */
#include "app/ZVImagePresetsManagerTableView.h"

#include "app/ZVIPM_Table_ColumnWithPopups.h"
#include "app/ZVImagePresetsManager.h"
#include "app/ZVImagePresetsManagerTableModel.h"
#include "app/ZVImagePresetsManagerTableNameColumn.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVControlArtwork.h"
#include "platform/LocalizedString.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Model = ZVImagePresetsManagerTableModel;

// The width, height and resolution columns: numbers through the table's
// formatter, edited as text and handed back as decimal numbers.
class NumberColumn : public UmbraItemDelegate {
public:
    NumberColumn(ZVImagePresetsManagerTableView* table, PrepareCell prepare)
        : UmbraItemDelegate(std::move(prepare), table), m_table(table)
    {
    }

    QString displayText(const QVariant& value, const QLocale&) const override
    {
        return value.isValid() ? m_table->numberFormatter().stringFor(value) : QString();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The editor has to come from the table: endEditing, isEditingRow and editorMayEnd only
        // know an editor that makeFieldEditor has recorded.
        return m_table->makeFieldEditor(parent, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // Editing starts from the formatted text, so the digits do not change when the cell
            // opens. The locale argument is ignored by displayText, hence the empty one.
            line->setText(displayText(index.data(Qt::EditRole), {}));
            line->selectAll();
        }
    }

    // Text that is no number is handed on as text, which the library refuses.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        const std::optional<double> number = m_table->numberFormatter().numberFromString(line->text());
        model->setData(index, number ? QVariant(*number) : QVariant(line->text()), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        // A claimed ShortcutOverride stops here. The key press that follows is another event type,
        // so it falls through to the base filter.
        return ZVImagePresetsManagerTableView::fieldEditorClaimsKey(event) || UmbraItemDelegate::eventFilter(editor, event);
    }

private:
    ZVImagePresetsManagerTableView* m_table;
};

QImage flippedCopy(const QString& name)
{
    // Our images are drawn top down already, as the table is.
    return UmbraImages::imageNamed(name).copy();
}

} // namespace

ZVImagePresetsManagerTableView::ZVImagePresetsManagerTableView(QWidget* parent) : UmbraTableView(parent)
{
    ZVControlArtwork::registerImages();
    m_selectionGradient = flippedCopy(QStringLiteral("ZVTableSelectionGradient"));
    m_separatorBuble = flippedCopy(QStringLiteral("SeparatorBuble"));
    m_separatorLine = flippedCopy(QStringLiteral("SeparatorLine"));
    m_dropRow = -1;

    m_model = new ZVImagePresetsManagerTableModel(this);
    setModel(m_model);
    // Connected only after setModel, which gives the view a new selection model; an earlier
    // connection would listen to the wrong one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (ZVImagePresetsManager* source = dataSource())
            source->tableViewSelectionDidChange();
    });
    // A reload takes the editor away, as the view deletes it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Cleared before the reset, so that no row counts as edited while the rows are replaced.
        // Text not yet committed is dropped.
        m_editor = nullptr;
        m_editedIndex = QPersistentModelIndex();
    });
    // Shared by the delegates of all columns, so text colour and pop-up highlighting are decided
    // in one place, preparedCellAtColumn.
    const auto prepare = [this](QStyleOptionViewItem& cell, const QModelIndex& index) {
        preparedCellAtColumn(index.column(), index.row(), cell);
    };
    const QStringList& identifiers = Model::columnIdentifiers();
    // The position in the identifier list is the column number; columnWithIdentifier, editorMayEnd
    // and preparedCellAtColumn rely on the same order.
    for (int column = 0; column < identifiers.size(); ++column) {
        const QString& identifier = identifiers[column];
        if (identifier == QLatin1String("title")) {
            m_nameColumn = new ZVImagePresetsManagerTableNameColumn(this, prepare);
            setItemDelegateForColumn(column, m_nameColumn);
        } else if (Model::isUnitsColumn(identifier)) {
            auto* popups = new ZVIPM_Table_ColumnWithPopups(this, identifier, prepare);
            // Kept for mousePressEvent, which recognises a pop-up cell by comparing its delegate
            // with this list.
            m_popupColumns.append(popups);
            setItemDelegateForColumn(column, popups);
        } else {
            // Whatever is neither the title nor a units column is treated as a number, so a
            // further text column would need a branch of its own.
            setItemDelegateForColumn(column, new NumberColumn(this, prepare));
        }
    }

    // Fixed heights let dropMarkerY use the default section size as the height of the last row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeightPoints);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The marker is our own.
    setDropIndicatorShown(false);
    setAutoScroll(true);
}

ZVImagePresetsManagerTableView::~ZVImagePresetsManagerTableView() = default;

void ZVImagePresetsManagerTableView::setDataSource(ZVImagePresetsManager* manager)
{
    m_model->setDataSource(manager);
}

ZVImagePresetsManager* ZVImagePresetsManagerTableView::dataSource() const { return m_model->dataSource(); }

int ZVImagePresetsManagerTableView::columnWithIdentifier(const QString& identifier) const
{
    // Gives -1 for an identifier that is not in the list.
    return int(Model::columnIdentifiers().indexOf(identifier));
}

void ZVImagePresetsManagerTableView::configureNumberColumns()
{
    m_formatter.setLocalizesFormat(true);
    // The comma in the pattern asks for grouping, which the next call turns off: 1234.5 reads
    // 1234.500 where the decimal mark is a point.
    m_formatter.setFormat(QStringLiteral("#,##0.000"));
    m_formatter.setHasThousandSeparators(false);
    setTextElideMode(Qt::ElideRight);
}

// Rows and selection.

int ZVImagePresetsManagerTableView::numberOfRows() const { return m_model->rowCount(); }

std::array<int, 5> ZVImagePresetsManagerTableView::headerRows() const
{
    if (const ZVImagePresetsManager* source = dataSource())
        return source->_indexesForHeaders();
    // Without a source the five headers stand directly below one another, as if each group were
    // empty.
    return {0, 1, 2, 3, 4};
}

void ZVImagePresetsManagerTableView::reloadData()
{
    // Taken before the reload, as a model reset clears the selection. Rows are remembered by
    // number, not by preset: with rows 3 and 7 selected and six rows left afterwards, only row 3
    // is selected again, whatever it now holds.
    const QList<int> rows = selectedRows();
    m_model->reload();
    QItemSelection kept;
    for (const int row : rows)
        if (row < numberOfRows() && (m_model->flags(m_model->index(row, 0)) & Qt::ItemIsSelectable))
            kept.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    selectionModel()->select(kept, QItemSelectionModel::ClearAndSelect);
    // Told explicitly, because the reset clears the selection without a signal, and selecting
    // nothing afterwards sends none either. When the selection above does change something, the
    // source hears of it twice.
    if (ZVImagePresetsManager* source = dataSource())
        source->tableViewSelectionDidChange();
}

void ZVImagePresetsManagerTableView::reloadValues() { m_model->reloadValues(); }

QList<int> ZVImagePresetsManagerTableView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order. selectedRow takes the last entry as the lowest row on
    // screen, and startDrag takes the first as the topmost.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ZVImagePresetsManagerTableView::selectedRow() const
{
    // The current row wins while it is selected. With rows 4, 6 and 9 selected and 6 current the
    // answer is 6; once 6 is deselected but still current, it is 9.
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row()))
        return current.row();
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.last();
}

void ZVImagePresetsManagerTableView::selectRowIndexes(int row)
{
    // A row outside the table leaves the selection as it was.
    if (row < 0 || row >= numberOfRows())
        return;
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The current index survives this, which is why selectedRow also checks that the current row is
// selected.
void ZVImagePresetsManagerTableView::deselectAll() { selectionModel()->clearSelection(); }

void ZVImagePresetsManagerTableView::scrollRowToVisible(int row)
{
    if (row >= 0 && row < numberOfRows())
        scrollTo(m_model->index(row, 0));
}

void ZVImagePresetsManagerTableView::editColumn(int column, int row, bool selectAll)
{
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    selectRowIndexes(row);
    // selectRowIndexes has moved the current index to column 0, so the wanted cell is named here
    // explicitly.
    edit(index);
    // Opening the cell sets m_editor through makeFieldEditor; it can still be null when no field
    // editor was opened.
    if (m_editor && selectAll)
        m_editor->selectAll();
}

// Editing.

QLineEdit* ZVImagePresetsManagerTableView::makeFieldEditor(QWidget* parent, const QModelIndex& index)
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(UmbraStyle::systemFontOfSize(11));
    editor->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; padding: 0px 1px; }"));
    m_editor = editor;
    // Held as a persistent index, so it follows its row when the model announces insertions or
    // removals above it.
    m_editedIndex = index;
    // The other cells of the row must be redrawn too, as their text turns black while the row is
    // edited. The connection below redraws once more when the editor is really gone, which may be
    // after closeEditor has returned.
    viewport()->update();
    connect(editor, &QObject::destroyed, viewport(), qOverload<>(&QWidget::update));
    return editor;
}

bool ZVImagePresetsManagerTableView::fieldEditorClaimsKey(QEvent* event)
{
    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the
    // key arrive as an ordinary key press at the focused widget instead.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return false;
    event->accept();
    return true;
}

bool ZVImagePresetsManagerTableView::editorMayEnd(QLineEdit* editor) const
{
    const ZVImagePresetsManager* source = dataSource();
    // An editor the table does not track, or one whose row has gone, has nothing to be checked
    // against and may close.
    if (!source || editor != m_editor || !m_editedIndex.isValid())
        return true;
    return source->controlTextShouldEndEditing(Model::columnIdentifiers().value(m_editedIndex.column()),
                                               m_editedIndex.row(), editor->text());
}

bool ZVImagePresetsManagerTableView::isEditingRow(int row) const
{
    // m_editor becomes null by itself when the widget is destroyed, so a stale index alone never
    // marks a row as edited.
    return m_editor && m_editedIndex.isValid() && m_editedIndex.row() == row;
}

bool ZVImagePresetsManagerTableView::endEditing()
{
    if (!m_editor)
        return true;
    // The text is checked before anything is written, so a refusal leaves both the model and the
    // open editor untouched.
    if (!editorMayEnd(m_editor))
        return false;
    // Kept in a local because a model reset during the commit would clear m_editor before
    // closeEditor needs it.
    QLineEdit* editor = m_editor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void ZVImagePresetsManagerTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Forgotten before the base call, not after it: with a hint such as EditNextItem the base
    // opens the next cell, and makeFieldEditor then records a new editor that a later clearing
    // would lose.
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editedIndex = QPersistentModelIndex();
    }
    UmbraTableView::closeEditor(editor, hint);
    viewport()->update();
}

void ZVImagePresetsManagerTableView::abortEditing()
{
    if (QLineEdit* editor = m_editor)
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// Drawing.

void ZVImagePresetsManagerTableView::preparedCellAtColumn(int column, int row, QStyleOptionViewItem& cell) const
{
    // The base prepares the cell first, so that the colours and state set below are the ones that
    // stand.
    UmbraTableView::preparedCellAtColumn(column, row, cell);
    if (cell.features & QStyleOptionViewItem::HasDisplay) {
        const QColor text = isEditingRow(row) ? Qt::black : Qt::white;
        cell.palette.setColor(QPalette::Text, text);
        // Selected cells take their text colour from this role, so both roles must agree or a
        // selected row would show another colour.
        cell.palette.setColor(QPalette::HighlightedText, text);
    }
    // The pop-ups of the selected row are drawn highlighted.
    if (Model::isUnitsColumn(Model::columnIdentifiers().value(column)) && row == selectedRow())
        cell.state |= QStyle::State_On;
    else
        cell.state &= ~QStyle::State_On;
}

void ZVImagePresetsManagerTableView::drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect)
{
    UmbraTableView::drawBackgroundInClipRect(painter, clipRect);
    highlightSelectionInClipRect(painter, clipRect);
}

void ZVImagePresetsManagerTableView::highlightSelectionInClipRect(QPainter& painter, const QRectF&)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    const int width = viewport()->width();
    // Each band keeps the height of its image and is stretched only in width.
    for (const int row : selectedRows())
        painter.drawImage(QRectF(0, rowViewportPosition(row), width, m_selectionGradient.height()),
                          m_selectionGradient);
    if (m_dropRow != -1) {
        const int y = dropMarkerY(m_dropRow);
        // Centres the round end on the marker line: an image 7 high is moved up by 4, as 3.5
        // rounds away from zero, so for y = 38 it starts at 34.
        const int bubbleTop = y - int(std::lround(m_separatorBuble.height() / 2.0));
        painter.drawImage(QPointF(0, bubbleTop), m_separatorBuble);
        const int lineTop = y - int(std::lround(m_separatorLine.height() / 2.0));
        painter.drawImage(QRectF(m_separatorLine.width(), lineTop, width, m_separatorLine.height()), m_separatorLine);
    }
    painter.restore();
}

int ZVImagePresetsManagerTableView::dropMarkerY(int dropRow) const
{
    const int rows = numberOfRows();
    if (rows == 0)
        return 0;
    // A row past the end has no position of its own, so the bottom of the last row is used. With
    // six rows of 19 points, unscrolled, drop row 2 gives 38 and drop row 6 gives 95 + 19 = 114.
    if (dropRow >= rows)
        return rowViewportPosition(rows - 1) + verticalHeader()->defaultSectionSize();
    return rowViewportPosition(dropRow);
}

QImage ZVImagePresetsManagerTableView::dragImageForRows(const QList<int>& rows) const
{
    // The null image tells startDrag to set no pixmap.
    if (rows.isEmpty())
        return {};
    QRect area;
    // One rectangle spans all the rows, gaps included: rows 2 and 5 of 19 points make an image 76
    // high, with rows 3 and 4 left as plain shade.
    for (const int row : rows)
        area |= QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 64));
    painter.setPen(QColor(0, 0, 0, 128));
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
    // shrunk to keep them in the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    // visualRect answers in viewport coordinates; the shift maps the top left of the area to the
    // image's origin.
    painter.translate(-area.topLeft());
    for (const int row : rows) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            const QModelIndex index = m_model->index(row, column);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(index);
            option.state &= ~QStyle::State_Selected;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
    return image;
}

// Mouse: a press on a unit pop-up pops up its menu at once.

void ZVImagePresetsManagerTableView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        for (ZVIPM_Table_ColumnWithPopups* popups : m_popupColumns) {
            if (itemDelegateForIndex(index) != popups)
                continue;
            if (!popups->dataCellForRow(index.row()))
                return; // a header row has nothing to click
            // An open editor with refused text keeps the press from doing anything, so the menu
            // cannot open over an unfinished edit.
            if (!endEditing())
                return;
            // Selected before the menu opens, so that this row's pop-ups are the highlighted ones.
            selectRowIndexes(index.row());
            // Without a chosen unit the model is not written.
            if (const std::optional<int> unit = popups->popUpMenuForIndex(index, visualRect(index)))
                m_model->setData(index, *unit, Qt::EditRole);
            return;
        }
    }
    UmbraTableView::mousePressEvent(event);
}

// Dragging out.

Qt::DropActions ZVImagePresetsManagerTableView::draggingSourceOperationMaskForLocal(bool local)
{
    return local ? Qt::MoveAction : Qt::CopyAction;
}

void ZVImagePresetsManagerTableView::startDrag(Qt::DropActions)
{
    ZVImagePresetsManager* source = dataSource();
    const QList<int> rows = selectedRows();
    // No data from the source means no drag.
    QMimeData* data = source ? source->tableViewWriteRowsWithIndexes(rows) : nullptr;
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage image = dragImageForRows(rows);
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
        // The image begins at the viewport's left edge and at the top of the first row, so only y
        // is shifted: a pointer at y = 70 with that row at 38 gives 32.
        drag->setHotSpot(QPoint(pointer.x(), pointer.y() - rowViewportPosition(rows.first())));
    }
    // Move is the default of the two. The result is not used: unlike Qt's own startDrag, this one
    // removes no rows after a move.
    drag->exec(draggingSourceOperationMaskForLocal(true) | draggingSourceOperationMaskForLocal(false), Qt::MoveAction);
}

// Dropping.

int ZVImagePresetsManagerTableView::dropRowForPoint(const QPoint& point) const
{
    const int rows = numberOfRows();
    const int row = rowAt(point.y());
    if (row >= 0) {
        // The upper half of a row means before it, the lower half after it. A row of 19 points at
        // 38 has its middle at 38 + 10 = 48, so y = 48 gives the row itself and y = 49 the next
        // one.
        const int middle = rowViewportPosition(row) + int(std::lround(rowHeight(row) / 2.0));
        return point.y() > middle ? row + 1 : row;
    }
    if (rows > 0 && point.y() >= rowViewportPosition(rows - 1) + rowHeight(rows - 1))
        return rows;
    // Above the rows, or in an empty table, there is no drop row.
    return -1;
}

Qt::DropAction ZVImagePresetsManagerTableView::updateDropRow(const QPoint& point, const QMimeData* data)
{
    ZVImagePresetsManager* source = dataSource();
    const int row = dropRowForPoint(point);
    const Qt::DropAction action =
        source && row >= 0 ? source->drag_decideDragOperationForRow(row, data) : Qt::IgnoreAction;
    // The marker appears only where the source would take the drop, and this same value is what
    // dropEvent acts on.
    m_dropRow = action == Qt::IgnoreAction ? -1 : row;
    viewport()->update();
    return action;
}

void ZVImagePresetsManagerTableView::clearDropRow()
{
    m_dropRow = -1;
    viewport()->update();
}

void ZVImagePresetsManagerTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends the moves only to a view that took the enter; each move decides.
    const Qt::DropAction action = updateDropRow(event->position().toPoint(), event->mimeData());
    const QMimeData* data = event->mimeData();
    // Data that is neither presets nor URLs is turned away at the edge, so no moves follow for it.
    if (!data->hasFormat(ZVImagePresetsManager::PresetsPasteboardType) && !data->hasUrls()) {
        event->ignore();
        return;
    }
    if (action != Qt::IgnoreAction)
        event->setDropAction(action);
    event->accept();
}

void ZVImagePresetsManagerTableView::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = updateDropRow(event->position().toPoint(), event->mimeData());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // Followed by accept() and not acceptProposedAction(), which would put the proposed action
    // back.
    event->setDropAction(action);
    event->accept();
}

void ZVImagePresetsManagerTableView::dragLeaveEvent(QDragLeaveEvent*) { clearDropRow(); }

void ZVImagePresetsManagerTableView::dropEvent(QDropEvent* event)
{
    ZVImagePresetsManager* source = dataSource();
    // The row last marked is used, not one worked out again from the event, so the drop lands
    // where the marker was shown.
    const int row = m_dropRow;
    const Qt::DropAction action =
        source && row >= 0 ? source->drag_decideDragOperationForRow(row, event->mimeData()) : Qt::IgnoreAction;
    // An action other than IgnoreAction implies a source, so the pointer is not null on the right
    // of the &&.
    const bool dropped = action != Qt::IgnoreAction && source->drag_performDragForDropRow(row, event->mimeData());
    clearDropRow();
    if (dropped) {
        reloadData();
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}
