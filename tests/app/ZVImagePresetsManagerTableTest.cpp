// The presets manager table on a real view: rows and headers, edits within
// their limits, Add and Remove, drops inside the table and of preset files
// (hostile ones too), the files of a drag out, and the cells' drawing.
#include "app/ZVIPM_Table_ColumnWithPopups.h"
#include "app/ZVImagePresetsManager.h"
#include "app/ZVImagePresetsManagerTableModel.h"
#include "app/ZVImagePresetsManagerTableView.h"
#include "controls/UmbraButton.h"
#include "platform/PromisedFilesMimeData.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <cmath>

namespace ZVImagePresetsManagerTableTest {

namespace {

using P = ZVImagePreset;
using Manager = ZVImagePresetsManager;

// Keeps the list's order, so comparing the result checks which presets are there and their order
// at once.
QStringList titles(const Manager::PresetList& presets)
{
    QStringList result;
    for (const auto& preset : presets)
        result.append(preset->getTitle());
    return result;
}

class PresetsTable : public testing::Test {
protected:
    // The table has a fixed size, since some tests read pixels at fixed positions, such as x =
    // 200. It has no data source until beginEditing(), so a test adds its saved presets first.
    void SetUp() override
    {
        table.setGeometry(0, 0, 480, 240);
        library.presets_manager_setupPresetsManagerTable(&table);
        // The library gets the button along with the table and switches it as the selection
        // changes. The tests read removeButton.isEnabled() to see that.
        library._edit_setTableView(&table, &removeButton);
    }

    // Saved presets, then edit mode as the sheet begins it.
    P::Pointer add(const QString& title, int group, platform::Size size = {640, 480}, int unit = P::Pixels,
                   float resolution = 72, int resolutionUnit = P::PixelsPerInch)
    {
        return library.addNewPresetToOriginalsWithTitle(title, group, float(size.width), float(size.height), unit,
                                                        resolution, resolutionUnit);
    }
    // Call this after the add() calls: it prepares the editable lists that the table shows and the
    // tests change, while add() puts presets into the saved ones.
    void beginEditing()
    {
        library._saveEditablePresets();
        table.setDataSource(&library);
        table.reloadData();
        table.show();
        // Mouse events and cell rectangles need a window that is really on screen. A failed ASSERT
        // leaves just this helper, so the test body still runs on after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    }
    // The index counts header rows too: with A and B in the first group, row 0 is the header,
    // row(1) is A and row(2) is B.
    P::Pointer row(int index) const { return library._private_presetForTableIndex(index); }
    QVariant value(const char* column, int index) const { return library.tableViewObjectValue(column, index); }
    void set(const QVariant& v, const char* column, int index) { library.tableViewSetObjectValue(v, column, index); }
    // The point is in viewport coordinates, in the middle of the column. The fraction runs from
    // the top of the row down: 0.25 lies in its upper half, 0.8 in its lower half, which decides
    // the drop row.
    QPoint pointIn(int r, const char* column, double fraction = 0.5) const
    {
        const QRect cell = table.visualRect(table.tableModel()->index(r, table.columnWithIdentifier(column)));
        return QPoint(cell.center().x(), cell.top() + int(cell.height() * fraction));
    }
    QString writePresetFile(const QString& name, const QVariant& contents)
    {
        // The file lives in the fixture's temporary folder and goes with it. A failed write is
        // recorded as a test failure, but the path is still returned.
        const QString path = files.filePath(name);
        EXPECT_TRUE(platform::PropertyList::writeFile(contents, path, platform::PropertyListFormat::XML));
        return path;
    }
    // Takes paths alone and opens nothing, so a test can also offer a file that does not exist.
    static std::unique_ptr<QMimeData> filesData(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    // The caller owns the data. The pointer is null when the rows hold no preset, as with headers
    // alone.
    std::unique_ptr<QMimeData> presetsData(const QList<int>& rows)
    {
        return std::unique_ptr<QMimeData>(library.tableViewWriteRowsWithIndexes(rows));
    }
    // A drag entering the table and moving to the point; answers the operation shown.
    Qt::DropAction dragTo(const QMimeData& data, const QPoint& point)
    {
        // The enter event goes first, as in a real drag, because a view takes move events as part
        // of a drag that has entered it. No leave event follows, so the table still holds its drop
        // row and marker when this returns.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &move);
        // A refused move gives IgnoreAction, whatever action the event still carries.
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }

    // Declared before the table and the button, so it is destroyed after them: the table's data
    // source outlives the table.
    Manager library;
    ZVImagePresetsManagerTableView table;
    UmbraButton removeButton;
    QTemporaryDir files;
};

// Rows.

TEST_F(PresetsTable, WithNoPresetsTheFiveHeadersAreTheOnlyRowsAndNoneCanBeSelected)
{
    beginEditing();
    EXPECT_EQ(table.numberOfRows(), 5);
    // A header's row is its group number plus the number of presets in the groups before it. With
    // no presets that is the group number itself.
    EXPECT_EQ(library._indexesForHeaders(), (std::array<int, 5>{0, 1, 2, 3, 4}));
    for (int r = 0; r < 5; ++r) {
        EXPECT_FALSE(library.tableViewShouldSelectRow(r)) << r;
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, pointIn(r, "title"));
    }
    EXPECT_EQ(table.selectedRow(), -1);
    // No row was ever selected, so the test calls this itself instead of counting on a
    // notification.
    library.tableViewSelectionDidChange();
    EXPECT_FALSE(removeButton.isEnabled());
    EXPECT_EQ(value("title", 0).toString(), QStringLiteral("Display"));
    EXPECT_EQ(value("title", 4).toString(), QStringLiteral("Other"));
    // A header has a title and no other value; an invalid variant stands for the empty cell.
    EXPECT_FALSE(value("width", 0).isValid());
}

TEST_F(PresetsTable, HeadersFollowTheGroupsAndDropRowsNameAListAndPlace)
{
    const auto a = add("A", P::ScreenGroup), b = add("B", P::ScreenGroup);
    beginEditing();
    // Two presets in group 0 push each later header down by two: the header of group 1 moves from
    // row 1 to row 3, that of group 4 from row 4 to row 6.
    EXPECT_EQ(library._indexesForHeaders(), (std::array<int, 5>{0, 3, 4, 5, 6}));
    EXPECT_EQ(table.numberOfRows(), 7);
    EXPECT_EQ(row(1)->getID(), a->getID());
    EXPECT_EQ(library.tableIndexForPreset(row(2).get()), 2);
    // No preset gives -2, not the -1 that the table uses for no row.
    EXPECT_EQ(library.tableIndexForPreset(nullptr), -2);

    // A drop row means "above this row". Row 3 is the second header, so dropping there is the end
    // of the first group: index 3 - 0 - 1 = 2. Row 4 lies just under that header: group 1, index
    // 0. Row 7 is past the last header in row 6: group 4, index 0. Row 0 has no group above it and
    // falls to the start of group 0.
    struct Case { int dropRow; int group; int index; };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{3, 0, 2}, Case{4, 1, 0}, Case{7, 4, 0}}) {
        int index = -1;
        // The returned pointer is one of the library's own lists, which is how
        // _private_groupForArray can tell its group. The place comes back through the index, set
        // to -1 first so that an untouched value shows.
        const Manager::PresetList* list = library._private_getNewArrayAndIndex(&index, c.dropRow);
        EXPECT_EQ(library._private_groupForArray(list), c.group) << c.dropRow;
        EXPECT_EQ(index, c.index) << c.dropRow;
    }

