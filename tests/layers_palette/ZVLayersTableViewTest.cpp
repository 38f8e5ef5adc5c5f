// The layers-style table driven by a test data source: eyes, the Alt-click
// solo, drop targeting, mask drops, Control-clicks and the reload's
// boundary rectangles.

#include "LayersPaletteTestSupport.h"

#include "layers_palette/ZVLayersTableView.h"
#include "platform/PropertyList.h"

#include <QDragMoveEvent>
#include <QMimeData>

#include <gtest/gtest.h>

namespace ZVLayersTableViewTest {

namespace {

using layerspalettetest::LayersCommandsFixture;

// Visibility is read from and written to the layers themselves, while accepted drops and clipping
// checks are only recorded. A test can thus compare what the table asked for without a real
// palette behind the table.
class TestTableSource : public ZVLayersTableDataSource {
public:
    IMLayerList layers() override { return rows; }
    QVariant tableViewObjectValue(const QString& column, int row) override
    {
        return column == ZVLayersTableView::visibleColumn ? QVariant(rows[std::size_t(row)]->isVisible() ? 1 : 0)
                                                          : QVariant();
    }
    void tableViewSetObjectValue(const QVariant& value, const QString& column, int row) override
    {
        if (column == ZVLayersTableView::visibleColumn)
            rows[std::size_t(row)]->setVisible(value.toInt() != 0);
        ++sets;
    }
    QList<qint64> draggedRowIndexes() override { return dragged; }
    // Accepts each drop but moves no row, so `rows` keeps its order and the recorded pair still
    // refers to the rows the test set up.
    bool tableViewAcceptDrop(const ZVLayersDragInfo&, int row, int dropOperation) override
    {
        drops.emplace_back(row, dropOperation);
        return true;
    }
    void _checkIfLastLayerIsNotClippingLayer() override { ++clippingChecks; }
    // Drawn as the palette draws its rows.
    void tableViewWillDisplayCell(ZVLayerThumbnailCell& cell, const QString&, int row) override
    {
        // sharedInstance() is asked for only when a controller already exists, so drawing a row
        // does not bring one into being.
        if (ZVLayersController::exists())
            cell.setObjectValue(ZVLayersController::sharedInstance().rowDictionaryForLayer(rows[std::size_t(row)]));
    }

