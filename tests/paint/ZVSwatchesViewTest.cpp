/*
 * Exercises the swatch palette of the shared colours controller, from its built-in list and grid
 * layout to picking, deleting, saving, window resizing, drawing and the cursor. The tests send
 * events at view coordinates and compare what the controller then holds with the view's own list,
 * counting on cells twelve pixels wide and high. Hit testing uses the cells of the last drawing,
 * so a test repaints after the list has changed and before it points at a swatch again. Tests of
 * loading put the file in place first and then release the shared instance, so that the next
 * access builds a new one that reads it.
 */
#include "PaintTestSupport.h"
#include "controls/UmbraPanel.h"
#include "platform/PropertyList.h"
#include "support/TestEnvironment.h"
#include "tools/ZVCursors.h"

#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QVariantAnimation>

namespace ZVSwatchesViewTest {

using namespace painttest;
using C = ZVColorsController;
using V = ZVSwatchesView;

namespace {

class SwatchesViewTest : public ColorsFixture {
protected:
    // The palette on screen, drawn once so its cells can be picked.
    V& shownView()
    {
        // The view is fetched anew on each call, so a test that has released the shared instance
        // calls this again rather than keep its old reference.
        V& view = *colors().swatchesView();
        QWidget* window = colors().swatchesWindow();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // The drawing records where the cells are. Without it a click would have no cells, or
        // outdated ones, to be matched against.
        view.repaint();
        return view;
    }
    static void writeSwatchesFile(const QVariant& value)
    {
        // A failed ASSERT returns from this helper only. The calling test runs on with whatever
        // file was there before.
        ASSERT_TRUE(platform::PropertyList::writeFile(value, V::swatchesPathForSaving(),
                                                      platform::PropertyListFormat::Binary));
    }
    static QVariant savedSwatches()
    {
        // A file that is missing or can't be read gives an invalid QVariant, which is not equal to
        // an empty list. That is how a test tells "nothing saved" from "an empty list saved".
        return platform::PropertyList::readFile(V::swatchesPathForSaving()).value_or(QVariant());
    }
};

TEST_F(SwatchesViewTest, aNewListHoldsTheBuiltInColoursInOrder)
{
    const std::vector<ZVColor::Pointer> builtIn = V::builtInColors();
    ASSERT_EQ(builtIn.size(), 123u);
    // Mostly the ends of grid rows: 15 and 31 close the first two rows of 16, 96 and 109 are the
    // first and last of row 6, and 110 and 122 the first and last of row 7. A colour lost or
    // swapped on the way would shift these.
    const std::pair<std::size_t, QColor> samples[] = {
        {0, QColor(0xF8, 0x8B, 0x00)},  {1, QColor(0x00, 0x00, 0xF8)},   {15, QColor(0x4C, 0x4C, 0x4C)},
        {31, QColor(0, 0, 0)},          {96, QColor(0x00, 0x88, 0x8A)},  {109, QColor(0x00, 0x00, 0x4E)},
        {110, QColor(0x00, 0x13, 0x55)}, {122, QColor(0x00, 0x00, 0x30)},
    };
    for (const auto& [index, expected] : samples) {
        // rgb() reports full opacity whatever the colour's alpha is, so the alpha needs the check
        // of its own below.
        EXPECT_EQ(builtIn[index]->NSColorRepresentation().rgb(), expected.rgb()) << index;
        EXPECT_FLOAT_EQ(builtIn[index]->alpha(), 1.0f);
    }
    // Equal values are swatches of their own.
    EXPECT_NE(builtIn[1], builtIn[61]);
    EXPECT_EQ(colors().swatchesView()->colors().size(), 123u);
}

TEST_F(SwatchesViewTest, layoutAndHeightByNumberOfColours)
{
    struct Case {
        int count;
        int height;
        int rows;
    };
    // The height is twelve for each row but not less than 36. 44 colours fill three rows and still
    // get 36, while the 45th opens a fourth and gives 48. 123 and 124 share eight rows and 96, and
    // the 125th needs a ninth, which gives 108.
    const Case cases[] = {{0, 36, 0},   {1, 36, 1},    {15, 36, 2},   {16, 36, 2},   {44, 36, 3},
                          {45, 48, 4},  {123, 96, 8},  {124, 96, 8},  {125, 108, 9}, {160, 132, 11}};
    for (const Case& c : cases) {
        EXPECT_EQ(V::wantedHeight(c.count), c.height) << c.count;
        const std::vector<QPoint> cells = V::layoutCells(c.count);
        ASSERT_EQ(int(cells.size()), c.count);
        // Cells come in list order, row by row, so the last one lies in the lowest row. Rows count
        // from 0, hence the added 1. An empty list has no last cell to ask.
        const int rows = cells.empty() ? 0 : cells.back().y() + 1;
        EXPECT_EQ(rows, c.rows) << c.count;
        if (c.rows > 0) {
            EXPECT_LE(rows * 12, c.height) << c.count;
        }
    }
    // Maps each row to its number of cells. The checks read it with at(), which throws for a row
    // that does not exist instead of quietly giving 0.
    const auto perRow = [](int count) {
        std::map<int, int> rows;
        for (const QPoint& cell : V::layoutCells(count))
            ++rows[cell.y()];
        return rows;
    };
    // 123 is six rows of 16, which make 96, then 14 and 13.
    const std::map<int, int> builtIn = perRow(123);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(builtIn.at(row), 16) << row;
    EXPECT_EQ(builtIn.at(6), 14);
    EXPECT_EQ(builtIn.at(7), 13);
    // 124 to 125: a ninth row, the right cells of rows 6 and 7 stay empty.
    EXPECT_EQ(perRow(124).at(7), 14);
    EXPECT_EQ(perRow(125).at(8), 1);
    EXPECT_EQ(perRow(125).at(7), 14);
    // Fewer than 16: 14 a row.
    EXPECT_EQ(perRow(15).at(0), 14);
    EXPECT_EQ(perRow(15).at(1), 1);
    EXPECT_EQ(V::layoutCells(15)[14], QPoint(0, 1));
}

TEST_F(SwatchesViewTest, aClickPicksTheCellUnderThePoint)
{
    V& view = shownView();
    C& service = colors();
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    struct Case {
        QPoint point;
        std::size_t index;
    };
    // The first three points pin the cell edges. x = 11 is still column 0 and x = 12 is column 1,
    // but y = 12 still belongs to row 0 and row 1 starts at y = 13. So (12, 13) is row 1, column
    // 1, index 16 + 1 = 17. In the short rows, (160, 78) is column 13 of row 6, 96 + 13 = 109, and
    // (150, 90) is column 12 of row 7, 110 + 12 = 122.
    const Case cases[] = {{{0, 1}, 0},      {{11, 12}, 0},   {{12, 13}, 17},  {{191, 1}, 15},
                          {{6, 78}, 96},    {{160, 78}, 109}, {{30, 90}, 112}, {{150, 90}, 122}};
    for (const Case& c : cases) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, c.point);
        // Pointers are compared, so the foreground must be the very object in the list and not
        // just a colour of the same value.
        EXPECT_EQ(service.foregroundColor(), view.colors()[c.index]) << c.point.x() << "," << c.point.y();
    }
    // Eight clicks give eight posts in total, so the press and the release of a click do not both
    // announce a change.
    EXPECT_EQ(foregroundPosts.count, int(std::size(cases)));
    // The panel edits the foreground colour: it follows.
    EXPECT_EQ(service.colorPanel()->currentColor(), view.colors()[122]->NSColorRepresentation());
}

