/*
 * Runs the shared alert window modally and switches the application in and out of full screen, all
 * inside the test process. Showing the alert blocks until its run ends, so each alert test first
 * queues its input with a zero timer and checks the outcome after the call returns. The
 * full-screen tests collect notifications through an observer object and compare their order. Both
 * groups act on one application object, so the alert tests check that no modal session is left,
 * and the full-screen tests finish out of full screen.
 */
#include "AppTestApplication.h"
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "app/ZVApplicationAlertWindow.h"
#include "app/ZVMainMenu.h"
#include "controls/UmbraButton.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "support/X11Windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace ZVApplicationAlertAndFullScreenTest {

using zvtest::app;

namespace {

// The alert is one shared window and keeps its last texts after it closes, so a test sets or reads
// them within its own run. Only the palettes are reset around each test.
class AlertTest : public testing::Test {
protected:
    void SetUp() override { zvtest::resetPaletteState(); }
    void TearDown() override { ZVPalettesController::releaseSharedPalettesController(); }
    static ZVApplicationAlertWindow& alert() { return ZVApplicationAlertWindow::sharedAlertWindow(); }
};

TEST_F(AlertTest, TheButtonAbortsTheRun)
{
    QString title;
    QString message;
    // The timer fires in the event loop of the modal run, when the alert is up. Without the queued
    // click the call below would not return.
    QTimer::singleShot(0, [&] {
        title = alert().title();
        message = alert().message();
        QTest::mouseClick(alert().button(), Qt::LeftButton);
    });
    // The message comes first and the title second. An empty title falls back to "Alert", while an
    // empty message stays empty.
    EXPECT_EQ(alert().showAlertModalWithMessage(QString(), QString()), ZVApplication::ModalResponseAbort);
    EXPECT_EQ(title, QStringLiteral("Alert"));
    EXPECT_EQ(message, QString(QLatin1String("")));
    EXPECT_FALSE(alert().isVisible());
    EXPECT_EQ(app().modalSessionCount(), 0);
}

TEST_F(AlertTest, ShowingItWhileItIsUpReplacesTheTextsWithoutASecondRun)
{
    int sessionsWhileReplaced = 0;
    QString replacedMessage;
    int secondCode = 0;
    // The second call is made from inside the first run. The inner timer is queued before it and
    // reads the texts once they are replaced; its one click is enough for both calls to give
    // Abort.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            sessionsWhileReplaced = app().modalSessionCount();
            replacedMessage = alert().message();
            QTest::mouseClick(alert().button(), Qt::LeftButton);
        });
        secondCode = alert().showAlertModalWithMessage(QStringLiteral("Second"), QStringLiteral("Two"));
    });
    const int firstCode = alert().showAlertModalWithMessage(QStringLiteral("First"), QStringLiteral("One"));
    EXPECT_EQ(sessionsWhileReplaced, 1);
    EXPECT_EQ(replacedMessage, QStringLiteral("Second"));
    EXPECT_EQ(alert().title(), QStringLiteral("Two"));
    EXPECT_EQ(firstCode, ZVApplication::ModalResponseAbort);
    EXPECT_EQ(secondCode, ZVApplication::ModalResponseAbort);
    EXPECT_EQ(app().modalSessionCount(), 0);
    EXPECT_FALSE(alert().isVisible());
}

