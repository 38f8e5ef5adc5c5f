// The Brushes palette's grid: the window's height for the rows, the hit
// tests, the drawing of the cells, and the mouse (select, edit, drag within
// the grid and out of it, the context menu, the remove cursor).

#include "BrushesPaletteTestSupport.h"

#include "app/ZVMainMenu.h"
#include "controls/UmbraImages.h"
#include "paint/TinctGradientMimeData.h"

#include <QMenu>
#include <QPainter>

namespace ZVBrushesViewTest {

using namespace brushtest;

namespace {

class ZVBrushesViewTest : public BrushesPaletteFixture {};

// Records what it is asked to edit instead of opening a sheet. Both members stay null until that
// request, so a test can also show that none was made.
class RecordingEditor : public ZVBrushEditor {
public:
    void showEditBrushSheetForWindow(QWidget* window, const ZVBrushHolder::Pointer& holder) override
    {
        sheetWindow = window;
        edited = holder;
    }
    QWidget* sheetWindow = nullptr;
    ZVBrushHolder::Pointer edited;
};

// Radii that go up by one, such as 1, 2, 3, 4, 5 for (1, 5), make each brush recognisable, so a
// list of radii shows the order after a move or copy.
std::vector<double> radiiFrom(double first, int count)
{
    std::vector<double> radii;
    for (int i = 0; i < count; ++i)
        radii.push_back(first + i);
    return radii;
}

// The pixels of the rectangle that differ from the background by more than
// the faint grid lines do.
QRect drawnBounds(const QImage& image, const QRect& area, const QImage& background)
{
    // Starts as a null rectangle and grows by one pixel at a time. A result equal to QRect()
    // therefore means that nothing differed enough. Both images must cover the area, as they are
    // read at the same coordinates.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor a = image.pixelColor(x, y);
            const QColor b = background.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

QImage renderGrid(ZVBrushesView& grid)
{
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // The render call below asks for no window background, so pixels the grid leaves alone keep
    // this black and match the tests' blank image.
    image.fill(Qt::black);
    grid.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

} // namespace

TEST_F(ZVBrushesViewTest, TheWindowFitsTheRowsAndKeepsItsTopEdge)
{
    // A full row opens an empty one below it: there are floor(count / 6) + 1 rows, and the height
    // is 35 + 33 × rows. So 5 brushes give 68, 6 give 101 and 12 give 134.
    const std::pair<int, int> heights[] = {{0, 68}, {5, 68}, {6, 101}, {11, 101}, {12, 134}};
    for (const auto& [count, height] : heights)
        EXPECT_EQ(ZVBrushesView::windowHeightForBrushCount(count), height) << count << " brushes";

    startWith(radiiFrom(1, 5));
    showPalette();
    EXPECT_EQ(window().height(), 68);
    const int top = window().frame().origin.y;
    // Copying the first brush makes six, which brings in the second row and starts the animated
    // resize.
    controller().copyBrushesWithNumbers({0}, 0);
    zvtest::waitForAnimations();
    // The server reports a top-level's last size after the animation ends.
    QTest::qWaitFor([&] { return window().frame().size.height == 101; }, 5000);
    EXPECT_EQ(window().frame().size.height, 101);
    EXPECT_EQ(window().frame().origin.y, top);
    EXPECT_EQ(window().width(), ZVBrushesView::gridWidth);
    // The grid starts 24 below the window's top and is 77 high, which makes the 101. The width of
    // 198 is six cells of 33.
    EXPECT_EQ(view().geometry(), QRect(0, 24, 198, 77));
    zvtest::saveScreenshot(window().grab().toImage(), QStringLiteral("brushes-palette"));
    // Back to five brushes, so shrinking is checked for the same fixed edge as growing.
    controller().deleteBrush(controller().brushes()[0]);
    zvtest::waitForAnimations();
    // The result of the wait is not tested here; on a timeout the next line fails and reports the
    // height it found.
    QTest::qWaitFor([&] { return window().frame().size.height == 68; }, 5000);
    EXPECT_EQ(window().frame().size.height, 68);
    EXPECT_EQ(window().frame().origin.y, top);
}

// Collections load before the palettes place the window: a resize animated
// then would carry the window back to where it was made.
TEST_F(ZVBrushesViewTest, AWindowNotShownIsSizedAtOnceAndStaysWhereItIsPutNext)
{
    startWith(radiiFrom(1, 5));
    // The case depends on the window being hidden, so this is made sure of before the count
    // changes.
    ASSERT_FALSE(window().isVisible());
    controller().copyBrushesWithNumbers({0}, 0);
    // Checked with no wait in between, because the new height must be there as soon as the copy
    // returns.
    EXPECT_EQ(window().frame().size.height, 101);
    window().move(300, 200);
    zvtest::waitForAnimations();
    // An animation started by mistake would finish within these waits and carry the window away
    // from (300, 200).
    QTest::qWait(200);
    EXPECT_EQ(window().pos(), QPoint(300, 200));
    EXPECT_EQ(window().height(), 101);
}

TEST_F(ZVBrushesViewTest, HitTestsKeepToTheGridAndDropsGoPastTheEnd)
{
    startWith(radiiFrom(1, 8));
    // A reference to the controller's own list, so it also shows the brushes copied in further
    // down.
    const ZVBrushList& brushes = controller().brushes();
    struct Case {
        QPointF point;
        int brush; // -1: none
    };
    const Case eightBrushes[] = {
        {{500, 10}, 5},  // right of the sixth column: the sixth column
        {{5, 1000}, 6},  // far below: the row is kept to floor(8 / 6) = 1
        {{40, 40}, 7},   // row 1, column 1
        {{80, 40}, -1},  // row 1, column 2: no brush there
        {{-20, -20}, 0}, // above and left: the first cell
    };
    for (const Case& test : eightBrushes) {
        const ZVBrushHolder::Pointer hit = view().brushAtPoint(test.point);
        EXPECT_EQ(hit, test.brush < 0 ? nullptr : brushes[std::size_t(test.brush)])
            << test.point.x() << ", " << test.point.y();
    }
    // A point on a brush gives the corner of its cell, here column 1 and row 1, so (33, 33). Where
    // there is no brush the point itself comes back.
    EXPECT_EQ(view().originOfBrushAtPoint({40, 40}), QPointF(33, 33));
    EXPECT_EQ(view().originOfBrushAtPoint({80, 40}), QPointF(80, 40));

    // The column is kept within the six but the row has no lower limit, as the function does not
    // know the count: y 1000 is row 30 and gives 30 × 6 = 180, x 500 in row 1 gives 6 + 5 = 11. At
    // (32.9, 33) the point is still in column 0 but already in row 1, so 6.
    const std::pair<QPointF, int> drops[] = {
        {{5, 1000}, 180}, {{500, 40}, 11}, {{-50, -50}, 0}, {{70, 5}, 2}, {{32.9, 33}, 6}};
    for (const auto& [point, index] : drops)
        EXPECT_EQ(ZVBrushesView::brushIndexAtPoint(point), index) << point.x() << ", " << point.y();

    // Twelve brushes fill two rows: the third row holds none.
    controller().copyBrushesWithNumbers({0, 1, 2, 3}, 8);
    ASSERT_EQ(brushes.size(), 12u);
    // The row is kept to floor(12 / 6) = 2, which leads to index 12, one past the last brush.
    EXPECT_EQ(view().brushAtPoint({5, 1000}), nullptr);
}

TEST_F(ZVBrushesViewTest, CellsDrawLabelledCentredAndUnreadableThumbnails)
{
    writeCollection(userFile("Default.zvb"), {30, 28, 10});
    // Replaces the stored thumbnail of the third brush with data that cannot be read as an image.
    // This and the selected index below must be in place before the controller loads them.
    ASSERT_TRUE(runSQL(userFile("Default.zvb"), "UPDATE ZVBrushHolder SET thumbnailData = x'0badf00d' WHERE num = 2"));
    painttest::defaults().setInteger(2, ZVBrushController::SelectedBrushIndexKey);
    ASSERT_EQ(radii(), (std::vector<double>{30, 28, 10}));
    ZVBrushesView& grid = view();
    ASSERT_EQ(grid.size(), QSize(198, 44));

    // The same size, format and black as renderGrid starts from, so a comparison with it finds
    // just what the grid drew.
    QImage empty(grid.size(), QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::black);
    const QImage drawn = renderGrid(grid);
    zvtest::saveScreenshot(drawn.scaled(drawn.size() * 4), QStringLiteral("brushes-grid"));

    // Size 30: a 14-point thumbnail, and "30" centred in the label strip under it.
    const int textHeight = QFontMetrics([] {
                               QFont font;
                               font.setPointSizeF(9);
                               return font;
                           }())
                               .height();
    // Measured from the font, because its height differs between systems. With a text height of 12
    // the strip would begin at 33 - 12 - 4 = 17.
    const int labelTop = 33 - textHeight - 4;
    const QRect thumbnail = drawnBounds(drawn, QRect(0, 0, 33, labelTop), empty);
    // The dab need not fill its image, so it has to lie inside the 14 × 14 square; the width check
    // after it rules out a mere speck.
    EXPECT_TRUE(QRect(9, 4, 14, 14).contains(thumbnail)) << thumbnail.x() << "," << thumbnail.y() << " "
                                                         << thumbnail.width() << "x" << thumbnail.height();
    EXPECT_GE(thumbnail.width(), 10);
    const QRect label = drawnBounds(drawn, QRect(0, labelTop, 33, textHeight), empty);
    EXPECT_FALSE(label.isEmpty());
    // QRect::center() gives a whole pixel, and adding 0.5 takes its middle: for a full cell of 33
    // that is 16 + 0.5 = 16.5. The tolerance allows for the uneven shapes of the digits.
    EXPECT_NEAR(label.center().x() + 0.5, 16.5, 1.5);

    // Size 28: its own 28 × 28 thumbnail (a dab of 24 at most) centred in the
    // cell (the cell's left column holds the top row's divider).
    const QRect centred = drawnBounds(drawn, QRect(34, 0, 32, 33), empty);
    // The margins are half of 33 - 28, that is 2.5, taken as 3 on the left and 2 at the top.
    EXPECT_TRUE(QRect(33 + 3, 2, 28, 28).contains(centred));
    EXPECT_NEAR(centred.center().x() + 0.5, 33 + 3 + 14, 1);
    EXPECT_NEAR(centred.center().y() + 0.5, 2 + 14, 1);

    // Unreadable thumbnail data: "blkCancelButton" (16 × 16), under the selector of the selected brush.
    EXPECT_TRUE(controller().brushes()[2]->thumbnail().isNull());
    painttest::defaults().setInteger(0, ZVBrushController::SelectedBrushIndexKey);
    // Moves the selection from the third cell to the first. In the new picture the third cell is
    // the one without the selector, so its contents can be measured alone.
    controller().setSelectedBrush(controller().brushes()[0]);
    const QImage unselected = renderGrid(grid);
    const QRect cancel = drawnBounds(unselected, QRect(67, 0, 32, 33), empty);
    // Half of 33 - 16 is 8.5, taken as 9 across and 8 down from the cell's corner at 66.
    EXPECT_EQ(cancel, QRect(66 + 9, 8, 16, 16));
    QImage cancelImage = UmbraImages::imageNamed("blkCancelButton");
    QImage cancelDrawn = unselected.copy(QRect(66 + 9, 8, 16, 16));
    // Uses the comparison on the picture itself, painted over black as in the grid. A null result
    // means that no pixel is off by more than the threshold.
    EXPECT_EQ(drawnBounds(cancelDrawn, cancelDrawn.rect(), [&] {
                  QImage expected(16, 16, QImage::Format_ARGB32_Premultiplied);
                  expected.fill(Qt::black);
                  QPainter(&expected).drawImage(0, 0, cancelImage);
                  return expected;
              }()),
              QRect());

    // The selector sits at (cell left + 1, cell top, 32, 32): what changed with the selection lies there.
    EXPECT_TRUE(drawnBounds(drawn, QRect(0, 0, 198, 44), unselected).intersects(QRect(0, 0, 99, 33)));
    // The second cell, the three columns on the right and the strip under the row must look alike
    // in both pictures.
    EXPECT_EQ(drawnBounds(drawn, QRect(33, 0, 33, 44), unselected), QRect());
    EXPECT_EQ(drawnBounds(drawn, QRect(99, 0, 99, 44), unselected), QRect());
    EXPECT_EQ(drawnBounds(drawn, QRect(0, 33, 198, 11), unselected), QRect());
    // The first cell gained the selector and the third lost it, so the differing pixels span
    // exactly its square, one point in from the left of each cell.
    EXPECT_EQ(drawnBounds(drawn, QRect(0, 0, 33, 33), unselected), QRect(1, 0, 32, 32));
    EXPECT_EQ(drawnBounds(drawn, QRect(66, 0, 33, 33), unselected), QRect(67, 0, 32, 32));
}

TEST_F(ZVBrushesViewTest, ClicksSelectAndADoubleClickOpensTheEditSheet)
{
    startWith(radiiFrom(1, 8));
    RecordingEditor editor;
    controller().setBrushEditor(&editor);
    showPalette();
    painttest::NotificationCounter changes(ZVBrushController::BrushChangedNotification);

    QTest::mouseClick(&view(), Qt::LeftButton, {}, cellCentre(7));
    EXPECT_EQ(controller().selectedBrushIndex(), 7);
    // One click posts one notification.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(editor.edited, nullptr);
    // Below the last brush of the row: nothing there, the selection stays.
    QTest::mouseClick(&view(), Qt::LeftButton, {}, cellCentre(10));
    EXPECT_EQ(controller().selectedBrushIndex(), 7);

    // QTest sends the ordinary presses along with the double click, so the brush is selected as
    // well as opened.
    QTest::mouseDClick(&view(), Qt::LeftButton, {}, cellCentre(3));
    EXPECT_EQ(controller().selectedBrushIndex(), 3);
    EXPECT_EQ(editor.edited, controller().brushes()[3]);
    EXPECT_EQ(editor.sheetWindow, &window());
    // The editor is a local variable, so the controller lets go of it before it is destroyed.
    controller().setBrushEditor(nullptr);
}

TEST_F(ZVBrushesViewTest, ADragWithinTheGridMovesTheBrushAndWithAltCopiesIt)
{
    startWith(radiiFrom(1, 8));
    showPalette();
    QPoint dropPoint;
    Qt::KeyboardModifiers dropModifiers;
    Qt::DropAction done = Qt::IgnoreAction;
    // Stands in for the system's drag, which would run an event loop of its own. It drops the data
    // on the grid at once, using the point and modifiers that dragCell has just set through the
    // captured references.
    ZVBrushesView::setDragRunnerForTesting([&](QDrag& drag) {
        done = dropOnGrid(view(), drag.mimeData(), dropPoint, dropModifiers);
        return done;
    });
    const auto dragCell = [&](int from, int to, Qt::KeyboardModifiers modifiers) {
        dropPoint = cellCentre(to);
        dropModifiers = modifiers;
        QTest::mousePress(&view(), Qt::LeftButton, modifiers, cellCentre(from));
        // Built by hand to be a move with the left button still down, which is what a drag in
        // progress looks like: no button changed, one is held.
        QMouseEvent move(QEvent::MouseMove, cellCentre(from) + QPointF(4, 3), view().mapToGlobal(cellCentre(from)),
                         Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&view(), &move);
        QTest::mouseRelease(&view(), Qt::LeftButton, modifiers, cellCentre(to));
    };

    // The brush at index 4, radius 5, goes in before index 1, and those between shift one place to
    // the right.
    dragCell(4, 1, {});
    EXPECT_EQ(done, Qt::MoveAction);
    EXPECT_EQ(radii(), (std::vector<double>{1, 5, 2, 3, 4, 6, 7, 8}));
    // The move is in the file already, without a separate save.
    EXPECT_EQ(radiiInFile(userFile("Default.zvb")), radii());

    dragCell(0, 7, Qt::AltModifier);
    EXPECT_EQ(done, Qt::CopyAction);
    // The copy of radius 1 goes in before the brush that was at index 7, and the original stays in
    // front.
    EXPECT_EQ(radii(), (std::vector<double>{1, 5, 2, 3, 4, 6, 7, 1, 8}));

    // Past the last brush: a move puts it last.
    dragCell(1, 14, {});
    // Radius 5 leaves index 1 and is added at the end. The target cell 14 lies beyond the nine
    // brushes and leaves no gap.
    EXPECT_EQ(radii(), (std::vector<double>{1, 2, 3, 4, 6, 7, 1, 8, 5}));
}

TEST_F(ZVBrushesViewTest, TheDraggedFileIsWrittenOnRequestAndHoldsACopy)
{
    startWith({4, 9, 16});
    std::unique_ptr<QMimeData> data(ZVBrushesView::mimeDataForBrush(controller().brushes()[1]));
    EXPECT_EQ(ZVBrushDragDelegate::brushNumbersFromData(data->data(ZVBrushDragDelegate::BrushPasteboardType)),
              std::vector<int>{1});
    EXPECT_TRUE(data->formats().contains("text/uri-list"));
    auto* pasteboard = static_cast<TinctGradientMimeData*>(data.get());
    // The file type is already on offer, yet nothing has been written: listing the formats must
    // not create the file.
    EXPECT_TRUE(pasteboard->providedFilePath().isEmpty());

    // The brush leaves the collection before the file is asked for, so a radius of 9 in it can
    // come from nowhere but the copy held by the data.
    controller().deleteBrush(controller().brushes()[1]);
    ASSERT_EQ(radii(), (std::vector<double>{4, 16}));
    // Asking for the URLs is what makes the file be written.
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 1);
    const QString path = urls[0].toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), "Brush.zvb");
    EXPECT_EQ(radiiInFile(path), std::vector<double>{9});
    // The folder around the file must be neither listable nor enterable by other users of the
    // system.
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadOther | QFile::ExeOther), 0);
}

