// The marquee on a real canvas: the shapes drags make (centre, square,
// clamping, snapping, validity), the keys during a drag, the ellipse with and
// without anti-aliasing, the tool-mode switch with its key, and real mouse
// drags that show the outline and commit one step each.

#include "MarqueeTestSupport.h"

#include "controls/UmbraImages.h"
#include "controls/ZVPlatformButton.h"
#include "tools/ZVToolAnimator.h"
#include "tools/ZVToolsMatrix.h"
#include "tools/ZVToolsPaletteImages.h"
#include "window/ZVViewInterfaceController.h"

#include <QPainter>

#include <set>

namespace ZVRectangularSelectionToolTest {

namespace {

using marqueetest::MarqueeFixture;
namespace Key = platform::MacKey;

using marqueetest::MaskCopy;
using marqueetest::copyOf;

class ZVRectangularSelectionToolTest : public MarqueeFixture {
protected:
    // The shape the drag holds now, as the release would select it.
    platform::Rect shape() const
    {
        return ZVRectangularSelectionTool::rectToSelectFromSelectionInfo(marquee->selectionInfo());
    }
};

TEST_F(ZVRectangularSelectionToolTest, DragsSelectThePixelsFromThePressToThePointer)
{
    struct Case {
        const char* name;
        std::initializer_list<quint16> keys;
        platform::Point from, to;
        platform::Rect expected;
        const char* label;
    };
    const Case cases[] = {
        {"plain", {}, {10, 10}, {20, 15}, {10, 9, 11, 6}, "W: 11 px, H: 6 px"},
        {"plain, backwards", {}, {20, 15}, {10, 10}, {10, 9, 11, 6}, "W: 11 px, H: 6 px"},
        {"from the centre", {Key::Option}, {50, 51}, {60, 56}, {40, 45, 21, 11}, "W: 21 px, H: 11 px"},
        {"square", {Key::Shift}, {50, 51}, {60, 56}, {50, 50, 6, 6}, "W: 6 px, H: 6 px"},
        {"square from the centre", {Key::Shift, Key::Option}, {50, 51}, {60, 56}, {45, 45, 11, 11}, nullptr},
        // From the centre, the far edge stays in the image.
        {"centre by the left edge", {Key::Option}, {5, 51}, {20, 56}, {0, 45, 11, 11}, nullptr},
        {"centre by the right edge", {Key::Option}, {395, 51}, {380, 56}, {391, 45, 9, 11}, nullptr},
        // Points outside the image are clamped into it.
        {"partly outside", {}, {-20, 101}, {20, 111}, {0, 100, 21, 11}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selection->deselect();
        endTurn();
        holdKeys(c.keys);
        press(*marquee, c.from);
        dragTo(*marquee, c.to);
        if (c.label)
            EXPECT_EQ(labelText(), QString::fromLatin1(c.label));
        release(*marquee, c.to);
        ZVKeyboardState::forgetAllKeys();
        EXPECT_EQ(selectedRect(), c.expected);
        EXPECT_EQ(undo->undoActionName(), "Selection");
    }
}

TEST_F(ZVRectangularSelectionToolTest, SmallDragsAndShapesOutsideTheImageCommitNothing)
{
    struct Case {
        float zoom;
        platform::Point from, to;
        bool commits;
    };
    const Case cases[] = {
        {1, {100, 100}, {103, 103}, false},
        {1, {100, 100}, {104, 100}, true},
        // Three view points are 1.5 image points at 200 %.
        {2, {200, 200}, {203, 197}, false},
        {2, {200, 200}, {200, 204}, true},
        {1, {-60, -60}, {-20, -20}, false},
        {1, {420, 100}, {460, 140}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << ": " << c.from.x << ", " << c.from.y << " to " << c.to.x << ", "
                                        << c.to.y);
        setZoom(c.zoom);
        dragMarquee(c.from, c.to);
        EXPECT_EQ(selection->hasSelection(), c.commits);
        if (selection->hasSelection()) {
            selection->deselect();
            endTurn();
        }
    }
}

TEST_F(ZVRectangularSelectionToolTest, KeysDuringTheDragSquareAndMoveTheOutline)
{
    // With a selection Shift at the press chose add mode: no square until
    // Shift is pressed again.
    selection->selectRect({300, 200, 20, 20}, 0);
    endTurn();
    holdKeys({Key::Shift});
    press(*marquee, {100, 101});
    EXPECT_EQ(marquee->selectionInfo().selectionMode, 1);
    dragTo(*marquee, {130, 111});
    EXPECT_EQ(shape(), (platform::Rect{100, 100, 31, 11}));
    setKey(*marquee, Key::Shift, false);
    EXPECT_EQ(shape(), (platform::Rect{100, 100, 31, 11}));
    setKey(*marquee, Key::Shift, true);
    EXPECT_EQ(shape(), (platform::Rect{100, 100, 11, 11}));
    setKey(*marquee, Key::Shift, false);

    // Space moves the outline without resizing it, then resizing resumes
    // from the moved press.
    dragTo(*marquee, {130, 111});
    setKey(*marquee, Key::Space, true);
    dragTo(*marquee, {140, 131});
    EXPECT_EQ(shape(), (platform::Rect{110, 120, 31, 11}));
    setKey(*marquee, Key::Space, false);
    dragTo(*marquee, {150, 131});
    EXPECT_EQ(shape(), (platform::Rect{110, 120, 41, 11}));
    EXPECT_TRUE(marquee->wantsToHandleSpaceClickForView(*view));
    release(*marquee, {150, 131});
    EXPECT_FALSE(marquee->wantsToHandleSpaceClickForView(*view));
    // Added to the selection that was there.
    EXPECT_TRUE(selection->containsPoint({310, 210}));
    EXPECT_TRUE(selection->containsPoint({115, 125}));
}

TEST_F(ZVRectangularSelectionToolTest, EdgesSnapBelowFourHundredPercentExceptOnAOnePixelAxis)
{
    // A vertical guide one pixel right of the press.
    document->addGuide({{"ZVGuidePositionKey", 51}, {"ZVGuideOrientationKey", 1}});
    endTurn();
    struct Case {
        float zoom;
        double left;
    };
    for (const Case& c : {Case{3, 51}, Case{4, 50}}) {
        SCOPED_TRACE(c.zoom);
        setZoom(c.zoom);
        press(*marquee, {50 * c.zoom, 50 * c.zoom});
        dragTo(*marquee, {70 * c.zoom, 60 * c.zoom});
        EXPECT_EQ(shape().origin.x, c.left);
        EXPECT_EQ(platform::maxX(shape()), 71);
        release(*marquee, {70 * c.zoom, 60 * c.zoom});
    }
    // One pixel wide: not snapped across.
    setZoom(1);
    dragMarquee({50, 100}, {50, 130});
    EXPECT_EQ(selectedRect(), (platform::Rect{50, 99, 1, 31}));
}

TEST_F(ZVRectangularSelectionToolTest, EllipsesEqualTheModelsOvalsWithAndWithoutAntialiasing)
{
    tools().wantsToHandleKeyEvent(toolstest::keyEvent("m", Key::M));
    ASSERT_TRUE(marquee->isEllipticalMode());
    auto* elliptical = tools().tool<ZVEllipticalSelectionTool>();
    ASSERT_TRUE(elliptical && elliptical->antialiasButton());
    EXPECT_TRUE(elliptical->shouldAntialiasSelection());

    for (const bool antialias : {false, true}) {
        SCOPED_TRACE(antialias);
        if (elliptical->shouldAntialiasSelection() != antialias)
            elliptical->antialiasButton()->performClick();
        ASSERT_EQ(elliptical->shouldAntialiasSelection(), antialias);
        // Past the image's left edge: an ellipse is not clamped.
        dragMarquee({-20, 101}, {20, 141});
        const MaskCopy made = copyOf(*selection);
        std::set<int> values(made.bytes.begin(), made.bytes.end());
        EXPECT_EQ(values.size() > 2, antialias);
        EXPECT_TRUE(values.count(0) && values.count(255));
        undo->undo();
        endTurn();
        selection->selectOvalInRect({-20, 100, 41, 41}, 0, antialias);
        EXPECT_EQ(copyOf(*selection), made);
        selection->deselect();
        endTurn();
    }
}

TEST_F(ZVRectangularSelectionToolTest, TheKeyTogglesTheToolModeWithItsIconsAndTheChoiceSurvivesARestart)
{
    tools().toolsWindow();
    auto* elliptical = tools().tool<ZVEllipticalSelectionTool>();
    ZVPlatformButton* antialias = elliptical->antialiasButton();
    ASSERT_TRUE(antialias);
    EXPECT_TRUE(antialias->isHidden());
    const auto cellImage = [&] { return tools().toolsMatrix()->cellWithTag(1)->image(); };

    tools().wantsToHandleKeyEvent(toolstest::keyEvent("m", Key::M));
    EXPECT_TRUE(marquee->isEllipticalMode());
    EXPECT_EQ(marquee->toolModeMatrix()->selectedTag(), 1);
    EXPECT_EQ(cellImage(), toolCellIcon(UmbraImages::imageNamed("Elliptical_marquee")));
    EXPECT_EQ(tools().toolAnimator()->activeIcon(), UmbraImages::imageNamed("SelectOvalBig"));
    EXPECT_FALSE(antialias->isHidden());
    EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(
        ZVRectangularSelectionTool::ellipticalModeKey));
    // The companion is never selected.
    EXPECT_EQ(tools().selectedTool(), marquee);

    // The box's choice is stored, and read back whenever the options show.
    antialias->performClick();
    EXPECT_FALSE(elliptical->shouldAntialiasSelection());
    EXPECT_EQ(elliptical->optionValue(ZVEllipticalSelectionTool::antialiasOptionName).toInt(), 0);

    ZVToolsController::resetSharedInstance();
    tools().setMainView(view);
    tools().changeToolTo(ZVToolsController::rectangularSelectionToolClass);
    marquee = tools().tool<ZVRectangularSelectionTool>();
    elliptical = tools().tool<ZVEllipticalSelectionTool>();
    EXPECT_TRUE(marquee->isEllipticalMode());
    EXPECT_EQ(marquee->iconForAnimation(), UmbraImages::imageNamed("SelectOvalBig"));
    EXPECT_FALSE(elliptical->shouldAntialiasSelection());
    ASSERT_TRUE(elliptical->antialiasButton());
    EXPECT_EQ(elliptical->antialiasButton()->state(), ZVOffState);
    // The box follows whoever writes its key.
    elliptical->setOptionValue(ZVOnState, ZVEllipticalSelectionTool::antialiasOptionName);
    EXPECT_EQ(elliptical->antialiasButton()->state(), ZVOnState);
    EXPECT_TRUE(elliptical->shouldAntialiasSelection());

    // Back to the rectangle.
    tools().toolsWindow();
    tools().wantsToHandleKeyEvent(toolstest::keyEvent("m", Key::M));
    EXPECT_FALSE(marquee->isEllipticalMode());
    EXPECT_EQ(cellImage(), toolCellIcon(UmbraImages::imageNamed("Rectangular_marquee")));
    EXPECT_EQ(tools().toolAnimator()->activeIcon(), UmbraImages::imageNamed("SelectMarquee"));
    EXPECT_TRUE(elliptical->antialiasButton()->isHidden());
    EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().boolForKey(
        ZVRectangularSelectionTool::ellipticalModeKey));
}

TEST_F(ZVRectangularSelectionToolTest, TheOutlineCoversTheViewPixelsOfTheShapesPixels)
{
    setZoom(2.5f);
    ZVViewInterfaceController* chain = windowController->viewInterfaceController();
    struct Case {
        bool ellipse;
        platform::Point from, to;
        // Left, bottom, right and top view pixels of the outline.
        float l, b, r, t;
    };
    const Case cases[] = {
        // Image pixels 10 … 14 × 20 … 25: view pixels round(10 × 2.5) … round(15 × 2.5) − 1.
        {false, {25, 52.5}, {36, 65}, 25, 50, 37, 64},
        // An ellipse past the image's left edge is not limited to the canvas.
        {true, {-50, 52.5}, {36, 65}, -50, 50, 37, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ellipse);
        if (marquee->isEllipticalMode() != c.ellipse)
            marquee->toggleToolMode();
        press(*marquee, c.from);
        dragTo(*marquee, c.to);
        ASSERT_TRUE(marquee->selectionInfo().isSelectionValid);
        ASSERT_TRUE(chain->hasDelegateWithName(ZVRectangularSelectionTool::interfaceDelegateName));
        const platform::Point o = chain->getOverlayViewPointFromZVViewPoint({c.l, c.b});
        EXPECT_EQ(marquee->outlineOverlayRect(*view), (platform::Rect{o.x, o.y, c.r - c.l + 1, c.t - c.b + 1}));
        release(*marquee, c.to);
        EXPECT_FALSE(chain->hasDelegateWithName(ZVRectangularSelectionTool::interfaceDelegateName));
        selection->deselect();
        endTurn();
    }
}

// Real mouse events on the canvas.

bool isAntColour(QRgb pixel) { return pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255); }

