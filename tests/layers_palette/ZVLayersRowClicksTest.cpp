// Clicks on the parts of the palette's rows, with QTest on the real palette:
// the eye (and its Alt-click solo, kept per document), the thumbnails and the
// mask (the edit target, loading a selection, disabling the mask, handing a
// text layer to the text tool), the mask link with its undo step, the
// clipping bands between rows with their cursor, and clicks swallowed while
// layer management is disabled.

#include "LayersPaletteTestSupport.h"

#include "../support/TestEnvironment.h"
#include "RenderedTextLayer.h"

#include "controls/UmbraContentView.h"
#include "model/ZVTextToolInterface.h"
#include "tools/ZVCursorController.h"
#include "window/ZVViewInterfaceController.h"
#include "window/ZVViewInterfaceProtocol.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace ZVLayersRowClicksTest {

// Some of these tests need the palette or the document window active, which
// a test of another folder on the same display could take away.
const zvtest::PrivateDisplaySuite privateDisplay("ZVLayersRowClicksTest");

namespace {

using layerspalettetest::LayersCommandsWithTipsFixture;
using Cell = ZVLayerThumbnailCell;

// Takes the place of the installed text tool for as long as it lives and records the layers it is
// asked to edit. The constructor and destructor form a pair around install(), so two of these have
// to be destroyed in the reverse order of their creation, or the wrong tool ends up installed.
class RecordingTextTool : public ZVTextToolInterface {
public:
    // m_previous is initialised before the body runs, so installed() is read while the earlier
    // tool is still in place. Reading it after install(this) would make the object restore itself
    // in its destructor.
    RecordingTextTool() : m_previous(installed()) { install(this); }
    ~RecordingTextTool() override { install(m_previous); }
    void TT_Action_CommitCurrentEditingWithESC() override {}
    void TT_updateFontPanelsWithSelectedLayers() override {}
    // Only the order and identity of the layers are kept; no editing starts, so a test can compare
    // the recorded pointer with its own layer.
    void TT_activateTextToolAndStartEditLayer(const IMBitmapLayer::Pointer& layer) override { edited.push_back(layer); }
    std::vector<IMBitmapLayer::Pointer> edited;

private:
    // Not deleted here. It has to stay valid until the destructor hands it back to install().
    ZVTextToolInterface* m_previous;
};

// The helpers work in content coordinates, which do not depend on scrolling. at() turns a point
// into viewport coordinates just before an event is sent, so a point can be kept across a scroll
// but the result of at() can not.
class ZVLayersRowClicksTest : public LayersCommandsWithTipsFixture {
protected:
    QWidget* viewport() const { return outline().viewport(); }
    // Reads the rectangle the layer holds under the key at the time of the call. A box with its
    // top at 447 and a height of 30 gives a y of 447 + 15 = 462.
    static QPointF centreOf(const IMBaseLayer& layer, const QString& key)
    {
        const platform::Rect rect = layer.displayRectValueForKey(key);
        return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
    }
    // The row counts the rows as listed, children of expanded groups included, so the same number
    // can mean another layer once a group is expanded.
    QPointF eyeOf(int row) const { return outline().frameOfCellAtColumn(ZVLayersOutlineView::visibleColumn, row).center(); }
    // Rows are drawn again after the click, so that the next rectangle looked up or point clicked
    // belongs to the state this click left.
    void click(const QPointF& content, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, at(content));
        drawRows();
    }
    // Inside the band below the row, over the name.
    QPointF bandBelow(int row, double dy) const
    {
        const QRectF rect = outline().contentRectOfRow(row);
        // A negative dy stays inside the row and a positive one reaches into the next. With rows
        // of 44 points, row 0 ends at y = 44, so -2 gives 42, still in row 0, and 3 gives 47,
        // already in row 1.
        return {rect.x() + rect.width() - 40, rect.bottom() + dy};
    }
    // Collects each layer's own flag in the order of the argument. A layer inside a hidden group
    // can still report true, which the group solo test relies on.
    static std::vector<bool> visibility(const std::vector<IMBaseLayer::Pointer>& layers)
    {
        std::vector<bool> visible;
        for (const auto& layer : layers)
            visible.push_back(layer->isVisible());
        return visible;
    }
};

