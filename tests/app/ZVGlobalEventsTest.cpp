// What the application object does with every input event before a window
// sees it: listeners, notifications, the shortcuts by key position and their
// gates, the Tab key, the repair of missed modifier changes and the return
// from the momentary move tool.
#include "app/ZVApplication.h"

#include "AppTestApplication.h"
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "ShellStandIns.h"
#include "app/ZVDocumentController.h"
#include "document/ZVDocument.h"
#include "model/IMBitmapLayer.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace ZVGlobalEventsTest {

namespace {

using platform::KeyCodes;
namespace MacKey = platform::MacKey;

class Listener : public ZVApplication::EventListener, public ZVApplication::MouseListener {
public:
    // Only a reference to the recorder is kept, so the recorder must outlive the listener. The
    // tests pass the fixture's own.
    explicit Listener(const zvtest::EventRecorder& canvas) : m_canvas(canvas) {}
    QStringList calls;
    // What the canvas had received when the listener was called.
    std::vector<qsizetype> canvasCountWhenCalled;

    // The type of the event is not looked at, so the number of "event" entries is the number of
    // times the listener was called.
    void zvEventListenerEventReceived(QEvent*) override { note(QStringLiteral("event")); }
    void zvMouseMoved(QMouseEvent*) override { note(QStringLiteral("moved")); }
    void zvMouseDragged(QMouseEvent*) override { note(QStringLiteral("dragged")); }
    void zvMouseUp(QMouseEvent*) override { note(QStringLiteral("up")); }

private:
    // Stores the canvas count next to the name of the call. A count of 0 after the log was cleared
    // proves that the listener ran before the window got the event.
    void note(const QString& call)
    {
        calls.append(call);
        canvasCountWhenCalled.push_back(m_canvas.received.size());
    }
    const zvtest::EventRecorder& m_canvas;
};

class GlobalEventsTest : public testing::Test {
protected:
    // The order matters: the window must be shown before a mouse move can be sent to its canvas,
    // and the records are cleared last so that nothing from the set-up is left in them.
    void SetUp() override
    {
        zvtest::resetPaletteState();
        // Both are static members, so a value left by an earlier test would still be there.
        zvtest::TestApplication::beeps = 0;
        zvtest::TestApplication::mouseButtonsDown = false;
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(m_shown.show(m_documents));
        m_layer = IMBitmapLayer::create();
        // The same layer is both the whole layer list and the selection, so hiding it later leaves
        // no visible layer at all.
        m_shell.layers.all = {m_layer};
        m_shell.layers.selected = {m_layer};
        // The application remembers the last modifiers it saw, perhaps another test's: a move
        // without any makes the change from them happen now, not in the test.
        moveMouse();
        // Showing the window and moving the mouse may already have left entries. Tests that
        // compare whole lists need both records empty.
        m_shown.received.clear();
        m_shell.log.calls.clear();
    }

    // Takes the document out of the controller while window and canvas still exist, then resets
    // the shared palettes for the next test.
    void TearDown() override
    {
        m_documents.removeDocument(m_document.get());
        zvtest::resetPaletteState();
    }

    // The key position and the Qt key are separate arguments, so a test can pair a position with
    // the character another keyboard layout types there.
    void pressKeyAt(quint16 macKeyCode, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {},
                    QWidget* receiver = nullptr)
    {
        m_shown.pressKeyAt(macKeyCode, key, modifiers, text, receiver);
    }
    void releaseKeyAt(quint16 macKeyCode, Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* receiver = nullptr)
    {
        m_shown.releaseKeyAt(macKeyCode, key, modifiers, receiver);
    }
    // With a button in buttons the move counts as a drag. sendEvent delivers synchronously, so the
    // records can be read as soon as this returns.
    void moveMouse(Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButtons buttons = Qt::NoButton)
    {
        const QPointF at(10, 10);
        // The first button argument names the button that caused the event, which for a move is
        // none. Held buttons go in the second one.
        QMouseEvent move(QEvent::MouseMove, at, m_canvas.mapToGlobal(at), Qt::NoButton, buttons, modifiers);
        QApplication::sendEvent(&m_canvas, &move);
    }
    bool canvasGotKey() const { return m_shown.canvasGotKey(); }

