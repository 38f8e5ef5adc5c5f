#pragma once

// The name column of the presets manager table: a header row draws the
// group's title in bold grey, indented 12 points; a preset row draws its
// title in the colour the table prepared (black in the row being edited,
// white elsewhere), indented 25 points, and edits it in a field editor with
// the same indent. A title the library refuses keeps the editor open.

#include "controls/UmbraItemDelegate.h"
#include "controls/UmbraTextFieldCell.h"

#include <memory>

class ZVImagePresetsManagerTableView;

class ZVImagePresetsManagerTableGroupNameCell : public UmbraTextFieldCell {
public:
    static constexpr double indent = 12;
    // Always this grey: setting a colour has no effect.
    static QColor textColor() { return QColor::fromRgbF(152 / 255.0f, 152 / 255.0f, 152 / 255.0f, 1); }
    void setTextColor(const QColor&) {}
    bool isEditable() const { return false; }
    bool isSelectable() const { return false; }

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
};

class ZVImagePresetsManagerTablePresetNameCell : public UmbraTextFieldCell {
public:
    static constexpr double indent = 25;
    bool isEditable() const { return true; }
    bool isSelectable() const { return true; }
    // The frame for drawing, editing and selecting alike.
    static QRectF interiorFrame(const QRectF& cellFrame);

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
};

class ZVImagePresetsManagerTableNameColumn : public UmbraItemDelegate {
    Q_OBJECT

public:
    ZVImagePresetsManagerTableNameColumn(ZVImagePresetsManagerTableView* table, PrepareCell prepareCell);
    ~ZVImagePresetsManagerTableNameColumn() override;

    // The group cell for the five header rows, the preset cell for the others.
    UmbraTextFieldCell* dataCellForRow(int row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    ZVImagePresetsManagerTableView* m_table;
    std::unique_ptr<ZVImagePresetsManagerTableGroupNameCell> m_groupNameCell;
    std::unique_ptr<ZVImagePresetsManagerTablePresetNameCell> m_presetNameCell;
};