TEST_F(SwatchesViewTest, clicksOnEmptyCellsOrBelowTheGridChangeNothing)
{
    V& view = shownView();
    C& service = colors();
    const ZVColor::Pointer before = service.foregroundColor();
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    // Columns 14 and 15 of row 6, then the same columns of row 7, are inside the view but hold no
    // swatch. The last two points lie below its height of 96.
    for (const QPoint point : {QPoint(175, 78), QPoint(185, 78), QPoint(170, 90), QPoint(190, 90), QPoint(6, 97),
                               QPoint(100, 120)}) {
        QTest::mouseClick(&view, Qt::LeftButton, {}, point);
        EXPECT_EQ(service.foregroundColor(), before) << point.x() << "," << point.y();
    }
    EXPECT_EQ(foregroundPosts.count, 0);

    // A list of 20 (14 and 6 a row): below and beside its last swatch, inside the view.
    writeSwatchesFile(QVariantList(20, ZVColor::colorWithRed(1, 0, 0, 1)->encodeWithCoder()));
    C::releaseSharedInstance();
    V& shortList = shownView();
    // Two rows need only 24, so the minimum of 36 leaves an empty strip inside the view, where the
    // point (6, 30) falls.
    ASSERT_EQ(shortList.height(), 36);
    const ZVColor::Pointer held = colors().foregroundColor();
    // In turn: row 2, which does not exist; column 8 of row 1, past its six swatches; and column
    // 14 of row 0, which ends at column 13.
    for (const QPoint point : {QPoint(6, 30), QPoint(100, 18), QPoint(174, 6)}) {
        QTest::mouseClick(&shortList, Qt::LeftButton, {}, point);
        EXPECT_EQ(colors().foregroundColor(), held) << point.x() << "," << point.y();
    }
    // Column 5 of row 1 is index 14 + 5 = 19, the last swatch. It shows that the misses above were
    // not due to a view that ignores clicks.
    QTest::mouseClick(&shortList, Qt::LeftButton, {}, {66, 18});
    EXPECT_EQ(colors().foregroundColor(), shortList.colors()[19]);
}

