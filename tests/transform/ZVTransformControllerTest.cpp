// The transform controller on a real document window: beginning from the
// Edit menu's tags, rotations and flips at once, the panel and the action
// menu, the two levels of undo, and the window's glue.

#include "TransformTestSupport.h"

#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersShellService.h"
#include "model/IMRootLayer.h"
#include "model/IMSelectionLayer.h"
#include "model/ZVUndoManager.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "transform/ZVTransformControlPanel.h"
#include "transform/ZVTransformUndoManager.h"
#include "window/ZVActionTipAnimator.h"

#include <QMenu>

namespace ZVTransformControllerTest {

namespace {

using namespace transformtest;
using platform::Point;

// The interactive kinds stand in until their own operations exist.
class StandInFree : public AffineTestOperation {
public:
    // The zero size takes the place of whatever the base constructor set.
    StandInFree()
    {
        // The box's own size: the preview places the layers as they are.
        width = height = 0;
    }
    QString operationID() const override { return QStringLiteral("StandInFree"); }
    // Width is read off the live control points of layer 1's box: point 0 is the lower left corner
    // and point 6 lies on the right edge. For a layer at x 2, 4 wide, that is 6 - 2 = 4. Moving
    // the box changes both points alike and leaves the size as it was.
    double currentWidth() const override { return controlPointOfType(1, 6).x - controlPointOfType(1, 0).x; }
    // Control points count y upwards, so the top point 2 minus the bottom point 0 gives a positive
    // height.
    double currentHeight() const override { return controlPointOfType(1, 2).y - controlPointOfType(1, 0).y; }
    void _forceUpdateCursor() override {}
};

// Serves three registered types but reports kTypeSkew for each of them. A check on typeTag
// therefore holds only for 30002; a test that switches to 30003 or 30004 has to look at
// currentTransformType instead.
class StandInSkew : public PerspectiveTestOperation {
public:
    QString operationID() const override { return QStringLiteral("StandInSkew"); }
    int typeTag() const override { return kTypeSkew; }
    void _forceUpdateCursor() override {}
};

class TransformControllerTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // A skip inside the base SetUp returns only from that function, so control comes back
        // here. Without this check the rest would run on a fixture that was never fully set up.
        if (IsSkipped())
            return;
        // The registration is static and not tied to one controller. The makers capture nothing,
        // so they can outlive this test, and each call hands out a fresh operation with its own
        // control points.
        ZVTransformController::registerOperationMaker(30001, [] { return std::make_shared<StandInFree>(); });
        for (qint64 type : {30002, 30003, 30004})
            ZVTransformController::registerOperationMaker(type, [] { return std::make_shared<StandInSkew>(); });
    }

    // Left half red, right half blue, over the rectangle.
    void paintHalves(const platform::Rect& rect)
    {
        // Integer division: a rectangle 8 wide gives 4 red and 4 blue columns. Use an even width,
        // or the halves differ by a column and a mirrored picture no longer matches by position.
        const int half = int(rect.size.width) / 2;
        // Pixel lists the bytes as blue, green, red, alpha, so {0, 0, 255, 255} is red and {255,
        // 0, 0, 255} is blue. The expected pixels in the tests below use the same order.
        paint(*layer, rect, [half](int x, int) { return x < half ? Pixel{0, 0, 255, 255} : Pixel{255, 0, 0, 255}; });
    }
    // Takes a snapshot for whole-picture comparison. Rows are copied one at a time at rowBytes
    // steps but only 4 * width bytes each, so padding at the end of a row can't make two equal
    // pictures differ. An 8 × 4 layer gives 4 runs of 32 bytes, 128 in all.
    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> out;
        const auto& holder = layer->layerPixelsHolder();
        const platform::Rect rect = layer->layerRect();
        for (int y = 0; y < int(rect.size.height); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(holder->bytes()) + std::size_t(y) * holder->rowBytes();
            out.insert(out.end(), row, row + 4 * int(rect.size.width));
        }
        return out;
    }
    // Asks for the real manager by name because document->undoManager() answers the transform's
    // own manager while a transform runs. Checks on the document's history must go through here to
    // mean the same thing before, during and after a transform.
    platform::UndoManager& documentUndo() const { return *document->_realUndoManager(); }
    // Runs the actions waiting on the run loop, as the end of an event would. The tests call it
    // after their setup, so that painting and the transform fall in different turns, and again
    // before they read most of the undo state.
    void endTurn() const { platform::RunLoop::runPendingActionsForTesting(); }
    // One pixel of the layer's own bytes at an image point.
    Pixel pixelAt(int x, int y) const
    {
        // The holder's bytes begin at the layer's own corner, not at the image's, so the layer
        // origin is taken off first. With the layer at {4, 2, 4, 8}, image point (7, 9) is row 7
        // and column 3, 12 bytes into that row. The point must lie inside layerRect, since nothing
        // here checks it.
        const auto& holder = layer->layerPixelsHolder();
        const platform::Rect rect = layer->layerRect();
        const auto* p = static_cast<const std::uint8_t*>(holder->bytes())
            + std::size_t(y - int(rect.origin.y)) * holder->rowBytes() + 4 * std::size_t(x - int(rect.origin.x));
        return {p[0], p[1], p[2], p[3]};
    }
};

