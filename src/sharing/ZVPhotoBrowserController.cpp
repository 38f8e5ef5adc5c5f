/*
 * Connects the photo browser window with the rest of the application. One controller, made on
 * first use, owns the window, which is itself made only when the palettes manager or another
 * caller asks for it. Opening a picture goes through a replaceable function: the address is noted
 * first if it lies in a photo library, then the path is handed over, and at last the key window is
 * given back to a document. Showing a file in the file manager is replaceable in the same way, and
 * reading a file's metadata is static and touches no state of the controller.
 */
#include "sharing/ZVPhotoBrowserController.h"

#include "app/ZVApplication.h"
#include "app/ZVApplicationDelegate.h"
#include "app/ZVPalettesController.h"
#include "opensave/FlatImageReaders.h"
#include "opensave/MappedFile.h"
#include "opensave/ZVOS_FileManager.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "sharing/ZVBrowserBrowserWindow.h"
#include "sharing/ZVBrowserImageFolderParser.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>

namespace {

ZVPhotoBrowserController*& instanceSlot()
{
    // A plain pointer, so nothing is destroyed at process exit; only releaseSharedInstance()
    // deletes the controller.
    static ZVPhotoBrowserController* instance = nullptr;
    return instance;
}

void openWithApplicationDelegate(const QStringList& paths)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    // Without an application, or with a delegate of another class, the paths are dropped silently.
    if (auto* delegate = application ? dynamic_cast<ZVApplicationDelegate*>(application->delegate()) : nullptr)
        delegate->applicationOpenFiles(paths);
}

// The file manager selects the file in its folder; without one on the
// session bus the folder itself is opened.
void showInFileManager(const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the caller for up to two seconds. An error reply and a timeout both arrive as
    // something other than a ReplyMessage and lead to the folder being opened.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// The four image entries under the browser's keys.
void addImageEntries(QVariantMap& metadata, const QVariantMap& properties)
{
    namespace property = ZVOS_ImageProperty;
    const std::pair<const QString&, const char*> entries[] = {{property::PixelWidth, "width"},
                                                              {property::PixelHeight, "height"},
                                                              {property::Depth, "depth"},
                                                              {property::ColorModel, "model"}};
    // A property the file does not give adds no key, so callers can tell unknown from zero.
    for (const auto& [from, to] : entries) {
        if (properties.contains(from))
            metadata.insert(QLatin1String(to), properties.value(from));
    }
}

} // namespace

ZVPhotoBrowserController::ZVPhotoBrowserController()
    : m_opener(openWithApplicationDelegate), m_revealer(showInFileManager)
{
}

// The QPointer is null when the window was never made or has been destroyed elsewhere, and
// deleting null does nothing.
ZVPhotoBrowserController::~ZVPhotoBrowserController() { delete m_window.data(); }

ZVPhotoBrowserController& ZVPhotoBrowserController::sharedPhotobrowserController()
{
    if (!instanceSlot())
        instanceSlot() = new ZVPhotoBrowserController;
    return *instanceSlot();
}

ZVPhotoBrowserController* ZVPhotoBrowserController::sharedPhotobrowserControllerIfExists() { return instanceSlot(); }

// The slot is emptied before the delete, so code running during destruction finds no controller
// instead of a half-destroyed one.
void ZVPhotoBrowserController::releaseSharedInstance() { delete std::exchange(instanceSlot(), nullptr); }

void ZVPhotoBrowserController::installPaletteWindowProvider()
{
    // The function captures nothing and looks the controller up when called. Installing it
    // therefore makes no window, and it still works after releaseSharedInstance(), with a new
    // controller.
    ZVPalettesController::sharedPalettesController()->setWindowProviderForPalette(
        ZVPalettesController::PhotoBrowserPalette,
        []() -> QWidget* { return sharedPhotobrowserController().photobrowserWindow(); });
}

QWidget* ZVPhotoBrowserController::photobrowserWindow()
{
    if (!m_window)
        m_window = new ZVBrowserBrowserWindow(*this, ZVBrowserImageFolderParser());
    return m_window;
}

QWidget* ZVPhotoBrowserController::photobrowserWindowWithoutLoading() const { return m_window; }