TEST_F(SwatchesViewTest, aPickInMode1LeavesThePanelShowingTheBackground)
{
    V& view = shownView();
    C& service = colors();
    service.setMode(1);
    service.updateColorPanel();
    NotificationCounter foregroundPosts(C::ForegroundColorChangedNotification);
    // (18, 6) is column 1 of row 0. The pick still goes to the foreground colour, while the panel
    // keeps the white it showed before.
    QTest::mouseClick(&view, Qt::LeftButton, {}, {18, 6});
    EXPECT_EQ(service.foregroundColor(), view.colors()[1]);
    EXPECT_EQ(foregroundPosts.count, 1);
    EXPECT_EQ(service.colorPanel()->currentColor(), QColor(255, 255, 255));
}

TEST_F(SwatchesViewTest, aDragKeepsPickingAndTheLastColourStaysAfterLeaving)
{
    V& view = shownView();
    C& service = colors();
    QTest::mousePress(&view, Qt::LeftButton, {}, {6, 6});
    EXPECT_EQ(service.foregroundColor(), view.colors()[0]);
    QTest::mouseMove(&view, {30, 6});
    EXPECT_EQ(service.foregroundColor(), view.colors()[2]);
    // One row down in the same column: 16 + 2 = 18.
    QTest::mouseMove(&view, {30, 18});
    EXPECT_EQ(service.foregroundColor(), view.colors()[18]);
    // Far outside the view there is no cell to pick, and neither the move nor the release there
    // may reset the colour.
    QTest::mouseMove(&view, {400, 300});
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {400, 300});
    EXPECT_EQ(service.foregroundColor(), view.colors()[18]);
}

