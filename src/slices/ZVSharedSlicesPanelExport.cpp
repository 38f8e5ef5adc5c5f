// The optimise panel's export of the slices, and the Export, Cancel and
// Help buttons of document mode: the whole image written as one file.

#include "slices/ZVSharedSlicesPanelController.h"

#include "app/ZVApplication.h"
#include "document/ZVDocument.h"
#include "document/ZVDocumentSheets.h"
#include "document/ZVSavePanel.h"
#include "platform/KeyCodes.h"
#include "platform/LocalizedString.h"
#include "slices/ZVSlicesController.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr int kExportForWebHelpTag = 10318;

// The save panel's end: the whole image written to the path (none when
// cancelled), then the mode ends either way.
void documentExportSavePanelDidEnd(const QPointer<ZVSharedSlicesPanelController>& panel,
                                   const ZVDocumentSlices::Slice& slice, const QString& path)
{
    ZVDocument* locked = panel ? panel->lockedDocument() : nullptr;
    if (!locked)
        return;
    if (!path.isEmpty()) {
        locked->export_setLastUsedPath(QFileInfo(path).absolutePath(), false);
        if (auto* controller = dynamic_cast<ZVSlicesController*>(locked->slicesController()))
            controller->saveDocumentSlice(slice, path);
    }
    // A cancelled save panel ends the whole-image export too.
    if (panel)
        panel->documentModeCancel();
}

} // namespace

// The Export button and the panel's own command: the document's Export for Web.
void ZVSharedSlicesPanelController::exportForWeb()
{
    if (ZVDocument* document = currentDocument())
        document->menu_ExportForWeb();
}

void ZVSharedSlicesPanelController::showExportHelp()
{
    if (const auto& showHelp = ZVDocumentSheets::shared().showContextSpecificMenuForTag)
        showHelp(kExportForWebHelpTag);
}

void ZVSharedSlicesPanelController::documentModeExport()
{
    ZVDocument* document = m_lockedDocument;
    ZVDocumentSlices* slices = document ? document->slicesController() : nullptr;
    const Slice slice = slices ? slices->selectedSlice() : nullptr;
    ZVDocumentWindowController* windowController = document ? document->mainWindowController() : nullptr;
    QWidget* window = windowController ? windowController->window() : nullptr;
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!slice || !window || !application) {
        documentModeCancel();
        return;
    }
    const QVariantMap settings = slice->settings;
    slices->_setDocumentLastSliceInfo(settings);
    _setLastSliceInfo(settings);
    const QString extension = ZVSlicesController::fileExtensionForFormat(settings.value(ZVSliceKeys::format).toString());

    auto* panel = new ZVSavePanel(window);
    panel->setObjectName(QStringLiteral("ZVDocumentWebExportSavePanel"));
    panel->setPrompt(ZVLocalizedString("Export"));
    panel->setAllowedFileTypes({extension});
    panel->setAllowsOtherFileTypes(true);
    const QString folder = document->export_getLastUsedPath();
    if (!folder.isEmpty())
        panel->setDirectoryURL(QUrl::fromLocalFile(folder));
    panel->setNameFieldStringValue(QStringLiteral("%1.%2").arg(slice->name, extension));
    if (m_optimizeWindow)
        m_optimizeWindow->hide();

    QObject::connect(panel, &QDialog::finished, panel, [application, panel](int result) {
        application->endSheet(panel, result == QDialog::Accepted ? ZVApplication::ModalResponseOK
                                                                : ZVApplication::ModalResponseCancel);
    });
    // The document may close while the panel is up, and the mode with it.
    const QPointer<ZVSharedSlicesPanelController> self(this);
    application->beginSheet(panel, window, [self, slice](QWidget* sheet, int returnCode) {
        auto* ended = static_cast<ZVSavePanel*>(sheet);
        const QString path = returnCode == ZVApplication::ModalResponseOK ? ended->URL().toLocalFile() : QString();
        ended->deleteLater();
        // The panel is still inside its own end: an error's alert would run
        // its deletion under it.
        QMetaObject::invokeMethod(
            qApp, [self, slice, path] { documentExportSavePanelDidEnd(self, slice, path); }, Qt::QueuedConnection);
    });
}

void ZVSharedSlicesPanelController::documentModeCancel()
{
    m_isDocumentMode = false;
    // The document releases this panel: nothing of it is touched afterwards.
    if (ZVDocument* document = m_lockedDocument)
        document->cleanupAfterWebExport();
}

// Return and Enter are the Export button's, Escape the Cancel button's.
bool ZVSharedSlicesPanelController::performKeyEquivalent(const ZVViewEvent& event)
{
    if (!m_isDocumentMode || event.type != ZVViewEvent::Type::KeyDown)
        return false;
    if (event.keyCode == platform::MacKey::Return || event.keyCode == platform::MacKey::KeypadEnter) {
        documentModeExport();
        return true;
    }
    if (event.keyCode == platform::MacKey::Escape) {
        documentModeCancel();
        return true;
    }
    return false;
}
