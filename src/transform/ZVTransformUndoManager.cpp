#include "transform/ZVTransformUndoManager.h"

void ZVTransformUndoManager::setIsIgnoringUndoRedoRegistration(bool ignoring)
{
    if (ignoring == m_ignoring)
        return;
    m_ignoring = ignoring;
    // Disabled registration drops the calls, and with them their names.
    if (ignoring)
        disableUndoRegistration();
    else
        enableUndoRegistration();
}
