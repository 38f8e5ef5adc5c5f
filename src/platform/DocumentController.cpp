/*
 * Keeps the list of open documents, works out which type a file has, and remembers the recent
 * files. Types come from the DocumentTypes property list, loaded once, with a small built-in table
 * filling in the parents of system types. Opening a URL first looks for a document that already
 * has it, then finds the type, makes and reads the document, adds it to the list, notes it as
 * recent and lastly shows its windows. The recent list is read from the user defaults when the
 * controller is constructed and written back at each change, while its menu is only marked stale
 * and refilled later. Failures travel through the error argument, and the interactive commands
 * present them.
 */
#include "platform/DocumentController.h"

#include "platform/Bundle.h"
#include "platform/LocalizedString.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Set by the first controller constructed and cleared by that same one; not owned.
DocumentController* g_sharedController = nullptr;

// Keys of the document type table: the list itself, then the fields of one entry.
const QString kDocumentTypesKey = QStringLiteral("CFBundleDocumentTypes");
const QString kTypeNameKey = QStringLiteral("CFBundleTypeName");
const QString kTypeRoleKey = QStringLiteral("CFBundleTypeRole");
const QString kContentTypesKey = QStringLiteral("LSItemContentTypes");
const QString kExtensionsKey = QStringLiteral("CFBundleTypeExtensions");
// Keys of the type declarations, which are separate from the document types: a document type
// refers to them by identifier.
const QString kExportedTypesKey = QStringLiteral("UTExportedTypeDeclarations");
const QString kImportedTypesKey = QStringLiteral("UTImportedTypeDeclarations");
const QString kTypeIdentifierKey = QStringLiteral("UTTypeIdentifier");
const QString kTypeDescriptionKey = QStringLiteral("UTTypeDescription");
const QString kTypeConformsToKey = QStringLiteral("UTTypeConformsTo");
const QString kTypeTagsKey = QStringLiteral("UTTypeTagSpecification");
// Looked up inside the tag specification of a declaration, not in the declaration itself.
const QString kExtensionTagKey = QStringLiteral("public.filename-extension");

// The system's own type identifiers that the editor meets, with their parents.
struct SystemType {
    const char* identifier;
    // Direct parents only; typeConformsTo follows them further up.
    QStringList conformsTo;
};

const std::vector<SystemType>& systemTypes()
{
    static const std::vector<SystemType> types = {
        {"public.item", {}},
        {"public.content", {}},
        {"public.data", {"public.item"}},
        {"public.composite-content", {"public.content"}},
        {"public.image", {"public.data", "public.content"}},
        {"public.jpeg", {"public.image"}},
        {"public.png", {"public.image"}},
        {"public.tiff", {"public.image"}},
        {"public.jpeg-2000", {"public.image"}},
        {"public.camera-raw-image", {"public.image"}},
        {"com.compuserve.gif", {"public.image"}},
        {"com.microsoft.bmp", {"public.image"}},
        {"com.adobe.photoshop-image", {"public.image"}},
        {"com.adobe.pdf", {"public.data", "public.composite-content"}},
    };
    return types;
}

// Holds a value only while a replacement table is set; an empty map counts as a replacement, one
// without any types.
std::optional<QVariantMap>& documentTypesInfoOverride()
{
    static std::optional<QVariantMap> info;
    return info;
}

// Answers an empty table when the resource is missing, empty, or not a dictionary at its top. The
// program then runs on without document types, and no file gets a type by its extension.
QVariantMap loadDocumentTypesInfo()
{
    Error error;
    const QByteArray data = Bundle::mainBundle().dataForResource(QStringLiteral("DocumentTypes"),
                                                                 QStringLiteral("plist"), &error);
    if (data.isEmpty()) {
        ZV_LOG(QStringLiteral("No document types: %1").arg(error.localizedDescription()));
        return {};
    }
    const std::optional<QVariant> value = PropertyList::fromData(data, &error);
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        ZV_LOG(QStringLiteral("Unreadable document types: %1").arg(error.localizedDescription()));
        return {};
    }
    return value->toMap();
}

