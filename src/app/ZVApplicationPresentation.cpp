// Error presentation, the application-modal alert and the application's own
// full screen.
#include "app/ZVApplication.h"

#include "app/ZVApplicationAlertWindow.h"
#include "platform/LocalizedString.h"
#include "platform/NotificationCenter.h"

#include <QMessageBox>

namespace {

// ZVDocumentController::presentError tests the same number as a literal and shows the same text,
// so a change here needs one there.
constexpr int kPDFUnknownSaveError = 10301;

// Domain and code must both match; 10301 from any other domain gets the standard alert.
bool isPDFSaveError(const platform::Error& error)
{
    return error.domain() == ZVApplication::PDFErrorDomain && error.code() == kPDFUnknownSaveError;
}

// The standard alert for an error: its description, and what the person may do about it.
QMessageBox* makeErrorAlert(const platform::Error& error)
{
    // The alert has no parent, so each caller has to delete it.
    auto* alert = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                  error.localizedDescription(), QMessageBox::Ok);
    // Both callers still use the pointer after the alert has closed, and deletion on close would
    // leave it dangling.
    alert->setAttribute(Qt::WA_DeleteOnClose, false);
    const QString suggestion = error.localizedRecoverySuggestion();
    // The recovery suggestion wins and the failure reason stands in for it; when both are empty
    // the alert shows the description alone.
    alert->setInformativeText(suggestion.isEmpty() ? error.localizedFailureReason() : suggestion);
    return alert;
}

} // namespace

// Errors.

bool ZVApplication::presentError(const platform::Error& error)
{
    if (isPDFSaveError(error)) {
        runAlertModalWithMessage(ZVLocalizedString("An unknown error occured while trying to save PDF."),
                                 ZVLocalizedString("Could not save"));
        return true;
    }
    QMessageBox* alert = makeErrorAlert(error);
    // The session ends only while this alert is the modal window, so a late finish can't stop a
    // session that another window has begun.
    connect(alert, &QDialog::finished, this, [this, alert] {
        if (modalWindow() == alert)
            stopModal();
    });
    runModalForWindow(alert);
    delete alert;
    // The standard alert offers no recovery.
    return false;
}

void ZVApplication::presentError(const platform::Error& error, QWidget* window, ErrorDidPresent didPresent)
{
    // Without a window there is nothing to hang a sheet on, so the modal form runs and the
    // callback fires before this method returns.
    if (isPDFSaveError(error) || !window) {
        const bool recovered = presentError(error);
        // The modal form answers true for the PDF save error although nothing was recovered; the
        // callback is told false.
        if (didPresent)
            didPresent(isPDFSaveError(error) ? false : recovered);
        return;
    }
    QMessageBox* alert = makeErrorAlert(error);
    connect(alert, &QDialog::finished, this, [this, alert](int result) { endSheet(alert, result); });
    // This handler can run inside the alert's own finished signal, hence deleteLater: a plain
    // delete would destroy the sender in mid-emission.
    beginSheet(alert, window, [didPresent = std::move(didPresent)](QWidget* sheet, int) {
        sheet->deleteLater();
        if (didPresent)
            didPresent(false);
    });
}

void ZVApplication::runAlertModalWithMessage(const QString& message, const QString& title)
{
    ZVApplicationAlertWindow::sharedAlertWindow().showAlertModalWithMessage(message, title);
}

// Full screen.

int ZVApplication::numberOfOpenDocuments() const
{
    int count = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // The class is matched by its name as a string, so renaming ZVDocumentWindow would bring
        // the count to zero without a compile error. Hidden windows don't count.
        if (window->inherits("ZVDocumentWindow") && window->isVisible())
            ++count;
    }
    return count;
}

void ZVApplication::switchFullScreenMode()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    center.postNotification(FullScreenModeWillChangeNotification, this);
    suspendScreenUpdates();
    if (m_fullScreen) {
        _setUIModeToFullScreen(false);
        m_fullScreen = false;
    } else {
        // Only entering needs a visible document window. Leaving has no such test, which is what
        // lets _performFSCheck leave after the last one has gone.
        if (numberOfOpenDocuments() == 0) {
            beep();
            // Every way out after suspendScreenUpdates must pass here, or the windows stay frozen.
            resumeScreenUpdates();
            return;
        }
        _setUIModeToFullScreen(true);
        m_fullScreen = true;
    }
    // Observers of this notification rearrange their windows while painting is still off; those of
    // the view-only one below run once it is on again.
    center.postNotification(FullScreenModeChangedNotification, this);
    resumeScreenUpdates();
    center.postNotification(FullScreenModeChangedForViewOnlyNotification, this);
}

void ZVApplication::_performFSCheck()
{
    // Testing m_fullScreen first makes the toggle below a way out only, never a way in.
    if (m_fullScreen && numberOfOpenDocuments() == 0)
        switchFullScreenMode();
}

// The windows change their frames and chrome one by one; the person sees
// only the result.
void ZVApplication::suspendScreenUpdates()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only windows that were updating are recorded, so one that other code had frozen stays
        // frozen after resumeScreenUpdates.
        if (window->isVisible() && window->updatesEnabled()) {
            window->setUpdatesEnabled(false);
            m_windowsWithUpdatesSuspended.append(window);
        }
    }
}

void ZVApplication::resumeScreenUpdates()
{
    // A window destroyed since the suspension has become a null QPointer and is passed over.
    for (const QPointer<QWidget>& window : std::as_const(m_windowsWithUpdatesSuspended)) {
        if (window)
            window->setUpdatesEnabled(true);
    }
    m_windowsWithUpdatesSuspended.clear();
}

void ZVApplication::beep()
{
    QApplication::beep();
}
