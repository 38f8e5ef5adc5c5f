/*
 * Takes undo and redo keys, focus and context-menu requests of a unit field before the line edit
 * acts on them. The key handling is a free function, so that code outside the field can share it.
 * Each callback is optional and tested before it is called.
 */
#include "transform/ZVTextFieldWithUnits.h"

#include "platform/UndoManager.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

bool ZVTransformPanelHandleUndoKey(QKeyEvent* event, platform::UndoManager* manager)
{
    const bool undo = event->matches(QKeySequence::Undo);
    const bool redo = event->matches(QKeySequence::Redo);
    if (!undo && !redo)
        return false;
    if (manager) {
        if (undo && manager->canUndo())
            manager->undo();
        else if (redo && manager->canRedo())
            manager->redo();
    }
    // Accepted even with no manager or an empty history, so the key goes no further.
    event->accept();
    return true;
}

ZVTextFieldWithUnits::ZVTextFieldWithUnits(QWidget* parent)
    : ZVTransformTextField(parent)
{
    setBezeled(true);
    setContinuous(true);
}

void ZVTextFieldWithUnits::focusInEvent(QFocusEvent* event)
{
    if (becameFirstResponder)
        becameFirstResponder(this);
    ZVTransformTextField::focusInEvent(event);
}

void ZVTextFieldWithUnits::keyPressEvent(QKeyEvent* event)
{
    // The line edit's own undo would step through keystrokes.
    if (ZVTransformPanelHandleUndoKey(event, undoManager ? undoManager() : nullptr))
        return;
    ZVTransformTextField::keyPressEvent(event);
}

void ZVTextFieldWithUnits::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // Cleared first, so a request that shows nothing doesn't report the previous menu.
    m_lastShownMenu = nullptr;
    if (!m_unitsMenu || m_unitsMenu->actions().isEmpty())
        return;
    // An action without data reads as 0, so -1 leaves it unchecked.
    const qint64 unit = currentUnit ? currentUnit() : -1;
    for (QAction* item : m_unitsMenu->actions())
        item->setChecked(item->data().toLongLong() == unit);
    m_lastShownMenu = m_unitsMenu;
    m_unitsMenu->popup(event->globalPos());
}
