/*
 * Exercises the application's modal runs: the code a run returns, which windows take input
 * meanwhile, and what happens to sheets, palettes, nested runs and quitting. A test hands runModal
 * a window and a callback that executes inside the run; the callback acts, copies state into
 * locals and normally ends the run itself. Most expectations come after runModal returns and read
 * those locals. The application object, the shared palettes controller and the default
 * notification centre are common to the tests, so observers, modes and providers set up by one
 * test have to be undone before the next.
 */
#include "AppTestApplication.h"
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "../controls/RopeControlTestSupport.h"
#include "app/ZVPalettesController.h"
#include "controls/Rope.h"
#include "controls/UmbraSheet.h"
#include "controls/ZVPlatformButton.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QVBoxLayout>

namespace ZVApplicationModalTest {

using P = ZVPalettesController;
using zvtest::app;
using zvtest::runModal;
using zvtest::waitFor;

namespace {

// Gives a test a small window to run modally, with a button that shows whether input gets through,
// and palette state reset beforehand.
class ModalRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        zvtest::resetPaletteState();
        modal.resize(240, 120);
        auto* layout = new QVBoxLayout(&modal);
        modalButton = new QPushButton(QStringLiteral("In the run"), &modal);
        layout->addWidget(modalButton);
    }
    // Picker mode lives on the shared application object, so it is switched off here even if a
    // test returned early from an ASSERT. Releasing the controller keeps palette locks and
    // visibility from leaking into the next test.
    void TearDown() override
    {
        app()._setUseMouseDownAsPicker(false);
        ZVPalettesController::releaseSharedPalettesController();
    }

    // Looks the controller up on each call instead of keeping a reference, because TearDown
    // releases the shared instance.
    static P& palettes() { return *P::sharedPalettesController(); }

    // Owns modalButton through Qt parenting, so the raw pointer below needs no delete and is valid
    // as long as this window.
    QWidget modal;
    QPushButton* modalButton = nullptr;
};

// A window with one button, shown.
struct ButtonWindow {
    explicit ButtonWindow(QPoint at = {600, 500})
    {
        window.setGeometry(QRect(at, QSize(200, 100)));
        button = new QPushButton(QStringLiteral("Other"), &window);
        // The button spans y 10 to 40 and the field starts at y 50, so a 45 pixel high strip can
        // cover the button's area and leave the field out.
        button->setGeometry(10, 10, 120, 30);
        field = new QLineEdit(&window);
        field->setGeometry(10, 50, 120, 30);
        window.show();
    }
    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* field = nullptr;
};

// Filter palettes run modally while their colour picker's crosshair is dragged.
TEST_F(ModalRunTest, TheColourPickersRopeWindowTakesDragsWhileItsPaletteRunsModally)
{
    ropetest::StandInCanvas canvas;
    RopeWindow::setCompositingAvailableForTesting(true);
    // The provider returns the address of a local canvas, so it has to be replaced before this
    // function ends.
    ZVRopeControl::setMainCanvasProvider([&canvas] { return &canvas; });
    auto* picker = new ZVColorPickerRopeController(&modal);
    picker->setGeometry(200, 90, 14, 14);
    picker->awakeFromNib();
    picker->setLayer(ropetest::newLayer());
    int changes = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        ZVRopeControl::VectorChangedNotification, picker, [&](const platform::Notification&) { ++changes; });

    runModal(&modal, [&] {
        picker->_ropeBecameVisible();
        RopeWindowContentView* view = picker->ropeContentView();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker->ropeWindow()));
        // The press must land on the rope's last link to grab it; the drag then goes 8 pixels
        // right and 6 down from there.
        const QPoint end = picker->rope()->lastLinkPos().toQPointF().toPoint();
        QTest::mousePress(view, Qt::LeftButton, {}, end);
        QTest::mouseMove(view, end + QPoint(8, 6));
        QTest::mouseRelease(view, Qt::LeftButton, {}, end + QPoint(8, 6));
        app().stopModal();
    });
    // Press, move and release together post one change notification, which also proves that the
    // drag got through during the run.
    EXPECT_EQ(changes, 1);

    // The observer writes to the local counter and the provider points at the local canvas, so
    // both go before those locals do. The nullopt drops the forced compositing answer.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    picker->setLayer(nullptr);
    ZVRopeControl::setMainCanvasProvider({});
    RopeWindow::setCompositingAvailableForTesting(std::nullopt);
}

