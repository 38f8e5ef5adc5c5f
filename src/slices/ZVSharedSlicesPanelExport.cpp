// The optimise panel's export of the slices, and the Export, Cancel and
// Help buttons of document mode.

#include "slices/ZVSharedSlicesPanelController.h"

// The export of the slices is not offered yet: the button does nothing.
void ZVSharedSlicesPanelController::exportForWeb() {}

void ZVSharedSlicesPanelController::showExportHelp() {}

void ZVSharedSlicesPanelController::documentModeExport() {}

void ZVSharedSlicesPanelController::documentModeCancel() {}

// The canvas's keys would go to the document-mode buttons; there are none to take them yet.
bool ZVSharedSlicesPanelController::performKeyEquivalent(const ZVViewEvent&) { return false; }
