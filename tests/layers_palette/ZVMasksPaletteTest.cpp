// The Masks palette on real documents and windows: rows kept per document
// and from a file, quick-mask editing, the commands and their buttons and
// menu tags, thumbnail redraws and the selected rows' bar.

#include "LayersPaletteTestSupport.h"

#include "../document/LayeredDocumentFixture.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraTextField.h"
#include "layers_palette/ZVMasksController.h"
#include "layers_palette/ZVMasksTableView.h"
#include "layers_palette/ZVMasksThumbnailCell.h"
#include "model/IMMask.h"
#include "opensave/ZVMValues.h"
#include "platform/PropertyList.h"
#include "window/ZVViewInterfaceController.h"

#include <QMenu>
#include <QPaintEvent>
#include <QScrollBar>

#include <cstring>
#include <optional>

#include <gtest/gtest.h>

namespace ZVMasksPaletteTest {

namespace {

using layerspalettetest::LayersCommandsFixture;

// The regions the list's viewport was asked to paint.
class PaintRecorder : public QObject {
public:
    // Adds up the regions of the paint events and returns false, so the viewport still paints
    // itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    // Grows with each paint event, so a test clears it before each step it wants to measure.
    QRegion painted;
};

class Forbids : public ZVViewInterfaceProtocol {
public:
    // Off by default: a delegate that does not itself forbid editing can then show what its
    // operation name alone brings about.
    bool shouldDisableEditingMenuItems() override { return editing; }
    bool editing = false;
};

class ZVMasksPaletteTest : public LayersCommandsFixture {
protected:
    void SetUp() override
    {
        LayersCommandsFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked about
        // here. `masks` then stays null.
        if (IsSkipped())
            return;
        // The counter is static and would otherwise carry beeps over from an earlier test into the
        // counts checked here.
        windowtest::TestApplication::beeps = 0;
        ZVMasksController::installPaletteWindowProvider();
        masks = &ZVMasksController::sharedInstance();
        masks->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(masks->window()));
    }
    // Runs after a skipped SetUp as well. The masks palette is released first, before the base
    // fixture takes down what was set up ahead of it.
    void TearDown() override
    {
        ZVMasksController::releaseSharedInstance();
        LayersCommandsFixture::TearDown();
    }

