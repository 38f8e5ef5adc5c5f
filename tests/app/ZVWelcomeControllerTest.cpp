/*
 * Drives the shared welcome controller through its real window and checks what the window, its
 * scene, the defaults and the document controller show afterwards. showAndRun queues a test's
 * steps on a zero timer and then blocks in showWelcomeScreen, so the steps run inside the modal
 * run they examine. Mouse helpers take scene points and send the events synchronously, which lets
 * a test check the effect on its next line. The controller and its window are shared by the tests,
 * while the document controller belongs to the fixture and is made anew for each.
 */
#include "app/ZVWelcomeController.h"

#include "AppTestSupport.h"
#include "app/ZVApplication.h"
#include "app/ZVDocumentController.h"
#include "app/ZVWelcomeLayer.h"
#include "app/ZVWelcomeScreen.h"
#include "app/ZVWelcomeView.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ZVWelcomeControllerTest {

namespace {

// Notes each open panel instead of showing it, and whether the welcome
// window still ran then.
class OpenPanelDocumentController : public ZVDocumentController {
public:
    int openPanels = 0;
    bool welcomeRanAtPanel = false;

protected:
    // Rejected is the answer of a cancelled dialog, so no file is chosen and no test waits on a
    // panel.
    int runModalOpenPanel(QFileDialog&, const QStringList&) override
    {
        ++openPanels;
        // Sampled during the call: afterwards the run could have ended for another reason, and the
        // order of closing and opening would be lost.
        welcomeRanAtPanel = ZVWelcomeController::runningModally() != nullptr;
        return QDialog::Rejected;
    }
};

class ZVWelcomeControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        zvtest::resetPaletteState();
        // The controller must reach this fixture's object, or the panels would be neither counted
        // nor answered. A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(ZVDocumentController::sharedDocumentController(), &m_documents);
        m_documents.clearRecentDocuments();
        // Defaults outlast a test, and the check box test writes this key. Storing false makes the
        // box start out checked.
        platform::UserDefaults::standardUserDefaults().setBool(false, ZVWelcomeController::DontShowWelcomeScreenKey);
    }

    static ZVWelcomeController& welcome() { return *ZVWelcomeController::sharedInstance(); }
    static ZVWelcomeView& view() { return *welcome().welcomeView(); }
    static ZVWelcomeScreen& scene() { return *view().welcomeScreen(); }

    // Shows the window and runs `during` inside its modal run; a run still
    // going afterwards (or after a long wait) is closed.
    void showAndRun(const std::function<void()>& during)
    {
        // Context of both timers: its end cancels whichever is still pending, so the 20-second
        // timer of a finished run cannot fire in a later test.
        QObject scope;
        // Queued before showWelcomeScreen blocks, and delivered by the event loop of the modal
        // run. A fatal assertion inside `during` leaves only that function, so the closing below
        // still happens.
        QTimer::singleShot(0, &scope, [&] {
            during();
            // `during` may have ended the run itself, with the close button or by choosing an
            // area, so the closing depends on a run still going.
            if (ZVWelcomeController::runningModally())
                welcome().closeModal();
        });
        QTimer::singleShot(20000, &scope, [] {
            ADD_FAILURE() << "the welcome window still ran";
            welcome().closeModal();
        });
        welcome().showWelcomeScreen();
    }

    // A mouse event on the view at a point of the scene (y upwards).
    static bool mouse(QEvent::Type type, QPointF sceneLocation, Qt::MouseButtons buttons)
    {
        // Scene y grows upwards and widget y downwards: in the 300 high view, scene y 163 becomes
        // widget y 137.
        const QPointF local(sceneLocation.x(), view().height() - sceneLocation.y());
        QMouseEvent event(type, local, view().mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        // True only if the event was handled and accepted. Qt hands a mouse press that a widget
        // ignores on to its parent, which is how the window comes to see clicks outside the areas.
        return QApplication::sendEvent(&view(), &event) && event.isAccepted();
    }
    static void press(QPointF at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    static void drag(QPointF to) { mouse(QEvent::MouseMove, to, Qt::LeftButton); }
    static void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    // Looks through the direct sublayers of the current scene, so a scene must be showing. The -1
    // for a missing name lies outside the opacity range and makes the caller's comparison fail
    // too.
    static double layerOpacity(const QString& name)
    {
        for (const auto& layer : scene().welcomeLayer()->sublayers()) {
            if (layer->name == name)
                return layer->opacity();
        }
        ADD_FAILURE() << "no layer " << name.toStdString();
        return -1;
    }

    // Scene points, y upwards. The first three lie inside the areas they are named for; kOutside,
    // {100, 250}, is widget point (100, 50) and hits none.
    static constexpr QPointF kNewImage{300, 163};
    static constexpr QPointF kOpenImage{300, 108};
    static constexpr QPointF kOpenRecent{300, 55};
    static constexpr QPointF kOutside{100, 250};

    OpenPanelDocumentController m_documents;
};

TEST_F(ZVWelcomeControllerTest, OneControllerOneWindowAndEveryShowingReplaysTheScene)
{
    ZVWelcomeController* first = ZVWelcomeController::init();
    EXPECT_EQ(ZVWelcomeController::init(), first);
    EXPECT_EQ(ZVWelcomeController::sharedInstance(), first);
    EXPECT_EQ(ZVWelcomeController::windowsLoaded(), 1) << "the window is built once";
    QWidget* window = first->welcomeWindow();
    ZVWelcomeView* shownView = first->welcomeView();
    EXPECT_EQ(window->size(), QSize(640, 300));
    EXPECT_EQ(ZVApplication::delegateForWindow(window), first);

    // Addresses from the first run, compared in the second. The icon's layer outlives the closing,
    // while the scene's does not, so firstScene is not followed after its run.
    const ZVWelcomeLayer* icon = nullptr;
    const ZVWelcomeLayer* firstScene = nullptr;
    showAndRun([&] {
        EXPECT_EQ(zvtest::app().modalWindow(), window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome"));
        EXPECT_TRUE(first->closeButton()->isVisible());
        EXPECT_TRUE(first->showOnStartupButton()->isVisible());
        icon = scene().mainLayer()->sublayers().front().get();
        firstScene = scene().welcomeLayer();
        ASSERT_TRUE(firstScene);
    });
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(scene().welcomeLayer(), nullptr) << "closing removes the scene";

    showAndRun([&] {
        EXPECT_EQ(first->welcomeWindow(), window);
        EXPECT_EQ(first->welcomeView(), shownView);
        EXPECT_EQ(scene().mainLayer()->sublayers().front().get(), icon) << "the icon stays";
        ASSERT_TRUE(scene().welcomeLayer());
        // Pending animations show that the second scene starts from the beginning instead of
        // appearing in its final state.
        EXPECT_FALSE(scene().welcomeLayer()->allAnimations().empty()) << "the scene plays again";
        QTest::mouseClick(first->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(ZVWelcomeController::runningModally()) << "the close button ends the run";
    });
}

TEST_F(ZVWelcomeControllerTest, ThePressedAreaFollowsTheDragAndTheReleasePointDecides)
{
    showAndRun([&] {
        press(kNewImage);
        // Compared with the named constant here and with the literal 0.6 below, which pins the
        // constant's value as well.
        EXPECT_DOUBLE_EQ(layerOpacity(QStringLiteral("newImage")), ZVWelcomeScreen::PressedOpacity);
        drag(kOutside);
        EXPECT_DOUBLE_EQ(layerOpacity(QStringLiteral("newImage")), 1.0) << "out of the area";
        drag(kNewImage);
        EXPECT_DOUBLE_EQ(layerOpacity(QStringLiteral("newImage")), 0.6) << "back in";
        drag(kOpenImage);
        EXPECT_DOUBLE_EQ(layerOpacity(QStringLiteral("newImage")), 1.0);
        // The press began on New Image, yet the release over Open Existing Image opens a panel:
        // the action belongs to the point of release.
        release(kOpenImage);
        EXPECT_EQ(m_documents.openPanels, 1) << "released over Open Existing Image";
        EXPECT_FALSE(m_documents.welcomeRanAtPanel) << "the welcome run ends before the panel";
    });
}

TEST_F(ZVWelcomeControllerTest, ClicksOutsideTheAreasGoToTheWindowAndAReleaseOutsideDoesNothing)
{
    struct PressCounter : QObject {
        int presses = 0;
        // Returning false lets the event continue, so the filter counts presses without changing
        // who receives them. The comparison adds 1 for a press and 0 for any other event.
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } windowPresses;
    showAndRun([&] {
        welcome().welcomeWindow()->installEventFilter(&windowPresses);
        // hitTest takes widget points, y downwards: (100, 50) is kOutside and (300, 137) is
        // kNewImage.
        EXPECT_FALSE(view().hitTest(QPoint(100, 50)));
        EXPECT_EQ(view().hitTest(QPoint(300, 300 - 163)), &view());
        EXPECT_FALSE(mouse(QEvent::MouseButtonPress, kOutside, Qt::LeftButton)) << "the view does not take it";
        EXPECT_EQ(windowPresses.presses, 1) << "the window gets it";
        EXPECT_EQ(scene().pressedLayer(), nullptr);

        press(kNewImage);
        release(kOutside);
        EXPECT_EQ(m_documents.openPanels, 0);
        EXPECT_TRUE(ZVWelcomeController::runningModally()) << "nothing happened";
        // The window is kept for later tests, whereas the counter is a local of this one.
        welcome().welcomeWindow()->removeEventFilter(&windowPresses);
    });
}

TEST_F(ZVWelcomeControllerTest, TheEndOfAnyMenuRestoresThePressedButton)
{
    showAndRun([&] {
        press(kOpenImage);
        EXPECT_DOUBLE_EQ(layerOpacity(QStringLiteral("openImage")), 0.6);
        // A menu unrelated to the welcome window, to show that the button is restored by the end
        // of a menu that it did not open.
        QMenu other;
        other.addAction(QStringLiteral("Item"));
        other.popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        other.close();
        EXPECT_DOUBLE_EQ(layerOpacity(QStringLiteral("openImage")), 1.0);
        // Ends the press outside the areas, so that no action follows.
        release(kOutside);
    });
}

TEST_F(ZVWelcomeControllerTest, OpenRecentPopsUpTheRecentDocumentsMenuBelowTheButton)
{
    QPoint menuCorner;
    // Starts at 0, so the final comparison with 0.6 fails if the callback never reached the open
    // menu.
    double dimmedWhileOpen = 0;
    showAndRun([&] {
        // Must be queued before the press, which blocks while the menu is open; the menu's own
        // event loop then delivers it.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_EQ(menu, m_documents.recentDocumentsMenu());
            menuCorner = menu->pos();
            dimmedWhileOpen = layerOpacity(QStringLiteral("startUsing"));
            menu->close();
        });
        press(kOpenRecent); // returns when the menu closes
        EXPECT_DOUBLE_EQ(layerOpacity(QStringLiteral("startUsing")), 1.0) << "restored by the menu's end";
    });
    // Widget point (270, 272) is scene point (270, 28), 27 units below the point that was pressed.
    EXPECT_EQ(menuCorner, view().mapToGlobal(QPoint(270, 300 - 28)));
    EXPECT_DOUBLE_EQ(dimmedWhileOpen, 0.6);
}

TEST_F(ZVWelcomeControllerTest, TheCheckBoxWritesTheOppositeUnderDontShowWelcomeScreen)
{
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    showAndRun([&] {
        QCheckBox* box = welcome().showOnStartupButton();
        EXPECT_TRUE(box->isChecked());
        // Clicks near the left edge, where the indicator is. QCheckBox reacts only on its
        // indicator and label, so the centre of a wide box could miss.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
        EXPECT_FALSE(box->isChecked());
        // The stored value is the inverse of the box: unchecked stores true, and the click in the
        // second run stores false again.
        EXPECT_EQ(defaults.objectForKey(ZVWelcomeController::DontShowWelcomeScreenKey), QVariant(true));
    });
    // The menu command still shows it, the box with the stored value.
    showAndRun([&] {
        EXPECT_FALSE(welcome().showOnStartupButton()->isChecked());
        QTest::mouseClick(welcome().showOnStartupButton(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, welcome().showOnStartupButton()->height() / 2));
        EXPECT_EQ(defaults.objectForKey(ZVWelcomeController::DontShowWelcomeScreenKey), QVariant(false));
    });
}

TEST_F(ZVWelcomeControllerTest, NewAndOpenEndTheRunBeforeTheirWindows)
{
    QWidget* modalAtNewImage = nullptr;
    showAndRun([&] {
        // Queued before the release blocks in the New Image window. It notes which window is modal
        // at that moment, then aborts that run so that the release can return.
        QTimer::singleShot(0, [&] {
            modalAtNewImage = zvtest::app().modalWindow();
            if (modalAtNewImage)
                zvtest::app().abortModal();
        });
        press(kNewImage);
        release(kNewImage); // the New Image window runs here
        EXPECT_FALSE(ZVWelcomeController::runningModally());
    });
    ASSERT_TRUE(modalAtNewImage);
    EXPECT_NE(modalAtNewImage, welcome().welcomeWindow()) << "the New Image window, the welcome run over";

    showAndRun([&] {
        // Called directly instead of through a click: the welcome run ends before the panel on
        // this path too.
        m_documents.openDocument();
        EXPECT_EQ(m_documents.openPanels, 1);
        EXPECT_FALSE(m_documents.welcomeRanAtPanel);
    });
}

// Closing posts the did-close notification only while an update panel waits.
TEST_F(ZVWelcomeControllerTest, ClosingTellsAWaitingUpdatePanel)
{
    int posted = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto token = center.addObserver(ZVWelcomeController::DidCloseNotification, &welcome(),
                                          [&](const platform::Notification&) { ++posted; });
    // The silent case can be checked only while the flag is unset. In a process where it was set
    // earlier, this part is skipped.
    if (!zvtest::app().UPDATE_isUpdatePanelPending()) {
        showAndRun([] {});
        EXPECT_EQ(posted, 0);
    }
    // The flag, once set, stays for the process; only this window reads it.
    zvtest::app().UPDATE_setIsUpdatePanelPending(true);
    showAndRun([] { QTest::mouseClick(welcome().closeButton(), Qt::LeftButton); });
    EXPECT_EQ(posted, 1);
    // The observer holds a reference to the local `posted`, so it has to go before this function
    // returns.
    center.removeObserver(token);
}

} // namespace

}  // namespace ZVWelcomeControllerTest
