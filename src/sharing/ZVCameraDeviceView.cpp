/*
 * Shows a camera's pictures as a list of icons and downloads chosen ones to the downloads folder.
 * Device work runs as jobs on the queue, and results come back as closures that update the
 * widgets. A job captures the device and the session it started with; its closures compare that
 * session with the current one and do nothing if the camera has changed meanwhile. Setting a
 * device opens and lists it, then showPictures fills the rows and starts a second job for the
 * thumbnails. List rows and m_files share their indexes, which both the thumbnails and the
 * selection rely on.
 */
#include "sharing/ZVCameraDeviceView.h"

#include "controls/UmbraButton.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"
#include "platform/OperationQueue.h"
#include "sharing/ZVCaptureFileNames.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kThumbnailSize = 96;

// Draws a camera-like shape from the icon size: at 96 the body is 80 by 64 starting at (8, 16),
// with a circle of radius 14 centred at (48, 48).
QIcon placeholderIcon()
{
    QPixmap pixmap(kThumbnailSize, kThumbnailSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 120, 120), 2));
    painter.setBrush(QColor(60, 60, 60));
    painter.drawRoundedRect(QRectF(8, 16, kThumbnailSize - 16, kThumbnailSize - 32), 6, 6);
    painter.setBrush(QColor(120, 120, 120));
    painter.drawEllipse(QPointF(kThumbnailSize / 2.0, kThumbnailSize / 2.0), 14, 14);
    return QIcon(pixmap);
}

} // namespace