QStringList stringsOf(const QVariant& value)
{
    QStringList strings;
    for (const QVariant& entry : value.toList())
        strings.append(entry.toString());
    return strings;
}

// Exported declarations stand before imported ones, so declarationOf finds the exported one when
// both declare the same identifier.
QVariantList typeDeclarations()
{
    const QVariantMap& info = DocumentController::documentTypesInfo();
    return info.value(kExportedTypesKey).toList() + info.value(kImportedTypesKey).toList();
}

std::optional<QVariantMap> declarationOf(const QString& identifier)
{
    for (const QVariant& entry : typeDeclarations()) {
        const QVariantMap declaration = entry.toMap();
        if (declaration.value(kTypeIdentifierKey).toString() == identifier)
            return declaration;
    }
    return std::nullopt;
}

// A declaration in the property list replaces the built-in entry of the same identifier; the two
// parent lists are not merged. An unknown type has no parents, which ends the search there.
QStringList parentsOf(const QString& identifier)
{
    if (const std::optional<QVariantMap> declaration = declarationOf(identifier))
        return stringsOf(declaration->value(kTypeConformsToKey));
    for (const SystemType& type : systemTypes()) {
        if (identifier == QLatin1String(type.identifier))
            return type.conformsTo;
    }
    return {};
}

std::optional<QVariantMap> documentTypeNamed(const QString& name)
{
    // An entry without a name reads as an empty string, so an empty name would match it.
    if (name.isEmpty())
        return std::nullopt;
    for (const QVariant& entry : DocumentController::documentTypes()) {
        const QVariantMap documentType = entry.toMap();
        if (documentType.value(kTypeNameKey).toString() == name)
            return documentType;
    }
    return std::nullopt;
}

// Finds the first document type that lists the identifier among its content types, as
// documentTypeNamed does by name. When several entries list it, their order in the property list
// decides.
std::optional<QVariantMap> documentTypeListing(const QString& typeIdentifier)
{
    if (typeIdentifier.isEmpty())
        return std::nullopt;
    for (const QVariant& entry : DocumentController::documentTypes()) {
        const QVariantMap documentType = entry.toMap();
        if (stringsOf(documentType.value(kContentTypesKey)).contains(typeIdentifier))
            return documentType;
    }
    return std::nullopt;
}

// Restores the list in its stored order, newest first. Entries that are not absolute local files,
// and repeated ones, are dropped before the list is cut to the maximum, so they take no place from
// valid ones.
QList<QUrl> recentURLsFromDefaults()
{
    QList<QUrl> urls;
    for (const QVariant& entry : UserDefaults::standardUserDefaults().arrayForKey(DocumentController::RecentDocumentsKey)) {
        const QUrl url(entry.toString());
        // A relative entry would name another file in every working folder.
        if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile()) && !urls.contains(url))
            urls.append(url);
    }
    while (urls.size() > DocumentController::maximumRecentDocumentCount)
        urls.removeLast();
    return urls;
}

} // namespace

// A further controller constructed while the shared one lives does not take over, and it does not
// move up when the shared one goes.
DocumentController::DocumentController() : m_recentDocumentURLs(recentURLsFromDefaults())
{
    if (!g_sharedController)
        g_sharedController = this;
}

DocumentController::~DocumentController()
{
    if (g_sharedController == this)
        g_sharedController = nullptr;
}

DocumentController* DocumentController::sharedDocumentController() { return g_sharedController; }

// Document types.

const QVariantMap& DocumentController::documentTypesInfo()
{
    // The override comes before the loaded table, so setting one takes effect even after the file
    // was read. The answer is a reference into the override, which the next call to set it may
    // invalidate.
    if (const std::optional<QVariantMap>& override = documentTypesInfoOverride())
        return *override;
    // Loaded on the first call that finds no override. An empty table after a failed load is kept
    // as well, so the file is not tried again.
    static const QVariantMap info = loadDocumentTypesInfo();
    return info;
}