// Runs tag 30006, which finishes within the menu call: no active transform, panel or layer editor
// is left behind. The result is checked by place, by colour and byte for byte through undo and
// redo.
TEST_F(TransformControllerTest, ARotationFromTheMenuTurnsTheLayerAtOnceAsOneNamedDocumentStep)
{
    paintHalves({2, 4, 8, 4});
    const std::vector<std::uint8_t> before = bytes();
    // Closes the turn in which the layer was painted, so the rotation is registered in a turn of
    // its own.
    endTurn();
    window->menu_edit_transform_begin(30006);
    endTurn();
    EXPECT_FALSE(controller->transformIsActive());
    // The panel may not exist yet, so the pointer is tested before it is asked whether it is
    // visible.
    EXPECT_FALSE(controller->panel() && controller->panel()->isVisible()) << "no panel";
    EXPECT_EQ(layer->layerEditor(), nullptr);
    // A quarter turn right about the centre (6, 6): 4 wide and 8 high, red on top.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{4, 2, 4, 8}));
    // The two opposite corners fix the direction. A left turn would give the same rectangle, but
    // with blue at the top.
    EXPECT_EQ(pixelAt(4, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(7, 9), (Pixel{255, 0, 0, 255}));
    // An assertion rather than an expectation, because the next line uses the animator's pointer.
    ASSERT_TRUE(ZVActionTipAnimator::sharedAnimatorIfExists());
    // QChar(176) is the degree sign, put in by number so that the text doesn't depend on the
    // encoding of the source.
    EXPECT_EQ(ZVActionTipAnimator::sharedAnimatorIfExists()->message(), QString("Rotate 90%1 Right").arg(QChar(176)));
    ASSERT_TRUE(documentUndo().canUndo());
    EXPECT_EQ(documentUndo().undoActionName(), QString("Rotate 90%1 Right").arg(QChar(176)));

    // Kept so that redo can be held to exactly the bytes of the first run, not just to the same
    // rectangle.
    const std::vector<std::uint8_t> turned = bytes();
    documentUndo().undo();
    endTurn();
    EXPECT_EQ(layer->layerRect(), (platform::Rect{2, 4, 8, 4}));
    EXPECT_EQ(bytes(), before);
    documentUndo().redo();
    endTurn();
    EXPECT_EQ(layer->layerRect(), (platform::Rect{4, 2, 4, 8}));
    EXPECT_EQ(bytes(), turned);
    EXPECT_EQ(windowtest::TestApplication::beeps, 0);
}

// Mirroring keeps the rectangle, so only the pixels show that anything happened. Column x goes to
// 11 - x: the outermost columns 2 and 9 swap, and red and blue change sides.
TEST_F(TransformControllerTest, FlipsMirrorExactly)
{
    paintHalves({2, 4, 8, 4});
    window->menu_edit_transform_begin(30008);
    endTurn();
    EXPECT_EQ(layer->layerRect(), (platform::Rect{2, 4, 8, 4}));
    EXPECT_EQ(pixelAt(2, 4), (Pixel{255, 0, 0, 255})) << "blue on the left";
    EXPECT_EQ(pixelAt(9, 7), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(documentUndo().undoActionName(), "Flip Horizontal");
}

// Covers the refusal path for a free transform, a rotation and Transform Selection. Each must undo
// what it had begun to set up: paging is allowed again and the saved undo state is empty.
TEST_F(TransformControllerTest, AnEmptyLayerBeepsAndLeavesNoTrace)
{
    // The layer gets an area of its own but every pixel has alpha 0, so "empty" here means nothing
    // visible rather than no pixels.
    paint(*layer, {0, 0, 4, 4}, [](int, int) { return Pixel{0, 0, 0, 0}; });
    endTurn();
    EXPECT_FALSE(window->validateMenuItem(30000));
    EXPECT_FALSE(window->validateMenuItem(30006));
    for (int tag : {30000, 30006, 30012}) {
        // Called directly, past the menu validation checked above, so the controller has to refuse
        // by itself. One beep for each of the three tags makes the 3 expected below.
        window->menu_edit_transform_begin(tag);
        EXPECT_FALSE(controller->transformIsActive()) << tag;
        EXPECT_FALSE(layer->isAutoFaultingDisabled()) << tag;
        EXPECT_TRUE(controller->transformUndoMasterDictionary().isEmpty()) << tag;
    }
    EXPECT_EQ(windowtest::TestApplication::beeps, 3);
    endTurn();
    EXPECT_FALSE(documentUndo().canUndo());
}

// Follows one transform through its whole life: begin, a move with inner undo and redo, OK, then
// undo and redo in the document. While it runs the inner manager holds "Move"; afterwards the
// document holds a single step, "Transform".
TEST_F(TransformControllerTest, AFreeTransformRunsUntilOKAndIsOneDocumentStep)
{
    paintOpaque({2, 2, 4, 4});
    endTurn();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    int stateChanges = 0;
    // Counts the announcements of a start or an end: 1 after the begin and 2 after OK. The block
    // holds a reference to the local counter, so the observer has to be removed before the test
    // returns.
    const auto token = center.addObserver(ZVTransformOperation::StateChangedNotification, controller,
                                          [&](const platform::Notification&) { ++stateChanges; });
    EXPECT_TRUE(window->validateMenuItem(30000));
    window->menu_edit_transform_begin(30000);
    ASSERT_TRUE(controller->transformIsActive());
    EXPECT_EQ(stateChanges, 1);
    // The menu tag 30000 only means "begin"; the type it opens with is 30001, the free transform.
    EXPECT_EQ(controller->currentTransformType(), 30001);
    ASSERT_TRUE(controller->panel());
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_EQ(controller->panel()->selectedPageIdentifier(), "FREE");
    // Undo commands sent to the document thus act on the inner steps while the box is up.
    EXPECT_EQ(document->undoManager(), controller->transformUndoManager()) << "the document answers the transform's";
    EXPECT_TRUE(layer->isAutoFaultingDisabled());
    EXPECT_FALSE(window->validateMenuItem(3004)) << "editing menus are off";
    EXPECT_EQ(window->transformContextualMenu(), controller->contextualMenu());

    // A move of the box: one step inside the transform.
    auto* operation = dynamic_cast<StandInFree*>(controller->activeOperation().get());
    // A null cast would mean the controller made its operation by some other route than the maker
    // registered in SetUp.
    ASSERT_TRUE(operation);
    // The order matters: the points are saved before the move, so that the step registered
    // afterwards has the old box to go back to. Saved after moveBy, undo would bring back the
    // moved box.
    operation->__saveControlPointsForUndo();
    operation->moveBy(6, 0);
    controller->registerUndoWithActionName("Move", false);
    // moveBy changes only the box. This call carries the change into the running transform, and a
    // later commit works from it.
    controller->updateActiveOperationTransformWithInfo({});
    endTurn();
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), "Move");
    // Nothing else gets into the transform's history meanwhile.
    document->undoManager()->registerUndoWithTarget(this, [] {});
    document->undoManager()->setActionName("Stray");
    endTurn();
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), "Move");

    controller->transformUndoManager()->undo();
    // Control points count y from the bottom of an image 20 high. The layer covers rows 2 to 6
    // from the top, so its lower edge is at 20 - 6 = 14.
    EXPECT_EQ(controller->activeOperation()->controlPointOfType(1, 0), (Point{2, 14}));
    endTurn();
    controller->transformUndoManager()->redo();
    // Redo puts back the move of 6: 2 + 6 = 8, with y unchanged.
    EXPECT_EQ(controller->activeOperation()->controlPointOfType(1, 0), (Point{8, 14}));

    controller->okAction(nullptr);
    EXPECT_FALSE(controller->transformIsActive());
    EXPECT_EQ(stateChanges, 2);
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_FALSE(layer->isAutoFaultingDisabled());
    EXPECT_EQ(layer->layerRect(), (platform::Rect{8, 2, 4, 4}));
    endTurn();
    // Once the turn has ended the document answers its own manager again. The cast brings both
    // sides to the same base pointer type for the comparison.
    EXPECT_EQ(document->undoManager(), static_cast<platform::UndoManager*>(document->_realUndoManager()));
    EXPECT_EQ(documentUndo().undoActionName(), "Transform");
    // One undo takes back the whole transform, whatever inner steps it had: the layer goes
    // straight from x 8 to x 2.
    documentUndo().undo();
    endTurn();
    EXPECT_EQ(layer->layerRect(), (platform::Rect{2, 2, 4, 4}));
    documentUndo().redo();
    endTurn();
    EXPECT_EQ(layer->layerRect(), (platform::Rect{8, 2, 4, 4}));
    center.removeObserver(token);
}

