#pragma once

// The table of the presets manager sheet: the five group headers and their
// presets, with our own selection band under the selected rows and a drop
// marker (a round end and a line) where a drop would insert. The presets
// library is its data source and delegate (through
// ZVImagePresetsManagerTableModel); the view computes the drop row from the
// pointer and asks the library what a drop there would do.
//
//   auto* table = new ZVImagePresetsManagerTableView(sheetContent);
//   library.presets_manager_setupPresetsManagerTable(table);
//   table->setDataSource(&library);

#include "app/ZVSizeFormatter.h"
#include "controls/UmbraTableView.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>

#include <array>


class ZVImagePresetsManager;
class ZVImagePresetsManagerTableModel;
class ZVImagePresetsManagerTableNameColumn;
class ZVIPM_Table_ColumnWithPopups;

class ZVImagePresetsManagerTableView : public UmbraTableView {
    Q_OBJECT

public:
    static constexpr int rowHeightPoints = 19;

    explicit ZVImagePresetsManagerTableView(QWidget* parent = nullptr);
    ~ZVImagePresetsManagerTableView() override;

    void setDataSource(ZVImagePresetsManager* manager);
    ZVImagePresetsManager* dataSource() const;
    ZVImagePresetsManagerTableModel* tableModel() const { return m_model; }
    int columnWithIdentifier(const QString& identifier) const;

    // The number columns' formatter: "#,##0.000", no grouping, decimal numbers.
    void configureNumberColumns();
    const ZVSizeFormatter& numberFormatter() const { return m_formatter; }

    int numberOfRows() const;
    std::array<int, 5> headerRows() const;
    // Rows asked again; the selected rows that still exist stay selected.
    void reloadData();
    // Values asked again, rows unchanged.
    void reloadValues();
    // The last selected row, -1 when none.
    int selectedRow() const;
    QList<int> selectedRows() const;
    void selectRowIndexes(int row);
    void deselectAll();
    void scrollRowToVisible(int row);
    // Opens the field editor of a cell, its whole text selected.
    void editColumn(int column, int row, bool selectAll);
    // Ends the edit in progress as the window's first responder would:
    // false, with the editor still open, when its text is refused.
    bool endEditing();
    // Closes the editor without keeping its text.
    void abortEditing();
    bool isEditingRow(int row) const;
    QLineEdit* fieldEditor() const { return m_editor; }

    // The row before which a drop would insert, -1 when none is shown.
    int dropRow() const { return m_dropRow; }
    // The drop row for a pointer in viewport coordinates.
    int dropRowForPoint(const QPoint& point) const;
    // Where the marker line lies for a drop row, in viewport coordinates.
    int dropMarkerY(int dropRow) const;
    // Inside the program presets move; outside they are copied as files.
    static Qt::DropActions draggingSourceOperationMaskForLocal(bool local);
    // The rows' cells over 25 % black, framed with 50 % black.
    QImage dragImageForRows(const QList<int>& rows) const;

    // Return, Enter and Escape belong to an open field editor, not to the
    // sheet's OK and Cancel: true when the event claims such a key.
    static bool fieldEditorClaimsKey(QEvent* event);
    // The field editor of a text cell: black on white, and the table knows it.
    QLineEdit* makeFieldEditor(QWidget* parent, const QModelIndex& index);
    bool editorMayEnd(QLineEdit* editor) const;

    void preparedCellAtColumn(int column, int row, QStyleOptionViewItem& cell) const override;
    void drawBackgroundInClipRect(QPainter& painter, const QRectF& clipRect) override;
    // The selection band under each selected row, then the drop marker.
    void highlightSelectionInClipRect(QPainter& painter, const QRectF& clipRect);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Qt::DropAction updateDropRow(const QPoint& point, const QMimeData* data);
    void clearDropRow();

    ZVImagePresetsManagerTableModel* m_model = nullptr;
    ZVImagePresetsManagerTableNameColumn* m_nameColumn = nullptr;
    QList<ZVIPM_Table_ColumnWithPopups*> m_popupColumns;
    ZVSizeFormatter m_formatter;
    QImage m_selectionGradient;
    QImage m_separatorBuble;
    QImage m_separatorLine;
    int m_dropRow = -1;
    QPointer<QLineEdit> m_editor;
    QPersistentModelIndex m_editedIndex;
};