TEST_F(ZVLayersRowClicksTest, TheEyeShowsAndHidesWithoutChangingTheSelectionAndAReleaseOutsideDoesNothing)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    Document doc = showOnPalette({a, b, c});
    ASSERT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    // Without this starting state the later check that the document is edited would prove nothing
    // about the eye.
    ASSERT_FALSE(doc.document->isDocumentEdited());

    // Row 2 is not the selected row, so a click that fell through to row selection would show up
    // as {2} instead of {0}.
    click(eyeOf(2));
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    EXPECT_TRUE(doc.document->isDocumentEdited());
    click(eyeOf(2));
    EXPECT_TRUE(c->isVisible());

    // Pressed on the eye, the eye shows pressed while the pointer is over it.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, at(eyeOf(1)));
    EXPECT_EQ(outline().highlightedEyeRow(), 1);
    // With the button still down, 60 points to the right is off the eye but at the same height. -1
    // means that no eye shows pressed.
    QTest::mouseMove(viewport(), at(eyeOf(1) + QPointF(60, 0)));
    EXPECT_EQ(outline().highlightedEyeRow(), -1);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(eyeOf(1) + QPointF(60, 0)));
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    // A Control-click (Meta here) is a right click: the eye does not take
    // it; the row menu's click selects the row and shows the menu.
    click(eyeOf(2), Qt::MetaModifier);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{2});
    ASSERT_TRUE(QApplication::activePopupWidget());
    // An open popup takes mouse and keyboard input from the other widgets, so it must not outlive
    // the test.
    QApplication::activePopupWidget()->close();
}

TEST_F(ZVLayersRowClicksTest, HitRectanglesAreInContentCoordinatesSoScrollingDoesNotMoveThem)
{
    std::vector<IMBaseLayer::Pointer> layers;
    // QScrollBar limits setValue() to its range, so the list must be much taller than the palette:
    // 30 rows of 44 points make 1320.
    for (int i = 0; i < 30; ++i)
        layers.push_back(bitmap(QString("layer %1").arg(i)));
    Document doc = showOnPalette(layers);
    outline().verticalScrollBar()->setValue(300);
    drawRows();
    const platform::Rect before = layers[10]->displayRectValueForKey(Cell::thumbnailFrameKey);
    // Ten rows lie above, 10 × 44 = 440, and the box leaves (44 - 30) / 2 = 7 points over it, so
    // its top is at 447.
    EXPECT_EQ(before.origin.y, 10 * 44 + 7) << "rows of 44 points, a 30-point box centred";
    outline().verticalScrollBar()->setValue(250);
    drawRows();
    // A rectangle kept in viewport coordinates would have changed with the scroll from 300 to 250.
    EXPECT_EQ(layers[10]->displayRectValueForKey(Cell::thumbnailFrameKey), before);
    click(centreOf(*layers[10], Cell::thumbnailFrameKey), Qt::ControlModifier);
    // An ASSERT leaves the test at once, which keeps the next line from indexing an empty list.
    ASSERT_EQ(doc.selection->selectedBitmaps.size(), 1u);
    EXPECT_EQ(doc.selection->selectedBitmaps[0].rect, layers[10]->layerRect());
    click(eyeOf(10));
    EXPECT_FALSE(layers[10]->isVisible());
}

