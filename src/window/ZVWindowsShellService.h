#pragma once

// What the application shell asks of the document windows: the View menu's
// commands and their validation go to the canvas of the main document
// window. The shell's other calls stay with their harmless answers.

#include "app/ZVShellServices.h"

class ZVView;

class ZVWindowsShellService : public ZVShellWindows {
public:
    // The canvas of the current document's window, none before it loads.
    static ZVView* mainCanvas();

    // "zoomIn:", "zoomOut:", "zoomActualSize:", "showHideRulers:",
    // "showHideGuides:", "showHideGrid:"; others do nothing.
    void perform(const QString& command) override;
    bool validateMenuItem(int tag, QString* title) override;
    void setRulersNeedDisplay() override;
};
