/*
 * Works the gradients palette as a user would, with mouse events, simulated drops and window
 * pictures, and reads the outcome from the controller's library and selection. Most tests write a
 * marked default library, show the window and then act on the grid, whose cells are 33 wide and
 * high, six to a row. Drags go through a replaceable runner that drops the drag's own data back on
 * the grid. The file tests cover the other direction: gradients written out under free names, and
 * library files dropped in.
 */
#include "GradientLibraryTestSupport.h"

#include "paint/TinctGradientMimeData.h"
#include "paint/ZVGradientEditorSheet.h"
#include "paint/ZVGradientsDragDelegate.h"

#include <QDrag>
#include <QMouseEvent>

namespace ZVGradientsViewTest {

using namespace gradienttest;

namespace {

class ZVGradientsViewTest : public GradientLibraryFixture {
protected:
    // A library of `count` gradients, marked 0.00, 0.01, …
    void startWithCount(int count)
    {
        // Has to run before the controller is first used in a test, as the file is read on
        // loading. A count of 12 gives the marks 0.00 to 0.11, two full rows.
        std::vector<float> list;
        for (int k = 0; k < count; ++k)
            list.push_back(float(k) / 100.0f);
        writeLibrary(defaultLibraryPath(), markedList(list));
    }
    static std::vector<float> marksFrom(std::vector<float> marks) { return marks; }
    void dragCell(int from, QPoint to, Qt::KeyboardModifiers modifiers)
    {
        // Stands in for the system's drag loop, which would wait for real mouse input. It hands
        // the mime data made by the view straight to the grid at the target point and keeps the
        // drop's answer.
        ZVGradientsView::setDragRunnerForTesting([&](QDrag& drag) {
            lastDropped = brushtest::dropOnGrid(grid(), drag.mimeData(), to, modifiers);
            return lastDropped;
        });
        const QPoint start = brushtest::BrushesPaletteFixture::cellCentre(from);
        QTest::mousePress(&grid(), Qt::LeftButton, modifiers, start);
        // Built by hand so that the move carries the held left button and the modifiers. It goes 4
        // right and 3 down, enough to start a drag while staying inside the cell that was pressed.
        QMouseEvent move(QEvent::MouseMove, start + QPointF(4, 3), grid().mapToGlobal(start + QPointF(4, 3)),
                         Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&grid(), &move);
        QTest::mouseRelease(&grid(), Qt::LeftButton, modifiers, to);
    }
    // Starts as IgnoreAction, so a first drag that never begins cannot pass for a move or a copy.
    Qt::DropAction lastDropped = Qt::IgnoreAction;
};

} // namespace

TEST_F(ZVGradientsViewTest, ThirteenGradientsDrawThreeRowsAndTheWindowKeepsItsTop)
{
    startWithCount(12);
    showGradients();
    EXPECT_EQ(gradientsWindow().frame().size.height, 2 * 33 + 68);
    // Noted before the library grows, to show afterwards that resizing did not shift the window's
    // top edge.
    const int top = gradientsWindow().frame().origin.y;
    gradients().duplicateSelectedGradient();
    zvtest::waitForAnimations();
    ASSERT_EQ(ZVGradientsController::library().size(), 13u);
    // The server reports a top-level's last size after the animation ends.
    const int height = int(13 * 33 / 198) * 33 + 68;
    // In integer arithmetic 13 × 33 / 198 is 2, so the expected height is 2 × 33 + 68 = 134, the
    // same as with 12 gradients. The third row still fits: the grid is 110 high and three rows
    // take 99.
    QTest::qWaitFor([&] { return gradientsWindow().frame().size.height == height; }, 5000);
    EXPECT_EQ(gradientsWindow().frame().size.height, height);
    EXPECT_EQ(gradientsWindow().frame().origin.y, top);
    EXPECT_EQ(grid().geometry(), QRect(0, 24, 198, 134 - 24));
    // Cell 12 is the first of the third row, whose top is at 2 × 33 = 66; its swatch begins 7 to
    // the right and 6 further down.
    EXPECT_EQ(ZVGradientsView::swatchRect(ZVGradientsView::cellOrigin(12)), QRectF(7, 72, 20, 20));

    // The window's picture, moved to the grid's coordinates.
    const QImage shot = gradientsWindow().grab().toImage();
    zvtest::saveScreenshot(shot, QStringLiteral("gradients-palette"));
    const QImage picture = shot.copy(grid().geometry());
    // Red at the first stop: the 13th swatch's left column is red, its
    // surroundings the dark palette.
    const QColor swatchLeft = picture.pixelColor(8, 82);
    // The point (8, 82) lies just inside the swatch's left edge at half its height; (4, 82) below
    // lies just outside it, and (40, 82) is where a 14th swatch would begin. The colour limits are
    // loose, so small differences in drawing do not matter.
    EXPECT_GT(swatchLeft.red(), 150);
    EXPECT_LT(swatchLeft.blue(), 110);
    EXPECT_LT(picture.pixelColor(4, 82).red(), 80);
    EXPECT_LT(picture.pixelColor(7 + 33, 72 + 10).red(), 80) << "no 14th swatch";
    // The selected cell (1) has the selector's light frame; the others none.
    EXPECT_GT(picture.pixelColor(33 + 2, 16).lightness(), picture.pixelColor(2, 16).lightness() + 20);
}

TEST_F(ZVGradientsViewTest, ClicksBelowOrRightOfTheGridMapToTheLastRowAndColumn)
{
    startWithCount(13);
    showGradients();
    struct Click {
        QPoint point;
        int selected;
    };
    // The rows run in order and build on each other. The click at (50, 400) falls in column 1 of
    // the last row, which would be index 13; no such entry exists, so the 12 from the click before
    // remains selected.
    const Click clicks[] = {
        {{10, 10}, 0},    {{190, 40}, 11},  {{250, 40}, 11}, // right of the sixth column: the sixth
        {{10, 105}, 12},  {{10, 400}, 12},                    // below: the last row
        {{50, 400}, 12},  // the last row's second cell is empty: nothing changes
        {{100, 5}, 3},
    };
    for (const Click& click : clicks) {
        QTest::mouseClick(&grid(), Qt::LeftButton, {}, click.point);
        EXPECT_EQ(gradients().selectedIndex(), click.selected) << click.point.x() << ", " << click.point.y();
    }
    // Points left of or above the grid count as the first column and the first row.
    EXPECT_EQ(ZVGradientsView::gradientIndexAtPoint(QPointF(-5, -40)), 0);
    // The function limits the column but not the row: x 300 becomes column 5, while y 400 gives
    // row 12 and so index 77. Keeping to the last filled row is thus a separate step when a click
    // is handled.
    EXPECT_EQ(ZVGradientsView::gradientIndexAtPoint(QPointF(300, 400)), 12 * 6 + 5);
}

TEST_F(ZVGradientsViewTest, DraggingOntoACellMovesOrCopiesItThere)
{
    startWithCount(5);
    showGradients();
    // Without a modifier the entry is moved: 0.04 leaves the end and takes index 2, and the
    // selection goes with it.
    dragCell(4, brushtest::BrushesPaletteFixture::cellCentre(2), {});
    EXPECT_EQ(lastDropped, Qt::MoveAction);
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, 0.01f, 0.04f, 0.02f, 0.03f}));
    EXPECT_EQ(gradients().selectedIndex(), 2);
    // With Alt held the source stays and a copy goes in at the target, so the list grows to six.
    dragCell(0, brushtest::BrushesPaletteFixture::cellCentre(2), Qt::AltModifier);
    EXPECT_EQ(lastDropped, Qt::CopyAction);
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, 0.01f, 0.0f, 0.04f, 0.02f, 0.03f}));
    EXPECT_EQ(gradients().selectedIndex(), 2);
    // The copy has to be an object of its own; with a shared one, editing either entry would
    // change both.
    EXPECT_NE(ZVGradientsController::library()[2], ZVGradientsController::library()[0]);
}

