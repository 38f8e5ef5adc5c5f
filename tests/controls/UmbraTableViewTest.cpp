// The dark tables and outlines: header cells, prepared cells, backgrounds,
// border lines and the disclosure triangles; and the scroll view's amounts.
#include "controls/UmbraOutlineView.h"
#include "controls/UmbraOutlineViewDelegate.h"
#include "controls/UmbraOutlineViewOutlineCell.h"
#include "controls/UmbraPanel.h"
#include "controls/UmbraScrollView.h"
#include "controls/UmbraTableHeaderView.h"
#include "controls/UmbraTableView.h"
#include "controls/ZVPlatformButtonCell.h"

#include "HudKitTestSupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

namespace UmbraTableViewTest {

namespace {

// The caller owns the model and the model owns the items handed to it. Callers keep it in a local
// declared before the view that shows it, so the view is destroyed first. Each text names its
// place: row 1, column 0 holds "r1c0".
std::unique_ptr<QStandardItemModel> makeModel(int rows, int columns)
{
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int column = 0; column < columns; ++column)
        model->setHorizontalHeaderItem(column, new QStandardItem(QStringLiteral("Column %1").arg(column)));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            model->setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
    return model;
}

// Allows highlighting again, to show that un-highlighting hangs on this one override while the
// white text does not.
class OutlineCellsOn : public UmbraOutlineView {
public:
    bool disableCellHighlighting() const override { return false; }
};

// Asks for the border by overriding the query; the set-up test below reaches the same answer
// through setNeedExtraBorder.
class TableWithBorder : public UmbraTableView {
public:
    bool usesExtraBorder() const override { return true; }
};

TEST(UmbraTableViewTest, SetUpGivesHeaderCellsABorderImageAndNoExtraBorder)
{
    UmbraTableView empty;
    EXPECT_TRUE(empty.umbraHeaderView()->headerCells().empty()); // no columns, no header cells
    EXPECT_FALSE(empty.borderPixel().isNull());                 // but the border image is loaded
    EXPECT_FALSE(empty.usesExtraBorder());
    EXPECT_EQ(empty.borderPixel().size(), QSize(1, 1));

    auto model = makeModel(3, 2);
    UmbraTableView table;
    table.setModel(model.get());
    const auto& cells = table.umbraHeaderView()->headerCells();
    // Fatal on failure, because cells[1] is read straight after.
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1].stringValue(), QStringLiteral("Column 1"));
    EXPECT_EQ(UmbraTableHeaderCell::textColor(), QColor(Qt::white));
    table.setNeedExtraBorder(true);
    EXPECT_TRUE(table.usesExtraBorder());
}

TEST(UmbraTableViewTest, PreparedCellsAreWhiteAndNeverHighlightedUnlessASubclassSays)
{
    auto model = makeModel(2, 1);
    // Replaces the text item in row 1, which the model deletes, with one that has an icon and an
    // empty text.
    model->setItem(1, 0, new QStandardItem(QIcon(QPixmap(8, 8)), QString()));
    UmbraTableView table;
    table.setModel(model.get());
    table.selectRow(0);

    // Checks only what kind of delegate the table installs. The cells below are prepared by direct
    // calls and don't go through it.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(table.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(&table);
    // Selected state and black text are set by hand, so each later check shows what the
    // preparation changed or left alone.
    option.state |= QStyle::State_Selected;
    option.palette.setColor(QPalette::Text, Qt::black);
    QStyleOptionViewItem textCell = option;
    // Prepared first with no feature flags, then again with HasDisplay. The checks see the outcome
    // of both calls, so preparing a cell twice has to be harmless.
    table.preparedCellAtColumn(0, 0, textCell);
    textCell.features |= QStyleOptionViewItem::HasDisplay;
    table.preparedCellAtColumn(0, 0, textCell);
    EXPECT_EQ(textCell.palette.color(QPalette::Text), QColor(Qt::white));
    EXPECT_FALSE(textCell.state & QStyle::State_Selected);

    // An image cell keeps its colours but is still un-highlighted.
    QStyleOptionViewItem imageCell = option;
    imageCell.features = QStyleOptionViewItem::HasDecoration;
    // The column comes before the row: this is column 0, row 1, the icon item.
    table.preparedCellAtColumn(0, 1, imageCell);
    EXPECT_EQ(imageCell.palette.color(QPalette::Text), QColor(Qt::black));
    EXPECT_FALSE(imageCell.state & QStyle::State_Selected);

    OutlineCellsOn outline;
    QStyleOptionViewItem outlineCell = option;
    outlineCell.features = QStyleOptionViewItem::HasDisplay;
    // The outline has no model, so the index is invalid and the result has to come from the option
    // alone.
    outline.preparedCellAtColumn(0, QModelIndex(), outlineCell);
    EXPECT_TRUE(outlineCell.state & QStyle::State_Selected);
    EXPECT_EQ(outlineCell.palette.color(QPalette::Text), QColor(Qt::white));
}

