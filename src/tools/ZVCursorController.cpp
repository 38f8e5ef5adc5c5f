/*
 * Keeps at most one entry on the application's override cursor stack in step with m_cursorToShow.
 * A change pops the old entry before it pushes the new one, and an empty value only pops, which
 * uncovers whatever cursor was there before.
 */
#include "tools/ZVCursorController.h"

#include "tools/ZVCursors.h"

#include <QGuiApplication>

namespace {
ZVCursorController*& sharedControllerSlot()
{
    static ZVCursorController* instance = nullptr;
    return instance;
}
} // namespace

ZVCursorController& ZVCursorController::sharedInstance()
{
    ZVCursorController*& slot = sharedControllerSlot();
    if (!slot)
        slot = new ZVCursorController;
    return *slot;
}

ZVCursorController* ZVCursorController::sharedInstanceIfExists() { return sharedControllerSlot(); }

void ZVCursorController::setCursorToShow(const std::optional<QCursor>& cursor)
{
    // Two empty values count as the same. The kept cursor is dereferenced only when both are set.
    const bool same = cursor.has_value() == m_cursorToShow.has_value()
                      && (!cursor || ZVCursorExtensions::isSameCursor(*cursor, *m_cursorToShow));
    if (same)
        return;
    if (m_cursorToShow)
        QGuiApplication::restoreOverrideCursor();
    m_cursorToShow = cursor;
    if (m_cursorToShow)
        QGuiApplication::setOverrideCursor(*m_cursorToShow);
}
