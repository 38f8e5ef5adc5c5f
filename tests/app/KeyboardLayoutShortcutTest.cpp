// Shortcuts by key position with real key events: the X server is switched
// to a German layout and keys are pressed through the XTest extension.
#include "app/ZVApplication.h"

#include "ShellStandIns.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <QProcess>
#include <QStandardPaths>

#include <dlfcn.h>

namespace KeyboardLayoutShortcutTest {

namespace {

namespace MacKey = platform::MacKey;

// The layout is switched for the whole display.
const zvtest::PrivateDisplaySuite privateDisplay("KeyboardLayoutShortcuts");

struct _XDisplay;
using FakeKeyEvent = int (*)(_XDisplay*, unsigned int keycode, int isPress, unsigned long delay);
using Flush = int (*)(_XDisplay*);

// The XTest entry points, found at run time so the build needs no headers.
struct XTest {
    void* library = nullptr;
    void* x11 = nullptr;
    FakeKeyEvent fakeKeyEvent = nullptr;
    Flush flush = nullptr;

    XTest()
    {
        library = ::dlopen("libXtst.so.6", RTLD_NOW);
        x11 = ::dlopen("libX11.so.6", RTLD_NOW);
        if (library && x11) {
            fakeKeyEvent = reinterpret_cast<FakeKeyEvent>(::dlsym(library, "XTestFakeKeyEvent"));
            flush = reinterpret_cast<Flush>(::dlsym(x11, "XFlush"));
        }
    }
    // Never unloaded: the extension leaves hooks on the display that run when it closes.
    bool usable() const { return fakeKeyEvent && flush; }
};

bool setLayout(const QString& layout)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("setxkbmap"));
    if (program.isEmpty())
        return false;
    return QProcess::execute(program, {layout}) == 0;
}

// Records the keys as the layout typed them.
class TypedKeys : public QObject {
public:
    std::vector<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

TEST(KeyboardLayoutShortcuts, OptionAndTheKeyRightOfPSelectThePreviousLayerOnAGermanLayout)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    XTest xtest;
    if (!x11 || !x11->display() || !xtest.usable())
        GTEST_SKIP() << "needs an X server with the XTest extension";
    if (!setLayout(QStringLiteral("de")))
        GTEST_SKIP() << "setxkbmap could not switch the layout";
    auto* display = reinterpret_cast<_XDisplay*>(x11->display());

    zvtest::InstalledStandIns shell;
    ZVDocumentController documents;
    zvtest::DocumentWithCanvas shown;
    TypedKeys typed;
    shown.canvas.installEventFilter(&typed);
    shell.layers.all = {IMBitmapLayer::create()};
    shell.layers.selected = shell.layers.all;
    ASSERT_TRUE(shown.show(documents));

    const unsigned leftAlt = *platform::KeyCodes::x11KeycodeFromMac(MacKey::Option);
    const unsigned bracket = *platform::KeyCodes::x11KeycodeFromMac(MacKey::LeftBracket);
    const unsigned semicolon = *platform::KeyCodes::x11KeycodeFromMac(MacKey::Semicolon);
    const auto press = [&](unsigned keycode, bool down) {
        xtest.fakeKeyEvent(display, keycode, down, 0);
        xtest.flush(display);
    };
    // The key right of L, no shortcut, types "ö" once the application has read
    // the new keymap; it is pressed until it does.
    const bool german = zvtest::waitFor([&] {
        press(semicolon, true);
        press(semicolon, false);
        return zvtest::waitFor(
            [&] { return std::find(typed.keys.begin(), typed.keys.end(), int(Qt::Key_Odiaeresis)) != typed.keys.end(); },
            200);
    }, 10000);
    press(leftAlt, true);
    press(bracket, true);
    press(bracket, false);
    press(leftAlt, false);
    const bool arrived = zvtest::waitFor([&] { return shell.log.has(QStringLiteral("selectPreviousVisibleLayer")); });
    setLayout(QStringLiteral("us"));

    EXPECT_TRUE(arrived) << "Option and the key at [ on a US keyboard";
    EXPECT_TRUE(german) << "the German layout was in use";
    EXPECT_FALSE(shell.log.has(QStringLiteral("selectNextVisibleLayer")));
}

} // namespace

}  // namespace KeyboardLayoutShortcutTest
