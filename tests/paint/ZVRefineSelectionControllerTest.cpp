// Refine Selection on a real document window: the preview tint, the three
// settings' effect on the mask, OK with its undo step, Cancel, the stroke
// cache while Size is dragged, and the refusal without a selection.
#include "../window/WindowTestSupport.h"
#include "EditPanelTestSupport.h"

#include "model/IMRootLayer.h"
#include "model/IMSelectionServices.h"
#include "window/ZVDocumentWindow.h"
#include "paint/ZVPaintFilters.h"
#include "paint/ZVStrokeFilter.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "render/ZVRenderer.h"
#include "tools/ZVRefineSelectionController.h"
#include "tools/ZVSelectionController.h"

#include <QDialog>
#include <QLineEdit>

namespace ZVRefineSelectionControllerTest {

namespace {

using painttest::slide;

// The square covers 20 to 39 on a canvas of 60, so it is centred on 30 and looks the same upside
// down. maskBytes and the size test rely on that.
constexpr int kCanvas = 60;
const platform::Rect kSquare{20, 20, 20, 20};

// Opens a real document in a shown window with real selection and refine controllers. A test
// selects something, calls open(), moves sliders and ends with lOK or lCancel, then looks at the
// mask, the undo manager or the overlay.
class RefineSelectionTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip in the base SetUp only leaves that function, so it must be checked here before
        // anything uses the window.
        if (IsSkipped())
            return;
        // Passing an empty set is how the current one is fetched. It is changed in one place and
        // put back, so the other collaborators of the base fixture stay in force.
        IMMagickWand::Collaborators model = IMMagickWand::setCollaborators({});
        model.makeSelectionController = [] { return ZVSelectionController::create(); };
        IMMagickWand::setCollaborators(std::move(model));
        ZVDocumentCollaborators documentCollaborators = ZVDocument::setCollaborators({});
        documentCollaborators.makeRefineSelectionController = [this](ZVDocument&) {
            auto refine = std::make_shared<ZVRefineSelectionController>();
            // Shown without blocking, so the test drives it.
            refine->setModalRunner([](QDialog& panel) { panel.show(); });
            // Keeps a share of each controller made, so that tests can reach it and count how
            // often the document asked for one.
            made.push_back(refine);
            return refine;
        };
        ZVDocument::setCollaborators(std::move(documentCollaborators));
        // The filters and both sets of collaborators have to be in place before the document is
        // made and used.
        registerPaintFilters();
        windowController = &makeDocument({kCanvas, kCanvas});
        windowController->documentWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windowController->documentWindow()));
        // The document just made is the last in the base fixture's list, which owns it. The plain
        // pointers here must not be used after TearDown.
        document = documents.back().get();
        // The cast gives null if the document did not get its controller from the factory set
        // above, and the test then stops here.
        selection = dynamic_cast<ZVSelectionController*>(document->magickWand().selectionController());
        ASSERT_TRUE(selection);
    }
    void TearDown() override
    {
        // The fixture's shares are let go first, before the base class takes down the documents
        // and windows.
        made.clear();
        WindowFixture::TearDown();
    }

    // Each step is its own turn of the event loop, as a person makes it,
    // so the undo manager closes its group between them.
    ZVRefineSelectionController* open()
    {
        // Ends the undo group of whatever the test did before, so that a selection and its
        // refinement are separate steps.
        platform::RunLoop::runPendingActionsForTesting();
        document->refineSelection();
        // Null when the document refused and no controller was ever made. On reopening, the
        // document makes no new one and this returns the same controller again.
        return made.empty() ? nullptr : made.back().get();
    }

    // The selection's bytes over the canvas (the mask's own rows; the
    // fixtures are symmetric, so which way up does not matter).
    std::vector<std::uint8_t> maskBytes() const
    {
        // Starts at zero, so everything outside the mask's rectangle reads as not selected.
        std::vector<std::uint8_t> bytes(std::size_t(kCanvas * kCanvas), 0);
        const platform::Rect rect = selection->maskRect();
        const int ox = int(rect.origin.x), oy = int(rect.origin.y);
        const int w = int(rect.size.width), h = int(rect.size.height);
        // The loop runs over the part of the mask that lies on the canvas, as its rectangle may
        // reach past the edges. Mask rows are w bytes with no padding: with a rectangle {0, 17,
        // 23, 26}, canvas pixel (5, 20) is byte 3 × 23 + 5 = 74.
        for (int y = std::max(oy, 0); y < std::min(oy + h, kCanvas); ++y)
            for (int x = std::max(ox, 0); x < std::min(ox + w, kCanvas); ++x)
                bytes[std::size_t(y * kCanvas + x)] = selection->mask()[std::size_t((y - oy) * w + x - ox)];
        return bytes;
    }
    int byteAt(int x, int y) const { return maskBytes()[std::size_t(y * kCanvas + x)]; }
    int selectedCount() const
    {
        int count = 0;
        // A pixel counts as selected from half coverage upwards, the same limit of 128 that the
        // edge checks in the tests use.
        for (std::uint8_t b : maskBytes())
            count += b >= 128;
        return count;
    }

    ZVDrawWindowController* windowController = nullptr;
    ZVDocument* document = nullptr;
    ZVSelectionController* selection = nullptr;
    // Its size tells how many controllers the document has asked for. It stays empty when refining
    // is refused before that.
    std::vector<std::shared_ptr<ZVRefineSelectionController>> made;
};

} // namespace