    // A file drop: above the Web header it appends to Screen, after the last row to Other, above everything never.
    const auto dropped = filesData({writePresetFile("one.zvip", P::newPresetWithTitle("One", 2, {10, 10}, 0, 72, 0)
                                                                   ->representationDictionary())});
    EXPECT_EQ(library.drag_decideDragOperationForRow(0, dropped.get()), Qt::IgnoreAction);
    EXPECT_EQ(library.drag_decideDragOperationForRow(3, dropped.get()), Qt::CopyAction);
    ASSERT_TRUE(library.drag_performDragForDropRow(3, dropped.get()));
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::ScreenGroup)), (QStringList{"A", "B", "One"}));
    // The row count is read anew, since the first drop has added a row. The same file comes in a
    // second time, and as "One" is now taken in another group, this one becomes "One-1".
    ASSERT_TRUE(library.drag_performDragForDropRow(table.numberOfRows(), dropped.get()));
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::OtherGroup)), QStringList{"One-1"});
    // The file says group 2; the list it was dropped into decides, so the preset now says Other.
    EXPECT_EQ(library.editablePresetsInGroup(P::OtherGroup).value(0)->getGroup(), P::OtherGroup);
}

TEST_F(PresetsTable, MovingAPresetRefusesTheRowsAroundItAndShowsNoMarkerThere)
{
    add("A", P::ScreenGroup);
    add("B", P::ScreenGroup);
    beginEditing();
    // Row 2 is B, the last preset of the Screen group.
    const auto dragged = presetsData({2});
    ASSERT_TRUE(dragged);
    EXPECT_EQ(library.drag_decideDragOperationForRow(0, dragged.get()), Qt::IgnoreAction);
    // Above row 2 is B's own place, and above row 3, the Web header, is the end of Screen, where B
    // already is. Either drop would change nothing, so both are refused.
    for (const int refused : {2, 3}) {
        EXPECT_EQ(library.drag_decideDragOperationForRow(refused, dragged.get()), Qt::IgnoreAction) << refused;
        // Over the upper half of the row: the drop row is the row itself.
        EXPECT_EQ(dragTo(*dragged, pointIn(refused, "title", 0.25)), Qt::IgnoreAction) << refused;
        EXPECT_EQ(table.dropRow(), -1) << refused;
    }
    // Seven rows, five headers and two presets, so drop row 7 is past the end and means the Other
    // group.
    EXPECT_EQ(library.drag_decideDragOperationForRow(7, dragged.get()), Qt::MoveAction);

    EXPECT_EQ(dragTo(*dragged, pointIn(1, "title", 0.25)), Qt::MoveAction);
    EXPECT_EQ(table.dropRow(), 1);
    // The drop goes to the same point as the drag before it, so it lands at drop row 1, above A.
    // Afterwards the table must have forgotten its drop row.
    QDropEvent drop(pointIn(1, "title", 0.25), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(table.dropRow(), -1);
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::ScreenGroup)), (QStringList{"B", "A"}));

    // Into another group: its code follows the list.
    ASSERT_TRUE(library.drag_performDragForDropRow(4, presetsData({1}).get()));
    // The order was B, A, so row 1 is B, and drop row 4 lies just under the Web header in row 3.
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::WebGroup)), QStringList{"B"});
    EXPECT_EQ(library.editablePresetsInGroup(P::WebGroup).value(0)->getGroup(), P::WebGroup);
    // Two presets dragged past the end land in order at the end of Other.
    const int rows = table.numberOfRows();
    // A is now in row 1 and B in row 3, under the Web header, so this drag takes presets from two
    // groups at once. Moving presets keeps the number of rows, but the places shift as they leave
    // their lists.
    ASSERT_TRUE(library.drag_performDragForDropRow(rows, presetsData({1, 3}).get()));
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::OtherGroup)), (QStringList{"A", "B"}));
    // The saved lists did not move.
    EXPECT_EQ(titles(library.savedPresetsInGroup(P::ScreenGroup)), (QStringList{"A", "B"}));
}

