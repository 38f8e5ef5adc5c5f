#pragma once

// ZVDocumentWindow: the window of every document. It follows the
// application's full-screen mode: when the application posts
// "ZVFullScreenModeChanged" every document window enters or leaves full
// screen with it.

#include "window/ZVCustomWindow.h"

class ZVDrawWindowController;

class ZVDocumentWindow : public ZVCustomWindow {
    Q_OBJECT

public:
    explicit ZVDocumentWindow(const platform::Rect& contentRect, QWidget* parent = nullptr);
    ~ZVDocumentWindow() override;

    // Not owned; the controller clears it as it goes.
    void setWindowController(ZVDrawWindowController* controller) { m_windowController = controller; }
    ZVDrawWindowController* windowController() const { return m_windowController; }

    void _fsModeChanged();
    bool wantsPeriodicDraggingUpdates() const { return false; }

private:
    ZVDrawWindowController* m_windowController = nullptr;
    platform::NotificationCenter::Token m_fullScreenObserver = 0;
};
