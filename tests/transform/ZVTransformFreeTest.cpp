// The free transform and its interactive base on a real document window:
// keys, the 45° constraint, the edge strip, press classification, drags
// with their undo steps, numeric changes and the info label's texts.

#include "TransformTestSupport.h"

#include "../document/LayeredDocumentFixture.h"

#include "layers_palette/ZVLayersController.h"
#include "layers_palette/ZVLayersShellService.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tools/ZVKeyboardState.h"
#include "transform/ZVTransformOperationFree.h"
#include "model/ZVUndoStoreAlertPresenter.h"
#include "model/ZVUndoStoreManager.h"
#include "window/ZVActionTipAnimator.h"

#include <cmath>

namespace ZVTransformFreeTest {

namespace {

using namespace transformtest;
using platform::Point;
using Free = ZVTransformOperationFree;

// Shared steps for the tests below. begin() opens the operation, mouse() and drag() feed it events
// in overlay units, and local() finds where a handle lies. The places used here are 0 left bottom,
// 1 left side, 2 left top, 4 right top, 5 right side and 8 the centre, with y growing upwards.
class FreeTransformTest : public ControllerFixture {
protected:
    // A free transform of a layer over the whole canvas at the zoom.
    Free& begin(float zoom = 1)
    {
        // The zoom sets how many overlay units a pixel takes. At 10 the 20 pixel box is 200 units
        // wide and its handles lie well apart; at 1 it is 20 units wide and they crowd together.
        view->setZoom(zoom);
        paintOpaque({0, 0, kCanvas, kCanvas});
        platform::RunLoop::runPendingActionsForTesting();
        window->menu_edit_transform_begin(30000);
        auto* free = dynamic_cast<Free*>(controller->activeOperation().get());
        EXPECT_TRUE(free);
        return *free;
    }
    // The character and the key code are passed separately, so a caller has to supply a matching
    // pair, such as Return with "\r".
    static ZVViewEvent key(quint16 code, const QString& characters, quint32 flags = 0)
    {
        ZVViewEvent event;
        event.type = ZVViewEvent::Type::KeyDown;
        event.keyCode = code;
        event.characters = characters;
        event.modifierFlags = flags;
        return event;
    }
    // A mouse event at an overlay point of the operation.
    ZVViewEvent mouse(ZVViewEvent::Type type, const Free& free, Point local, quint32 flags = 0, int clicks = 1) const
    {
        return overlayMouseEvent(type, free, local, flags, clicks);
    }
    // One whole gesture in a single jump, with the same modifiers throughout. The run loop is
    // drained at the end so that the gesture counts as one event with its own undo step; tests
    // that look at the state in mid-drag send the three events themselves.
    void drag(Free& free, Point from, Point to, quint32 flags = 0)
    {
        free.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, free, from, flags));
        free.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, free, to, flags));
        free.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, free, to, flags));
        platform::RunLoop::runPendingActionsForTesting();
    }
    // Reads the point from set 1, the one the tests look at between gestures. Call it again after
    // the box has changed, since an earlier result doesn't follow.
    Point local(const Free& free, int place) const { return free.overlayPointOf(free.controlPointOfType(1, place), true); }
};

TEST_F(FreeTransformTest, KeysConfirmCancelGoOnOrAreSwallowed)
{
    Free& free = begin();
    // A false return lets the key go on to other handlers, while true stops it here even if
    // nothing happened, as with A.
    EXPECT_FALSE(free.keyDown(key(platform::MacKey::F, "f")));
    EXPECT_TRUE(free.keyDown(key(platform::MacKey::A, "a"))) << "swallowed";
    EXPECT_TRUE(controller->transformIsActive());
    EXPECT_TRUE(free.keyDown(key(platform::MacKey::Escape, QString(QChar(27)))));
    EXPECT_FALSE(controller->transformIsActive());

    const struct {
        quint16 code;
        quint32 flags;
    } confirms[] = {{platform::MacKey::Return, 0}, {platform::MacKey::KeypadEnter, 0},
                    {platform::MacKey::Period, platform::CommandKeyMask}};
    for (const auto& c : confirms) {
        // The confirming key ended the transform of the previous round, so each row needs a new
        // one.
        Free& again = begin();
        EXPECT_TRUE(again.keyDown(key(c.code, c.code == platform::MacKey::Period ? "." : "\r", c.flags)));
        EXPECT_FALSE(controller->transformIsActive()) << c.code;
    }
}