TEST_F(PresetsTable, TheDropRowFollowsThePointerAndTheMarkerLiesUnderIt)
{
    add("A", P::ScreenGroup);
    add("B", P::ScreenGroup);
    beginEditing();
    const QRect first = table.visualRect(table.tableModel()->index(1, 0));
    // The middle of a row divides the drop rows: at 0.2 of its height the drop goes above row 1,
    // at 0.8 below it, which is above row 2.
    EXPECT_EQ(table.dropRowForPoint(pointIn(1, "title", 0.2)), 1);
    EXPECT_EQ(table.dropRowForPoint(pointIn(1, "title", 0.8)), 2);
    // QRect::bottom() is the last pixel inside the row, so one more is the boundary with the next
    // row.
    EXPECT_EQ(table.dropMarkerY(2), first.bottom() + 1);
    // Row 6 is the last header. A point under it gives the number of rows as drop row, and the
    // marker lies along that last row's lower edge.
    const int below = table.visualRect(table.tableModel()->index(6, 0)).bottom() + 10;
    EXPECT_EQ(table.dropRowForPoint(QPoint(20, below)), 7);
    EXPECT_EQ(table.dropMarkerY(7), table.visualRect(table.tableModel()->index(6, 0)).bottom() + 1);

    // The marker is drawn where it lies: its line's colour on that row boundary, nowhere else.
    const auto dropped = filesData({writePresetFile("x.zvip", P::newPresetWithTitle("X", 0, {1, 1}, 0, 72, 0)
                                                                ->representationDictionary())});
    // The drag must reach drop row 2 before the picture is taken, or there would be no marker to
    // look for.
    ASSERT_EQ(dragTo(*dropped, pointIn(1, "title", 0.8)), Qt::CopyAction);
    ASSERT_EQ(table.dropRow(), 2);
    // Reading the picture at widget coordinates relies on a device pixel ratio of 1.
    const QImage shot = table.viewport()->grab().toImage();
    const QColor line = shot.pixelColor(200, table.dropMarkerY(2));
    EXPECT_GT(line.blue(), 200) << line.name().toStdString();
    // Six pixels above the line is still inside row 1, so a marker that is too thick or drawn over
    // the row fails here.
    EXPECT_LT(shot.pixelColor(200, table.dropMarkerY(2) - 6).blue(), 150);
    QDragLeaveEvent leave;
    QApplication::sendEvent(table.viewport(), &leave);
    EXPECT_EQ(table.dropRow(), -1);
}

// Editing.