ZVBrowserBrowserWindow* ZVPhotoBrowserController::browserWindow() const
{
    // The cast holds because photobrowserWindow() is the only place that sets m_window. A null
    // pointer stays null.
    return static_cast<ZVBrowserBrowserWindow*>(m_window.data());
}

const QStringList& ZVPhotoBrowserController::zv_allowedParserClasses()
{
    static const QStringList allowed{ZVBrowserImageFolderParser::parserClassName};
    return allowed;
}

bool ZVPhotoBrowserController::shouldLoadParser(const QString& parserClassName, const QString& mediaType)
{
    return mediaType == ImageMediaType && zv_allowedParserClasses().contains(parserClassName);
}

// Without the photo applications' preferences only the rule for their
// library folders applies.
void ZVPhotoBrowserController::addFileURLAsOpenedFromIphotoOrAperture(const QUrl& url)
{
    if (url.isEmpty() || m_iPhotoApertureOpenedURLs.contains(url))
        return;
    if (url.path().contains(QLatin1String(".aplibrary")))
        m_iPhotoApertureOpenedURLs.append(url);
}

bool ZVPhotoBrowserController::fileURLWasOpenedFromIphotoOrAperture(const QUrl& url)
{
    // Answering removes the entry, so a second question about the same picture gives false. One
    // removal is enough because adding skips addresses already in the list.
    return !url.isEmpty() && m_iPhotoApertureOpenedURLs.removeOne(url);
}

// The window of the picture's document takes the key the browser had: it
// becomes the window to restore, since its own activation may arrive after
// the browser's.
void ZVPhotoBrowserController::openURLInZanvora(const QUrl& url)
{
    // Noted before the opener runs, because the code that opens the file may ask about the address
    // during that call.
    addFileURLAsOpenedFromIphotoOrAperture(url);
    if (m_opener)
        m_opener({url.toLocalFile()});
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application)
        return;
    platform::DocumentController* documents = platform::DocumentController::sharedDocumentController();
    const std::shared_ptr<platform::Document> opened = documents ? documents->documentForURL(url) : nullptr;
    // If the file did not open, or its document has no window yet, the window remembered earlier
    // is the one restored.
    if (opened && !opened->windowControllers().empty() && opened->windowControllers().front()->window())
        application->setLastDocumentKeyWindow(opened->windowControllers().front()->window());
    application->restoreLastDocumentKeyWindow();
}

QVariantMap ZVPhotoBrowserController::metadataForFileAtPath(const QString& path)
{
    const QFileInfo info(path);
    QVariantMap metadata;
    // Only the last suffix counts, in either case. Such a file is described by the map stored
    // under _ORIGINAL_EXIF_, and gets no dateTime; if that map is absent, only filetype is
    // returned.
    if (info.suffix().compare(QLatin1String("zvm"), Qt::CaseInsensitive) == 0) {
        const std::optional<QVariantMap> custom =
            ZVOS_FileManager::ZVOSF_ZVM_MetadataForFIleAtURL(QUrl::fromLocalFile(path));
        if (!custom)
            return {};
        addImageEntries(metadata, custom->value(QStringLiteral("_ORIGINAL_EXIF_")).toMap());
    } else {
        opensave::MappedFile file;
        // A file that cannot be mapped and one whose properties cannot be read end alike, in an
        // empty map without even a filetype.
        const std::optional<QVariantMap> properties =
            file.open(path) ? opensave::readImageProperties(file.bytes()) : std::nullopt;
        if (!properties)
            return {};
        addImageEntries(metadata, *properties);
        const QVariant date = properties->value(ZVOS_ImageProperty::ExifDictionary).toMap().value(
            QStringLiteral("DateTimeOriginal"));
        if (date.isValid())
            metadata.insert(QStringLiteral("dateTime"), date);
    }
    // For example "beach.jpg" gives JPG. It comes from the name, not from the contents.
    metadata.insert(QStringLiteral("filetype"), info.suffix().toUpper());
    return metadata;
}

void ZVPhotoBrowserController::revealInFileManager(const QString& path) const
{
    if (m_revealer && !path.isEmpty())
        m_revealer(path);
}

bool ZVPhotoBrowserController::isTypingInPhotoBrowser() const
{
    QWidget* window = photobrowserWindowWithoutLoading();
    if (!window || QApplication::activeWindow() != window)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // The window() test leaves out text fields in other top-level windows.
    return focus && focus->window() == window && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus));
}