    static IMMask::Pointer savedMask(const QString& name, platform::Rect rect = {1, 1, 2, 2})
    {
        // Opaque white, so that trimming keeps the whole rectangle.
        auto buffer = ZVImageBuffer::initWithSize(rect.size);
        // Fills whole rows by rowBytes, which covers any padding as well as the pixels.
        std::memset(buffer->bytes(), 255, buffer->rowBytes() * buffer->bufferHeight());
        auto mask = IMMask::initWithWandContainer(ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer), name);
        // The buffer knows only its size, so the position in the document has to be set
        // separately.
        mask->setLayerOrigin(rect.origin);
        return mask;
    }
    // A document whose masks list holds masks of these names, shown on the palette.
    Document withMasks(const QStringList& names)
    {
        Document doc = makeLayeredDocument({bitmap("layer")});
        for (const QString& name : names)
            doc.document->magickWand().masks().push_back(savedMask(name));
        // The palette is pointed at the window after the list is filled, so it reads all the names
        // at once. A test that changes the model's list later calls loadMasks() itself.
        masks->setMainWindow(doc.controller->window());
        return doc;
    }
    // The quick mask is given as "[quick]" instead of by its name, so a list shows both whether it
    // is there and at which row.
    QStringList names() const
    {
        QStringList list;
        for (const auto& mask : masks->masks())
            list.append(mask->isQuickMask() ? QStringLiteral("[quick]") : mask->name());
        return list;
    }
    ZVMasksTableView& table() const { return *masks->tableView(); }
    QList<qint64> rows() const { return masks->selectionIndexes(); }
    // This offset from the row's corner is over the thumbnail and clear of the title, a difference
    // the double-click test relies on.
    QPoint thumbnailOf(int row) const { return table().rectOfRow(row).topLeft() + QPoint(24, 22); }
    // The title's rectangle is kept with the mask, so the list is repainted first to have it match
    // the row's present place.
    QPoint titleOf(int row) const
    {
        table().viewport()->repaint();
        const platform::Rect title = masks->masks()[std::size_t(row)]->displayRectValueForKey(
            ZVMasksThumbnailCell::titleRectKey);
        return title.toQRectF().center().toPoint();
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(table().viewport(), Qt::LeftButton, modifiers, thumbnailOf(row));
    }
    // Types the name into the open sheet and presses OK.
    void answerSheet(const QString& name)
    {
        // The ASSERT ends only this helper. The calling test goes on and fails at its own checks
        // if the sheet never opened.
        ASSERT_TRUE(masks->newMaskWindow()->isVisible());
        masks->newMaskNameField()->setStringValue(name);
        QTest::mouseClick(masks->newMaskWindow()->findChild<UmbraButton*>(QStringLiteral("newMaskOK")), Qt::LeftButton);
        EXPECT_FALSE(masks->newMaskWindow()->isVisible());
    }
    static int beeps() { return windowtest::TestApplication::beeps; }
    // Listed in the same order as tags(), so the same expected values can be compared with both.
    std::vector<bool> buttons() const
    {
        return {masks->addMaskButton()->isEnabled(), masks->removeMaskButton()->isEnabled(),
                masks->duplicateMaskButton()->isEnabled(), masks->editMaskButton()->isEnabled(),
                masks->loadSelectionButton()->isEnabled()};
    }
    std::vector<bool> tags() const
    {
        std::vector<bool> answers;
        // Relies on the five tags being consecutive, 10201 to 10205; a tag placed between them
        // would lengthen the answer.
        for (int tag = ZVMasksController::addMaskTag; tag <= ZVMasksController::loadSelectionTag; ++tag)
            answers.push_back(masks->validateMenuItem(tag));
        return answers;
    }

    // Null until SetUp has passed the skip check; the palette itself is the shared instance, which
    // TearDown releases.
    ZVMasksController* masks = nullptr;
};

TEST_F(ZVMasksPaletteTest, EachDocumentKeepsItsRowsAndScrollPositionAcrossWindowSwitches)
{
    QStringList many;
    // Ten rows make the list taller than its view, so that there is a scroll position to keep.
    for (int i = 0; i < 10; ++i)
        many.append(QStringLiteral("m%1").arg(i));
    Document a = withMasks(many);
    Document b = withMasks({"x", "y"});
    EXPECT_EQ(rows(), (QList<qint64>{0})); // never shown before
    masks->setMainWindow(a.controller->window());
    EXPECT_EQ(rows(), (QList<qint64>{0}));

    table().selectRowIndexes({3, 5});
    table().verticalScrollBar()->setValue(57);
    const platform::Rect scrolled = masks->tableVisibleRect();
    // A scroll bar limits a value to its range, so this makes sure the list really went to 57
    // before the position is compared later.
    ASSERT_EQ(scrolled.origin.y, 57);

    // Through the window layer's notifications, as the palette follows them.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("NSWindowDidBecomeMainNotification"), b.controller->window());
    EXPECT_EQ(masks->currentDocument(), b.document);
    EXPECT_EQ(names(), (QStringList{"x", "y"}));
    table().selectRowIndexes({1});
    // Resigning empties the palette, yet the row just selected for b has to be recorded before the
    // list goes, as the last check shows.
    center.postNotification(QStringLiteral("NSWindowDidResignMainNotification"), b.controller->window());
    EXPECT_FALSE(masks->hasDocument());
    EXPECT_EQ(masks->masksCount(), 0);

    center.postNotification(QStringLiteral("NSWindowDidBecomeMainNotification"), a.controller->window());
    // The palette showed another document and then none in between, so both the rows and the
    // position come from what was kept for this document.
    EXPECT_EQ(rows(), (QList<qint64>{3, 5}));
    EXPECT_EQ(masks->tableVisibleRect(), scrolled);
    masks->setMainWindow(b.controller->window());
    EXPECT_EQ(rows(), (QList<qint64>{1}));
}

