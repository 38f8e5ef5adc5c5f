// The crop frame's interaction on a real document window: the press's
// zones, the drags with their modifiers, snapping and labels, the rotation
// and its preview, keys, the context menu, the hand scroll, autoscroll, the
// window grip, and the cursors. The pointer is moved on the screen, as the
// frame reads it from there.
#include "CropTestSupport.h"

#include "ci/ColorSpace.h"
#include "ci/Context.h"
#include "controls/UmbraContentView.h"
#include "controls/ZVInfoLabelsController.h"
#include "model/ZVLayerEditor.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "render/ZVRenderer.h"
#include "support/X11Windows.h"
#include "tools/ZVCursors.h"
#include "tools/ZVKeyboardState.h"
#include "transform/ZVCropOverlayContentView.h"
#include "transform/ZVCropOverlayWindow.h"
#include "transform/ZVTransformCursors.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZVCropOverlayTest {

namespace {

using Overlay = ZVCropOverlayContentView;

// These keys are switched off before a test and removed after it, so a test that turns one on
// needs no cleanup of its own. A new snapping default belongs in this list, or its value could
// shift the areas the tests expect.
const char* const kSnappingKeys[] = {"ZVSnapToDocumentBounds", "ZVSnapToLayers", "ZVSnapToGuides", "ZVSnapToSlices",
                                     "ZVSnapToGrid"};

// Fixture that plays the user. begin() must come first, since it sets the operation and the
// overlay that the other helpers use. Events go to the operation, not to the overlay directly, so
// the tests cover that hand-over too.
class CropOverlayTest : public croptest::CropFixture {
protected:
    void SetUp() override
    {
        CropFixture::SetUp();
        // A skip in the base SetUp() returns from that function alone, so it has to be asked for
        // here before going on.
        if (IsSkipped())
            return;
        // Nothing snaps unless a test asks.
        for (const char* key : kSnappingKeys)
            defaults().setBool(false, QString::fromLatin1(key));
    }
    void TearDown() override
    {
        // The key state is shared by the whole process. An assertion that leaves a test while the
        // space bar is noted as down would otherwise make the next test's presses scroll.
        ZVKeyboardState::forgetAllKeys();
        for (const char* key : kSnappingKeys)
            defaults().removeObjectForKey(QString::fromLatin1(key));
        CropFixture::TearDown();
    }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

    // Starts a crop on an area in document pixels, y up, and points both members at it. Calling it
    // again within a test replaces both, so rectangles and points read from the overlay before
    // that must be read again.
    Overlay* begin(const platform::Rect& area)
    {
        operation = beginCrop(area);
        overlay = operation->contentView();
        // repaint() draws before it returns, where update() would wait for the event loop; a press
        // right after begin() therefore finds its zones.
        overlay->repaint(); // the zones come with a drawing
        return overlay;
    }
    // The pointer at an overlay point (y up).
    void moveTo(platform::Point p)
    {
        // Qt counts y from the top, so the point is flipped: in an overlay 400 high, y = 30
        // becomes 370. int() drops fractions, so the pointer can land up to a pixel off the point
        // given.
        zvtest::movePointerTo(overlay->mapToGlobal(QPoint(int(p.x), overlay->height() - int(p.y))));
    }
    // Builds an event at the pointer's present place on the screen. The pointer therefore has to
    // be moved before this is called, as press() and dragTo() do.
    ZVViewEvent mouse(ZVViewEvent::Type type, quint32 flags = 0, int clicks = 1) const
    {
        ZVViewEvent e;
        e.type = type;
        e.screenLocation = QCursor::pos();
        e.modifierFlags = flags;
        e.clickCount = clicks;
        return e;
    }
    void press(platform::Point p, quint32 flags = 0, int clicks = 1)
    {
        moveTo(p);
        operation->mouseDown(mouse(ZVViewEvent::Type::LeftMouseDown, flags, clicks));
    }
    // Takes a place on the overlay, not an offset, and may be called several times within one
    // press to make a drag of several steps.
    void dragTo(platform::Point p, quint32 flags = 0)
    {
        moveTo(p);
        operation->mouseDragged(mouse(ZVViewEvent::Type::LeftMouseDragged, flags));
    }
    // The pointer is not moved, so the drag ends where the last step left it.
    void release(quint32 flags = 0) { operation->mouseUp(mouse(ZVViewEvent::Type::LeftMouseUp, flags)); }
    // A whole drag by an offset in overlay pixels.
    void drag(platform::Point from, platform::Point by, quint32 flags = 0)
    {
        // The button is still down when this helper returns. That lets a test look at the label
        // and the area in mid-drag, but the caller has to end the drag with release().
        press(from, flags);
        dragTo({from.x + by.x, from.y + by.y}, flags);
    }
    static QString label()
    {
        // With no label on show the result is an empty string, so a missing label fails the
        // comparison instead of ending the run on a null pointer.
        const auto shown = ZVInfoLabelsController::sharedInstance()->currentlyDisplayedAttributedString();
        return shown ? shown->string : QString();
    }
    // A constrain size, and the zones redrawn with it.
    void constrain(platform::Size size)
    {
        // A size of 0 × 0 takes the constraint off again. The zones come with a drawing, so a test
        // that sets the size directly has to repaint before its next press.
        operation->setCropConstrainSize(size);
        overlay->repaint();
    }
    static std::string traced(const char* what, bool constrained)
    {
        return std::string(what) + (constrained ? ", constrained" : "");
    }
    bool cursorIs(const QCursor& cursor) const
    {
        // The cursor is optional: when none is set the test reads false rather than dereferencing
        // an empty value.
        const ZVViewCursor current = overlay->currentCursor();
        return current && ZVCursorExtensions::isSameCursor(*current, cursor);
    }