void DocumentController::setDocumentTypesInfoForTesting(std::optional<QVariantMap> info)
{
    documentTypesInfoOverride() = std::move(info);
}

QVariantList DocumentController::documentTypes() { return documentTypesInfo().value(kDocumentTypesKey).toList(); }

// Searches the parents breadth first, and a type conforms to itself. With the built-in table,
// com.adobe.pdf reaches public.content by way of public.composite-content and answers true; for
// public.image the queue runs empty and the answer is false.
bool DocumentController::typeConformsTo(const QString& typeIdentifier, const QString& conformsTo)
{
    if (typeIdentifier.isEmpty() || conformsTo.isEmpty())
        return false;
    QStringList pending{typeIdentifier};
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const QString type = pending.takeFirst();
        if (type == conformsTo)
            return true;
        // A type can be reached by several paths, and declarations may name each other in a
        // circle; without this check a circle would never end.
        if (seen.contains(type))
            continue;
        seen.insert(type);
        pending.append(parentsOf(type));
    }
    return false;
}

// The name of the first entry with the Editor role, so the order in the property list matters;
// empty when there is none.
QString DocumentController::defaultType() const
{
    for (const QVariant& entry : documentTypes()) {
        const QVariantMap documentType = entry.toMap();
        if (documentType.value(kTypeRoleKey).toString() == QLatin1String("Editor"))
            return documentType.value(kTypeNameKey).toString();
    }
    return {};
}

QString DocumentController::typeForContentsOfURL(const QUrl& url, Error* error) const
{
    // Only the part after the last dot counts: "photo.JPG" gives "jpg" and "a.tar.gz" gives "gz".
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (!extension.isEmpty()) {
        for (const QVariant& entry : documentTypes()) {
            const QVariantMap documentType = entry.toMap();
            const QStringList extensions = stringsOf(documentType.value(kExtensionsKey));
            const bool listed = std::any_of(extensions.begin(), extensions.end(), [&](const QString& listedExtension) {
                return listedExtension.compare(extension, Qt::CaseInsensitive) == 0;
            });
            if (!listed)
                continue;
            const QString name = documentType.value(kTypeNameKey).toString();
            // The name is preferred over an identifier. An entry that has neither is passed over
            // and a later one with the same extension may still answer.
            if (!name.isEmpty())
                return name;
            const QStringList identifiers = stringsOf(documentType.value(kContentTypesKey));
            if (!identifiers.isEmpty())
                return identifiers.first();
        }
    }
    if (error) {
        QVariantMap userInfo{{Error::LocalizedDescriptionKey,
                              ZVLocalizedString("The document \u201c%1\u201d could not be opened. %2 cannot open "
                                                "files of this type.")
                                  .arg(QFileInfo(url.path()).fileName(), QCoreApplication::applicationName())}};
        // The path is added only for local files; other URLs have none to give.
        if (url.isLocalFile())
            userInfo.insert(Error::FilePathKey, url.toLocalFile());
        *error = Error(DocumentControllerErrorDomain, DocumentTypeUnknownError, userInfo);
    }
    return {};
}

// Accepts a document type's name or a type identifier. The name is tried first, then the
// declaration's description, then the document type listing the identifier; a type nobody knows is
// shown as it stands.
QString DocumentController::displayNameForType(const QString& type) const
{
    if (const std::optional<QVariantMap> named = documentTypeNamed(type))
        return localizedString(type.toUtf8().constData());
    if (const std::optional<QVariantMap> declaration = declarationOf(type)) {
        const QString description = declaration->value(kTypeDescriptionKey).toString();
        if (!description.isEmpty())
            return localizedString(description.toUtf8().constData());
    }
    if (const std::optional<QVariantMap> listing = documentTypeListing(type)) {
        const QString name = listing->value(kTypeNameKey).toString();
        if (!name.isEmpty())
            return localizedString(name.toUtf8().constData());
    }
    return type;
}