TEST_F(SwatchesViewTest, aContextClickOnRow7Column2RemovesIndex112)
{
    V& view = shownView();
    C& service = colors();
    const ZVColor::Pointer removed = view.colors()[112];
    // The middle of column 2 in row 7, (30, 90). Rows 0 to 6 hold 6 × 16 + 14 = 110 swatches, so
    // the index is 112.
    view.contextClick(QPointF(12 * 2 + 6, 12 * 7 + 6));
    EXPECT_TRUE(view.lastRightOverSwatch());
    EXPECT_EQ(view.lastRightSwatchIndex(), 112);

    QMenu& menu = *view.swatchMenu();
    QAction* deleteItem = menu.actions().at(1);
    EXPECT_TRUE(service.validateMenuItem(deleteItem));
    deleteItem->trigger();
    ASSERT_EQ(view.colors().size(), 122u);
    // Looks for the object itself. Another swatch of equal value may stay in the list and does not
    // count.
    EXPECT_EQ(std::count(view.colors().begin(), view.colors().end(), removed), 0);

    // Rows 0 to 5 count 16 cells each.
    view.repaint();
    // Column 3 of row 5 is 5 × 16 + 3 = 83. The repaint has just laid the cells out for 122
    // colours.
    view.contextClick(QPointF(12 * 3 + 6, 12 * 5 + 6));
    EXPECT_EQ(view.lastRightSwatchIndex(), 83);
}

TEST_F(SwatchesViewTest, deleteIsDisabledAfterAContextClickThatMissedEverySwatch)
{
    V& view = shownView();
    QMenu& menu = *view.swatchMenu();
    // A right click on the empty cells of row 7.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(180, 90), view.mapToGlobal(QPoint(180, 90)));
    QApplication::sendEvent(&view, &event);
    EXPECT_FALSE(view.lastRightOverSwatch());
    // The menu need not be up when sendEvent returns, so the test waits for it before it reads the
    // state of the items.
    ASSERT_TRUE(zvtest::waitFor([&] { return menu.isVisible(); }));
    EXPECT_FALSE(menu.actions().at(1)->isEnabled());
    EXPECT_TRUE(menu.actions().at(0)->isEnabled());
    menu.hide();
    // A stale index past the end of a shorter list removes nothing.
    view.contextClick(QPointF(150, 90));
    ASSERT_EQ(view.lastRightSwatchIndex(), 122);
    // A Control-click is a context click as well.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::MetaModifier, {6, 6});
    EXPECT_TRUE(view.lastRightOverSwatch());
    EXPECT_EQ(view.lastRightSwatchIndex(), 0);
    menu.hide();
}

TEST_F(SwatchesViewTest, aStaleIndexPastTheEndRemovesNothing)
{
    V& view = shownView();
    view.contextClick(QPointF(150, 90)); // the last swatch, index 122
    ASSERT_EQ(view.lastRightSwatchIndex(), 122);
    // The remembered index stays 122 after this removal, but the list now ends at 121. The second
    // call has to notice that by itself, as no repaint or new context click comes between.
    view.removeLastRightSwatch();
    ASSERT_EQ(view.colors().size(), 122u);
    // The cells still describe the longer list.
    view.removeLastRightSwatch();
    EXPECT_EQ(view.colors().size(), 122u);
}

TEST_F(SwatchesViewTest, deletingEverySwatchWritesAnEmptyListAndTheNextStartHasTheBuiltIns)
{
    V& view = shownView();
    // Each round draws the remaining list, aims at its first cell and removes index 0. The repaint
    // keeps the cells in step with the shrinking list, and the loop ends only because every round
    // takes one away.
    while (!view.colors().empty()) {
        view.repaint();
        view.contextClick(QPointF(6, 6));
        view.removeLastRightSwatch();
    }
    colors().save();
    EXPECT_EQ(savedSwatches(), QVariant(QVariantList()));

    C::releaseSharedInstance();
    // A saved empty list is not kept as an empty palette: loading it brings back the 123 built-in
    // colours.
    EXPECT_EQ(colors().swatchesView()->colors().size(), 123u);
}