    // Both are set together in begin(). The overlay is a plain pointer got from the operation and
    // is not owned here.
    std::shared_ptr<ZVCropOperation> operation;
    Overlay* overlay = nullptr;
};

// A 200 × 100 frame: every zone from entry 12 down to 1, the centre first,
// inside and outside, the grip, a double click and the space bar.
TEST_F(CropOverlayTest, APressFindsItsZone)
{
    begin({-50, 0, 200, 100});
    const platform::Rect r = overlay->localCropRect();
    // The offsets below are given in overlay pixels and hold only if one document pixel is one
    // overlay pixel, so the test stops here if that is not so.
    ASSERT_EQ(r.size, (platform::Size{200, 100}));
    // One less than the size, so that x + w and y + h are the last column and row of the frame and
    // not the first ones beyond it.
    const double x = r.origin.x, y = r.origin.y, w = 199, h = 99;
    // std::round() takes halves away from zero: 199 / 2 = 99.5 gives 100, and 99 / 2 = 49.5 gives
    // 50. The handles are looked for at these middles.
    const double midX = x + std::round(w / 2), midY = y + std::round(h / 2);
    const platform::Point c = overlay->localCenterPoint();
    // Edge points lie 3 or 4 pixels outside the frame and 20 or 30 off the middle, clear of the
    // handles; handle points lie 4 inside it. So once a constraint takes these zones away, an edge
    // press counts as outside and rotates, and a handle press counts as inside and moves.
    const struct {
        const char* what;
        platform::Point at;
        int kind;
        int constrainedKind; // with a constrain size only corners count
    } presses[] = {
        {"12 right edge", {x + w + 4, midY + 20}, Overlay::RightEdge, Overlay::Rotate},
        {"11 left edge", {x - 4, midY + 20}, Overlay::LeftEdge, Overlay::Rotate},
        {"10 top edge", {midX + 30, y + h + 3}, Overlay::TopEdge, Overlay::Rotate},
        {"9 bottom edge", {midX + 30, y - 3}, Overlay::BottomEdge, Overlay::Rotate},
        {"8 right handle", {x + w - 4, midY}, Overlay::RightHandle, Overlay::Move},
        {"7 left handle", {x + 4, midY}, Overlay::LeftHandle, Overlay::Move},
        {"6 top handle", {midX, y + h - 4}, Overlay::TopHandle, Overlay::Move},
        {"5 bottom handle", {midX, y + 4}, Overlay::BottomHandle, Overlay::Move},
        {"4 bottom-right", {x + w - 4, y + 4}, Overlay::BottomRight, Overlay::BottomRight},
        {"3 bottom-left", {x + 4, y + 4}, Overlay::BottomLeft, Overlay::BottomLeft},
        {"2 top-right", {x + w - 4, y + h - 4}, Overlay::TopRight, Overlay::TopRight},
        {"1 top-left", {x + 4, y + h - 4}, Overlay::TopLeft, Overlay::TopLeft},
        {"the centre square before the inside", {c.x + 8, c.y - 8}, Overlay::Center, Overlay::Center},
        {"inside", {x + 40, y + 30}, Overlay::Move, Overlay::Move},
        {"outside", {x + w + 40, y + h + 40}, Overlay::Rotate, Overlay::Rotate},
    };
    // Each point is pressed without and then with a constraint. The release inside the loop
    // matters: it ends the autoscroll and leaves the next press a fresh start.
    for (const bool constrained : {false, true}) {
        constrain(constrained ? platform::Size{2, 1} : platform::Size{0, 0});
        for (const auto& p : presses) {
            SCOPED_TRACE(traced(p.what, constrained));
            press(p.at);
            EXPECT_EQ(overlay->dragType(), constrained ? p.constrainedKind : p.kind);
            EXPECT_TRUE(overlay->isAutoscrolling());
            release();
            EXPECT_FALSE(overlay->isAutoscrolling());
        }
    }
    operation->setCropConstrainSize({0, 0});

    // The grip only while resizing is on.
    const platform::Point grip{overlay->width() - 5.0, 5};
    // The grip lies far outside the frame, so with resizing off the same point is an ordinary
    // outside press and rotates.
    overlay->setResizingEnabled(false);
    press(grip);
    EXPECT_EQ(overlay->dragType(), Overlay::Rotate);
    release();
    overlay->setResizingEnabled(true);
    press(grip);
    EXPECT_EQ(overlay->dragType(), Overlay::ResizeWindow);
    // The window itself follows this drag, so the canvas must not scroll along with it.
    EXPECT_FALSE(overlay->isAutoscrolling());
    release();
    overlay->setResizingEnabled(false);

    // With the space bar down any press scrolls, without autoscroll.
    ZVKeyboardState::noteKey(49, true);
    // The table gave Move for this very point, so the key's state goes before the zone under the
    // pointer.
    press({x + 40, y + 30});
    EXPECT_EQ(overlay->dragType(), Overlay::Scroll);
    EXPECT_FALSE(overlay->isAutoscrolling());
    release();
    ZVKeyboardState::noteKey(49, false);

    // A double click drags nothing and crops at mouse-up.
    press({x + 40, y + 30}, 0, 2);
    EXPECT_EQ(overlay->dragType(), Overlay::None);
    dragTo({x + 60, y + 50});
    EXPECT_EQ(operation->cropArea(), (platform::Rect{-50, 0, 200, 100}));
    // The crop is still open after the second press and a drag; it is the release that ends it.
    // Cropping at the press would already fail here.
    EXPECT_TRUE(view->hasCropInProgress());
    release();
    EXPECT_FALSE(view->hasCropInProgress());
}

// Drags of the frame (10, 20, 50, 40), each from the press's state, with
// the modifiers and the constraint, and their labels.
TEST_F(CropOverlayTest, DragsMoveResizeMirrorFitAndFlip)
{
    begin({10, 20, 50, 40});
    const platform::Rect r = overlay->localCropRect();
    // One is taken off so that right and top are the frame's last column and row. Offsets such as
    // right + 4 are then counted from pixels that belong to the frame.
    const double x = r.origin.x, y = r.origin.y, right = platform::maxX(r) - 1, top = platform::maxY(r) - 1;
    const quint32 shift = ZVModifiers::shift, option = ZVModifiers::option;
    // Areas have y up, while the labels count down from the top: a move by (7, -4) takes the
    // origin from (10, 20) to (17, 16) and shows ΔY as 4. The right edge row also moves by 9
    // upwards, which an edge drag has to ignore.
    const struct {
        const char* what;
        // For Option the frame's centre is (35, 40): moving the right edge from 60 to 65 moves the
        // left one from 10 to 5, so the width is 60. The corner row moves left to 7 and top to 66,
        // hence right to 63 and bottom to 14.
        platform::Point press, by; // overlay pixels, y up
        // For Shift the aspect is 50:40. The raw size of 60 × 50 is fitted to 60 × 48 with the top
        // kept at 60, so the bottom is 12. With Option as well, the growth of 10 and 8 is doubled
        // to 70 × 56.
        quint32 flags;
        // With 2:1 the width leads. The lower-left corner moved by (-10, 25) gives a width of 60
        // and so a height of 30; the 25 is ignored, and with the top kept at 60 the bottom becomes
        // 30.
        platform::Size constraint;
        // In the last row the left edge goes from 10 to 70, past the right one at 60. The area is
        // turned round to start at 60 with a width of 10, so the size is never left negative.
        platform::Rect area;
        const char* label;
    } drags[] = {
        {"a move, the offset's y from the top", {x + 12, y + 30}, {7, -4}, 0, {}, {17, 16, 50, 40},
         "\u0394X: 7 px, \u0394Y: 4 px"},
        {"the right edge", {right + 4, y + 25}, {5, 9}, 0, {}, {10, 20, 55, 40}, "W: 55 px, H: 40 px"},
        {"Option mirrors the right edge about the press's centre", {right + 4, y + 25}, {5, 0}, option, {},
         {5, 20, 60, 40}, "W: 60 px, H: 40 px"},
        {"Option mirrors a corner on both axes", {x + 3, top - 3}, {-3, 6}, option, {}, {7, 14, 56, 52},
         "W: 56 px, H: 52 px"},
        {"Shift fits the press's aspect against the fixed corner", {right - 3, y + 3}, {10, -10}, shift, {},
         {10, 12, 60, 48}, "W: 60 px, H: 48 px"},
        {"Shift and Option: fitted, then mirrored", {right - 3, y + 3}, {10, -10}, shift | option, {},
         {0, 12, 70, 56}, "W: 70 px, H: 56 px"},
        {"constrained top corner: height = width / ratio, bottom stays", {right - 3, top - 3}, {10, 0}, shift, {2, 1},
         {10, 20, 60, 30}, "W: 60 px, H: 30 px"},
        {"constrained bottom corner: the height from the width first", {x + 3, y + 3}, {-10, 25}, 0, {2, 1},
         {0, 30, 60, 30}, "W: 60 px, H: 30 px"},
        {"constrained middle handle moves the area", {x + 3, y + 20}, {4, 0}, 0, {2, 1}, {14, 20, 50, 40},
         "\u0394X: 4 px, \u0394Y: 0 px"},
        {"the left edge past the right one flips, the label positive", {x - 3, y + 25}, {60, 0}, 0, {},
         {60, 20, 10, 40}, "W: 10 px, H: 40 px"},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        // The order counts: constraint and area first, then the repaint, so that the zones pressed
        // below belong to this row and not to the previous row's result.
        operation->setCropConstrainSize(d.constraint);
        operation->setCropAreaToRect({10, 20, 50, 40});
        overlay->repaint();
        // Were each step added to the result of the one before, the right edge row would end some
        // 7 pixels out instead of 5.
        drag(d.press, {d.by.x / 2, d.by.y / 2}, d.flags); // a step on the way changes nothing after
        dragTo({d.press.x + d.by.x, d.press.y + d.by.y}, d.flags);
        EXPECT_EQ(operation->cropArea(), d.area);
        EXPECT_EQ(label(), QString::fromUtf8(d.label));
        release();
    }
    operation->setCropConstrainSize({0, 0});

    // Shift pressed during a drag, the pointer still, fits at once.
    operation->setCropAreaToRect({10, 20, 50, 40});
    overlay->repaint();
    drag({right - 3, y + 3}, {10, -10});
    EXPECT_EQ(operation->cropArea(), (platform::Rect{10, 10, 60, 50}));
    // No pointer position is given with this event, so the fit has to come from the drag as it
    // stands. The raw 60 × 50 becomes 60 × 48.
    ZVViewEvent flags;
    flags.type = ZVViewEvent::Type::FlagsChanged;
    flags.modifierFlags = shift;
    operation->flagsChanged(flags);
    EXPECT_EQ(operation->cropArea(), (platform::Rect{10, 12, 60, 48}));
    // Letting Shift go brings 60 × 50 back, so the fitted area must not replace the state from
    // which the drag is worked out.
    flags.modifierFlags = 0;
    operation->flagsChanged(flags);
    EXPECT_EQ(operation->cropArea(), (platform::Rect{10, 10, 60, 50}));
    // The same through the notification of a window's content view.
    // The press carries the state before it; Qt's modifiers() adds the key's own.
    const auto shiftKey = std::make_shared<const QKeyEvent>(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    // The area is checked on the very next line with no event loop in between, so the operation
    // has to act on the notification before the post returns.
    platform::NotificationCenter::defaultCenter().postNotification(
        UmbraContentView::FlagsChangedNotification, nullptr, {{UmbraContentView::EventKey, QVariant::fromValue(shiftKey)}});
    EXPECT_EQ(operation->cropArea(), (platform::Rect{10, 12, 60, 48}));
    // Modifiers are cleared before the release so that the drag ends on the raw 60 × 50. If the
    // later Shift still had an effect, the area would change to 60 × 48 and show it.
    flags.modifierFlags = 0;
    operation->flagsChanged(flags);
    release();
    // After the release a modifier change drags nothing.
    flags.modifierFlags = shift;
    operation->flagsChanged(flags);
    EXPECT_EQ(operation->cropArea(), (platform::Rect{10, 10, 60, 50}));

    // Shift on an area without height is no fit: it stays finite.
    operation->setCropAreaToRect({10, 20, 50, 0});
    overlay->repaint();
    const platform::Rect flat = overlay->localCropRect();
    drag({platform::maxX(flat) + 4, flat.origin.y + 4}, {5, 5}, shift);
    const platform::Rect a = operation->cropArea();
    // The press's aspect would be 50 / 0, and a fit made with it could put infinity or NaN into
    // the area. Just that is ruled out here; which area comes out is left open.
    EXPECT_TRUE(std::isfinite(a.size.width) && std::isfinite(a.size.height));
    release();
}

// Moves and the moving edges and corners snap; the canvas snaps top-down.
TEST_F(CropOverlayTest, EdgesCornersAndMovesSnapToTheCanvasBounds)
{
    // Just the canvas bounds are turned on; guides, layers, slices and the grid stay off, so each
    // snap below has a single possible target.
    defaults().setBool(true, QStringLiteral("ZVSnapToDocumentBounds"));
    begin({10, 20, 50, 40});
    const platform::Rect r = overlay->localCropRect();
    const double x = r.origin.x, y = r.origin.y, top = platform::maxY(r) - 1;
    // Distances of 2 and 3 pixels snap and 6 does not. In the corner row, left goes from 10 to 3
    // and top from 60 to 98; they snap to 0 and 100, each axis by itself, while right and bottom
    // stay put.
    const struct {
        const char* what;
        platform::Point press, by;
        platform::Rect area;
    } drags[] = {
        {"the left edge to 2 snaps to 0", {x - 3, y + 25}, {-8, 0}, {0, 20, 60, 40}},
        {"the top-left corner near the top-left corner of the canvas", {x + 3, top - 3}, {-7, 38}, {0, 20, 60, 80}},
        {"a move near the bottom edge", {x + 12, y + 30}, {0, -17}, {10, 0, 50, 40}},
        {"nothing in reach", {x - 3, y + 25}, {-4, 0}, {6, 20, 54, 40}},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        operation->setCropAreaToRect({10, 20, 50, 40});
        overlay->repaint();
        drag(d.press, d.by);
        EXPECT_EQ(operation->cropArea(), d.area);
        release();
    }
}

// The centre follows the area until dragged away, and becomes sticky again
// within trunc(10 / zoom) of the middle; never above zoom 10.
TEST_F(CropOverlayTest, TheCentreIsStickyWithinTheToleranceAndThenFollowsMoves)
{
    begin({10, 20, 50, 40});
    const platform::Point c = overlay->localCenterPoint();
    drag(c, {20, 0});
    EXPECT_FALSE(overlay->isCenterSticky());
    // The middle of the area is (35, 40); 20 to the right is beyond the tolerance of 10, so the
    // centre stays where it was dropped and no longer follows the area.
    EXPECT_EQ(operation->cropCenter(), (platform::Point{55, 40}));
    // The label counts y from the top of a canvas 100 high: 100 - 40 = 60.
    EXPECT_EQ(label(), "X: 55 px, Y: 60 px");
    release();
    // Inside, clear of the corners and the centre.
    const auto inside = [&] {
        // Read afresh on each call, since the drags in between have moved the area and its frame
        // with it.
        const platform::Rect r = overlay->localCropRect();
        return platform::Point{r.origin.x + 12, r.origin.y + 12};
    };
    drag(inside(), {3, 0});
    EXPECT_EQ(operation->cropCenter(), (platform::Point{55, 40})) << "not sticky: it stays";
    release();
    // 9 from the middle (38, 40) is within 10 at zoom 1.
    drag(overlay->localCenterPoint(), {-8, 0});
    // The drag alone would end at 55 - 8 = 47. Coming within reach puts the centre on the middle,
    // 38, instead of leaving it at 47.
    EXPECT_TRUE(overlay->isCenterSticky());
    EXPECT_EQ(operation->cropCenter(), (platform::Point{38, 40}));
    release();
    drag(inside(), {3, 2});
    EXPECT_EQ(operation->cropCenter(), (platform::Point{41, 42})) << "sticky: the middle of the moved area";
    release();
    // Arrow nudges take the sticky centre along too.
    ZVViewEvent key;
    key.type = ZVViewEvent::Type::KeyDown;
    key.keyCode = 124; // right
    operation->keyDown(key);
    EXPECT_EQ(operation->cropCenter(), (platform::Point{42, 42}));
    operation->hideCropWindow();

    // Above zoom 10 the tolerance is 0: even the middle itself is not sticky.
    view->setZoom(12);
    view->updateFrameWithNewZoomValue();
    QTest::qWait(20);
    const platform::Point visible = view->visibleRect().origin;
    // The visible origin is in view pixels, so it is divided by the zoom to get document pixels.
    // Going 5 further in puts the 6 × 6 frame, 72 view pixels wide, inside the visible part.
    const double ax = std::floor(visible.x / 12) + 5, ay = std::floor(visible.y / 12) + 5;
    begin({ax, ay, 6, 6});
    const platform::Point middle = overlay->localCenterPoint();
    // trunc(10 / 12) is 0, and a distance of 0 must not count as within a tolerance of 0. Pressing
    // and not moving at all is the sharpest case of that.
    drag(middle, {0, 0});
    EXPECT_FALSE(overlay->isCenterSticky());
    EXPECT_EQ(operation->cropCenter(), (platform::Point{ax + 3, ay + 3}));
    release();
}

// These functions are static and need no crop. The steps are of 15°, yet the change from 15 to 30
// comes at 22° and not at the midpoint of 22.5°; negative angles mirror the positive ones.
TEST_F(CropOverlayTest, ShiftStepsAndLabelledAnglesFollowTheRules)
{
    EXPECT_EQ(Overlay::shiftSteppedDegrees(21.9f), 15.0f);
    EXPECT_EQ(Overlay::shiftSteppedDegrees(22.0f), 30.0f);
    EXPECT_EQ(Overlay::shiftSteppedDegrees(-21.9f), -15.0f);
    const float degree = 3.14159265f / 180;
    // The label is the total with its sign turned, brought back by a full turn where needed: 181
    // gives -181, and adding 360 shows 179. Half a turn is shown as 180, not -180, and 330 + 30
    // makes a full turn and shows 0.
    const struct {
        float radians, sum;
        int shown;
    } angles[] = {{0, 30, -30}, {30 * degree, 0, -30}, {0, 180, 180}, {0, 181, 179}, {0, 179, -179}, {0, 0, 0},
                  {330 * degree, 30, 0}};
    for (const auto& a : angles)
        EXPECT_EQ(Overlay::displayedAngle(a.radians, a.sum), a.shown) << a.radians << " + " << a.sum;
}

// A rotate drag turns the snapshot through its layer editor; the frame and
// the area stay; the committed rotation is the one shown.
TEST_F(CropOverlayTest, ARotateDragTurnsThePreviewAndCommitsTheAngleShown)
{
    begin({10, 20, 50, 40});
    auto* renderer = dynamic_cast<ZVRenderer*>(model().renderer());
    ASSERT_TRUE(renderer);
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(renderer->overlayLayer());
    ASSERT_TRUE(layer);
    const platform::Rect small{1, 2, 3, 4};
    EXPECT_EQ(overlay->roiForCropLayer(layer, small), small) << "no rotation yet: the rectangle asked for";

    const platform::Point c = overlay->localCenterPoint();
    // A place on a circle of 120 pixels round the crop centre, well outside this frame, so a press
    // there rotates. Coordinates are rounded because the pointer stands on whole pixels; the real
    // angle is then slightly off, about 26.1° for 26.
    const auto at = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        return platform::Point{c.x + std::round(120 * std::cos(a)), c.y + std::round(120 * std::sin(a))};
    };
    press(at(0));
    EXPECT_EQ(overlay->dragType(), Overlay::Rotate);
    dragTo(at(26), ZVModifiers::shift);
    EXPECT_EQ(label(), QString::fromUtf8("Angle: -30\u00B0")) << "26° steps to 30°, shown clockwise";
    // The turn is shown by a filter on the snapshot layer's editor, in place while the button is
    // still down.
    ASSERT_TRUE(layer->layerEditor());
    EXPECT_TRUE(layer->layerEditor()->filter());
    // A turned pixel can come from a quite different part of the layer, so asking for the small
    // rectangle alone would leave holes in the preview.
    EXPECT_EQ(overlay->roiForCropLayer(layer, small), layer->layerRect()) << "turned: the whole layer";
    EXPECT_EQ(operation->cropArea(), (platform::Rect{10, 20, 50, 40}));
    // Shift is still held at mouse-up, so the expected 30° does not depend on which event's
    // modifiers are read when the rotation is committed.
    release(ZVModifiers::shift);
    EXPECT_NEAR(overlay->imageRotationSum(), 30, 1e-3);
    // The sum grows anticlockwise while the label counts clockwise, hence 30 against -30.
    EXPECT_EQ(Overlay::displayedAngle(0, overlay->imageRotationSum()), -30);
    const ci::AffineTransform t = overlay->rotateTransform();
    EXPECT_NEAR(t.a, std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(t.b, std::sin(M_PI / 6), 1e-6);
    // About the crop centre (35, 40): it stays where it is.
    const platform::Point kept = t.apply(platform::Point{35, 40});
    EXPECT_NEAR(kept.x, 35, 1e-4);
    EXPECT_NEAR(kept.y, 40, 1e-4);
    // With the drag over, the transform for dragging has nothing left to add and equals the
    // committed one.
    EXPECT_EQ(overlay->mouseDragTransform(), t);

    // A second drag adds to the first; its label counts both.
    press(at(0));
    // Rounding gives an offset of 85 right and 85 down, so this is exactly 45° even on whole
    // pixels. The total is 30 - 45 = -15, which is kept as 345 and shown as 15.
    dragTo(at(-45));
    EXPECT_EQ(label(), QString::fromUtf8("Angle: 15\u00B0"));
    release();
    EXPECT_NEAR(overlay->imageRotationSum(), 345, 1e-2);
}

TEST_F(CropOverlayTest, ZoomedOutTheTurnedSnapshotIsSampledAtTheViewsLevelOfDetail)
{
    begin({10, 20, 50, 40});
    auto* renderer = dynamic_cast<ZVRenderer*>(model().renderer());
    ASSERT_TRUE(renderer);
    const auto layer = std::dynamic_pointer_cast<IMBitmapLayer>(renderer->overlayLayer());
    ASSERT_TRUE(layer);
    // A smooth ramp, so that reading it at half size changes little.
    const int w = 80, h = 60;
    // Four floats to a pixel. Red grows by 1/80 per column and green by 1/60 per row, so a shift
    // of the picture shows as a small change of colour; alpha is 1 throughout, so transparency
    // marks what lies outside the source.
    std::vector<float> ramp(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = &ramp[(std::size_t(y) * w + x) * 4];
            p[0] = float(x) / w, p[1] = float(y) / h, p[2] = 0.5f, p[3] = 1;
        }
    // A row takes w * 16 bytes: four channels of four bytes each, 1280 for 80 pixels.
    const ci::Image source = ci::Image::imageWithBitmap(ramp.data(), w * 16, w, h, ci::PixelFormat::RGBAf);
    const ci::Context context;
    // Sends the ramp through the preview's own filter by replacing its input image. The result is
    // rendered with 20 pixels of margin on each side, 120 × 100 in all, and the filter's extent is
    // handed back through the pointer.
    const auto turnedBy = [&](const std::shared_ptr<ci::Filter>& filter, ci::Rect* extent) {
        filter->setValue(source, QStringLiteral("inputImage"));
        const ci::Image out = filter->outputImage();
        *extent = out.extent();
        std::vector<float> pixels(std::size_t(w + 40) * (h + 40) * 4);
        context.render(out, pixels.data(), (w + 40) * 16, {-20, -20, double(w + 40), double(h + 40)},
                       ci::PixelFormat::RGBAf, ci::ColorSpace());
        return pixels;
    };
    const platform::Point c = overlay->localCenterPoint();
    press({c.x + 120, c.y});
    dragTo({c.x + 120 * std::cos(0.3), c.y + 120 * std::sin(0.3)});
    ASSERT_TRUE(layer->layerEditor() && layer->layerEditor()->filter());
    // The reference uses the overlay's own transform rather than 0.3: the pointer stands on whole
    // pixels, so the angle reached is not exactly 0.3, and the comparison below is for equal
    // values.
    const ci::Image plain = source.imageByApplyingTransform(overlay->mouseDragTransform(), ci::Sampling::Linear);
    std::vector<float> expected(std::size_t(w + 40) * (h + 40) * 4);
    context.render(plain, expected.data(), (w + 40) * 16, {-20, -20, double(w + 40), double(h + 40)},
                   ci::PixelFormat::RGBAf, ci::ColorSpace());
    ci::Rect extent;
    EXPECT_EQ(turnedBy(layer->layerEditor()->filter(), &extent), expected) << "at zoom 1 the plain turn";
    EXPECT_EQ(extent, plain.extent());

    view->setZoom(0.5);
    // The pointer goes to the same place again so that a drag step takes place at the new zoom;
    // the filter is fetched anew below. The transform is read again for the reference as well.
    dragTo({c.x + 120 * std::cos(0.3), c.y + 120 * std::sin(0.3)});
    const ci::Image turned = source.imageByApplyingTransform(overlay->mouseDragTransform(), ci::Sampling::Linear);
    context.render(turned, expected.data(), (w + 40) * 16, {-20, -20, double(w + 40), double(h + 40)},
                   ci::PixelFormat::RGBAf, ci::ColorSpace());
    const std::vector<float> reduced = turnedBy(layer->layerEditor()->filter(), &extent);
    // Equal pixels would mean that the zoom had no effect on the sampling, and the tolerances
    // below would then pass without testing anything.
    EXPECT_NE(reduced, expected) << "read at half size";
    // One pixel at half size covers two of the source, so an edge may lie up to 2 off, and the
    // width, with an edge on both sides, up to 4.
    EXPECT_NEAR(extent.origin.x, turned.extent().origin.x, 2);
    EXPECT_NEAR(extent.size.width, turned.extent().size.width, 4);
    // Away from the edges (opaque three pixels round), within a few
    // hundredths of the full turn.
    const int side = w + 40;
    // True if the 7 × 7 block round a pixel is fully opaque in the reference. It does no bounds
    // check, so the caller has to stay 3 pixels away from the border.
    const auto opaqueAround = [&](int x, int y) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (expected[(std::size_t(y + dy) * side + std::size_t(x + dx)) * 4 + 3] != 1)
                    return false;
        return true;
    };
    double worst = 0;
    int compared = 0;
    // There are h + 40 rows, so y stops at h + 36 and the look 3 rows further reaches h + 39, the
    // last one. The columns are limited in the same way.
    for (int y = 3; y < h + 37; ++y)
        for (int x = 3; x < side - 3; ++x) {
            if (!opaqueAround(x, y))
                continue;
            ++compared;
            const std::size_t i = (std::size_t(y) * side + std::size_t(x)) * 4;
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, double(std::abs(reduced[i + k] - expected[i + k])));
        }
    // Without this count a turn that left no opaque pixels would give a worst difference of 0 and
    // pass.
    EXPECT_GT(compared, 1000);
    // With slopes of 1/80 and 1/60 per pixel, 0.03 is worth a shift of about two pixels.
    EXPECT_LT(worst, 0.03);
    release();
}

