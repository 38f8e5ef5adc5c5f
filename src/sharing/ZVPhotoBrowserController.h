#pragma once

// The photo browser palette's controller (one per process): it makes the
// browser window on first request and gives it to the palettes manager,
// answers which sources may load, opens pictures in the editor, remembers
// the pictures opened from photo libraries until the layered opener asks
// about them, and answers the metadata of a picture file.
//
//   ZVPhotoBrowserController::installPaletteWindowProvider();
//   QWidget* window = ZVPhotoBrowserController::sharedPhotobrowserController().photobrowserWindow();

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class ZVBrowserBrowserWindow;
class QWidget;

class ZVPhotoBrowserController {
public:
    static inline const QString ImageMediaType = QStringLiteral("com.zanvora.media.image");

    static ZVPhotoBrowserController& sharedPhotobrowserController();
    static ZVPhotoBrowserController* sharedPhotobrowserControllerIfExists();
    // The palettes manager asks the controller for the window of the
    // "ZVPhotoBrowserPalette" palette.
    static void installPaletteWindowProvider();
    // Tests only: forgets the controller and its window.
    static void releaseSharedInstance();

    ZVPhotoBrowserController(const ZVPhotoBrowserController&) = delete;
    ZVPhotoBrowserController& operator=(const ZVPhotoBrowserController&) = delete;
    ~ZVPhotoBrowserController();

    // Made with its views on first request, then kept.
    QWidget* photobrowserWindow();
    // The window only once it was made.
    QWidget* photobrowserWindowWithoutLoading() const;
    ZVBrowserBrowserWindow* browserWindow() const;

    // The sources the browser may show, by class name; kept for the process.
    static const QStringList& zv_allowedParserClasses();
    static bool shouldLoadParser(const QString& parserClassName, const QString& mediaType);

    // The pictures opened from photo libraries, until asked about once.
    void addFileURLAsOpenedFromIphotoOrAperture(const QUrl& url);
    bool fileURLWasOpenedFromIphotoOrAperture(const QUrl& url);
    const QList<QUrl>& openedLibraryURLs() const { return m_iPhotoApertureOpenedURLs; }
    // Those applications do not exist on this system.
    static bool iPhotoIsInstalled() { return false; }
    static bool apertureIsInstalled() { return false; }

    // Records the picture and asks the application to open the one path;
    // then the document window that lost the key to the browser gets it back.
    void openURLInZanvora(const QUrl& url);
    void openInZanvora(const QString& path) { openURLInZanvora(QUrl::fromLocalFile(path)); }
    // Where the paths go; the application delegate's applicationOpenFiles
    // unless replaced (tests).
    using Opener = std::function<void(const QStringList& paths)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // "width", "height", "depth", "model", "filetype" and, for flat files,
    // "dateTime", each only when known; empty when the file gives none.
    static QVariantMap metadataForFileAtPath(const QString& path);

    // Shows the file in the user's file manager; replaceable for tests.
    using Revealer = std::function<void(const QString& path)>;
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }
    void revealInFileManager(const QString& path) const;

    // The browser is loaded, is the key window and a text field of it has
    // the focus.
    bool isTypingInPhotoBrowser() const;

private:
    ZVPhotoBrowserController();

    QList<QUrl> m_iPhotoApertureOpenedURLs;
    QPointer<QWidget> m_window; // a ZVBrowserBrowserWindow
    Opener m_opener;
    Revealer m_revealer;
};
