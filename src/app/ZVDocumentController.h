#pragma once

// The application's document controller: it makes ZVDocument objects, turns
// the program's errors into the texts the person sees, holds the PDF-open
// gate that a document's read passes, answers the documents and the save
// panels about file types (the document-type table and the formats table
// "fs" of type "formats"), and keeps the application-wide folders last used
// for Save As and for export. The application makes one at launch; it is
// the shared document controller while it lives.
//
//   auto* controller = ZVDocumentController::sharedDocumentController();
//   controller->magickTypeFromType("public.png", nullptr);   // "PNG"
//   controller->presentError(error);                          // the open alert, or nothing

#include "app/ZVDocumentControllerFormatsTable.h"
#include "app/ZVDocumentControllerTypesTable.h"
#include "document/ZVDocumentServices.h"
#include "platform/DocumentController.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

class ZVDocument;
class ZVNewImageSheet;
struct ZVNewImageFromClipboardRequest;
struct ZVNewImageRequest;

class ZVDocumentController : public platform::DocumentController, public ZVDocumentControllerServices {
public:
    static inline const QString FakeErrorDomain = QStringLiteral("ZVFakeErrorDomain");
    static inline const QString PSDErrorDomain = QStringLiteral("ZVPSDErrorDomain");
    static inline const QString MagickWandErrorDomain = QStringLiteral("IMMagickWandErrorDomain");
    static inline const QString PDFErrorDomain = QStringLiteral("ZVPDFErrorDomain");
    static inline const QString SaveAsLastUsedPathKey = QStringLiteral("SavedValue_Global_SaveAs_LastUsedPath");
    static inline const QString ExportLastUsedPathKey = QStringLiteral("SavedValue_Global_Export_LastUsedPath");

    // Reads the formats table (a malformed one fails an assertion and
    // leaves the table empty) and the last-used folders.
    ZVDocumentController();
    ~ZVDocumentController() override;

    // The shared document controller when it is this class, else none.
    static ZVDocumentController* sharedDocumentController();

    // Opening and the documents.

    void removeDocument(platform::Document* document) override;
    // The Open command; a running welcome window ends first.
    void openDocument() override;
    // Shows the open alert, the save alert or nothing for the program's own
    // errors (always answering false); every other error is the base
    // class's to present.
    bool presentError(const platform::Error& error) override;

    // New images.

    // The New command: the New Image window, run modally; a running welcome
    // window ends first.
    void newDocument();
    // The New from Clipboard command: a document of the clipboard's image.
    void newImageFromClipboard();
    void presets_configureAndLoadPresets();
    bool presets_loadPresetFromFile(const QString& path);
    // The window's controller, made on first use.
    ZVNewImageSheet& newImageSheet();
    // What the window's OK and the clipboard command make: an untitled
    // document of the default type that fits its image at first showing,
    // added and shown.
    std::shared_ptr<ZVDocument> makeNewImageDocument(const ZVNewImageRequest& request);
    std::shared_ptr<ZVDocument> makeNewImageFromClipboardDocument(const ZVNewImageFromClipboardRequest& request);

    // The Page Setup command: the current document's page setup.
    void print_runPageSetupForActiveDocument();

    // The PDF-open gate.

    void ZVOSF_Open_PDF_wait() override;
    void setCurrentPDFDocument(ZVDocument* document) override;
    ZVDocument* currentPDFDocument() const;

    // Document types, read once from the document-type table for the process.

    static const ZVDocumentControllerTypesTable& globalTypesInfo();
    static bool isStringUsableUTI(const QString& string);
    QString documentUTIforType(const QString& type) const override;
    QStringList allowedExtensionsForDocumentType(const QString& type) const override;
    QByteArray magickTypeFromType(const QString& type, const ZVDocument* document) const override;
    bool hasMagickTypeForType(const QString& type) const override;
    // The base class's name, with the framework's format names spelled out.
    QString displayNameForType(const QString& type) const override;
    QString defaultType() const override { return platform::DocumentController::defaultType(); }

    // The formats table.

    QVariantList _fFormats_allFormatsInfo() const override { return m_formats.allFormatsInfo(); }
    QVariantList _fFormats_mainFormatsInfo() const override { return m_formats.mainFormatsInfo(); }
    std::optional<QVariantMap> _fFormats_infoForFull(const QString& fullFormat) const override
    {
        return m_formats.infoForFull(fullFormat);
    }

    // The application-wide last-used folders.

    void saveAs_setGlobalLastUsedPath(const QString& path) override;
    void export_setGlobalLastUsedPath(const QString& path) override;
    QString saveAs_getGlobalLastUsedPath() const override { return m_saveAs_globalLastUsedPath; }
    QString export_getGlobalLastUsedPath() const override { return m_export_globalLastUsedPath; }
    // At quit: each folder under its key, a key without a folder removed.
    void saveAs_export_saveValuesToUserDefaults() const;

protected:
    std::shared_ptr<platform::Document> makeDocumentForType(const QString& type) override;
    // The application-modal alert; the application shows it.
    virtual void runAlertModalWithMessage(const QString& message, const QString& title);

private:
    void showOpenAlert(const platform::Error& error);
    void showSaveAlert(const QString& message);
    std::shared_ptr<ZVDocument> makeUntitledNewImageDocument();
    void addAndShow(const std::shared_ptr<ZVDocument>& document);

    std::mutex m_zvosf_pdf_usage;
    std::shared_ptr<platform::Document> m_currentPDFDocument;
    ZVDocumentControllerFormatsTable m_formats;
    QString m_saveAs_globalLastUsedPath;
    QString m_export_globalLastUsedPath;
    std::unique_ptr<ZVNewImageSheet> m_newImageSheet;
};