TEST_F(FreeTransformTest, ArrowsMoveTheBoxOneStepPerKeyAndTheFreeCentreStays)
{
    Free& free = begin();
    const Point before = free.controlPointOfType(1, 0);
    // One pixel for a plain arrow, ten with Shift: the two keys together take the corner by (1,
    // 10) and the centre from (10, 10) to (11, 20).
    EXPECT_TRUE(free.keyDown(key(platform::MacKey::RightArrow, QString(QChar(0xF703)))));
    platform::RunLoop::runPendingActionsForTesting(); // each key is an event of its own
    EXPECT_TRUE(free.keyDown(key(platform::MacKey::UpArrow, QString(QChar(0xF700)), platform::ShiftKeyMask)));
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(free.controlPointOfType(1, 0), (Point{before.x + 1, before.y + 10}));
    EXPECT_EQ(free.controlPointOfType(1, 8), (Point{11, 20})) << "a snapped centre moves along";
    platform::UndoManager* undo = controller->transformUndoManager();
    EXPECT_EQ(undo->undoActionName(), "Move");
    // Takes back the Shift step alone. If the run loop were not drained between the keys, both
    // moves could fall into one group and be undone together.
    undo->undo();
    platform::RunLoop::runPendingActionsForTesting();
    // Asks the controller again, so the checks read whichever operation is active after the undo.
    auto* current = dynamic_cast<Free*>(controller->activeOperation().get());
    EXPECT_EQ(current->controlPointOfType(1, 0), (Point{before.x + 1, before.y})) << "one step per key";

    // After the undo the centre is at (11, 10). Once it is no longer snapped, the left arrow
    // shifts the box and leaves the centre there.
    current->setCenterIsSnapped(false);
    current->keyDown(key(platform::MacKey::LeftArrow, QString(QChar(0xF702))));
    EXPECT_EQ(current->controlPointOfType(1, 8), (Point{11, 10})) << "a free centre stays";
}

TEST_F(FreeTransformTest, TheFortyFiveDegreeConstraintAndTheEdgeStrip)
{
    // The offset from the origin goes to an axis or a diagonal, and a diagonal keeps the shorter
    // part: (10, 6) gives (6, 6). When the shorter part is exactly half of the longer one the sign
    // decides: (10, 5) falls to the axis, (10, -5) to the diagonal. The two rows pin that
    // difference.
    const struct {
        Point p, expected;
    } cases[] = {{{10, 3}, {10, 0}}, {{10, 6}, {6, 6}}, {{10, 5}, {10, 0}}, {{10, -5}, {5, -5}}, {{0, 7}, {0, 7}}};
    for (const auto& c : cases)
        EXPECT_EQ(ZVTransformOperationInteractive::_snapBy45DegreesPoint(c.p, {0, 0}), c.expected) << c.p.x << ", " << c.p.y;

    Free& free = begin();
    // The corners run clockwise from the left bottom, so side 1 goes from A up to B along x = 0.
    const Point A{0, 0}, B{0, 100}, C{100, 100}, D{100, 0};
    EXPECT_TRUE(free.___confirmResize(1, A, B, C, D, {-5, 50}));
    // The strip lies outside the side and its outer limit falls between 10.9 and 12 units. It also
    // ends with the side: y = 101 is past B and is refused although x = -5 would do.
    EXPECT_TRUE(free.___confirmResize(1, A, B, C, D, {-10.9, 1}));
    EXPECT_FALSE(free.___confirmResize(1, A, B, C, D, {-12, 50}));
    EXPECT_FALSE(free.___confirmResize(1, A, B, C, D, {5, 50})) << "inside the box";
    EXPECT_FALSE(free.___confirmResize(1, A, B, C, D, {-5, 101}));
}

TEST_F(FreeTransformTest, APressIsClassifiedByWhereItFalls)
{
    Free& free = begin(10); // a box of 200 points
    const Point p0 = local(free, 0), p1 = local(free, 1);
    // Offsets are in overlay units. Fifty units up from the corner keeps clear of both the corner
    // and the side handle at 100, so that the distance from the side alone decides: 5 units out is
    // the band, 15 is rotation.
    const struct {
        const char* name;
        Point at;
        qint64 kind;
    } cases[] = {
        {"corner", p0, 0},
        {"side handle", p1, 1},
        {"band outside the left side", {p0.x - 5, p0.y + 50}, 9},
        {"inside", {p0.x + 50, p0.y + 50}, ZVTransformOperationInteractive::kMoveDrag},
        {"beyond the band", {p0.x - 15, p0.y + 50}, Free::kRotateDrag},
    };
    for (const auto& c : cases) {
        // Set anew for each row, because a press on the band switches the ratio off and would
        // spoil the next row's check.
        controller->setFreeTransform_keepAspectRatio(true, true);
        // The press is classified directly and no release follows, so the previous kind has to be
        // cleared by hand; -1 stands for no drag.
        free.setTransformType(-1);
        free._processMouseDownAtLocalPoint(c.at, 0);
        EXPECT_EQ(free.transformType(), c.kind) << c.name;
        EXPECT_EQ(controller->freeTransform_keepAspectRatio(), c.kind != 9) << c.name;
    }
}

