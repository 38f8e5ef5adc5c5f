#pragma once

// What the application shell asks of the document windows: the Edit and
// View menus' commands and their validation go to the main document
// window's controller and its canvas, and the key window, when it is a
// document window, is asked for its key equivalents first. The shell's other
// calls stay with their harmless answers.

#include "app/ZVShellServices.h"

class ZVDrawWindowController;
class ZVView;

class ZVWindowsShellService : public ZVShellWindows {
public:
    // The current document's window controller, none before its window loads.
    static ZVDrawWindowController* mainController();
    // Its canvas.
    static ZVView* mainCanvas();

    // The canvas's "zoomIn:", "zoomOut:", "zoomActualSize:",
    // "showHideRulers:", "showHideGuides:", "showHideGrid:"; the window's
    // "copy:", "cut:", "paste:", "delete:", "selectAll:", "editDeselect:",
    // "editInvert:", "reselect:", "loadSelection:", "toggleQuickMask:";
    // "file_sendTo:" with the Send To item's tag; others do nothing.
    void perform(const QString& command, int tag = 0) override;
    // The window controller's rules, then the canvas's for its items.
    bool validateMenuItem(int tag, QString* title, int parentTag = 0) override;
    void setRulersNeedDisplay() override;
    void setRulersUnitOfOpenDocuments(int unitCode) override;
    std::optional<bool> isMenuItemChecked(int tag) override;
    bool performKeyEquivalent(QWidget* receiver, const QKeyEvent& event) override;
    void finalizeTextOperationIfNeeded() override;
};
