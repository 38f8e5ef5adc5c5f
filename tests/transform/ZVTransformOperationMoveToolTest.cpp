// The move tool's transform controls on real canvases: installed on every
// open document by the option, the box of the trimmed content, when it
// hides, the cursor zones, the press that begins a free transform and the
// cursor check after a move is undone.

#include "MoveToolTestSupport.h"

#include "app/ZVDocumentController.h"
#include "layers_palette/ZVLayersShellService.h"
#include "tools/ZVHandTool.h"
#include "tools/ZVKeyboardState.h"
#include "transform/ZVTransformController.h"
#include "transform/ZVTransformCursors.h"
#include "transform/ZVTransformOperationMoveTool.h"
#include "transform/ZVTransformTools.h"
#include "window/ZVViewInterfaceController.h"

namespace ZVTransformOperationMoveToolTest {

using namespace movetooltest;

namespace {

using Point = platform::Point;
using Points = ZVTransformOperation::Points;

// Puts the move tool's transform controls on shown canvases and reads back their box, visibility
// and cursors. Set-up installs the controller hooks, a layers shell and a document controller, and
// starts with the option off. A test then shows a document, turns the option on, has the controls
// set up for the registered documents and draws the overlay. That drawing matters, because the box
// points read afterwards are those the last drawing left in set 0. Option, key state and layers
// shell are shared by the whole process, so tear-down resets them for the next test.
class MoveToolControls : public MoveToolFixture {
protected:
    void SetUp() override
    {
        MoveToolFixture::SetUp();
        // The base fixture may skip the test while it sets up; nothing below is then installed,
        // and TearDown asks the same question so that it doesn't undo what was never done.
        if (IsSkipped())
            return;
        ZVTransformController::install();
        ZVShellService<ZVShellLayers>::install(&shellLayers);
        // The set of collaborators handed back is changed in one hook only and then installed
        // again, so the other hooks in it stay as they came.
        ZVDocumentCollaborators collaborators = ZVDocument::setCollaborators({});
        collaborators.addMoveToolTransformControlsOperationIfNeededOnOpenToDocument = [](ZVDocument& document) {
            ZVTransformController::addMoveToolTransformControlsOperationIfNeededOnOpenToDocument(&document);
        };
        ZVDocument::setCollaborators(std::move(collaborators));
        documentController = std::make_unique<ZVDocumentController>();
        // With the option off from the start, controls found on a document come from a step of the
        // test and not from a setting left behind.
        platform::UserDefaults::standardUserDefaults().setBool(false, ZVMoveTool::showTransformControlsKey);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            ZVKeyboardState::forgetAllKeys();
            platform::UserDefaults::standardUserDefaults().setBool(false, ZVMoveTool::showTransformControlsKey);
            // The documents leave the controller before it is destroyed; the fixture's own list is
            // only read here, so it isn't changed while the loop runs over it.
            for (const auto& document : documents)
                documentController->removeDocument(document.get());
            documentController.reset();
            // The service holds the address of a member of this fixture, so it must be cleared
            // before the fixture goes away.
            ZVShellService<ZVShellLayers>::install(nullptr);
            ZVWindowTransformController::maker() = {};
            ZVWindowTransformController::boxTest() = {};
        }
        MoveToolFixture::TearDown();
    }
    void registerDocuments()
    {
        // Documents already registered are passed over, so a test can call this again after making
        // a further document without adding the earlier ones twice.
        for (const auto& document : documents)
            if (!std::count(documentController->documents().begin(), documentController->documents().end(), document))
                documentController->addDocument(document);
    }
    void switchOption(bool on)
    {
        ZVToolsController::sharedInstance().switchToolOptionsToTool(*tool);
        ZVPlatformButton* box = tool->showTransformControlsButton();
        ASSERT_NE(box, nullptr);
        // A click toggles the box, so it is sent only when the state differs from the one wanted.
        // Asking for a state the box already has does nothing.
        if ((box->state() == ZVOnState) != on)
            box->performClick();
    }
    static ZVTransformOperationMoveTool* controlsOf(ZVDrawWindowController& window)
    {
        auto* chain = dynamic_cast<ZVViewInterfaceController*>(window.view()->viewInterfaceController());
        // Null stands both for a view without such an interface controller and for a chain without
        // the named delegate; the tests read either as no controls installed.
        return chain ? dynamic_cast<ZVTransformOperationMoveTool*>(
                           chain->delegateWithName(ZVTransformOperationMoveTool::OperationName))
                     : nullptr;
    }
    ZVTransformOperationMoveTool* controls() const { return controlsOf(*controller); }
    QWidget* overlay() const
    {
        return dynamic_cast<ZVViewInterfaceController*>(view->viewInterfaceController())->interfaceOverlayContentView();
    }
    // The overlay drawn now, as it is on screen; the controls' box is then in set 0.
    QImage drawOverlay()
    {
        // Grabbing the widget paints it at once, without waiting for the event loop. Several tests
        // call this only to refresh the box points and drop the image.
        return overlay() ? overlay()->grab().toImage() : QImage();
    }
    // A layer of the size, opaque only over the part (layer pixels).
    static IMBitmapLayer::Pointer partlyOpaque(const QString& name, const platform::Rect& frame,
                                               const platform::Rect& opaque)
    {
        // The layer starts opaque all over, and the pixels outside the given part are then
        // cleared. The layer keeps its full frame while its visible content is smaller, which is
        // what trimming needs.
        auto layer = solid(name, frame);
        const ZVImageBuffer::Pointer buffer = layer->layerPixelsHolder()->_imageBuffer();
        auto* bytes = static_cast<std::uint8_t*>(buffer->bytes());
        // Rows are stepped by rowBytes rather than by width times 4, since a row of the buffer may
        // be longer than its pixels.
        for (std::size_t y = 0; y < buffer->bufferHeight(); ++y)
            for (std::size_t x = 0; x < buffer->bufferWidth(); ++x)
                if (!platform::pointInRect({double(x), double(y)}, opaque))
                    std::memset(bytes + y * buffer->rowBytes() + x * 4, 0, 4);
        return layer;
    }
    // A shown document with the controls on and the layer selected.
    void showControlsOver(const IMBitmapLayer::Pointer& layer)
    {
        // The order counts: the option is written straight to the defaults, which sets nothing up
        // by itself, so the documents are registered first and the set-up is then called by hand.
        // Selecting the layer and drawing come last, so that the box in set 0 is the layer's.
        showDocument({300, 240}, {layer});
        platform::UserDefaults::standardUserDefaults().setBool(true, ZVMoveTool::showTransformControlsKey);
        registerDocuments();
        ZVTransformController::setupMoveToolTransformControlsOperationForAllDocuments();
        ASSERT_NE(controls(), nullptr);
        controller->makeWindowKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        select({layer});
        drawOverlay();
    }
    // The overlay point of a control place as a widget point of the canvas.
    QPoint widgetPointOfPlace(int place) const
    {
        // Set 0 holds overlay coordinates with y up, while widgets count y down, hence the height
        // minus y. The way through global coordinates is needed because the overlay and the canvas
        // are different widgets.
        const Point local = controls()->controlPointOfType(0, place);
        const QPoint global = overlay()->mapToGlobal(QPoint(int(local.x), overlay()->height() - int(local.y)));
        return view->mapFromGlobal(global);
    }
    static bool same(const std::optional<QCursor>& a, const QCursor& b)
    {
        // Copies of one pixmap share its cache key, so equal keys mean the same picture without
        // comparing pixels. An empty optional equals no cursor.
        return a && a->pixmap().cacheKey() == b.pixmap().cacheKey() && a->hotSpot() == b.hotSpot()
               && a->shape() == b.shape();
    }