TEST_F(FreeTransformTest, OnASmallBoxThePressTakesTheCentreThenTheHighestPlace)
{
    Free& free = begin();
    // At zoom 1 this puts the centre 8 units to the right of the right side handle at (20, 10),
    // close enough to make the order of the tests matter.
    free.setControlPoint({28, 10}, 1, 8); // out of the box, so the centre shows
    free._processMouseDownAtLocalPoint(local(free, 8), 0);
    EXPECT_EQ(free.transformType(), Free::kCentreDrag);
    // Places 0 and 1 overlap at the left bottom; the press takes 1, the cursor looks at 0.
    const Point between{local(free, 0).x - 5, local(free, 0).y + 5};
    // The point is 5 units left of and 5 above place 0, and 5 left of and 5 below place 1, so
    // distance can't settle it and the order of the places does.
    free.setTransformType(-1);
    free._processMouseDownAtLocalPoint(between, 0);
    EXPECT_EQ(free.transformType(), 1);
}

TEST_F(FreeTransformTest, DragsMoveRotateAndMirrorEachAsOneNamedStep)
{
    Free& free = begin(10);
    // Fifty units in from both sides, away from the handles, so the press starts a move.
    const Point inside{local(free, 0).x + 50, local(free, 0).y + 50};
    drag(free, inside, {inside.x + 30, inside.y - 20});
    // Thirty units right and twenty down at ten units a pixel give (3, -2).
    EXPECT_EQ(free.controlPointOfType(1, 0), (Point{3, -2}));
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), "Move");
    EXPECT_EQ(layer->layerRect(), (platform::Rect{0, 0, kCanvas, kCanvas})) << "the pixels wait for OK";

    // Past the opposite corner: mirrored both ways.
    drag(free, local(free, 0), {local(free, 4).x + 100, local(free, 4).y + 100});
    // The dragged corner ends ten pixels beyond the fixed one in both directions. Width and height
    // carry a sign, and negative values are how a mirrored box shows.
    EXPECT_LT(free.currentWidth(), 0);
    EXPECT_LT(free.currentHeight(), 0);
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), "Scale");
    // Only the scaling is taken back; the move before it stays, so the box spans (3, -2) to (23,
    // 18). The point kept in "inside" is pixel (5, 5) and still falls within it.
    controller->transformUndoManager()->undo();
    platform::RunLoop::runPendingActionsForTesting();
    auto* undone = dynamic_cast<Free*>(controller->activeOperation().get());
    EXPECT_EQ(undone->currentWidth(), kCanvas);

    // A click without a drag changes and registers nothing.
    undone->mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, *undone, inside));
    undone->mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, *undone, inside));
    platform::RunLoop::runPendingActionsForTesting();
    // Registering a new step would empty the redo stack, so the scaling that can still be redone
    // proves that neither press nor release registered one.
    EXPECT_TRUE(controller->transformUndoManager()->canRedo()) << "the redo is still there";
}

TEST_F(FreeTransformTest, RotationWithShiftGoesByFifteenDegrees)
{
    // Goes to the nearest multiple of 15 with the sign kept: 7 is nearer to 0, 8 to 15, 22 to 15
    // and 23 to 30.
    const struct {
        double in, out;
    } cases[] = {{8, 15}, {-8, -15}, {7, 0}, {-7, 0}, {22, 15}, {23, 30}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Free::snappedRotation(c.in), c.out) << c.in;

    Free& free = begin(10);
    const Point centre = local(free, 8);
    // The top side is 100 units above the centre, so 300 lies far beyond the band and the press
    // becomes a rotation.
    const Point from{centre.x, centre.y + 300}; // straight up, outside the box
    const Point to{centre.x + 300, centre.y};   // a quarter turn clockwise
    // No Shift here: the drag checks the free angle, and the rounding is covered by the table
    // above. Clockwise counts as positive.
    drag(free, from, to);
    EXPECT_NEAR(free.currentAngle(), 90, 1e-9);
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), "Rotate");
    EXPECT_NEAR(free.currentWidth(), kCanvas, 1e-9) << "the size stays";
    controller->transformUndoManager()->undo();
    platform::RunLoop::runPendingActionsForTesting();
    auto* undone = dynamic_cast<Free*>(controller->activeOperation().get());
    EXPECT_EQ(undone->currentAngle(), 0) << "undo puts the angle back";
    // Place 2 is the left top corner, so its return to (0, 20) shows that the points were restored
    // together with the angle.
    EXPECT_EQ(undone->controlPointOfType(1, 2), (Point{0, 20}));
    controller->transformUndoManager()->redo();
    // The angle after a redo is held to 1e-4, a looser limit than the 1e-9 straight after the
    // drag.
    EXPECT_NEAR(undone->currentAngle(), 90, 1e-4);
}