TEST_F(ZVMasksPaletteTest, AFilesRowsAreSelectedOnceAndRowsOutsideTheListAreDropped)
{
    struct Case {
        const char* name;
        QList<qint64> stored;
        QList<qint64> selected;
    };
    // The list has three masks, so rows 0 to 2 are usable. From {-1, 1, 3, 99} only 1 is left, and
    // when nothing is left row 0 is selected, so there is a selected mask in each case.
    const Case cases[] = {
        {"in range", {1, 2}, {1, 2}},
        {"negative and too large among good", {-1, 1, 3, 99}, {1}},
        {"none usable", {-5, 42}, {0}},
    };
    // Lives outside the loop because the checks after it go on with the last case's document.
    std::optional<Document> opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened = makeLayeredDocument({bitmap("layer")});
        for (const char* name : {"a", "b", "c"})
            opened->document->magickWand().masks().push_back(savedMask(QString::fromLatin1(name)));
        // As a layered open calls the palette.
        masks->setMainWindow(opened->controller->window());
        // The stored rows are handed over after the window is set and before loadMasks(), which is
        // where they meet the list they are checked against.
        masks->setOpenSelectionIndexes(c.stored);
        masks->setVisibleTableRect({0, 0, 100, 40});
        masks->loadMasks();
        masks->selectionChanged();
        EXPECT_EQ(rows(), c.selected);
        EXPECT_NE(masks->selectedMask(), nullptr);
    }
    // Later switches use what the palette recorded, not the file's rows again.
    table().selectRowIndexes({2});
    // Switching to another document makes the palette record row 2, replacing the row 0 that the
    // last case had selected from the file's rows.
    Document other = withMasks({"z"});
    masks->setMainWindow(opened->controller->window());
    EXPECT_EQ(rows(), (QList<qint64>{2}));
    masks->setOpenSelectionIndexes({1});
    // Rows offered again for a document that already has recorded ones are passed over: the switch
    // away and back gives row 2, not 1.
    masks->setMainWindow(other.controller->window());
    masks->setMainWindow(opened->controller->window());
    EXPECT_EQ(rows(), (QList<qint64>{2}));
}