QStringList DocumentController::fileExtensionsFromType(const QString& type) const
{
    // The first match decides even when it lists no extensions: the result is then empty and the
    // later lookups are not tried.
    if (const std::optional<QVariantMap> named = documentTypeNamed(type))
        return stringsOf(named->value(kExtensionsKey));
    if (const std::optional<QVariantMap> listing = documentTypeListing(type))
        return stringsOf(listing->value(kExtensionsKey));
    // Reached by types that are declared but that no document type lists.
    if (const std::optional<QVariantMap> declaration = declarationOf(type))
        return stringsOf(declaration->value(kTypeTagsKey).toMap().value(kExtensionTagKey));
    return {};
}

// Documents.

void DocumentController::addDocument(std::shared_ptr<Document> document)
{
    // Each document is held once, so the single erase in removeDocument really lets go of it.
    if (!document || std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
        return;
    m_documents.push_back(std::move(document));
}

void DocumentController::removeDocument(Document* document)
{
    const auto found = std::find_if(m_documents.begin(), m_documents.end(),
                                    [&](const auto& held) { return held.get() == document; });
    if (found == m_documents.end())
        return;
    // The document may be the caller.
    const std::shared_ptr<Document> keep = *found;
    m_documents.erase(found);
}

std::shared_ptr<Document> DocumentController::documentForURL(const QUrl& url) const
{
    // Untitled documents have an empty URL, and an empty URL would match the first of them.
    if (url.isEmpty())
        return nullptr;
    // Both sides are normalised, so "/a/./b.png" finds the document opened as "/a/b.png". This
    // works on the text of the path; symbolic links are not followed.
    const QUrl wanted = url.adjusted(QUrl::NormalizePathSegments);
    for (const std::shared_ptr<Document>& document : m_documents) {
        if (document->fileURL().adjusted(QUrl::NormalizePathSegments) == wanted)
            return document;
    }
    return nullptr;
}

// The document with a controller whose window is the active one. None while another window, such
// as a dialog, is active or the program has no active window.
Document* DocumentController::currentDocument() const
{
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (const std::shared_ptr<Document>& document : m_documents) {
        for (const std::shared_ptr<WindowController>& controller : document->windowControllers()) {
            if (controller->window() == active)
                return document.get();
        }
    }
    return nullptr;
}

// Making and opening.

std::shared_ptr<Document> DocumentController::makeDocumentForType(const QString& type) { return nullptr; }

// The document is not added to the open list here; the returned pointer owns it until the caller
// passes it to addDocument.
std::shared_ptr<Document> DocumentController::makeUntitledDocumentOfType(const QString& type, Error* error)
{
    std::shared_ptr<Document> document = makeDocumentForType(type);
    if (!document) {
        if (error)
            *error = Error::withDescription(DocumentControllerErrorDomain, DocumentClassMissingError,
                                            ZVLocalizedString("No document could be created."));
        return nullptr;
    }
    document->setFileType(type);
    return document;
}

std::shared_ptr<Document> DocumentController::makeDocumentWithContentsOfURL(const QUrl& url, const QString& type,
                                                                            Error* error)
{
    std::shared_ptr<Document> document = makeDocumentForType(type);
    if (!document) {
        if (error)
            *error = Error::withDescription(DocumentControllerErrorDomain, DocumentClassMissingError,
                                            ZVLocalizedString("No document could be created."));
        return nullptr;
    }
    // The URL and type are set after the read, so a reader has to use the arguments and not the
    // document's own fields. A failed read drops the half-made document.
    if (!document->readFromURL(url, type, error))
        return nullptr;
    document->setFileURL(url);
    document->setFileType(type);
    // The file's own time on disk; a URL that is not local gives an invalid date.
    document->setFileModificationDate(QFileInfo(url.toLocalFile()).lastModified());
    return document;
}

std::shared_ptr<Document> DocumentController::openDocumentWithContentsOfURL(const QUrl& url, bool display,
                                                                           Error* error)
{
    // An open document is answered as it is, without reading the file again, so its unsaved
    // changes survive. The recent list is not touched on this path.
    if (std::shared_ptr<Document> open = documentForURL(url)) {
        if (display)
            open->showWindows();
        return open;
    }
    // Each failing step fills the error itself and returns before the document joins the open list
    // or the recent files.
    const QString type = typeForContentsOfURL(url, error);
    if (type.isEmpty())
        return nullptr;
    std::shared_ptr<Document> document = makeDocumentWithContentsOfURL(url, type, error);
    if (!document)
        return nullptr;
    // Added before its windows are made and shown, so currentDocument and documentForURL can
    // already find it while they come up.
    addDocument(document);
    noteNewRecentDocumentURL(url);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    return document;
}

void DocumentController::openDocument()
{
    // Every chosen file is tried on its own: one that fails is reported and the rest are still
    // opened. A cancelled panel gives an empty list.
    for (const QUrl& url : URLsFromRunningOpenPanel()) {
        Error error;
        if (!openDocumentWithContentsOfURL(url, true, &error))
            presentError(error);
    }
}

QList<QUrl> DocumentController::URLsFromRunningOpenPanel()
{
    QStringList extensions;
    for (const QVariant& entry : documentTypes()) {
        for (const QString& extension : stringsOf(entry.toMap().value(kExtensionsKey))) {
            // Document types may share an extension, and the filter names it once. The comparison
            // minds case, so "jpg" and "JPG" would both stay.
            if (!extensions.contains(extension))
                extensions.append(extension);
        }
    }
    QFileDialog openPanel(QApplication::activeWindow(), ZVLocalizedString("Open"));
    openPanel.setOption(QFileDialog::DontUseNativeDialog, true);
    openPanel.setFileMode(QFileDialog::ExistingFiles);
    openPanel.setAcceptMode(QFileDialog::AcceptOpen);
    // With png and jpg the filter reads "*.png *.jpg" between its brackets. Without extensions no
    // filter is set, since an empty pattern list would not describe any file.
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const QString& extension : extensions)
            patterns.append(QStringLiteral("*.") + extension);
        openPanel.setNameFilter(ZVLocalizedString("Documents (%1)").arg(patterns.join(QLatin1Char(' '))));
    }
    // Declared outside the block so that the answer outlives the modal scope, which ends before
    // the chosen files are handed back.
    int answer = QDialog::Rejected;
    {
        // Work deferred to the default loop waits until the panel is closed.
        RunLoop::ModalScope modalScope;
        answer = runModalOpenPanel(openPanel, extensions);
    }
    if (answer != QDialog::Accepted)
        return {};
    return openPanel.selectedUrls();
}

