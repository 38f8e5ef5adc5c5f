/*
 * Makes and registers the program's documents and stands between them and shared state: the
 * file-type tables, the last-used folders and the current PDF document. New images take one path:
 * the sheet's handlers deliver a request, an untitled document is made, its model is filled, and
 * only then is it added and shown. Errors are sorted by domain and code into silence, an open
 * alert, a save alert or the base class's presentation. The last-used folders are read at
 * construction, kept in memory and written back only by saveAs_export_saveValuesToUserDefaults.
 */
#include "app/ZVDocumentController.h"

#include "app/ZVApplication.h"
#include "app/ZVNewImageSheet.h"
#include "app/ZVWelcomeController.h"
#include "document/ZVDocument.h"
#include "model/IMMagickWand.h"
#include "model/ZVImageBuffer.h"
#include "opensave/ZVOS_Errors.h"
#include "platform/Bundle.h"
#include "platform/LocalizedString.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QHash>

namespace {

ZVDocumentControllerFormatsTable loadFormatsTable()
{
    const QByteArray text = platform::Bundle::mainBundle().dataForResource(QStringLiteral("fs"), QStringLiteral("formats"));
    return ZVDocumentControllerFormatsTable::parse(text);
}

// A key that was never stored gives a null string, not just an empty one;
// saveAs_export_saveValuesToUserDefaults relies on isNull to tell the two apart.
QString storedPath(const QString& key)
{
    const QVariant value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
    return value.isValid() ? value.toString() : QString();
}

} // namespace

ZVDocumentController::ZVDocumentController()
    : m_formats(loadFormatsTable()),
      m_saveAs_globalLastUsedPath(storedPath(SaveAsLastUsedPathKey)),
      m_export_globalLastUsedPath(storedPath(ExportLastUsedPathKey))
{
}

ZVDocumentController::~ZVDocumentController() = default;

// Null both when no shared controller exists and when it is of another class, so callers must test
// the result.
ZVDocumentController* ZVDocumentController::sharedDocumentController()
{
    return dynamic_cast<ZVDocumentController*>(platform::DocumentController::sharedDocumentController());
}

// One class serves every type, so the type makes no difference to the object made.
std::shared_ptr<platform::Document> ZVDocumentController::makeDocumentForType(const QString& type)
{
    return std::make_shared<ZVDocument>();
}

void ZVDocumentController::removeDocument(platform::Document* document)
{
    // The base class drops the document before the check runs. The check itself counts visible
    // document windows, not the entries of this list.
    platform::DocumentController::removeDocument(document);
    // Full screen ends when no document is left.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->_performFSCheck();
}

// Errors.

bool ZVDocumentController::presentError(const platform::Error& error)
{
    const QString& domain = error.domain();
    const int code = error.code();
    // These codes, like the other bare returns below, end without any alert; false says only that
    // nothing was recovered.
    if (domain == FakeErrorDomain && (code == 10004 || code == 10201))
        return false;
    if (domain == ZVOpenSaveErrorDomain) {
        if (code == ZVOSOpenedInNewDocumentsError)
            return false;
        // Any other code of this domain matches no later test and reaches the base class at the
        // end.
        if (code == ZVOSFileUnreadableError || code == ZVOSUnknownFormatError || code == ZVOSDamagedImageError) {
            showOpenAlert(error);
            return false;
        }
    }
    if (domain == PSDErrorDomain) {
        if (code == 10104 || code == 10105)
            return false;
        if (code == 10101 || code == 10102 || code == 10103) {
            showOpenAlert(error);
            return false;
        }
    }
    if (domain == MagickWandErrorDomain && code == 1) {
        showOpenAlert(error);
        return false;
    }
    // The two PDF codes part here: 10301 is a failed save and 10303 a failed open, and each gets
    // the matching alert. Another code, say 10302, goes to the base class.
    if (domain == PDFErrorDomain) {
        if (code == 10301) {
            showSaveAlert(ZVLocalizedString("An unknown error occured while trying to save PDF."));
            return false;
        }
        if (code == 10303) {
            showOpenAlert(error);
            return false;
        }
    }
    if (domain == ZVSaveErrorDomain && code == ZVSaveUnknownError) {
        showSaveAlert(ZVLocalizedString("An unknown error occured while trying to save file."));
        return false;
    }
    return platform::DocumentController::presentError(error);
}

void ZVDocumentController::showOpenAlert(const platform::Error& error)
{
    // The title is the file's bare name: a path of "/tmp/a/b.psd" gives "b.psd". An error without
    // the path key, or a path ending in a slash, gives an empty name and so the general title.
    const QString fileName = QFileInfo(error.userInfo().value(ZVOSFilePathKey).toString()).fileName();
    const QString title = fileName.isEmpty() ? ZVLocalizedString("Could not open") : fileName;
    runAlertModalWithMessage(ZVLocalizedString("Couldn't open the file. It may be corrupt or a file format that "
                                               "Zanvora doesn't recognize."),
                             title);
}