    // The position in this list is the table's row number and is used without a range check. A
    // test that assigns a new list calls reloadData() afterwards so that the table's rows agree
    // with it.
    IMLayerList rows;
    // What the table is told about the rows being dragged. It is set by hand, since the tests send
    // drag events without starting a drag from a row.
    QList<qint64> dragged;
    // The target row and the side of it: 1 for above the row, -1 for below. A drop on the lower
    // half of row 2 is recorded as {2, -1}.
    std::vector<std::pair<int, int>> drops;
    int sets = 0;
    int clippingChecks = 0;
};

class ZVLayersTableViewTest : public LayersCommandsFixture {
protected:
    // The rows go into the source before the table is built on it. A failed ASSERT here leaves
    // only this helper, so the calling test would still go on.
    void makeTable(const IMLayerList& rows)
    {
        source.rows = rows;
        table = std::make_unique<ZVLayersTableView>(&source);
        table->resize(300, 400);
        table->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table.get()));
        table->reloadData();
    }
    QPoint eyeOf(int row) const { return table->frameOfCellAtColumn(ZVLayersTableView::visibleColumn, row).center(); }
    // A third of the way across the row lies beside the eye column, so a press here selects
    // instead of changing visibility. The fraction runs from the top: 0.25 is in the upper half,
    // 0.75 in the lower.
    QPoint inRow(int row, double fraction) const
    {
        const QRect rect = table->rectOfRow(row);
        return {rect.width() / 3, rect.top() + int(rect.height() * fraction)};
    }
    std::vector<bool> visibility() const
    {
        std::vector<bool> shown;
        for (const auto& layer : source.rows)
            shown.push_back(layer->isVisible());
        return shown;
    }
    // An enter event goes ahead of the move because Qt settles on the receiving widget at the
    // enter. A move that is not accepted is reported as IgnoreAction, whatever action the event
    // still carries.
    Qt::DropAction dragOver(const QMimeData& data, QPoint point, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
    {
        QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(table->viewport(), &enter);
        QDragMoveEvent event(point, offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(table->viewport(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    // Hovers at the same point first, since the table works out its target row during the drag.
    // The result is whether the drop event itself was accepted.
    bool drop(const QMimeData& data, QPoint point)
    {
        dragOver(data, point);
        QDropEvent event(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(table->viewport(), &event);
        endTurn();
        return event.isAccepted();
    }
    // The data carries the layers' unique IDs as a binary property list, not the layers, so the
    // receiver has to find each layer by its ID.
    static std::unique_ptr<QMimeData> typed(const QString& type, const IMLayerList& layers)
    {
        QStringList ids;
        for (const auto& layer : layers)
            ids.append(layer->uniqueID());
        auto data = std::make_unique<QMimeData>();
        data->setData(type, platform::PropertyList::toData(QVariant(ids), platform::PropertyListFormat::Binary));
        return data;
    }

    // Declared before the table, which holds a pointer to it: members are destroyed in reverse
    // order, so the table goes first.
    TestTableSource source;
    std::unique_ptr<ZVLayersTableView> table;
};

TEST_F(ZVLayersTableViewTest, EyesChangeVisibilityThroughTheDataSourceNeverTheSelection)
{
    makeTable({bitmap("a"), bitmap("b"), bitmap("c"), bitmap("d")});
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, eyeOf(1));
    EXPECT_EQ(visibility(), (std::vector<bool>{true, false, true, true}));
    // Pressing an eye and dragging along the others gives each the pressed eye's value.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, eyeOf(2));
    // Row 2 was shown, so the press hid it and "hidden" is the value carried along. Row 3 takes it
    // as the pointer arrives.
    QTest::mouseMove(table->viewport(), eyeOf(3));
    // Row 1 is hidden already. A drag that toggled each eye would show it again; passing on the
    // pressed eye's value leaves it hidden.
    QTest::mouseMove(table->viewport(), eyeOf(1));
    // The pointer leaves the eye column with the button still down, so row 0 keeps its visibility
    // although the drag ends on it.
    QTest::mouseMove(table->viewport(), inRow(0, 0.5));
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, inRow(0, 0.5));
    EXPECT_EQ(visibility(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, inRow(2, 0.5));
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1) << "a click beside the eye selects";
}

TEST_F(ZVLayersTableViewTest, AltClickSolosAndRestoresByIdentity)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    // One layer starts hidden, so restoring has to bring back a mixed state and cannot simply show
    // everything.
    c->setVisible(false);
    makeTable({a, b, c});
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::AltModifier, eyeOf(1));
    EXPECT_EQ(visibility(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(table->isPreviewUndoAvailable());
    // The rows change order; the second Alt-click on b's eye still restores each layer.
    source.rows = {c, b, a};
    // Row 0 is now c and row 2 is a. Restoring the saved values {shown, shown, hidden} by row
    // number would show c and hide a, the reverse of what is expected below.
    table->reloadData();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::AltModifier, eyeOf(1));
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(table->isPreviewUndoAvailable());

    // Another eye after a solo starts a new solo.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::AltModifier, eyeOf(0));
    // The solo on row 0 is still restorable here, but this eye belongs to another layer, so c
    // alone ends up shown and the earlier state is not brought back.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::AltModifier, eyeOf(2));
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, true}));
    // A plain click ends what could be restored.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, eyeOf(1));
    EXPECT_FALSE(table->isPreviewUndoAvailable());
}

