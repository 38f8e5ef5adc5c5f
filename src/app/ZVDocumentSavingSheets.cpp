/*
 * Sets three function members of the sheets to lambdas that forward to the application, wrapping
 * the panel's close function in a callback object of the kind the application accepts. The lambdas
 * hold the application by reference, so it must outlive every call made through the sheets.
 */
#include "app/ZVDocumentSavingSheets.h"

#include "app/ZVApplication.h"
#include "document/ZVDocumentSheets.h"

namespace {

class SavePanelClosed : public ZVApplication::SavePanelCloseCallback {
public:
    explicit SavePanelClosed(std::function<void(QWidget*, int)> closed) : m_closed(std::move(closed)) {}
    void savePanelWasClosed(QWidget* savePanel, int closeResult) override
    {
        // An empty function may be passed in; calling it unchecked would throw
        // std::bad_function_call.
        if (m_closed)
            m_closed(savePanel, closeResult);
    }

private:
    std::function<void(QWidget*, int)> m_closed;
};

} // namespace

void addDocumentSavingSheets(ZVDocumentSheets& sheets, ZVApplication& application)
{
    sheets.endSheetWithReturnCode = [&application](QWidget* sheet, int returnCode) {
        application.endSheet(sheet, returnCode);
    };
    sheets.addCloseCallbackForSavePanelSheet = [&application](QWidget* panel,
                                                              std::function<void(QWidget*, int)> closed) {
        application.addCloseCallbackDocument(std::make_shared<SavePanelClosed>(std::move(closed)), panel);
    };
    sheets.runAlertModalWithMessage = [&application](const QString& message, const QString& title) {
        application.runAlertModalWithMessage(message, title);
    };
}