// The points follow value / 10 up to 10 and value² / 100 from there: 20 gives 4 and 50 gives 25.
// Both parts give 1 at 10, so the curve has no jump. The comparison is exact.
TEST(ZVRefineSelectionController, FeatherCurve)
{
    const std::pair<float, float> cases[] = {{1, 0.1f}, {5, 0.5f}, {9, 0.9f}, {10, 1.0f},
                                             {20, 4.0f}, {50, 25.0f}, {100, 100.0f}};
    for (const auto& [value, radius] : cases)
        EXPECT_EQ(ZVRefineSelectionController::featherValueFromSliderValue(value), radius) << value;
}

TEST_F(RefineSelectionTest, WithoutASelectionNothingOpens)
{
    document->refineSelection();
    EXPECT_TRUE(made.empty());
    EXPECT_FALSE(document->canRefineSelection());
    // The controller itself refuses too.
    ZVRefineSelectionController refine;
    refine.setModalRunner([](QDialog& panel) { panel.show(); });
    refine.setDocument(document);
    refine.showSheet();
    EXPECT_FALSE(refine.panel()->isVisible());
    EXPECT_FALSE(document->magickWand().renderer()->overlayLayer());
}

// The overlay and the disabled selection drawing go together: both are set on opening and both
// undone on closing. If one were left behind, the ants would stay hidden or the tint would stay on
// the picture.
TEST_F(RefineSelectionTest, OpeningShowsTheTintAndHidesTheAntsUntilClosed)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    ZVRefineSelectionController* refine = open();
    ASSERT_TRUE(refine);
    EXPECT_TRUE(refine->panel()->isVisible());
    for (QLineEdit* field : {refine->sizeField(), refine->smoothField(), refine->featherField()})
        EXPECT_EQ(field->text(), "0");
    EXPECT_TRUE(selection->isSelectionDrawingDisabled());
    EXPECT_TRUE(document->magickWand().renderer()->overlayLayer());
    // Gives the window time to repaint before it is grabbed. The picture is for looking at only,
    // and nothing checks it.
    QTest::qWait(50);
    windowController->documentWindow()->grab().save(QStringLiteral("/tmp/i101-refine-open.png"));
    refine->lCancel();
    EXPECT_FALSE(refine->panel()->isVisible());
    EXPECT_FALSE(selection->isSelectionDrawingDisabled());
    EXPECT_FALSE(document->magickWand().renderer()->overlayLayer());
    // Closing also drops the cached strokes, which belong to the selection as it was when the
    // panel opened.
    EXPECT_EQ(refine->strokeIterationsAccumulated(), 0);
}