    zvtest::InstalledStandIns m_shell;
    ZVDocumentController m_documents;
    zvtest::DocumentWithCanvas m_shown;
    // These three references point into m_shown and must stay declared after it.
    ZVDocumentWindow& m_window = m_shown.window;
    ZVView& m_canvas = m_shown.canvas;
    std::shared_ptr<ZVDocument>& m_document = m_shown.document;
    IMBitmapLayer::Pointer m_layer;
};

// Move listeners are kept as a set and event listeners as a list, so registering each twice gives
// one "moved" but two "event" calls.
TEST_F(GlobalEventsTest, ListenersRunBeforeTheWindowAndSetsKeepOneRegistration)
{
    Listener listener(m_shown.recorder);
    ZVApplication& application = zvtest::app();
    application.addMouseMovedListener(&listener);
    application.addMouseMovedListener(&listener);
    application.addEventListener(&listener);
    application.addEventListener(&listener);
    int movedNotifications = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        ZVApplication::MouseMovedNotification, nullptr, [&](const platform::Notification&) { ++movedNotifications; });

    moveMouse();
    EXPECT_EQ(listener.calls, (QStringList{"moved", "event", "event"})) << "moved once, the event listener twice";
    EXPECT_EQ(listener.canvasCountWhenCalled, (std::vector<qsizetype>{0, 0, 0}));
    // Listeners watch the event without consuming it: the canvas still receives the move.
    EXPECT_EQ(m_shown.received, QStringList{"mouseMoved"});
    EXPECT_EQ(movedNotifications, 1);

    listener.calls.clear();
    // One removal drops both registrations, although adding twice had counted twice.
    application.removeEventListener(&listener);
    EXPECT_FALSE(application.hasEventListeners()) << "every occurrence goes";
    // The listener is no longer registered here, so this covers the removal of an unknown
    // listener.
    application.removeEventListener(&listener);
    application.removeMouseMovedListener(&listener);
    application.addMouseDragListener(&listener);
    // The left button is held, so the drag listener is called. It is the only registration left,
    // hence the single entry.
    moveMouse(Qt::NoModifier, Qt::LeftButton);
    EXPECT_EQ(listener.calls, QStringList{"dragged"});
    // The listener is a local object and the application outlives the test, so no registration may
    // remain when the test returns.
    application.removeMouseDragListener(&listener);
    // The observer's lambda refers to a local counter and must be gone before that counter is.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(GlobalEventsTest, AKeyTakenByAShortcutReachesNoListenerNorTheWindow)
{
    Listener listener(m_shown.recorder);
    zvtest::app().addEventListener(&listener);
    pressKeyAt(MacKey::Slash, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
    zvtest::app().removeEventListener(&listener);
    // This check gives the ones below their meaning: without it, a key that was simply lost would
    // pass them as well.
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("togglePreserveTransparency")));
    EXPECT_TRUE(listener.calls.isEmpty());
    EXPECT_FALSE(canvasGotKey());
    EXPECT_FALSE(m_shell.log.has(QStringLiteral("restoreOldToolFromMove"))) << "nor the tool restore";
}

TEST_F(GlobalEventsTest, AMissedModifierChangeIsDispatchedRightAfterTheEvent)
{
    // Starts from a known state without modifiers, so the Shift in the next move is certain to be
    // a change.
    moveMouse(Qt::NoModifier);
    m_shown.received.clear();
    moveMouse(Qt::ShiftModifier);
    // The event itself comes first and the repair second. The canvas sees the move before it is
    // told about Shift.
    EXPECT_EQ(m_shown.received, (QStringList{"mouseMoved", "flagsChanged"}));
    // The Qt modifier is kept translated into the platform's own mask.
    EXPECT_EQ(zvtest::app().lastModifierFlags(), quint32(platform::ShiftKeyMask));
    moveMouse(Qt::ShiftModifier);
    // The record was not cleared after the first Shift move, so a count still at 1 means the
    // second move added no flagsChanged.
    EXPECT_EQ(m_shown.received.count(QStringLiteral("flagsChanged")), 1) << "no change, no repair";

    // A modifier key itself is a modifier change: no repair, and the canvas or the move tool is told.
    m_shown.received.clear();
    m_shell.log.calls.clear();
    // Shift is still the last known state, so Option is the new modifier, and the key press itself
    // brings the news.
    pressKeyAt(MacKey::Option, Qt::Key_Alt, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(m_shown.received, QStringList{"keyDown"});
    // Only the first two calls are compared, so others may follow them in the log.
    EXPECT_EQ(m_shell.log.calls.mid(0, 2), (QStringList{"canvasFlagsChanged", "fixAutoselectLayer"}));
}

TEST_F(GlobalEventsTest, AnEventWithoutCommandLeavesTheMomentaryMoveTool)
{
    // Qt::ControlModifier stands for the Command key and Qt::MetaModifier for Control, as Qt maps
    // them on macOS.
    moveMouse(Qt::ControlModifier);
    EXPECT_FALSE(m_shell.log.has(QStringLiteral("restoreOldToolFromMove"))) << "Command is still down";
    // No key event is involved: a plain mouse move without Command is enough to bring the old tool
    // back.
    moveMouse(Qt::NoModifier);
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("restoreOldToolFromMove")));
}

