#include "app/ZVMainMenuWindow.h"

#include "controls/X11WindowHints.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

ZVMainMenuWindow::ZVMainMenuWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("Zanvora"));
    menuBar()->setNativeMenuBar(false);
    // The menus open on a press and take the keys while they are open.
    setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && isVisible())
            raiseAboveDocuments();
    });
}

QRect ZVMainMenuWindow::barFrame() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = menuBar()->sizeHint().height();
    if (!screen)
        return QRect(0, 0, 640, height);
    // Below any bar the desktop has at the top already.
    const QRect screenFrame = screen->geometry();
    const QRect area = screen->availableGeometry();
    return QRect(screenFrame.left(), area.top(), screenFrame.width(), height);
}

void ZVMainMenuWindow::showBar()
{
    const QRect frame = barFrame();
    setGeometry(frame);
    setFixedSize(frame.size());
    x11MakeTopBar(this, frame);
    show();
}

bool ZVMainMenuWindow::isLeftOutOfWorkArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->availableGeometry().top() > geometry().top();
}

// Without a window manager nothing keeps the bar above the documents.
void ZVMainMenuWindow::raiseAboveDocuments()
{
    raise();
}

void ZVMainMenuWindow::closeEvent(QCloseEvent* event)
{
    // Quitting closes every window itself; a close from outside is refused.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
