#pragma once

// ZVCursorController: lets a custom control show its own cursor on the
// application's cursor stack while the mouse is over or pressed in it; at
// most one pushed cursor belongs to the controller at any time.
//
//   ZVCursorController::sharedInstance().setCursorToShow(cursor);   // mouse entered
//   ZVCursorController::sharedInstance().setCursorToShow({});       // mouse left
//
// Main thread only.

#include <QCursor>

#include <optional>

class ZVCursorController {
public:
    static ZVCursorController& sharedInstance();
    static ZVCursorController* sharedInstanceIfExists();

    // Pops the kept cursor off the stack and pushes the new one; the same
    // cursor again changes nothing.
    void setCursorToShow(const std::optional<QCursor>& cursor);
    const std::optional<QCursor>& cursorToShow() const { return m_cursorToShow; }

private:
    ZVCursorController() = default;

    std::optional<QCursor> m_cursorToShow;
};
