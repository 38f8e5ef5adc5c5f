// The skew, distort and perspective transforms: the drag geometry against
// hand-computed boxes, and on a real document window the press
// classification, the drags with their one undo step, the move label, the
// cursors and the transparent background.

#include "TransformTestSupport.h"

#include "ci/ImageNode.h"
#include "platform/KeyCodes.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tools/ZVKeyboardState.h"
#include "transform/ZVTransformCursors.h"
#include "transform/ZVTransformOperationPerspectiveGroup.h"

#include <functional>

namespace ZVTransformPerspectiveTest {

namespace {

using namespace transformtest;
using platform::Point;
using Group = ZVTransformOperationPerspectiveGroup;
using Points = ZVTransformOperation::Points;
namespace geometry = perspective_geometry;

// The 100 × 100 square: corners 0 (0, 0), 2 (0, 100), 4 (100, 100), 6 (100, 0).
const Points kSquare{Point{0, 0}, {0, 50}, {0, 100}, {50, 100}, {100, 100}, {100, 50}, {100, 0}, {50, 0}, {50, 50}};

// Gives the square with the listed places replaced and works nothing out from them, so a case must
// spell out the side midpoints and the centre as well. A place left out is thereby expected to
// stay where it was.
Points squareWith(std::initializer_list<std::pair<int, Point>> changes)
{
    Points points = kSquare;
    for (const auto& [place, point] : changes)
        points[place] = point;
    return points;
}

// A sliding side adds the offset to the pointer before dropping it onto its line: (70, 140) with
// (-50, 0) is at x 20, so corner 2 goes to (20, 100) and corner 4 follows at (120, 100). A corner
// pulled equally far both ways, as corner 0 is by (5, 5), has no larger direction to follow, and
// the side towards corner 6 is the settled choice.
TEST(PerspectiveGeometry, DragsOfTheSquareGiveTheHandComputedBoxes)
{
    // Traced for the skew of corner 4 to (130, 104): the corner keeps the top side's y and lands
    // on (130, 100), place 3 becomes the middle of corners 2 and 4 at x 65, place 5 the middle of
    // corners 4 and 6 at x 115, and place 8 the middle of corners 0 and 4 at (65, 50). The distort
    // of a single corner lists no place 8, so there the centre is expected to stay at (50, 50).
    const struct {
        const char* name;
        std::function<Points()> drag;
        Points expected;
    } cases[] = {
        {"skew corner 4 slides along the top", [] { return geometry::skewCorner(kSquare, 4, {130, 104}); },
         squareWith({{4, {130, 100}}, {3, {65, 100}}, {5, {115, 50}}, {8, {65, 50}}})},
        {"perspective corner 4 mirrors corner 2", [] { return geometry::perspectiveCorner(kSquare, 4, {130, 104}); },
         squareWith({{4, {130, 100}}, {2, {-30, 100}}, {5, {115, 50}}, {1, {-15, 50}}, {8, {65, 50}}})},
        {"distort corner 4 follows the pointer", [] { return geometry::distortCorner(kSquare, 4, {130, 104}); },
         squareWith({{4, {130, 104}}, {3, {65, 102}}, {5, {115, 52}}})},
        {"skew corner 0 tie goes towards corner 6", [] { return geometry::skewCorner(kSquare, 0, {5, 5}); },
         squareWith({{0, {5, 0}}, {7, {52.5, 0}}, {1, {2.5, 50}}, {8, {52.5, 50}}})},
        {"perspective corner 0 tie goes towards corner 6", [] { return geometry::perspectiveCorner(kSquare, 0, {5, 5}); },
         squareWith({{0, {5, 0}}, {6, {95, 0}}, {1, {2.5, 50}}, {5, {97.5, 50}}, {8, {52.5, 50}}})},
        {"top side slides along its line (handle)", [] { return geometry::slideSide(kSquare, 3, {70, 140}, {-50, 0}); },
         squareWith({{2, {20, 100}}, {4, {120, 100}}, {3, {70, 100}}, {1, {10, 50}}, {5, {110, 50}}, {8, {60, 50}}})},
        {"top side slides along its line (band)", [] { return geometry::slideSide(kSquare, 9, {70, 140}, {-50, 0}); },
         squareWith({{2, {20, 100}}, {4, {120, 100}}, {3, {70, 100}}, {1, {10, 50}}, {5, {110, 50}}, {8, {60, 50}}})},
        {"distort top side by (20, 30) at zoom 2", [] { return geometry::distortSide(kSquare, 9, {10, 15}); },
         squareWith({{2, {10, 115}}, {4, {110, 115}}, {3, {60, 115}}, {1, {5, 57.5}}, {5, {105, 57.5}}, {8, {55, 57.5}}})},
        {"distort left side (kind 11 is side 6-0)", [] { return geometry::distortSide(kSquare, 11, {0, -10}); },
         squareWith({{6, {100, -10}}, {0, {0, -10}}, {7, {50, -10}}, {5, {100, 45}}, {1, {0, 45}}, {8, {50, 45}}})},
        {"a perspective corner past its side's midpoint swaps the corners",
         [] { return geometry::perspectiveCorner(kSquare, 4, {30, 100.5}); },
         squareWith({{4, {30, 100}}, {2, {70, 100}}, {5, {65, 50}}, {1, {35, 50}}, {8, {15, 50}}})},
        {"whole box", [] { return geometry::moved(kSquare, {7.6, -3.4}); },
         squareWith({{0, {7.6, -3.4}}, {1, {7.6, 46.6}}, {2, {7.6, 96.6}}, {3, {57.6, 96.6}}, {4, {107.6, 96.6}},
                     {5, {107.6, 46.6}}, {6, {107.6, -3.4}}, {7, {57.6, -3.4}}, {8, {57.6, 46.6}}})},
    };
    for (const auto& c : cases) {
        const Points got = c.drag();
        // All nine places are compared, so a drag that disturbs a point it has to leave alone
        // fails too.
        for (int place = 0; place < 9; ++place) {
            EXPECT_NEAR(got[place].x, c.expected[place].x, 1e-9) << c.name << ", place " << place;
            EXPECT_NEAR(got[place].y, c.expected[place].y, 1e-9) << c.name << ", place " << place;
        }
    }
}

TEST(PerspectiveGeometry, TheDistanceToALineIsTheFirstPointMinusTheFoot)
{
    // The result is A minus the foot of the perpendicular from P, so adding it to the foot gives A
    // back; that is the kind of offset slideSide takes. In the second case the foot of (3, 5) on
    // the diagonal is (4, 4), giving (-4, -4). When A and B coincide there is no direction to
    // project on, and the expected (0, -5) is that of a vertical line through A.
    const struct {
        Point P, A, B, expected;
    } cases[] = {
        {{3, 5}, {0, 0}, {0, 10}, {0, -5}},
        {{3, 5}, {0, 0}, {10, 10}, {-4, -4}},
        {{3, 5}, {0, 0}, {0, 0}, {0, -5}},
        {{50, 105}, {0, 100}, {100, 100}, {-50, 0}},
    };
    for (const auto& c : cases) {
        const Point d = Group::getPerspectiveGroupDistanceFromPoint(c.P, c.A, c.B);
        EXPECT_NEAR(d.x, c.expected.x, 1e-9);
        EXPECT_NEAR(d.y, c.expected.y, 1e-9);
    }
}

// The tags choose the kind: 30002 skews, 30003 distorts and 30004 is the perspective transform.
// Mouse points are in overlay units, of which a base pixel spans as many as the zoom, while
// control points are read in base pixels.
class PerspectiveTransformTest : public ControllerFixture {
protected:
    // A transform of the kind over a layer covering the canvas (base
    // (0, 0)–(20, 20)), at the zoom.
    Group& begin(int type, float zoom = 10)
    {
        view->setZoom(zoom);
        paintOpaque({0, 0, kCanvas, kCanvas});
        // Deferred actions are run before the menu command and again after it, so that the
        // operation is in place when the controller is asked for it.
        platform::RunLoop::runPendingActionsForTesting();
        window->menu_edit_transform_begin(type);
        platform::RunLoop::runPendingActionsForTesting();
        // The returned reference owns nothing. It holds while the controller keeps this operation,
        // so a test that cancels has to call begin again.
        auto* group = dynamic_cast<Group*>(controller->activeOperation().get());
        EXPECT_TRUE(group);
        EXPECT_EQ(group->typeTag(), type);
        return *group;
    }
    ZVViewEvent mouse(ZVViewEvent::Type type, const Group& group, Point local, quint32 flags = 0) const
    {
        return overlayMouseEvent(type, group, local, flags);
    }
    Point local(const Group& group, int place) const
    {
        // Reads set 1 at the time of the call; a point stored before a drag does not follow the
        // shape afterwards.
        return group.overlayPointOf(group.controlPointOfType(1, place), true);
    }
    void drag(Group& group, Point from, Point to, quint32 flags = 0)
    {
        // One move between press and release is enough for a whole drag. The pending actions are
        // run last, so that the undo state is settled when the caller looks at it.
        group.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, group, from, flags));
        group.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, group, to, flags));
        group.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, group, to, flags));
        platform::RunLoop::runPendingActionsForTesting();
    }
    // The kind a press at the point grabs, released at once.
    qint64 pressKind(Group& group, Point at)
    {
        EXPECT_TRUE(group.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, group, at))) << "always consumed";
        // Read while the button is still down, so that the release cannot alter what is reported.
        const qint64 kind = group.transformType();
        group.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, group, at));
        return kind;
    }
};