TEST_F(ZVLayersRowClicksTest, AltClickOnAnEyeShowsThatLayerAloneUntilTheNextAltClickOnAVisibleEye)
{
    auto a = bitmap("a"), b = bitmap("b"), c = bitmap("c");
    Document doc = showOnPalette({a, b, c});
    click(eyeOf(1), Qt::AltModifier);
    // The parentheses keep the preprocessor from splitting the braced list into several macro
    // arguments at its commas.
    EXPECT_EQ(visibility({a, b, c}), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(doc.document->isDocumentEdited());
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    // Any visible layer's eye restores.
    click(eyeOf(1), Qt::AltModifier);
    EXPECT_EQ(visibility({a, b, c}), (std::vector<bool>{true, true, true}));

    // A hidden layer starts a new solo with itself shown; what it hid comes back.
    a->setVisible(false);
    click(eyeOf(2), Qt::AltModifier);
    EXPECT_EQ(visibility({a, b, c}), (std::vector<bool>{false, false, true}));
    // a is hidden at this point, so its eye does not restore. The first solo left {false, false,
    // true}; with a shown, {true, false, true} is what the second solo saves.
    click(eyeOf(0), Qt::AltModifier);
    EXPECT_EQ(visibility({a, b, c}), (std::vector<bool>{true, false, false}));
    // a is visible now, so this click restores. b stays hidden, because its earlier visible state
    // was known only to the first solo, which has been replaced.
    click(eyeOf(0), Qt::AltModifier);
    EXPECT_EQ(visibility({a, b, c}), (std::vector<bool>{true, false, true}))
        << "the second solo replaced the first and saved the layers as the first left them";
}

TEST_F(ZVLayersRowClicksTest, ASoloOfALayerInAGroupHidesItsGroupAndEachDocumentKeepsItsOwn)
{
    auto inner = bitmap("inner"), beside = bitmap("beside"), other = bitmap("other");
    auto folder = group("folder", {inner, beside});
    Document first = showOnPalette({folder, other});
    // Expanding makes the rows folder, inner, beside, other. With the group collapsed, row 1 would
    // be other and the test would solo the wrong layer.
    outline().expandItem(*folder);
    drawRows();
    click(eyeOf(1), Qt::AltModifier);
    // The folder's own flag goes off while inner's stays on: hiding the group does not touch the
    // flags of the layers in it, and the solo sets each one separately.
    EXPECT_EQ(visibility({folder, inner, beside, other}), (std::vector<bool>{false, true, false, false}));

    // A solo in a second document is its own.
    auto x = bitmap("x"), y = bitmap("y");
    Document second = makeLayeredDocument({x, y});
    show(second);
    drawRows();
    click(eyeOf(0), Qt::AltModifier);
    EXPECT_EQ(visibility({x, y}), (std::vector<bool>{true, false}));

    show(first);
    drawRows();
    // Row 1 has to be inner again, so this also depends on the folder still being expanded after
    // the switch between documents. On a collapsed folder the click would hit other, which is
    // hidden, and start a new solo instead of restoring.
    click(eyeOf(1), Qt::AltModifier);
    EXPECT_EQ(visibility({folder, inner, beside, other}), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(visibility({x, y}), (std::vector<bool>{true, false})) << "the other document's solo is untouched";
    show(second);
    drawRows();
    click(eyeOf(0), Qt::AltModifier);
    EXPECT_EQ(visibility({x, y}), (std::vector<bool>{true, true}));
}

TEST_F(ZVLayersRowClicksTest, CtrlClickOnAThumbnailLoadsTheLayersAlphaAndCtrlShiftClickDoesNothing)
{
    auto top = bitmap("top"), below = bitmap("below");
    // One opaque pixel at (1, 2) of the 4 × 4 layer.
    auto* bytes = static_cast<std::uint8_t*>(top->layerPixelsHolder()->_imageBuffer()->bytes());
    // Two rows down, one pixel of four bytes across, then the fourth byte, which is alpha. The row
    // length is read from the buffer because rows may be padded; at 16 bytes per row the index
    // would be 32 + 4 + 3 = 39.
    bytes[2 * top->layerPixelsHolder()->_imageBuffer()->rowBytes() + 1 * 4 + 3] = 255;
    Document doc = showOnPalette({top, below});
    // Runs before the plain Ctrl-click, while the selection and the tips are still empty, so
    // anything this click did would be seen.
    click(centreOf(*top, Cell::thumbnailFrameKey), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(doc.selection->selectedBitmaps.empty());
    EXPECT_TRUE(tips.empty());

    click(centreOf(*top, Cell::thumbnailFrameKey), Qt::ControlModifier);
    ASSERT_EQ(doc.selection->selectedBitmaps.size(), 1u);
    // The selection holds one byte per pixel, without padding: 4 × 4 = 16 bytes, and pixel (1, 2)
    // is at 2 * 4 + 1 = 9.
    std::vector<std::uint8_t> expected(16, 0);
    expected[2 * 4 + 1] = 255;
    EXPECT_EQ(doc.selection->selectedBitmaps[0].bytes, expected);
    EXPECT_EQ(doc.selection->selectedBitmaps[0].rect, top->layerRect());
    EXPECT_EQ(tips, std::vector<QString>{"Load Selection"});
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0}) << "the click took no row";
}

TEST_F(ZVLayersRowClicksTest, CtrlClickOnAMaskOrAGroupLoadsTheirSelection)
{
    auto masked = bitmap("masked");
    addMask(masked);
    auto inside = bitmap("inside");
    auto* bytes = static_cast<std::uint8_t*>(inside->layerPixelsHolder()->_imageBuffer()->bytes());
    // Pixel (2, 3): three rows down, two pixels across, then the alpha byte.
    bytes[3 * inside->layerPixelsHolder()->_imageBuffer()->rowBytes() + 2 * 4 + 3] = 255;
    auto folder = group("folder", {inside});
    Document doc = showOnPalette({masked, folder});

    // An empty mask that shows its layer everywhere selects the whole canvas.
    click(centreOf(*masked, Cell::maskFrameKey), Qt::ControlModifier);
    ASSERT_EQ(doc.selection->selectedBitmaps.size(), 1u);
    // The rectangle is the 40 × 30 canvas and not the small layer's own, so the selection has 1200
    // bytes, all 255.
    EXPECT_EQ(doc.selection->selectedBitmaps[0].rect, (platform::Rect{0, 0, 40, 30}));
    EXPECT_EQ(doc.selection->selectedBitmaps[0].bytes, std::vector<std::uint8_t>(40 * 30, 255));

    // A group's merged pixels: the one opaque pixel of its layer.
    click(centreOf(*folder, Cell::thumbnailFrameKey), Qt::ControlModifier);
    // The second load adds to the recorded list and does not replace the first, so the group's
    // selection is at index 1.
    ASSERT_EQ(doc.selection->selectedBitmaps.size(), 2u);
    const auto& merged = doc.selection->selectedBitmaps[1];
    // Counting opaque bytes keeps the check independent of where the merged pixels place the
    // layer.
    const auto opaque = std::count(merged.bytes.begin(), merged.bytes.end(), std::uint8_t(255));
    EXPECT_EQ(opaque, 1);
    EXPECT_EQ(tips, (std::vector<QString>{"Load Selection", "Load Selection"}));
}

TEST_F(ZVLayersRowClicksTest, ADoubleClickOnAnUnrasterizedTextLayersThumbnailHandsItToTheTextTool)
{
    // Being a local, it puts the earlier tool back even when an ASSERT leaves the test early.
    RecordingTextTool textTool;
    auto text = RenderedTextLayer::initWithSize({4, 4}, "words");
    auto plain = bitmap("plain");
    showOnPalette({text, plain});
    // The ordinary bitmap goes first as the counter-example: the same double-click must hand over
    // nothing when the layer is not text.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(centreOf(*plain, Cell::thumbnailFrameKey)));
    EXPECT_TRUE(textTool.edited.empty());
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(centreOf(*text, Cell::thumbnailFrameKey)));
    ASSERT_EQ(textTool.edited.size(), 1u);
    EXPECT_EQ(textTool.edited[0], text);
    EXPECT_EQ(outline().editedRow(), -1) << "no name editing";
}