TEST_F(PresetsTable, SidesAndResolutionsStayWithinTheirLimits)
{
    // One preset per case, each in the Print group, in the order of the cases.
    struct Case {
        platform::Size size;
        int unit;
        float resolution;
        int resolutionUnit;
        const char* column;
        double typed;
        // The value the table gives back after the edit, which differs from the typed one when a
        // limit cut it.
        double stored;
    };
    // For sizes in inches the limits follow from the pixels. At 300 per inch, 15000 pixels are 50
    // inches and one pixel is 1/300 inch. With a longer side of 10 inches, the resolution can
    // reach 15000 / 10 = 1500. It is the longer side that decides: in the last case that is 15 cm,
    // not 10.
    const Case cases[] = {
        {{640, 480}, P::Pixels, 72, P::PixelsPerInch, "width", 20000, 15000},
        {{640, 480}, P::Pixels, 72, P::PixelsPerInch, "height", 0.1, 1},
        {{640, 480}, P::Pixels, 72, P::PixelsPerInch, "resolution", 12000, 9999},
        {{640, 480}, P::Pixels, 72, P::PixelsPerCentimeter, "resolution", 0.1, 0.4},
        {{10, 8}, P::Inches, 300, P::PixelsPerInch, "resolution", 2000, 1500},
        {{10, 8}, P::Inches, 300, P::PixelsPerInch, "resolution", 0.05, 1},
        {{10, 8}, P::Inches, 300, P::PixelsPerInch, "width", 100, 50},
        {{10, 8}, P::Inches, 300, P::PixelsPerInch, "height", 0.001, 1 / 300.0},
        // 15000 pixels at 100 per centimetre are 150 cm; 15 cm allow 1000 per centimetre.
        {{10, 15}, P::Centimeters, 100, P::PixelsPerCentimeter, "height", 200, 150},
        {{10, 15}, P::Centimeters, 100, P::PixelsPerCentimeter, "resolution", 5000, 1000},
    };
    // A preset of its own for each case keeps one edit from changing the limits of the next.
    for (const Case& c : cases)
        add("", P::PrintGroup, c.size, c.unit, c.resolution, c.resolutionUnit);
    beginEditing();
    // Presets follow their header in the order they were added, so case i is in row first + i.
    const int first = library._indexesForHeaders()[P::PrintGroup] + 1;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        set(cases[i].typed, cases[i].column, first + i);
        // Sizes and resolutions pass through float, so 0.4 and 1/300 do not come back exactly.
        EXPECT_NEAR(value(cases[i].column, first + i).toDouble(), cases[i].stored, 1e-4)
            << i << " " << cases[i].column << " " << cases[i].typed;
    }

    // Not-a-number, text and header rows change nothing.
    set(std::nan(""), "width", first);
    set(QStringLiteral("12"), "width", first);
    // Still the value from the first case, where 20000 was cut to 15000. The text "12" is refused
    // although a variant could turn it into a number.
    EXPECT_EQ(value("width", first).toDouble(), 15000);
    set(100.0, "width", 0);
    set(QStringLiteral("Renamed"), "title", 0);
    EXPECT_EQ(value("title", 0).toString(), QStringLiteral("Display"));
}

TEST_F(PresetsTable, UnitChangesConvertTheStoredValues)
{
    add("Wide", P::ScreenGroup, {1200, 600}, P::Pixels, 300);
    beginEditing();
    set(P::Inches, "width_units", 1);
    // 1200 pixels at 300 per inch are 4 inches, and 600 are 2.
    EXPECT_FLOAT_EQ(value("width", 1).toFloat(), 4);
    EXPECT_FLOAT_EQ(value("height", 1).toFloat(), 2);
    // Both sides share one unit: changing it in the width column changes it for the height too.
    EXPECT_EQ(value("height_units", 1).toInt(), P::Inches);
    set(P::PixelsPerCentimeter, "resolution_units", 1);
    // 300 per inch divided by 2.54 is 118.11 per centimetre. The sides are in inches and stay as
    // they are, for the density itself has not changed.
    EXPECT_NEAR(value("resolution", 1).toDouble(), 118.11, 0.005);
    EXPECT_FLOAT_EQ(value("width", 1).toFloat(), 4);
    EXPECT_FLOAT_EQ(value("height", 1).toFloat(), 2);

    // The same through the cell: a press pops up its menu; choosing centimetres converts.
    QTimer::singleShot(0, &table, [] {
        // Runs while the menu is open. The timer has to be set before the press, because the press
        // does not return until the menu has closed.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        // The unit's code serves as the position in the menu, so the entries must be in the order
        // of the codes.
        menu->setActiveAction(menu->actions().value(P::Centimeters));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Comes back once the timer's key press has chosen an entry and closed the menu.
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, pointIn(1, "width_units"));
    // The menu took the press's release; the button is up again for the tests after this one.
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, pointIn(1, "width_units"));
    EXPECT_EQ(value("width_units", 1).toInt(), P::Centimeters);
    // 4 inches times 2.54.
    EXPECT_NEAR(value("width", 1).toDouble(), 10.16, 1e-4);
    EXPECT_EQ(table.selectedRow(), 1);
}