TEST_F(PerspectiveTransformTest, APressGrabsAHandleTheInsideOrASideBand)
{
    Group& group = begin(30002); // overlay box of 200 units
    const Point c0 = local(group, 0), c2 = local(group, 2), c4 = local(group, 4);
    // Kinds 0 to 7 are the handles by place, 8 to 11 the bands along the sides 0-2, 2-4, 4-6 and
    // 6-0, 12 is the inside and -1 is nothing. The third case lies on the top band too, and the
    // handle wins.
    const struct {
        Point at;
        qint64 kind;
    } cases[] = {
        {c0, 0},
        {{c2.x + 3, c2.y - 4}, 2},
        {{c2.x + 100, c2.y + 6}, 3},
        {{c0.x + 100, c0.y + 100}, 12},
        {{c2.x + 50, c2.y + 5}, 9},
        {{c0.x - 5, c0.y + 50}, 8},
        {{c4.x + 5, c4.y - 150}, 10},
        {{c0.x + 150, c0.y - 5}, 11},
        {{c2.x + 50, c2.y + 30}, -1}, // beyond the enlarged box
    };
    // The points were worked out once, from the first shape. They stay right through the loop
    // because a click without a drag leaves the shape alone.
    for (const auto& c : cases)
        EXPECT_EQ(pressKind(group, c.at), c.kind) << c.at.x << ", " << c.at.y;

    // A band's offset is perpendicular to its side.
    group.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, group, {c2.x + 50, c2.y + 5}));
    EXPECT_EQ(group.mouseToControlPointOffset().x, 0);
    EXPECT_NE(group.mouseToControlPointOffset().y, 0);
    // At zoom 10 the 50 overlay units are 5 pixels, and corner 2 minus the foot of the press gives
    // -5, the same sign rule as in the geometry test.
    EXPECT_NEAR(group.perspectiveDistanceToA().x, -5, 1e-9) << "the press is 5 pixels from corner 2 along the side";
    group.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, group, {c2.x + 50, c2.y + 5}));
}