// Leaves a transform by both ways of cancelling, once after a move and once untouched. Beginning
// again after the first cancel also shows that it left the controller ready for use.
TEST_F(TransformControllerTest, CancelAndCommandPeriodLeaveNoStep)
{
    paintOpaque({2, 2, 4, 4});
    endTurn();
    window->menu_edit_transform_begin(30000);
    auto* operation = dynamic_cast<StandInFree*>(controller->activeOperation().get());
    ASSERT_TRUE(operation);
    operation->moveBy(6, 0);
    controller->updateActiveOperationTransformWithInfo({});
    controller->cancelAction(nullptr);
    EXPECT_FALSE(controller->transformIsActive());
    EXPECT_EQ(layer->layerEditor(), nullptr);
    // Compares the covered area of the picture, not only the layer's rectangle, so leftovers of
    // the preview at the moved place would show.
    EXPECT_EQ(coverage(), picture({{2, 2, 4, 4}}));
    endTurn();
    EXPECT_FALSE(documentUndo().canUndo());

    window->menu_edit_transform_begin(30000);
    ASSERT_TRUE(controller->transformIsActive());
    ZVViewEvent key;
    key.type = ZVViewEvent::Type::KeyDown;
    key.characters = QStringLiteral(".");
    key.modifierFlags = platform::CommandKeyMask;
    // True means that the window took the key equivalent itself.
    EXPECT_TRUE(window->performKeyEquivalent(key));
    EXPECT_FALSE(controller->transformIsActive());
    endTurn();
    EXPECT_FALSE(documentUndo().canUndo());
}