TEST_F(ZVLayersRowClicksTest, ReleasingOverTheMaskPaintsTheMaskAndShiftClickDisablesIt)
{
    auto top = bitmap("top"), masked = bitmap("masked");
    auto mask = addMask(masked);
    Document doc = showOnPalette({top, masked});
    // Only a release where the press was ends a click.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, at(centreOf(*masked, Cell::maskFrameKey)));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(centreOf(*masked, Cell::maskFrameKey) + QPointF(3, 0)));
    EXPECT_FALSE(masked->isEditingMask());
    click(centreOf(*masked, Cell::maskFrameKey));
    EXPECT_TRUE(masked->isEditingMask());
    // A plain click on the mask also selects its row, unlike the Ctrl-click that loads a
    // selection.
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{1});
    // With both rows selected, the next click has to switch the edit target back to the layer and
    // also reduce the selection to the clicked row.
    palette->setSelectedIndexes({0, 1});
    click(centreOf(*masked, Cell::thumbnailFrameKey));
    EXPECT_FALSE(masked->isEditingMask());
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{1});

    ASSERT_TRUE(mask->isVisible());
    // Switching the edit target between layer and mask has not marked the document as edited;
    // disabling the mask below does.
    ASSERT_FALSE(doc.document->isDocumentEdited());
    click(centreOf(*masked, Cell::maskFrameKey), Qt::ShiftModifier);
    EXPECT_FALSE(mask->isVisible());
    EXPECT_FALSE(masked->isEditingMask()) << "a Shift release keeps the edit target";
    EXPECT_TRUE(doc.document->isDocumentEdited());
    click(centreOf(*masked, Cell::maskFrameKey), Qt::ShiftModifier);
    EXPECT_TRUE(mask->isVisible());
    // A layer without a mask ignores the old rectangle.
    masked->setLayerMask(nullptr);
    // No rows are drawn after the mask is removed, so the click lands where the mask was last
    // shown and the handler has to cope with a null mask.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, at(centreOf(*masked, Cell::maskFrameKey)));
    EXPECT_FALSE(masked->isEditingMask());
}