TEST_F(PerspectiveTransformTest, OverlappingHandlesOfASmallBoxGoToTheHigherPlace)
{
    Group& group = begin(30004, 1); // a 20-unit box: every square covers the centre
    const Point c0 = local(group, 0);
    // The centre is at most 10 units from each of the eight handles in x and in y, so they all
    // cover it and place 7 wins. The second press is 12 units above place 7, out of its reach,
    // which leaves 3 as the highest; the third is 12 units left of place 3, which leaves 2.
    EXPECT_EQ(pressKind(group, {c0.x + 10, c0.y + 10}), 7);
    EXPECT_EQ(pressKind(group, {c0.x + 1, c0.y + 12}), 3) << "side handles take presses though not drawn";
    EXPECT_EQ(pressKind(group, {c0.x - 2, c0.y + 21}), 2);
}

TEST_F(PerspectiveTransformTest, ADistortPressOnASideLeavesTheDistanceAlone)
{
    Group& group = begin(30003);
    // No press below would work out (7, 7), so an unwanted write shows. A distort moves a side by
    // the pointer's own movement and needs no offset along the side, whether the band or the
    // handle is grabbed.
    group.setPerspectiveDistanceToA({7, 7});
    const Point c2 = local(group, 2);
    EXPECT_EQ(pressKind(group, {c2.x + 50, c2.y + 5}), 9);
    EXPECT_EQ(group.perspectiveDistanceToA(), (Point{7, 7}));
    EXPECT_EQ(pressKind(group, {c2.x + 100, c2.y}), 3);
    EXPECT_EQ(group.perspectiveDistanceToA(), (Point{7, 7}));
}