void ZVDocumentController::showSaveAlert(const QString& message)
{
    runAlertModalWithMessage(message, ZVLocalizedString("Could not save"));
}

void ZVDocumentController::runAlertModalWithMessage(const QString& message, const QString& title)
{
    // Without the application object there is no shared alert window, so the platform's document
    // alert shows the same text with a single OK button.
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->runAlertModalWithMessage(message, title);
    else
        platform::runDocumentAlert({title, message, {ZVLocalizedString("OK")}, nullptr});
}

// New images.

ZVNewImageSheet& ZVDocumentController::newImageSheet()
{
    // The handlers are set once, when the sheet is made. They capture this, which holds because
    // the controller owns the sheet.
    if (!m_newImageSheet) {
        m_newImageSheet = std::make_unique<ZVNewImageSheet>();
        m_newImageSheet->setNewImageHandler([this](const ZVNewImageRequest& request) { makeNewImageDocument(request); });
        m_newImageSheet->setNewImageFromClipboardHandler(
            [this](const ZVNewImageFromClipboardRequest& request) { makeNewImageFromClipboardDocument(request); });
    }
    return *m_newImageSheet;
}

// A running welcome window ends first.
static void closeWelcomeWindow()
{
    if (ZVWelcomeController* welcome = ZVWelcomeController::runningModally())
        welcome->closeModalNonBlocking();
}

void ZVDocumentController::newDocument()
{
    // The welcome window runs modally, and the New Image window is to run its own modal session.
    closeWelcomeWindow();
    newImageSheet().newDocument();
}

void ZVDocumentController::openDocument()
{
    closeWelcomeWindow();
    platform::DocumentController::openDocument();
}

// Unlike newDocument, this doesn't end a running welcome window.
void ZVDocumentController::newImageFromClipboard() { newImageSheet().newImageFromClipboard(); }

void ZVDocumentController::presets_configureAndLoadPresets() { newImageSheet().presets_configureAndLoadPresets(); }

bool ZVDocumentController::presets_loadPresetFromFile(const QString& path)
{
    return newImageSheet().presets_loadPresetFromFile(path);
}

// The document returned is not yet in the controller's list and has no windows; the caller fills
// its model and then calls addAndShow. On failure the error has already been presented, so callers
// just return null.
std::shared_ptr<ZVDocument> ZVDocumentController::makeUntitledNewImageDocument()
{
    platform::Error error;
    std::shared_ptr<ZVDocument> document =
        std::dynamic_pointer_cast<ZVDocument>(makeUntitledDocumentOfType(defaultType(), &error));
    if (!document) {
        presentError(error);
        return nullptr;
    }
    // Set before any window exists, because it governs the first showing.
    document->_setShouldFitImageOnSTartup(true);
    return document;
}

// The windows are made only after the document is listed, and shown only once they are made. Its
// image must be in place before this call.
void ZVDocumentController::addAndShow(const std::shared_ptr<ZVDocument>& document)
{
    addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
}

std::shared_ptr<ZVDocument> ZVDocumentController::makeNewImageDocument(const ZVNewImageRequest& request)
{
    std::shared_ptr<ZVDocument> document = makeUntitledNewImageDocument();
    if (!document)
        return nullptr;
    document->magickWand().newImageWithSize(request.size, request.resolution, request.resolutionType,
                                            request.backgroundColor.get(), request.transparentBackground);
    addAndShow(document);
    return document;
}

std::shared_ptr<ZVDocument> ZVDocumentController::makeNewImageFromClipboardDocument(
    const ZVNewImageFromClipboardRequest& request)
{
    // A clipboard without a picture ends the command quietly, with no alert and no document.
    if (request.image.isNull())
        return nullptr;
    // The clipboard's picture goes straight into a buffer, as its TIFF form would decode.
    ZVImageBuffer::Pointer buffer = ZVImageBuffer::initWithImage(request.image);
    // The buffer is made before the document, so a picture that can't be converted leaves no
    // half-made document behind.
    if (!buffer)
        return nullptr;

    std::shared_ptr<ZVDocument> document = makeUntitledNewImageDocument();
    if (!document)
        return nullptr;
    document->setIsCreatedNewOnOpen(true);
    IMMagickWand& model = document->magickWand();
    model.setImageUnits(request.resolutionType);
    // The request has one resolution, used for both directions: 72 gives 72 by 72.
    model.setImageResolution({request.resolution, request.resolution});
    // The buffer moves into the model, and the local pointer must not be used after this.
    model._newLoadCommonWithBuffer(std::move(buffer));
    addAndShow(document);
    return document;
}