TEST_F(ModalRunTest, EveryEndGivesItsCode)
{
    struct Case {
        std::function<void()> end;
        int code;
    };
    // Stop and abort return fixed codes, while stopModalWithCode passes its argument through: 42
    // in, 42 out of runModal.
    const Case cases[] = {
        {[] { app().stopModal(); }, ZVApplication::ModalResponseStop},
        {[] { app().abortModal(); }, ZVApplication::ModalResponseAbort},
        {[] { app().stopModalWithCode(42); }, 42},
    };
    for (const Case& each : cases) {
        // Starts false, so the check after the run also fails if the callback never executed.
        bool inRun = false;
        const int code = runModal(&modal, [&] {
            inRun = app().modalWindow() == &modal && platform::RunLoop::isInModalRun();
            each.end();
        });
        EXPECT_EQ(code, each.code);
        EXPECT_TRUE(inRun);
        EXPECT_EQ(app().modalWindow(), nullptr);
        EXPECT_FALSE(platform::RunLoop::isInModalRun());
    }
}

TEST_F(ModalRunTest, InputReachesOnlyTheModalWindowAndThoseThatWorkWhileModal)
{
    ButtonWindow other;
    ButtonWindow marked({100, 700});
    ZVApplication::setWorksWhenModal(&marked.window, true);
    QColorDialog colors;
    // The non-native option keeps this a Qt widget. It is never marked with setWorksWhenModal, yet
    // it is expected to count as working while modal.
    colors.setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    auto* popup = new QMenu(&modal); // a pop-up of the modal window
    QAction* item = popup->addAction(QStringLiteral("Item"));

    QSignalSpy modalClicks(modalButton, &QPushButton::clicked);
    QSignalSpy otherClicks(other.button, &QPushButton::clicked);
    QSignalSpy markedClicks(marked.button, &QPushButton::clicked);
    QSignalSpy itemTriggers(item, &QAction::triggered);
    runModal(&modal, [&] {
        QTest::mouseClick(other.button, Qt::LeftButton);
        QTest::keyClicks(other.field, QStringLiteral("typed"));
        QTest::mouseClick(modalButton, Qt::LeftButton);
        QTest::mouseClick(marked.button, Qt::LeftButton);
        EXPECT_TRUE(ZVApplication::worksWhenModal(&colors));
        // A dialog that blocks the application by itself keeps working too.
        ButtonWindow dialog({700, 100});
        // Qt applies a change of window modality only when the window is next shown, hence hide,
        // set, show.
        dialog.window.hide();
        dialog.window.setWindowModality(Qt::ApplicationModal);
        dialog.window.show();
        QSignalSpy dialogClicks(dialog.button, &QPushButton::clicked);
        QTest::mouseClick(dialog.button, Qt::LeftButton);
        EXPECT_EQ(dialogClicks.count(), 1);
        dialog.window.hide();

        popup->popup(QPoint(300, 300));
        // Clicks the middle of the item's rectangle in the menu's own coordinates, since actions
        // are not widgets that could be clicked directly.
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());

        // A close from the window system reaches only the modal window.
        other.window.show();
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::sendEvent(&other.window, &close);
        EXPECT_TRUE(other.window.isVisible());
        app().stopModal();
    });
    EXPECT_EQ(modalClicks.count(), 1);
    EXPECT_EQ(otherClicks.count(), 0);
    EXPECT_EQ(other.field->text(), QString());
    EXPECT_EQ(markedClicks.count(), 1);
    EXPECT_EQ(itemTriggers.count(), 1);

    // After the run, everything works again.
    QTest::mouseClick(other.button, Qt::LeftButton);
    // The spy has counted since before the run, so a total of 1 also shows that the blocked click
    // was dropped and not delivered late.
    EXPECT_EQ(otherClicks.count(), 1);
}