TEST_F(ZVMasksPaletteTest, ALayeredFileBringsItsRowsBackAndDamagedRowsAreDropped)
{
    Document doc = withMasks({"a", "b", "c"});
    table().selectRowIndexes({0, 2});
    const QString path = layeredtest::layeredFilePath("masks.zvm");
    platform::Error error;
    ASSERT_TRUE(layeredtest::saveLayered(*doc.document, path, &error));
    const QByteArray saved = layeredtest::fileBytes(path);

    // The stored rows rewritten as a damaged file would have them.
    const auto withRows = [&saved](const QVariantList& rows) {
        std::vector<layeredtest::RewrittenChunk> chunks = layeredtest::chunksOf(saved);
        for (layeredtest::RewrittenChunk& chunk : chunks) {
            // Only the document chunk is rewritten; the others go back into the file as they were
            // read.
            if (chunk.type != opensave::zvm::kDocumentChunk)
                continue;
            // A payload that cannot be read turns into an empty map here instead of stopping the
            // test at this point.
            QVariantMap values = platform::PropertyList::fromData(chunk.payload).value_or(QVariant()).toMap();
            QVariantMap metadata = values.value(opensave::zvm::key::customMetadata).toMap();
            // With no rows given the saved entry stays, so the first case goes through the same
            // rewriting as the damaged one and shows that it does no harm by itself.
            if (!rows.isEmpty())
                metadata.insert(QStringLiteral("_MASKS_SELECTION_"), rows);
            values.insert(opensave::zvm::key::customMetadata, metadata);
            chunk.payload = platform::PropertyList::toData(values, platform::PropertyListFormat::Binary);
        }
        return layeredtest::fileOfChunks(chunks);
    };
    struct Case {
        const char* name;
        QVariantList stored; // empty: as saved
        QList<qint64> selected;
    };
    // In the second case -3 and 3 are outside rows 0 to 2, while the string "2" and the number 2.5
    // are dropped for their kind and not converted. Row 1 remains.
    const Case cases[] = {
        {"as saved", {}, {0, 2}},
        {"negative, too large and of the wrong kind", {qint64(-3), qint64(1), qint64(3), QStringLiteral("2"), 2.5}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The difference of the addresses is the case's index, giving masks-0.zvm and masks-1.zvm.
        // It works because c refers to the array's own element.
        const QString damaged = layeredtest::layeredFilePath(QStringLiteral("masks-%1.zvm").arg(&c - cases));
        ASSERT_TRUE(layeredtest::writeBytes(damaged, withRows(c.stored)));
        auto document = std::make_shared<ZVDocument>();
        ASSERT_TRUE(layeredtest::openLayered(*document, damaged, &error));
        document->makeWindowControllers();
        // Keeps the document alive after this turn of the loop, while the palette may still be
        // showing it.
        documents.push_back(document);
        masks->setMainWindow(document->mainWindowController()->window());
        EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
        EXPECT_EQ(rows(), c.selected);
    }
}

TEST_F(ZVMasksPaletteTest, InQuickMaskModeTheSelectedRowIsEditedAndAltClickLeavesTheMode)
{
    Document doc = withMasks({"a", "b"});
    IMMagickWand& model = doc.document->magickWand();
    doc.controller->toggleQuickMask();
    ASSERT_TRUE(model.isQuickMaskMode());
    // The quick mask takes row 0 and moves the named masks down by one, so "a" is row 1 and "b"
    // row 2 in the checks that follow.
    EXPECT_EQ(names(), (QStringList{"[quick]", "a", "b"}));

    // The quick mask cannot go and is never stored.
    table().selectRowIndexes({0});
    EXPECT_FALSE(masks->removeMaskButton()->isEnabled());
    EXPECT_FALSE(masks->validateMenuItem(ZVMasksController::removeMaskTag));
    // Calls the command directly, past the disabled button, to show that it refuses the quick mask
    // by itself, with a beep.
    masks->removeMask();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(names(), (QStringList{"[quick]", "a", "b"}));
    table().selectRowIndexes({0, 2});
    EXPECT_EQ(masks->selectionIndexesWithoutQuickMask(), (QList<qint64>{2}));

    // In the mode a plain click does two things: it selects the row and makes its mask the one
    // being edited.
    click(1);
    EXPECT_EQ(rows(), (QList<qint64>{1}));
    EXPECT_EQ(model.currentMask(), model.masks()[1]);
    EXPECT_TRUE(model.isQuickMaskMode());

    // Alt-click on the mask being edited ends the mode and leaves no current mask, but the row
    // stays selected.
    click(1, Qt::AltModifier);
    EXPECT_FALSE(model.isQuickMaskMode());
    EXPECT_EQ(model.currentMask(), nullptr);
    EXPECT_EQ(rows(), (QList<qint64>{1}));

    // Alt-click on a row outside the mode edits that mask.
    click(2, Qt::AltModifier);
    EXPECT_TRUE(model.isQuickMaskMode());
    EXPECT_EQ(model.currentMask(), model.masks()[2]);
    EXPECT_EQ(rows(), (QList<qint64>{2}));
}

TEST_F(ZVMasksPaletteTest, NewMasksGoAboveTheSelectedRowAndDuplicatesBelowIt)
{
    withMasks({"a", "b"});
    table().selectRowIndexes({1});
    QTest::mouseClick(masks->addMaskButton(), Qt::LeftButton);
    answerSheet("Sky");
    EXPECT_EQ(names(), (QStringList{"a", "Sky", "b"}));
    // "Sky" took row 1 and pushed "b" down to row 2. The selected number is still 1, which now
    // means the new mask.
    EXPECT_EQ(rows(), (QList<qint64>{1}));

    masks->addMask();
    answerSheet("");
    // An empty name is accepted. The mask went above "Sky", since that was the selected row.
    EXPECT_EQ(names(), (QStringList{"a", "", "Sky", "b"}));

    // Cancel changes nothing.
    masks->addMask();
    masks->newMaskNameField()->setStringValue("never");
    masks->newMaskCancel();
    EXPECT_EQ(names().size(), 4);

    table().selectRowIndexes({0});
    QTest::mouseClick(masks->duplicateMaskButton(), Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"a", "a copy", "", "Sky", "b"}));
    EXPECT_EQ(rows(), (QList<qint64>{1}));
    // The copy is selected after duplicating, so this duplicates "a copy" and not "a". Its name is
    // taken, and the new one becomes "a copy 1" in the row below.
    masks->duplicateMask();
    EXPECT_EQ(names(), (QStringList{"a", "a copy", "a copy 1", "", "Sky", "b"}));
    EXPECT_EQ(rows(), (QList<qint64>{2}));
    // The copy is a mask of its own.
    EXPECT_NE(masks->masks()[1], masks->masks()[0]);
    EXPECT_TRUE(masks->masks()[1]->isMaskLayer());
}