TEST_F(ZVRectangularSelectionToolTest, MouseDragsOnTheCanvasShowTheOutlineAndCommitOneStepEach)
{
    const auto widgetPoint = [&](double x, double y) { return view->widgetPointFromViewPoint({x, y}).toPoint(); };
    const auto shotOfCanvas = [&] {
        QApplication::processEvents();
        QWidget* window = windowController->documentWindow();
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shot.copy(QRect(view->mapTo(window, QPoint(0, 0)), view->size()));
    };
    // The canvas's pixel of a view pixel (column x, row y from the bottom).
    const auto pixelOf = [&](const QImage& shot, int x, int y) {
        const QPointF centre = view->widgetPointFromViewPoint({x + 0.5, y + 0.5});
        return shot.pixel(int(std::floor(centre.x())), int(std::floor(centre.y())));
    };

    // The visible part of the canvas starts at its lower-left corner.
    const platform::Rect visible = view->visibleRect();
    const double x0 = visible.origin.x + 40;
    const double y0 = visible.origin.y + 40;
    QTest::mousePress(view, Qt::LeftButton, {}, widgetPoint(x0, y0));
    QTest::mouseMove(view, widgetPoint(x0 + 30, y0 + 10));
    QTest::mouseMove(view, widgetPoint(x0 + 60, y0 + 30));
    ASSERT_TRUE(marquee->selectionInfo().isInAction);
    const platform::Rect drawn = shape();
    selection->pauseSelectionAnimation();
    const QImage during = shotOfCanvas();
    QDir().mkpath(QStringLiteral("/tmp/i35-shots"));
    during.save(QStringLiteral("/tmp/i35-shots/marquee-drag.png"));
    // The outline's four corners in the ants' colours, the inside the photo's red.
    const int l = int(drawn.origin.x), b = int(drawn.origin.y);
    const int r = int(platform::maxX(drawn)) - 1, t = int(platform::maxY(drawn)) - 1;
    for (const QPoint corner : {QPoint(l, b), QPoint(r, b), QPoint(l, t), QPoint(r, t)})
        EXPECT_TRUE(isAntColour(pixelOf(during, corner.x(), corner.y()))) << corner.x() << ", " << corner.y();
    EXPECT_EQ(pixelOf(during, l + 5, b + 5), qRgb(200, 40, 40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, widgetPoint(x0 + 60, y0 + 30));
    endTurn();
    selection->resumeSelectionAnimation();
    EXPECT_EQ(selectedRect(), drawn);
    EXPECT_EQ(undo->undoActionName(), "Selection");
    // The outline is gone; the ants show the selection.
    EXPECT_FALSE(view->viewInterfaceController()->hasDelegateWithName(ZVRectangularSelectionTool::interfaceDelegateName));

    // A second drag with Shift adds: one more step, undone alone.
    ZVKeyboardState::noteKey(Key::Shift, true);
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, widgetPoint(x0 + 100, y0 + 100));
    QTest::mouseMove(view, widgetPoint(x0 + 120, y0 + 110));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, widgetPoint(x0 + 120, y0 + 110));
    ZVKeyboardState::noteKey(Key::Shift, false);
    endTurn();
    EXPECT_TRUE(selection->containsPoint({x0 + 110, y0 + 104}));
    EXPECT_TRUE(selection->containsPoint({x0 + 10, y0 + 10}));
    undo->undo();
    endTurn();
    EXPECT_EQ(selectedRect(), drawn);
    shotOfCanvas().save(QStringLiteral("/tmp/i35-shots/marquee-after.png"));
}

} // namespace

}  // namespace ZVRectangularSelectionToolTest