    ZVLayersShellService shellLayers;
    std::unique_ptr<ZVDocumentController> documentController;
};

} // namespace

TEST_F(MoveToolControls, TheOptionPutsOneOnEveryOpenDocumentAndOnEachOneOpenedLater)
{
    showDocument({100, 80}, {solid("a", {10, 10, 20, 20})});
    ZVDrawWindowController* first = controller;
    // This document is made but not shown; the option must reach it all the same, because it is
    // registered.
    ZVDrawWindowController& second = makeDocument({60, 40});
    registerDocuments();
    EXPECT_EQ(controlsOf(*first), nullptr);
    EXPECT_EQ(controlsOf(second), nullptr);

    // The switch goes through the button's click and not through the defaults, so the option's own
    // action has to install the controls.
    switchOption(true);
    ZVTransformOperationMoveTool* installed = controlsOf(*first);
    ASSERT_NE(installed, nullptr);
    EXPECT_NE(controlsOf(second), nullptr);
    // Once is enough: a second setup keeps the one there.
    ZVTransformController::setupMoveToolTransformControlsOperationForAllDocuments();
    // Comparing the pointers shows that the operation was neither replaced nor made anew.
    EXPECT_EQ(controlsOf(*first), installed);

    ZVDrawWindowController& third = makeDocument({50, 50});
    EXPECT_EQ(controlsOf(third), nullptr);
    // The third document isn't registered yet, so its controls can't come from a pass over the
    // open documents. They arrive through the hook from SetUp when its windows are shown.
    third.zvDocument()->showWindows();
    EXPECT_NE(controlsOf(third), nullptr);

    // Registering the third document now lets switching the option off reach it as well.
    registerDocuments();
    switchOption(false);
    for (ZVDrawWindowController* window : {first, &second, &third})
        EXPECT_EQ(controlsOf(*window), nullptr);
    // The same hook runs with the option off and must add nothing.
    third.zvDocument()->showWindows();
    EXPECT_EQ(controlsOf(third), nullptr);
}