TEST_F(ZVLayersRowClicksTest, TheMaskLinkFlipsWithOneUndoStepNamedAfterTheFirstFlip)
{
    auto masked = bitmap("masked"), below = bitmap("below");
    addMask(masked, true);
    showOnPalette({masked, below});
    const QPointF link = centreOf(*masked, Cell::isMaskLinkedFrameKey);
    // Pressed, the link shows pressed; released away, nothing changes.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, at(link));
    drawRows();
    // The release is 30 points below the link, so press and release do not form a click on it.
    QTest::mouseMove(viewport(), at(link + QPointF(0, 30)));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(link + QPointF(0, 30)));
    EXPECT_TRUE(masked->isLinkedWithMask());
    EXPECT_FALSE(undo->canUndo());

    click(link);
    // Ends the turn before the undo names are read, as dragged and clicked changes are only
    // checked once their step is complete.
    endTurn();
    EXPECT_FALSE(masked->isLinkedWithMask());
    EXPECT_EQ(undo->undoActionName(), "Unlink Mask");
    undo->undo();
    EXPECT_TRUE(masked->isLinkedWithMask());
    // Undo links the mask again, yet the step keeps the name from the first flip. Naming it after
    // the current flip would turn it into a link action here and swap the name on each undo and
    // redo.
    EXPECT_EQ(undo->redoActionName(), "Unlink Mask");
    undo->redo();
    EXPECT_FALSE(masked->isLinkedWithMask());
    EXPECT_EQ(undo->undoActionName(), "Unlink Mask");
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
}

TEST_F(ZVLayersRowClicksTest, AltClickInABandClipsTheRowsLayerToTheOneBelowWhereThatIsPossible)
{
    // The layers are arranged to give each case a row: a above a plain layer, b above a group, one
    // layer above its sibling inside the group, and one at the group's bottom.
    auto a = bitmap("a"), b = bitmap("b"), inGroup = bitmap("in group"), groupBottom = bitmap("group bottom");
    auto folder = group("folder", {inGroup, groupBottom});
    auto bottom = bitmap("bottom");
    Document doc = showOnPalette({a, b, folder, bottom});
    outline().expandItem(*folder);
    drawRows();
    // Rows: a, b, folder, in group, group bottom, bottom.
    ASSERT_EQ(outline().numberOfRows(), 6);

    // Without Alt nothing; with Alt, inside the row and just below it alike.
    click(bandBelow(0, -2));
    EXPECT_FALSE(a->isClippingMaskLayer());
    click(bandBelow(0, -2), Qt::AltModifier);
    EXPECT_TRUE(a->isClippingMaskLayer());
    EXPECT_TRUE(doc.document->isDocumentEdited());
    // The point is in row 1, but the band belongs to the row above it, so a is toggled back and b
    // is left alone.
    click(bandBelow(0, 3), Qt::AltModifier);
    EXPECT_FALSE(a->isClippingMaskLayer());
    // Clipping marks the document as edited but records no undo step, unlike the mask link.
    EXPECT_FALSE(undo->canUndo());

    // Above a group, at a group's bottom: nothing.
    click(bandBelow(1, -2), Qt::AltModifier);
    EXPECT_FALSE(b->isClippingMaskLayer());
    // Row 5 follows directly on screen but lies outside the group, so being the next row is not
    // enough to clip to it.
    click(bandBelow(4, -2), Qt::AltModifier);
    EXPECT_FALSE(groupBottom->isClippingMaskLayer());
    // The possible case inside a group: the row below is a sibling in the same folder.
    click(bandBelow(3, -2), Qt::AltModifier);
    EXPECT_TRUE(inGroup->isClippingMaskLayer());
}