TEST_F(PresetsTable, ATitleOfAnotherPresetKeepsTheEditorOpen)
{
    add("A", P::ScreenGroup);
    add("Letter", P::PrintGroup);
    beginEditing();
    // Titles must be free in the whole library, not just in the group: "Letter" is in Print, the
    // edited preset in Screen.
    EXPECT_FALSE(library.controlTextShouldEndEditing("title", 1, "Letter"));
    EXPECT_FALSE(library.controlTextShouldEndEditing("title", 1, ""));
    // The preset's own title does not count as taken, or an edit without a change could not end.
    EXPECT_TRUE(library.controlTextShouldEndEditing("title", 1, "A"));
    // The title rules do not apply to the other columns, so an empty text may end an edit there.
    EXPECT_TRUE(library.controlTextShouldEndEditing("width", 1, ""));

    // Column 0 of row 1, with the text selected, so that typing replaces it.
    table.editColumn(0, 1, true);
    auto* editor = table.fieldEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("A"));
    // The edited row's text turns black, the others stay white.
    QStyleOptionViewItem cell;
    cell.features = QStyleOptionViewItem::HasDisplay;
    // Looks at column 1 while column 0 is being edited: the black text applies to the whole row,
    // not just to the cell under the editor.
    table.preparedCellAtColumn(1, 1, cell);
    EXPECT_EQ(cell.palette.color(QPalette::Text), QColor(Qt::black));
    table.preparedCellAtColumn(1, 2, cell);
    EXPECT_EQ(cell.palette.color(QPalette::Text), QColor(Qt::white));

    editor->setText(QStringLiteral("Letter"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate ends an edit on the next turn
    EXPECT_TRUE(table.fieldEditor());
    // Ending the edit from code meets the same refusal as the Return key and answers false, so a
    // caller can stop what it was about to do.
    EXPECT_FALSE(table.endEditing());
    EXPECT_EQ(row(1)->getTitle(), QStringLiteral("A"));

    // The refused edit left the same editor open, so the pointer is still good.
    editor->setText(QStringLiteral("A"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(table.fieldEditor());
    table.editColumn(0, 1, true);
    // The earlier editor is gone after its edit ended, so the new one is asked for again.
    table.fieldEditor()->setText(QStringLiteral("Screen A"));
    EXPECT_TRUE(table.endEditing());
    EXPECT_EQ(row(1)->getTitle(), QStringLiteral("Screen A"));
}

// Add and Remove.

TEST_F(PresetsTable, AddMakesAnUntitledPresetInOtherOrAboveTheSelection)
{
    add("A", P::ScreenGroup);
    add("B", P::ScreenGroup);
    beginEditing();
    // Nothing is selected, so the new preset goes to the Other group.
    library.addNewPresetByAddButtonToTable(&table);
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::OtherGroup)), QStringList{"640 x 480, Untitled Preset"});
    // Other is the last group and was empty, so the new preset is in the last row.
    const int added = table.numberOfRows() - 1;
    EXPECT_EQ(table.selectedRow(), added);
    EXPECT_TRUE(table.fieldEditor());
    auto* editor = table.fieldEditor();
    ASSERT_TRUE(editor);
    // The whole title is selected, ready to be typed over.
    EXPECT_EQ(editor->selectedText(), QStringLiteral("640 x 480, Untitled Preset"));
    ASSERT_TRUE(table.endEditing());
    // Add has selected the new row. Without this the next preset would go above that row instead
    // of to the end.
    table.deselectAll();
    library.addNewPresetByAddButtonToTable(&table);
    ASSERT_TRUE(table.endEditing());
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::OtherGroup)).value(1), QStringLiteral("640 x 480, Untitled Preset-1"));

    // With B selected the new preset goes just above it.
    table.selectRowIndexes(2);
    library.addNewPresetByAddButtonToTable(&table);
    ASSERT_TRUE(table.endEditing());
    // The two earlier untitled presets are in Other, yet the number goes on to 2, since titles are
    // counted over all groups.
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::ScreenGroup)),
              (QStringList{"A", "640 x 480, Untitled Preset-2", "B"}));
    // The new preset took B's row and B moved down to row 3.
    EXPECT_EQ(table.selectedRow(), 2);
    EXPECT_EQ(row(2)->getGroup(), P::ScreenGroup);
    // An edit that cannot end stops Add.
    table.editColumn(0, 1, true);
    // B is the title of another preset, so A's edit cannot end and Add must leave the lists alone.
    table.fieldEditor()->setText(QStringLiteral("B"));
    library.addNewPresetByAddButtonToTable(&table);
    EXPECT_EQ(library.editablePresetsInGroup(P::ScreenGroup).size(), 3);
    // Drops the refused text, so that no editor is left open when the fixture is torn down.
    table.abortEditing();
}

TEST_F(PresetsTable, RemoveMovesTheSelectionAndKeepsTheLastPreset)
{
    add("A", P::ScreenGroup);
    add("B", P::ScreenGroup);
    add("C", P::PhotoGroup);
    beginEditing();
    // With no row selected there is nothing to remove.
    library.tableViewSelectionDidChange();
    EXPECT_FALSE(removeButton.isEnabled());
    table.selectRowIndexes(2);
    EXPECT_TRUE(removeButton.isEnabled());

    // B's row becomes the Web header: the next selectable row is C.
    library.removeSelectedPreset();
    // The rows are now header, A, header, header, C. The selection was in row 2, so it passes over
    // the headers in rows 2 and 3 to C in row 4.
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::ScreenGroup)), QStringList{"A"});
    EXPECT_EQ(row(table.selectedRow())->getTitle(), QStringLiteral("C"));
    // C's row becomes a header with none selectable after it: the nearest before is A.
    library.removeSelectedPreset();
    EXPECT_EQ(row(table.selectedRow())->getTitle(), QStringLiteral("A"));
    // A is the last preset left. The button goes off although a row is selected.
    EXPECT_FALSE(removeButton.isEnabled());
    // Called without the button, to show that the method itself also keeps the last preset.
    library.removeSelectedPreset();
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::ScreenGroup)), QStringList{"A"});
    // A header row is never removed.
    table.deselectAll();
    library.removeSelectedPreset();
    // Five headers and A.
    EXPECT_EQ(table.numberOfRows(), 6);
}