TEST_F(ModalRunTest, AColourPickClickOnTheCanvasReachesItsListener)
{
    ZVDocumentWindow document;
    document.setGeometry(100, 100, 400, 300);
    // A push button stands in for the canvas, so a click that reached it would show up in
    // canvasClicks.
    auto* canvas = new QPushButton(&document);
    canvas->setGeometry(0, 0, 400, 300);
    document.show();
    QSignalSpy canvasClicks(canvas, &QPushButton::clicked);

    QList<QPointF> picks;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        ZVApplication::SmartPickerMouseDownNotification, &app(), [&](const platform::Notification& notification) {
            // The mouse event travels in userInfo as a shared pointer inside a variant. A missing
            // entry or another type yields a null pointer, which the next check skips.
            const auto event = notification.userInfo.value(ZVApplication::SmartPickerEventKey)
                                   .value<std::shared_ptr<const QSinglePointEvent>>();
            if (event)
                picks.append(event->globalPosition());
        });

    runModal(&modal, [&] {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(50, 60)); // picker mode off: nothing
        app()._setUseMouseDownAsPicker(true);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(50, 60));
        // The right button must not pick: of the three clicks, just the left one made with picker
        // mode on is recorded.
        QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(50, 60));
        app().stopModal();
    });
    // Removed before the ASSERT below, which can return early and would leave the observer with a
    // dangling reference to picks.
    platform::NotificationCenter::defaultCenter().removeObserver(token);

    // An ASSERT, because front() on an empty list is invalid.
    ASSERT_EQ(picks.size(), 1);
    // The pick is reported in screen coordinates. With the window at (100, 100) and the canvas at
    // its origin, (50, 60) becomes (150, 160).
    EXPECT_EQ(picks.front(), QPointF(canvas->mapToGlobal(QPoint(50, 60))));
    EXPECT_EQ(canvasClicks.count(), 0); // the pick is not a click on the canvas
}

// A canvas picker is a marked part of the document window: it and what lies
// inside it take input while modal, its unmarked neighbours do not, and the
// moves over it reach the mouse-moved listeners.
TEST_F(ModalRunTest, AMarkedPartOfAnotherWindowAndWhatLiesInsideItWorkWhileModal)
{
    struct MoveCounter : ZVApplication::MouseListener {
        int moves = 0;
        void zvMouseMoved(QMouseEvent*) override { ++moves; }
    } listener;
    ButtonWindow document;
    auto* picker = new QWidget(&document.window);
    // Covers the top 45 pixels, so the field at y 50 stays outside the marked part and serves as
    // the unmarked neighbour.
    picker->setGeometry(0, 0, 140, 45);
    document.button->setParent(picker);
    // Setting a new parent hides a widget, so the button has to be shown again before it can be
    // clicked.
    document.button->show();
    picker->show();
    // The mark is set on the picker alone; the button inside has none of its own and must get its
    // input through its ancestor.
    ZVApplication::setWorksWhenModal(picker, true);
    QSignalSpy markedClicks(document.button, &QPushButton::clicked);
    app().addMouseMovedListener(&listener);
    runModal(&modal, [&] {
        QTest::mouseClick(document.button, Qt::LeftButton);
        QTest::keyClicks(document.field, QStringLiteral("typed"));
        // Built by hand with no button held, so it is a plain hover move, and sent straight to the
        // picker.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), picker->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, {});
        QApplication::sendEvent(picker, &move);
        app().stopModal();
    });
    // The application was given the address of a local object, so it is withdrawn before that
    // object is destroyed.
    app().removeMouseMovedListener(&listener);
    EXPECT_EQ(markedClicks.count(), 1);
    EXPECT_EQ(document.field->text(), QString());
    // A lower bound, since the simulated click may produce moves of its own.
    EXPECT_GE(listener.moves, 1);
}