TEST_F(RefineSelectionTest, SizeGrowsOrShrinksTheSelectionByABand)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    ASSERT_EQ(selectedCount(), 400);
    struct Case {
        int size;
        int side; // the selected square's side afterwards
    };
    // Size moves each of the four edges by that many pixels, so the side changes by twice as much:
    // 20 + 6 = 26 and 20 - 6 = 14.
    for (const Case c : {Case{3, 26}, Case{-3, 14}}) {
        SCOPED_TRACE(c.size);
        // Replaces the mask refined by the case before, so that each case starts from the plain
        // square.
        selection->selectRect(kSquare, IMSelectionServices::kModeNew);
        ZVRefineSelectionController* refine = open();
        ASSERT_TRUE(refine);
        slide(refine->sizeSlider(), c.size);
        EXPECT_EQ(refine->sizeField()->text(), QString::number(c.size));
        refine->lOK();
        // The first and last selected pixel: 17 and 42 for a side of 26, 23 and 36 for a side of
        // 14. The pixels next to them, just outside, must be below half.
        const int low = 30 - c.side / 2, high = 30 + c.side / 2 - 1;
        EXPECT_GE(byteAt(low, 30), 128);
        EXPECT_GE(byteAt(high, 30), 128);
        EXPECT_LT(byteAt(low - 1, 30), 128);
        EXPECT_LT(byteAt(high + 1, 30), 128);
        EXPECT_GE(byteAt(30, low), 128);
        EXPECT_LT(byteAt(30, high + 1), 128);
    }
}

TEST_F(RefineSelectionTest, AGrownEdgeStopsAtTheImagesSides)
{
    selection->selectRect({0, 20, 20, 20}, IMSelectionServices::kModeNew);
    ZVRefineSelectionController* refine = open();
    ASSERT_TRUE(refine);
    slide(refine->sizeSlider(), 3);
    refine->lOK();
    // The left edge is already at the image's side and stays at 0, so the width grows by 3 only.
    // Top and bottom are both free, and the height grows by 6.
    EXPECT_EQ(selection->maskRect(), (platform::Rect{0, 17, 23, 26}));
}

TEST_F(RefineSelectionTest, OkWithEverythingAtZeroChangesNothing)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    const auto before = maskBytes();
    // Closes the undo group of selectRect, so that its name can be read before the panel opens.
    platform::RunLoop::runPendingActionsForTesting();
    platform::UndoManager* undo = document->undoManager();
    ASSERT_EQ(undo->undoActionName(), "Selection");
    const QString undoName = undo->undoActionName();
    ZVRefineSelectionController* refine = open();
    ASSERT_TRUE(refine);
    refine->lOK();
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(maskBytes(), before);
    // The top of the undo stack is still the selecting itself. An undo step without effect would
    // show up here under another name.
    EXPECT_EQ(undo->undoActionName(), undoName);
    EXPECT_FALSE(undo->canRedo());
    EXPECT_FALSE(selection->isSelectionDrawingDisabled());
}

TEST_F(RefineSelectionTest, UndoBringsTheOldSelectionBackAndRedoTheRefinedOne)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    const auto before = maskBytes();
    ZVRefineSelectionController* refine = open();
    ASSERT_TRUE(refine);
    slide(refine->sizeSlider(), 4);
    refine->lOK();
    // The group has to be closed before undo() is called, or the refinement would not yet be a
    // finished step.
    platform::RunLoop::runPendingActionsForTesting();
    const auto refined = maskBytes();
    ASSERT_NE(refined, before);
    platform::UndoManager* undo = document->undoManager();
    EXPECT_EQ(undo->undoActionName(), "Refine Selection");
    undo->undo();
    platform::RunLoop::runPendingActionsForTesting();
    // The whole mask is compared byte by byte, so soft edge values must come back exactly too.
    EXPECT_EQ(maskBytes(), before);
    EXPECT_EQ(undo->redoActionName(), "Refine Selection");
    undo->redo();
    // Redo has to restore the refined mask as it was.
    EXPECT_EQ(maskBytes(), refined);
}