TEST_F(FreeTransformTest, ANumericResizeKeepsTheAngleAndTheCentre)
{
    Free& free = begin();
    free.rotateToAngle(30);
    const Point centre = free.controlPointOfType(1, 8);
    // With the second argument true both sides take the factor 10 / 20 = 0.5; with false, as in
    // the height call below, the other side is left alone. The sizes are measured along the
    // rotated box, not along the canvas axes.
    free.resizeToWidth(10, true);
    EXPECT_NEAR(free.currentWidth(), 10, 1e-9);
    EXPECT_NEAR(free.currentHeight(), 10, 1e-9) << "both sides by W / current width";
    EXPECT_EQ(free.currentAngle(), 30);
    EXPECT_EQ(free.controlPointOfType(1, 8), centre);
    free.resizeToHeight(5, false);
    EXPECT_NEAR(free.currentWidth(), 10, 1e-9);
    EXPECT_NEAR(free.currentHeight(), 5, 1e-9);

    // A box without width keeps its points rather than take infinite ones.
    free.resizeToWidth(0, false);
    const ZVTransformOperation::Points flat = free.copyControliPointsOfType(1);
    // The factor would be 8 / 0 here. The points are compared as a whole, so a single one turning
    // infinite or NaN fails the test.
    free.resizeToWidth(8, true);
    EXPECT_EQ(free.copyControliPointsOfType(1), flat);
}

// A size no layer can take (more bytes than any address space holds): OK
// tells the person, leaves the layer as it was and adds no document step.
TEST_F(FreeTransformTest, AnOKTheLayerCannotTakeEndsAsACancelWithoutAStep)
{
    // Takes the place of the real alerts: nothing is shown that would wait for an answer, and the
    // errors are collected for the checks.
    struct Presenter : ZVUndoStoreAlertPresenter {
        void runAlert(const QString&, const QString&, const QString&) override {}
        void presentError(const platform::Error& error) override { errors.push_back(error); }
        std::vector<platform::Error> errors;
    };
    const auto presenter = std::make_shared<Presenter>();
    // The manager is shared by the whole process, so the presenter it had is kept and put back
    // once the error has been checked.
    const auto previous = ZVUndoStoreManager::sharedUndoStoreManager()->setAlertPresenter(presenter);
    // A gradient in which neighbouring pixels differ, so a shifted or rescaled layer can't pass
    // for the old one. The factors stay within a byte: 39 * 6 = 234 and 19 * 12 = 228.
    paint(*layer, {0, 0, 40, 20}, [](int x, int y) { return Pixel{x * 6, y * 12, 90, 255}; });
    const auto bytes = [&] { return layeredtest::packedPixels(*layer); };
    const QByteArray before = bytes();
    // Lets pending work finish before the history is read, so that a later change of canUndo can
    // come only from the transform.
    platform::RunLoop::runPendingActionsForTesting();
    platform::UndoManager& history = *document->_realUndoManager();
    const bool couldUndo = history.canUndo();

    window->menu_edit_transform_begin(30000);
    auto* free = dynamic_cast<Free*>(controller->activeOperation().get());
    ASSERT_TRUE(free);
    // The points must be saved before the resize: the step registered afterwards goes back to what
    // was saved here.
    free->__saveControlPointsForUndo();
    // The factor is 10,000,000 / 40 = 250,000, which makes the height 5,000,000. That is 5 * 10^13
    // pixels, or 2 * 10^14 bytes at four bytes each.
    free->resizeToWidth(10'000'000, true);
    controller->registerUndoWithActionName("Scale", false);
    controller->okAction(nullptr);
    platform::RunLoop::runPendingActionsForTesting();

    EXPECT_FALSE(controller->transformIsActive());
    EXPECT_EQ(layer->layerRect(), (platform::Rect{0, 0, 40, 20}));
    EXPECT_EQ(bytes(), before);
    // Compared with the earlier value rather than with false, since painting may have left steps
    // of its own.
    EXPECT_EQ(history.canUndo(), couldUndo);
    ASSERT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(presenter->errors[0].localizedFailureReason(), "There is not enough memory.");
    ZVUndoStoreManager::sharedUndoStoreManager()->setAlertPresenter(previous);

    // A size it can take is baked and registered as before.
    window->menu_edit_transform_begin(30000);
    free = dynamic_cast<Free*>(controller->activeOperation().get());
    ASSERT_TRUE(free);
    // The factor 80 / 40 = 2 also doubles the height, from 20 to 40.
    free->resizeToWidth(80, true);
    controller->okAction(nullptr);
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(layer->layerRect().size, (platform::Size{80, 40}));
    EXPECT_EQ(history.undoActionName(), "Transform");
}

