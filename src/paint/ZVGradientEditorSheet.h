#pragma once

// The gradient editor's sheet: it takes neither the keys nor the main role
// from the window it is attached to.

#include "controls/UmbraSheet.h"

class ZVGradientEditorSheet : public UmbraSheet {
    Q_OBJECT

public:
    using UmbraSheet::UmbraSheet;

    bool canBecomeKeyWindow() const { return false; }
    bool canBecomeMainWindow() const { return false; }
};