TEST_F(CropOverlayTest, KeysCropCancelNudgeAndToggleFullScreen)
{
    // The two flags say how the crop should end; a row with neither expects it to be still open
    // afterwards with the image unchanged.
    const struct {
        const char* what;
        quint16 keyCode;
        quint32 flags;
        bool cropped, cancelled;
    } keys[] = {
        {"Return crops", 36, 0, true, false},        {"keypad Enter crops", 76, 0, true, false},
        {"Escape cancels", 53, 0, false, true},      {"Command-period cancels", 47, ZVModifiers::command, false, true},
        {"a period alone does nothing", 47, 0, false, false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        begin({10, 20, 50, 40});
        ZVViewEvent key;
        key.type = ZVViewEvent::Type::KeyDown;
        key.keyCode = k.keyCode;
        key.modifierFlags = k.flags;
        operation->keyDown(key);
        EXPECT_EQ(view->hasCropInProgress(), !k.cropped && !k.cancelled);
        EXPECT_EQ(model().imageSize(), (k.cropped ? platform::Size{50, 40} : platform::Size{100, 100}));
        // The lone period leaves its crop open, so it is cancelled here before the next one
        // begins.
        if (view->hasCropInProgress())
            tool().cancelCropForView(*view);
        // Brings the image back to 100 × 100, the size on which the next row's expectations rest.
        if (k.cropped)
            undo().undo();
    }

    // Both arrows of one event count; Shift makes steps of 10.
    begin({10, 20, 50, 40});
    ZVViewEvent arrows;
    arrows.type = ZVViewEvent::Type::KeyDown;
    arrows.keyCode = 126;
    // The characters stand for one step up and one to the left, from (10, 20) to (9, 21). The key
    // code belongs to the up arrow as well, and that must not make it count twice.
    arrows.characters = QString(QChar(0xF700)) + QChar(0xF702);
    operation->keyDown(arrows);
    EXPECT_EQ(operation->cropArea(), (platform::Rect{9, 21, 50, 40}));
    arrows.modifierFlags = ZVModifiers::shift;
    operation->keyDown(arrows);
    // 9 - 10 = -1 and 21 + 10 = 31: nudging may take the area past the canvas's edge.
    EXPECT_EQ(operation->cropArea(), (platform::Rect{-1, 31, 50, 40}));

    // "f" switches full screen when the canvas allows it.
    auto& services = ZVToolsController::services();
    const auto kept = services.switchFullScreenMode;
    int switches = 0;
    // The replacement refers to a local counter, and the services outlive this test. The kept
    // function has to be put back before the test ends, and nothing may return in between.
    services.switchFullScreenMode = [&] { ++switches; };
    ZVViewEvent f;
    f.type = ZVViewEvent::Type::KeyDown;
    f.keyCode = 3;
    f.characters = QStringLiteral("F");
    operation->keyDown(f);
    services.switchFullScreenMode = kept;
    EXPECT_EQ(switches, 1);
    // The key is used up by the switch and does not move the area.
    EXPECT_EQ(operation->cropArea(), (platform::Rect{-1, 31, 50, 40}));
}

TEST_F(CropOverlayTest, TheMenusCropAndCancelActAfterTheMenuHasClosed)
{
    // The caller owns the menu it gets, hence the unique_ptr, which here holds null.
    std::unique_ptr<QMenu> none(tool().contextualMenuForView(*view));
    EXPECT_FALSE(none) << "without a crop the canvas shows its own menu";
    // Cancel comes first because it leaves the image at 100 × 100. The crop that follows reduces
    // it to 50 × 40, so the other order would need an undo.
    for (const bool crop : {false, true}) {
        begin({10, 20, 50, 40});
        std::unique_ptr<QMenu> menu(tool().contextualMenuForView(*view));
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), "Crop");
        EXPECT_EQ(menu->actions()[1]->text(), "Cancel");
        menu->actions()[crop ? 0 : 1]->trigger();
        // trigger() returns with the crop still open, so the command has been put off and not run
        // inside the call.
        EXPECT_TRUE(view->hasCropInProgress()) << "not while the menu is up";
        // The delayed command runs once the event loop turns, however loaded the machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->hasCropInProgress(); }, 5000));
        EXPECT_EQ(model().imageSize(), (crop ? platform::Size{50, 40} : platform::Size{100, 100}));
    }
}