TEST(UmbraTableViewTest, SelectedRowsDrawAsUnselectedOnTheDarkBackground)
{
    auto model = makeModel(4, 1);
    UmbraTableView table;
    table.resize(120, 100);
    table.setModel(model.get());
    // Stretches the single column to the full width, so that the pixels read near the right edge
    // belong to the table's own area.
    table.horizontalHeader()->setStretchLastSection(true);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // The reference picture, taken before anything is selected. The whole images are compared
    // later, so a highlight on even one pixel would fail the test.
    const QImage unselected = table.viewport()->grab().toImage();
    table.selectRow(0);
    // Lets pending updates from the selection run before the second picture is taken.
    QCoreApplication::processEvents();
    const QImage selected = table.viewport()->grab().toImage();
    EXPECT_EQ(selected, unselected);
    // The background is 33/255 grey at alpha 0.969.
    const QRgb background = selected.pixelColor(selected.width() - 5, selected.height() - 2).rgba();
    // 33 at alpha 247 is stored premultiplied as about 32 and read back as about 33, hence the
    // tolerance of one. The alpha is exact: 0.969 of 255 is 247.1.
    EXPECT_NEAR(qRed(background), 33, 1);
    EXPECT_EQ(qAlpha(background), 247);
}

TEST(UmbraTableViewTest, BorderLinesFollowTheScrollViewWidth)
{
    auto model = makeModel(2, 1);
    TableWithBorder table;
    table.resize(120, 80);
    table.setModel(model.get());
    table.horizontalHeader()->setStretchLastSection(true);
    // With no vertical scroll bar the viewport keeps the full width of the scrolling area, the
    // case in which both lines are drawn.
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QRgb border = qRgb(74, 74, 74);
    QImage drawn = table.viewport()->grab().toImage();
    // The bottom row is read, which shows that the side lines run all the way down.
    const int bottom = drawn.height() - 1;
    EXPECT_EQ(drawn.pixel(0, bottom), border);
    EXPECT_EQ(drawn.pixel(drawn.width() - 1, bottom), border); // fills its scroll area: both lines

    // Narrower than its scrolling area (a scroller takes room): the left line only.
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll bar takes its room only once the layout has run. The picture has to be taken
    // again afterwards, because the right edge is now at a smaller x.
    QCoreApplication::processEvents();
    drawn = table.viewport()->grab().toImage();
    EXPECT_EQ(drawn.pixel(0, drawn.height() - 1), border);
    EXPECT_NE(drawn.pixel(drawn.width() - 1, drawn.height() - 1), border);
}

TEST(UmbraTableHeaderCellTest, DrawsDarkFillWhiteOutlineAndWhiteTitle)
{
    QImage image(60, 17, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        UmbraTableHeaderCell cell(QStringLiteral("Name"), QFont());
        cell.drawInteriorWithFrame(painter, QRectF(0, 0, 60, 17));
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(59, 16), qRgb(255, 255, 255));
    // This point lies right of the title and inside the outline, so it shows the fill alone: black
    // at 0.7 of 255, rounded to 179. Black loses nothing to premultiplying, so the match can be
    // exact.
    EXPECT_EQ(image.pixel(55, 8), qRgba(0, 0, 0, 179));
    bool whiteText = false;
    // The search stays three pixels or more inside the frame, so the white outline can't be
    // mistaken for the title. Smoothed letters may not reach full white, hence the threshold of
    // 150.
    for (int x = 3; x < 40; ++x)
        for (int y = 3; y < 14; ++y)
            whiteText |= qRed(image.pixel(x, y)) > 150;
    EXPECT_TRUE(whiteText);
}

