#pragma once

// ZVTextFieldWithUnits: a width, height or angle field of the transform
// panel. It edits in place and keeps no undo of its own: Undo and Redo typed
// in it go to the running transform's history (swallowed without one), and
// while it is edited its context menu is its units menu (none when the menu
// is empty), with the current unit checked.

#include "transform/ZVTransformTextField.h"

#include <QMenu>
#include <QPointer>

#include <functional>

class QKeyEvent;
namespace platform {
class UndoManager;
}

class ZVTextFieldWithUnits : public ZVTransformTextField {
    Q_OBJECT

public:
    explicit ZVTextFieldWithUnits(QWidget* parent = nullptr);

    void setUnitsMenu(QMenu* menu) { m_unitsMenu = menu; }
    QMenu* unitsMenu() const { return m_unitsMenu; }
    // The unit to check when the menu opens.
    std::function<qint64()> currentUnit;
    // Told when the field becomes first responder.
    std::function<void(ZVTextFieldWithUnits*)> becameFirstResponder;
    // Where Undo and Redo go; nil swallows them.
    std::function<platform::UndoManager*()> undoManager;
    // The menu shown by the last context-menu request, for tests; nil for none.
    QMenu* lastShownMenu() const { return m_lastShownMenu; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<QMenu> m_unitsMenu;
    QPointer<QMenu> m_lastShownMenu;
};

// Undo or Redo typed: sent to the manager (swallowed without one); false for other keys.
bool ZVTransformPanelHandleUndoKey(QKeyEvent* event, platform::UndoManager* manager);