TEST_F(MoveToolControls, TheBoxLiesRoundTheTrimmedContentAndGoesWithoutALayer)
{
    auto layer = partlyOpaque("a", {40, 30, 120, 100}, {20, 10, 60, 50});
    showControlsOver(layer);
    const auto* chain = dynamic_cast<ZVViewInterfaceController*>(view->viewInterfaceController());
    // The content is (60, 40, 60, 50) in the image, y down.
    const double H = 240;
    // The content ends 40 + 50 = 90 below the top of the image, so its bottom is at 240 - 90 = 150
    // with y up and its top at 240 - 40 = 200. The chain's own conversion brings in zoom and
    // scroll.
    const Point lb = chain->getOverlayViewPointFromBaseZVViewPoint({60, H - 90}, true);
    const Point rt = chain->getOverlayViewPointFromBaseZVViewPoint({120, H - 40}, true);
    const Points points = controls()->copyControliPointsOfType(0);
    EXPECT_EQ(points[0], lb);
    // Places 0, 2, 4 and 6 are the corners left bottom, left top, right top and right bottom. The
    // top and right sides lie one overlay unit inside the converted edge, while the centre is
    // rounded from the full, unshortened box.
    EXPECT_EQ(points[2], (Point{lb.x, rt.y - 1}));
    EXPECT_EQ(points[4], (Point{rt.x - 1, rt.y - 1}));
    EXPECT_EQ(points[6], (Point{rt.x - 1, lb.y}));
    EXPECT_EQ(points[8], (Point{std::round((lb.x + rt.x) / 2), std::round((lb.y + rt.y) / 2)}));
    EXPECT_TRUE(controls()->needToDrawCenter());
    // The inactive handle is drawn at the corner.
    const QImage shown = drawOverlay();
    const QImage handle = ZVTransformTools::sharedInstance().draw_image_controlPoint_inactive();
    EXPECT_FALSE(handle.isNull());
    // Overlay y 0 is the last row of the image, so a point at y is found in row height - 1 - y.
    const QPoint corner(int(lb.x), overlay()->height() - 1 - int(lb.y));
    EXPECT_GT(qAlpha(shown.pixel(corner)), 0);

    palette->setSelectedIndexes({});
    drawOverlay();
    EXPECT_EQ(controls()->copyControliPointsOfType(0), Points{});
    // The pointer is put where the corner handle was, so a box left over from before would still
    // give a resize cursor here.
    QCursor::setPos(overlay()->mapToGlobal(QPoint(int(lb.x), overlay()->height() - int(lb.y))));
    controls()->_forceUpdateCursor();
    EXPECT_FALSE(controls()->controlsCursor());
}