// OK counts as a commit even with the box where it began: the document gains a "Transform" step
// although the layer's rectangle stays the same. Cancel is the way out that leaves no step.
TEST_F(TransformControllerTest, OKWithoutAChangeStillRegistersTheTransform)
{
    paintOpaque({2, 2, 4, 4});
    endTurn();
    window->menu_edit_transform_begin(30000);
    controller->okAction(nullptr);
    endTurn();
    EXPECT_EQ(documentUndo().undoActionName(), "Transform");
    EXPECT_EQ(layer->layerRect(), (platform::Rect{2, 2, 4, 4}));
}

// With one layer and a selection, only the selected pixels are lifted and moved, the selection
// travels with them, and a single undo brings both back.
TEST_F(TransformControllerTest, WithASelectionAndOneLayerTheBoxIsTheSelectionsAndTheRestStays)
{
    paintOpaque({0, 0, 8, 8});
    selectImageRect({0, 0, 4, 4});
    endTurn();
    window->menu_edit_transform_begin(30000);
    ASSERT_TRUE(controller->transformIsActive());
    auto* operation = dynamic_cast<StandInFree*>(controller->activeOperation().get());
    ASSERT_TRUE(operation);
    // The selection covers rows 0 to 4 from the top. Counted from the bottom of the 20 high image
    // its lower edge is 20 - 4 = 16. A box round the whole layer would be 8 × 8.
    EXPECT_EQ(operation->boundsOfCorners(1), (platform::Rect{0, 16, 4, 4}));
    operation->moveBy(10, 0);
    controller->updateActiveOperationTransformWithInfo({});
    controller->okAction(nullptr);
    // The lifted 4 × 4 leaves a hole at the top left. What remains is the top right quarter and
    // the lower half, and the piece itself stands at x 10. The areas add up to 16 + 32 + 16 = 64,
    // the pixels of the 8 × 8 square.
    EXPECT_EQ(coverage(), picture({{4, 0, 4, 4}, {0, 4, 8, 4}, {10, 0, 4, 4}}));
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), (platform::Rect{10, 0, 4, 4}));
    endTurn();
    documentUndo().undo();
    endTurn();
    EXPECT_EQ(coverage(), picture({{0, 0, 8, 8}}));
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), (platform::Rect{0, 0, 4, 4})) << "the selection too";
}

