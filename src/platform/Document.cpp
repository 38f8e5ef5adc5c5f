/*
 * Carries a document through its life: it holds window controllers, counts unsaved changes, saves,
 * reverts and answers whether it may close. Questions to the user pass through runDocumentAlert,
 * whose answer is a button index, so the order of the button titles and the branches that read the
 * answer must change together. The change count drives the edited mark of the windows and the
 * close question; a successful Save, Save As or revert clears it. The document owns its window
 * controllers while each controller only points back, and that pointer is set and cleared here as
 * controllers join, leave or outlive the document.
 */
#include "platform/Document.h"

#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"
#include "platform/RunLoop.h"
#include "platform/UndoManager.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// Starts out empty, and an empty runner means the message box.
DocumentAlertRunner& alertRunner()
{
    static DocumentAlertRunner runner;
    return runner;
}

int runMessageBox(const DocumentAlert& alert)
{
    // Not the window's child: the window may close while the alert runs (a
    // document closed meanwhile), and a child would go with it. The window
    // system still keeps it above the window.
    QMessageBox box;
    if (alert.parent && alert.parent->window()->windowHandle()) {
        // Asking for the id creates the native window; before that windowHandle() is null and
        // could not be given a transient parent.
        box.winId();
        box.windowHandle()->setTransientParent(alert.parent->window()->windowHandle());
    }
    box.setIcon(QMessageBox::Warning);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<QAbstractButton*> buttons;
    for (const QString& title : alert.buttons)
        buttons.push_back(box.addButton(title, QMessageBox::AcceptRole));
    // An alert without titles still gets one button, so front() and back() below are valid.
    if (buttons.empty())
        buttons.push_back(box.addButton(QMessageBox::Ok));
    if (auto* first = qobject_cast<QPushButton*>(buttons.front()))
        box.setDefaultButton(first);
    // Escape counts as the last button. In the close question, with Save, Don't Save and Cancel,
    // it answers 2, which is Cancel.
    box.setEscapeButton(buttons.back());
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    // No clicked button found among ours also answers the last index, so a dismissed alert never
    // reads as the first choice unless there is just one button.
    return chosen == buttons.end() ? int(buttons.size()) - 1 : int(chosen - buttons.begin());
}

// The guarded pointer turns null by itself when the window is destroyed, so a stale window is
// never handed out.
QPointer<QWidget>& lastOrderedFront()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

DocumentAlertRunner setDocumentAlertRunner(DocumentAlertRunner runner)
{
    return std::exchange(alertRunner(), std::move(runner));
}

int runDocumentAlert(const DocumentAlert& alert)
{
    // Work deferred to the default loop waits until the alert is answered.
    RunLoop::ModalScope modalScope;
    if (const DocumentAlertRunner& runner = alertRunner())
        return runner(alert);
    return runMessageBox(alert);
}

// Window controllers.

void WindowController::showWindow()
{
    makeWindowKeyAndOrderFront();
}

void WindowController::makeWindowKeyAndOrderFront()
{
    if (QWidget* shown = window()) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        lastOrderedFront() = shown;
    }
}

QWidget* WindowController::windowLastOrderedFront()
{
    return lastOrderedFront();
}

void WindowController::setDocumentEdited(bool edited)
{
    if (QWidget* shown = window())
        shown->setWindowModified(edited);
}

void WindowController::close()
{
    if (QWidget* shown = window())
        shown->close();
}

// Documents.

Document::Document() = default;

// Controllers are shared and may outlive the document; without this their document() would point
// at freed memory.
Document::~Document()
{
    for (const std::shared_ptr<WindowController>& controller : m_windowControllers)
        controller->m_document = nullptr;
}

QString Document::displayName() const
{
    if (m_fileURL.isLocalFile())
        return QFileInfo(m_fileURL.toLocalFile()).fileName();
    // A URL that is not a local file shows the last segment of its path.
    if (!m_fileURL.isEmpty())
        return m_fileURL.fileName();
    return ZVLocalizedString("Untitled");
}