// Preset files dropped into the table.

TEST_F(PresetsTable, DroppedPresetFilesGoInFileOrderWithNewIDsAndFreeTitles)
{
    add("A", P::ScreenGroup);
    beginEditing();
    // Has the title of a preset already in the table, and a group other than the one it is dropped
    // into.
    const auto fileA = P::newPresetWithTitle("A", P::PrintGroup, {5, 7}, P::Inches, 300, P::PixelsPerInch);
    const auto fileNew = P::newPresetWithTitle("New", P::WebGroup, {800, 600}, P::Pixels, 72, P::PixelsPerInch);
    // The second name ends in capitals: the extension is matched in either case.
    const auto dropped = filesData({writePresetFile("a.zvip", fileA->representationDictionary()),
                                    writePresetFile("new.ZVIP", fileNew->representationDictionary())});
    ASSERT_TRUE(library.drag_performDragForDropRow(1, dropped.get()));
    const Manager::PresetList screen = library.editablePresetsInGroup(P::ScreenGroup);
    // Drop row 1 is above A. The files go in as listed, and the first is renamed because A is
    // taken.
    EXPECT_EQ(titles(screen), (QStringList{"A-1", "New", "A"}));
    // The files carry IDs of their own; new ones keep a file dropped beside its original, or
    // dropped twice, from giving two presets the same ID.
    EXPECT_NE(screen[0]->getID(), fileA->getID());
    EXPECT_NE(screen[1]->getID(), fileNew->getID());
    EXPECT_EQ(screen[1]->getGroup(), P::ScreenGroup);
    EXPECT_EQ(screen[0]->getSize(), (platform::Size{5, 7}));
    // The new ID can be looked up at once, while the preset is still just an edited one.
    EXPECT_EQ(library.presetWithID(screen[1]->getID()), screen[1]);

    // Paths without the extension do not make a drop.
    const auto other = filesData({files.filePath("notes.txt")});
    EXPECT_EQ(library.drag_decideDragOperationForRow(1, other.get()), Qt::IgnoreAction);
    // The drop is refused by itself too, without relying on the drag having been refused before
    // it.
    EXPECT_FALSE(library.drag_performDragForDropRow(1, other.get()));
}

TEST_F(PresetsTable, HostilePresetFilesAreSkippedUnreadAndLogged)
{
    beginEditing();
    // The file is closed, and its bytes written out, when the lambda returns, so the path can be
    // read straight away.
    const auto writeBytes = [&](const QString& name, const QByteArray& bytes) {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QVariantMap lacking = P::newPresetWithTitle("Lacking", 0, {1, 1}, 0, 72, 0)->representationDictionary();
    // A dictionary that is whole but for one key, so nothing else can be the reason for the
    // refusal.
    lacking.remove(P::IsGroupKey);
    QVariantMap badGroup = P::newPresetWithTitle("Elsewhere", 0, {1, 1}, 0, 72, 0)->representationDictionary();
    badGroup.insert(P::GroupKey, 99);
    // Larger than any preset file: refused by its size, never read (the file is sparse).
    const QString huge = files.filePath("huge.zvip");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 3 GiB, or 3221225472 bytes. The 64-bit type is needed because that does not fit in a
        // 32-bit int.
        ASSERT_TRUE(file.resize(qint64(3) << 30));
    }
    QDir(files.path()).mkdir("folder.zvip");
    const QString fifo = files.filePath("pipe.zvip");
    // Opening a pipe for reading waits until someone writes to it. If the library tried that here,
    // the test would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QStringList hostile = {
        huge, files.filePath("folder.zvip"), fifo, files.filePath("missing.zvip"),
        writeBytes("empty.zvip", {}), writeBytes("text.zvip", "not a property list"),
        writeBytes("truncated.zvip", platform::PropertyList::toData(badGroup, platform::PropertyListFormat::Binary).left(40)),
        writePresetFile("array.zvip", QVariantList{1, 2, 3}), writePresetFile("lacking.zvip", lacking),
    };
    // Captured from here to GetCapturedStderr(), so the log holds the messages of the drop and of
    // the single loads.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(library.drag_performDragForDropRow(1, filesData(hostile).get()));
    for (const QString& path : hostile)
        EXPECT_FALSE(library.loadPresetFromFile(path)) << path.toStdString();
    // A group code outside the library is refused by an import, while a drop gives it the drop's group.
    EXPECT_FALSE(library.loadPresetFromFile(writePresetFile("group.zvip", badGroup)));
    const std::string log = testing::internal::GetCapturedStderr();
    // Just the five headers: neither the drop nor the loads left a preset behind.
    EXPECT_EQ(table.numberOfRows(), 5);
    EXPECT_NE(log.find("Skipped the dropped file " + huge.toStdString()), std::string::npos) << log;
    EXPECT_NE(log.find("Skipped the dropped file " + files.filePath("lacking.zvip").toStdString()), std::string::npos);

    // The same file with group code 99 that the import refused. Drop row 1 is under the Screen
    // header, and Screen replaces the code.
    ASSERT_TRUE(library.drag_performDragForDropRow(1, filesData({files.filePath("group.zvip")}).get()));
    EXPECT_EQ(titles(library.editablePresetsInGroup(P::ScreenGroup)), QStringList{"Elsewhere"});
}