TEST_F(SwatchesViewTest, theFileRoundTrips)
{
    colors().swatchesView()->addColor(ZVColor::colorWithRed(0.1f, 0.2f, 0.3f, 0.4f));
    colors().save();
    C::releaseSharedInstance();
    const std::vector<ZVColor::Pointer>& loaded = colors().swatchesView()->colors();
    // The added colour comes last, after the 123 built-ins, and the saved file holds them all. The
    // loaded colours are new objects, so they are compared by value.
    ASSERT_EQ(loaded.size(), 124u);
    EXPECT_NEAR(loaded.back()->red(), 0.1f, 1e-4);
    EXPECT_NEAR(loaded.back()->alpha(), 0.4f, 1e-4);
    EXPECT_TRUE(loaded[0]->isEqualToColor(V::builtInColors()[0].get()));

    // Elements given by their components read as well.
    writeSwatchesFile(QVariantList{QVariantMap{{"red", 1.0}, {"green", 0.5}, {"blue", 0.0}, {"alpha", 1.0}}});
    C::releaseSharedInstance();
    // A list read from the file replaces the built-ins and is not added to them.
    ASSERT_EQ(colors().swatchesView()->colors().size(), 1u);
    EXPECT_NEAR(colors().swatchesView()->colors()[0]->green(), 0.5f, 1e-4);
}

TEST_F(SwatchesViewTest, anUnreadableFileIsKeptAsideAndNeverOverwritten)
{
    const QString path = V::swatchesPathForSaving();
    // Three ways to be unusable: bytes that are no property list, a valid one whose top level is
    // not a list, and a valid list whose elements are not colours.
    const std::pair<const char*, QByteArray> cases[] = {
        {"garbage", QByteArray("not a property list")},
        {"dictionary", platform::PropertyList::toData(QVariantMap{{"a", 1}}, platform::PropertyListFormat::Binary)},
        {"list of numbers", platform::PropertyList::toData(QVariantList{1, 2}, platform::PropertyListFormat::XML)},
    };
    for (const auto& [name, bytes] : cases) {
        // Copies set aside in an earlier round are removed first, so that the count of one below
        // speaks for this case alone.
        QDir folder(QFileInfo(path).absolutePath());
        for (const QString& old : folder.entryList({QStringLiteral("SavedSwatches.zvs.unreadable-*")}))
            folder.remove(old);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        C::releaseSharedInstance();
        EXPECT_EQ(colors().swatchesView()->colors().size(), 123u) << name;
        // Loading moves the bad file away and shows the built-ins without writing them to the
        // usual path.
        EXPECT_FALSE(QFileInfo::exists(path)) << name;
        const QStringList kept = folder.entryList({QStringLiteral("SavedSwatches.zvs.unreadable-*")});
        ASSERT_EQ(kept.size(), 1) << name;
        QFile keptFile(folder.filePath(kept.first()));
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), bytes) << name;
    }
}

TEST_F(SwatchesViewTest, theWindowKeepsItsTopEdgeWhenItResizes)
{
    V& view = shownView();
    auto* panel = qobject_cast<UmbraPanel*>(colors().swatchesWindow());
    ASSERT_TRUE(panel);
    panel->move(200, 300);
    const QRect before = panel->geometry();
    EXPECT_EQ(view.height(), 96);
    // The 124th colour fits the eight rows already there, so fitting the panel leaves its geometry
    // as it was.
    view.addColor(ZVColor::colorWithRed(1, 0, 0, 1));
    view.sizePanelToFit(false);
    EXPECT_EQ(panel->geometry(), before);
    colors().addCurrentColorToSwatches(); // 125: a ninth row, animated
    EXPECT_EQ(view.height(), 108);
    EXPECT_TRUE(zvtest::waitFor([&] { return panel->geometry().height() == before.height() + 12; }));
    // The extra twelve pixels go to the bottom edge. The top left corner stays put.
    EXPECT_EQ(panel->geometry().top(), before.top());
    EXPECT_EQ(panel->geometry().left(), before.left());

    // A second change while the first resize still moves: the window ends
    // fitting the grid, not the sum of both from where the first had got to.
    view.repaint();
    view.contextClick(QPointF(6, 12 * 8 + 6)); // the 125th, alone in row 8
    ASSERT_EQ(view.lastRightSwatchIndex(), 124);
    view.removeLastRightSwatch();
    // The removal asks for 96 again and this addition for 108, so two opposite changes of twelve
    // follow at once. The end height must come from the grid and not from adding steps together.
    colors().addCurrentColorToSwatches();
    EXPECT_EQ(view.height(), 108);
    // A resize that ends deletes itself.
    EXPECT_TRUE(zvtest::waitFor([&] { return panel->findChildren<QVariantAnimation*>().isEmpty(); }));
    EXPECT_EQ(panel->geometry().height(), before.height() + 12);
    EXPECT_EQ(panel->geometry().top(), before.top());
}