TEST_F(PerspectiveTransformTest, EachDragIsOneTransformStepAndAClickChangesNothing)
{
    for (int type : {30002, 30003, 30004}) {
        Group& group = begin(type);
        platform::UndoManager* undo = controller->transformUndoManager();
        // Kept for comparison, so that the test does not depend on whether starting the transform
        // has already registered a step.
        const bool couldUndo = undo->canUndo();
        // Both sets are saved, since a press could disturb the working set 2 without any trace in
        // set 1.
        const Points before1 = group.copyControliPointsOfType(1), before2 = group.copyControliPointsOfType(2);
        const Point c4 = local(group, 4);
        EXPECT_EQ(pressKind(group, c4), 4);
        EXPECT_EQ(undo->canUndo(), couldUndo) << type;
        EXPECT_EQ(group.copyControliPointsOfType(1), before1) << type;
        EXPECT_EQ(group.copyControliPointsOfType(2), before2) << type;

        // Corner 4 up and right by 3 and 1 pixels (overlay 10 units a pixel).
        drag(group, c4, {c4.x + 30, c4.y + 10});
        EXPECT_EQ(undo->undoActionName(), "Transform") << type;
        const Points after = group.copyControliPointsOfType(1);
        EXPECT_NE(after, before1) << type;
        // The pointer goes from (20, 20) to (23, 21). Distort takes that point whole, while the
        // other two keep the larger, horizontal part and stay at y 20.
        const Point corner4 = type == 30003 ? Point{23, 21} : Point{23, 20}; // skew, perspective: along the top
        EXPECT_EQ(after[4], corner4) << type;
        const Point corner2 = type == 30004 ? Point{-3, 20} : Point{0, 20}; // perspective: the opposite way
        EXPECT_EQ(after[2], corner2) << type;
        // A single undo has to bring the whole shape back, which shows that press, move and
        // release count as one step.
        undo->undo();
        EXPECT_EQ(group.copyControliPointsOfType(1), before1) << type;
        // Ends this kind's operation so that the next one starts from the untransformed layer; the
        // group must not be used after this.
        controller->cancelAction(nullptr);
    }
}

TEST_F(PerspectiveTransformTest, ACornerDraggedAcrossTheDiagonalBakesTheLastValidShape)
{
    Group& group = begin(30003);
    const Point c4 = local(group, 4); // base (20, 20)
    group.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, group, c4));
    // With corners 2 and 6 at (0, 20) and (20, 0), the box is convex while corner 4 has x + y
    // above 20. (16, 16) gives 32 and is valid; (5, 5) gives 10 and dents the box.
    group.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, group, {c4.x - 40, c4.y - 40})); // (16, 16)
    group.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, group, {c4.x - 150, c4.y - 150})); // (5, 5)
    group.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, group, {c4.x - 150, c4.y - 150}));
    EXPECT_EQ(group.controlPointOfType(1, 4), (Point{5, 5})) << "the drag's own shape is kept";
    EXPECT_EQ(controller->perspectiveTransformLastValidPoints()[4], (Point{16, 16}));
    controller->okAction(nullptr);
    platform::RunLoop::runPendingActionsForTesting();
    const Rows rows = coverage(); // top row first
    // Row 7, column 12 has its centre at base (12.5, 12.5), which is inside with the corner at
    // (16, 16) and outside with it at (5, 5). This pixel tells which of the two shapes was baked.
    EXPECT_EQ(rows[7][12], 1) << "inside the shape with the corner at (16, 16)";
    EXPECT_EQ(rows[0][19], 0) << "cut off by that corner";
    EXPECT_EQ(rows[15][3], 1);
}

