#pragma once

// The unit columns of the presets manager table: a flat pop-up in each
// preset row (the size unit in "width_units" and "height_units", the
// resolution unit in "resolution_units"), nothing in header rows. The
// pop-up's item index is the unit code; a press on the cell pops up its
// menu and the chosen index becomes the row's value.

#include "controls/UmbraItemDelegate.h"
#include "controls/ZVPlatformPopUpButtonCell.h"

#include <memory>
#include <optional>

class ZVImagePresetsManagerTableView;

class ZVIPM_Table_PopupButtonCell : public ZVPlatformPopUpButtonCell {
public:
    static constexpr double arrowWidth = 11;
    static constexpr double arrowHeight = 15;
    // The arrow in the last 11 points, then the selected title on one line.
    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;
    // The title as it is drawn: every line break a blank.
    static QString titleOnOneLine(const QString& title);
};

class ZVIPM_Table_ColumnWithPopups : public UmbraItemDelegate {
    Q_OBJECT

public:
    ZVIPM_Table_ColumnWithPopups(ZVImagePresetsManagerTableView* table, QString identifier, PrepareCell prepareCell);
    ~ZVIPM_Table_ColumnWithPopups() override;

    const QString& identifier() const { return m_identifier; }
    // No cell for a header row.
    ZVIPM_Table_PopupButtonCell* dataCellForRow(int row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Pops up the cell's menu under the cell; the chosen unit, or nothing.
    std::optional<int> popUpMenuForIndex(const QModelIndex& index, const QRect& cellFrame);

private:
    ZVImagePresetsManagerTableView* m_table;
    QString m_identifier;
    std::unique_ptr<ZVIPM_Table_PopupButtonCell> m_popupCellWidthHeight;
    std::unique_ptr<ZVIPM_Table_PopupButtonCell> m_popupCellResolution;
};
