/*
 * Keeps the window in the application's full-screen mode by observing its notification from
 * construction to destruction.
 */
#include "window/ZVDocumentWindow.h"

#include "app/ZVApplication.h"

ZVDocumentWindow::ZVDocumentWindow(const platform::Rect& contentRect, QWidget* parent)
    : ZVCustomWindow(contentRect, parent)
{
    m_fullScreenObserver = platform::NotificationCenter::defaultCenter().addObserver(
        ZVApplication::FullScreenModeChangedNotification, ZVApplication::sharedApplication(),
        [this](const platform::Notification&) { _fsModeChanged(); });
}

ZVDocumentWindow::~ZVDocumentWindow()
{
    // The observer's lambda holds a bare this, so it has to be removed before the window is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(m_fullScreenObserver);
}

void ZVDocumentWindow::_fsModeChanged()
{
    if (const ZVApplication* application = ZVApplication::sharedApplication())
        setFullScreen(application->isFullScreen());
}
