// The slice tool's keys with real key events on the canvas, its canvas menu,
// and what the tool shows of the slices and their preview as tools change,
// the rulers values toggle and the document exports for the web.

#include "SliceToolTestSupport.h"

#include "tools/ZVToolsMatrix.h"

#include <QMenu>

namespace ZVSliceToolKeysAndMenuTest {

namespace {

using namespace slicestooltest;

// Fixture for driving the slice tool on a canvas with three known slices. addThree fills the
// members, and menuAt builds the tool's menu for a point, which item and enabledTitles then read
// by title. After addThree, c lies on top and is the only slice selected, and the tests widen or
// replace that selection from there.
class SliceToolKeysAndMenuTest : public SliceToolFixture {
protected:
    // Three slices, bottom to top, the last one selected alone.
    void addThree()
    {
        // The false keeps the additions out of the undo history, which is why canUndo can be false
        // once a test has undone its own single step.
        a = slices->addSliceWithRect({10, 10, 30, 30}, {}, false);
        b = slices->addSliceWithRect({100, 10, 30, 30}, {}, false);
        c = slices->addSliceWithRect({10, 100, 30, 30}, {}, false);
    }
    // The canvas menu with the pointer over an image point.
    std::unique_ptr<QMenu> menuAt(double x, double y)
    {
        // The menu call takes only the view, so the pointer itself has to be over the point first.
        // The added 0.5 aims at the middle of the image pixel, away from its edges, before the
        // position is rounded to a whole widget point.
        QCursor::setPos(view->mapToGlobal(view->widgetPointFromViewPoint(viewPoint(x + 0.5, y + 0.5)).toPoint()));
        return std::unique_ptr<QMenu>(tool->contextualMenuForView(*view));
    }
    static QAction* item(QMenu& menu, const QString& title)
    {
        // Takes the first action with exactly this title, or null. Titles change with the state,
        // as from "Hide Slices" to "Show Slices", so null can also mean that the menu offers the
        // opposite item.
        for (QAction* action : menu.actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
    static std::vector<QString> enabledTitles(QMenu& menu)
    {
        std::vector<QString> titles;
        for (QAction* action : menu.actions())
            if (!action->isSeparator() && action->isEnabled())
                titles.push_back(action->text());
        return titles;
    }
    Slice a, b, c;
};

TEST_F(SliceToolKeysAndMenuTest, DeleteRemovesTheSelectedSlicesInOneStepWithItsTip)
{
    show({300, 200});
    addThree();
    // With false the slice joins the selection, so c from addThree, a and b are all selected; the
    // true further down replaces the selection instead.
    slices->selectSlice(a, false);
    slices->selectSlice(b, false);
    key(Qt::Key_Backspace, {}, true);
    EXPECT_EQ(slices->slices().size(), 3u) << "an automatic repeat does nothing";
    key(Qt::Key_Backspace);
    EXPECT_TRUE(slices->slices().empty());
    // The tip is plural for several slices and singular for one, while the undo action is singular
    // even for these three.
    EXPECT_EQ(tips.messages, (std::vector<QString>{"Remove Slices"}));
    EXPECT_EQ(undo().undoActionName(), "Remove Slice");
    undo().undo();
    EXPECT_EQ(slices->slices().size(), 3u);
    EXPECT_FALSE(undo().canUndo()) << "one step";

    slices->selectSlice(a, true);
    key(Qt::Key_Backspace);
    EXPECT_EQ(tips.messages.back(), "Remove Slice");
    EXPECT_EQ(slices->slices().size(), 2u);
    // With nothing selected the key is the window's Delete, not the tool's.
    EXPECT_FALSE(tool->wantsToHandleDeleteEvent({}));
    key(Qt::Key_Backspace);
    EXPECT_EQ(slices->slices().size(), 2u);
    EXPECT_EQ(tips.messages.size(), 2u);
}

TEST_F(SliceToolKeysAndMenuTest, HeldArrowsNudgeTheSelectionAndOneUndoGoesBackBeforeTheKey)
{
    show({300, 200});
    addThree();
    slices->selectSlice(a, false);
    key(Qt::Key_Right);
    key(Qt::Key_Right, {}, true);
    key(Qt::Key_Right, {}, true);
    key(Qt::Key_Up, Qt::ShiftModifier, true);
    // Three steps right of 1 each take x from 10 to 13, and Up with Shift takes 10 off y, so a
    // goes from 10 to 0 and c from 100 to 90. b is not selected and stays.
    EXPECT_EQ(a->rect.origin, (platform::Point{13, 0}));
    EXPECT_EQ(c->rect.origin, (platform::Point{13, 90}));
    EXPECT_EQ(b->rect.origin, (platform::Point{100, 10}));
    EXPECT_EQ(undo().undoActionName(), "Drag Slices");
    // Only the first key event was no repeat. The three repeats joined its step, so a single undo
    // restores both origins.
    undo().undo();
    EXPECT_EQ(a->rect.origin, (platform::Point{10, 10}));
    EXPECT_EQ(c->rect.origin, (platform::Point{10, 100}));
    EXPECT_FALSE(undo().canUndo()) << "the repeats made no steps of their own";

    slices->selectSlice(b, true);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(b->rect.origin, (platform::Point{100, 20}));
    EXPECT_EQ(undo().undoActionName(), "Drag Slice");
    key(Qt::Key_A);
    EXPECT_EQ(b->rect.origin, (platform::Point{100, 20})) << "other keys move nothing";

    // Nothing while a drag runs.
    sendMouse(QEvent::MouseButtonPress, viewPoint(200, 150), Qt::LeftButton);
    // The keys below test a running drag only if the tool got the press, hence the assertion.
    // Press and release share one point, so no slice is drawn either and the count stays 3.
    ASSERT_TRUE(view->mouseDownSentToTool());
    key(Qt::Key_Left);
    key(Qt::Key_Backspace);
    sendMouse(QEvent::MouseButtonRelease, viewPoint(200, 150), Qt::NoButton);
    EXPECT_EQ(b->rect.origin, (platform::Point{100, 20}));
    EXPECT_EQ(slices->slices().size(), 3u);
}

TEST_F(SliceToolKeysAndMenuTest, TheMenusItemsAreEnabledByWhatLiesUnderThePointer)
{
    show({300, 200});
    addThree();
    // With the preview off the item reads "Show Preview"; with it on the title would be "Hide
    // Preview" and the expected lists would not match.
    document->setRulersValue(false, ZVSliceTool::slicesPreviewEnabledKey);
    const QString remove = "Remove Slice", promote = "Promote to Slice", clear = "Clear Slices";
    const QString front = "Bring to Front", forward = "Bring Forward", backward = "Send Backward", back = "Send to Back";
    const QString hide = "Hide Slices", showPreview = "Show Preview";
    // The slices are stacked a, b, c from the bottom. The top one cannot go further up, the bottom
    // one cannot go further down, and an automatic slice, not being a stored slice yet, can be
    // promoted but not removed.
    const struct {
        const char* what;
        platform::Point at;
        std::vector<QString> enabled;
    } cases[] = {
        {"the topmost slice", {20, 110}, {remove, clear, backward, back, hide, showPreview}},
        {"the bottom slice", {20, 20}, {remove, clear, front, forward, hide, showPreview}},
        {"a middle one", {110, 20}, {remove, clear, front, forward, backward, back, hide, showPreview}},
        {"empty canvas, an automatic slice", {200, 150}, {promote, clear, hide, showPreview}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        const std::unique_ptr<QMenu> menu = menuAt(cs.at.x, cs.at.y);
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->title().isEmpty());
        EXPECT_EQ(enabledTitles(*menu), cs.enabled);
        // The count is the same for all four cases, so items that do not apply are disabled, not
        // left out.
        EXPECT_EQ(menu->actions().size(), 11);
    }

    // Each action looks the slice up again where the menu opened.
    std::unique_ptr<QMenu> menu = menuAt(20, 110);
    item(*menu, back)->trigger();
    EXPECT_EQ(slices->slices().front(), c);
    menu = menuAt(200, 150);
    item(*menu, promote)->trigger();
    ASSERT_EQ(slices->slices().size(), 4u);
    EXPECT_TRUE(platform::pointInRect({200, 150}, slices->slices().back()->rect));
    menu = menuAt(110, 20);
    item(*menu, remove)->trigger();
    EXPECT_EQ(slices->slices().size(), 3u);
    EXPECT_EQ(slices->sliceWithUniqueID(b->uniqueID), nullptr);
    menu = menuAt(20, 20);
    item(*menu, clear)->trigger();
    EXPECT_TRUE(slices->slices().empty());
    undo().undo();
    EXPECT_EQ(slices->slices().size(), 3u) << "clearing is one step";
    menu = menuAt(200, 150);
    EXPECT_EQ(enabledTitles(*menu), (std::vector<QString>{promote, clear, hide, showPreview}));
}

TEST_F(SliceToolKeysAndMenuTest, TheShowAndHideItemsToggleTheRulersValuesAndTheDrawing)
{
    show({300, 200});
    addThree();
    document->setRulersValue(false, ZVSliceTool::slicesPreviewEnabledKey);
    std::unique_ptr<QMenu> menu = menuAt(200, 150);
    item(*menu, "Hide Slices")->trigger();
    EXPECT_FALSE(document->rulersDictionaryValueForKey(ZVSliceTool::slicesVisibleKey).toBool());
    EXPECT_FALSE(sliceDrawingInstalled());
    menu = menuAt(200, 150);
    ASSERT_TRUE(item(*menu, "Show Slices"));
    item(*menu, "Show Slices")->trigger();
    EXPECT_TRUE(sliceDrawingInstalled());

    item(*menu, "Show Preview")->trigger();
    EXPECT_TRUE(document->rulersDictionaryValueForKey(ZVSliceTool::slicesPreviewEnabledKey).toBool());
    EXPECT_TRUE(previewInstalled());
    menu = menuAt(200, 150);
    item(*menu, "Hide Preview")->trigger();
    EXPECT_FALSE(previewInstalled());
    EXPECT_TRUE(slices->isPreviewing()) << "the preview stays switched on for the tool";
}

TEST_F(SliceToolKeysAndMenuTest, TheHandKeepsTheSlicesAnotherToolRemovesThemUnlessExporting)
{
    show({300, 200});
    addThree();
    document->setRulersValue(true, ZVSliceTool::slicesPreviewEnabledKey);
    ASSERT_TRUE(sliceDrawingInstalled());
    ASSERT_TRUE(previewInstalled());
    ZVToolsController& tools = ZVToolsController::sharedInstance();

    ASSERT_TRUE(tools.saveCurrentToolAndSwitchToHand());
    EXPECT_TRUE(sliceDrawingInstalled()) << "the space bar's hand";
    EXPECT_TRUE(previewInstalled());
    ASSERT_TRUE(tools.restoreOldToolFromHand());
    EXPECT_TRUE(sliceDrawingInstalled());
    EXPECT_TRUE(previewInstalled());

    // Unlike the hand, a full change of tool also ends previewing in the slices controller, not
    // only the drawing.
    tools.switchToToolAndUpdateInterface(ZVToolsController::moveToolClass);
    EXPECT_FALSE(sliceDrawingInstalled());
    EXPECT_FALSE(previewInstalled());
    EXPECT_FALSE(slices->isPreviewing());
    // Toggling the values without the tool changes nothing on the canvas.
    document->setRulersValue(false, ZVSliceTool::slicesVisibleKey);
    // Set back to true so that the return to the slice tool further down finds the outlines
    // wanted; a false left here would keep them away.
    document->setRulersValue(true, ZVSliceTool::slicesVisibleKey);
    EXPECT_FALSE(sliceDrawingInstalled());

    // Export for Web asks through the slices controller: the preview, not the outlines.
    view->setIsSaveForWebInProgress(true);
    // Both rulers values are true at this point, yet only the preview comes back: during a save
    // for the web it is shown without the slice tool, and the outlines are not.
    slices->updateSlicesOptionsForDocument(*document);
    EXPECT_TRUE(slices->isPreviewing());
    EXPECT_TRUE(previewInstalled());
    EXPECT_FALSE(sliceDrawingInstalled());
    view->setIsSaveForWebInProgress(false);

    tools.switchToToolAndUpdateInterface(ZVSliceTool::staticClassName);
    EXPECT_TRUE(sliceDrawingInstalled());
    document->setRulersValue(false, ZVSliceTool::slicesVisibleKey);
    EXPECT_FALSE(sliceDrawingInstalled()) << "at once while the tool is active";
    document->setRulersValue(false, ZVSliceTool::slicesPreviewEnabledKey);
    EXPECT_FALSE(previewInstalled());
    document->setRulersValue(true, ZVSliceTool::slicesPreviewEnabledKey);
    EXPECT_TRUE(previewInstalled());
}

TEST_F(SliceToolKeysAndMenuTest, ADoubleClickOnTheToolsCellShowsTheToolOptions)
{
    show({300, 200});
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    ZVToolsController::installPaletteWindowProviders();
    // The options window is hidden first, so that its being visible at the end comes from the
    // clicks on the cell.
    tools.hideToolOptionsWindow();
    tools.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tools.toolsWindow()));
    ASSERT_FALSE(tools.toolOptionsWindowVisible());
    ZVToolsMatrix* matrix = tools.toolsMatrix();
    int row = 0, column = 0;
    // The cell is found by its tag and the click point by its frame, so the test does not depend
    // on where the matrix puts the tool.
    ASSERT_TRUE(matrix->getRowOfCellWithTag(6, &row, &column));
    const QPoint cell = matrix->cellFrameAtRow(row, column).center().toPoint();
    QTest::mouseClick(matrix, Qt::LeftButton, {}, cell);
    QTest::mouseDClick(matrix, Qt::LeftButton, {}, cell);
    QTest::mouseRelease(matrix, Qt::LeftButton, {}, cell);
    EXPECT_EQ(tools.selectedTool(), tool);
    EXPECT_TRUE(tools.toolOptionsWindowVisible());
    EXPECT_EQ(tools.selectedToolOptionsTabIdentifier(), "slice");
}

} // namespace

}  // namespace ZVSliceToolKeysAndMenuTest
