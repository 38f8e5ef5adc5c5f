// The outline's own work: name editing in place (where a double-click
// starts it, the refused empty name, the rename command, the document window
// key again after) and the drag image of rows and of a dragged mask.

#include "controls/UmbraPanel.h"
#include "LayersPaletteTestSupport.h"

#include "../support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace ZVLayersOutlineViewTest {

// Some of these tests need the palette or the document window active, which
// a test of another folder on the same display could take away.
const zvtest::PrivateDisplaySuite privateDisplay("ZVLayersOutlineViewTest");

namespace {

using layerspalettetest::LayersCommandsFixture;
using Cell = ZVLayerThumbnailCell;

// Points are handled in the outline's content coordinates. A test reads a rectangle kept on a
// layer under a key, picks a point in it, and at() turns that point into a position for a mouse
// event on the viewport. Since the rectangles come from the layer, a test puts the layers on the
// palette before it reads one.
class ZVLayersOutlineViewTest : public LayersCommandsFixture {
protected:
    static QRectF frameOf(const IMBaseLayer& layer, const QString& key)
    {
        const platform::Rect rect = layer.displayRectValueForKey(key);
        return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
    }
    void doubleClick(const QPointF& content)
    {
        QTest::mouseDClick(outline().viewport(), Qt::LeftButton, {}, at(content));
    }
    // Both parts must hold: the edited row is negative when no row is edited, and the tests go on
    // to use the field through its pointer.
    bool isEditing() const { return outline().editedRow() >= 0 && outline().fieldEditor(); }
    // A failed ASSERT in here leaves just this helper, so the calling test carries on with the
    // failure recorded.
    void activate(QWidget* window)
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The palette's panel takes the keys through its own call; other windows go through Qt's
        // activation.
        if (auto* panel = qobject_cast<UmbraPanel*>(window))
            panel->makeKeyWindow();
        else
            window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

TEST_F(ZVLayersOutlineViewTest, ADoubleClickOnTheNameEditsItAndNowhereElse)
{
    auto top = bitmap("Top"), below = bitmap("Below");
    showOnPalette({top, below});
    // Kept once for the clicks that follow. "Below" is the second layer, so it stands in row 1.
    const QRectF title = frameOf(*below, Cell::titleRectKey);
    doubleClick(frameOf(*below, Cell::thumbnailFrameKey).center());
    EXPECT_FALSE(isEditing());
    // Above the name, beyond the 4 points the title is grown by.
    doubleClick({title.x() + 5, title.y() - 6});
    EXPECT_FALSE(isEditing());
    // Same row, other column: a hit on the row is not enough to start editing.
    doubleClick(outline().frameOfCellAtColumn(ZVLayersOutlineView::visibleColumn, 1).center());
    EXPECT_FALSE(isEditing());

    // Four points right and two down from the title's corner lies within the name itself, unlike
    // the three clicks before.
    doubleClick(title.topLeft() + QPointF(4, 2));
    ASSERT_TRUE(isEditing());
    EXPECT_EQ(outline().editedRow(), 1);
    QLineEdit* field = outline().fieldEditor();
    EXPECT_EQ(field->text(), "Below");
    // The whole name is selected, so typing at once replaces it.
    EXPECT_EQ(field->selectedText(), "Below");
    EXPECT_EQ(field->font().pointSizeF(), 10);
    // Over the recorded title.
    const QRectF placed = Cell::editingFrameForTitleRect(frameOf(*below, Cell::titleRectKey));
    // The title is recorded in content coordinates while the field is placed in the viewport, so
    // the scroll offset is taken off before the rounding.
    EXPECT_EQ(field->geometry(), placed.translated(-outline().contentOffset()).toRect());
    EXPECT_TRUE(zvtest::saveScreenshot(palette->window()->grab().toImage(), QStringLiteral("layers-palette-rename.png")));
    // The name shows dark on the white field.
    field->deselect();
    // The selection is cleared before this grab because its highlight would change the colours
    // being counted.
    const QImage shown = field->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

TEST_F(ZVLayersOutlineViewTest, AnEmptyNameBeepsAndKeepsTheFieldAndANameIsAnUndoStep)
{
    auto top = bitmap("Top"), below = bitmap("Below");
    Document doc = showOnPalette({top, below});
    // The document window is active before the rename begins; otherwise the last check could not
    // tell that the keys went back to it.
    activate(doc.controller->window());
    palette->setSelectedIndexes({0});
    palette->contextmenu_renameLayer();
    ASSERT_TRUE(isEditing()) << "the rename command edits at once";
    EXPECT_EQ(outline().editedRow(), 0);
    QLineEdit* field = outline().fieldEditor();
    EXPECT_EQ(field->text(), "Top");

    field->clear();
    // The counter is static and keeps running, so the test compares against its value from just
    // before the key.
    const int beeps = windowtest::TestApplication::beeps;
    QTest::keyClick(field, Qt::Key_Return);
    // Lets work queued by Return run first, so a field that closed a moment later would be
    // noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(windowtest::TestApplication::beeps, beeps + 1);
    EXPECT_TRUE(isEditing());
    EXPECT_EQ(top->name(), "Top");

    // The refused name left the field open and empty, so these three letters become the whole
    // name.
    QTest::keyClicks(field, "Sky");
    // The field is the palette's, which took the keys for it.
    activate(palette->window());
    QTest::keyClick(field, Qt::Key_Return);
    // Waits with the event loop running, as the field need not be gone when the key call returns.
    QTRY_VERIFY(!isEditing());
    EXPECT_EQ(top->name(), "Sky");
    endTurn();
    EXPECT_EQ(undo->undoActionName(), "Layer Name");
    undo->undo();
    EXPECT_EQ(top->name(), "Top");
    // The document window takes the keys back on the next turn.
    QTRY_COMPARE(QApplication::activeWindow(), doc.controller->window());
}

TEST_F(ZVLayersOutlineViewTest, TheDragImageOfTwoRowsIsAt60PercentUnderThePointer)
{
    auto top = bitmap("Top"), below = bitmap("Below");
    showOnPalette({top, below});
    // Read before the image is drawn, to show at the end that drawing the rows elsewhere leaves
    // this rectangle unchanged.
    const QRectF thumbnailBefore = frameOf(*top, Cell::thumbnailFrameKey);
    const QRectF cell = outline().frameOfCellAtColumn(ZVLayersOutlineView::cellColumn, 1);
    const double h = cell.height();
    QPointF offset;
    // The pointer is 10 points right of and 5 below the corner of row 1, the lower of the two
    // dragged rows.
    const QImage image = outline().dragImageForRows({0, 1}, cell.topLeft() + QPointF(10, 5), &offset);
    ASSERT_EQ(image.size(), QSize(int(cell.width()), int(2 * h)));
    // Each row's box, drawn opaque, comes out at 60 %.
    const QPointF boxInRow = thumbnailBefore.center() - outline().frameOfCellAtColumn(ZVLayersOutlineView::cellColumn, 0).topLeft();
    // 60 % of the full alpha 255 is 153; the tolerance of 1 covers rounding. The second pass looks
    // one row height lower.
    for (int row = 0; row < 2; ++row)
        EXPECT_NEAR(qAlpha(image.pixel((boxInRow + QPointF(0, row * h)).toPoint())), 153, 1) << row;
    // The offset leads from the pointer to the image's middle, x to the right and y upwards. The
    // pointer is 5 + h below the image's top and the middle is h below it, which leaves 5.
    EXPECT_EQ(offset, QPointF(cell.width() / 2 - 10, 5 + h - h));
    EXPECT_EQ(frameOf(*top, Cell::thumbnailFrameKey), thumbnailBefore) << "the list's hit rectangles stay";
}

TEST_F(ZVLayersOutlineViewTest, ADraggedMaskShowsOnlyItsBox)
{
    auto top = bitmap("Top"), masked = bitmap("Masked");
    addMask(masked);
    showOnPalette({top, masked});
    palette->setSelectedIndexes({1});
    // Paints at once, not on a later event, so the mask's frame is read after the mask and the
    // selection are in place.
    outline().viewport()->repaint();
    const QRectF mask = frameOf(*masked, Cell::maskFrameKey);
    const QRectF box = frameOf(*masked, Cell::thumbnailFrameKey);
    // The button stays down while the image is made, since a press on the mask is what turns the
    // row drag into a mask drag. The release comes afterwards.
    QTest::mousePress(outline().viewport(), Qt::LeftButton, {}, at(mask.center()));
    ASSERT_TRUE(palette->lastMouseDownWasOnMask());
    const QRectF cell = outline().frameOfCellAtColumn(ZVLayersOutlineView::cellColumn, 1);
    QPointF offset;
    const QImage image = outline().dragImageForRows({0, 1}, mask.center(), &offset);
    QTest::mouseRelease(outline().viewport(), Qt::LeftButton, {}, at(mask.center()));
    ASSERT_EQ(image.height(), int(2 * cell.height()));
    // The image starts at the top of row 0, one cell height above row 1. Taking this origin off a
    // content point gives its pixel in the image.
    const QPointF origin = cell.topLeft() - QPointF(0, cell.height());
    EXPECT_NEAR(qAlpha(image.pixel((mask.center() - origin).toPoint())), 153, 1) << "the mask box";
    EXPECT_EQ(qAlpha(image.pixel((box.center() - origin).toPoint())), 0) << "no layer box";
    // Row 0's box is one cell height above the box of row 1. It stays clear although row 0 was
    // passed in too.
    EXPECT_EQ(qAlpha(image.pixel((box.center() - origin - QPointF(0, cell.height())).toPoint())), 0) << "no other row";
    // The image is two cells high, so its middle is one cell height down: that is the height
    // subtracted last, after the one added for row 0.
    EXPECT_EQ(offset, QPointF(cell.x() + cell.width() / 2 - mask.center().x(),
                              mask.center().y() - cell.y() + cell.height() - cell.height()));
}

} // namespace

namespace {

TEST_F(ZVLayersOutlineViewTest, TheListDrawsItsBackgroundTheSelectedRowsBarAndTheRows)
{
    auto masked = bitmap("Masked layer");
    addMask(masked);
    auto clipping = bitmap("Clipping layer");
    clipping->setIsClippingMaskLayer(true);
    auto folder = group("Group", {bitmap("Inside")});
    showOnPalette({clipping, masked, folder, bitmap("Background")});
    // Row 1 is the masked layer. The group is closed and its inner layer has no row, so the
    // background is row 3, the unselected row sampled below.
    palette->setSelectedIndexes({1});
    const QImage shot = palette->window()->grab().toImage();
    ASSERT_TRUE(zvtest::saveScreenshot(shot, QStringLiteral("layers-palette.png")));
    const QImage list = outline().viewport()->grab().toImage();
    // Content coordinates less the scroll offset give pixels of the grabbed viewport.
    const QRectF selected = outline().contentRectOfRow(1).translated(-outline().contentOffset());
    const QRectF plain = outline().contentRectOfRow(3).translated(-outline().contentOffset());
    // The bar's blue-grey at the row's right end, the panel's dark grey beside an unselected row.
    const QRgb bar = list.pixel(int(selected.right()) - 40, int(selected.center().y()));
    EXPECT_GT(qBlue(bar), qRed(bar) + 15);
    const QRgb panel = list.pixel(int(plain.right()) - 40, int(plain.center().y()));
    // Red and blue nearly equal mean a grey without the bar's tint; the next check makes sure that
    // it is dark.
    EXPECT_LT(std::abs(qBlue(panel) - qRed(panel)), 4);
    EXPECT_LT(qRed(panel), 60);
}

} // namespace

}  // namespace ZVLayersOutlineViewTest
