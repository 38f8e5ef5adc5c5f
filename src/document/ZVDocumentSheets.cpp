/*
 * Keeps the table of sheet calls the document uses, with working defaults for whatever the
 * application leaves empty. The defaults remember what to run at a sheet's end in two maps keyed
 * by widget, one for ordinary sheets and one for save panels. Ending a sheet takes its entry out
 * of the map, hides it and then runs the entry. Ending with a return code does the same through
 * whichever endSheet it was built on, then runs the save panel's entry.
 */
#include "document/ZVDocumentSheets.h"

#include "platform/Document.h"
#include "platform/Log.h"

#include <QWidget>

#include <map>
#include <utility>

namespace {

// The sheets begun by the default calls, with what runs when they end.
std::map<QWidget*, std::function<void(QWidget*)>>& openSheets()
{
    static std::map<QWidget*, std::function<void(QWidget*)>> sheets;
    return sheets;
}

// The save panels registered by the default calls, with what runs when they end.
std::map<QWidget*, std::function<void(QWidget*, int)>>& savePanelCallbacks()
{
    static std::map<QWidget*, std::function<void(QWidget*, int)>> callbacks;
    return callbacks;
}

void runSavePanelCallback(QWidget* panel, int returnCode)
{
    const auto found = savePanelCallbacks().find(panel);
    if (found == savePanelCallbacks().end())
        return;
    // Moved out and erased before the call, so the callback runs once and may register the same
    // panel again.
    std::function<void(QWidget*, int)> closed = std::move(found->second);
    savePanelCallbacks().erase(found);
    if (closed)
        closed(panel, returnCode);
}

// Ends the sheet with the given call, then tells a registered save panel's caller.
std::function<void(QWidget*, int)> endingWith(std::function<void(QWidget*)> endSheet)
{
    return [endSheet = std::move(endSheet)](QWidget* sheet, int returnCode) {
        endSheet(sheet);
        runSavePanelCallback(sheet, returnCode);
    };
}

ZVDocumentSheets defaultSheets()
{
    ZVDocumentSheets sheets;
    sheets.beginSheet = [](QWidget* sheet, QWidget* window, std::function<void(QWidget*)> didEnd) {
        if (!sheet)
            return;
        // Changing a widget's parent hides it and resets its window flags, so this comes before
        // show and is skipped when the window is already the parent.
        if (window && sheet->parentWidget() != window)
            sheet->setParent(window, Qt::Sheet);
        sheet->setWindowModality(Qt::WindowModal);
        openSheets()[sheet] = std::move(didEnd);
        sheet->show();
    };
    sheets.endSheet = [](QWidget* sheet) {
        const auto found = openSheets().find(sheet);
        if (found == openSheets().end())
            return;
        // Out of the map before didEnd runs: a second endSheet from inside it finds nothing, and a
        // new beginSheet on the same widget keeps its own entry.
        std::function<void(QWidget*)> didEnd = std::move(found->second);
        openSheets().erase(found);
        sheet->hide();
        if (didEnd)
            didEnd(sheet);
    };
    sheets.setShouldUseSmartHideForSheet = [] {};
    sheets.showContextSpecificMenuForTag = [](int) {};
    sheets.showAlert = [](QWidget*, const QString& message) { ZV_LOG(message); };
    sheets.endSheetWithReturnCode = endingWith(sheets.endSheet);
    sheets.addCloseCallbackForSavePanelSheet = [](QWidget* panel, std::function<void(QWidget*, int)> closed) {
        if (!panel)
            return;
        savePanelCallbacks()[panel] = std::move(closed);
        // A panel destroyed without being ended drops its entry; otherwise a later widget at the
        // same address would inherit the callback.
        QObject::connect(panel, &QObject::destroyed, [panel] { savePanelCallbacks().erase(panel); });
    };
    sheets.runAlertModalWithMessage = [](const QString& message, const QString& title) {
        platform::runDocumentAlert({title, message, {}, nullptr});
    };
    return sheets;
}

ZVDocumentSheets& installedSheets()
{
    static ZVDocumentSheets sheets = defaultSheets();
    return sheets;
}

} // namespace

const ZVDocumentSheets& ZVDocumentSheets::shared()
{
    return installedSheets();
}

ZVDocumentSheets ZVDocumentSheets::setShared(ZVDocumentSheets sheets)
{
    const ZVDocumentSheets defaults = defaultSheets();
    // The two calls share the map of open sheets, so they are replaced as a pair: the default
    // endSheet does nothing for a sheet it did not see begin.
    if (!sheets.beginSheet || !sheets.endSheet) {
        sheets.beginSheet = defaults.beginSheet;
        sheets.endSheet = defaults.endSheet;
    }
    if (!sheets.setShouldUseSmartHideForSheet)
        sheets.setShouldUseSmartHideForSheet = defaults.setShouldUseSmartHideForSheet;
    if (!sheets.showContextSpecificMenuForTag)
        sheets.showContextSpecificMenuForTag = defaults.showContextSpecificMenuForTag;
    if (!sheets.showAlert)
        sheets.showAlert = defaults.showAlert;
    // The panel registry goes with the calls that end the sheets.
    if (!sheets.endSheetWithReturnCode || !sheets.addCloseCallbackForSavePanelSheet) {
        // Built on the endSheet settled above, which may be the application's own, and not on the
        // default one.
        sheets.endSheetWithReturnCode = endingWith(sheets.endSheet);
        sheets.addCloseCallbackForSavePanelSheet = defaults.addCloseCallbackForSavePanelSheet;
    }
    if (!sheets.runAlertModalWithMessage)
        sheets.runAlertModalWithMessage = defaults.runAlertModalWithMessage;
    return std::exchange(installedSheets(), std::move(sheets));
}
