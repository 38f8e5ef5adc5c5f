// A document opened from a file shows in its own dark window: the image
// centred on the surround, scrollers when it is larger than the view, full
// screen on and off; events typed and clicked on the window reach the
// canvas's delegates.

#include "WindowTestSupport.h"

#include "app/ZVDocumentController.h"
#include "render/ZVView.h"
#include "support/SettledGeometry.h"
#include "support/TestEnvironment.h"
#include "window/ZVCenteringClipView.h"
#include "window/ZVCustomWindowParts.h"
#include "window/ZVDocumentScrollView.h"
#include "window/ZVDocumentWindow.h"
#include "window/ZVViewInterfaceController.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

namespace DocumentWindowEndToEndTest {

namespace {

// Saves the screen under Xvfb for a person to look at.
void saveScreenshot(const QString& name)
{
    QDir().mkpath(QStringLiteral("/tmp/w20-shots"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/w20-shots/%1.png").arg(name));
}

QString writePhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(40, 40, 200)); // blue at the top left
    painter.end();
    const QString path = QDir(zvtest::isolatedRoot()).filePath(QStringLiteral("photo-%1x%2.png").arg(width).arg(height));
    image.save(path);
    return path;
}

// A delegate that records the events it is offered.
class Recorder : public ZVViewInterfaceProtocol {
public:
    bool mouseDown(const ZVViewEvent& e) override { return note("mouseDown", e); }
    bool mouseUp(const ZVViewEvent& e) override { return note("mouseUp", e); }
    bool keyDown(const ZVViewEvent& e) override { return note("keyDown", e); }
    bool note(const char* what, const ZVViewEvent& e)
    {
        received.push_back(what);
        points.push_back(e.locationInView);
        return false;
    }
    std::vector<std::string> received;
    std::vector<platform::Point> points;
};

class DocumentWindowEndToEndTest : public windowtest::OpenedDocumentsFixture {
protected:
    void TearDown() override
    {
        if (canShowOpenGL() && ZVApplication::sharedApplication()->isFullScreen())
            ZVApplication::sharedApplication()->switchFullScreenMode();
        OpenedDocumentsFixture::TearDown();
    }
};

TEST_F(DocumentWindowEndToEndTest, AnOpenedPhotoShowsCentredInItsDarkWindowAndFollowsFullScreen)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    const auto document = open(writePhoto(320, 200));
    ASSERT_TRUE(document);
    auto* windowController = static_cast<ZVDrawWindowController*>(document->mainWindowController());
    ZVDocumentWindow* window = windowController->documentWindow();
    ASSERT_TRUE(window);
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(200);

    // Sized for the image at 100 %: no scroller, equal margins.
    ZVView* view = windowController->view();
    ZVCenteringClipView* clip = windowController->clipView();
    EXPECT_EQ(view->zoom(), 1.0f);
    EXPECT_EQ(view->frame().size, (platform::Size{320, 200}));
    EXPECT_FALSE(windowController->scrollView()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(windowController->scrollView()->verticalScrollBar()->isVisible());
    const platform::Rect bounds = clip->bounds();
    EXPECT_NEAR(-bounds.origin.x, bounds.size.width - 320 + bounds.origin.x, 1.0);
    EXPECT_NEAR(-bounds.origin.y, bounds.size.height - 200 + bounds.origin.y, 1.0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("photo-320x200.png"));

    // On screen: surround, image, surround across the middle row.
    const QImage shot = window->grab().toImage();
    const int middle = int(ZVCustomWindow::titleBarHeight) + clip->height() / 2;
    EXPECT_EQ(QColor(shot.pixel(3, middle)), ZVCenteringClipView::backgroundColorForCode(0, false));
    const QPoint canvasCentre = view->mapTo(window, QPoint(view->width() * 3 / 4, view->height() * 3 / 4));
    EXPECT_EQ(QColor(shot.pixel(canvasCentre)), QColor(200, 40, 40));
    const QPoint canvasTopLeft = view->mapTo(window, QPoint(5, 5));
    EXPECT_EQ(QColor(shot.pixel(canvasTopLeft)), QColor(40, 40, 200));
    saveScreenshot(QStringLiteral("e2e-window-320x200"));

    // A click and a key reach a delegate of the chain, at canvas points.
    auto recorder = std::make_shared<Recorder>();
    auto* chain = windowController->viewInterfaceController();
    chain->addDelegate(recorder, 4500, QStringLiteral("RECORDER"));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, view->height() - 10));
    QTest::keyClick(view, Qt::Key_A);
    ASSERT_EQ(recorder->received, (std::vector<std::string>{"mouseDown", "mouseUp", "keyDown"}));
    EXPECT_EQ(recorder->points[0], (platform::Point{10, 10}));