TEST_F(MoveToolControls, HiddenForOtherToolsTheCommandKeyDraggedLayersAndARunningTransformButNotForAGuide)
{
    auto layer = solid("a", {40, 30, 120, 100});
    showControlsOver(layer);
    ZVToolsController& tools = ZVToolsController::sharedInstance();
    EXPECT_TRUE(controls()->_shouldDrawTransformControls());

    tools.changeToolTo(ZVHandTool::staticClassName);
    EXPECT_FALSE(controls()->_shouldDrawTransformControls());
    // Command held: the move tool only stands in.
    ASSERT_TRUE(tools.saveCurrentToolAndSwitchToMove());
    // The move tool is the selected tool at this moment and the controls are hidden all the same,
    // so the selected tool alone doesn't decide.
    EXPECT_EQ(tools.selectedTool(), tool);
    EXPECT_FALSE(controls()->_shouldDrawTransformControls());
    tools.restoreOldToolFromMove();
    // Restoring brings back the hand tool that was current before, so the move tool has to be
    // chosen again.
    tools.changeToolTo(ZVMoveTool::staticClassName);
    EXPECT_TRUE(controls()->_shouldDrawTransformControls());

    // The point (100, 80) lies in the layer, which covers (40, 30) to (160, 130), so the drag
    // takes hold of the layer.
    press(at(100, 80));
    moveTo(at(110, 80));
    EXPECT_FALSE(controls()->_shouldDrawTransformControls());
    release(at(110, 80));
    EXPECT_TRUE(controls()->_shouldDrawTransformControls());

    document->setRulersValue(QVariantList{QVariantMap{{ZVMoveTool::guideOrientationKey, 1},
                                                      {ZVMoveTool::guidePositionKey, 20}}},
                             QStringLiteral("ZVGuidesArrayKey"));
    // The guide's position 20 is in image units and becomes a view coordinate by the zoom. It is
    // left of the layer, which begins at 40.
    const QPoint onGuide = view->widgetPointFromViewPoint({20 * view->zoom(), 100}).toPoint();
    press(onGuide);
    moveTo(onGuide + QPoint(5, 0));
    // Unless the drag really holds the guide, the next expectation would say nothing about guides.
    ASSERT_TRUE(tool->isMovingGuide());
    EXPECT_TRUE(controls()->_shouldDrawTransformControls());
    release(onGuide + QPoint(5, 0));

    auto* transforms = dynamic_cast<ZVTransformController*>(controller->transformController());
    ASSERT_NE(transforms, nullptr);
    transforms->transform_begin(ZVTransformOperation::kTypeFree, false);
    ASSERT_TRUE(transforms->transformIsActive());
    EXPECT_FALSE(controls()->_shouldDrawTransformControls());
    transforms->cancelAction(nullptr);
    EXPECT_TRUE(controls()->_shouldDrawTransformControls());
}

TEST_F(MoveToolControls, TheCursorZonesRoundTheBox)
{
    showControlsOver(solid("a", {10, 10, 20, 20}));
    ZVTransformOperationMoveTool& operation = *controls();
    const platform::Size overlaySize{1000, 1000};
    // A box 200 wide and 200 high at (100, 100), as drawing leaves it.
    const auto boxOf = [](double w, double h) {
        // For 200 by 200 the corners are at 100 and 299, but the middles at 100 + 200 / 2 = 200:
        // the far sides are one unit short, the middles are not.
        Points p{};
        p[0] = {100, 100}, p[2] = {100, 100 + h - 1}, p[4] = {100 + w - 1, 100 + h - 1}, p[6] = {100 + w - 1, 100};
        p[1] = {100, std::round(100 + h / 2)}, p[5] = {100 + w - 1, p[1].y};
        p[3] = {std::round(100 + w / 2), 100 + h - 1}, p[7] = {p[3].x, 100}, p[8] = {p[3].x, p[1].y};
        return p;
    };
    // The points are put straight into set 0, in place of those drawn for the small layer. Nothing
    // may draw the overlay after this, as a drawing would write its own box there.
    operation.copyControlPoints(boxOf(200, 200), 0);
    ZVTransformTools& tools = ZVTransformTools::sharedInstance();
    // Distances count from the drawn edge: 304 is 5 above the top side at 299, and 85 is 15 left
    // of the side at 100. The rotate cursor depends on the direction from the centre (200, 200),
    // here (-115, -50).
    const struct {
        Point at;
        std::optional<QCursor> cursor;
        const char* what;
    } cases[] = {
        {{85, 150}, tools._cursor_rotate_forZeroedPoint({85 - 200, 150 - 200}), "15 outside: rotate"},
        {{95, 150}, TransformCursors::transformCursor_Resize_LM(), "5 outside the left edge"},
        {{200, 304}, TransformCursors::transformCursor_Resize_MT(), "5 outside the top edge"},
        {{150, 150}, std::nullopt, "inside: the move tool's own"},
        {{70, 150}, std::nullopt, "30 outside: nothing"},
        {{100, 100}, TransformCursors::transformCursor_Resize_LB(), "a corner"},
        {{299, 200}, TransformCursors::transformCursor_Resize_RM(), "the right middle"},
        {{200, 200}, TransformCursors::transformCursor_Move_Center(), "the centre"},
        {{-5, 150}, std::nullopt, "off the overlay"},
    };
    for (const auto& c : cases) {
        const std::optional<QCursor> cursor = operation.cursorForLocalPoint(c.at, overlaySize);
        if (c.cursor)
            EXPECT_TRUE(same(cursor, *c.cursor)) << c.what;
        else
            EXPECT_FALSE(cursor) << c.what;
    }
    // 26 high: no middle handle is drawn, yet its square gives the cursor.
    operation.copyControlPoints(boxOf(200, 26), 0);
    // The point is 12 above the lower corner and 13 below the upper one at 125, but only 1 from
    // the middle at 113.
    EXPECT_TRUE(same(operation.cursorForLocalPoint({100, 112}, overlaySize), TransformCursors::transformCursor_Resize_LM()));
    // At 12 high the middle is at 106, level with the point, yet the corner at (100, 100) wins
    // over it.
    operation.copyControlPoints(boxOf(200, 12), 0);
    EXPECT_TRUE(same(operation.cursorForLocalPoint({95, 106}, overlaySize), TransformCursors::transformCursor_Resize_LB()));
}