// With the space bar the canvas scrolls under the pointer; beyond the
// canvas's edge it autoscrolls and the drag goes on.
TEST_F(CropOverlayTest, TheHandScrollsAndTheCanvasAutoscrollsWhileTheDragGoesOn)
{
    view->setZoom(8);
    view->updateFrameWithNewZoomValue();
    // Scrolls away from the lower left so that the canvas, 800 pixels wide at this zoom, has room
    // to move both ways.
    document->mainWindowController()->mainView()->scrollRectToVisible({300, 300, 50, 50});
    QTest::qWait(20);
    const platform::Point visible = view->visibleRect().origin;
    // View pixels divided by 8 give document pixels. The frame starts 4 of them inside the visible
    // part and is 80 view pixels square.
    begin({std::floor(visible.x / 8) + 4, std::floor(visible.y / 8) + 4, 10, 10});
    const platform::Rect r = overlay->localCropRect();

    // The content follows the pointer: left and down shows more to the right and above.
    ZVKeyboardState::noteKey(49, true);
    const platform::Point start{r.origin.x + 40, r.origin.y + 40};
    drag(start, {-20, -10});
    EXPECT_EQ(view->visibleRect().origin, (platform::Point{visible.x + 20, visible.y + 10}));
    // Just 5 pixels more to the left, so the view goes from 20 to 25. Adding the whole offset from
    // the press at each step would give 45.
    dragTo({start.x - 25, start.y - 10});
    EXPECT_EQ(view->visibleRect().origin, (platform::Point{visible.x + 25, visible.y + 10})) << "from the last step";
    release();
    ZVKeyboardState::noteKey(49, false);
    EXPECT_EQ(view->visibleRect().origin.x, visible.x + 25);

    // A move held beyond the overlay's right edge.
    const platform::Rect area = operation->cropArea();
    // Scrolling has moved the frame on the overlay, so its place is read again; the rectangle from
    // before the scroll would put the press wrongly.
    const platform::Rect local = overlay->localCropRect();
    const platform::Point from{local.origin.x + 20, local.origin.y + 20};
    // The offset is chosen so that the pointer ends 30 pixels beyond the right edge, whatever the
    // overlay's width.
    drag(from, {overlay->width() + 30 - from.x, 0});
    const platform::Rect dragged = operation->cropArea();
    const platform::Point scrolledFrom = view->visibleRect().origin;
    // No mouse event is sent in this time, so whatever moves does so by the autoscroll alone.
    QTest::qWait(300);
    EXPECT_GT(view->visibleRect().origin.x, scrolledFrom.x) << "the canvas scrolls";
    EXPECT_GT(operation->cropArea().origin.x, dragged.origin.x) << "and the area moves on with it";
    // A changed size would mean that the press had caught an edge or a corner instead of the
    // inside.
    EXPECT_EQ(operation->cropArea().size, area.size);
    release();
    const platform::Point stopped = view->visibleRect().origin;
    QTest::qWait(120);
    EXPECT_EQ(view->visibleRect().origin, stopped) << "no autoscroll after the release";
}