TEST_F(ZVMasksPaletteTest, AMaskIsAddedAtTheEndOfAnEmptyListAndIsSelected)
{
    withMasks({});
    // With no masks there is no row 0 to fall back on, so nothing is selected and a new mask has
    // no row to go above.
    EXPECT_TRUE(rows().isEmpty());
    masks->addMask();
    answerSheet("first");
    EXPECT_EQ(names(), (QStringList{"first"}));
    EXPECT_EQ(rows(), (QList<qint64>{0}));
}

TEST_F(ZVMasksPaletteTest, RemovingTheEditedMaskLeavesItTheCurrentMask)
{
    Document doc = withMasks({"a", "b"});
    IMMagickWand& model = doc.document->magickWand();
    // A copy of the shared pointer, not a reference into the list, so it still names the mask
    // after its entry has been removed.
    const auto a = model.masks()[0];
    masks->editMaskWithIndex(0);
    ASSERT_EQ(model.currentMask(), a);
    table().selectRowIndexes({0});
    QTest::mouseClick(masks->removeMaskButton(), Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"b"}));
    // Removing takes the mask out of the list only; the model goes on editing it and stays in
    // quick-mask mode.
    EXPECT_EQ(model.currentMask(), a);
    EXPECT_TRUE(model.isQuickMaskMode());
}

TEST_F(ZVMasksPaletteTest, CtrlClickLoadsTheMaskAsTheSelectionWithoutAnUndoStep)
{
    Document doc = withMasks({"a", "b"});
    doc.document->magickWand().masks()[1] = savedMask("b", {5, 6, 3, 2});
    // The mask was exchanged directly in the model, so the palette has to read the list again
    // before the click.
    masks->loadMasks();
    table().selectRowIndexes({0});
    click(1, Qt::ControlModifier);
    endTurn();
    ASSERT_EQ(doc.selection->selectedBitmaps.size(), 1u);
    EXPECT_EQ(doc.selection->selectedBitmaps[0].rect, (platform::Rect{5, 6, 3, 2}));
    // One byte for each pixel: 3 by 2 gives 6. The rectangle starts at the mask's own origin, 5
    // and 6.
    EXPECT_EQ(doc.selection->selectedBitmaps[0].bytes.size(), 6u);
    EXPECT_FALSE(doc.document->undoManager()->canUndo());
    // The click was the palette's: the selected row stays.
    EXPECT_EQ(rows(), (QList<qint64>{0}));
}