TEST_F(FreeTransformTest, TheInfoLabelSaysTheSizeTheAngleOrTheOffsets)
{
    Free& free = begin();
    // The kind of drag chooses the text, and the dictionary supplies the angle or the offset for
    // it. Sizes come from the controller's display values instead, which is why an empty
    // dictionary is enough for them below.
    free.setTransformType(Free::kRotateDrag);
    EXPECT_EQ(controller->infoLabelTextWithInfo({{Free::RotateAngleKey, -179.0}}), QString("Angle: -179 %1").arg(QChar(176)));
    EXPECT_EQ(controller->infoLabelTextWithInfo({{Free::RotateAngleKey, 12.345}}), QString("Angle: 12.35 %1").arg(QChar(176)));
    free.setTransformType(ZVTransformOperationInteractive::kMoveDrag);
    EXPECT_EQ(controller->infoLabelTextWithInfo({{Free::MoveOffsetPointKey, QPointF(0, 7)}}),
              QString("%1X: 0 px, %1Y: 7 px").arg(QChar(0x0394)));
    free.setTransformType(Free::kCentreDrag);
    EXPECT_EQ(controller->infoLabelTextWithInfo({}), "") << "no label for the centre";

    // Width in percent, height in pixels, from the values the drag step
    // recalculates.
    controller->setFree_width_unit(6);
    // Unit 0 is pixels and 6 is percent, and each field has a unit of its own.
    controller->setFree_height_unit(0);
    free.setTransformType(1);
    // The three flags choose what is refreshed: width, height and angle. A width of 30 against the
    // original 20 reads as 150 %.
    controller->_free_recalculateDisplayValues(30, 60, 0, true, true, true);
    EXPECT_EQ(controller->infoLabelTextWithInfo({}), "W: 150 %, H: 60 px");
    // The unit setters write to the shared defaults, so the keys are removed to keep the choice
    // from reaching later tests.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVTransformController::WidthUnitKey);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVTransformController::HeightUnitKey);

    // A move seven pixels down the screen reads positive, and never −0.
    controller->cancelAction(nullptr);
    Free& moved = begin(10);
    const Point inside{local(moved, 0).x + 50, local(moved, 0).y + 50};
    moved.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, moved, inside));
    // Overlay y grows upwards, so -70 is a move down the screen: 70 / 10 = 7 pixels, with the sign
    // turned for the label.
    moved.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, moved, {inside.x, inside.y - 70}));
    EXPECT_EQ(moved.infoLabelsDictionary().value(Free::MoveOffsetPointKey).toPointF(), QPointF(0, 7));
    // -0.0 == 0.0 holds, so the comparison above can't tell them apart; the sign bit can.
    EXPECT_FALSE(std::signbit(moved.infoLabelsDictionary().value(Free::MoveOffsetPointKey).toPointF().x()));
    moved.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, moved, {inside.x, inside.y - 70}));
}

TEST_F(FreeTransformTest, AScalingDragShowsTheSizeInEachFieldsUnit)
{
    controller->setFree_width_unit(6);
    controller->setFree_height_unit(0);
    Free& free = begin(10); // base (0, 0)–(20, 20)
    // The top-right corner up and right by 10 pixels: 30 × 30.
    const Point corner = local(free, 4);
    free.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, free, corner));
    // A hundred units are ten pixels, so the size becomes 30 by 30 and the width reads 30 / 20 =
    // 150 %. The release is held back until the label has been read.
    free.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, free, {corner.x + 100, corner.y + 100}));
    EXPECT_EQ(controller->infoLabelTextWithInfo({}), "W: 150 %, H: 30 px");
    // The display values hold a (width, height) pair for each unit. The height in percent is there
    // as well, although its field shows pixels.
    EXPECT_DOUBLE_EQ(controller->freeTransformDisplayValues()[6].second, 150);
    free.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, free, {corner.x + 100, corner.y + 100}));
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVTransformController::WidthUnitKey);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZVTransformController::HeightUnitKey);
}