// Tag 30012 uses the same free box, but what it transforms is the selection. The layer below must
// keep its pixels even where the selection leaves them.
TEST_F(TransformControllerTest, TransformSelectionMovesTheSelectionAloneAndBeepsWithoutOne)
{
    paintOpaque({0, 0, 8, 8});
    endTurn();
    window->menu_edit_transform_begin(30012);
    EXPECT_FALSE(controller->transformIsActive());
    EXPECT_EQ(windowtest::TestApplication::beeps, 1);

    selectImageRect({0, 0, 4, 4});
    window->menu_edit_transform_begin(30012);
    ASSERT_TRUE(controller->transformIsActive());
    EXPECT_EQ(controller->currentTransformType(), 30001);
    // Asserted first because front() must not be called on an empty list.
    ASSERT_EQ(controller->layersToTransform().size(), 1u);
    EXPECT_TRUE(controller->layersToTransform().front()->isSelectionLayer());
    dynamic_cast<StandInFree*>(controller->activeOperation().get())->moveBy(10, 0);
    controller->updateActiveOperationTransformWithInfo({});
    controller->okAction(nullptr);
    EXPECT_EQ(coverage(), picture({{0, 0, 8, 8}})) << "the pixels stay";
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), (platform::Rect{10, 0, 4, 4}));
}

// Switching type first writes a changed box into the layer, then starts the new operation on the
// result. The inner step therefore has to carry pixels, box and type together, and undo and redo
// must bring all three back.
TEST_F(TransformControllerTest, ATypeChangeIsAnInnerStepAndUndoBringsBackTheFreeBox)
{
    paintOpaque({2, 2, 4, 4});
    endTurn();
    window->menu_edit_transform_begin(30000);
    auto* free = dynamic_cast<StandInFree*>(controller->activeOperation().get());
    ASSERT_TRUE(free);
    free->moveBy(6, 0);
    controller->updateActiveOperationTransformWithInfo({});

    controller->actionMenuAction(30001);
    // The move above was never registered as a step, so the history is empty here unless picking
    // the current type had added one.
    EXPECT_FALSE(controller->transformUndoManager()->canUndo()) << "the current type does nothing";
    controller->actionMenuAction(30002);
    endTurn();
    EXPECT_EQ(controller->currentTransformType(), 30002);
    EXPECT_EQ(controller->activeOperation()->typeTag(), 30002);
    EXPECT_EQ(controller->panel()->selectedPageIdentifier(), "SKEW");
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), "Change Transform Type");
    // The move of 6 is now in the layer itself, from x 2 to x 8, before the new type begins.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{8, 2, 4, 4})) << "baked when dirty";
    EXPECT_EQ(controller->activeOperation()->boundsOfCorners(1), (platform::Rect{8, 14, 4, 4})) << "the new box";

    controller->transformUndoManager()->undo();
    endTurn();
    EXPECT_EQ(controller->activeOperation()->typeTag(), 30001);
    EXPECT_EQ(controller->currentTransformType(), 30001);
    EXPECT_EQ(layer->layerRect(), (platform::Rect{2, 2, 4, 4})) << "the pixels from before the change";
    // Undo takes back the baking, not the move: the layer is at x 2 again while the free box still
    // stands at x 8, as it did just before the change.
    EXPECT_EQ(controller->activeOperation()->controlPointOfType(1, 0), (Point{8, 14}));
    controller->transformUndoManager()->redo();
    endTurn();
    EXPECT_EQ(controller->activeOperation()->typeTag(), 30002);
    EXPECT_EQ(layer->layerRect(), (platform::Rect{8, 2, 4, 4}));
    controller->cancelAction(nullptr);
    // Cancel goes back to the state from the begin, past the pixels that the type change had
    // baked.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{2, 2, 4, 4}));
}