// Shows a small tree: Group in row 0 with one Child, then Leaf in row 1. Group starts collapsed.
// The model is declared before the outline, so it outlives the view that points to it.
class OutlineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("Layers")));
        auto* group = new QStandardItem(QStringLiteral("Group"));
        group->appendRow(new QStandardItem(QStringLiteral("Child")));
        model.appendRow(group);
        model.appendRow(new QStandardItem(QStringLiteral("Leaf")));
        outline.setModel(&model);
        outline.resize(200, 120);
        outline.show();
        // A fatal failure in SetUp keeps the test body from running, so no test measures an
        // outline that isn't on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
        // A plain index holds only while the model's rows stay put; the tests expand and draw but
        // don't change the model.
        groupIndex = model.index(0, 0);
    }

    QStandardItemModel model;
    UmbraOutlineView outline;
    QModelIndex groupIndex;
};

TEST_F(OutlineFixture, HandlerShowsTheTransientTriangleOnlyWhilePressedInsideIt)
{
    // The frame is in viewport coordinates. The handler takes a global position, so both test
    // points are mapped before use.
    const QRect frame = outline.frameOfOutlineCellForItem(groupIndex);
    ASSERT_TRUE(frame.isValid());
    EXPECT_EQ(frame.width(), outline.indentation());
    const QPoint inside = outline.viewport()->mapToGlobal(frame.center());
    // 80 points to the right is still on the group's row but past its triangle, so only the
    // distance from the triangle differs between the two points.
    const QPoint outside = outline.viewport()->mapToGlobal(frame.center() + QPoint(80, 0));

    const auto image = [&](Qt::MouseButtons buttons, QPoint at) {
        return UmbraOutlineView::disclosureImageForItem(&outline, groupIndex, buttons, at);
    };
    // The transient image needs the left button and a position inside the frame together. The
    // three calls after it each break one of the two conditions and get the resting image.
    EXPECT_EQ(image(Qt::LeftButton, inside), UmbraOutlineView::transientImage());
    EXPECT_EQ(image(Qt::NoButton, inside), UmbraOutlineView::collapsedImage());
    EXPECT_EQ(image(Qt::LeftButton, outside), UmbraOutlineView::collapsedImage());
    EXPECT_EQ(image(Qt::RightButton, inside), UmbraOutlineView::collapsedImage());
    // Expanding changes the resting image from collapsed to expanded.
    outline.expand(groupIndex);
    EXPECT_EQ(image(Qt::LeftButton, outside), UmbraOutlineView::expandedImage());

    // The three images differ.
    EXPECT_NE(UmbraOutlineView::collapsedImage(), UmbraOutlineView::expandedImage());
    EXPECT_NE(UmbraOutlineView::collapsedImage(), UmbraOutlineView::transientImage());

    ZVPlatformButtonCell cell;
    // The default handler is given no buttons or position, so the real pointer is parked off the
    // triangle. The group is still expanded from above, which makes the expanded image the
    // expected one.
    QCursor::setPos(outside);
    UmbraOutlineView::defaultWitllDisplayOutlineCellHandlerWithOutlineView(&outline, cell, 0, groupIndex);
    EXPECT_EQ(cell.image(), UmbraOutlineView::expandedImage());
}

// Records the item of each triangle about to be drawn, then passes the call to the default handler
// so that the cell still gets its usual image.
struct CountingOutlineDelegate : UmbraOutlineViewDelegate {
    bool outlineViewWillDisplayOutlineCell(UmbraOutlineView* view, ZVPlatformButtonCell& cell, int column,
        const QModelIndex& item) override
    {
        items.append(item);
        UmbraOutlineView::defaultWitllDisplayOutlineCellHandlerWithOutlineView(view, cell, column, item);
        return true;
    }
    QList<QModelIndex> items;
};

