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

TEST(ZVDocumentScrollViewRuleTest, AScrollerShowsWhereTheCanvasExceedsWhatTheOtherOneLeaves)
{
    using Scrollers = ZVDocumentScrollView::Scrollers;
    const QSize area(405, 305), thickness(11, 11);
    const struct {
        platform::Size canvas;
        Scrollers expected;
    } cases[] = {
        {{400, 300}, {false, false}}, // fits once no scroller takes room
        {{405, 305}, {false, false}},
        {{406, 300}, {true, true}},   // the horizontal one leaves a height of 294
        {{406, 294}, {true, false}},
        {{395, 306}, {true, true}},   // the vertical one leaves a width of 394
        {{394, 306}, {false, true}},
        {{2000, 2000}, {true, true}},
    };
    for (const auto& c : cases) {
        const Scrollers s = ZVDocumentScrollView::scrollersFor(c.canvas, area, thickness, true);
        EXPECT_EQ(s.horizontal, c.expected.horizontal) << c.canvas.width << " x " << c.canvas.height;
        EXPECT_EQ(s.vertical, c.expected.vertical) << c.canvas.width << " x " << c.canvas.height;
    }
    EXPECT_EQ(ZVDocumentScrollView::scrollersFor({2000, 2000}, area, thickness, false), Scrollers{});
}

// A canvas that fits only without the scroller of the other axis, on both
// axes, reached from a window where one scroller showed: the scrollers
// settle as the canvas needs them and stay so at every redraw a drag asks
// for, rather than taking turns (each turn resizes the canvas's view, which
// then draws itself whole).
TEST_F(ZVCenteringClipViewTest, ScrollersSettleWhenEachFitsOnlyWithoutTheOther)
{
    ZVDrawWindowController& controller = makeDocument({400, 300});
    ZVDocumentWindow* window = controller.documentWindow();
    ZVDocumentScrollView* scrollView = controller.scrollView();
    ZVCenteringClipView* clip = controller.clipView();
    window->setFrame({50, 50, 700, 500}, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QScrollBar* horizontal = scrollView->horizontalScrollBar();
    QScrollBar* vertical = scrollView->verticalScrollBar();
    const int thickness = vertical->sizeHint().width();
    ASSERT_EQ(horizontal->sizeHint().height(), thickness);
    // The window's own parts around the area the clip view and its scrollers share.
    const QSize chrome = window->size() - scrollView->contentsRect().size();
    const auto setArea = [&](QSize area) {
        const platform::Rect frame = window->frame();
        window->setFrame({frame.origin.x, frame.origin.y, double(area.width() + chrome.width()),
                          double(area.height() + chrome.height())},
                         false);
        QTRY_COMPARE(scrollView->contentsRect().size(), area);
        QCoreApplication::processEvents();
    };
    const struct {
        QSize area;
        bool scrollers;
    } cases[] = {
        {{405, 305}, false}, // the canvas fits in the whole area
        {{405, 296}, true},  // short by 4: both, each taking room from the other
        {{396, 305}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.area.width()).arg(c.area.height()).toStdString());
        // Only the vertical scroller first.
        setArea({600, 250});
        ASSERT_TRUE(vertical->isVisible());
        ASSERT_FALSE(horizontal->isVisible());
        setArea(c.area);
        const QSize expected = c.area - (c.scrollers ? QSize(thickness, thickness) : QSize(0, 0));
        for (int redraw = 0; redraw < 4; ++redraw) {
            clip->reflectScrolledClipView();
            QCoreApplication::processEvents();
            EXPECT_EQ(horizontal->isVisible(), c.scrollers) << redraw;
            EXPECT_EQ(vertical->isVisible(), c.scrollers) << redraw;
            EXPECT_EQ(clip->size(), expected) << redraw;
        }
        // Without scrollers the whole canvas shows; with them the ranges reach its far edges.
        if (!c.scrollers)
            EXPECT_EQ(controller.view()->visibleRect(), (platform::Rect{0, 0, 400, 300}));
        else {
            EXPECT_EQ(horizontal->maximum(), 400 - expected.width());
            EXPECT_EQ(vertical->maximum(), 300 - expected.height());
        }
    }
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
