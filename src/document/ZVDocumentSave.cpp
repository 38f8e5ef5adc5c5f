// The document's Save, Save As and Save To: what to do before a file is
// written (can the file's format hold the document, the save-merged alert,
// the JPEG quality sheet), the save panel with the Save As options, the
// platform's save with the document's own completion, and the progress
// sheet of a layered save.

#include "document/ZVDocument.h"

#include "document/ZVDocumentSheets.h"
#include "document/ZVSavePanel.h"
#include "document/ZVSaveProgressController.h"
#include "model/IMMagickWand.h"
#include "platform/AtomicFile.h"
#include "platform/DocumentController.h"
#include "platform/LocalizedString.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cerrno>

namespace {

// These are compared through hasTypeIdentifier, which also matches a document whose type is stored
// as a name.
const QString kJPEGType = QStringLiteral("public.jpeg");
const QString kPNGType = QStringLiteral("public.png");
const QString kTIFFType = QStringLiteral("public.tiff");
const QString kPDFType = QStringLiteral("com.adobe.pdf");

// The save-panel codes of a sheet's end.
constexpr int kSavePanelOK = 1;
constexpr int kSavePanelCancel = 0;

// The write keeps the main thread from the event loop, so the sheet must be
// on the screen before it starts. Input waits meanwhile.
void waitUntilExposed(QWidget* sheet)
{
    // Waits at most half a second, so a sheet that never gets exposed, for instance in a minimized
    // window, cannot hold up the save. A sheet that is hidden meanwhile ends the wait at once.
    QElapsedTimer waited;
    waited.start();
    while (sheet->isVisible() && !(sheet->windowHandle() && sheet->windowHandle()->isExposed())
           && waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
    // One more round after the exposure, so that the sheet's pending paint events are handled
    // before the write blocks the loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Types.

QString ZVDocument::typeIdentifierOf(const QString& type)
{
    // A type may be a document type's name or already an identifier. When the lookup has no
    // answer, or there is no controller, the type comes back unchanged.
    const ZVDocumentControllerServices* controller = ZVDocumentControllerServices::shared();
    const QString identifier = controller ? controller->documentUTIforType(type) : QString();
    return identifier.isEmpty() ? type : identifier;
}

bool ZVDocument::hasTypeIdentifier(const QString& uti) const
{
    // Both forms of the type are tried, the stored text first and then its identifier. An empty
    // type matches nothing.
    return !fileType().isEmpty() && (fileType() == uti || typeIdentifierOf(fileType()) == uti);
}

QStringList ZVDocument::writableTypes()
{
    // Names and identifiers go into one list, so a caller can look a type up in either form. Types
    // whose role is not Editor, such as those the application only views, are left out.
    QStringList types;
    for (const QVariant& entry : platform::DocumentController::documentTypes()) {
        const QVariantMap documentType = entry.toMap();
        if (documentType.value(QStringLiteral("CFBundleTypeRole")).toString() != QLatin1String("Editor"))
            continue;
        const QString name = documentType.value(QStringLiteral("CFBundleTypeName")).toString();
        if (!name.isEmpty())
            types.append(name);
        types.append(documentType.value(QStringLiteral("LSItemContentTypes")).toStringList());
    }
    return types;
}

// The checks.

bool ZVDocument::_saveAs_canPerformSaveOperation() const
{
    // True means that Save may write over the present file without losing layers. A document with
    // no file or no type has nothing to write over.
    if (fileURL().isEmpty() || fileType().isEmpty())
        return false;
    const QStringList writable = writableTypes();
    if (!writable.contains(fileType()) && !writable.contains(typeIdentifierOf(fileType())))
        return false;
    // The document's own layers, not those of whichever document the layers
    // palette shows: a layered document must never be written flat unasked.
    const auto layersCount = m_magickWand->orderedLayersList().size();
    // One layer fits any writable format; from two on, only the layered format holds them.
    if (layersCount >= 2 && !hasTypeIdentifier(layeredFormatUTI))
        return false;
    // A PDF is never written over, not even with a single layer.
    return !hasTypeIdentifier(kPDFType);
}

bool ZVDocument::_saveMerged_canSaveOverCurrentLocation() const
{
    // The merged alert offers to overwrite the file, so it needs one that the document really
    // owns. A document that was made new on opening counts as having none.
    if (fileURL().isEmpty() || wasCreatedNewDocumentOnOpen())
        return false;
    return hasTypeIdentifier(kJPEGType) || hasTypeIdentifier(kPNGType) || hasTypeIdentifier(kTIFFType);
}

bool ZVDocument::_save_keepsFewerBitsPerChannel() const
{
    // A 16-bit PNG saved in place asks first; the same document in the layered format does not,
    // nor does a file with 8 bits.
    return m_fileBitsPerChannel > 8 && !fileURL().isEmpty() && !wasCreatedNewDocumentOnOpen()
        && !hasTypeIdentifier(layeredFormatUTI);
}

// Stores the answer for the next saveDocument: with true it writes over the file, with false it
// skips the alert and opens the save panel.
void ZVDocument::saveMerged_setSaveMergedValue(bool saveMerged)
{
    m_saveMerged_global_allowedToOverwrite = saveMerged;
    m_saveMerged_global_alertSheetWasPresented = true;
}

// An answer holds for one save only. Without this reset, a later Save would overwrite the file or
// open the panel without asking.
void ZVDocument::_saveMerged_resetValues()
{
    m_saveMerged_global_allowedToOverwrite = false;
    m_saveMerged_global_alertSheetWasPresented = false;
}

void ZVDocument::setSaveJpegQualityIsSavedWithValue(float quality)
{
    // The flag lets the next saveDocument go past the quality sheet. Without it, that Save would
    // show the sheet again instead of writing.
    m_saveAs_JPEGqualityValue = quality;
    m_saveAs_JPEGqualitySaved = true;
}

// The commands.

void ZVDocument::saveDocument()
{
    // Comes first, so that text still being edited is part of the document before its layers are
    // counted and written.
    commitTextEditing();
    // Saving may take several passes. A pass that needs an answer shows its sheet and returns; the
    // answer is kept in members, and a later call passes that question and goes on to the next.
    ZVDocumentWindowController* windowController = mainWindowController();

    // A flat file that would lose its layers or its deeper channels asks first.
    const bool losesSomething = !_saveAs_canPerformSaveOperation() || _save_keepsFewerBitsPerChannel();
    if (losesSomething && !m_saveMerged_global_allowedToOverwrite) {
        // The alert appears once, and only where a merged write over the file is possible. After a
        // refusal, or for an untitled document or a PDF, the save panel opens instead.
        if (!m_saveMerged_global_alertSheetWasPresented && _saveMerged_canSaveOverCurrentLocation()) {
            if (windowController)
                windowController->showSaveMergedImageAlertSheet();
            return;
        }
        // Not the document's own Save As: the quality choice and the
        // need-from-panel flags stay as they are.
        runModalSavePanelForSaveOperation(platform::SaveOperation::SaveAs, {}, nullptr);
        _saveMerged_resetValues();
        return;
    }

    // Returns without resetting the merged answer, so a layered JPEG that was already allowed is
    // not asked about again when the save resumes after the quality sheet.
    if (!fileURL().isEmpty() && hasTypeIdentifier(kJPEGType) && !m_saveAs_JPEGqualitySaved) {
        if (windowController)
            windowController->jpegSave_showSheetWithQuaityValue(m_saveAs_JPEGqualityValue);
        return;
    }
    if (m_saveAs_JPEGqualitySaved)
        m_directSave = true;
    saveDocumentInBase({}, nullptr);
    _saveMerged_resetValues();
    if (windowController)
        windowController->synchronizeWindowTitleWithDocumentName();
}

void ZVDocument::saveDocumentAs()
{
    beginSaveAs({});
}

void ZVDocument::beginSaveAs(DidSaveHandler didSave)
{
    commitTextEditing();
    // The quality confirmed for the old file does not count for a new one: unless it is set again,
    // the next Save over a JPEG shows the quality sheet.
    m_saveAs_JPEGqualitySaved = false;
    m_save_needToTakeJPEG2000QualityFromPanel = true;
    m_save_needToTakeTIFFCompressionFromPanel = true;
    runModalSavePanelForSaveOperation(platform::SaveOperation::SaveAs, std::move(didSave), nullptr);
}

void ZVDocument::saveDocumentForClosing(DidSaveForClosing didSave)
{
    // With a file, the platform's own closing save does the work. Only an untitled document takes
    // the panel, which ends later, so its answer arrives through the handler.
    if (!fileURL().isEmpty()) {
        platform::Document::saveDocumentForClosing(std::move(didSave));
        return;
    }
    // Cancelling the panel cancels the close or the quit. The close goes on
    // once the panel's own end has returned: the panel belongs to the window
    // that closes.
    std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
    beginSaveAs([lifetime, didSave = std::move(didSave)](ZVDocument*, bool saved, void*) {
        // The timer hangs on the application and not on the document, and the weak pointer is
        // tested again when it fires, because the document may be gone by then.
        QTimer::singleShot(0, QCoreApplication::instance(), [lifetime, didSave, saved] {
            if (lifetime.lock() && didSave)
                didSave(saved);
        });
    });
}

void ZVDocument::saveDocumentTo()
{
    // Unlike beginSaveAs, this keeps the confirmed JPEG quality and the need-from-panel flags, and
    // there is no caller waiting for the result.
    runModalSavePanelForSaveOperation(platform::SaveOperation::SaveTo, {}, nullptr);
}

void ZVDocument::saveDocumentWithDelegate(DidSaveHandler didSave, void* contextInfo)
{
    // Goes straight to the write, past the merged alert and the quality sheet of saveDocument. The
    // caller's handler gets the context pointer back unchanged.
    saveDocumentInBase(std::move(didSave), contextInfo);
}

void ZVDocument::performDirectSave()
{
    // Writes without asking anything, then drops the merged answer, so that the next ordinary Save
    // asks again.
    m_directSave = true;
    saveDocumentInBase({}, nullptr);
    _saveMerged_resetValues();
}

// The platform's Save: over the file, or through the panel without one.
void ZVDocument::saveDocumentInBase(DidSaveHandler didSave, void* contextInfo)
{
    // Without a file the handler travels on to the panel, so the caller hears of a cancel there as
    // well as of a finished save.
    if (fileURL().isEmpty()) {
        runModalSavePanelForSaveOperation(platform::SaveOperation::SaveAs, std::move(didSave), contextInfo);
        return;
    }
    saveToURL(fileURL(), fileType(), platform::SaveOperation::Save, std::move(didSave), contextInfo);
}

// The save panel.

void ZVDocument::runModalSavePanelForSaveOperation(platform::SaveOperation saveOperation, DidSaveHandler didSave,
                                                   void* contextInfo)
{
    ZVDocumentWindowController* windowController = mainWindowController();
    QWidget* window = windowController ? windowController->window() : nullptr;
    auto* panel = new ZVSavePanel(window);
    prepareSavePanel(panel);

    std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
    // Runs once when the panel ends, long after this method has returned. It therefore holds the
    // handler by value and the document only weakly.
    const auto saveWithPanel = [lifetime, saveOperation, didSave, contextInfo](QWidget* sheet) {
        auto* ended = static_cast<ZVSavePanel*>(sheet);
        // Deleted later and not at once, because this runs inside the panel's own finished signal
        // and its result and URL are still read below.
        ended->deleteLater();
        const auto document = lifetime.lock();
        if (!document)
            return;
        // A cancel is reported as not saved; otherwise a close or quit waiting for the answer
        // would never get one.
        if (ended->result() != QDialog::Accepted) {
            if (didSave)
                didSave(*document, false, contextInfo);
            return;
        }
        const QUrl url = ended->URL();
        const QString type = (*document)->fileTypeFromLastRunSavePanel();
        (*document)->saveToURL(url, type, saveOperation, didSave, contextInfo);
    };
    // The panel is also the connection's context, so the connection goes away together with it.
    QObject::connect(panel, &QDialog::finished, panel, [panel, window, saveWithPanel](int result) {
        const int code = result == QDialog::Accepted ? kSavePanelOK : kSavePanelCancel;
        // Ending tells the document the panel closed; a sheet's end then saves.
        ZVDocumentSheets::shared().endSheetWithReturnCode(panel, code);
        // With a window, ending the sheet already runs saveWithPanel, and calling it here as well
        // would save twice. Without one there is no sheet to run it.
        if (!window)
            saveWithPanel(panel);
    });
    if (window) {
        ZVDocumentSheets::shared().beginSheet(panel, window, saveWithPanel);
    } else {
        // There is no window to attach a sheet to, so the panel stands alone and blocks the whole
        // application instead.
        panel->setWindowModality(Qt::ApplicationModal);
        panel->show();
    }
}

bool ZVDocument::prepareSavePanel(ZVSavePanel* savePanel)
{
    std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
    // Registered for both the export and the ordinary path, so savePanelWasClosed runs however the
    // panel was prepared.
    ZVDocumentSheets::shared().addCloseCallbackForSavePanelSheet(
        savePanel, [lifetime](QWidget* panel, int closeResult) {
            if (const auto document = lifetime.lock())
                (*document)->savePanelWasClosed(panel, closeResult);
        });

    const ZVDocumentWindowController* windowController = mainWindowController();
    QString title = windowController && windowController->window() ? windowController->window()->windowTitle()
                                                                     : QString();
    // Qt replaces this placeholder in a window title with the modified mark. Left in, it would end
    // up in the suggested file name.
    title.remove(QStringLiteral("[*]"));
    ZVDocumentSavePanelController* options = savepanelController();
    if (options && options->export_inProgress()) {
        // The Export sheet prepares its own panel.
        if (!title.isEmpty())
            savePanel->setNameFieldStringValue(title);
        options->prepareExportPanel(savePanel, this);
        return true;
    }
    if (options) {
        options->setLastDocument(this);
        options->setJPEGQuality(m_saveAs_JPEGqualityValue, m_save_jpeg2000Quality, m_save_tiffCompressionIndex);
        // The count comes from this document's own layers, as in the check before a Save.
        options->_saveAs_setCurrentFileType(fileType(), int(m_magickWand->orderedLayersList().size()));
    }
    if (!title.isEmpty())
        savePanel->setNameFieldStringValue(title);
    if (options) {
        options->prepareSavePanel(savePanel, this);
        options->setCurrentDocumentURL(fileURL());
    } else {
        // Without the options controller the panel gets only the suggested name and the last used
        // folder; fileTypeFromLastRunSavePanel then falls back to the layered format.
        savePanel->setDirectoryURL(QUrl::fromLocalFile(saveAs_getLastUsedPath()));
    }
    return true;
}

void ZVDocument::savePanelWasClosed(QWidget* savePanel, int closeResult)
{
    ZVDocumentSavePanelController* options = savepanelController();
    if (!options)
        return;
    // Takes back the pointer that prepareSavePanel handed over, so the options do not keep a
    // document that may close later.
    options->setLastDocument(nullptr);
    // After a cancel no save follows, so the failure is reported here. After OK,
    // zanvoraDocument_didSave reports the real outcome once the file has been written.
    if (closeResult == kSavePanelCancel)
        options->export_DidFinishProcessAndSaved(false);
}

QString ZVDocument::fileTypeFromLastRunSavePanel()
{
    ZVDocumentSavePanelController* options = savepanelController();
    const QString type = options ? options->fileTypeFromLastRunSavePanel() : QString();
    // The layered format is the fallback because it holds all the layers.
    return type.isEmpty() ? layeredFormatUTI : type;
}

// Saving.

void ZVDocument::saveToURL(const QUrl& url, const QString& type, platform::SaveOperation saveOperation,
                           DidSaveHandler didSave, void* contextInfo)
{
    // The progress sheet lets the event loop run (without input) until it
    // shows; nothing it runs may take the document away meanwhile.
    const std::shared_ptr<platform::Document> keep = weak_from_this().lock();
    const ZVDocumentSavePanelController* options = savepanelController();
    // Read before the write, since it decides below which operation is carried out.
    const bool copyBoxIsOn = options && options->_saveAs_savingAsCopy();
    // Must start from zero for each save: zanvoraDocument_didSave clears the change count only
    // when it finds exactly 1.
    m_saveOKCounter = 0;
    const SaveCompletionContext context{std::move(didSave), contextInfo};

    m_saveProgressSheetWasShowed = false;
    // Only a layered save shows the sheet. The type is resolved first, so the format's name works
    // as well as its identifier.
    if (typeIdentifierOf(type) == layeredFormatUTI) {
        showSaveProgressPanel();
        m_saveProgressSheetWasShowed = true;
    }
    // Save As with the copy box on becomes Save To, so the document does not move to the new file.
    // A plain Save ignores the box.
    const platform::SaveOperation operation
        = copyBoxIsOn && saveOperation == platform::SaveOperation::SaveAs ? platform::SaveOperation::SaveTo
                                                                          : saveOperation;
    std::weak_ptr<ZVDocument*> lifetime = m_lifetime;
    // The completion runs inside this call, before it returns, so the caller's handler is done
    // before the sheet is hidden below.
    saveToURLInBase(url, type, operation,
                    [lifetime, context](ZVDocument*, bool saved, void*) {
                        if (const auto document = lifetime.lock())
                            (*document)->zanvoraDocument_didSave(saved, context);
                    },
                    nullptr);
    // After a failed write the flag is already false, because the overload with the error has
    // hidden the sheet, so it is not ended a second time.
    if (m_saveProgressSheetWasShowed)
        hideSaveProgressPanel();
}

bool ZVDocument::saveToURL(const QUrl& url, const QString& type, platform::SaveOperation saveOperation,
                           platform::Error* error)
{
    if (platform::Document::saveToURL(url, type, saveOperation, error))
        return true;
    // The sheet has to go before saveToURLInBase shows the error or asks for another file, as both
    // happen right after this returns.
    if (m_saveProgressSheetWasShowed) {
        hideSaveProgressPanel();
        m_saveProgressSheetWasShowed = false;
    }
    return false;
}

// The platform's save: a failure is shown to the person before the caller hears of it.
void ZVDocument::saveToURLInBase(const QUrl& url, const QString& type, platform::SaveOperation saveOperation,
                                 const DidSaveHandler& didSave, void* contextInfo)
{
    platform::Error error;
    const bool saved = saveToURL(url, type, saveOperation, &error);
    // Only a Save over the present file leads to the offer of another one. A Save As refused for
    // the same reason just shows the error, since the person chose that place in the panel.
    const bool mayChooseAnotherFile
        = !saved && saveOperation == platform::SaveOperation::Save && isPermissionError(error);
    if (!saved && !mayChooseAnotherFile)
        presentError(error);
    const bool choseAnotherFile = mayChooseAnotherFile && askToSaveElsewhere(error);
    // The caller hears false even if the person picks "Save As...", so a pending close stops. The
    // panel opens only afterwards, with no handler, and its save is not reported to that caller.
    if (didSave)
        didSave(this, saved, contextInfo);
    if (choseAnotherFile)
        runModalSavePanelForSaveOperation(platform::SaveOperation::SaveAs, {}, nullptr);
}

bool ZVDocument::isPermissionError(const platform::Error& error)
{
    // The domain must match too, because the same number can mean something else in another
    // domain.
    return error.domain() == platform::AtomicFile::ErrorDomain && (error.code() == EACCES || error.code() == EPERM);
}

// The file stays as it was; the person may save the document elsewhere.
bool ZVDocument::askToSaveElsewhere(const platform::Error& error) const
{
    platform::DocumentAlert alert;
    alert.messageText = error.localizedDescription();
    alert.informativeText = error.localizedFailureReason();
    alert.buttons = {ZVLocalizedString("Save As..."), ZVLocalizedString("Cancel")};
    const ZVDocumentWindowController* windowController = mainWindowController();
    alert.parent = windowController ? windowController->window() : nullptr;
    // The answer is the index of the button, so 0 is "Save As..." and anything else leaves things
    // as they are. The order of the buttons above must not change without this line.
    return platform::runDocumentAlert(alert) == 0;
}

void ZVDocument::zanvoraDocument_didSave(bool didSave, const SaveCompletionContext& context)
{
    // A reported success alone is not enough. If the counter is not 1, the document keeps its
    // unsaved changes and the window title is not renewed.
    if (didSave && m_saveOKCounter == 1) {
        zanvoraUpdateChangeCount(kChangeCleared);
        // A Save As names the window after the new file; a copy leaves it.
        if (ZVDocumentWindowController* windowController = mainWindowController())
            windowController->synchronizeWindowTitleWithDocumentName();
    }
    // Called after the change count is cleared, so a caller that goes on to close the document
    // finds it in its saved state.
    if (context.didSave)
        context.didSave(this, didSave, context.contextInfo);
    // Runs for failed saves too, so the options learn the outcome either way; a cancelled panel is
    // reported by savePanelWasClosed instead.
    if (ZVDocumentSavePanelController* options = savepanelController())
        options->export_DidFinishProcessAndSaved(didSave);
}

// The progress sheet.

void ZVDocument::showSaveProgressPanel()
{
    // Made at the first layered save and kept for later ones, so the progress has to go back to 0
    // each time or the bar would open where the last save ended.
    if (!m_saveProgressController)
        m_saveProgressController = std::make_unique<ZVSaveProgressController>();
    m_saveProgressController->setProgress(0);
    const ZVDocumentWindowController* windowController = mainWindowController();
    QWidget* window = windowController ? windowController->window() : nullptr;
    if (!window)
        return;
    QWidget* sheet = m_saveProgressController->saveWindow();
    // The sheet is only hidden at its end, not deleted, because its controller shows the same
    // window again for the next save.
    ZVDocumentSheets::shared().beginSheet(sheet, window, [](QWidget* ended) { ended->hide(); });
    waitUntilExposed(sheet);
}

void ZVDocument::hideSaveProgressPanel()
{
    if (m_saveProgressController)
        ZVDocumentSheets::shared().endSheet(m_saveProgressController->saveWindow());
}

void ZVDocument::currentSaveOperationDidReportProgress(float percent)
{
    // The value is kept whichever thread reports it, but the bar is a widget and may be touched
    // only on the application's main thread.
    m_lastReportedSaveProgress = percent;
    // The Export sheet's estimate saves on a thread of its own.
    if (m_saveProgressController && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        m_saveProgressController->setProgress(percent);
}