TEST_F(PerspectiveTransformTest, TheWholeBoxMovesAndTheLabelShowsRoundedOffsets)
{
    // Near the canvas's edges the box would snap to them.
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The setting lives in the shared defaults, so it is removed again at the end, or later tests
    // in the same process would run without snapping.
    defaults.setBool(false, "ZVSnapToDocumentBounds");
    Group& group = begin(30002, 5); // 5 overlay units a pixel
    // At zoom 5 these 50 units are 10 pixels, which is the centre of the box, far from the handles
    // and the side bands.
    const Point inside{local(group, 0).x + 50, local(group, 0).y + 50};
    const struct {
        Point by, label;
    } cases[] = {{{7.6, -3.4}, {8, 3}}, {{7.6, 0.3}, {8, 0}}, {{0, -7}, {0, 7}}};
    for (const auto& c : cases) {
        group.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, group, inside));
        ASSERT_EQ(group.transformType(), Group::kWholeBoxDrag);
        const Point to{inside.x + 5 * c.by.x, inside.y + 5 * c.by.y};
        group.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, group, to));
        const QPointF label = group.infoLabelsDictionary().value(Group::MoveOffsetPointKey).toPointF();
        EXPECT_EQ(label, QPointF(c.label.x, c.label.y));
        // The comparison above cannot see this, because 0 and -0 compare equal. The label turns
        // the sign of y, so a move of 0.3 becomes -0.3, which would round to -0.
        EXPECT_FALSE(std::signbit(label.y())) << "never -0";
        // The box moves by the exact amount, here 10 + 7.6 = 17.6, while the label alone is
        // rounded. Set 2 is read because the button is still down.
        EXPECT_NEAR(group.controlPointOfType(2, 8).x, 10 + c.by.x, 1e-6);
        EXPECT_NEAR(group.controlPointOfType(2, 8).y, 10 + c.by.y, 1e-6);
        EXPECT_EQ(controller->infoLabelTextWithInfo(group.infoLabelsDictionary()),
                  QString("%1X: %2 px, %1Y: %3 px").arg(QChar(0x0394)).arg(c.label.x).arg(c.label.y));
        group.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, group, to));
        // Puts the centre back at (10, 10), from which the next case's expected position is
        // counted.
        controller->transformUndoManager()->undo();
    }
    defaults.removeObjectForKey("ZVSnapToDocumentBounds");
    // A corner drag shows no label.
    group.setTransformType(4);
    EXPECT_EQ(controller->infoLabelTextWithInfo({}), "");
}

TEST_F(PerspectiveTransformTest, WithTheSpaceBarHeldThePressGoesToTheHandTool)
{
    Group& group = begin(30004);
    const Point inside{local(group, 0).x + 50, local(group, 0).y + 50};
    ZVKeyboardState::noteKey(platform::MacKey::Space, true);
    EXPECT_FALSE(group.mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, group, inside)));
    EXPECT_EQ(group.transformType(), ZVTransformOperation::kHandScrollDrag);
    EXPECT_FALSE(group.mouseIsDowned());
    // The held keys are shared by the whole process, so they are cleared for other tests too. With
    // the key up, the next drag event drops the hand-scroll kind to -1 and is still refused, as
    // the group never took the press.
    ZVKeyboardState::forgetAllKeys();
    EXPECT_FALSE(group.mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, group, inside)));
    EXPECT_EQ(group.transformType(), -1);
    EXPECT_FALSE(group.mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, group, inside)));
}

TEST_F(PerspectiveTransformTest, CursorsOverHandlesInsideInTheRingAndBeyond)
{
    Group& group = begin(30002);
    const Point c0 = local(group, 0), c2 = local(group, 2);
    using C = TransformCursors;
    // Cursors made from pixmaps share one shape value, so the cache key is needed to tell them
    // apart; equal keys mean the same shared pixmap, not just equal pixels. An absent cursor
    // matches nothing.
    const auto same = [](const std::optional<QCursor>& a, const QCursor& b) {
        return a && a->shape() == b.shape() && a->hotSpot() == b.hotSpot()
            && a->pixmap().cacheKey() == b.pixmap().cacheKey();
    };
    EXPECT_TRUE(same(group._cursorForLocalPoint(c0), C::transformCursor_PerspectivePointer()));
    EXPECT_TRUE(same(group._cursorForLocalPoint({c0.x + 100, c0.y + 100}), C::transformCursor_Move()));
    EXPECT_TRUE(same(group._cursorForLocalPoint({c2.x + 50, c2.y + 5}), C::transformCursor_PerspectivePointer()));
    // Past the ring the answer is an explicit arrow, which differs from the absent cursor of a
    // collapsed box.
    const std::optional<QCursor> beyond = group._cursorForLocalPoint({c2.x + 50, c2.y + 30});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->shape(), Qt::ArrowCursor);

    // A collapsed box shows none and grabs nothing.
    Points point{};
    point.fill(group.controlPointOfType(1, 8));
    group.copyControlPoints(point, 1);
    EXPECT_FALSE(group._cursorForLocalPoint(local(group, 8)));
    // Every handle lies under this press and still none is taken, unlike on the flat box of the
    // next test.
    EXPECT_EQ(pressKind(group, local(group, 8)), -1);
}