// Dragging presets out.

TEST_F(PresetsTable, ADragOutOffersFilesWrittenOnlyWhenAskedWithNamesInsideTheFolder)
{
    add("A", P::ScreenGroup, {1200, 600}, P::Pixels, 300);
    // As a file name this title would lead out of the folder.
    add("../up/out", P::ScreenGroup);
    add("Photo 4:3", P::PhotoGroup, {4, 3}, P::Inches, 240);
    beginEditing();
    EXPECT_EQ(presetsData({0, 3}), nullptr); // headers only
    // Given out of order and with a header among them. The result is in table order, without the
    // header.
    auto data = presetsData({5, 0, 1, 2});
    ASSERT_TRUE(data);
    // Reads the list of IDs, which a drop inside the table needs. This must not cause the files to
    // be written.
    const std::optional<QVariant> ids =
        platform::PropertyList::fromData(data->data(Manager::PresetsPasteboardType));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->toStringList(), (QStringList{row(1)->getID(), row(2)->getID(), row(5)->getID()}));
    auto* promised = dynamic_cast<platform::PromisedFilesMimeData*>(data.get());
    ASSERT_TRUE(promised);
    // The format is offered before there are files, so a target can see that it may ask for them.
    EXPECT_TRUE(data->hasFormat(platform::PromisedFilesMimeData::uriListType));
    EXPECT_FALSE(promised->filesWereWritten());

    // Asking for the URLs is what writes the files.
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 3);
    const QDir folder = QFileInfo(urls[0].toLocalFile()).dir();
    QStringList names;
    for (const QUrl& url : urls) {
        const QFileInfo file(url.toLocalFile());
        EXPECT_EQ(file.dir(), folder) << file.filePath().toStdString();
        names.append(file.fileName());
    }
    // Slashes become dashes and the leading dots are gone, so each name stays inside the folder.
    // The colon is kept here.
    EXPECT_EQ(names, (QStringList{"A.zvip", "-up-out.zvip", "Photo 4:3.zvip"}));
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 3);
    // Each drag's folder lies inside a common one, and it is that parent whose name and
    // permissions are checked.
    EXPECT_EQ(QFileInfo(folder.path()).dir().dirName().left(14), QStringLiteral("Zanvora_drags_"));
    // The mask covers Qt's permission bits for the group and for others; none may be set, so just
    // the owner gets in.
    EXPECT_EQ(QFile::permissions(QFileInfo(folder.path()).dir().path()) & 0x0077, 0);
    // Asked again, the same files.
    EXPECT_EQ(data->urls(), urls);

    // Read back, each is the preset it came from.
    for (const int r : {1, 2, 5}) {
        // Rows 1 and 2 are names 0 and 1, row 5 is name 2.
        const QString path = folder.filePath(names[r == 5 ? 2 : r - 1]);
        const auto back = P::newPresetWithDictionary(platform::PropertyList::readFile(path)->toMap());
        ASSERT_TRUE(back) << path.toStdString();
        EXPECT_TRUE(back->isEqualTo(row(r).get())) << path.toStdString();
    }

    // Into a folder that has the name already: the first free numbered one, without colons.
    QTemporaryDir destination;
    QFile(destination.filePath("Photo 4:3.zvip")).open(QIODevice::WriteOnly);
    // Row 5 is "Photo 4:3". The file in the way has the colon in its name, so the clash is found
    // with the colon still there, and the name given back has the number but no colon.
    EXPECT_EQ(library.tableViewNamesOfPromisedFilesDroppedAtDestination(destination.path(), {5}),
              QStringList{"Photo 43-1.zvip"});
    // A folder that cannot be written gives no names.
    testing::internal::CaptureStderr();
    // The folder "none" was never made, so writing into it fails.
    EXPECT_TRUE(library.tableViewNamesOfPromisedFilesDroppedAtDestination(destination.filePath("none"), {1}).isEmpty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not write the preset file"), std::string::npos);
}