// The lower-right grip resizes the document window, its top edge kept.
TEST_F(CropOverlayTest, TheGripResizesTheWindowKeepingItsTop)
{
    begin({10, 20, 50, 40});
    overlay->setResizingEnabled(true);
    QWidget* window = view->window();
    const QRect before = window->geometry();
    press({overlay->width() - 5.0, 5});
    ASSERT_EQ(overlay->dragType(), Overlay::ResizeWindow);
    dragTo({overlay->width() + 25.0, -15}); // right 30, down 20
    // The pointer went 30 right and 20 down from the press, and the window grows by just that. Its
    // top-left corner stays, as a taller window must reach further down.
    EXPECT_EQ(window->geometry(), QRect(before.x(), before.y(), before.width() + 30, before.height() + 20));
    release();
    // The present height becomes the minimum, so that the slightest shrinking is already too much
    // and the upward drag of 55 has to leave the window as it is.
    window->setMinimumHeight(window->height());
    const QRect tall = window->geometry();
    // The overlay's width is asked for again, since the window and the grip with it have moved
    // since the first press.
    press({overlay->width() - 5.0, 5});
    dragTo({overlay->width() - 5.0, 60}); // up 55: below the minimum
    EXPECT_EQ(window->geometry(), QRect(tall.x(), tall.y(), tall.width(), tall.height()));
    release();
    window->setMinimumHeight(0);
}

