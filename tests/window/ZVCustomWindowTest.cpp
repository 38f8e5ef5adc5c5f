// The custom dark window: its frame rule, the title-bar buttons' images,
// keys re-posted for the canvas, full screen entered twice, and closing
// through the document.

#include "WindowTestSupport.h"

#include "controls/UmbraContentView.h"
#include "controls/UmbraImages.h"
#include "platform/NotificationCenter.h"
#include "support/SettledGeometry.h"
#include "window/ZVCustomWindowParts.h"
#include "window/ZVDocumentWindow.h"

#include <QLineEdit>
#include <QScreen>

namespace ZVCustomWindowTest {

namespace {

using windowtest::WindowFixture;

// Only the height differs between the two rectangles: 200 + 24 = 224 going out and 224 - 24 = 200
// coming back, so the conversions undo each other. The second argument is 15 in one call and 0 in
// the other, and the 24 points are the same for both.
TEST(ZVCustomWindowFrameTest, TheTitleBarAdds24PointsAndKeepsTheOrigin)
{
    EXPECT_EQ(ZVCustomWindow::frameRectForContentRect({10, 20, 300, 200}, 15), (platform::Rect{10, 20, 300, 224}));
    EXPECT_EQ(ZVCustomWindow::contentRectForFrameRect({10, 20, 300, 224}, 0), (platform::Rect{10, 20, 300, 200}));
}

TEST(ZVCustomWindowButtonTest, TheButtonImageFollowsThePointerTheWindowAndTheSettings)
{
    using State = ZVCustomWindow::ButtonState;
    // The rows fix which condition wins. Pressed beats the rollover, the rollover beats the plain
    // active image, a running modal window drops the rollover back to active, and a disabled
    // button takes the activenokey image even with the pointer in the group and the window active.
    const struct {
        State state;
        const char* expected;
    } cases[] = {
        {{.kind = ZVCustomWindow::CloseButton, .active = true}, "lion-close-active-color"},
        {{.kind = ZVCustomWindow::CloseButton, .active = true, .documentEdited = true}, "lion-closedirty-active-color"},
        {{.kind = ZVCustomWindow::ZoomButton, .inGroup = true}, "lion-zoom-rollover-color"},
        {{.kind = ZVCustomWindow::MiniaturizeButton, .inGroup = true, .pressed = true}, "lion-minimize-pd-color"},
        {{.kind = ZVCustomWindow::ZoomButton, .active = false}, "lion-zoom-activenokey-color"},
        // A modal window stops the rollover; a disabled button never lights.
        {{.kind = ZVCustomWindow::ZoomButton, .inGroup = true, .active = true, .modalWindowRuns = true},
         "lion-zoom-active-color"},
        {{.kind = ZVCustomWindow::CloseButton, .enabled = false, .inGroup = true, .active = true},
         "lion-close-activenokey-color"},
        {{.kind = ZVCustomWindow::CloseButton, .active = true, .graphite = true}, "lion-close-active-graphite"},
    };
    for (const auto& c : cases) {
        // The name is worked out from the state alone, with no window. The second check then ties
        // the name to the registered images, so a well-formed name that has no picture behind it
        // also fails.
        const QString name = ZVCustomWindow::buttonImageName(c.state);
        EXPECT_EQ(name, QString::fromLatin1(c.expected));
        registerCustomWindowImages();
        EXPECT_TRUE(UmbraImages::hasImageNamed(name)) << name.toStdString();
    }
    // The document icon button has no name in this scheme, and callers get an empty string for it.
    EXPECT_TRUE(ZVCustomWindow::buttonImageName({.kind = ZVCustomWindow::DocumentIconButton}).isEmpty());
}

class ZVCustomWindowTest : public WindowFixture {};

TEST_F(ZVCustomWindowTest, TheGraphiteSettingChangesEveryButtonImage)
{
    ZVCustomWindow window({0, 0, 200, 100});
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // The window already exists when the setting changes, so the state has to be read from the
    // defaults at the time of the call: 6 gives graphite and 1 gives colour.
    defaults.setInteger(6, QStringLiteral("AppleAquaColorVariant"));
    EXPECT_TRUE(window.currentButtonState(ZVCustomWindow::ZoomButton).graphite);
    defaults.setInteger(1, QStringLiteral("AppleAquaColorVariant"));
    EXPECT_FALSE(window.currentButtonState(ZVCustomWindow::ZoomButton).graphite);
    // The standard defaults are shared by the whole process, so the key is taken out again once
    // both values have been tried.
    defaults.removeObjectForKey(QStringLiteral("AppleAquaColorVariant"));
    window.setDocumentEdited(true);
    EXPECT_TRUE(window.currentButtonState(ZVCustomWindow::CloseButton).documentEdited);
}

TEST_F(ZVCustomWindowTest, KeysThatReachTheContentArePostedForTheCanvasAndModifiersGoOn)
{
    ZVCustomWindow window({100, 100, 300, 200});
    auto* content = new ZVCustomWindowContentView;
    window.setContentView(content);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* black = window.blackContentView();
    std::vector<QString> posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<platform::NotificationCenter::Token> tokens;
    for (const QString& name : {UmbraContentView::KeyDownNotification, UmbraContentView::KeyUpNotification,
                                UmbraContentView::FlagsChangedNotification}) {
        // The observer is tied to the black content view as sender. The lambda copies the name,
        // because the loop variable is gone by the time a key arrives, and counts a notification
        // only if a key event can be got back out of it.
        tokens.push_back(center.addObserver(name, black, [&posted, name](const platform::Notification& n) {
            if (UmbraContentView::keyEventFromNotification(n))
                posted.push_back(name);
        }));
    }
    // A click is a press and a release, so B gives one key-down and one key-up. Shift alone gives
    // a flags-changed notification and no key-down, which makes three entries in all.
    QTest::keyClick(black, Qt::Key_B);
    QTest::keyPress(black, Qt::Key_Shift);
    EXPECT_EQ(posted, (std::vector<QString>{QStringLiteral("ZVKeyDown"), QStringLiteral("ZVKeyUp"),
                                            QStringLiteral("ZVFlagsChanged")}));
    QTest::keyRelease(black, Qt::Key_Shift);
    // The observers write into a local vector, so they must be removed before the test returns.
    for (const auto token : tokens)
        center.removeObserver(token);
}

TEST_F(ZVCustomWindowTest, EnteringFullScreenTwiceKeepsTheFirstFrameAndLeavingRestoresIt)
{
    ZVDrawWindowController& controller = makeDocument({200, 150});
    ZVDocumentWindow* window = controller.documentWindow();
    window->setFrame({120, 130, 400, 300}, false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The frame is read back after the window is exposed instead of reusing the requested numbers,
    // so the later comparisons hold even if the window system placed it elsewhere.
    const platform::Rect normal = window->frame();
    controller.setFullScreen(true);
    // On the second call the window already fills the screen. If it stored its frame again, the
    // normal frame would become the full-screen one and leaving could not restore the old size.
    controller.setFullScreen(true);
    // The window system reports the window's last frame a moment later.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(zvtest::settledValue([&] { return window->geometry(); }, screen), screen);
    EXPECT_EQ(window->normalFrame(), normal);
    EXPECT_TRUE(window->standardWindowButton(ZVCustomWindow::CloseButton)->isHidden());
    // Nothing moves a full-screen window: neither the screen rule nor the zoom button.
    const platform::Rect full = window->frame();
    EXPECT_EQ(window->constrainFrameRectToScreen({-50, -50, 10, 10}), (platform::Rect{-50, -50, 10, 10}));
    window->zoom();
    EXPECT_EQ(window->frame(), full);
    // In full screen a sheet offered at y 0 is moved to y 3.
    EXPECT_EQ(controller.windowWillPositionSheet({0, 0, 10, 10}).origin.y, 3);
    // One call leaves full screen although it was entered twice: the state is a switch, not a
    // count.
    controller.setFullScreen(false);
    EXPECT_EQ(zvtest::settledValue([&] { return window->frame(); }, normal), normal);
    EXPECT_FALSE(window->standardWindowButton(ZVCustomWindow::CloseButton)->isHidden());
    window->hide();
}

TEST_F(ZVCustomWindowTest, TheCloseButtonAsksTheDocumentAndAWindowWithoutOneClosesUnlessRefused)
{
    ZVDrawWindowController& controller = makeDocument({20, 20});
    ZVDocumentWindow* window = controller.documentWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A document without changes may close.
    window->_performClose();
    EXPECT_FALSE(window->isVisible());

    class Refusing : public ZVCustomWindowDelegate {
    public:
        // An answer of false keeps the window open. The delegate is declared before the window
        // that points to it, so it outlives that window.
        std::optional<bool> windowShouldClose() override { return false; }
    } refusing;
    ZVCustomWindow plain({0, 0, 100, 100});
    plain.setWindowDelegate(&refusing);
    plain.show();
    plain._performClose();
    EXPECT_TRUE(plain.isVisible());
    // Without a delegate nobody can refuse, and the same call now closes the window.
    plain.setWindowDelegate(nullptr);
    plain._performClose();
    EXPECT_FALSE(plain.isVisible());
}

} // namespace

}  // namespace ZVCustomWindowTest