TEST_F(ZVLayersRowClicksTest, TheClippingCursorShowsOnlyOverABandWhereAClipIsPossible)
{
    auto a = bitmap("a"), b = bitmap("b");
    auto folder = group("folder", {bitmap("inside")});
    showOnPalette({a, b, folder});
    palette->window()->makeKeyWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(palette->window()));
    auto& cursors = ZVCursorController::sharedInstance();
    // The event is built by hand because QTest::mouseMove() takes no modifiers. sendEvent()
    // delivers it before returning, so the checks can follow at once.
    const auto moveTo = [&](const QPointF& point, Qt::KeyboardModifiers modifiers) {
        QMouseEvent move(QEvent::MouseMove, at(point), viewport()->mapToGlobal(at(point)), Qt::NoButton,
                         Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport(), &move);
    };
    const auto altKey = [&](bool down) {
        QKeyEvent key(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Alt,
                      down ? Qt::AltModifier : Qt::NoModifier);
        // The key goes to the window's content view and not to the list, so the cursor has to
        // react to Alt without the pointer moving.
        QApplication::sendEvent(palette->window()->contentView(), &key);
    };

    moveTo(bandBelow(0, 0), {});
    // Two separate conditions: canShowClippingCursor() answers for the pointer's place alone,
    // while cursorToShow() also needs Alt held and a layer below that can be clipped to.
    EXPECT_TRUE(outline().canShowClippingCursor());
    EXPECT_FALSE(cursors.cursorToShow());
    altKey(true);
    ASSERT_TRUE(cursors.cursorToShow());
    EXPECT_EQ(cursors.cursorToShow()->hotSpot(), QPoint(3, 11));
    altKey(false);
    EXPECT_FALSE(cursors.cursorToShow());
    moveTo(outline().contentRectOfRow(0).center(), Qt::AltModifier);
    EXPECT_FALSE(outline().canShowClippingCursor());
    moveTo(bandBelow(0, 0), Qt::AltModifier);
    EXPECT_TRUE(cursors.cursorToShow()) << "entering with Alt held";
    moveTo(outline().contentRectOfRow(0).center(), Qt::AltModifier);
    EXPECT_FALSE(cursors.cursorToShow());
    // b sits directly above a group.
    moveTo(bandBelow(1, 0), Qt::AltModifier);
    // The pointer is in a band, so the first answer is true, but b has a group below it and no
    // cursor appears even with Alt held.
    EXPECT_TRUE(outline().canShowClippingCursor());
    EXPECT_FALSE(cursors.cursorToShow());
}

TEST_F(ZVLayersRowClicksTest, APaletteWithOneLayerHasNoBand)
{
    auto only = bitmap("only");
    showOnPalette({only});
    palette->window()->makeKeyWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(palette->window()));
    QMouseEvent move(QEvent::MouseMove, at(bandBelow(0, -2)), viewport()->mapToGlobal(at(bandBelow(0, -2))),
                     Qt::NoButton, Qt::NoButton, Qt::AltModifier);
    QApplication::sendEvent(viewport(), &move);
    // With no row below there is nothing to clip to, so the place itself is refused, unlike above
    // a group, where only the cursor is withheld.
    EXPECT_FALSE(outline().canShowClippingCursor());
}

class DisablingLayersManagement : public ZVViewInterfaceProtocol {
public:
    bool shouldDisableLayersManagement() override { return true; }
};

TEST_F(ZVLayersRowClicksTest, WhileLayerManagementIsDisabledEveryClickIsSwallowed)
{
    auto a = bitmap("a"), masked = bitmap("masked");
    auto mask = addMask(masked);
    Document doc = showOnPalette({a, masked});
    doc.controller->viewInterfaceController()->addDelegate(std::make_shared<DisablingLayersManagement>(), 100,
                                                           "disabling");
    // Each gesture from here on has an effect when management is enabled, and each would leave its
    // own trace: a hidden layer, a loaded selection, a changed edit target, a disabled mask, a
    // broken link, a clipped layer or an open name editor.
    click(eyeOf(1));
    click(eyeOf(0), Qt::AltModifier);
    click(centreOf(*masked, Cell::thumbnailFrameKey), Qt::ControlModifier);
    click(centreOf(*masked, Cell::maskFrameKey));
    click(centreOf(*masked, Cell::maskFrameKey), Qt::ShiftModifier);
    click(centreOf(*masked, Cell::isMaskLinkedFrameKey));
    click(bandBelow(0, -2), Qt::AltModifier);
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(centreOf(*masked, Cell::titleRectKey)));
    EXPECT_EQ(visibility({a, masked}), (std::vector<bool>{true, true}));
    EXPECT_TRUE(doc.selection->selectedBitmaps.empty());
    EXPECT_FALSE(masked->isEditingMask());
    EXPECT_TRUE(mask->isVisible());
    EXPECT_TRUE(masked->isLinkedWithMask());
    EXPECT_FALSE(a->isClippingMaskLayer());
    EXPECT_EQ(outline().editedRow(), -1);
    // Row 1 was clicked several times, so {0} shows that not even row selection gets through.
    EXPECT_EQ(palette->selectionIndexes(), QList<qint64>{0});
    // Catches a gesture that changed something and was then reversed by a later one, which the
    // checks of the final state would miss.
    EXPECT_FALSE(doc.document->isDocumentEdited());
}

} // namespace

}  // namespace ZVLayersRowClicksTest