void Document::addWindowController(std::shared_ptr<WindowController> controller)
{
    if (!controller || controller->m_document == this)
        return;
    // A controller belongs to one document at a time, so it leaves the old one first. The shared
    // pointer held by this call keeps it alive in between.
    if (controller->m_document)
        controller->m_document->removeWindowController(controller.get());
    controller->m_document = this;
    m_windowControllers.push_back(std::move(controller));
}

// Matches by address; a controller this document does not hold is left alone, so a second removal
// does nothing.
void Document::removeWindowController(WindowController* controller)
{
    const auto found = std::find_if(m_windowControllers.begin(), m_windowControllers.end(),
                                    [&](const auto& held) { return held.get() == controller; });
    if (found == m_windowControllers.end())
        return;
    // The controller may be the caller: it stays alive until the call returns.
    const std::shared_ptr<WindowController> keep = *found;
    m_windowControllers.erase(found);
    keep->m_document = nullptr;
}

void Document::showWindows()
{
    for (const std::shared_ptr<WindowController>& controller : m_windowControllers)
        controller->showWindow();
}

void Document::close()
{
    // Leaving the controller may release the last reference.
    const std::shared_ptr<Document> keep = weak_from_this().lock();
    // A copy, because closing a window may remove its controller, and the removal below does so
    // too; either would invalidate a loop over the member itself.
    const std::vector<std::shared_ptr<WindowController>> controllers = m_windowControllers;
    for (const std::shared_ptr<WindowController>& controller : controllers) {
        controller->close();
        removeWindowController(controller.get());
    }
    if (DocumentController* controller = DocumentController::sharedDocumentController())
        controller->removeDocument(this);
}

// Keeps a signed distance from the saved state: two changes and one undo give 1, still edited, and
// a second undo gives 0, clean. Undoing past a save gives -1, which also counts as edited. Other
// change kinds leave the count alone, but the windows are still told the present state.
void Document::updateChangeCount(std::int64_t change)
{
    switch (change) {
    case ChangeDone:
        ++m_changeCount;
        break;
    case ChangeUndone:
        --m_changeCount;
        break;
    case ChangeCleared:
        m_changeCount = 0;
        break;
    default:
        break;
    }
    const bool edited = isDocumentEdited();
    for (const std::shared_ptr<WindowController>& controller : m_windowControllers)
        controller->setDocumentEdited(edited);
}

// Fails by default, so a document class that does not override it reports an error instead of
// opening empty.
bool Document::readFromURL(const QUrl& url, const QString& type, Error* error)
{
    if (error)
        *error = Error::withDescription(DocumentControllerErrorDomain, DocumentClassMissingError,
                                        ZVLocalizedString("The document could not be read."));
    return false;
}

bool Document::writeToURL(const QUrl& url, const QString& type, SaveOperation saveOperation,
                          const QUrl& originalContentsURL, Error* error)
{
    if (error)
        *error = Error::withDescription(DocumentControllerErrorDomain, DocumentClassMissingError,
                                        ZVLocalizedString("The document could not be saved."));
    return false;
}

QVariantMap Document::fileAttributesToWriteToURL(const QUrl& url, const QString& type, SaveOperation saveOperation,
                                                 const QUrl& originalContentsURL, Error* error)
{
    return {};
}

// Empty when there is no document controller or the type lists no extension.
QString Document::fileNameExtensionForType(const QString& type, SaveOperation saveOperation) const
{
    const DocumentController* controller = DocumentController::sharedDocumentController();
    const QStringList extensions = controller ? controller->fileExtensionsFromType(type) : QStringList();
    return extensions.isEmpty() ? QString() : extensions.first();
}