TEST_F(ZVGradientsViewTest, ADoubleClickEditsTheGradientUnderIt)
{
    startWithCount(5);
    showGradients();
    // One double click both selects the cell and opens the editor on it, so the sheet must work on
    // entry 3 and not on the one selected before.
    QTest::mouseDClick(&grid(), Qt::LeftButton, {}, brushtest::BrushesPaletteFixture::cellCentre(3));
    EXPECT_EQ(gradients().selectedIndex(), 3);
    ASSERT_TRUE(gradients().isEditorOpen());
    EXPECT_EQ(gradients().opType(), ZVGradientsController::ReplaceOperation);
    EXPECT_EQ(marksOf({gradients().editedGradient()}), std::vector<float>{0.03f});
    EXPECT_EQ(zvtest::app().attachedSheet(&gradientsWindow()), static_cast<QWidget*>(gradients().gradientEditPanel()));
    // Gives the sheet time to be painted before its picture is taken.
    QTest::qWait(50);
    zvtest::saveScreenshot(gradients().gradientEditPanel()->grab().toImage(), QStringLiteral("gradient-editor"));
    // Closes the sheet again so that it does not stay open beyond this test.
    gradients().gradientPanelCancel();
    EXPECT_FALSE(gradients().isEditorOpen());
}

TEST_F(ZVGradientsViewTest, DraggedOutGradientsBecomeNumberedFiles)
{
    const QString folder = m_root.filePath("outside/desktop");
    QDir().mkpath(folder);
    gradients();
    const ZVGradientsController::GradientList one{ZVGradientsController::library()[3]};
    // Each pass writes a file that takes its name, which forces the next pass on to the following
    // number; the first file has none.
    for (const char* name : {"Gradient.zvg", "Gradient 1.zvg", "Gradient 2.zvg"}) {
        EXPECT_EQ(ZVGradientsView::namesOfPromisedFilesDroppedAtDestination(folder, one), QStringList{name});
        EXPECT_EQ(marksOf(TinctGradient::gradientsWithContentsOfLibraryFile(QDir(folder).filePath(name))),
                  std::vector<float>{0.3f});
    }
    // The drag's file list names a file of the one gradient, written when asked.
    std::unique_ptr<QMimeData> data(ZVGradientsView::mimeDataForGradient(one.front(), 3));
    // Besides the file list the data carries the index 3 in the palette's own format, by which a
    // drop can tell which entry was dragged.
    EXPECT_EQ(ZVBrushDragDelegate::brushNumbersFromData(data->data(ZVGradientsDragDelegate::GradientsPasteboardType)),
              std::vector<int>{3});
    ASSERT_TRUE(data->hasUrls());
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(QFileInfo(urls[0].toLocalFile()).fileName(), QStringLiteral("Gradient.zvg"));
    // The mask covers the read, write and execute bits of the group and of others, so the folder
    // holding the temporary file must be open to its owner only.
    EXPECT_EQ(QFileInfo(QFileInfo(urls[0].toLocalFile()).path()).permissions() & 0x0077, 0);
    EXPECT_EQ(marksOf(TinctGradient::gradientsWithContentsOfLibraryFile(urls[0].toLocalFile())),
              std::vector<float>{0.3f});
}