TEST_F(GlobalEventsTest, ShortcutsAreRefusedByEachGate)
{
    // Each gate is a pair of functions that closes and reopens it, so one loop body can test them
    // all.
    struct Case {
        const char* gate;
        std::function<void()> set;
        std::function<void()> clear;
    };
    // The lambdas below capture the sheet by reference, so it is declared before them and lives
    // through the loop.
    QWidget sheet;
    QLineEdit field(&m_window);
    const Case cases[] = {
        {"a transform", [&] { m_shell.tools.transform = true; }, [&] { m_shell.tools.transform = false; }},
        {"a mouse button down", [] { zvtest::TestApplication::mouseButtonsDown = true; },
         [] { zvtest::TestApplication::mouseButtonsDown = false; }},
        {"a crop", [&] { m_shell.tools.crop = true; }, [&] { m_shell.tools.crop = false; }},
        {"editing menus off", [&] { m_shell.tools.editingMenusOff = true; }, [&] { m_shell.tools.editingMenusOff = false; }},
        {"a sheet on the window", [&] { zvtest::app().beginSheet(&sheet, &m_window); },
         [&] { zvtest::app().endSheet(&sheet); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        m_shell.log.calls.clear();
        m_shown.received.clear();
        c.set();
        pressKeyAt(MacKey::Slash, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
        // The gate is reopened before the next round, so each round has exactly one reason to
        // refuse the shortcut.
        c.clear();
        EXPECT_FALSE(m_shell.log.has(QStringLiteral("togglePreserveTransparency")));
        // A refused shortcut is not swallowed. The key goes on to the canvas like any other.
        EXPECT_TRUE(canvasGotKey()) << "normal dispatch";
    }

    // A modal run: only Shift-Command-H and the Tab rule can take a key.
    zvtest::runModal(&m_window, [&] {
        m_shell.log.calls.clear();
        pressKeyAt(MacKey::Slash, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
        EXPECT_FALSE(m_shell.log.has(QStringLiteral("togglePreserveTransparency")));
        // Sent in the same modal run as the refused slash, this shows that the run does not block
        // every shortcut.
        pressKeyAt(MacKey::H, Qt::Key_H, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_TRUE(m_shell.log.has(QStringLiteral("setSelectionDrawingDisabled")));
        // Ends the run from inside its callback, after both keys have been checked.
        zvtest::app().stopModal();
    });

    // Text being edited: the focus is in a text view, not on the canvas.
    m_shell.layers.selected = {zvtest::TextLayerStandIn::create()};
    m_shell.log.calls.clear();
    field.show();
    field.setFocus();
    // Focus arrives through the event loop, so the key may be sent only once the field really has
    // it.
    ASSERT_TRUE(zvtest::waitFor([&] { return QApplication::focusWidget() == &field; }));
    pressKeyAt(MacKey::Slash, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"), &field);
    EXPECT_FALSE(m_shell.log.has(QStringLiteral("togglePreserveTransparency"))) << "no canvas has the focus";
}

TEST_F(GlobalEventsTest, ShortcutsGoByKeyPositionWhateverTheLayoutTypes)
{
    // A German layout: the key right of P types "ü", the next one "+", the
    // one right of 0 "ß".
    m_shell.tools.kind = ZVShellTools::ToolKind::Brush;
    // The three presses use one key position. The modifier picks the action: Option the previous
    // layer, none the brush size, Shift the brush hardness.
    pressKeyAt(MacKey::LeftBracket, Qt::Key_Udiaeresis, Qt::AltModifier, QStringLiteral("ü"));
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("selectPreviousVisibleLayer")));
    pressKeyAt(MacKey::LeftBracket, Qt::Key_Udiaeresis, Qt::NoModifier, QStringLiteral("ü"));
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("decreaseCurrentBrushSize")));
    pressKeyAt(MacKey::LeftBracket, Qt::Key_Udiaeresis, Qt::ShiftModifier, QStringLiteral("Ü"));
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("decreaseCurrentBrushHardness")));
    // The record was not cleared in between, so this covers all three presses.
    EXPECT_FALSE(canvasGotKey());

    // "+" typed where "=" lies on a US keyboard is not "]".
    m_shell.log.calls.clear();
    pressKeyAt(MacKey::Equal, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    // A key without Command that is dispatched normally also triggers the tool restore, so this
    // single entry marks a key that no shortcut took.
    EXPECT_EQ(m_shell.log.calls, QStringList{"restoreOldToolFromMove"}) << "only the normal dispatch";
    EXPECT_TRUE(canvasGotKey());
}

TEST_F(GlobalEventsTest, TableShortcutsAndTheirRefusals)
{
    // Option-Delete with two layers selected beeps and fills nothing.
    m_shell.layers.selected = {m_layer, IMBitmapLayer::create()};
    pressKeyAt(MacKey::Delete, Qt::Key_Backspace, Qt::AltModifier);
    // SetUp put the counter at 0, so this is the beep of this one key press.
    EXPECT_EQ(zvtest::TestApplication::beeps, 1);
    EXPECT_TRUE(m_shell.tools.fills.empty());

    // With one bitmap layer: the whole layer, foreground colour, 100 %, Normal.
    m_shell.layers.selected = {m_layer};
    pressKeyAt(MacKey::Delete, Qt::Key_Backspace, Qt::AltModifier);
    // Fatal on purpose: the next line reads the first element and needs it to exist.
    ASSERT_EQ(m_shell.tools.fills.size(), 1u);
    const QVariantMap fill = m_shell.tools.fills[0];
    EXPECT_EQ(fill.value(QStringLiteral("compositeOp")).toInt(), 39);
    EXPECT_EQ(fill.value(QStringLiteral("opacity")).toInt(), 100);
    EXPECT_FALSE(fill.value(QStringLiteral("preserveTransparency")).toBool());
    const auto color = fill.value(QStringLiteral("color")).value<ZVColor::Pointer>();
    // The pointer is null if the map holds no colour or one of another type.
    ASSERT_TRUE(color);
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("tip Fill with Foreground Color")));

    // Command-Delete on live text while a selection exists: nothing, no tip.
    class SelectingTools : public zvtest::RecordingTools {
    public:
        using RecordingTools::RecordingTools;
        bool hasSelection() const override { return true; }
    } selecting(m_shell.log);
    // Replaces the tools the application asks for. The substitute writes to the same log, so the
    // checks on m_shell.log keep working.
    ZVShellService<ZVShellTools>::install(&selecting);
    m_shell.layers.selected = {zvtest::TextLayerStandIn::create()};
    m_shell.log.calls.clear();
    pressKeyAt(MacKey::Delete, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(m_shell.log.has(QStringLiteral("tip Fill with Background Color")));
    EXPECT_TRUE(selecting.fills.empty());
    // Puts the fixture's tools back, because the steps below set the tool kind on them and expect
    // it to count.
    ZVShellService<ZVShellTools>::install(&m_shell.tools);

    // "[" with the move tool changes the gradient type, not a brush.
    m_shell.layers.selected = {m_layer};
    m_shell.tools.kind = ZVShellTools::ToolKind::Move;
    m_shell.log.calls.clear();
    pressKeyAt(MacKey::LeftBracket, Qt::Key_BracketLeft, Qt::NoModifier, QStringLiteral("["));
    // The whole log is compared: there is no brush call, and no tool restore either, since the key
    // was taken.
    EXPECT_EQ(m_shell.log.calls, QStringList{"selectPreviousGradientType"});
    // Shift-"[" with a tool that does not paint is taken and does nothing.
    m_shell.log.calls.clear();
    m_shown.received.clear();
    pressKeyAt(MacKey::LeftBracket, Qt::Key_BraceLeft, Qt::ShiftModifier, QStringLiteral("{"));
    // Not even the tool restore of normal dispatch is logged. That tells a key taken without
    // effect from a refused one.
    EXPECT_TRUE(m_shell.log.calls.isEmpty());
    EXPECT_FALSE(canvasGotKey());

    // Option-"," when every layer is hidden beeps.
    m_layer->setVisible(false);
    // An earlier step has already beeped, so the check is relative to the present count.
    const int beeps = zvtest::TestApplication::beeps;
    pressKeyAt(MacKey::Comma, Qt::Key_Comma, Qt::AltModifier, QStringLiteral(","));
    EXPECT_EQ(zvtest::TestApplication::beeps, beeps + 1);
    m_layer->setVisible(true);
    // The same key with the layer visible again selects layers, so the beep came from the hidden
    // layer alone.
    pressKeyAt(MacKey::Comma, Qt::Key_Comma, Qt::AltModifier, QStringLiteral(","));
    EXPECT_TRUE(m_shell.log.has(QStringLiteral("selectLayers")));

    // Control skips the table.
    m_shell.log.calls.clear();
    pressKeyAt(MacKey::Slash, Qt::Key_Slash, Qt::MetaModifier, QStringLiteral("/"));
    EXPECT_FALSE(m_shell.log.has(QStringLiteral("togglePreserveTransparency")));
}