TEST_F(ZVLayersTableViewTest, DropTargetingOfRowsAndFiles)
{
    makeTable({bitmap("a"), bitmap("b"), bitmap("c")});
    source.dragged = {1};
    const auto rows = typed(ZVLayersController::layerPboardType, {source.rows[1]});
    // A row of -1 stands for no drop target, and the ordering is then left unchecked.
    struct Case {
        const char* name;
        QPoint point;
        Qt::DropActions offered;
        Qt::DropAction answer;
        int row;
        int ordering;
    };
    // Row 1 is the one dragged, so the gap above it (lower half of row 0) and the gap below it
    // (upper half of row 2) would leave the order as it is, and a move there is refused. A copy at
    // the first of these points is accepted, with row 0 and -1 as its target.
    const std::vector<Case> cases = {
        {"lower half of the row above: no move", inRow(0, 0.75), Qt::CopyAction | Qt::MoveAction, Qt::IgnoreAction, -1, 0},
        {"upper half of the row below: no move", inRow(2, 0.25), Qt::CopyAction | Qt::MoveAction, Qt::IgnoreAction, -1, 0},
        {"its own row", inRow(1, 0.25), Qt::CopyAction | Qt::MoveAction, Qt::IgnoreAction, -1, 0},
        {"above the first row", inRow(0, 0.25), Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, 0, 1},
        {"below the last row", inRow(2, 0.75), Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, 2, -1},
        {"below every row", {50, 390}, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, 2, -1},
        {"a copy-only source may drop beside itself", inRow(0, 0.75), Qt::CopyAction, Qt::CopyAction, 0, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(dragOver(*rows, test.point, test.offered), test.answer);
        EXPECT_EQ(table->dragRow(), test.row);
        if (test.row >= 0) {
            EXPECT_EQ(table->dragOrdering(), test.ordering);
        }
    }
    // The picture is for looking at; no expectation depends on it. It is taken while the last
    // hover's target is still set.
    table->grab().save(QDir::tempPath() + QStringLiteral("/zv-layers-table-drop.png"));
    EXPECT_TRUE(drop(*rows, inRow(2, 0.75)));
    EXPECT_EQ(source.drops, (std::vector<std::pair<int, int>>{{2, -1}}));
    EXPECT_EQ(table->dragRow(), -1);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.png")});
    // Both copy and move are offered here, and the table answers with copy for files.
    EXPECT_EQ(dragOver(files, inRow(0, 0.25)), Qt::CopyAction);
    QMimeData other;
    other.setText("text");
    EXPECT_EQ(dragOver(other, inRow(0, 0.25)), Qt::IgnoreAction);
    EXPECT_EQ(table->dragRow(), -1);
}

TEST_F(ZVLayersTableViewTest, AMaskDropGoesThroughThePaletteAndNeverOntoItsOwnRow)
{
    auto source1 = bitmap("source"), target = bitmap("target"), plain = bitmap("plain");
    const auto mask = addMask(source1);
    showOnPalette({source1, target, plain});
    const platform::Rect frame = source1->displayRectValueForKey(ZVLayerThumbnailCell::maskFrameKey);
    const QPointF centre(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
    // The button stays down until the end of the test, so the palette goes on treating the mask of
    // row 0 as the one pressed during both drops.
    QTest::mousePress(outline().viewport(), Qt::LeftButton, {}, at(centre));
    ASSERT_EQ(palette->lastMouseDownWasOnMaskIndex(), 0);
    // The test source moves no masks, so the changes checked below are made by the palette's
    // controller, reached from this second table.
    makeTable(palette->layers());
    const auto data = typed(ZVLayersController::maskPboardType, {source1});
    EXPECT_EQ(dragOver(*data, inRow(0, 0.5)), Qt::IgnoreAction);
    EXPECT_EQ(table->dragMaskRow(), -1);
    EXPECT_EQ(dragOver(*data, inRow(1, 0.5)), Qt::MoveAction);
    EXPECT_EQ(table->dragMaskRow(), 1);
    EXPECT_TRUE(drop(*data, inRow(1, 0.5)));
    EXPECT_FALSE(source1->hasLayerMask());
    ASSERT_TRUE(target->hasLayerMask());
    // The target gets a mask object of its own, not the source's. Undo then returns the very same
    // object to the source, which the pointer comparison after it shows.
    EXPECT_NE(target->layerMask(), mask);
    EXPECT_TRUE(target->layerMask()->isVisible());
    EXPECT_EQ(undo->undoActionName(), "Move Layer Mask");
    undo->undo();
    EXPECT_EQ(source1->layerMask(), mask);
    EXPECT_FALSE(target->hasLayerMask());

    // Rows that name no layer of the palette's list take nothing.
    auto foreign = bitmap("foreign too");
    source.rows = {bitmap("foreign"), foreign};
    // The undo has given source1 its mask back, so there is something to move. The drop is refused
    // because these rows are absent from the palette's own list.
    table->reloadData();
    EXPECT_FALSE(drop(*data, inRow(1, 0.5)));
    EXPECT_FALSE(foreign->hasLayerMask());
    EXPECT_EQ(source1->layerMask(), mask);
    QTest::mouseRelease(outline().viewport(), Qt::LeftButton, {}, at(centre));
}

TEST_F(ZVLayersTableViewTest, AControlClickIsARightClickAndReloadsRebuildTheBoundaries)
{
    makeTable({bitmap("a"), bitmap("b"), bitmap("c")});
    struct MenuCounter : QObject {
        int menus = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 for a context menu event and 0 for others. Returning false
            // afterwards lets the table handle the event as usual.
            menus += event->type() == QEvent::ContextMenu;
            return false;
        }
    } counter;
    table->viewport()->installEventFilter(&counter);
    // On macOS Qt reports the Control key as MetaModifier. The click is put on an eye because a
    // plain click there would hide row 0, which the visibility check would notice.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::MetaModifier, eyeOf(0));
    EXPECT_EQ(counter.menus, 1);
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, true})) << "nothing else happens";

    const int checks = source.clippingChecks;
    table->reloadData();
    EXPECT_EQ(source.clippingChecks, checks + 1);
    // Three rows have two boundaries between them; the outer edges of the list get no rectangle.
    ASSERT_EQ(table->trackingRects().size(), 2u);
    const QRect row0 = table->rectOfRow(0);
    // The strip starts 4 pixels above the lower edge of the row and is 7 high, so it reaches into
    // the next row. For a row at 0 that is 44 high it would cover 40 to 46.
    EXPECT_EQ(table->trackingRects()[0], QRect(0, row0.y() + row0.height() - 4, row0.width(), 7));
    EXPECT_FALSE(table->clippingCursorON());
}

