/*
 * Builds one dark window with the animated scene and two buttons, and runs it modally. init
 * creates the shared controller and loads its window, and the show methods start the scene before
 * runModalWithName blocks in the application's modal loop. The close button ends up in closeModal,
 * which aborts that loop; control then returns into runModalWithName, where the scene is stopped,
 * the window hidden and the closing announced. The start-up choice lives in the user defaults as a
 * negative flag, so the check box shows its opposite.
 */
#include "app/ZVWelcomeController.h"

#include "app/ZVApplication.h"
#include "app/ZVDocumentController.h"
#include "app/ZVWelcomeView.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>

namespace {

// Answers a reference, so that init can fill the slot and the destructor can empty it.
ZVWelcomeController*& sharedController()
{
    static ZVWelcomeController* controller = nullptr;
    return controller;
}

int& loadCount()
{
    static int count = 0;
    return count;
}

// The dark, slightly translucent body of a heads-up window.
class WelcomeWindow : public QWidget {
public:
    WelcomeWindow() : QWidget(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("ZVWelcomeWindow"));
        setFixedSize(ZVWelcomeController::WindowWidth, ZVWelcomeController::WindowHeight);
        // Starts from the widget's own palette, so roles not set here keep their colours; the
        // check box and the close button inherit the result as children.
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(28, 28, 32));
        colours.setColor(QPalette::WindowText, Qt::white);
        colours.setColor(QPalette::ButtonText, Qt::white);
        colours.setColor(QPalette::Button, QColor(60, 60, 66));
        colours.setColor(QPalette::Base, QColor(60, 60, 66));
        colours.setColor(QPalette::Text, Qt::white);
        setPalette(colours);
        setAutoFillBackground(true);
    }
};

} // namespace

// Leaves the window, view and button pointers null. The show methods use them unchecked, so they
// need an instance that went through init.
ZVWelcomeController::ZVWelcomeController() = default;

// Empties the shared slot only if it holds this instance, so that a later init builds a new one.
// The window has no parent and is deleted here, taking its view and buttons with it; the guarded
// pointer is null if the window went earlier.
ZVWelcomeController::~ZVWelcomeController()
{
    if (sharedController() == this)
        sharedController() = nullptr;
    delete m_welcomeWindow.data();
}

ZVWelcomeController* ZVWelcomeController::sharedInstance() { return init(); }

ZVWelcomeController* ZVWelcomeController::init()
{
    // The slot is filled before loadWindow runs, so a call to sharedInstance while the window is
    // loading gets this instance instead of building a second one.
    if (!sharedController()) {
        sharedController() = new ZVWelcomeController;
        sharedController()->loadWindow();
    }
    return sharedController();
}

int ZVWelcomeController::windowsLoaded() { return loadCount(); }

// Follows the modal window to its registered delegate. The cast answers null without an
// application, a modal window or a delegate, and also when the delegate is of another class.
ZVWelcomeController* ZVWelcomeController::runningModally()
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    QWidget* modal = application ? application->modalWindow() : nullptr;
    QObject* delegate = modal ? ZVApplication::delegateForWindow(modal) : nullptr;
    return qobject_cast<ZVWelcomeController*>(delegate);
}

