#pragma once

// The document controller of the document architecture: the application's
// document types, the open documents, making and opening documents, the open
// panel (a non-native file dialog, so option views can sit inside it), the
// recent documents with their Open Recent menu, and error presentation. The
// first controller made is the shared one. Main thread only.
//
// The document types are the information entries of the resource
// "DocumentTypes" of type "plist": "CFBundleDocumentTypes" (an array of
// dictionaries with "CFBundleTypeName", "CFBundleTypeRole",
// "LSItemContentTypes" and "CFBundleTypeExtensions") and the type
// declarations "UTExportedTypeDeclarations" and "UTImportedTypeDeclarations"
// ("UTTypeIdentifier", "UTTypeDescription", "UTTypeConformsTo",
// "UTTypeTagSpecification" with "public.filename-extension").
//
//   auto document = controller.openDocumentWithContentsOfURL(url, true, &error);
//   if (!document)
//       controller.presentError(error);

#include "platform/Document.h"
#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QMenu;

namespace platform {

inline const QString DocumentControllerErrorDomain = QStringLiteral("ZVDocumentControllerErrorDomain");

enum DocumentControllerErrorCode : int {
    DocumentTypeUnknownError = 1, // no document type of the application takes the file
    DocumentClassMissingError,    // the application makes no document of the type
};

class DocumentController {
public:
    // Where the recent documents are kept between launches.
    static inline const QString RecentDocumentsKey = QStringLiteral("ZVRecentDocumentURLs");
    static constexpr int maximumRecentDocumentCount = 10;

    DocumentController();
    virtual ~DocumentController();
    DocumentController(const DocumentController&) = delete;
    DocumentController& operator=(const DocumentController&) = delete;

    // The first controller made, while it lives; none before.
    static DocumentController* sharedDocumentController();

    // Document types.

    // Read once from the resource; an empty map when it is missing or bad.
    static const QVariantMap& documentTypesInfo();
    // Replaces the information for tests; nothing restores the resource's.
    static void setDocumentTypesInfoForTesting(std::optional<QVariantMap> info);
    // The "CFBundleDocumentTypes" entries.
    static QVariantList documentTypes();
    // Whether the type identifier is the other one or declares conformance
    // to it, directly or through its parents (system and declared types).
    static bool typeConformsTo(const QString& typeIdentifier, const QString& conformsTo);

    // The name of the first document type whose role is "Editor".
    QString defaultType() const;
    // The document type that lists the file's extension (any case): its
    // name; an error when none does.
    QString typeForContentsOfURL(const QUrl& url, Error* error) const;
    // The type's name for people: a document type's name, a declared type's
    // description, else the type itself.
    virtual QString displayNameForType(const QString& type) const;
    // The extensions of the document type with that name or type identifier.
    QStringList fileExtensionsFromType(const QString& type) const;

    // Documents.

    const std::vector<std::shared_ptr<Document>>& documents() const { return m_documents; }
    virtual void addDocument(std::shared_ptr<Document> document);
    virtual void removeDocument(Document* document);
    std::shared_ptr<Document> documentForURL(const QUrl& url) const;
    // The document of the active window, else none.
    Document* currentDocument() const;

    // Making and opening.

    virtual std::shared_ptr<Document> makeUntitledDocumentOfType(const QString& type, Error* error);
    // A document that has read the file; none (and the error) when it could not.
    virtual std::shared_ptr<Document> makeDocumentWithContentsOfURL(const QUrl& url, const QString& type,
                                                                   Error* error);
    // An open document of the URL is shown again; otherwise a new one reads
    // the file, is added and noted as recent, and with display makes and
    // shows its windows.
    virtual std::shared_ptr<Document> openDocumentWithContentsOfURL(const QUrl& url, bool display, Error* error);

    // The Open command: the open panel, then each chosen file opened, and
    // each failure presented.
    virtual void openDocument();
    // The files chosen in the open panel; none when it was cancelled.
    virtual QList<QUrl> URLsFromRunningOpenPanel();
    // Runs the panel modally: QDialog::Accepted or Rejected.
    virtual int runModalOpenPanel(QFileDialog& openPanel, const QStringList& extensions);

    // Recent documents, newest first.

    virtual void noteNewRecentDocumentURL(const QUrl& url);
    QList<QUrl> recentDocumentURLs() const;
    void clearRecentDocuments();
    // The Open Recent menu: one item per recent file, then "Clear Menu".
    QMenu* recentDocumentsMenu();

    // Errors: an alert with the error's texts; answers whether recovery
    // succeeded, which it never does here.
    virtual bool presentError(const Error& error);

protected:
    // The application's document class for the type; the base class makes none.
    virtual std::shared_ptr<Document> makeDocumentForType(const QString& type);

private:
    void storeRecentDocuments() const;
    void rebuildRecentDocumentsMenu();

    std::vector<std::shared_ptr<Document>> m_documents;
    QList<QUrl> m_recentDocumentURLs;
    std::unique_ptr<QMenu> m_recentDocumentsMenu;
    bool m_recentDocumentsMenuIsStale = true;
};

} // namespace platform