// The frame and handles go through the crop transform; the zones do not.
// The centre disc only from 50 × 50.
TEST_F(CropOverlayTest, TheFrameIsDrawnThroughTheCropTransformAndTheDiscFrom50)
{
    begin({10, 20, 60, 60});
    const auto capture = [&] { return captureOverlay(*overlay); };
    const platform::Rect r = overlay->localCropRect();
    const platform::Point c = overlay->localCenterPoint();
    QImage image = capture();
    EXPECT_NEAR(alphaAt(image, c.x + 5, c.y + 1), 184, 1) << "the centre disc over the area";
    // Kept from before the transform, to show below that a press still finds its zone at the
    // untransformed place.
    const platform::Rect zone1 = overlay->cursorRects()[1];

    operation->setCropTransform(ci::AffineTransform::translation(20, 0));
    image = capture();
    image.save(QDir::tempPath() + "/crop-overlay-transformed.png");
    EXPECT_GT(alphaAt(image, r.origin.x + 20, r.origin.y + 30), 150) << "the left edge moved by 20";
    // With the frame 20 pixels further right, the old edge's column lies outside it and is shaded
    // like the rest of the outside.
    EXPECT_EQ(alphaAt(image, r.origin.x, r.origin.y + 30), 230) << "shade where the edge was";
    EXPECT_EQ(overlay->cursorRects()[1], zone1) << "the zones stay";
    EXPECT_TRUE(overlay->cropBezierPath().boundingRect().contains(QPointF(r.origin.x + 21, r.origin.y + 30)));
    operation->setCropTransform(ci::AffineTransform::identity());

    // Just the width is reduced. The height of 60 would still be enough for the disc, so one short
    // side must suffice to take it away.
    operation->setCropAreaToRect({10, 20, 50, 60});
    image = capture();
    // The narrower area has another middle, so the earlier centre point no longer serves.
    const platform::Point narrow = overlay->localCenterPoint();
    EXPECT_EQ(alphaAt(image, narrow.x + 5, narrow.y + 1), 18) << "no disc below 50 (49 after the frame's 1)";
}