int DocumentController::runModalOpenPanel(QFileDialog& openPanel, const QStringList& extensions)
{
    openPanel.setWindowModality(Qt::ApplicationModal);
    return openPanel.exec();
}

// Recent documents.

void DocumentController::noteNewRecentDocumentURL(const QUrl& url)
{
    // The same rule as when the list is read back; an entry that fails it would be lost at the
    // next start.
    if (!url.isLocalFile() || !QDir::isAbsolutePath(url.toLocalFile()))
        return;
    const QUrl recent = url.adjusted(QUrl::NormalizePathSegments);
    // Taking the URL out and putting it in front moves a known file to the top instead of listing
    // it twice: A, B, C becomes C, A, B when C is opened again. The oldest entries fall off the
    // end.
    m_recentDocumentURLs.removeAll(recent);
    m_recentDocumentURLs.prepend(recent);
    while (m_recentDocumentURLs.size() > maximumRecentDocumentCount)
        m_recentDocumentURLs.removeLast();
    storeRecentDocuments();
    m_recentDocumentsMenuIsStale = true;
}

QList<QUrl> DocumentController::recentDocumentURLs() const { return m_recentDocumentURLs; }

void DocumentController::clearRecentDocuments()
{
    m_recentDocumentURLs.clear();
    // Stored even though empty; otherwise the next controller constructed would read the old list
    // back.
    storeRecentDocuments();
    m_recentDocumentsMenuIsStale = true;
}

