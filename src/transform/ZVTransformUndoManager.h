#pragma once

// ZVTransformUndoManager: the undo history inside one transform. While a
// transform is active the document answers it as its undo manager, so Undo
// and Redo move through the transform's own steps; every other registration
// reaching it meanwhile is dropped. The controller lets its own steps
// through by clearing the flag around each registration.
//
//   manager.setIsIgnoringUndoRedoRegistration(false);
//   manager.registerUndoWithTarget(controller, [record] { ... });
//   manager.setActionName(name);
//   manager.setIsIgnoringUndoRedoRegistration(true);

#include "platform/UndoManager.h"

class ZVTransformUndoManager : public platform::UndoManager {
public:
    // Ignoring from the start.
    ZVTransformUndoManager() { disableUndoRegistration(); }

    bool isIgnoringUndoRedoRegistration() const { return m_ignoring; }
    void setIsIgnoringUndoRedoRegistration(bool ignoring);

private:
    bool m_ignoring = true;
};
