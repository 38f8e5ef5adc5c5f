// The transform operation base and the rotate and flip operations: the box
// and its representation, the transform info, the handles and the frame,
// the modal answers.

#include "TransformTestSupport.h"

#include "model/IMSelectionLayer.h"
#include "platform/Log.h"
#include "transform/ZVTransformOperationFlip.h"
#include "transform/ZVTransformOperationRotate.h"
#include "transform/ZVTransformTools.h"

#include <QImage>
#include <QPainter>

namespace ZVTransformOperationTest {

namespace {

using namespace transformtest;
using platform::Point;
using Points = ZVTransformOperation::Points;

// Starts transform operations on rectangles of a canvas 20 high and compares the nine points of
// their box, the layer data and the drawing with numbers worked out by hand. Rectangles go in as
// image coordinates with y down and are kept as base coordinates with y up, so a box's lower edge
// is 20 - y - height. Set 1 is the box that moves and turns, and set 0 stays at the origin unless
// a test writes to it. The last tests leave geometry and look at the base class's default answers,
// its questions to the window's controller and its notifications.
class TransformOperationTest : public TransformFixture {};

QPointF q(const QVariant& value) { return value.toPointF(); }

TEST_F(TransformOperationTest, TheBoxOfARectangleIsInBaseCoordinatesAndItsCopiesFollow)
{
    // The nine places start at the left bottom and go round clockwise, with each side's middle
    // between its corners: 0 to 2 up the left side, 4 right top, 6 right bottom, 7 bottom middle,
    // and 8 the centre, here (6, 15).
    auto operation = start<AffineTestOperation>({2, 3, 8, 4}, {});
    // y' = 20 − 3 − 4 = 13.
    const Points expected{{{2, 13}, {2, 15}, {2, 17}, {6, 17}, {10, 17}, {10, 15}, {10, 13}, {6, 13}, {6, 15}}};
    EXPECT_EQ(operation->copyControliPointsOfType(1), expected);
    EXPECT_EQ(operation->copyControliPointsOfType(2), expected);
    EXPECT_EQ(operation->copyControliPointsOfType(0), Points{}) << "set 0 stays";
    EXPECT_FALSE(operation->isDirty());
    operation->moveBy(0.5, 0);
    EXPECT_TRUE(operation->isDirty()) << "set 1 differs from the primary copy";
    // The value 0.5 is exact in binary, so moving there and back gives the very same points and
    // the box counts as unchanged again.
    operation->moveBy(-0.5, 0);
    EXPECT_FALSE(operation->isDirty());
    // The flag set by hand holds even though the points equal their copy.
    operation->setIsDirty(true);
    EXPECT_TRUE(operation->isDirty());

    // A box of zero width: the places of each side coincide.
    auto flat = start<AffineTestOperation>({5, 5, 0, 6}, {});
    // Place 8 is left out because only the outline is in question; with no width, left, middle and
    // right all share x = 5.
    for (int place : {0, 1, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ(flat->controlPointOfType(1, place).x, 5) << place;
    EXPECT_EQ(flat->controlPointOfType(1, 0), flat->controlPointOfType(1, 6));
}

TEST_F(TransformOperationTest, TheRepresentationRoundTripsAndAMissingEntryIsTheOrigin)
{
    auto operation = start<AffineTestOperation>({1, 2, 3, 4}, {});
    // A fraction and a negative number in set 0 make sure that the text form keeps both, and that
    // set 0 is written as well.
    operation->setControlPoint({0.25, -7.5}, 0, 3);
    const QVariantMap representation = operation->controlPointsRepresentation();
    // Three sets of nine points make 27 entries, each under a key that names first the set and
    // then the place.
    EXPECT_EQ(representation.size(), 27);
    // The rectangle (1, 2, 3, 4) spans y from 20 - 2 - 4 = 14 to 18 in base coordinates, so its
    // centre is (2.5, 16).
    EXPECT_EQ(representation.value("CONTROL_POINT_1_8").toString(), "{2.5, 16}");

    // This operation is made without being started on a rectangle, so the points compared below
    // can come only from the representation.
    auto other = std::make_shared<AffineTestOperation>();
    other->initControlPointsWithRepresentation(representation);
    for (int type = 0; type < 3; ++type)
        EXPECT_EQ(other->copyControliPointsOfType(type), operation->copyControliPointsOfType(type)) << type;

    QVariantMap missing = representation;
    missing.remove("CONTROL_POINT_1_4");
    other->initControlPointsWithRepresentation(missing);
    // The first load had put (4, 18) at this place, so the origin shows that a missing entry
    // overwrites the old point and doesn't leave it standing.
    EXPECT_EQ(other->controlPointOfType(1, 4), (Point{0, 0}));

    // The undo copy is the points as they were at the press.
    operation->setMouseIsDowned(true);
    // The move comes after the mouse is marked as down, so the left bottom corner is still (1, 14)
    // in the undo copy while the present one is at (4, 14).
    operation->moveBy(3, 0);
    EXPECT_EQ(operation->undoControlPointsRepresentation().value("CONTROL_POINT_1_0").toString(), "{1, 14}");
    EXPECT_EQ(operation->controlPointsRepresentation().value("CONTROL_POINT_1_0").toString(), "{4, 14}");
}

TEST_F(TransformOperationTest, TheIntegralBoundsCoverAFractionalPolygonWhole)
{
    auto operation = start<AffineTestOperation>({0, 0, 4, 4}, {});
    operation->moveBy(0.5, -0.25); // base (0.5, 15.75)–(4.5, 19.75)
    // Each edge is rounded outwards by itself: 0.5 goes down to 0 and 4.5 up to 5, 15.75 down to
    // 15 and 19.75 up to 20. The result is 5 by 5 for a box of 4 by 4; rounding the size alone
    // would lose a row and a column.
    EXPECT_EQ(operation->_boundingRectForControlPointsType(1, false), (platform::Rect{0, 15, 5, 5}));
    // Image coordinates: (0.5, 0.25)–(4.5, 4.25) covers columns 0–4 and rows 0–4.
    EXPECT_EQ(operation->_boundingRectForControlPointsType(1, true), (platform::Rect{0, 0, 5, 5}));
}

TEST_F(TransformOperationTest, TheTransformInfoHoldsTheBoxAndEachLayersOffsets)
{
    // The opaque part is the layer's whole content: rows 2 to 10 of the image, which is y 10 to 18
    // in base coordinates.
    paintOpaque({4, 2, 6, 8});
    auto operation = start<AffineTestOperation>({2, 2, 10, 10}, {layer});
    const QVariantMap& info = operation->transformInfo();
    // The box's y is 20 - 2 - 10 = 8.
    EXPECT_EQ(info.value(ZVTransformOperation::OriginalBoundingRectKey).toRectF(), QRectF(2, 8, 10, 10));
    EXPECT_EQ(q(info.value(ZVTransformOperation::OriginalBoundingOriginKey)), QPointF(2, 8));
    // The selection's key is left out altogether when nothing is selected, so its presence tells
    // the two cases apart.
    EXPECT_FALSE(info.contains(ZVTransformOperation::SelectionOriginalRectKey));
    const QVariantMap layerInfo = info.value(ZVTransformOperation::OriginalLayersInfoKey).toMap().value(layer->uniqueID()).toMap();
    // The layer in base coordinates: (4, 10, 6, 8); the box (2, 8, 10, 10).
    EXPECT_EQ(layerInfo.value(ZVTransformOperation::LayerInfoSizeKey).toSizeF(), QSizeF(6, 8));
    EXPECT_EQ(q(layerInfo.value(ZVTransformOperation::LayerInfoOriginKey)), QPointF(4, 10));
    // Each vector is the layer's corner minus the same corner of the box. Left bottom is (4, 10) -
    // (2, 8) = (2, 2), and right top is (10, 18) - (12, 18) = (-2, 0), so the right-hand vectors
    // are negative in x for a layer inside the box.
    EXPECT_EQ(q(layerInfo.value(ZVTransformOperation::LayerInfoDvectorLBKey)), QPointF(2, 2));
    EXPECT_EQ(q(layerInfo.value(ZVTransformOperation::LayerInfoDvectorLTKey)), QPointF(2, 0));
    EXPECT_EQ(q(layerInfo.value(ZVTransformOperation::LayerInfoDvectorRTKey)), QPointF(-2, 0));
    EXPECT_EQ(q(layerInfo.value(ZVTransformOperation::LayerInfoDvectorRBKey)), QPointF(-2, 2));

    // With a selection the layers are cut to its box; one outside it gets the empty rectangle.
    auto outside = IMBitmapLayer::create();
    // These pixels begin at (16, 16), well clear of the selection, which ends at 6 in both
    // directions.
    paint(*outside, {16, 16, 2, 2}, [](int, int) { return Pixel{0, 0, 0, 255}; });
    selectImageRect({0, 0, 6, 6});
    auto cut = start<AffineTestOperation>({0, 0, 6, 6}, {layer, outside});
    const QVariantMap cutInfo = cut->transformInfo();
    EXPECT_EQ(cutInfo.value(ZVTransformOperation::SelectionOriginalRectKey).toRectF(), QRectF(0, 14, 6, 6));
    EXPECT_TRUE(cutInfo.contains(ZVTransformOperation::SelectionOriginalStateHolderKey));
    const QVariantMap layers = cutInfo.value(ZVTransformOperation::OriginalLayersInfoKey).toMap();
    // The layer covers x 4 to 10 and y 2 to 10 in the image. The selection leaves x 4 to 6 and y 2
    // to 6 of it, so 2 by 4.
    EXPECT_EQ(layers.value(layer->uniqueID()).toMap().value(ZVTransformOperation::LayerInfoSizeKey).toSizeF(),
              QSizeF(2, 4));
    EXPECT_TRUE(layers.value(outside->uniqueID()).toMap().value(ZVTransformOperation::LayerInfoSizeKey).toSizeF().isEmpty());
}

TEST_F(TransformOperationTest, AHandleSquareHoldsItsLeftAndBottomEdgesOnly)
{
    auto operation = start<AffineTestOperation>({0, 0, 4, 4}, {});
    const Point handle{100, 50};
    // A handle at (100, 50) takes points from 11 below it up to, but not including, 11 above: x
    // from 89 to 111 and y from 39 to 61. The centre's square is smaller and reaches 10 each way,
    // which is why 89.5 misses it and 90 hits.
    const struct {
        Point mouse;
        bool isCenter;
        bool hit;
    } cases[] = {
        {{89, 39}, false, true},   {{89, 50}, false, true},   {{110.99, 60.99}, false, true},
        {{111, 50}, false, false}, {{100, 61}, false, false}, {{88.99, 50}, false, false},
        {{90, 40}, true, true},    {{89.5, 50}, true, false}, {{110, 50}, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(operation->isMousePoint(c.mouse, handle, true, true, c.isCenter, true), c.hit)
            << c.mouse.x << ", " << c.mouse.y << (c.isCenter ? " centre" : "");
}

// The overlay drawing of nine points into a transparent image, y up.
QImage drawn(const ZVTransformOperation& operation, const Points& points, bool frame, bool handles, bool centre = false)
{
    // On a transparent ground, alpha above zero at a pixel means that something was drawn there.
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The painter is turned over so that the drawing code can work with y up. A point at y then
    // lands in image row 199 - y.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, image.height()));
    if (frame)
        operation._draw_linesWithControlPoints(painter, points, true);
    if (handles)
        operation._draw_controlPoints(painter, points, true, centre);
    return image;
}

Points boxPoints(double x, double y, double w, double h)
{
    // The order of places is the one the operations use, but the far sides are at the full width
    // and height.
    return {{{x, y}, {x, y + h / 2}, {x, y + h}, {x + w / 2, y + h}, {x + w, y + h}, {x + w, y + h / 2}, {x + w, y},
             {x + w / 2, y}, {x + w / 2, y + h / 2}}};
}

TEST_F(TransformOperationTest, MiddleHandlesShowOnEdgesOfThirtyUnitsAndTheFrameAlternatesDashes)
{
    auto operation = start<AffineTestOperation>({0, 0, 4, 4}, {});
    // A pixel under place 7's handle only (the middle of the bottom edge), y down.
    const auto middleShown = [&](double side) {
        // Place 7 is at (50 + side / 2, 50). For a side of 30 that is x = 65, midway between the
        // corners at 50 and 80, in row 200 - 50 - 1 = 149.
        const QImage image = drawn(*operation, boxPoints(50, 50, side, side), false, true);
        return qAlpha(image.pixel(int(50 + side / 2), 200 - 50 - 1)) != 0;
    };
    // The limit itself counts: an edge of exactly 30 still gets its middle handle, one of 29
    // doesn't.
    EXPECT_TRUE(middleShown(30));
    EXPECT_FALSE(middleShown(29));

    // Along the left edge (x = 20): black and white runs of four, alternating.
    const QImage frame = drawn(*operation, boxPoints(20, 50, 100, 100), true, false);
    std::vector<std::pair<QRgb, int>> runs;
    // The edge covers rows 50 to 149, so rows 145 to 61 stay clear of both corners, where other
    // sides of the frame could mix in.
    for (int row = 145; row > 60; --row) {
        const QRgb pixel = frame.pixel(20, row);
        // Requiring full alpha and pure colours also rules out smoothed lines, whose blended
        // pixels would break up the runs.
        ASSERT_EQ(qAlpha(pixel), 255) << row;
        ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << row;
        if (runs.empty() || runs.back().first != pixel)
            runs.push_back({pixel, 0});
        ++runs.back().second;
    }
    ASSERT_GT(runs.size(), 10u);
    // The first and last runs are left out because the sampled stretch may begin or end in the
    // middle of a dash.
    for (std::size_t i = 1; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i].second, 4) << i;
}

TEST_F(TransformOperationTest, AQuarterTurnSwapsTheBoxsSidesAboutItsCentreAndAFlipKeepsItInPlace)
{
    const platform::Rect box{2, 4, 8, 4}; // base (2, 12)–(10, 16), centre (6, 14)
    auto right = start<ZVTransformOperationRotate90Right>(box, {});
    right->performTransformation();
    // The sides 8 and 4 change places about the centre (6, 14), which gives x from 4 to 8 and y
    // from 10 to 18.
    EXPECT_EQ(right->boundsOfCorners(1), (platform::Rect{4, 10, 4, 8}));
    EXPECT_EQ(right->controlPointOfType(1, 8), (Point{6, 14}));
    // Clockwise: the left bottom corner goes to the left top.
    EXPECT_NEAR(right->controlPointOfType(1, 0).x, 4, 1e-12);
    // The corner is (-4, -2) from the centre; a clockwise quarter turn makes that (-2, 4), so it
    // arrives at (4, 18). The tolerance allows for floating-point rounding.
    EXPECT_NEAR(right->controlPointOfType(1, 0).y, 18, 1e-12);
    EXPECT_EQ(right->copyControliPointsOfType(0), Points{}) << "set 0 stays at (0, 0)";
    // Width and height are measured along the box's own sides, so they stay 8 and 4 although the
    // bounds are now 4 by 8. The turn is told by the angle alone.
    EXPECT_NEAR(right->currentWidth(), 8, 1e-12);
    EXPECT_NEAR(right->currentHeight(), 4, 1e-12);
    EXPECT_EQ(right->currentAngle(), 90);
    EXPECT_TRUE(right->isDirty());

    auto left = start<ZVTransformOperationRotate90Left>(box, {});
    left->performTransformation();
    // Turned the other way, the offset (-4, -2) becomes (2, -4), and the corner lands at (8, 10).
    EXPECT_NEAR(left->controlPointOfType(1, 0).x, 8, 1e-12);
    EXPECT_NEAR(left->controlPointOfType(1, 0).y, 10, 1e-12);
    auto half = start<ZVTransformOperationRotate180>(box, {});
    half->performTransformation();
    EXPECT_NEAR(half->controlPointOfType(1, 0).x, 10, 1e-12);

    auto horizontal = start<ZVTransformOperationFlipHorizontal>(box, {});
    horizontal->performTransformation();
    // A flip leaves the nine points where they are and shows only in the sign: a negative width
    // for the horizontal one, a negative height for the vertical one.
    EXPECT_EQ(horizontal->boundsOfCorners(1), (platform::Rect{2, 12, 8, 4}));
    EXPECT_EQ(horizontal->currentWidth(), -8);
    EXPECT_EQ(horizontal->currentHeight(), 4);
    EXPECT_EQ(horizontal->controlPointOfType(1, 3), (Point{6, 16})) << "kept";
    EXPECT_EQ(horizontal->copyControliPointsOfType(0), Points{});
    auto vertical = start<ZVTransformOperationFlipVertical>(box, {});
    vertical->performTransformation();
    EXPECT_EQ(vertical->currentWidth(), 8);
    EXPECT_EQ(vertical->currentHeight(), -4);
    EXPECT_EQ(vertical->controlPointOfType(1, 1), (Point{2, 14})) << "kept";
    // The points equal their copy after a flip, so comparing them couldn't tell that anything
    // changed; the operation has to report it by other means.
    EXPECT_TRUE(vertical->isDirty());
}

TEST_F(TransformOperationTest, TheAbstractOperationsReportWhoMustImplementThem)
{
    // Both local classes give only an ID, so the calls below land in the base classes' own
    // versions.
    class Bare : public ZVTransformOperation {
    public:
        QString operationID() const override { return QStringLiteral("Bare"); }
    };
    class BareNonInteractive : public ZVTransformOperationNonInteractive {
    public:
        QString operationID() const override { return QStringLiteral("BareNonInteractive"); }
    };
    std::vector<QString> messages;
    // The handler collects the messages, so the calls below can run one after another and be
    // counted.
    const auto previous = platform::setAssertionHandler(
        [&](const char*, int, const QString& message) { messages.push_back(message); });
    Bare bare;
    bare.typeTag();
    bare.undoActionNameForType(30001);
    bare._forceUpdateCursor();
    BareNonInteractive plain;
    plain.performTransformation();
    plain.currentAngle();
    // The handler refers to the local list of messages, so the previous one must be back in place
    // before this function ends. Doing it ahead of the first ASSERT covers an early return as
    // well.
    platform::setAssertionHandler(previous);
    ASSERT_EQ(messages.size(), 5u);
    // The messages come in the order of the calls: three from the interactive base, then two from
    // the non-interactive one, which words its message differently.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(messages[i], "Subclass must implement this.");
    EXPECT_EQ(messages[3], "Subclass is responsible for implementation.");
    EXPECT_EQ(messages[4], "Subclass is responsible for implementation.");
    EXPECT_FALSE(plain.isInteractive());
}

TEST_F(TransformOperationTest, TheModalAnswersAskTheWindowsTransformControllerOnlyIfItExists)
{
    auto operation = start<AffineTestOperation>({0, 0, 4, 4}, {});
    // The answers below come from the window's chain and controller, so the operation has to be
    // installed there and not merely started.
    install(operation);
    EXPECT_TRUE(operation->shouldDisableEditingMenuItems()) << "installed under the transform's name";
    EXPECT_TRUE(operation->showEndOperationAlertWhenClosingDocument());
    EXPECT_EQ(operation->endOperationAlertDocumentCloseMessageText(),
              "Would you like to apply the transformation before closing the document?");
    EXPECT_EQ(operation->endOperationAlertInformativeText(), "");
    EXPECT_FALSE(operation->wantsDrawingToOverlayWindowSupport());

    // The delegate goes first and then the controller itself, which leaves the window with
    // neither. The operation lives on in the local variable and can still be asked.
    window->viewInterfaceController()->removeDelegateWithName(ZVTransformController::OperationName);
    window->setTransformController(nullptr);
    EXPECT_FALSE(operation->shouldDisableEditingMenuItems());
    EXPECT_FALSE(operation->shouldDisableSlicesPreview());
    EXPECT_FALSE(operation->shouldDisableCanvasAndLayersDragging());
    EXPECT_FALSE(operation->shouldDisableLayersManagement());
    EXPECT_FALSE(operation->shouldDisableSwitchingToQuickMask());
    EXPECT_FALSE(operation->showEndOperationAlertWhenClosingDocument());
    EXPECT_FALSE(operation->viewZoomChanged());
    // With no controller to pass them to, these calls must simply return and leave no commit
    // running.
    operation->commitCurrentViewInterfaceOperation();
    operation->cancelCurrentViewInterfaceOperation();
    operation->hideInterfaceIfNeeded();
    EXPECT_FALSE(operation->commitIsInProgress());
}

TEST_F(TransformOperationTest, TheStateNotificationOfItsControllerRefreshesTheInterfaceMode)
{
    auto operation = start<AffineTestOperation>({0, 0, 4, 4}, {});
    std::vector<QVariantMap> posts;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The null sender subscribes to posts from anyone, so a refresh sent by any object would be
    // counted.
    const auto token = center.addObserver(ZVViewInterfaceController::InterfaceModeSettingsDidChangeNotification, nullptr,
                                          [&](const platform::Notification& n) { posts.push_back(n.userInfo); });
    center.postNotification(ZVTransformOperation::StateChangedNotification, controller);
    // The operation listens to its own controller only. This post names the test as its sender and
    // must cause no refresh, so the count below is one and not two.
    center.postNotification(ZVTransformOperation::StateChangedNotification, this); // another sender
    // The observer writes to a local list and is removed before the first ASSERT, which could
    // leave the function early.
    center.removeObserver(token);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts.front().contains("operation"));
}

} // namespace

}  // namespace ZVTransformOperationTest