void ZVWelcomeController::loadWindow()
{
    ++loadCount();
    auto* window = new WelcomeWindow;
    m_welcomeWindow = window;
    m_welcomeView = new ZVWelcomeView(window);
    m_welcomeView->setObjectName(QStringLiteral("welcomeView"));
    m_welcomeView->setGeometry(0, 0, WindowWidth, WindowHeight);

    m_closeButton = new QPushButton(ZVLocalizedString("Close"), window);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    // The size must be settled before the move, which derives the position from it: a button 24
    // high sits at y = 300 - 24 - 14 = 262, with its right edge at x = 556.
    m_closeButton->adjustSize();
    // Left of the team badge, right of the Open Recent area.
    m_closeButton->move(556 - m_closeButton->width(), WindowHeight - m_closeButton->height() - 14);
    connect(m_closeButton, &QPushButton::clicked, this, &ZVWelcomeController::welcomeStartUsing);

    m_showOnStartupButton = new QCheckBox(ZVLocalizedString("Show this window when Zanvora starts"), window);
    m_showOnStartupButton->setObjectName(QStringLiteral("showOnStartupButton"));
    m_showOnStartupButton->adjustSize();
    m_showOnStartupButton->move(16, WindowHeight - m_showOnStartupButton->height() - 14);
    // clicked reports the user's clicks but not setChecked, so showWelcomeButtons can set the box
    // without writing the default back.
    connect(m_showOnStartupButton, &QCheckBox::clicked, this, &ZVWelcomeController::showAtStartup);

    // runningModally finds the controller through this registration; without it closeModal would
    // hide the window but leave the modal loop running. The view is woken last, when its geometry,
    // the buttons and the delegate are in place.
    ZVApplication::setDelegateForWindow(window, this);
    m_welcomeView->awakeFromNib();
}

void ZVWelcomeController::showWelcomeScreen()
{
    showWelcomeScreenScene();
    runModalWithName(QStringLiteral("Welcome"));
}

void ZVWelcomeController::showWelcomeScreenSceneAfterDelay(double delay)
{
    showWelcomeButtons();
    m_welcomeView->launchWelcomeScreenDelay(delay);
}

void ZVWelcomeController::showWelcomeButtons()
{
    m_closeButton->setVisible(true);
    m_showOnStartupButton->setVisible(true);
    const bool dontShow = platform::UserDefaults::standardUserDefaults().boolForKey(DontShowWelcomeScreenKey);
    m_showOnStartupButton->setChecked(!dontShow);
}

// The name is used as the localisation key of the window title. Without an application nothing is
// shown and no closing is announced.
void ZVWelcomeController::runModalWithName(const QString& name)
{
    m_welcomeWindow->setWindowTitle(ZVLocalizedString(name.toUtf8().constData()));
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    m_welcomeWindow->show();
    m_welcomeWindow->raise();
    m_welcomeWindow->activateWindow();
    application->runModalForWindow(m_welcomeWindow);
    // However the run ended, the scene stops with it.
    m_welcomeView->removeAnimationScreen();
    m_welcomeWindow->hide();
    UPDATE_postWindowCloseNotification();
}

// Can be called when no run is active: it then just stops the scene and hides the window. During a
// run, the notification follows from runModalWithName once the aborted loop has returned.
void ZVWelcomeController::closeModal()
{
    if (m_welcomeView)
        m_welcomeView->removeAnimationScreen();
    if (m_welcomeWindow)
        m_welcomeWindow->hide();
    ZVApplication* application = ZVApplication::sharedApplication();
    // Only the welcome run: a run of another window stays.
    if (application && runningModally() == this)
        application->abortModal();
}

void ZVWelcomeController::closeModalNonBlocking() { closeModal(); }

void ZVWelcomeController::welcomeStartUsing() { closeModal(); }

// Leaves the welcome run alone: no closeModal is called here, and without a document controller
// the click does nothing.
void ZVWelcomeController::welcomeNewImage()
{
    if (ZVDocumentController* documents = ZVDocumentController::sharedDocumentController())
        documents->newDocument();
}

void ZVWelcomeController::welcomeOpenImage()
{
    if (ZVDocumentController* documents = ZVDocumentController::sharedDocumentController())
        documents->openDocument();
}

// Stores the opposite of the box: checked writes false under the "don't show" key, unchecked
// writes true.
void ZVWelcomeController::showAtStartup()
{
    platform::UserDefaults::standardUserDefaults().setBool(!m_showOnStartupButton->isChecked(),
                                                           DontShowWelcomeScreenKey);
}

// Posts just when an update panel is waiting for the welcome window to go; otherwise the closing
// stays silent.
void ZVWelcomeController::UPDATE_postWindowCloseNotification()
{
    const ZVApplication* application = ZVApplication::sharedApplication();
    if (application && application->UPDATE_isUpdatePanelPending())
        platform::NotificationCenter::defaultCenter().postNotification(DidCloseNotification, this);
}