TEST_F(ZVBrushesViewTest, ARightClickSelectsThenShowsTheControllersMenu)
{
    startWith(radiiFrom(1, 4));
    showPalette();
    // The window system follows a right press with the context-menu event.
    const auto rightClick = [](QPoint point) {
        QTest::mousePress(&view(), Qt::RightButton, {}, point);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, point, view().mapToGlobal(point));
        QApplication::sendEvent(&view(), &menuEvent);
        QTest::mouseRelease(&view(), Qt::RightButton, {}, point);
    };
    rightClick(cellCentre(2));
    EXPECT_EQ(controller().selectedBrushIndex(), 2);
    QMenu* menu = view().brushMenu();
    // The menu can appear after the event has been handled, so it is waited for.
    ASSERT_TRUE(zvtest::waitFor([menu] { return menu->isVisible(); }));
    QStringList titles;
    QList<int> tags;
    for (QAction* item : menu->actions())
        if (!item->isSeparator()) {
            titles << item->text();
            tags << ZVMainMenu::tagOfItem(item);
            EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        }
    EXPECT_EQ(tags, (QList<int>{10, 11, 13, 12, 14}));
    // Duplicate is third by tag and by position, so no separator comes before it; the tag is
    // checked before it is triggered.
    QAction* duplicate = menu->actions()[2];
    ASSERT_EQ(ZVMainMenu::tagOfItem(duplicate), 13);
    duplicate->trigger();
    menu->hide();
    EXPECT_EQ(radii(), (std::vector<double>{1, 2, 3, 3, 4}));
    // The copy goes in right after its original at index 2, and the selection moves to it.
    EXPECT_EQ(controller().selectedBrushIndex(), 3);

    // A Control-click is a right click too; with one brush left, Delete is disabled.
    for (int i = 0; i < 4; ++i)
        controller().deleteBrush(controller().brushes()[0]);
    ASSERT_EQ(radii(), std::vector<double>{4});
    // On macOS Qt reports the Control key as MetaModifier.
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::MetaModifier, cellCentre(0));
    ASSERT_TRUE(zvtest::waitFor([menu] { return menu->isVisible(); }));
    EXPECT_FALSE(menu->actions()[3]->isEnabled());
    menu->hide();
}