TEST_F(GlobalEventsTest, TabReleasedTogglesThePalettesOnlyOverTheCanvasWithADocument)
{
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    // Starts from visible palettes, without animation, so that the first toggle must hide them.
    palettes->showPalettesAnimated(false);
    const QWidget* tools = palettes->windowForPalette(ZVPalettesController::ToolsPalette);
    ASSERT_TRUE(tools && tools->isVisible());
    m_window.activateWindow();
    m_canvas.setFocus();

    QLineEdit field(&m_window);
    field.show();
    field.setFocus();
    ASSERT_TRUE(zvtest::waitFor([&] { return QApplication::focusWidget() == &field; }));
    // Only the release is sent, since it is the release that toggles the palettes.
    releaseKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier, &field);
    // Visibility settles when the animation ends. Checked earlier, a wrong toggle could go
    // unnoticed.
    zvtest::waitForAnimations();
    EXPECT_TRUE(tools->isVisible()) << "typing in a text field";

    m_canvas.setFocus();
    ASSERT_TRUE(zvtest::waitFor([&] { return QApplication::focusWidget() == &m_canvas; }));
    releaseKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier);
    zvtest::waitForAnimations();
    EXPECT_FALSE(tools->isVisible());
    releaseKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier);
    zvtest::waitForAnimations();
    EXPECT_TRUE(tools->isVisible());

    // The canvas keeps the focus here, so the missing document is the only reason left for
    // ignoring the Tab.
    m_documents.removeDocument(m_document.get());
    releaseKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier);
    zvtest::waitForAnimations();
    EXPECT_TRUE(tools->isVisible()) << "no document open";
    // With the document back and the canvas focused, only the flag set below can stop the toggle.
    m_documents.addDocument(m_document);

    // The Tab the precise-number panel took is its own.
    zvtest::app().setTabFromPreciseNumber(true);
    releaseKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier);
    zvtest::waitForAnimations();
    EXPECT_TRUE(tools->isVisible());
    // The flag is good for one Tab: the release that it excuses also clears it.
    EXPECT_FALSE(zvtest::app().tabFromPreciseNumber());
}