TEST_F(ZVMasksPaletteTest, ADoubleClickOnTheTitleRenamesThroughTheSheet)
{
    withMasks({"a", "b"});
    // The same gesture on the thumbnail must not open the sheet, so the place of the double click
    // decides.
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, thumbnailOf(1));
    EXPECT_FALSE(masks->newMaskWindow()->isVisible());
    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, titleOf(1));
    ASSERT_TRUE(masks->newMaskWindow()->isVisible());
    EXPECT_EQ(masks->newMaskNameField()->stringValue(), QStringLiteral("b"));
    answerSheet("renamed");
    // The sheet is the one used for new masks, but here the answer renames row 1 in place and the
    // list keeps its two rows.
    EXPECT_EQ(names(), (QStringList{"a", "renamed"}));
}

TEST_F(ZVMasksPaletteTest, CommandsWithoutAValidRowBeepAndChangeNothing)
{
    Document doc = withMasks({"a"});
    table().selectRowIndexes({});
    masks->removeMask();
    masks->loadMaskSelection();
    masks->editMask();
    masks->duplicateMask();
    // The list has one mask, so 1 is the first index past its end and -1 lies before its start.
    masks->loadSelectionWithMaskAtIndex(1);
    masks->editMaskWithIndex(-1);
    // Six calls give five beeps, so the count does not rise with each refused call. Without a
    // document, four calls add three more.
    EXPECT_EQ(beeps(), 5);
    EXPECT_EQ(names(), (QStringList{"a"}));
    EXPECT_FALSE(doc.document->magickWand().isQuickMaskMode());
    EXPECT_TRUE(doc.selection->selectedBitmaps.empty());

    masks->setMainWindow(nullptr);
    masks->removeMask();
    masks->loadMaskSelection();
    masks->editMask();
    masks->duplicateMask();
    EXPECT_EQ(beeps(), 8);
}

TEST_F(ZVMasksPaletteTest, ButtonsAndMenuTagsFollowTheSelectedRow)
{
    // add, remove, duplicate, edit, load
    using B = std::vector<bool>;
    masks->setMainWindow(nullptr);
    EXPECT_EQ(buttons(), (B{false, false, false, false, false}));
    EXPECT_EQ(tags(), (B{false, false, false, false, false}));
    // This item, unlike the five mask commands, stays enabled when there is no document.
    EXPECT_TRUE(masks->validateMenuItem(10306));

    Document doc = withMasks({"a"});
    // Row 0 is selected as the document is first shown, which is what enables the commands that
    // need a row.
    EXPECT_EQ(buttons(), (B{true, true, true, true, true}));
    EXPECT_EQ(tags(), (B{true, true, true, true, true}));
    table().selectRowIndexes({});
    EXPECT_EQ(buttons(), (B{true, false, false, false, false}));
    EXPECT_EQ(tags(), (B{true, false, false, false, false}));
    // The palette's menu carries the tags and is enabled by them as it shows.
    QMenu* menu = masks->menu();
    // The signal is sent by hand because the menu is never opened here; the items get their
    // enabled state in answer to it.
    Q_EMIT menu->aboutToShow();
    QList<int> menuTags;
    B enabled;
    for (QAction* action : menu->actions()) {
        // Separators carry no tag and are left out, so the two lists stay in step with each other.
        if (!action->isSeparator()) {
            menuTags.append(action->data().toInt());
            enabled.push_back(action->isEnabled());
        }
    }
    EXPECT_EQ(menuTags, (QList<int>{10201, 10202, 10203, 10204, 10205, 10306}));
    EXPECT_EQ(enabled, (B{true, false, false, false, false, true}));
    doc.controller->toggleQuickMask();
    table().selectRowIndexes({0});
    // Row 0 is now the quick mask, which can be duplicated, edited and loaded but not removed.
    EXPECT_EQ(buttons(), (B{true, false, true, true, true}));
    EXPECT_EQ(tags(), (B{true, false, true, true, true}));
    doc.controller->toggleQuickMask();
    table().selectRowIndexes({0});

    // A crop, web export or a delegate forbidding edits turns every tag off.
    ZVViewInterfaceController& chain = *doc.controller->viewInterfaceController();
    const auto forbids = std::make_shared<Forbids>();
    // The delegate's `editing` is still false, so it is the crop's operation name alone that turns
    // the tags off.
    chain.addDelegate(forbids, 5001, ZVView::cropOperationName);
    EXPECT_EQ(tags(), (B{false, false, false, false, false}));
    chain.removeDelegateWithName(ZVView::cropOperationName);
    EXPECT_EQ(tags(), (B{true, true, true, true, true}));
    doc.controller->view()->setIsSaveForWebInProgress(true);
    EXPECT_EQ(tags(), (B{false, false, false, false, false}));
    doc.controller->view()->setIsSaveForWebInProgress(false);
    forbids->editing = true;
    // The other way round: a name that is not the crop's, with a delegate that forbids editing.
    // This also turns off 10306, which stayed on without a document.
    chain.addDelegate(forbids, 5001, QStringLiteral("kOperationName_Transform"));
    EXPECT_EQ(tags(), (B{false, false, false, false, false}));
    EXPECT_FALSE(masks->validateMenuItem(10306));
}