TEST_F(ZVBrushesViewTest, HoldingAltShowsTheRemoveCursor)
{
    startWith({5, 6});
    showPalette();
    // Qt sets this attribute when a widget gets a cursor of its own and clears it when that is
    // unset, so it tells the grid's own cursor from an inherited one.
    EXPECT_FALSE(view().testAttribute(Qt::WA_SetCursor));
    // The key goes to the window and not to the grid, so the grid must learn of it without having
    // the focus itself.
    QTest::keyPress(&window(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(view().isOptionKeyDown());
    ASSERT_TRUE(view().testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(view().cursor().hotSpot(), QPoint(8, 8));
    // Images in different formats never compare equal, so the cursor's picture is converted first.
    EXPECT_EQ(view().cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              UmbraImages::imageNamed("Remove_brush"));
    // A click with Alt still selects.
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::AltModifier, cellCentre(1));
    // Without a move in between, holding Alt does not turn the click into a copy or a removal.
    EXPECT_EQ(controller().selectedBrushIndex(), 1);
    QTest::keyRelease(&window(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_FALSE(view().isOptionKeyDown());
    // Releasing the key must unset the cursor altogether, so that the grid goes back to the
    // inherited one.
    EXPECT_FALSE(view().testAttribute(Qt::WA_SetCursor));
}

}  // namespace ZVBrushesViewTest