// A Tab among the controls of a dialog moves the focus through all of them,
// check box and button too, and leaves the palettes alone.
TEST_F(GlobalEventsTest, TabThroughTheControlsOfADialogOrSheetOnlyMovesTheFocus)
{
    ZVPalettesController* palettes = ZVPalettesController::sharedPalettesController();
    palettes->showPalettesAnimated(false);
    const QWidget* tools = palettes->windowForPalette(ZVPalettesController::ToolsPalette);
    ASSERT_TRUE(tools && tools->isVisible());

    // Runs the same sequence twice, first with an ordinary dialog and then with the dialog as a
    // sheet on the document window.
    for (const bool asSheet : {false, true}) {
        QWidget dialog(nullptr, Qt::Dialog);
        auto* width = new QLineEdit(&dialog);
        auto* height = new QLineEdit(&dialog);
        auto* keepRatio = new QCheckBox(QStringLiteral("Keep aspect ratio"), &dialog);
        auto* apply = new QPushButton(QStringLiteral("Apply"), &dialog);
        // A button's default focus policy depends on the platform style. Setting it makes the
        // button a Tab stop everywhere.
        apply->setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(&dialog);
        for (QWidget* control : std::initializer_list<QWidget*>{width, height, keepRatio, apply})
            layout->addWidget(control);
        if (asSheet)
            zvtest::app().beginSheet(&dialog, &m_window, {});
        else
            dialog.show();
        dialog.activateWindow();
        width->setFocus();
        ASSERT_TRUE(zvtest::waitFor([&] { return QApplication::focusWidget() == width; })) << asSheet;

        // The focus starts in width, so five Tabs visit the other three controls, wrap round to
        // width and reach height again.
        const QWidget* expected[] = {height, keepRatio, apply, width, height};
        for (const QWidget* next : expected) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            pressKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier, {}, focus);
            // The press has already moved the focus, so the release goes to the new control, as it
            // would from a real keyboard.
            releaseKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier, QApplication::focusWidget());
            zvtest::waitForAnimations();
            EXPECT_EQ(QApplication::focusWidget(), next) << (asSheet ? "sheet" : "dialog");
            EXPECT_TRUE(tools->isVisible()) << "after the Tab onto " << next->metaObject()->className();
        }
        // The sheet must end before dialog goes out of scope at the end of the round.
        if (asSheet)
            zvtest::app().endSheet(&dialog);
    }

    // On the canvas the Tab still hides and shows the palettes.
    m_window.activateWindow();
    m_canvas.setFocus();
    ASSERT_TRUE(zvtest::waitFor([&] { return QApplication::focusWidget() == &m_canvas; }));
    releaseKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier);
    zvtest::waitForAnimations();
    // Shows that the toggle works in this set-up, so the palettes staying visible above was not
    // the result of a dead Tab key.
    EXPECT_FALSE(tools->isVisible());
    releaseKeyAt(MacKey::Tab, Qt::Key_Tab, Qt::NoModifier);
    zvtest::waitForAnimations();
    EXPECT_TRUE(tools->isVisible());
}