ZVCameraDeviceView::ZVCameraDeviceView(platform::OperationQueue& queue, QWidget* parent)
    : ZVCaptureDeviceView(queue, parent)
{
    setObjectName(QStringLiteral("cameraView"));
    m_pictures = new QListWidget(this);
    m_pictures->setObjectName(QStringLiteral("pictures"));
    m_pictures->setViewMode(QListView::IconMode);
    m_pictures->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    m_pictures->setResizeMode(QListView::Adjust);
    // Static movement keeps the user from dragging items around in icon mode.
    m_pictures->setMovement(QListView::Static);
    m_pictures->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pictures->setStyleSheet(QStringLiteral("QListWidget { background: #262626; color: white; border: none; }"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    UmbraButton* selected = makeButton(ZVLocalizedString("Download Selected"), this, [this] { downloadSelected(); });
    selected->setObjectName(QStringLiteral("downloadSelected"));
    UmbraButton* all = makeButton(ZVLocalizedString("Download All"), this, [this] { downloadAll(); });
    all->setObjectName(QStringLiteral("downloadAll"));
    buttons->addWidget(selected);
    buttons->addWidget(all);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pictures, 1);
    layout->addWidget(controlsRow());
    layout->addLayout(buttons);
}

ZVCameraDeviceView::~ZVCameraDeviceView() { setCameraDevice(nullptr); }

void ZVCameraDeviceView::setCameraDevice(std::shared_ptr<ZVCameraDevice> device)
{
    // When replaceDevice returns false the current list and its state are left as they are.
    if (!replaceDevice(m_device, std::move(device)))
        return;
    m_files.clear();
    m_pictures->clear();
    m_listed = false;
    if (!m_device)
        return;

    // The shared pointers captured here keep the device and session alive until the job is done,
    // even if the view moves to another camera first.
    performOnQueue([this, device = m_device, session = session()]() -> std::function<void()> {
        // The session may have ended while the job waited in the queue; the camera is then not
        // opened at all.
        if (session->ended)
            return {};
        platform::Error error;
        std::vector<ZVCameraFile> files;
        const bool opened = device->open(&error);
        if (opened)
            files = device->listFiles(&error);
        return [this, session, opened, error, files] {
            if (session != this->session())
                return;
            // Set after a failed open as well: it says that the attempt is finished, not that
            // there are pictures.
            m_listed = true;
            if (!opened)
                setStatusText(error.localizedDescription());
            else
                showPictures(files);
        };
    });
}

void ZVCameraDeviceView::showPictures(const std::vector<ZVCameraFile>& files)
{
    m_files = files;
    const QIcon placeholder = placeholderIcon();
    for (const ZVCameraFile& file : files) {
        // Passing the list as parent appends the item and gives the list ownership, so row i shows
        // files[i].
        auto* item = new QListWidgetItem(placeholder, file.name, m_pictures);
        item->setData(HasThumbnailRole, false);
    }
    // Thumbnails come one by one; a camera without previews keeps the placeholders.
    const QPointer<ZVCaptureDeviceView> view(this);
    performOnQueue([this, view, device = m_device, session = session(), files]() -> std::function<void()> {
        // The session is checked before each picture, so a removed camera stops the loop after the
        // preview being read.
        for (std::size_t i = 0; i < files.size() && !session->ended; ++i) {
            std::optional<QImage> thumbnail = device->thumbnail(files[i]);
            if (!thumbnail)
                continue;
            // Scaling keeps the proportions, so a 160 by 120 preview becomes 96 by 72. It is done
            // on a QImage, which may be used off the main thread; the QPixmap is made in the
            // posted closure.
            QImage scaled = thumbnail->scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            postToMainThread(view, [this, session, i, scaled] {
                if (session != this->session() || int(i) >= m_pictures->count())
                    return;
                m_pictures->item(int(i))->setIcon(QIcon(QPixmap::fromImage(scaled)));
                m_pictures->item(int(i))->setData(HasThumbnailRole, true);
            });
        }
        return {};
    });
}

void ZVCameraDeviceView::downloadSelected()
{
    std::vector<ZVCameraFile> files;
    // Walking the rows gives the files in list order, whatever order they were selected in.
    for (int row = 0; row < m_pictures->count(); ++row) {
        if (m_pictures->item(row)->isSelected() && row < int(m_files.size()))
            files.push_back(m_files[row]);
    }
    download(std::move(files));
}

void ZVCameraDeviceView::downloadAll() { download(m_files); }

void ZVCameraDeviceView::cancelRequested()
{
    if (session())
        session()->cancelled = true;
}

void ZVCameraDeviceView::download(std::vector<ZVCameraFile> files)
{
    // An empty selection, or a download already running, makes the call do nothing.
    if (!m_device || files.empty() || isBusy())
        return;
    // The session outlasts a single download, so a cancellation of the previous one must be
    // cleared or the loop would stop at once.
    session()->cancelled = false;
    setBusy(true);
    setStatusText(ZVLocalizedString("Downloading..."));
    const QPointer<ZVCaptureDeviceView> view(this);
    performOnQueue([this, view, device = m_device, session = session(), files, folder = downloadsFolder()]()
                       -> std::function<void()> {
        std::size_t done = 0;
        std::size_t failed = 0;
        // Both flags are read between files, so a transfer under way is finished and saved before
        // a cancellation takes effect.
        for (; done < files.size() && !session->ended && !session->cancelled; ++done) {
            const ZVCameraFile& file = files[done];
            platform::Error error;
            QString location;
            if (std::optional<QByteArray> bytes = device->download(file, &error)) {
                location = ZVUniqueCapturePath(folder, ZVSafeCaptureFileName(file.name));
                // An empty location is the mark of failure from here on, whether the camera or the
                // disk write failed; error holds the reason.
                if (!platform::AtomicFile::writeData(*bytes, location, &error))
                    location.clear();
            }
            failed += location.isEmpty() ? 1 : 0;
            // Failed files count as progress too: after the second of four files the fraction is
            // 0.5 either way.
            const double fraction = double(done + 1) / double(files.size());
            postToMainThread(view, [this, session, file, location, error, fraction] {
                if (session != this->session())
                    return;
                setProgress(fraction);
                std::optional<platform::Error> failure;
                if (location.isEmpty()) {
                    failure = error;
                    reportFailure(file.name, error);
                }
                if (m_delegate)
                    m_delegate->cameraDeviceView(this, file, location, {}, failure);
            });
        }
        // The loop ends early only when stopped. Cancelled during the second of three files, done
        // is 2 and this is true; cancelled during the third, done is 3 and the download counts as
        // complete.
        const bool cancelled = done < files.size();
        return [this, session, cancelled, done, failed] {
            if (session != this->session())
                return;
            setBusy(false);
            if (cancelled)
                setStatusText(ZVLocalizedString("Download cancelled."));
            else if (failed == 0)
                setStatusText(ZVLocalizedString("Pictures downloaded: %1").arg(done));
        };
    });
}