QMenu* DocumentController::recentDocumentsMenu()
{
    if (!m_recentDocumentsMenu) {
        m_recentDocumentsMenu = std::make_unique<QMenu>(ZVLocalizedString("Open Recent"));
        // The menu is also the context object, so the connection ends with it. Refilling on
        // aboutToShow catches changes made since the menu was handed out.
        QObject::connect(m_recentDocumentsMenu.get(), &QMenu::aboutToShow, m_recentDocumentsMenu.get(),
                         [this] { rebuildRecentDocumentsMenu(); });
        // Makes the call below fill the new, still empty menu.
        m_recentDocumentsMenuIsStale = true;
    }
    rebuildRecentDocumentsMenu();
    return m_recentDocumentsMenu.get();
}

void DocumentController::storeRecentDocuments() const
{
    QStringList urls;
    // Written as strings, the form recentURLsFromDefaults parses, with the newest first.
    for (const QUrl& url : m_recentDocumentURLs)
        urls.append(url.toString());
    UserDefaults::standardUserDefaults().setObject(urls, RecentDocumentsKey);
}

// An item's action may change the list while the item is being triggered,
// so the menu is rebuilt when it is next asked for or shown, never at once.
void DocumentController::rebuildRecentDocumentsMenu()
{
    // Without a menu there is nothing to fill; the list itself is already up to date. An unchanged
    // list keeps its items.
    if (!m_recentDocumentsMenu || !m_recentDocumentsMenuIsStale)
        return;
    m_recentDocumentsMenuIsStale = false;
    // Deletes the items the menu owns, which is why this must not run from inside one item's own
    // action.
    m_recentDocumentsMenu->clear();
    for (const QUrl& url : m_recentDocumentURLs) {
        QAction* item = m_recentDocumentsMenu->addAction(QFileInfo(url.toLocalFile()).fileName());
        item->setData(url);
        item->setToolTip(url.toLocalFile());
        // The URL is captured by value, because opening the file reorders the list the loop
        // variable refers to.
        QObject::connect(item, &QAction::triggered, m_recentDocumentsMenu.get(), [this, url] {
            Error error;
            if (!openDocumentWithContentsOfURL(url, true, &error))
                presentError(error);
        });
    }
    m_recentDocumentsMenu->addSeparator();
    QAction* clear = m_recentDocumentsMenu->addAction(ZVLocalizedString("Clear Menu"));
    // The item stays in an empty menu but cannot be chosen.
    clear->setEnabled(!m_recentDocumentURLs.isEmpty());
    QObject::connect(clear, &QAction::triggered, m_recentDocumentsMenu.get(), [this] { clearRecentDocuments(); });
}

// Errors.

bool DocumentController::presentError(const Error& error)
{
    QString informative = error.localizedFailureReason();
    const QString suggestion = error.localizedRecoverySuggestion();
    // Joins what is there: a reason and a suggestion stand on two lines, and either one alone
    // stands without a line break.
    if (!suggestion.isEmpty())
        informative = informative.isEmpty() ? suggestion : informative + QLatin1Char('\n') + suggestion;
    runDocumentAlert({error.localizedDescription(), informative, {ZVLocalizedString("OK")},
                      QApplication::activeWindow()});
    // The alert has one button, so its answer carries nothing; the result is false in every case.
    return false;
}

} // namespace platform