TEST_F(PresetsTable, TheDragImageIsTheRowsOverAFramedDarkRectangle)
{
    add("A", P::ScreenGroup);
    beginEditing();
    const QImage image = table.dragImageForRows({1});
    // One row high and as wide as the viewport, whatever the cells themselves fill.
    ASSERT_EQ(image.size(), QSize(table.viewport()->width(), ZVImagePresetsManagerTableView::rowHeightPoints));
    // The frame: 50 % black over the 25 % fill.
    EXPECT_NEAR(image.pixelColor(0, 5).alpha(), 160, 2);
    // A 25 % fill is an alpha of 64. Black at 50 % over it gives 128 + 64 / 2 = 160, with 2
    // allowed for rounding.
    EXPECT_NEAR(image.pixelColor(image.width() / 2, 0).alpha(), 160, 2);
    // Inside, where no cell draws: 25 % black.
    EXPECT_EQ(image.pixelColor(table.columnViewportPosition(1) - 4, 2).alpha(), 64);
    // Four points before the second column starts is the end of the name column, well past the
    // short title "A".
    EXPECT_EQ(image.pixelColor(table.columnViewportPosition(1) - 4, 2).red(), 0);
}

// Cells.

int inkHeight(const QImage& image, const QRect& area, QColor background)
{
    // The height from the first to the last row with a pixel unlike the background. Blank rows
    // between them count too: ink in rows 3 and 9 gives 7. An area without ink gives 0.
    int top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != background) {
                top = top < 0 ? y : top;
                bottom = y;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(PresetsTable, AHeaderDrawsOnlyItsGreyTitleAndItsUnitCellsCannotBeClicked)
{
    add("A", P::ScreenGroup);
    beginEditing();
    const QImage shot = table.viewport()->grab().toImage();
    // Taken near the right edge of the header row, where nothing is drawn.
    const QColor background = shot.pixelColor(table.viewport()->width() - 2, 2);
    const QRect header = table.visualRect(table.tableModel()->index(0, 0));
    // Nothing in the header row outside the name column.
    EXPECT_EQ(inkHeight(shot, QRect(header.right() + 1, header.top(), shot.width() - header.right() - 3, header.height()),
                        background),
              0);
    // The title: grey ink, none in its first 12 points.
    EXPECT_EQ(inkHeight(shot, QRect(0, header.top(), 12, header.height()), background), 0);
    bool grey = false;
    for (int x = 12; x < header.right(); ++x)
        for (int y = header.top(); y <= header.bottom(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            // Equal channels from 121 to 169: a middle grey, which neither the white of a preset's
            // text nor black can pass for. One such pixel is enough.
            grey |= c.red() > 120 && c.red() == c.green() && c.green() == c.blue() && c.red() < 170;
        }
    EXPECT_TRUE(grey);
    // The preset's name starts 25 points in, its pop-ups draw their arrows.
    const QRect preset = table.visualRect(table.tableModel()->index(1, 0));
    EXPECT_EQ(inkHeight(shot, QRect(0, preset.top(), 25, preset.height()), background), 0);
    EXPECT_GT(inkHeight(shot, QRect(26, preset.top(), 40, preset.height()), background), 0);
    const QRect units = table.visualRect(table.tableModel()->index(1, table.columnWithIdentifier("width_units")));
    // The last 10 points of the cell, where the arrow is.
    EXPECT_GT(inkHeight(shot, QRect(units.right() - 10, units.top(), 10, units.height()), background), 0);

    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, pointIn(0, "width_units"));
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, pointIn(0, "width_units"));
    // A header has no units to choose, so the press opens no menu, and it selects no row either.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(table.selectedRow(), -1);
}

TEST_F(PresetsTable, APopUpTitleWithALineBreakDrawsOnOneLine)
{
    // A carriage return with a line feed becomes one space, not two; each of them alone becomes
    // one as well.
    EXPECT_EQ(ZVIPM_Table_PopupButtonCell::titleOnOneLine("pixels\r\nper\rinch\nnow"), QStringLiteral("pixels per inch now"));
    const auto drawn = [](const QString& title) {
        ZVIPM_Table_PopupButtonCell cell;
        // The cell draws the title of its selected item, so it needs one item, and that one
        // selected.
        cell.addItemWithTitle(title);
        cell.selectItemAtIndex(0);
        // High enough for two lines, so a title that did break would show as taller ink.
        QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        cell.drawWithFrame(painter, QRectF(0, 0, 120, 40), nullptr);
        // The painter must let go of the image before it is returned.
        painter.end();
        return image;
    };
    // Both titles have the same letters, so on one line their ink is equally high; the space in
    // the second adds none.
    const QImage one = drawn("pixels"), broken = drawn("pix\nels");
    // Stops at x = 99, short of the arrow, which starts at 109 and would otherwise count as text.
    const QRect text(0, 0, 100, 40);
    EXPECT_GT(inkHeight(one, text, Qt::black), 0);
    EXPECT_EQ(inkHeight(broken, text, Qt::black), inkHeight(one, text, Qt::black));
    // The arrow sits in the last 11 points, 15 high.
    EXPECT_GT(inkHeight(one, QRect(109, 0, 11, 40), Qt::black), 0);
    EXPECT_LE(inkHeight(one, QRect(109, 0, 11, 40), Qt::black), 15);
}

} // namespace

}  // namespace ZVImagePresetsManagerTableTest