TEST_F(MoveToolControls, APressOnTheRightMiddleHandleResizesThroughAFreeTransform)
{
    auto layer = solid("a", {40, 30, 120, 100});
    showControlsOver(layer);
    const QPoint handle = widgetPointOfPlace(5);
    QCursor::setPos(view->mapToGlobal(handle));
    controls()->_forceUpdateCursor();
    EXPECT_TRUE(same(controls()->controlsCursor(), TransformCursors::transformCursor_Resize_RM()));
    EXPECT_TRUE(same(view->currentCursor(), TransformCursors::transformCursor_Resize_RM()));

    // With the space bar down the press is the hand's.
    ZVKeyboardState::noteKey(platform::MacKey::Space, true);
    press(handle);
    release(handle);
    ZVKeyboardState::noteKey(platform::MacKey::Space, false);
    auto* transforms = dynamic_cast<ZVTransformController*>(controller->transformController());
    ASSERT_NE(transforms, nullptr);
    // The handle was under the pointer and the press still began nothing, so the key is asked
    // before the box.
    EXPECT_FALSE(transforms->transformIsActive());
    EXPECT_EQ(origin(layer), (Point{40, 30}));

    controls()->_forceUpdateCursor();
    const double zoom = view->zoom();
    press(handle);
    ASSERT_TRUE(transforms->transformIsActive());
    EXPECT_FALSE(controls()->controlsCursor());
    // A drag of 30 image pixels is 30 times the zoom in widget points. The width should grow from
    // 120 to 150; the tolerance of 1.5 takes up the rounding to whole points.
    moveTo(handle + QPoint(int(std::lround(30 * zoom)), 0));
    release(handle + QPoint(int(std::lround(30 * zoom)), 0));
    auto* free = transforms->activeOperation().get();
    ASSERT_NE(free, nullptr);
    const platform::Rect box = free->boundsOfCorners(1);
    EXPECT_NEAR(box.size.width, 150, 1.5);
    EXPECT_NEAR(box.size.height, 100, 0.5);
    // The move tool left the layer where it was.
    EXPECT_EQ(origin(layer), (Point{40, 30}));
    EXPECT_FALSE(controls()->_shouldDrawTransformControls());
    // The box changes back under the pointer as the transform ends.
    controls()->setIsMarkedForCursorCheckAfterRedraw(false);
    // The mark was cleared just before, so finding it set afterwards can only come from ending the
    // transform.
    transforms->cancelAction(nullptr);
    EXPECT_TRUE(controls()->isMarkedForCursorCheckAfterRedraw());
    EXPECT_TRUE(controls()->_shouldDrawTransformControls());
}

TEST_F(MoveToolControls, AfterAMoveIsUndoneTheCursorIsCheckedAgainOnTheRedraw)
{
    auto layer = solid("a", {40, 30, 120, 100});
    showControlsOver(layer);
    // The handle's place is taken before the drag and kept as a widget point, so it still names
    // the old position once the box has moved.
    const QPoint handle = widgetPointOfPlace(5);
    drag(at(100, 80), 60, 0);
    // Without this drawing set 0 would still hold the box from before the drag, and the old handle
    // would be found.
    drawOverlay();
    QCursor::setPos(view->mapToGlobal(handle));
    controls()->_forceUpdateCursor();
    EXPECT_FALSE(same(controls()->controlsCursor(), TransformCursors::transformCursor_Resize_RM()));

    // The pointer rests where the box's handle comes back.
    undo().undo();
    // The undo only leaves a mark. Set 0 still holds the moved box at this point, so a check made
    // now would use outdated points; the drawing below renews the box, checks the cursor and
    // clears the mark.
    EXPECT_TRUE(controls()->isMarkedForCursorCheckAfterRedraw());
    drawOverlay();
    EXPECT_FALSE(controls()->isMarkedForCursorCheckAfterRedraw());
    EXPECT_TRUE(same(controls()->controlsCursor(), TransformCursors::transformCursor_Resize_RM()));
}

}  // namespace ZVTransformOperationMoveToolTest