// A Command release that another window takes never reaches the move tool,
// so its inversion of auto-select ends whenever the keys go elsewhere.
TEST_F(GlobalEventsTest, TheMoveToolsCommandInversionEndsWithEveryModalRunSheetAndKeyWindowChange)
{
    // Counts the calls instead of asking whether there was one, so every step can be compared with
    // the count just before it.
    const auto fixes = [this] { return m_shell.log.calls.count(QStringLiteral("fixAutoselectLayer")); };
    m_window.activateWindow();
    // The document window has to be active first, otherwise the later change of the key window
    // might not be one.
    ASSERT_TRUE(zvtest::waitFor([&] { return QApplication::activeWindow() == &m_window; }));

    QWidget sheet(nullptr, Qt::Dialog);
    sheet.resize(200, 100);
    qsizetype before = fixes();
    zvtest::app().beginSheet(&sheet, &m_window, {});
    EXPECT_GT(fixes(), before) << "a sheet begins";
    before = fixes();
    zvtest::app().endSheet(&sheet);
    EXPECT_GT(fixes(), before) << "a sheet ends";

    QWidget modal(nullptr, Qt::Dialog);
    modal.resize(200, 100);
    qsizetype duringRun = 0;
    before = fixes();
    // The timer fires only once the modal run is processing events, so duringRun is taken after
    // the run began and before it ends.
    QTimer::singleShot(0, &modal, [&] {
        duringRun = fixes();
        zvtest::app().stopModal();
    });
    // Blocks until the timer calls stopModal. Calls counted up to duringRun belong to the start,
    // those after it to the end.
    zvtest::app().runModalForWindow(&modal);
    EXPECT_GT(duringRun, before) << "a modal run begins";
    EXPECT_GT(fixes(), duringRun) << "a modal run ends";
    modal.hide();

    QWidget other;
    other.resize(200, 100);
    other.show();
    before = fixes();
    other.activateWindow();
    ASSERT_TRUE(zvtest::waitFor([&] { return QApplication::activeWindow() == &other; }));
    EXPECT_GT(fixes(), before) << "the key window changes";
}

TEST_F(GlobalEventsTest, LeftMouseNotificationsCarryTheEvent)
{
    QStringList posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto down = center.addObserver(ZVApplication::LeftMouseDownNotification, nullptr,
                                         [&](const platform::Notification&) { posted.append("down"); });
    const auto up = center.addObserver(ZVApplication::LeftMouseUpNotification, nullptr,
                                       [&](const platform::Notification&) { posted.append("up"); });
    // The left click posts one down and one up. The right click after it must add nothing to the
    // list.
    QTest::mouseClick(&m_canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseClick(&m_canvas, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(posted, (QStringList{"down", "up"}));
    // Both lambdas write to the local list, so they are removed before it goes away.
    center.removeObserver(down);
    center.removeObserver(up);
}

} // namespace

}  // namespace ZVGlobalEventsTest