TEST_F(AlertTest, TheWindowManagersCloseEndsTheRunAsCancelAndTheEditorTakesInputAgain)
{
    QWidget document;
    document.setGeometry(600, 500, 200, 100);
    auto* button = new QPushButton(QStringLiteral("In a document"), &document);
    button->setGeometry(10, 10, 120, 30);
    document.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&document));
    QSignalSpy clicks(button, &QPushButton::clicked);
    QAction quit;
    // Menu validation goes by the tag, so a bare action with this tag can stand for Quit.
    ZVMainMenu::setTagOfItem(&quit, 1009);

    // Both flags start at the value that fails the checks below, so a timer that never ran cannot
    // pass unnoticed.
    bool closeWasOffered = false;
    bool quitDuringTheRun = true;
    QTimer::singleShot(0, [&] {
        quitDuringTheRun = app().validateMenuItem(&quit);
        closeWasOffered = zvtest::sendWindowManagerClose(&alert());
    });
    EXPECT_EQ(alert().showAlertModalWithMessage(QStringLiteral("Couldn't open the file."), QStringLiteral("broken.png")),
              ZVApplication::ModalResponseCancel);
    EXPECT_TRUE(closeWasOffered);
    EXPECT_FALSE(quitDuringTheRun);
    EXPECT_FALSE(alert().isVisible());
    EXPECT_EQ(app().modalSessionCount(), 0);
    EXPECT_TRUE(app().validateMenuItem(&quit));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
}

// Full screen.

class FullScreenNotifications {
public:
    FullScreenNotifications()
    {
        for (const QString& name : {ZVApplication::FullScreenModeWillChangeNotification,
                                    ZVApplication::FullScreenModeChangedNotification,
                                    ZVApplication::FullScreenModeChangedForViewOnlyNotification}) {
            m_tokens.append(platform::NotificationCenter::defaultCenter().addObserver(
                name, &app(), [this](const platform::Notification& notification) { names.append(notification.name); }));
        }
    }
    ~FullScreenNotifications()
    {
        // The observers hold `this`; one left behind would append to a destroyed list at the next
        // switch.
        for (quint64 token : m_tokens)
            platform::NotificationCenter::defaultCenter().removeObserver(token);
    }
    QStringList names;

private:
    QList<quint64> m_tokens;
};

TEST(ZVApplicationFullScreen, WithNoDocumentItBeeps)
{
    FullScreenNotifications notifications;
    // The counter is static and shared by the whole process, so only its growth is compared.
    const int beeps = zvtest::TestApplication::beeps;
    app().switchFullScreenMode();
    EXPECT_EQ(zvtest::TestApplication::beeps, beeps + 1);
    EXPECT_FALSE(app().isFullScreen());
    EXPECT_FALSE(app().presentationModeIsFullScreen());
    // The first notification is posted before the lack of a document is noticed; neither of the
    // two that report a finished change follows.
    EXPECT_EQ(notifications.names, QStringList{ZVApplication::FullScreenModeWillChangeNotification});
}

TEST(ZVApplicationFullScreen, OnAndOffAndOffWithTheLastDocument)
{
    ZVDocumentWindow document;
    document.resize(300, 200);
    document.show();
    document.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&document));

    FullScreenNotifications notifications;
    app().switchFullScreenMode();
    EXPECT_TRUE(app().isFullScreen());
    EXPECT_TRUE(app().presentationModeIsFullScreen());
    EXPECT_TRUE(document.updatesEnabled()); // updates resume once the switch is done
    const QStringList sequence{ZVApplication::FullScreenModeWillChangeNotification,
                               ZVApplication::FullScreenModeChangedNotification,
                               ZVApplication::FullScreenModeChangedForViewOnlyNotification};
    EXPECT_EQ(notifications.names, sequence);

    app().switchFullScreenMode();
    EXPECT_FALSE(app().isFullScreen());
    EXPECT_EQ(notifications.names, sequence + sequence);

    app()._performFSCheck(); // off already: nothing
    // Two switches with three notifications each make six, so a seventh would show that the check
    // had acted.
    EXPECT_EQ(notifications.names.size(), 6);

    app().switchFullScreenMode();
    document.close();
    // Leaving full screen after the last document closes is put off to the run loop, so the
    // pending actions are run by hand.
    platform::RunLoop::runPendingActionsForTesting();
    EXPECT_FALSE(app().isFullScreen());
}

} // namespace

}  // namespace ZVApplicationAlertAndFullScreenTest