TEST_F(FreeTransformTest, UnitsConvertAndFormatAndTheirDefaultsAreKept)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Both keys must be absent before the first controller is made, or a value left in the
    // defaults would hide the fallback to percent.
    defaults.removeObjectForKey(ZVTransformController::WidthUnitKey);
    defaults.removeObjectForKey(ZVTransformController::HeightUnitKey);
    {
        ZVTransformController fresh(view);
        EXPECT_EQ(fresh.free_width_unit(), 6) << "percent when the key is missing";
        EXPECT_EQ(fresh.free_height_unit(), 6);
    }
    controller->setFree_width_unit(2);
    controller->setFree_height_unit(1);
    EXPECT_EQ(defaults.objectForKey(ZVTransformController::WidthUnitKey).toInt(), 2);
    EXPECT_EQ(defaults.objectForKey(ZVTransformController::HeightUnitKey).toInt(), 1);
    {
        // A second controller on the same view shares nothing with the first but the defaults, so
        // it shows that the setters' values are read back.
        ZVTransformController fresh(view);
        EXPECT_EQ(fresh.free_width_unit(), 2);
        EXPECT_EQ(fresh.free_height_unit(), 1);
    }

    Free& free = begin();
    IMMagickWand& wand = document->magickWand();
    // Resolution unit 1 is per inch and 2 is per centimetre; the conversions below depend on it as
    // much as on the number.
    wand.setImageUnits(1);
    wand.setImageResolution({300, 300});
    // 1181 pixels at 300 dpi are 9.999… cm.
    controller->_free_recalculateDisplayValues(1181, 600, 0, true, true, false);
    // The index is the unit: 0 px, 1 in, 2 cm, 3 mm, 4 pt, 5 pica, 6 percent, and 7 for the angle.
    // For the height, 600 / 300 = 2 inches, hence 50.8 mm, 144 pt and 12 picas.
    const auto& values = controller->freeTransformDisplayValues();
    EXPECT_EQ(ZVTransformController::_stringForFieldValue(values[2].first, 2), "10 cm");
    EXPECT_DOUBLE_EQ(values[1].second, 2);
    EXPECT_DOUBLE_EQ(values[3].second, 50.8);
    EXPECT_DOUBLE_EQ(values[4].second, 144);
    EXPECT_DOUBLE_EQ(values[5].second, 12);
    const double originalWidth =
        free.transformInfo().value(ZVTransformOperation::OriginalBoundingRectKey).toRectF().width();
    EXPECT_DOUBLE_EQ(values[6].first, 1181 / originalWidth * 100);
    free.setTransformType(1);
    EXPECT_EQ(controller->infoLabelTextWithInfo({}), "W: 10 cm, H: 2 in");

    // A document in centimetres: its resolution times 2.54.
    wand.setImageUnits(2);
    wand.setImageResolution({28.346457f, 28.346457f});
    // 28.346457 * 2.54 is about 72 dots an inch, so 2 inches make 144 pixels. The resolution is a
    // float, hence the wide tolerance.
    EXPECT_NEAR(controller->_free_pixelsValueForValue(2, 1, 0), 144, 1e-3);
    wand.setImageUnits(1);
    wand.setImageResolution({72, 72});
    // At 72 dpi a point is one pixel and a pica twelve. Percent is taken of the third argument, so
    // 120 % of 20 gives 24; the other units don't use it. Pixels, the angle's unit 7 and the
    // unknown 9 pass through unchanged.
    const struct {
        double value;
        qint64 unit;
        double pixels;
    } typed[] = {{2, 1, 144}, {2.54, 2, 72}, {25.4, 3, 72}, {10, 4, 10}, {1, 5, 12}, {120, 6, 24}, {7, 0, 7}, {7, 9, 7}};
    for (const auto& c : typed)
        EXPECT_NEAR(controller->_free_pixelsValueForValue(c.value, c.unit, 20), c.pixels, 1e-9) << c.unit;

    // The angle comes into (−180, 180].
    const struct {
        // Whole turns are taken off or added: 181 - 360 = -179, 540 - 360 = 180. The open lower
        // end turns -180 into 180.
        double in, out;
    } angles[] = {{181, -179}, {180, 180}, {-180, 180}, {540, 180}, {-190, 170}, {360, 0}, {12.345, 12.345}};
    for (const auto& c : angles) {
        // Only the angle flag is set, so the sizes passed as 0 are not taken over.
        controller->_free_recalculateDisplayValues(0, 0, c.in, false, false, true);
        EXPECT_DOUBLE_EQ(controller->freeTransformDisplayValues()[7].first, c.out) << c.in;
    }

    // At most two decimals, without trailing zeros, and halves go away from zero: 0.125 gives 0.13
    // and -0.125 gives -0.13. A value that rounds to zero loses its minus. Unit -1 adds nothing at
    // all, while an unknown unit such as 42 still leaves the space after the number.
    const struct {
        double value;
        qint64 unit;
        const char* text;
    } texts[] = {{150, 6, "150 %"},       {4.1666, 1, "4.17 in"}, {-12.5, 7, "-12.5 \u00B0"},
                 {0.125, 0, "0.13 px"},   {-0.125, 0, "-0.13 px"}, {-0.001, 0, "0 px"},
                 {12345.5, -1, "12345.5"}, {3, 4, "3 pt"},        {3, 5, "3 pica"},
                 {3, 3, "3 mm"},          {3, 42, "3 "}};
    for (const auto& c : texts)
        EXPECT_EQ(ZVTransformController::_stringForFieldValue(c.value, c.unit), QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(ZVTransformController::_unitLocalizedFullTitle(5), "picas");
    EXPECT_EQ(ZVTransformController::_stringRepresentationOfUnit(-1), "");
    defaults.removeObjectForKey(ZVTransformController::WidthUnitKey);
    defaults.removeObjectForKey(ZVTransformController::HeightUnitKey);
}

