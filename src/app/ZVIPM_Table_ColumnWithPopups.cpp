/*
 * Draws a flat pop-up in the table's unit cells and runs the menu that changes a unit. A column
 * keeps one cell object per list of units, made on first need and shared by its rows, so painting
 * loads the row's value and highlight into it just before drawing. The menu is built from the same
 * cell's items, which keeps its indexes equal to the ones painted. Choosing an item only returns
 * its index; storing it in the row is left to the caller.
 */
#include "app/ZVIPM_Table_ColumnWithPopups.h"

#include "app/ZVImagePresetsManagerTableView.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVControlArtwork.h"
#include "platform/LocalizedString.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The order of the titles matters: an item's position is the unit code kept in the row, so a new
// unit belongs at the end. The titles are also the keys for the localized text.
std::unique_ptr<ZVIPM_Table_PopupButtonCell> makePopUpCell(std::initializer_list<const char*> titles)
{
    auto cell = std::make_unique<ZVIPM_Table_PopupButtonCell>();
    cell->setPullsDown(false);
    cell->setEditable(false);
    cell->setControlSize(1); // small
    cell->setFont(UmbraStyle::systemFontOfSize(11));
    for (const char* title : titles)
        cell->addItemWithTitle(platform::localizedString(title));
    return cell;
}

// Made once for the process, as every cell draws its title alike.
const QFont& titleFont()
{
    static const QFont font = UmbraStyle::systemFontOfSize(11);
    return font;
}

} // namespace

QString ZVIPM_Table_PopupButtonCell::titleOnOneLine(const QString& title)
{
    QString text = title;
    // The pair goes first so that it ends as one blank: "a\r\nb" becomes "a b", where replacing
    // the two characters separately would leave two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Other line and paragraph separators would break the line too.
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    return text;
}

void ZVIPM_Table_PopupButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget*)
{
    ZVControlArtwork::registerImages();
    const float arrowLeft = float(frame.x() + frame.width()) - float(arrowWidth);
    const QImage arrow = UmbraImages::imageNamed(isHighlighted() ? QStringLiteral("TablePopupButtonHighlighted")
                                                                 : QStringLiteral("TablePopupButtonDefault"));
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The arrow keeps its fixed size at the top of the frame and doesn't stretch with the row; in
    // a frame from x 100 with width 80 it starts at 169.
    painter.drawImage(QRectF(arrowLeft, frame.y(), arrowWidth, arrowHeight), arrow);

    const QString title = titleOfSelectedItem();
    if (!title.isEmpty()) {
        const QString line = titleOnOneLine(title);
        painter.setFont(titleFont());
        painter.setPen(QColor::fromRgbF(1, 1, 1, 1));
        const QFontMetricsF metrics(titleFont());
        const double height = metrics.height();
        const QRectF textFrame(frame.x() + 2, frame.y() + (frame.height() - height) / 2, frame.width() - arrowWidth,
                               height);
        // Rounds outward to whole units so that no part of the text box is lost. With a row at y
        // 0, 23 high, and a font height of 14, the box runs from 4.5 to 18.5 and becomes 4 to 19.
        const QRectF whole(std::floor(textFrame.left()), std::floor(textFrame.top()),
                           std::ceil(textFrame.right()) - std::floor(textFrame.left()),
                           std::ceil(textFrame.bottom()) - std::floor(textFrame.top()));
        painter.drawText(whole, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                         metrics.elidedText(line, Qt::ElideRight, whole.width()));
    }
    painter.restore();
}

ZVIPM_Table_ColumnWithPopups::ZVIPM_Table_ColumnWithPopups(ZVImagePresetsManagerTableView* table, QString identifier,
                                                           PrepareCell prepareCell)
    : UmbraItemDelegate(std::move(prepareCell), table), m_table(table), m_identifier(std::move(identifier))
{
}

ZVIPM_Table_ColumnWithPopups::~ZVIPM_Table_ColumnWithPopups() = default;

// The returned cell stays owned by the column and still holds the selection and highlight of the
// row painted last. Callers must set both before drawing, and must expect null for a header row.
ZVIPM_Table_PopupButtonCell* ZVIPM_Table_ColumnWithPopups::dataCellForRow(int row)
{
    const auto headers = m_table->headerRows();
    if (std::find(headers.begin(), headers.end(), row) != headers.end())
        return nullptr;
    if (m_identifier == QLatin1String("resolution_units")) {
        if (!m_popupCellResolution)
            m_popupCellResolution = makePopUpCell({"pixels/inch", "pixels/cm"});
        return m_popupCellResolution.get();
    }
    // Any identifier other than "resolution_units" ends up here, so a column with a new kind of
    // unit needs its own branch above.
    if (!m_popupCellWidthHeight)
        m_popupCellWidthHeight = makePopUpCell({"pixels", "inches", "cm"});
    return m_popupCellWidthHeight.get();
}

void ZVIPM_Table_ColumnWithPopups::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // Painting is const in Qt, but the first request for a cell creates it, hence the cast.
    ZVIPM_Table_PopupButtonCell* cell = const_cast<ZVIPM_Table_ColumnWithPopups*>(this)->dataCellForRow(index.row());
    if (!cell)
        return;
    const QStyleOptionViewItem prepared = preparedCell(option, index);
    // A value that can't be read as a number becomes 0 and so selects the first unit; 1 in
    // "width_units" selects inches.
    cell->selectItemAtIndex(index.data().toInt());
    cell->setHighlighted(prepared.state & QStyle::State_On);
    painter->save();
    painter->setClipRect(option.rect);
    cell->drawWithFrame(*painter, option.rect, m_table);
    painter->restore();
}

// Nothing is returned both for a header row and for a menu closed without a choice. Picking the
// unit already set returns its index like any other.
std::optional<int> ZVIPM_Table_ColumnWithPopups::popUpMenuForIndex(const QModelIndex& index, const QRect& cellFrame)
{
    ZVIPM_Table_PopupButtonCell* cell = dataCellForRow(index.row());
    if (!cell)
        return std::nullopt;
    QMenu menu(m_table);
    menu.setObjectName(QStringLiteral("ZVIPM_Table_PopupMenu"));
    const int current = index.data().toInt();
    for (int i = 0; i < cell->numberOfItems(); ++i) {
        QAction* action = menu.addAction(cell->itemAtIndex(i)->title);
        // The index travels with the action, so the result doesn't depend on the localized title.
        action->setData(i);
        action->setCheckable(true);
        action->setChecked(i == current);
    }
    // Blocks until the menu closes. The frame must be in viewport coordinates. Qt places the
    // current unit's item at the given point; an out-of-range index yields a null action, and the
    // menu's top goes there instead.
    QAction* chosen = menu.exec(m_table->viewport()->mapToGlobal(cellFrame.bottomLeft()),
                                menu.actions().value(current));
    if (!chosen)
        return std::nullopt;
    return chosen->data().toInt();
}