// Every cell as computed by hand: frame lines at 12 c (column 0 at −1) and
// 12 r, the colour inside; the empty cells of the last rows show no swatch.
TEST_F(SwatchesViewTest, theRenderedGridMatchesCellsComputedByHand)
{
    V& view = shownView();
    // The points below are pixels of this image, which match view coordinates at a device pixel
    // ratio of 1.
    const QImage image = view.grab().toImage();
    image.save(zvtest::isolatedRoot() + QStringLiteral("/swatches.png"));
    const std::vector<ZVColor::Pointer>& list = view.colors();
    const std::vector<QPoint> cells = V::layoutCells(123);
    for (std::size_t index = 0; index < list.size(); ++index) {
        const int column = cells[index].x();
        const int row = cells[index].y();
        const QRgb expected = list[index]->NSColorRepresentation().rgb();
        // Inside the fill (x + 1 … x + 11, y + 1 … y + 11).
        for (const QPoint inside : {QPoint(12 * column + 1, 12 * row + 1), QPoint(12 * column + 11, 12 * row + 11),
                                    QPoint(12 * column + 6, 12 * row + 6)}) {
            if (column == 0 && inside.x() == 1)
                continue;
            EXPECT_EQ(image.pixel(inside), expected) << index;
        }
        // The frame's top line and left line.
        EXPECT_EQ(image.pixel(12 * column + 6, 12 * row), qRgb(0, 0, 0)) << index;
        // The left line of column 0 would be at −1, outside the image, so there is no pixel to
        // read.
        if (column > 0) {
            EXPECT_EQ(image.pixel(12 * column, 12 * row + 6), qRgb(0, 0, 0)) << index;
        }
    }
    // The empty cells of rows 6 and 7 keep the palette's background.
    const QRgb swatchless = image.pixel(12 * 15 + 6, 12 * 6 + 6);
    EXPECT_NE(swatchless, qRgb(0, 0, 0));
    for (const QPoint empty : {QPoint(12 * 14 + 6, 12 * 6 + 6), QPoint(12 * 13 + 6, 12 * 7 + 6)})
        EXPECT_EQ(image.pixel(empty), swatchless);
}

// The swatch grid's cursor: over a swatch only, and never during a modal run.
TEST_F(SwatchesViewTest, theEyedropperCursorShowsOnlyOverASwatchAndNeverWhileModal)
{
    ZVSwatchesView& view = *colors().swatchesView();
    QWidget* window = colors().swatchesWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    view.repaint();
    // The event goes straight to the view with no button held, so the result does not depend on
    // where the real pointer is.
    const auto moveTo = [&view](QPoint point) {
        QMouseEvent move(QEvent::MouseMove, point, view.mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&view, &move);
    };
    const auto shows = [] {
        // With no cursor to show the optional is empty, and that counts as not showing the
        // eyedropper.
        const std::optional<QCursor>& shown = ZVCursorController::sharedInstance().cursorToShow();
        return shown && ZVCursorExtensions::isSameCursor(*shown, ZVCursorExtensions::eyedropperCursor());
    };
    moveTo({6, 6});
    EXPECT_TRUE(shows());
    moveTo({185, 90}); // an empty cell
    EXPECT_FALSE(shows());
    moveTo({6, 6});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(shows());
    // The eyedropper is not left behind as an application-wide override, which would reach other
    // windows too.
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    QWidget modal;
    zvtest::runModal(&modal, [&] {
        // (30, 30) is column 2 of row 2, index 34, a real swatch. Only the modal run can be what
        // keeps the cursor away.
        moveTo({30, 30});
        EXPECT_FALSE(shows());
        zvtest::app().stopModal();
    });
}

} // namespace

}  // namespace ZVSwatchesViewTest