TEST_F(FreeTransformTest, ADoubleClickInsideCommitsAndTheOperationLeavesAtMouseUp)
{
    Free& free = begin();
    const Point inside{local(free, 0).x + 5, local(free, 0).y + 5};
    const Point outside{local(free, 4).x + 40, local(free, 4).y + 40};
    // The qualified call goes straight to the base class and skips the override, so a false here
    // is the base's own answer for a double click that must not commit.
    EXPECT_FALSE(free.ZVTransformOperationInteractive::mouseDown(
        mouse(ZVViewEvent::Type::LeftMouseDown, free, outside, 0, 2)));
    EXPECT_FALSE(free.ZVTransformOperationInteractive::mouseDown(
        mouse(ZVViewEvent::Type::LeftMouseDown, free, inside, 0, 3))) << "a triple click";
    EXPECT_TRUE(controller->transformIsActive());
    // Holds the operation through the release, when the controller lets it go; without it the
    // reference could dangle.
    std::shared_ptr<ZVTransformOperation> keep = controller->activeOperation();
    EXPECT_TRUE(free.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, free, inside, 0, 2)));
    // The press only marks the operation for removal, so the matching mouse-up still has a target
    // and doesn't fall through to something else.
    EXPECT_TRUE(free.isPendingToRemoveOnMouseUp());
    EXPECT_TRUE(controller->transformIsActive()) << "installed until mouse-up";
    free.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, free, inside));
    EXPECT_FALSE(controller->transformIsActive());
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(document->_realUndoManager()->undoActionName(), "Transform");
}

TEST_F(FreeTransformTest, WithTheSpaceBarHeldEverythingGoesOnToTheHandTool)
{
    Free& free = begin(10);
    const Point inside{local(free, 0).x + 50, local(free, 0).y + 50};
    // The key state is global, not part of the events, so it has to be set before them and cleared
    // again afterwards.
    ZVKeyboardState::noteKey(platform::MacKey::Space, true);
    EXPECT_FALSE(free.keyDown(key(platform::MacKey::Return, "\r")));
    EXPECT_FALSE(free.flagsChanged({}));
    ZVViewCursor cursor;
    EXPECT_FALSE(free.getCurrentCursor(&cursor));
    EXPECT_FALSE(free.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, free, inside)));
    // The press is refused and yet recorded as a hand scroll, so that the rest of the gesture can
    // be treated the same way.
    EXPECT_EQ(free.transformType(), ZVTransformOperation::kHandScrollDrag);
    bool scrollsItself = false;
    EXPECT_FALSE(free.wantsAutoscrollHandlingWithPointer(&scrollsItself));
    EXPECT_TRUE(scrollsItself);
    // The bar is let go before the mouse button. The release must still go on to the hand tool,
    // because the kind noted at the press decides and not the key; after it the kind is back to
    // -1.
    ZVKeyboardState::forgetAllKeys();
    EXPECT_FALSE(free.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, free, inside)));
    EXPECT_EQ(free.transformType(), -1);
    EXPECT_TRUE(controller->transformIsActive());
    EXPECT_FALSE(free.wantsAutoscrollHandlingWithPointer(&scrollsItself) && scrollsItself)
        << "the canvas must not scroll by itself during a drag of the box";
}