TEST_F(ModalRunTest, ARunFirstCancelsAnOpenSheet)
{
    ButtonWindow document;
    UmbraSheet sheet(platform::Rect(0, 0, 200, 80));
    ZVPlatformButton cancel(&sheet);
    // Cancelling goes through the sheet's cancel button: its action ends the sheet, which passes
    // the Cancel code to the completion given to beginSheet.
    cancel.setAction([&](QWidget*) { app().endSheet(&sheet, ZVApplication::ModalResponseCancel); });
    sheet.setCancelButtonOutlet(&cancel);
    std::vector<int> endings;
    app().beginSheet(&sheet, &document.window, [&](QWidget*, int code) { endings.push_back(code); });
    ASSERT_EQ(app().app_sheetWindow(), &sheet);

    std::vector<int> endingsSeenInRun;
    runModal(&modal, [&] {
        // Copied inside the run to prove the order: the sheet's completion had already been called
        // when the callback started. Checking endings afterwards could not tell that.
        endingsSeenInRun = endings;
        app().stopModal();
    });
    EXPECT_EQ(endingsSeenInRun, std::vector<int>{ZVApplication::ModalResponseCancel});
    EXPECT_EQ(app().app_sheetWindow(), nullptr);
}

TEST_F(ModalRunTest, PalettesHideForTheRunWhenTheSettingSaysSo)
{
    palettes().showPalettesAnimated(false);
    QWidget* tools = palettes().windowForPalette(P::ToolsPalette);

    double alphaInRun = 0;
    QStringList tokensInRun;
    runModal(&modal, [&] {
        tokensInRun = palettes().lockKeys();
        // The palettes fade, so the value is awaited. The hidden state is an alpha of 0.001, not
        // zero.
        waitFor([&] { return P::alphaValue(tools) == 0.001; });
        alphaInRun = P::alphaValue(tools);
        palettes().showPalettes(); // locked: nothing
        EXPECT_DOUBLE_EQ(P::alphaValue(tools), 0.001);
        app().stopModal();
    });
    EXPECT_EQ(tokensInRun, QStringList{P::ModalModeLockKey});
    EXPECT_DOUBLE_EQ(alphaInRun, 0.001);
    EXPECT_FALSE(palettes().isLocked());
    // The lock is gone as soon as the run returns, but the alpha climbs back over time and has to
    // be waited for.
    EXPECT_TRUE(waitFor([&] { return P::alphaValue(tools) == 1.0; }));

    // Turned off: the palettes stay; the run still takes no token.
    platform::UserDefaults::standardUserDefaults().setInteger(0, QStringLiteral("preferences_general_paletteHide"));
    runModal(&modal, [&] {
        tokensInRun = palettes().lockKeys();
        // Waits 50 ms longer than a fade takes. Reading at once would give 1.0 even if a fade had
        // just begun.
        QTest::qWait(ZVPalettesController::FadeDuration + 50);
        alphaInRun = P::alphaValue(tools);
        app().abortModal();
    });
    EXPECT_TRUE(tokensInRun.isEmpty());
    EXPECT_DOUBLE_EQ(alphaInRun, 1.0);
}

TEST_F(ModalRunTest, ASheetsOwnRunIsNeitherCentredNorHidesThePalettes)
{
    palettes().showPalettesAnimated(false);
    ButtonWindow document({300, 300});
    UmbraSheet sheet(platform::Rect(0, 0, 200, 80));
    app().beginSheet(&sheet, &document.window);
    // Taken after beginSheet has placed the sheet and before the run, so any re-centring by the
    // run would show as a difference.
    const QPoint placed = sheet.pos();

    QPoint inRun;
    // Starts true, so the expectation of false fails if the callback never executes.
    bool lockedInRun = true;
    runModal(&sheet, [&] {
        inRun = sheet.pos();
        lockedInRun = palettes().isLocked();
        app().stopModal();
    });
    EXPECT_EQ(inRun, placed);
    EXPECT_FALSE(lockedInRun);
    app().endSheet(&sheet, ZVApplication::ModalResponseOK);
}

