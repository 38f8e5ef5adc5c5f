// The centring rule, the full-screen limit, the surround colour codes shared
// by every clip view, and presses outside the canvas.

#include "WindowTestSupport.h"

#include "platform/NotificationCenter.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDocumentWindow.h"

#include <QScrollBar>

#include <QMenu>

namespace ZVCenteringClipViewTest {

namespace {

using windowtest::WindowFixture;

TEST(ZVCenteringClipViewRuleTest, TheCentringRuleOnOneAxis)
{
    const struct {
        double wanted, canvas, bounds, expected;
    } cases[] = {
        {0, 100, 500, -200},    // a small canvas sits in the middle whatever is asked
        {170, 100, 500, -200},
        {0, 100, 300, -100},
        {-50, 1000, 500, 0},    // a large one scrolls from its edge...
        {250, 1000, 500, 250},
        {900, 1000, 500, 500},  // ...to its other edge
        {0, 100, 201, -51},     // half a point rounds away from zero
        {10.4, 1000, 500, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVCenteringClipView::constrainedScrollCoordinate(c.wanted, c.canvas, c.bounds), c.expected)
            << c.wanted << " " << c.canvas << " " << c.bounds;
}

TEST(ZVCenteringClipViewRuleTest, InFullScreenAtLeast35PointsOfCanvasStayInView)
{
    EXPECT_EQ(ZVCenteringClipView::fullScreenConstrainedCoordinate(990, 1000, 500), 965);
    EXPECT_EQ(ZVCenteringClipView::fullScreenConstrainedCoordinate(-600, 1000, 500), -465);
    EXPECT_EQ(ZVCenteringClipView::fullScreenConstrainedCoordinate(100, 1000, 500), 100);
}

TEST(ZVCenteringClipViewRuleTest, TheSurroundColourCodes)
{
    const QColor dark = QColor::fromRgbF(22.0f / 255, 22.0f / 255, 22.0f / 255, 1);
    EXPECT_EQ(ZVCenteringClipView::backgroundColorForCode(0, false), dark);
    EXPECT_EQ(ZVCenteringClipView::backgroundColorForCode(0, true), QColor(Qt::black));
    EXPECT_EQ(ZVCenteringClipView::backgroundColorForCode(1, false), QColor(Qt::white));
    EXPECT_EQ(ZVCenteringClipView::backgroundColorForCode(1, true), QColor(Qt::white));
    EXPECT_EQ(ZVCenteringClipView::backgroundColorForCode(2, false), QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1));
    EXPECT_EQ(ZVCenteringClipView::backgroundColorForCode(2, true), QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1));
    // An edited setting with an unknown code is the default colour.
    EXPECT_EQ(ZVCenteringClipView::backgroundColorForCode(7, false), dark);
    EXPECT_EQ(ZVCenteringClipView::backgroundColorForCode(-1, true), QColor(Qt::black));
}

class ZVCenteringClipViewTest : public WindowFixture {};

TEST_F(ZVCenteringClipViewTest, ChoosingAColourRepaintsEveryWindowAndIsRememberedForNewOnes)
{
    ZVDrawWindowController& first = makeDocument({50, 50});
    ZVDrawWindowController& second = makeDocument({60, 60});
    first.view();
    second.view();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.integerForKey(ZVCenteringClipView::BackgroundColorKey), 0);

    // The menu lists Black, Gray, White with the current one checked.
    std::unique_ptr<QMenu> menu(first.clipView()->menuForEvent());
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->title(), QStringLiteral("Fullscreen Backgound Color"));
    EXPECT_EQ(menu->actions()[1]->data().toInt(), 2);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    menu->actions()[2]->trigger(); // White

    EXPECT_EQ(first.clipView()->customBackgroundColor(), 1);
    EXPECT_EQ(second.clipView()->customBackgroundColor(), 1);
    EXPECT_EQ(second.clipView()->currentBackgroundColor(), QColor(Qt::white));
    EXPECT_EQ(defaults.integerForKey(ZVCenteringClipView::BackgroundColorKey), 1);
    ZVDrawWindowController& third = makeDocument({10, 10});
    third.view();
    EXPECT_EQ(third.clipView()->customBackgroundColor(), 1);
}

TEST_F(ZVCenteringClipViewTest, TheSurroundIsPaintedWithABlackFrameJustOutsideTheCanvas)
{
    ZVDrawWindowController& controller = makeDocument({40, 30});
    ZVDocumentWindow* window = controller.documentWindow();
    window->setFrame({50, 50, 300, 250}, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ZVCenteringClipView* clip = controller.clipView();
    // The canvas draws itself; look at the clip view alone.
    controller.view()->hide();
    const QImage shot = clip->grab().toImage();
    const platform::Point origin = clip->bounds().origin;
    EXPECT_EQ(origin, (platform::Point{std::round((40.0 - clip->width()) / 2), std::round((30.0 - clip->height()) / 2)}));
    // The canvas's top-left corner in widget pixels.
    const int left = int(-origin.x);
    const int top = int(clip->height() + origin.y - 30);
    const QColor surround = ZVCenteringClipView::backgroundColorForCode(0, false);
    EXPECT_EQ(QColor(shot.pixel(5, 5)), surround);
    EXPECT_EQ(QColor(shot.pixel(left - 1, top + 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(left + 40, top + 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(left + 10, top - 1)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(left + 10, top + 30)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(left - 2, top + 10)), surround);
    window->hide();
}

TEST_F(ZVCenteringClipViewTest, ScrollingKeepsALargeCanvasWithinItsEdgesAndTheScrollersFollow)
{
    ZVDrawWindowController& controller = makeDocument({1000, 800});
    ZVDocumentWindow* window = controller.documentWindow();
    window->setFrame({50, 50, 500, 400}, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ZVCenteringClipView* clip = controller.clipView();
    const double maxX = 1000 - clip->width();
    const double maxY = 800 - clip->height();
    clip->scrollToPoint(clip->constrainScrollPoint({5000, -40}));
    EXPECT_EQ(clip->bounds().origin, (platform::Point{maxX, 0}));
    // The vertical scroller counts from the top: the bottom of the canvas is its end.
    EXPECT_EQ(controller.scrollView()->verticalScrollBar()->value(), int(maxY));
    // The canvas covers only the visible part of its frame.
    EXPECT_EQ(controller.view()->geometry(), clip->rect());

    // A wheel step up scrolls towards the top of the image.
    ZVViewEvent wheel;
    wheel.type = ZVViewEvent::Type::ScrollWheel;
    wheel.deltaY = 1;
    clip->scrollWheel(wheel);
    EXPECT_GT(clip->bounds().origin.y, 0);
    window->hide();
}

TEST_F(ZVCenteringClipViewTest, TheNextFirstMouseIsAcceptedOnceWhenAsked)
{
    ZVDrawWindowController& controller = makeDocument({10, 10});
    ZVCenteringClipView* clip = controller.clipView();
    EXPECT_FALSE(clip->acceptsFirstMouse());
    clip->setTemporalyAcceptFirstMouse(true);
    EXPECT_TRUE(clip->acceptsFirstMouse());
    EXPECT_FALSE(clip->acceptsFirstMouse());
}

} // namespace

}  // namespace ZVCenteringClipViewTest