TEST_F(RefineSelectionTest, FeatherBlursTheEdgeByTheCurvesRadius)
{
    // A wider blur spreads the edge further: the byte just outside grows.
    int previous = 0;
    // By the feather curve these settings are radii of 0.5, 1 and 4.
    for (int feather : {5, 10, 20}) {
        SCOPED_TRACE(feather);
        selection->selectRect(kSquare, IMSelectionServices::kModeNew);
        ZVRefineSelectionController* refine = open();
        ASSERT_TRUE(refine);
        slide(refine->featherSlider(), feather);
        refine->lOK();
        // Column 19 is the first outside the square's left edge. It must gain coverage with each
        // radius but stay under half, so that feathering softens the edge without moving it.
        const int outside = byteAt(19, 30);
        EXPECT_GT(outside, previous);
        EXPECT_LT(outside, 128);
        EXPECT_GT(byteAt(21, 30), 128);
        // The next setting is measured against this one. The first is measured against 0, so even
        // the smallest feather must leave some coverage outside.
        previous = outside;
    }
}

TEST_F(RefineSelectionTest, DraggingSizeBackAndForthReusesTheStrokeCache)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    ZVRefineSelectionController* refine = open();
    ASSERT_TRUE(refine);
    // One jump to 10 builds all ten iterations at once. This fills the cache that the rest of the
    // test draws on.
    slide(refine->sizeSlider(), 10);
    EXPECT_EQ(refine->strokeIterationsAccumulated(), 10);
    // The counter belongs to the class and runs on across tests, so only the difference from here
    // on means anything.
    const long passes = ZVStrokeFilter::passesRequested();
    for (int size = 9; size >= 2; --size)
        slide(refine->sizeSlider(), size);
    for (int size = 3; size <= 10; ++size)
        slide(refine->sizeSlider(), size);
    // Shrinking uses the same cache: sizes down to -10 need no further pass after 10 has been
    // reached.
    for (int size = -1; size >= -10; --size)
        slide(refine->sizeSlider(), size);
    // A cache thrown away on any change of size would still give the right mask but would raise
    // this count, making each step of a drag dear.
    EXPECT_EQ(ZVStrokeFilter::passesRequested(), passes);
    EXPECT_EQ(refine->strokeIterationsAccumulated(), 10);
    refine->lCancel();
    EXPECT_EQ(refine->strokeIterationsAccumulated(), 0);
}