bool Document::saveToURL(const QUrl& url, const QString& type, SaveOperation saveOperation, Error* error)
{
    // The document's own URL is still the old one here, so the writer can tell where the original
    // contents lie. On failure nothing of the document's state changes.
    if (!writeToURL(url, type, saveOperation, m_fileURL, error))
        return false;
    // Nothing of the attributes applies to a file here, but a document may
    // act on being asked (it records folders then).
    fileAttributesToWriteToURL(url, type, saveOperation, m_fileURL, error);
    // Save To and Autosave write a file but leave the URL, type, change count and recent list as
    // they were: after saving a copy, the document still counts as edited.
    if (saveOperation == SaveOperation::Save || saveOperation == SaveOperation::SaveAs) {
        setFileURL(url);
        setFileType(type);
        setFileModificationDate(QDateTime::currentDateTime());
        updateChangeCount(ChangeCleared);
        if (DocumentController* controller = DocumentController::sharedDocumentController())
            controller->noteNewRecentDocumentURL(url);
    }
    return true;
}

void Document::revertDocumentToSaved()
{
    if (m_fileURL.isEmpty())
        return;
    DocumentAlert question;
    question.messageText = ZVLocalizedString("Do you want to revert to the most recently saved version of the "
                                             "document \u201c%1\u201d?")
                               .arg(displayName());
    question.informativeText = ZVLocalizedString("Your current changes will be lost.");
    question.buttons = {ZVLocalizedString("Revert"), ZVLocalizedString("Cancel")};
    if (!m_windowControllers.empty())
        question.parent = m_windowControllers.front()->window();
    // Only index 0, Revert, goes on; Escape answers the last button, Cancel.
    if (runDocumentAlert(question) != 0)
        return;
    Error error;
    if (!revertToContentsOfURL(m_fileURL, m_fileType, &error))
        presentError(error);
}

bool Document::revertToContentsOfURL(const QUrl& url, const QString& type, Error* error)
{
    // Read first: when this fails the URL, undo steps and change count stay untouched.
    if (!readFromURL(url, type, error))
        return false;
    setFileURL(url);
    setFileType(type);
    setFileModificationDate(QDateTime::currentDateTime());
    // The steps recorded name the layers that were replaced.
    if (UndoManager* manager = undoManager())
        manager->removeAllActions();
    updateChangeCount(ChangeCleared);
    return true;
}

void Document::canCloseDocumentWithDelegate(ShouldCloseHandler handler, void* contextInfo)
{
    bool shouldClose = true;
    // A clean document skips the question and answers true at the end.
    if (isDocumentEdited()) {
        DocumentAlert question;
        question.messageText =
            ZVLocalizedString("Do you want to save the changes made to the document \u201c%1\u201d?")
                .arg(displayName());
        question.informativeText = ZVLocalizedString("Your changes will be lost if you don\u2019t save them.");
        question.buttons = {ZVLocalizedString("Save"), ZVLocalizedString("Don\u2019t Save"),
                            ZVLocalizedString("Cancel")};
        if (!m_windowControllers.empty())
            question.parent = m_windowControllers.front()->window();
        switch (runDocumentAlert(question)) {
        case 0:
            // The document answers once it saved, or did not.
            saveDocumentForClosing([this, handler, contextInfo](bool saved) {
                if (handler)
                    handler(this, saved, contextInfo);
            });
            // The answer was handed to the callback above; going on would call the handler a
            // second time.
            return;
        case 1:
            shouldClose = true;
            break;
        default:
            shouldClose = false;
            break;
        }
    }
    if (handler)
        handler(this, shouldClose, contextInfo);
}

// This version answers before it returns. Without a file it makes no attempt and shows no alert,
// and answers false, so the document stays open; a failed save is presented first and then answers
// false.
void Document::saveDocumentForClosing(DidSaveForClosing didSave)
{
    bool saved = false;
    if (!m_fileURL.isEmpty()) {
        Error error;
        saved = saveToURL(m_fileURL, m_fileType, SaveOperation::Save, &error);
        if (!saved)
            presentError(error);
    }
    if (didSave)
        didSave(saved);
}

bool Document::presentError(const Error& error)
{
    if (DocumentController* controller = DocumentController::sharedDocumentController())
        return controller->presentError(error);
    // With an empty button list the message box adds its own OK button.
    runDocumentAlert({error.localizedDescription(), error.localizedFailureReason(), {}, nullptr});
    return false;
}

} // namespace platform