// The PDF-open gate.

void ZVDocumentController::ZVOSF_Open_PDF_wait()
{
    // Waits while another holder keeps the lock.
    const std::lock_guard<std::mutex> wait(m_zvosf_pdf_usage);
}

void ZVDocumentController::print_runPageSetupForActiveDocument()
{
    // Does nothing when there is no current document or it isn't a ZVDocument.
    if (auto* document = dynamic_cast<ZVDocument*>(currentDocument()))
        document->runPageLayout();
}

void ZVDocumentController::setCurrentPDFDocument(ZVDocument* document)
{
    // Null lets go of the held document, which may destroy it if this was the last reference.
    if (!document) {
        m_currentPDFDocument.reset();
        return;
    }
    if (m_currentPDFDocument.get() == document)
        return;
    // Takes a share in the document's ownership, so it stays alive until another one or null is
    // set. A document that no shared_ptr owns yields null here.
    m_currentPDFDocument = document->weak_from_this().lock();
}

ZVDocument* ZVDocumentController::currentPDFDocument() const
{
    // The pointer is borrowed: it is good only while the document stays the current one or is held
    // elsewhere.
    return dynamic_cast<ZVDocument*>(m_currentPDFDocument.get());
}

// Document types.

const ZVDocumentControllerTypesTable& ZVDocumentController::globalTypesInfo()
{
    // Built at the first call, once even if threads race for it, and shared by every later call;
    // changes to the document types after that aren't seen.
    static const ZVDocumentControllerTypesTable table(platform::DocumentController::documentTypes());
    return table;
}

bool ZVDocumentController::isStringUsableUTI(const QString& string)
{
    return ZVDocumentControllerTypesTable::isStringUsableUTI(string);
}

QString ZVDocumentController::documentUTIforType(const QString& type) const
{
    return globalTypesInfo().documentUTIforType(type);
}

QStringList ZVDocumentController::allowedExtensionsForDocumentType(const QString& type) const
{
    return globalTypesInfo().allowedExtensionsForDocumentType(type);
}

// The answer rests on the type alone, so a null document is fine.
QByteArray ZVDocumentController::magickTypeFromType(const QString& type, const ZVDocument* document) const
{
    return globalTypesInfo().magickTypeFromType(type);
}

bool ZVDocumentController::hasMagickTypeForType(const QString& type) const
{
    return globalTypesInfo().hasMagickTypeForType(type);
}

QString ZVDocumentController::displayNameForType(const QString& type) const
{
    // The keys are the base class's display names, not type identifiers. Both PCD and PCDS become
    // "Photo CD", so a shown name can't be turned back into its format.
    static const QHash<QString, QString> shownAs = {
        {QStringLiteral("ZVM"), QStringLiteral("Zanvora")},
        {QStringLiteral("PSD"), QStringLiteral("Photoshop")},
        {QStringLiteral("FPX"), QStringLiteral("FlashPix")},
        {QStringLiteral("MIFF"), QStringLiteral("Magick")},
        {QStringLiteral("MTV"), QStringLiteral("MTV Raytracing")},
        {QStringLiteral("MVG"), QStringLiteral("Magick Vector")},
        {QStringLiteral("PCD"), QStringLiteral("Photo CD")},
        {QStringLiteral("PCDS"), QStringLiteral("Photo CD")},
        {QStringLiteral("WBMP"), QStringLiteral("Wireless BMP")},
        {QStringLiteral("JP2"), QStringLiteral("JPEG-2000")},
    };
    const QString baseName = platform::DocumentController::displayNameForType(type);
    // A name without an entry is its own default and passes through unchanged.
    return shownAs.value(baseName, baseName);
}

// Last-used folders.

void ZVDocumentController::saveAs_setGlobalLastUsedPath(const QString& path)
{
    // Qt treats a null and an empty string as equal, so passing one while the other is held
    // changes nothing. That matters at saving, where only a null one removes the key.
    if (path != m_saveAs_globalLastUsedPath)
        m_saveAs_globalLastUsedPath = path;
}

void ZVDocumentController::export_setGlobalLastUsedPath(const QString& path)
{
    if (path != m_export_globalLastUsedPath)
        m_export_globalLastUsedPath = path;
}

void ZVDocumentController::saveAs_export_saveValuesToUserDefaults() const
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // A null folder removes its key, so the next launch reads null again; an empty but non-null
    // one is stored as it is.
    const auto store = [&](const QString& path, const QString& key) {
        if (path.isNull())
            defaults.removeObjectForKey(key);
        else
            defaults.setObject(path, key);
    };
    store(m_saveAs_globalLastUsedPath, SaveAsLastUsedPathKey);
    store(m_export_globalLastUsedPath, ExportLastUsedPathKey);
}