// A rotation chosen while the box is up is applied to the layer at once, but the free transform
// stays active and the turn becomes an inner step. Reset and cancel are then tried on top of it.
TEST_F(TransformControllerTest, ARotateInAFreeTransformTurnsAboutTheBoxsMiddleAsOneInnerStep)
{
    paintHalves({2, 4, 8, 4});
    endTurn();
    window->menu_edit_transform_begin(30000);
    auto* free = dynamic_cast<StandInFree*>(controller->activeOperation().get());
    ASSERT_TRUE(free);
    // Point 8 is put far outside the box. If the turn used it, the layer would land somewhere
    // else, so the rectangle expected below shows that the box's own middle counts.
    free->setControlPoint({30, 30}, 1, 8); // a moved centre
    controller->actionMenuAction(30006);
    endTurn();
    EXPECT_EQ(layer->layerRect(), (platform::Rect{4, 2, 4, 8}));
    EXPECT_EQ(controller->activeOperation()->typeTag(), 30001) << "the transform goes on";
    // The box before the turn is {2, 12, 8, 4} with its middle at (6, 14). With the sides swapped
    // to 4 × 8 about that point, it begins at (6 - 2, 14 - 4) = (4, 10).
    EXPECT_EQ(controller->activeOperation()->boundsOfCorners(1), (platform::Rect{4, 10, 4, 8}));
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), QString("Rotate 90%1 Right").arg(QChar(176)));
    controller->transformUndoManager()->undo();
    endTurn();
    EXPECT_EQ(layer->layerRect(), (platform::Rect{2, 4, 8, 4}));

    // Reset: the layers back, the inner steps forgotten.
    controller->actionMenuAction(30006);
    controller->actionMenuAction(30011);
    EXPECT_EQ(layer->layerRect(), (platform::Rect{2, 4, 8, 4}));
    EXPECT_FALSE(controller->transformUndoManager()->canUndo());
    EXPECT_EQ(ZVActionTipAnimator::sharedAnimatorIfExists()->message(), "Reset Transform");
    EXPECT_TRUE(controller->transformIsActive());
    // After a reset, a cancel still brings the layers back.
    controller->actionMenuAction(30008);
    EXPECT_EQ(pixelAt(2, 4), (Pixel{255, 0, 0, 255}));
    controller->cancelAction(nullptr);
    // Red on the left again: the reset dropped the inner steps but not the pixels saved for
    // cancelling.
    EXPECT_EQ(pixelAt(2, 4), (Pixel{0, 0, 255, 255}));
}

TEST_F(TransformControllerTest, TheActionMenuChecksTheCurrentTypeAndHasNoTransformAgain)
{
    paintOpaque({2, 2, 4, 4});
    window->menu_edit_transform_begin(30000);
    QMenu* menu = controller->contextualMenu();
    ASSERT_TRUE(menu);
    // Emitting the signal by name runs whatever the menu does on opening, without showing it. The
    // check marks are read after that, as a user would see them.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    int checked = 0;
    for (QAction* item : menu->actions()) {
        // An item without data reads as 0, so separators pass this check.
        EXPECT_NE(item->data().toInt(), 30010);
        if (item->isChecked()) {
            ++checked;
            EXPECT_EQ(item->data().toInt(), 30001);
        }
    }
    // The check inside the loop says nothing if no item is checked; the count closes that gap.
    EXPECT_EQ(checked, 1);
    controller->cancelAction(nullptr);
}

// Drives the two answers of the closing alert through the operation itself. Apply must end as OK
// does and Don't Apply as cancel does.
TEST_F(TransformControllerTest, ClosingTheWindowMidTransformAsksToApply)
{
    paintOpaque({2, 2, 4, 4});
    window->menu_edit_transform_begin(30000);
    auto* operation = controller->activeOperation().get();
    ASSERT_TRUE(operation);
    EXPECT_TRUE(operation->showEndOperationAlertWhenClosingDocument());
    dynamic_cast<StandInFree*>(operation)->moveBy(6, 0);
    controller->updateActiveOperationTransformWithInfo({});
    operation->commitCurrentViewInterfaceOperation(); // the alert's Apply
    EXPECT_FALSE(controller->transformIsActive());
    EXPECT_EQ(layer->layerRect(), (platform::Rect{8, 2, 4, 4}));

    window->menu_edit_transform_begin(30000);
    // The first transform has ended, so the pointer is fetched again from the new one instead of
    // using the old value.
    operation = controller->activeOperation().get();
    dynamic_cast<StandInFree*>(operation)->moveBy(-6, 0);
    controller->updateActiveOperationTransformWithInfo({});
    operation->cancelCurrentViewInterfaceOperation(); // Don't Apply
    // Applied, the move of -6 would have put the layer at x 2. It stays where the first transform
    // left it.
    EXPECT_EQ(layer->layerRect(), (platform::Rect{8, 2, 4, 4}));
}

} // namespace