TEST_F(ZVMasksPaletteTest, ThumbnailRefreshesRedrawOnlyTheirMasksUnlessTheLayerIsUnknown)
{
    Document doc = withMasks({"a", "b", "c"});
    // The first drawing makes the thumbnails; their callbacks come before the test's.
    table().viewport()->repaint();
    // Lets the event loop run so that outstanding thumbnail callbacks and the repaints they ask
    // for are done before recording starts.
    QTest::qWait(50);
    PaintRecorder recorder;
    table().viewport()->installEventFilter(&recorder);
    const QRect rowB = table().frameOfCellAtColumn(ZVLayersTableView::cellColumn, 1);

    // Through the layers palette, which was never shown.
    ASSERT_FALSE(palette->windowVisible());
    // One layer is in the list and one is not a mask. Only the first may cause painting; the
    // second must not widen the region.
    const IMLayerList changed{doc.document->magickWand().masks()[1], bitmap("not a mask")};
    palette->updateThumbnailOfLayersIfExists(&changed);
    // Updates are queued by Qt and not painted at once, so the events have to be processed before
    // the region is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.painted, QRegion(rowB));

    recorder.painted = {};
    masks->thumbnailChangedOfLayer(doc.document->magickWand().masks()[1]);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.painted, QRegion(rowB));

    recorder.painted = {};
    // This mask is in no row, so the palette cannot tell which row to redraw and repaints the
    // whole list.
    masks->thumbnailChangedOfLayer(savedMask("elsewhere"));
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.painted, QRegion(table().viewport()->rect()));
    table().viewport()->removeEventFilter(&recorder);
}

TEST_F(ZVMasksPaletteTest, SelectedRowsShowTheGreyBarOutsideQuickMaskModeAndTheLayersBarInIt)
{
    Document doc = withMasks({"a", "b"});
    table().selectRowIndexes({1});
    // The bar's colour at the right end of the row, past the name.
    const auto barColour = [this](int row) {
        const QImage shot = table().viewport()->grab().toImage();
        // Samples 4 pixels in from the right edge and 22 below the top of the row, so that neither
        // the name nor the thumbnail is hit.
        return shot.pixelColor(shot.width() - 4, table().rectOfRow(row).top() + 22);
    };
    const QColor grey = barColour(1);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    // A white or grey background would also have three equal channels, so the grey bar is proved
    // only by differing from an unselected row.
    EXPECT_NE(grey, barColour(0)); // unselected rows have no bar
    masks->window()->grab().save(layeredtest::layeredFilePath("masks-grey.png"));

    doc.controller->toggleQuickMask();
    // The quick mask has taken row 0, so "b", which was row 1 before, is selected as row 2.
    table().selectRowIndexes({2});
    masks->window()->grab().save(layeredtest::layeredFilePath("masks-quick.png"));
    const QColor layers = barColour(2);
    // Equal channels would mean the grey bar was still drawn; the margin of 10 asks for a clear
    // blue and not a slight tint.
    EXPECT_GT(layers.blue(), layers.red() + 10);
}

} // namespace

}  // namespace ZVMasksPaletteTest
