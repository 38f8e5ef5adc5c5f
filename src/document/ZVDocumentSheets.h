#pragma once

// How the document's own sheets (the colour-profile and info sheets) reach
// the application object, which sits above the document in the build order:
// the application installs its sheet calls at start-up; until it does (and
// in the document's tests) a sheet is shown as a window-modal child of its
// window and ending it hides it.

#include <QString>

#include <functional>

class QWidget;

struct ZVDocumentSheets {
    // Begins the sheet on the window; didEnd runs once when it ends.
    std::function<void(QWidget* sheet, QWidget* window, std::function<void(QWidget* sheet)> didEnd)> beginSheet;
    std::function<void(QWidget* sheet)> endSheet;
    std::function<void()> setShouldUseSmartHideForSheet;
    // The help page of a context-help tag.
    std::function<void(int tag)> showContextSpecificMenuForTag;
    // Tells the person something went wrong, on the window.
    std::function<void(QWidget* window, const QString& message)> showAlert;
    // Ends a sheet with a return code (the save panel's: 1 saved, 0 cancelled).
    std::function<void(QWidget* sheet, int returnCode)> endSheetWithReturnCode;
    // `closed` runs once when the save panel's sheet ends, with its code.
    std::function<void(QWidget* savePanel, std::function<void(QWidget* savePanel, int closeResult)> closed)>
        addCloseCallbackForSavePanelSheet;
    // The application-modal alert with a message and a title.
    std::function<void(const QString& message, const QString& title)> runAlertModalWithMessage;

    // The installed calls, the defaults filling any left empty.
    static const ZVDocumentSheets& shared();
    // Answers the calls it replaces.
    static ZVDocumentSheets setShared(ZVDocumentSheets sheets);
};