namespace {

// With several layers the selection doesn't limit the transform: it is dropped at the begin, and
// the box goes round all the chosen layers. Neither that drop nor its return may show up in the
// document's history.
TEST_F(TransformControllerTest, SeveralLayersDropTheSelectionWithoutAStepAndCancelBringsItBack)
{
    paintOpaque({0, 0, 4, 4});
    auto second = IMBitmapLayer::create();
    paint(*second, {10, 10, 4, 4}, [](int, int) { return Pixel{0, 255, 0, 255}; });
    document->magickWand().rootLayer()->insertSublayer(second, 0);
    // The sublayer went straight into the model, so the layers controller reloads before it is
    // asked to select the new layer.
    ZVLayersController::sharedInstance().loadLayers();
    ZVLayersController::sharedInstance().selectLayers({layer, second});
    selectImageRect({0, 0, 2, 2});
    endTurn();
    // Clears the steps made by the setup, so that canUndo at the end speaks only of the transform.
    documentUndo().removeAllActions();

    window->menu_edit_transform_begin(30000);
    ASSERT_TRUE(controller->transformIsActive());
    EXPECT_FALSE(selection().hasSelection()) << "dropped";
    // The layers at {0, 0, 4, 4} and {10, 10, 4, 4} together cover 14 × 14 from the top left, and
    // 20 - 14 = 6 is the lower edge counted from the bottom.
    EXPECT_EQ(controller->activeOperation()->boundsOfCorners(1), (platform::Rect{0, 6, 14, 14})) << "the union";
    controller->cancelAction(nullptr);
    EXPECT_TRUE(selection().hasSelection());
    EXPECT_EQ(selection().selectionRectInViewCoordinates(), (platform::Rect{0, 0, 2, 2}));
    endTurn();
    EXPECT_FALSE(documentUndo().canUndo()) << "neither the drop nor the cancel is a step";
}

// In quick mask mode the document answers the mask's own undo manager. A committed flip has to be
// registered there, since Undo would not reach it in the document's real manager.
TEST_F(TransformControllerTest, InQuickMaskModeTheCommittedTransformIsAStepOfTheMasksHistory)
{
    paintOpaque({2, 2, 4, 4});
    endTurn();
    window->toggleQuickMask();
    ASSERT_TRUE(document->magickWand().isQuickMaskMode());
    ASSERT_TRUE(document->magickWand().quickMaskUndoManager());
    selectImageRect({0, 0, 4, 4});
    endTurn();
    window->menu_edit_transform_begin(30008);
    endTurn();
    EXPECT_EQ(document->undoManager(), static_cast<platform::UndoManager*>(document->magickWand().quickMaskUndoManager()));
    EXPECT_EQ(document->undoManager()->undoActionName(), "Flip Horizontal") << "Undo reaches the step";
    window->toggleQuickMask();
}

TEST_F(TransformControllerTest, ThePanelHidesWhileAnotherDocumentIsMainAndTheWindowForgetsTheController)
{
    paintOpaque({2, 2, 4, 4});
    window->menu_edit_transform_begin(30000);
    ASSERT_TRUE(controller->panel()->isVisible());
    auto* operation = controller->activeOperation().get();
    // The pair names the document being left and the one becoming main. Here this document is
    // left, so its panel hides; the transform itself goes on, and the reversed pair shows the
    // panel again.
    operation->documentChangedWithInfo({document, nullptr});
    EXPECT_FALSE(controller->panel()->isVisible());
    operation->documentChangedWithInfo({nullptr, document});
    EXPECT_TRUE(controller->panel()->isVisible());
    using Check = bool (ZVViewInterfaceProtocol::*)();
    // While the transform runs the operation must answer true to each of these four questions. The
    // member pointers let one line ask them all of the live operation.
    for (Check check : {&ZVViewInterfaceProtocol::shouldDisableLayersManagement,
                        &ZVViewInterfaceProtocol::shouldDisableSlicesPreview,
                        &ZVViewInterfaceProtocol::shouldDisableCanvasAndLayersDragging,
                        &ZVViewInterfaceProtocol::shouldDisableSwitchingToQuickMask})
        EXPECT_TRUE((operation->*check)());
    controller->cancelAction(nullptr);
    EXPECT_FALSE(controller->panel()->isVisible());
}

} // namespace