TEST_F(ModalRunTest, StopWithCodeGivesThePalettesBackBeforeTheRunEnds)
{
    palettes().showPalettesAnimated(false);
    QList<QWidget*> modalWindowWhenShown;
    // The null sender accepts the notification from any object. Each time a palette is about to
    // appear, the modal window of that moment is recorded.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        P::PaletteWillAppearNotification, nullptr,
        [&](const platform::Notification&) { modalWindowWhenShown.append(app().modalWindow()); });

    runModal(&modal, [] { app().stopModalWithCode(7); });
    ASSERT_FALSE(modalWindowWhenShown.isEmpty());
    // stopModalWithCode unlocks the palettes while the run is still current, so the first one to
    // appear sees the modal window. With plain stopModal, below, they return once there is no
    // modal window left.
    EXPECT_EQ(modalWindowWhenShown.front(), &modal);

    // Cleared so that front() refers to the second run.
    modalWindowWhenShown.clear();
    runModal(&modal, [] { app().stopModal(); });
    ASSERT_FALSE(modalWindowWhenShown.isEmpty());
    EXPECT_EQ(modalWindowWhenShown.front(), nullptr);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ModalRunTest, TheFirstEndOfNestedRunsRemovesTheToken)
{
    QWidget inner;
    inner.resize(100, 60);
    int innerCode = 0;
    bool lockedAfterInner = true;
    int sessionsAfterInner = 0;
    int sessionsInInner = 0;
    const int outerCode = runModal(&modal, [&] {
        innerCode = runModal(&inner, [&] {
            sessionsInInner = app().modalSessionCount();
            // Each nested run adds its own lock token, hence two here. Ending the inner run
            // removes both: the palettes are unlocked although one session, the outer one, still
            // runs.
            EXPECT_EQ(palettes().lockKeys().size(), 2);
            app().stopModalWithCode(3);
        });
        lockedAfterInner = palettes().isLocked();
        sessionsAfterInner = app().modalSessionCount();
        // The outer window becomes the modal window again once the inner run is over.
        EXPECT_EQ(app().modalWindow(), &modal);
        app().stopModalWithCode(4);
    });
    EXPECT_EQ(sessionsInInner, 2);
    EXPECT_EQ(innerCode, 3);
    EXPECT_FALSE(lockedAfterInner);
    EXPECT_EQ(sessionsAfterInner, 1);
    EXPECT_EQ(outerCode, 4);
}

TEST_F(ModalRunTest, AWindowDeletedDuringItsRunEndsIt)
{
    // Allocated on the heap because the callback deletes it. No stop or abort is called, so the
    // deletion alone has to end the run, with the Abort code, and clear the session and the
    // palette lock.
    auto* window = new QWidget;
    window->resize(100, 60);
    const int code = runModal(window, [&] { delete window; });
    EXPECT_EQ(code, ZVApplication::ModalResponseAbort);
    EXPECT_EQ(app().modalSessionCount(), 0);
    EXPECT_FALSE(palettes().isLocked());
}

TEST_F(ModalRunTest, QuittingWaitsForARunExceptTheWelcomeWindows)
{
    // The counter is static and keeps its value between tests, so the checks compare against this
    // starting point.
    const int before = zvtest::TestApplication::standardTerminations;
    int code = runModal(&modal, [&] {
        app().terminate();
        // The request to quit leaves the run going, so the callback still has to stop it, and the
        // result is Stop, not Abort.
        EXPECT_EQ(app().modalWindow(), &modal);
        app().stopModal();
    });
    EXPECT_EQ(code, ZVApplication::ModalResponseStop);
    EXPECT_EQ(zvtest::TestApplication::standardTerminations, before);

    // Declared before the window it is delegate for, so it is destroyed after that window.
    ZVWelcomeController welcome;
    QWidget welcomeWindow;
    welcomeWindow.resize(300, 200);
    ZVApplication::setDelegateForWindow(&welcomeWindow, &welcome);
    // The callback does nothing but ask to quit. For a window with this delegate, that ends the
    // run with Abort, hides the window and lets one standard termination go ahead.
    code = runModal(&welcomeWindow, [] { app().terminate(); });
    EXPECT_EQ(code, ZVApplication::ModalResponseAbort);
    EXPECT_FALSE(welcomeWindow.isVisible());
    EXPECT_EQ(zvtest::TestApplication::standardTerminations, before + 1);
}

} // namespace

}  // namespace ZVApplicationModalTest