TEST_F(FreeTransformTest, CornerScalingKeepsTheRatioWithShiftAndScalesAboutTheCentreWithOption)
{
    Free& free = begin(10); // base (0, 0)–(20, 20), overlay 10 units a pixel
    const Point corner = local(free, 4);
    // Shift: projected on the diagonal through the opposite corner.
    free.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, free, corner));
    free.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, free, {corner.x + 100, corner.y + 20},
                            platform::ShiftKeyMask));
    EXPECT_NEAR(free.currentWidth(), free.currentHeight(), 1e-9);
    // The pointer asks for (30, 22), and its projection on the diagonal is (30 + 22) / 2 = 26 on
    // both axes.
    EXPECT_NEAR(free.currentWidth(), 26, 1e-9);
    // Option instead, mid-drag: about the centre (10, 10), from the box at the press.
    free.flagsChanged(mouse(ZVViewEvent::Type::FlagsChanged, free, {corner.x + 100, corner.y + 20},
                            platform::AlternateKeyMask));
    // The pointer is 20 and 12 pixels from the centre, and the opposite corner mirrors that: 10 -
    // 20 = -10 and 10 - 12 = -2. Set 2 holds the points while the drag is going on.
    EXPECT_NEAR(free.controlPointOfType(2, 0).x, -10, 1e-9);
    EXPECT_NEAR(free.controlPointOfType(2, 0).y, -2, 1e-9);
    EXPECT_EQ(free.controlPointOfType(2, 8), (Point{10, 10}));
    // Released: from the box at the press again, the left bottom corner fixed.
    free.flagsChanged(mouse(ZVViewEvent::Type::FlagsChanged, free, {corner.x + 100, corner.y + 20}, 0));
    // A change of modifiers recalculates without a mouse move. Were it built on the Option result
    // instead of the box at the press, this corner would stay at (-10, -2).
    EXPECT_EQ(free.controlPointOfType(2, 0), (Point{0, 0}));
    EXPECT_NEAR(free.controlPointOfType(2, 4).x, 30, 1e-9);
    EXPECT_NEAR(free.controlPointOfType(2, 4).y, 22, 1e-9);
    free.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, free, {corner.x + 100, corner.y + 20}));
}

TEST_F(FreeTransformTest, ASideSqueezedToZeroKeepsScalingItsWay)
{
    Free& free = begin(10);
    const Point side = local(free, 5);
    const Point left = local(free, 0);
    free.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, free, side));
    // Stops here if another place was taken, since the widths below make sense only for the right
    // side.
    ASSERT_EQ(free.transformType(), 5);
    free.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, free, {left.x, side.y}));
    EXPECT_NEAR(free.currentWidth(), 0, 1e-9);
    // At width 0 both ends of the side coincide and the current points no longer give a direction.
    // The scaling must still run along x: 50 units past the left side give -5, and the 30 units
    // upwards are ignored.
    free.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, free, {left.x - 50, side.y + 30}));
    EXPECT_NEAR(free.currentWidth(), -5, 1e-9) << "on past the other side, horizontally";
    EXPECT_NEAR(free.currentHeight(), kCanvas, 1e-9);
    free.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, free, {left.x - 50, side.y + 30}));
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_EQ(controller->transformUndoManager()->undoActionName(), "Scale");
}

TEST_F(FreeTransformTest, AMovedBoxSnapsToAGuideByItsEdgesOrByItsCentreAlone)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(true, "ZVSnapToGuides");
    // The other snap targets are switched off, so a hit can come only from the guide.
    defaults.setBool(false, "ZVSnapToDocumentBounds");
    defaults.setBool(false, "ZVSnapToLayers");
    // The box is 20 wide. Moved by 4.7, its left edge is 0.3 from the guide at 5 and snaps. Moved
    // by 2.7, its edges at 2.7 and 22.7 are far from 13 but the centre at 12.7 is near, so the
    // left edge lands at 3. With the guide at 8 the nearest line is 3.3 away and the box stays at
    // 4.7.
    const struct {
        const char* name;
        double guide;
        double moveBy; // overlay units, 10 a pixel
        double left;
    } cases[] = {
        {"the left edge", 5, 47, 5},
        {"the centre alone", 13, 27, 3},
        {"nothing near", 8, 47, 4.7},
    };
    for (const auto& c : cases) {
        // Replaces the whole list, so each row has a single guide. Orientation 1 is a line at a
        // fixed x.
        document->setRulersValue(QVariantList{QVariantMap{{"ZVGuideOrientationKey", 1}, {"ZVGuidePositionKey", c.guide}}},
                                 "ZVGuidesArrayKey");
        Free& free = begin(10);
        const Point inside{local(free, 0).x + 50, local(free, 0).y + 50};
        free.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, free, inside));
        free.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, free, {inside.x + c.moveBy, inside.y}));
        EXPECT_NEAR(free.controlPointOfType(2, 0).x, c.left, 1e-9) << c.name;
        free.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, free, {inside.x + c.moveBy, inside.y}));
        // Drops the moved box, so the next row starts again from a left edge at 0.
        controller->cancelAction(nullptr);
    }
    // The keys are removed rather than set back to a value, which leaves later tests with the
    // defaults for a missing key.
    for (const char* key : {"ZVSnapToGuides", "ZVSnapToDocumentBounds", "ZVSnapToLayers"})
        defaults.removeObjectForKey(QString::fromLatin1(key));
}

} // namespace

}  // namespace ZVTransformFreeTest