namespace {

// A text layer that turns into its opaque rendering when rasterized.
class StandInTextLayer : public IMBitmapLayer {
public:
    StandInTextLayer(ConstructionKey key, ZVLayerPixelsHolder::Pointer holder, const QString& name)
        : IMBitmapLayer(key, std::move(holder), name)
    {
    }
    static std::shared_ptr<StandInTextLayer> make(const platform::Rect& rect)
    {
        // Starts with a small placeholder holder; the pixels that rasterizing will show are kept
        // apart in rendering.
        auto layer = std::make_shared<StandInTextLayer>(ConstructionKey{}, ZVLayerPixelsHolder::smallHolder(),
                                                        QStringLiteral("Text"));
        auto buffer = ZVImageBuffer::initWithSize(rect.size);
        // Fills every byte with 255, row padding included, which makes each pixel opaque white.
        std::fill_n(static_cast<std::uint8_t*>(buffer->bytes()), buffer->rowBytes() * std::size_t(rect.size.height), 255);
        layer->rendering = ZVLayerPixelsHolder::pixelsHolderWithImageBuffer(buffer);
        layer->setLayerOrigin(rect.origin);
        return layer;
    }
    bool isTextLayer() const override { return true; }
    bool TT_isRasterized() const override { return rasterized; }
    void TT_rasterize() override
    {
        rasterized = true;
        // The layer gets a copy, so that a transform can change its pixels while rendering stays
        // as it was for the next time.
        setMagickWandContainer(rendering->copy());
    }
    // Only the flag goes back. The origin is not touched here, so the place that the test checks
    // after a cancel is up to the controller.
    void unrasterize() override { rasterized = false; }
    ZVLayerPixelsHolder::Pointer TT_rasterizedLayerPixelsHolder() override { return rendering; }
    // The size is fixed at 6 × 4, so make must be given a rectangle of that size or the rendering
    // and its rectangle disagree.
    platform::Rect TT_rasterizedLayerRect() override { return {layerOrigin(), {6, 4}}; }

    ZVLayerPixelsHolder::Pointer rendering;
    bool rasterized = false;
};

// A text layer holds back the transform until the sheet is answered: 0 declines and 1 rasterizes
// and goes on. Cancelling the transform must then undo the rasterizing as well.
TEST_F(TransformControllerTest, TextLayersAreRasterizedAfterTheSheetAndCancelMakesThemTextAgain)
{
    auto text = StandInTextLayer::make({3, 3, 6, 4});
    document->magickWand().rootLayer()->insertSublayer(text, 0);
    ZVLayersController::sharedInstance().loadLayers();
    ZVLayersController::sharedInstance().selectLayers({text});
    endTurn();

    // Declined: nothing changed, paging back on.
    window->menu_edit_transform_begin(30000);
    ASSERT_TRUE(controller->rasterizeTypeLayersSheet());
    EXPECT_FALSE(controller->transformIsActive());
    controller->rasterizeTypeLayers_sheetAction(0);
    EXPECT_FALSE(text->rasterized);
    EXPECT_FALSE(text->isAutoFaultingDisabled());
    EXPECT_FALSE(controller->transformIsActive());

    // Accepted: rasterized, then transformed; cancel gives the text back at its origin.
    window->menu_edit_transform_begin(30000);
    ASSERT_TRUE(controller->rasterizeTypeLayersSheet());
    controller->rasterizeTypeLayers_sheetAction(1);
    EXPECT_TRUE(text->rasterized);
    // The transform begins within the sheet's answer, with no second menu call.
    ASSERT_TRUE(controller->transformIsActive());
    dynamic_cast<StandInFree*>(controller->activeOperation().get())->moveBy(5, 0);
    controller->updateActiveOperationTransformWithInfo({});
    controller->cancelAction(nullptr);
    EXPECT_FALSE(text->rasterized);
    EXPECT_EQ(text->layerOrigin(), (Point{3, 3}));

    // Transform Selection never asks.
    selectImageRect({0, 0, 4, 4});
    // The layer is text again after the cancel, so a free transform would ask here. Tag 30012
    // works on the selection alone and needs no rasterized pixels.
    window->menu_edit_transform_begin(30012);
    EXPECT_FALSE(controller->rasterizeTypeLayersSheet());
    controller->cancelAction(nullptr);
}

} // namespace

}  // namespace ZVTransformControllerTest