TEST_F(OutlineFixture, DrawsTrianglesOnlyForItemsWithChildrenOverThePanelBackground)
{
    CountingOutlineDelegate delegate;
    outline.setOutlineDelegate(&delegate);
    // Grabbing paints the viewport at once, which fills the delegate's list before it is read.
    const QImage drawn = outline.viewport()->grab().toImage();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(delegate.items.isEmpty());
    // Leaf is in row 1, so it would show up here. Child is also in row 0 of its parent, but the
    // group is collapsed and Child isn't drawn.
    for (const QModelIndex& item : delegate.items)
        EXPECT_EQ(item.row(), 0) << "only the group has a triangle";

    const QRect frame = outline.frameOfOutlineCellForItem(groupIndex);
    const QImage triangle = UmbraOutlineView::collapsedImage();
    // The triangle is centred in its cell by whole-number division: a frame 20 wide and an image 9
    // wide would give an offset of 5.
    const QPoint origin(frame.x() + (frame.width() - triangle.width()) / 2, frame.y() + (frame.height() - triangle.height()) / 2);
    bool sawWhite = false;
    // One bright pixel within the triangle's area is enough, as its smoothed edges and the area
    // around it are darker.
    for (int y = 0; y < triangle.height(); ++y)
        for (int x = 0; x < triangle.width(); ++x)
            sawWhite |= qRed(drawn.pixel(origin + QPoint(x, y))) > 180;
    EXPECT_TRUE(sawWhite);

    // Stretched to the viewport's size, as the view draws it; at another scale the same
    // coordinates would meet a different part of the picture.
    const QImage background = UmbraPanel::contentBackgroundImage().scaled(outline.viewport()->size());
    EXPECT_EQ(drawn.pixel(190, 100), background.pixel(190, 100));
}

TEST(UmbraOutlineViewOutlineCellTest, FillsItsFrameRed)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    UmbraOutlineViewOutlineCell cell(QStringLiteral("ignored"));
    // The frame covers 2 to 7 both ways, so (3, 3) is filled and (0, 0) stays clear. The cell's
    // text leaves no mark on the pixel read.
    cell.drawWithFrame(painter, QRectF(2, 2, 5, 5), nullptr);
    // The painter is still in scope here, so it is ended by hand before the image is read.
    painter.end();
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(UmbraScrollViewTest, ScrollAmountsAreThoseOfADefaultScrollView)
{
    const UmbraScrollView::ScrollAmounts defaults = UmbraScrollView::defaultScrollAmounts();
    EXPECT_GT(defaults.verticalLineScroll, 0);
    EXPECT_GT(defaults.horizontalLineScroll, 0);

    UmbraScrollView view;
    EXPECT_EQ(view.scrollAmounts(), defaults);
    EXPECT_EQ(view.verticalScrollBar()->singleStep(), defaults.verticalLineScroll);
    view.verticalScrollBar()->setSingleStep(3); // as an interface file might
    // If set-up ran again, it would put the default line amount back over the 3.
    view._init();                               // set-up runs once
    EXPECT_EQ(view.verticalScrollBar()->singleStep(), 3);
    EXPECT_TRUE(view.isOpaque());
    EXPECT_FALSE(view.verticalScrollBar()->styleSheet().isEmpty());

    // Page steps keep the page amount in view.
    view.setScrollAmounts({10, 10, 10, 25});
    auto* content = new QWidget;
    // Larger than the view both ways, so there is something to scroll. The view owns the content
    // once it is set.
    content->resize(400, 1000);
    view.setWidget(content);
    view.resize(200, 150);
    view.show();
    // Page steps depend on the viewport's height, which is settled only after the layout has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->pageStep(), view.viewport()->height() - 25);

    UmbraTableView table;
    EXPECT_EQ(table.verticalScrollBar()->singleStep(), defaults.verticalLineScroll);
}

} // namespace

}  // namespace UmbraTableViewTest