TEST_F(ZVLayersTableViewTest, TheDragImageStacksTheRowsUnderThePointer)
{
    makeTable({bitmap("a"), bitmap("b"), bitmap("c")});
    const QRect row1 = table->rectOfRow(1);
    // The image is as wide as the layer cell, not the whole row, so the eye column is left out of
    // it.
    const double w = table->frameOfCellAtColumn(ZVLayersTableView::cellColumn, 1).width();
    const QPoint point(30, row1.top() + 10);
    QPointF offset;
    const QImage image = table->dragImageForRows({0, 1}, point, &offset);
    EXPECT_EQ(image.size(), QSize(int(std::ceil(w)), row1.height() * 2));
    // The second row of the image is the one under the pointer.
    EXPECT_DOUBLE_EQ(offset.x(), w / 2 - 30 + 1);
    // The pointer is 10 pixels into the second row, and half of a two-row image is exactly one
    // row, so the row height cancels out and the result is 11.
    EXPECT_DOUBLE_EQ(offset.y(), 10 + row1.height() - image.height() / 2.0 + 1);
    // Looks for the most opaque pixel anywhere, since that comes from solidly drawn parts: full
    // opacity of 255 at 60 % is 153.
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    EXPECT_NEAR(strongest, 153, 3) << "the names drawn, at 60 %";
}

} // namespace

}  // namespace ZVLayersTableViewTest
