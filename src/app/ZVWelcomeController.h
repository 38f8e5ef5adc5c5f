#pragma once

// The welcome window: a small dark window with the animated scene, a close
// button and a check box for showing it at start-up, run modally at launch
// and from the menu. One controller per process, never destroyed; the
// application and the document controller recognise a running welcome
// window by its delegate's class name "ZVWelcomeController".
//
//   ZVWelcomeController::sharedInstance()->showWelcomeScreen();   // returns when the run ends

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QPushButton;
class QWidget;
class ZVWelcomeView;

class ZVWelcomeController : public QObject {
    Q_OBJECT

public:
    static inline const QString DontShowWelcomeScreenKey = QStringLiteral("dontShowWelcomeScreen");
    static inline const QString DidCloseNotification = QStringLiteral("ZVWelcomeScreenDidCloseNotification");
    static constexpr int WindowWidth = 640;
    static constexpr int WindowHeight = 300;

    // A controller without a window; the shared one is made by init.
    ZVWelcomeController();
    ~ZVWelcomeController() override;

    static ZVWelcomeController* sharedInstance();
    // The first call makes the single instance and its window; later calls
    // answer that instance.
    static ZVWelcomeController* init();
    // The controller of the welcome window when it runs modally, else none.
    static ZVWelcomeController* runningModally();

    void showWelcomeScreen();
    void showWelcomeScreenScene() { showWelcomeScreenSceneAfterDelay(0); }
    void showWelcomeScreenSceneAfterDelay(double delay);
    void showWelcomeButtons();
    void runModalWithName(const QString& name);

    QWidget* welcomeWindow() const { return m_welcomeWindow; }
    ZVWelcomeView* welcomeView() const { return m_welcomeView; }
    QCheckBox* showOnStartupButton() const { return m_showOnStartupButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    // How often the window was built: once for the process.
    static int windowsLoaded();

public Q_SLOTS:
    void closeModal();
    void closeModalNonBlocking();
    void welcomeStartUsing();
    void welcomeNewImage();
    void welcomeOpenImage();
    void showAtStartup();
    void UPDATE_postWindowCloseNotification();

private:
    void loadWindow();

    QPointer<QWidget> m_welcomeWindow;
    ZVWelcomeView* m_welcomeView = nullptr;
    QCheckBox* m_showOnStartupButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