TEST_F(ZVGradientsViewTest, WhenEveryNameIsTakenNothingIsWrittenOrOffered)
{
    const QString folder = m_root.filePath("outside/full");
    QDir().mkpath(folder);
    // Takes the unnumbered name and each number up to and including the maximum, which makes
    // maximumFileNumber + 1 files.
    for (int i = 0; i <= ZVGradientsView::maximumFileNumber; ++i)
        brushtest::writeBytes(QDir(folder).filePath(i == 0 ? QStringLiteral("Gradient.zvg")
                                                           : QStringLiteral("Gradient %1.zvg").arg(i)),
                              "taken");
    gradients();
    const ZVGradientsController::GradientList one{ZVGradientsController::library()[0]};
    // With no name left the answer is an empty list. The checks below make sure that no existing
    // file was overwritten and none was added.
    EXPECT_TRUE(ZVGradientsView::namesOfPromisedFilesDroppedAtDestination(folder, one).isEmpty());
    EXPECT_EQ(brushtest::bytesOf(QDir(folder).filePath("Gradient.zvg")), QByteArray("taken"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), ZVGradientsView::maximumFileNumber + 1);
}

TEST_F(ZVGradientsViewTest, DroppedLibraryFilesImportAtTheDropCellInTurn)
{
    startWithCount(5);
    showGradients();
    const QString first = m_root.filePath("outside/first.zvg");
    const QString second = m_root.filePath("outside/second.ZVG");
    writeLibrary(first, markedList({0.7f}));
    writeLibrary(second, markedList({0.8f, 0.9f}));
    const QString other = m_root.filePath("outside/other.png");
    brushtest::writeBytes(other, "png");
    // The picture between the two libraries is passed over and does not spoil the drop, and the
    // upper-case extension of the second library is accepted.
    const Qt::DropAction action = brushtest::dropOnGrid(
        grid(), brushtest::fileDrop({first, other, second}), brushtest::BrushesPaletteFixture::cellCentre(2));
    EXPECT_EQ(action, Qt::CopyAction);
    // Both libraries go in at index 2, one after the other, so the later one ends up in front:
    // first 0.7 at 2, then 0.8 and 0.9 at 2, pushing 0.7 to index 4. The selection is the first
    // gradient of the last import.
    EXPECT_EQ(marks(), (std::vector<float>{0.0f, 0.01f, 0.8f, 0.9f, 0.7f, 0.02f, 0.03f, 0.04f}));
    EXPECT_EQ(gradients().selectedIndex(), 2);
    // Nothing that can be imported: the drop is refused.
    EXPECT_EQ(brushtest::dropOnGrid(grid(), brushtest::fileDrop({other}), brushtest::BrushesPaletteFixture::cellCentre(0)),
              Qt::IgnoreAction);
    brushtest::answerAlerts();
}

}  // namespace ZVGradientsViewTest