TEST_F(PerspectiveTransformTest, AFlatBoxGrabsNothingOutsideIt)
{
    Group& group = begin(30004);
    // Squeezes the box onto the line y 10 but keeps its width, so that it has length and no
    // inside.
    Points flat = group.copyControliPointsOfType(1);
    for (int place : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        flat[place].y = 10;
    group.copyControlPoints(flat, 1);
    const Point c0 = local(group, 0);
    EXPECT_EQ(pressKind(group, {c0.x + 50, c0.y + 5}), -1);
    // Places 3 and 7 now share the middle of the line, and the higher one takes the press.
    EXPECT_EQ(pressKind(group, {c0.x + 100, c0.y + 5}), 7) << "the handles still take presses";
}

// Whether any node of the image's graph keeps stored bytes.
bool holdsBitmap(const std::shared_ptr<const ci::ImageNode>& node)
{
    // A missing input holds nothing, which also ends the walk down the graph.
    if (!node)
        return false;
    const std::uint8_t* bytes = nullptr;
    std::ptrdiff_t stride = 0;
    ci::PixelFormat format{};
    // Asking for one pixel is enough, since only the node's readiness to lend its bytes counts;
    // the bytes themselves are not looked at.
    if (node->viewBytes(ci::PixelRect{0, 0, 1, 1}, &bytes, &stride, &format))
        return true;
    for (const auto& input : node->inputs())
        if (holdsBitmap(input))
            return true;
    return false;
}

TEST_F(PerspectiveTransformTest, TheTransparentBackgroundCoversTheBoxWithoutPixels)
{
    const ci::Image small = Group::generateTransparentCIImage(100, 50);
    ASSERT_TRUE(small);
    EXPECT_EQ(small.extent(), (ci::Rect{0, 0, 100, 50}));
    // At four bytes a pixel this size would take 1.6 GB, so the image has to be described and not
    // stored.
    const ci::Image large = Group::generateTransparentCIImage(20000, 20000);
    ASSERT_TRUE(large);
    EXPECT_EQ(large.extent(), (ci::Rect{0, 0, 20000, 20000}));
    EXPECT_FALSE(holdsBitmap(large.node()));
    EXPECT_FALSE(Group::generateTransparentCIImage(0, 50));

    // At the box's origin in base coordinates (y up from the canvas's foot).
    auto skew = start<ZVTransformOperationSkew>({3, 4, 100, 50}, {layer});
    const ci::Image background =
        skew->transformInfo().value(ZVTransformOperation::TransparentBackgroundImageKey).value<ci::Image>();
    ASSERT_TRUE(background);
    // The box starts 4 below the canvas's top and is 50 high, so its foot is at 20 - 4 - 50 = -34,
    // beneath the canvas.
    EXPECT_EQ(background.extent(), (ci::Rect{3, kCanvas - 4 - 50, 100, 50}));
    std::array<std::uint8_t, 16> pixels{};
    // Starting from 7 shows that the render really writes zeros, as a buffer left alone would
    // fail. The 16 bytes are 2 by 2 pixels in rows of 8.
    pixels.fill(7);
    safeRender(IMCIRenderingContext(), background, pixels.data(), 8, ci::Rect{10, 0, 2, 2}, ci::PixelFormat::BGRA8, {});
    for (std::uint8_t byte : pixels)
        EXPECT_EQ(byte, 0);
}

} // namespace

}  // namespace ZVTransformPerspectiveTest