// The drawing is kept between paints; a paint must still show what drawing
// the frame afresh shows, after partial paints and after the frame changed.
TEST_F(CropOverlayTest, APaintShowsTheFrameDrawnAfreshWhateverWasKept)
{
    begin({10, 20, 60, 60});
    // The frame leaves the area and the disc lies on the shade, so that a
    // drawing marks pixels outside a small dirty rectangle.
    const platform::Rect local = overlay->localCropRect();
    const double mx = platform::midX(local), my = platform::midY(local);
    // Turns the frame by 0.3 about its own middle: the middle is moved to the origin, the turn is
    // made there, and the middle is moved back. In another order the frame would swing away about
    // the overlay's origin.
    operation->setCropTransform(ci::AffineTransform::translation(-mx, -my)
                                    .concatenated(ci::AffineTransform::rotation(0.3))
                                    .concatenated(ci::AffineTransform::translation(mx, my)));
    // The area begins at x = 10, so a centre at x = 8 puts the disc's middle on the shade.
    operation->setCropCenter({8, 50});
    // The reference: a fresh drawing, laid on a transparent image with the window's opacity and
    // just within the dirty rectangle. Outside it stays transparent, so a paint that spills over
    // fails the comparison.
    const auto expected = [&](const QRect& dirty) {
        const QImage drawn = captureOverlay(*overlay);
        QImage out(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setOpacity(ZVCropOverlayWindow::alphaValue);
        painter.drawImage(dirty, drawn, dirty);
        return out;
    };
    const auto painted = [&](const QRect& dirty) {
        QImage out(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        // render() puts the region's corner at the offset given, so passing the same corner keeps
        // the part in its own place in the image.
        overlay->render(&out, dirty.topLeft(), QRegion(dirty));
        return out;
    };
    const QRect all = overlay->rect();
    const platform::Point c = overlay->localCenterPoint();
    // A square of 8 pixels round the disc's middle, with y flipped because Qt counts from the top.
    const QRect nearDisc(int(c.x) - 4, overlay->height() - int(c.y) - 4, 8, 8);
    const QRect corner(0, 0, 10, 10);
    // The order matters, as each step starts from what the earlier ones left. After the area has
    // changed and one part has been painted, the corner and then the whole must show the new frame
    // and not remains of the old.
    const struct {
        const char* what;
        QRect dirty;
        platform::Rect area; // zero: unchanged
    } steps[] = {
        {"the first paint", all, {}},
        {"again, unchanged", all, {}},
        {"a part of the kept drawing", nearDisc, {}},
        {"a new area", all, {12, 20, 70, 50}},
        {"a new area, in part", nearDisc, {10, 22, 60, 64}},
        {"another part", corner, {}},
        {"the first part again", nearDisc, {}},
        {"all after parts", all, {}},
    };
    for (const auto& step : steps) {
        if (!platform::isEmptyRect(step.area))
            operation->setCropAreaToRect(step.area);
        EXPECT_TRUE(painted(step.dirty) == expected(step.dirty)) << step.what;
    }
}

TEST_F(CropOverlayTest, TheCursorFollowsTheZoneTheDragTheSpaceBarAndTheConstraint)
{
    begin({10, 20, 60, 60});
    const platform::Rect r = overlay->localCropRect();
    const double x = r.origin.x, y = r.origin.y, right = platform::maxX(r) - 1, top = platform::maxY(r) - 1;
    const platform::Point c = overlay->localCenterPoint();
    // The angle is taken from the pointer towards the centre, which is half a turn from the
    // direction in which the pointer lies. It returns a reference, so the table below can keep the
    // cursor's address.
    const auto rotateImage = [&](platform::Point p) -> const QCursor& {
        return Overlay::rotateCursorForAngle(std::atan2(float(c.y - p.y), float(c.x - p.x)));
    };
    const struct {
        const char* what;
        platform::Point at;
        const QCursor* cursor;
        // Under a constraint the corners keep their cursors, the edges take the rotate cursor for
        // their place and the handles take the move cursor, in step with what a press there does.
        const QCursor* constrained;
    } places[] = {
        {"the centre zone", {c.x + 5, c.y + 5}, &overlay->centerMoveCursor(), &overlay->centerMoveCursor()},
        {"inside", {x + 10, y + 15}, &overlay->moveCursor(), &overlay->moveCursor()},
        {"top-left", {x + 3, top - 3}, &overlay->resizeTopBottom(), &overlay->resizeTopBottom()},
        {"bottom-right", {right - 3, y + 3}, &overlay->resizeTopBottom(), &overlay->resizeTopBottom()},
        {"top-right", {right - 3, top - 3}, &overlay->resizeBottomTop(), &overlay->resizeBottomTop()},
        {"top edge", {x + 15, top + 3}, &overlay->resizeHorizontal(), &rotateImage({x + 15, top + 3})},
        {"bottom handle", {x + 30, y + 3}, &overlay->resizeHorizontal(), &overlay->moveCursor()},
        {"left edge", {x - 4, y + 15}, &overlay->resizeVertical(), &rotateImage({x - 4, y + 15})},
        {"right handle", {right - 3, y + 30}, &overlay->resizeVertical(), &overlay->moveCursor()},
        {"outside right", {right + 40, c.y}, &TransformCursors::transformCursor_Rotate_090(),
         &TransformCursors::transformCursor_Rotate_090()},
    };
    for (const bool constrained : {false, true}) {
        constrain(constrained ? platform::Size{1, 1} : platform::Size{0, 0});
        for (const auto& p : places) {
            SCOPED_TRACE(traced(p.what, constrained));
            moveTo(p.at);
            // No button is down here: the cursor has to follow from the pointer's place alone.
            operation->mouseMoved(mouse(ZVViewEvent::Type::MouseMoved));
            EXPECT_TRUE(cursorIs(constrained ? *p.constrained : *p.cursor));
        }
    }
    operation->setCropConstrainSize({0, 0});
    overlay->repaint();

    // The sectors change at 23°: 22.5° from the right is still "Rotate0".
    const float degree = 3.14159265f / 180;
    // Eight sectors of 45°, counted anticlockwise from the right, with the first change at 23°.
    // The last begins 7 × 45 = 315 further on, at 338, which is why 337 gives 7 and 338.5 gives 0
    // again. Taking off 180 turns the direction into the angle the function expects.
    const struct {
        float direction;
        int image;
    } sectors[] = {{0, 0}, {22.5f, 0}, {23.5f, 1}, {90, 2}, {180, 4}, {270, 6}, {337, 7}, {338.5f, 0}};
    for (const auto& s : sectors)
        EXPECT_EQ(Overlay::rotateCursorIndexForAngle((s.direction - 180) * degree), s.image) << s.direction;
    EXPECT_EQ(Overlay::rotateCursorIndexForAngle(-157 * degree), 1) << "23° itself";

    // During a rotate drag the cursor turns with the pointer; other drags keep theirs.
    press({right + 40, c.y});
    // The pointer goes from the right of the centre to straight above it, and the cursor from
    // Rotate_090 to Rotate_000.
    dragTo({c.x, top + 40});
    EXPECT_TRUE(cursorIs(TransformCursors::transformCursor_Rotate_000()));
    release();
    press({x + 3, top - 3});
    // The pointer ends well outside the frame, where a plain move would show a rotate cursor; the
    // drag's own cursor has to win.
    dragTo({x - 30, top + 30});
    EXPECT_TRUE(cursorIs(overlay->resizeTopBottom()));
    release();

    // The space bar: the hand everywhere, and its release restores the cursor.
    ZVKeyboardState::noteKey(49, true);
    moveTo({right + 40, c.y});
    ZVViewEvent space;
    space.type = ZVViewEvent::Type::KeyDown;
    space.keyCode = 49;
    // The key's state is noted before the event is sent, so that the handler already finds the key
    // down. The release below keeps the same order.
    operation->keyDown(space);
    EXPECT_TRUE(cursorIs(overlay->moveCursor()));
    ZVKeyboardState::noteKey(49, false);
    space.type = ZVViewEvent::Type::KeyUp;
    operation->keyUp(space);
    // The corner drag has raised the frame's middle by about 16 pixels and moved it as far to the
    // left. Seen from there the pointer lies some 11° below the right, still within the sector of
    // this cursor.
    EXPECT_TRUE(cursorIs(TransformCursors::transformCursor_Rotate_090()));
}

} // namespace

namespace {

// The left half red, the right half blue; turned by 180° the canvas shows
// red on the right, and so does the document's composite.
TEST_F(CropOverlayTest, TheCanvasShowsTheSnapshotTurnedUnderTheFrame)
{
    // The bytes are given as blue, green, red and alpha, so this is the red half and the next one
    // the blue.
    addLayer({0, 0, 50, 100}, {0, 0, 255, 255});
    addLayer({50, 0, 50, 100}, {255, 0, 0, 255});
    // The frame covers the whole canvas, so its centre is the canvas's own and half a turn swaps
    // the two halves exactly.
    begin({0, 0, 100, 100});
    const auto compositeRedAt = [&](int x, int y) {
        const ZVViewBitmap b = view->bitmapRepFromArea({0, 0, 100, 100});
        // The cast keeps a full 255 from being read as -1 where char is signed. The halves stand
        // side by side, so it makes no difference from which end y is counted.
        return int(std::uint8_t(b.bytes.at(y * b.bytesPerRow + 4 * x + 1))); // A, R, G, B
    };
    const auto shownRedAt = [&](double x, double y) {
        // Lets the event loop run so that the pending repaint has reached the framebuffer before
        // it is read.
        QTest::qWait(30);
        return qRed(view->grabFramebuffer().pixel(view->widgetPointFromViewPoint({x, y}).toPoint()));
    };
    EXPECT_LT(compositeRedAt(75, 50), 100);
    EXPECT_LT(shownRedAt(75, 50), 100);
    const platform::Point c = overlay->localCenterPoint();
    press({c.x + 120, c.y});
    // Straight across the centre is half a turn, and Shift steps it to exactly 180° even if the
    // pointer is a fraction off.
    dragTo({c.x - 120, c.y}, ZVModifiers::shift);
    // The button is still down: the composite must already carry the turn during the drag, not
    // just after the release.
    EXPECT_GT(compositeRedAt(75, 50), 200);
    EXPECT_LT(compositeRedAt(25, 50), 100);
    EXPECT_GT(shownRedAt(75, 50), 200);
    EXPECT_LT(shownRedAt(25, 50), 100);
    view->grabFramebuffer().save(QDir::tempPath() + "/crop-canvas-turned.png");
    release(ZVModifiers::shift);
    EXPECT_NEAR(overlay->imageRotationSum(), 180, 1e-3);
    EXPECT_EQ(operation->cropArea(), (platform::Rect{0, 0, 100, 100})) << "the frame stays";
}

} // namespace

}  // namespace ZVCropOverlayTest
