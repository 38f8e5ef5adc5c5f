/*
 * Draws and edits the name column of the presets table. Painting picks one of two shared cells,
 * bold for group headers and plain for presets, fills it for the row and draws it. Editing uses a
 * line edit laid over the indented text, whose content goes back through the model, and an event
 * filter holds the editor open while its title may not be accepted. The table supplies the header
 * rows, the editor and the verdict on the title.
 */
#include "app/ZVImagePresetsManagerTableNameColumn.h"

#include "app/ZVImagePresetsManagerTableView.h"
#include "controls/UmbraStyle.h"

#include <QKeyEvent>
#include <algorithm>
#include <QLineEdit>
#include <QPainter>

namespace {

// The cell's own settings, whatever was set on it before.
template <class Cell>
std::unique_ptr<Cell> makeNameCell(const QFont& font)
{
    auto cell = std::make_unique<Cell>();
    cell->setFont(font);
    cell->setBezeled(false);
    cell->setBordered(false);
    cell->setAlignment(Qt::AlignLeft);
    cell->setControlSize(1); // small
    return cell;
}

QRectF indented(const QRectF& frame, double indent) { return frame.adjusted(indent, 0, 0, 0); }

} // namespace

void ZVImagePresetsManagerTableGroupNameCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame,
                                                                    QWidget* controlView)
{
    UmbraTextFieldCell::setTextColor(textColor());
    UmbraTextFieldCell::drawInteriorWithFrame(painter, indented(frame, indent), controlView);
}

// Shared by drawing and by updateEditorGeometry, so the editor opens exactly where the title is
// drawn.
QRectF ZVImagePresetsManagerTablePresetNameCell::interiorFrame(const QRectF& cellFrame)
{
    return indented(cellFrame, indent);
}

void ZVImagePresetsManagerTablePresetNameCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame,
                                                                     QWidget* controlView)
{
    UmbraTextFieldCell::drawInteriorWithFrame(painter, interiorFrame(frame), controlView);
}

ZVImagePresetsManagerTableNameColumn::ZVImagePresetsManagerTableNameColumn(ZVImagePresetsManagerTableView* table,
                                                                           PrepareCell prepareCell)
    : UmbraItemDelegate(std::move(prepareCell), table), m_table(table)
{
}

ZVImagePresetsManagerTableNameColumn::~ZVImagePresetsManagerTableNameColumn() = default;

// The cells are made on first use and then serve all rows of their kind, so they still hold the
// previous row's title and colour; paint must set both before drawing.
UmbraTextFieldCell* ZVImagePresetsManagerTableNameColumn::dataCellForRow(int row)
{
    const auto headers = m_table->headerRows();
    if (std::find(headers.begin(), headers.end(), row) != headers.end()) {
        if (!m_groupNameCell) {
            QFont bold = UmbraStyle::systemFontOfSize(11);
            bold.setBold(true);
            m_groupNameCell = makeNameCell<ZVImagePresetsManagerTableGroupNameCell>(bold);
        }
        return m_groupNameCell.get();
    }
    if (!m_presetNameCell)
        m_presetNameCell = makeNameCell<ZVImagePresetsManagerTablePresetNameCell>(UmbraStyle::systemFontOfSize(11));
    return m_presetNameCell.get();
}

void ZVImagePresetsManagerTableNameColumn::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    const QStyleOptionViewItem prepared = preparedCell(option, index);
    // paint is const, but the first call for each kind of row has to create its cell.
    UmbraTextFieldCell* cell = const_cast<ZVImagePresetsManagerTableNameColumn*>(this)->dataCellForRow(index.row());
    cell->setTitle(index.data().toString());
    cell->setTextColor(prepared.palette.color(QPalette::Text));
    painter->save();
    // Keeps a long title from running into the next column; save and restore undo the clip for the
    // cells painted after this one.
    painter->setClipRect(option.rect);
    cell->drawWithFrame(*painter, option.rect, m_table);
    painter->restore();
}

QWidget* ZVImagePresetsManagerTableNameColumn::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                            const QModelIndex& index) const
{
    return m_table->makeFieldEditor(parent, index);
}

void ZVImagePresetsManagerTableNameColumn::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        // With everything selected, typing replaces the title, which suits the preset just added
        // under its default name.
        line->selectAll();
    }
}

void ZVImagePresetsManagerTableNameColumn::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                        const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void ZVImagePresetsManagerTableNameColumn::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                                const QModelIndex&) const
{
    editor->setGeometry(ZVImagePresetsManagerTablePresetNameCell::interiorFrame(option.rect).toRect());
}

bool ZVImagePresetsManagerTableNameColumn::eventFilter(QObject* object, QEvent* event)
{
    // Keys the table claims are swallowed before the title is considered, so they neither end the
    // edit nor reach the line edit.
    if (ZVImagePresetsManagerTableView::fieldEditorClaimsKey(event))
        return true;
    // Return, Tab and leaving the field end the edit only with a title the library accepts.
    auto* editor = qobject_cast<QLineEdit*>(object);
    // Losing the focus counts like an ending key, as clicking elsewhere would otherwise get round
    // the title check. Escape is not among the ending keys, so the title check does not hold it
    // back.
    bool ending = event->type() == QEvent::FocusOut;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        ending = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    }
    // Returning true stops the event here, so the base delegate does not see it and the editor
    // stays open with the text as typed.
    if (editor && ending && !m_table->editorMayEnd(editor))
        return true;
    return UmbraItemDelegate::eventFilter(object, event);
}