    // Full screen and back: the frame returns exactly, once the window
    // system reports the window's last frame.
    const platform::Rect normal = window->frame();
    ZVApplication::sharedApplication()->switchFullScreenMode();
    EXPECT_TRUE(window->isInFullScreen());
    EXPECT_FALSE(window->titleBarView()->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(zvtest::settledValue([&] { return window->geometry(); }, screen), screen);
    EXPECT_EQ(clip->currentBackgroundColor(), QColor(Qt::black));
    saveScreenshot(QStringLiteral("e2e-full-screen"));
    ZVApplication::sharedApplication()->switchFullScreenMode();
    EXPECT_FALSE(window->isInFullScreen());
    EXPECT_EQ(zvtest::settledValue([&] { return window->frame(); }, normal), normal);
    EXPECT_TRUE(window->titleBarView()->isVisible());
}

TEST_F(DocumentWindowEndToEndTest, APhotoLargerThanTheScreenShowsReducedOrWithScrollers)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto document = open(writePhoto(screen.width() + 400, 300));
    ASSERT_TRUE(document);
    auto* windowController = static_cast<ZVDrawWindowController*>(document->mainWindowController());
    ZVDocumentWindow* window = windowController->documentWindow();
    window->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(200);
    // As wide as the main screen at most.
    EXPECT_LE(window->frame().size.width, QGuiApplication::primaryScreen()->geometry().width());
    saveScreenshot(QStringLiteral("e2e-wide-photo"));

    // At 100 % the canvas is wider than the view: a horizontal scroller
    // that moves the canvas from its left edge to its right edge.
    ZVView* view = windowController->view();
    view->actualSize();
    QTest::qWait(100);
    QScrollBar* bar = windowController->scrollView()->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), int(view->frame().size.width - windowController->clipView()->width()));
    bar->setValue(bar->maximum());
    EXPECT_EQ(windowController->clipView()->bounds().origin.x, bar->maximum());
    saveScreenshot(QStringLiteral("e2e-wide-photo-actual-size-scrolled"));
}

TEST_F(DocumentWindowEndToEndTest, ATallPhotoOpensFittedInAWindowWithinTheScreenLikeAWideOne)
{
    if (!canShowOpenGL())
        GTEST_SKIP() << "needs a display with OpenGL";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int width, height;
    } photos[] = {{400, screen.height() * 3}, {screen.width() * 3, 400}};
    for (const auto& photo : photos) {
        SCOPED_TRACE(testing::Message() << photo.width << " x " << photo.height);
        const auto document = open(writePhoto(photo.width, photo.height));
        ASSERT_TRUE(document);
        auto* windowController = static_cast<ZVDrawWindowController*>(document->mainWindowController());
        ZVDocumentWindow* window = windowController->documentWindow();
        window->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(100);
        EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry().height();
        // Reduced until the whole image shows, top rows included.
        ZVView* view = windowController->view();
        EXPECT_LT(view->zoom(), 1.0f);
        const QRect clip = windowController->clipView()->rect();
        EXPECT_LE(view->frame().size.width, clip.width());
        EXPECT_LE(view->frame().size.height, clip.height());
        EXPECT_FALSE(windowController->scrollView()->verticalScrollBar()->isVisible());
        EXPECT_FALSE(windowController->scrollView()->horizontalScrollBar()->isVisible());
        saveScreenshot(QStringLiteral("e2e-fitted-%1x%2").arg(photo.width).arg(photo.height));
        document->close();
    }
}

} // namespace

}  // namespace DocumentWindowEndToEndTest
