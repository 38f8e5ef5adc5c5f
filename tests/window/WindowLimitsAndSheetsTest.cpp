// The document window's limits on the real window under Xvfb: the grip
// stops at the minimum and maximum sizes, the zoom button stays on the
// screen, the full-screen edges all scroll alike, and a sheet keeps the
// place the window's rule gives it when the window moves.

#include "WindowTestSupport.h"

#include "window/ZVCenteringClipView.h"
#include "window/ZVDocumentWindow.h"
#include "support/SettledGeometry.h"

#include <QScreen>
#include <QSizeGrip>

namespace WindowLimitsAndSheetsTest {

namespace {

using windowtest::WindowFixture;
using zvtest::settledValue;

class WindowLimitsTest : public WindowFixture {};

// Drags the grip at the bottom-right corner by the distance.
void dragGrip(QWidget* window, QPoint distance)
{
    auto* grip = window->findChild<QSizeGrip*>();
    ASSERT_TRUE(grip);
    const QPoint start = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(grip, start + distance);
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, start + distance);
    QCoreApplication::processEvents();
}

TEST_F(WindowLimitsTest, TheGripStopsAtTheMinimumAndMaximumSizes)
{
    ZVCustomWindow window({100, 100, 400, 300});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.minSize(), (platform::Size{200, 150}));

    // Resized on the screen: the window system reports the last size a moment later.
    const auto frame = [&] { return window.frame(); };
    const platform::Rect smallest{100, 100, 200, 150};
    dragGrip(&window, {-1000, -1000});
    EXPECT_EQ(settledValue(frame, smallest), smallest) << "no smaller than the minimum";
    EXPECT_TRUE(window.standardWindowButton(ZVCustomWindow::ZoomButton)->isVisible());

    window.setMaxSize({500, 420});
    const platform::Rect largest{100, 100, 500, 420};
    dragGrip(&window, {1000, 1000});
    EXPECT_EQ(settledValue(frame, largest), largest) << "no larger than the maximum";

    // A smaller maximum takes effect at once.
    window.setMaxSize({450, 400});
    EXPECT_EQ(window.frame().size, (platform::Size{450, 400}));
}

TEST_F(WindowLimitsTest, TheZoomButtonKeepsTheWindowOnTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Larger than the screen both ways.
    ZVDrawWindowController& controller =
        makeDocument({double(available.width()) + 480, double(available.height()) + 600});
    ZVDocumentWindow* window = controller.documentWindow();
    window->setFrame({60, 70, 400, 300}, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const platform::Rect fitting = controller.calculateFittingRectForWindow();
    ASSERT_GT(fitting.size.width, available.width());
    ASSERT_GT(fitting.size.height, available.height());

    QWidget* zoomButton = window->standardWindowButton(ZVCustomWindow::ZoomButton);
    QTest::mouseClick(zoomButton, Qt::LeftButton, Qt::NoModifier, zoomButton->rect().center());
    EXPECT_EQ(window->geometry(), available);

    // Back to the person's frame, and once more to the screen.
    QTest::mouseClick(zoomButton, Qt::LeftButton, Qt::NoModifier, zoomButton->rect().center());
    EXPECT_EQ(window->frame(), (platform::Rect{60, 70, 400, 300}));
    QTest::mouseClick(zoomButton, Qt::LeftButton, Qt::NoModifier, zoomButton->rect().center());
    EXPECT_EQ(window->geometry(), available);
    window->hide();
}

TEST_F(WindowLimitsTest, InFullScreenEveryEdgeScrollsFifteenPointsDeepAtTheSameSpeed)
{
    ZVDrawWindowController& controller = makeDocument({400, 300});
    ZVDocumentWindow* window = controller.documentWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    controller.setFullScreen(true);
    // The edges below are the screen's once the window system has the window there.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(settledValue([&] { return window->geometry(); }, screen), screen);
    ZVCenteringClipView* clip = controller.clipView();
    const int w = window->width();
    const int h = window->height();

    // Where the pointer is dragged (window pixels, y down) and the scroll it
    // makes (clip bounds, y up): 1.5 points per point of depth into a
    // 15-point zone at each edge.
    const struct {
        const char* edge;
        QPoint at;
        platform::Point scroll;
    } cases[] = {
        {"left", {5, h / 2}, {-15, 0}},      {"left, at the zone's end", {15, h / 2}, {0, 0}},
        {"right", {w - 5, h / 2}, {15, 0}},  {"bottom", {w / 2, h - 5}, {0, -15}},
        {"top", {w / 2, 5}, {0, 15}},        {"top, at the zone's end", {w / 2, 15}, {0, 0}},
        {"top, below the zone", {w / 2, 25}, {0, 0}}, {"top-left corner", {1, 1}, {-21, 21}},
        {"middle", {w / 2, h / 2}, {0, 0}},
    };
    for (const auto& c : cases) {
        clip->centerDocument();
        const platform::Point before = clip->bounds().origin;
        ZVViewEvent drag;
        drag.type = ZVViewEvent::Type::LeftMouseDragged;
        drag.screenLocation = window->mapToGlobal(QPointF(c.at));
        EXPECT_TRUE(clip->autoscroll(drag)) << c.edge;
        const platform::Point after = clip->bounds().origin;
        EXPECT_EQ((platform::Point{after.x - before.x, after.y - before.y}), c.scroll) << c.edge;
    }
    controller.setFullScreen(false);
    window->hide();
}

TEST_F(WindowLimitsTest, ASheetKeepsTheWindowsOffsetWhenTheWindowMovesOrResizes)
{
    ZVDrawWindowController& controller = makeDocument({300, 200});
    ZVDocumentWindow* window = controller.documentWindow();
    window->setFrame({100, 120, 500, 400}, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget sheet;
    sheet.resize(240, 90);
    ZVApplication* application = ZVApplication::sharedApplication();
    application->beginSheet(&sheet, window);
    // Centred, 2 points below the window's top. Both are top-level windows
    // whose moves the window system reports a moment later: the sheet follows
    // each report of the window, so both are waited for.
    const auto expectPlaced = [&](const QRect& frame, const char* when) {
        EXPECT_EQ(settledValue([&] { return window->geometry(); }, frame), frame) << when;
        const QPoint placed(frame.x() + (frame.width() - 240) / 2, frame.y() + 2);
        EXPECT_EQ(settledValue([&] { return sheet.pos(); }, placed), placed) << when;
    };
    const QRect begun = window->geometry();
    expectPlaced(begun, "begun");
    window->move(160, 200);
    expectPlaced(begun.translated(QPoint(160, 200) - begun.topLeft()), "after a move");
    window->resize(600, 420);
    expectPlaced({160, 200, 600, 420}, "after a resize");
    application->endSheet(&sheet);
    window->hide();
}

} // namespace

}  // namespace WindowLimitsAndSheetsTest