TEST_F(RefineSelectionTest, ASliderIsInActionFromPressToReleaseAndItsFieldFollowsTheDrag)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    ZVRefineSelectionController* refine = open();
    ASSERT_TRUE(refine);
    ZVRefineSelectionTrackingSlider* size = refine->sizeSlider();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(size->window()));
    const int y = size->height() / 2;
    // Pressed without releasing, so that the state in the middle of a drag can be looked at.
    QTest::mousePress(size, Qt::LeftButton, {}, QPoint(size->width() / 2, y));
    EXPECT_TRUE(size->isInAction());
    EXPECT_TRUE(refine->lIsInAction());
    // Built by hand as in a real drag: the move itself has no button, but the left one is listed
    // as held.
    QMouseEvent move(QEvent::MouseMove, QPointF(size->width() - 4, y), size->mapToGlobal(QPointF(size->width() - 4, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(size, &move);
    EXPECT_GT(size->intValue(), 50);
    // Checked while the button is still down, since the field must follow the drag and not wait
    // for the release.
    EXPECT_EQ(refine->sizeField()->text(), QString::number(size->intValue()));
    QTest::mouseRelease(size, Qt::LeftButton, {}, QPoint(size->width() - 4, y));
    EXPECT_FALSE(size->isInAction());
    EXPECT_FALSE(refine->lIsInAction());
    refine->lCancel();
}

TEST_F(RefineSelectionTest, ReopeningStartsFromZero)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    ZVRefineSelectionController* refine = open();
    ASSERT_TRUE(refine);
    slide(refine->sizeSlider(), 5);
    slide(refine->smoothSlider(), 3);
    slide(refine->featherSlider(), 7);
    refine->lCancel();
    // Three settings were moved in the preview, yet after Cancel the square still has its 20 × 20
    // = 400 pixels. Only OK may change the mask.
    EXPECT_EQ(selectedCount(), 400);
    // The document keeps one controller and shows it again, so the old slider values would still
    // be there if opening did not reset them.
    ASSERT_EQ(open(), refine);
    EXPECT_EQ(made.size(), 1u);
    for (ZVRefineSelectionTrackingSlider* slider : {refine->sizeSlider(), refine->smoothSlider(), refine->featherSlider()})
        EXPECT_EQ(slider->doubleValue(), 0);
    EXPECT_EQ(refine->featherField()->text(), "0");
    refine->lCancel();
}

TEST_F(RefineSelectionTest, OkCommitsFloatingContentFirstAndBothButtonsRestoreFlushingAndAnts)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    const auto layer = document->magickWand().rootLayer()->sublayers().front();
    // Lifts the selected part of the layer into floating content, the state that OK has to deal
    // with before it can change the mask.
    ASSERT_TRUE(selection->createSelectionContentLayerWithCurrentSelectionAndLayer(layer, true));
    ASSERT_TRUE(selection->hasSelectionContent());
    // Cancel has to come first. It leaves the content floating for the second round, whereas OK
    // sets it down and there would be none left for Cancel.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ZVRefineSelectionController* refine = open();
        ASSERT_TRUE(refine);
        // Flushing is held off while the panel is open. Both ways of closing must allow it again.
        EXPECT_TRUE(document->magickWand().isFlushingDisabled());
        slide(refine->sizeSlider(), 2);
        ok ? refine->lOK() : refine->lCancel();
        // Cancel leaves the content floating; OK sets it down before changing the selection.
        EXPECT_EQ(selection->hasSelectionContent(), !ok);
        EXPECT_FALSE(document->magickWand().isFlushingDisabled());
        EXPECT_FALSE(selection->isSelectionDrawingDisabled());
        EXPECT_FALSE(document->magickWand().renderer()->overlayLayer());
    }
    // Only the OK round took effect: the square grew by 2 on each side, from 20 to 18 and from a
    // side of 20 to 24. Had Cancel kept its own growth, it would be larger.
    EXPECT_EQ(selection->maskRect(), (platform::Rect{18, 18, 24, 24}));
}

TEST_F(RefineSelectionTest, PreviewScreenshots)
{
    selection->selectRect(kSquare, IMSelectionServices::kModeNew);
    ZVRefineSelectionController* refine = open();
    ASSERT_TRUE(refine);
    // Shrunk, unchanged and grown, for comparing the tint by eye. Apart from the panel opening,
    // nothing is asserted.
    for (const int size : {-5, 0, 5}) {
        slide(refine->sizeSlider(), size);
        QTest::qWait(30);
        const QImage shot = windowController->documentWindow()->grab().toImage();
        // Saved at twice the size, which makes the one-pixel steps at the edge easier to see.
        shot.scaled(shot.size() * 2).save(QStringLiteral("/tmp/i101-refine-size%1.png").arg(size));
    }
    refine->lCancel();
}

}  // namespace ZVRefineSelectionControllerTest
