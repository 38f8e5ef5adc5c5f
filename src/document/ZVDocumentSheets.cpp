#include "document/ZVDocumentSheets.h"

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

ZVDocumentSheets defaultSheets()
{
    ZVDocumentSheets sheets;
    sheets.beginSheet = [](QWidget* sheet, QWidget* window, std::function<void(QWidget*)> didEnd) {
        if (!sheet)
            return;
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
        std::function<void(QWidget*)> didEnd = std::move(found->second);
        openSheets().erase(found);
        sheet->hide();
        if (didEnd)
            didEnd(sheet);
    };
    sheets.setShouldUseSmartHideForSheet = [] {};
    sheets.showContextSpecificMenuForTag = [](int) {};
    sheets.showAlert = [](QWidget*, const QString& message) { ZV_LOG(message); };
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
    return std::exchange(installedSheets(), std::move(sheets));
}
