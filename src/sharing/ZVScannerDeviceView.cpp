/*
 * Opens a scanner, fills the resolution and colour mode pop-ups from its answers, and turns a scan
 * into a PNG file in the downloads folder. Device work goes to the queue through performOnQueue as
 * a job, which hands back a second function that updates the widgets. The page and its jobs share
 * a session object: a job gives up when the session has ended, and its result is dropped when the
 * page has moved on to another one. Scanning is possible only after showSettings() has run for the
 * current device.
 */
#include "sharing/ZVScannerDeviceView.h"

#include "controls/UmbraButton.h"
#include "controls/UmbraPopUpButton.h"
#include "opensave/FlatImageWriters.h"
#include "opensave/ZVOS_ImageProperties.h"
#include "platform/AtomicFile.h"
#include "platform/LocalizedString.h"
#include "platform/OperationQueue.h"
#include "sharing/ZVCaptureFileNames.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The preferred resolution while the scanner offers it.
constexpr double kPreferredResolution = 150;

// The frame as the PNG writer reads it: opaque red, green, blue, alpha rows.
opensave::FlatImageToSave imageOfFrame(const ZVScannedFrame& frame)
{
    opensave::FlatImageToSave image;
    image.width = std::size_t(frame.width);
    image.height = std::size_t(frame.height);
    image.hasTransparency = false;
    // The reader holds a reference to the frame, not a copy, so the frame must outlive the image.
    // writeScan() keeps to this by encoding before it returns.
    image.readRows = [&frame](std::size_t firstRow, std::size_t rowCount, std::uint8_t* rgba) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(frame.rgb.constData()) + firstRow * frame.width * 3;
        // Three bytes become four: pixel 5 of the band is read at byte 15 and written at byte 20,
        // with 255 as its alpha at byte 23.
        for (std::size_t i = 0, n = rowCount * std::size_t(frame.width); i < n; ++i) {
            std::memcpy(rgba + i * 4, in + i * 3, 3);
            rgba[i * 4 + 3] = 255;
        }
        return true;
    };
    // A resolution of 0 means unknown, and the PNG then carries no density. Otherwise dots per
    // inch become pixels per metre: 150 / 0.0254 is about 5905.5.
    if (frame.resolution > 0) {
        const double perMetre = frame.resolution / 0.0254;
        image.properties[ZVOS_ImageProperty::PNGDictionary] = QVariantMap{
            {ZVOS_ImageProperty::PNGXPixelsPerMeter, perMetre}, {ZVOS_ImageProperty::PNGYPixelsPerMeter, perMetre}};
    }
    return image;
}

// Writes the scan through a temporary file in the folder, under a name no file there has.
std::optional<QString> writeScan(const ZVScannedFrame& frame, const QString& folder, platform::Error* error)
{
    const QString path = ZVUniqueCapturePath(folder, ZVLocalizedString("Scan") + QStringLiteral(".png"));
    platform::AtomicFile file(path);
    if (!file.open(error))
        return std::nullopt;
    // Unlike open() and commit(), which answer true on success, the writer answers an error on
    // failure and nothing on success.
    if (std::optional<platform::Error> failure = opensave::writePNG(imageOfFrame(frame), file)) {
        *error = *failure;
        return std::nullopt;
    }
    if (!file.commit(error))
        return std::nullopt;
    return path;
}

} // namespace

ZVScannerDeviceView::ZVScannerDeviceView(platform::OperationQueue& queue, QWidget* parent)
    : ZVCaptureDeviceView(queue, parent)
{
    setObjectName(QStringLiteral("scannerView"));
    m_resolution = new UmbraPopUpButton(this);
    m_resolution->setObjectName(QStringLiteral("resolution"));
    m_resolution->awakeFromNib();
    m_mode = new UmbraPopUpButton(this);
    m_mode->setObjectName(QStringLiteral("mode"));
    m_mode->awakeFromNib();
    for (UmbraPopUpButton* popUp : {m_resolution, m_mode})
        popUp->setMinimumSize(140, 22);
    m_scanButton = makeButton(ZVLocalizedString("Scan"), this, [this] { scan(); });
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    m_scanButton->setEnabled(false);

    auto* settings = new QHBoxLayout;
    settings->addWidget(m_resolution);
    settings->addWidget(m_mode);
    settings->addStretch(1);
    settings->addWidget(m_scanButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addStretch(1);
    layout->addWidget(controlsRow());
}

// Taking the device away cancels a scan that may still be running, so the queue is not held up by
// a page that is gone.
ZVScannerDeviceView::~ZVScannerDeviceView() { setScannerDevice(nullptr); }

void ZVScannerDeviceView::setScannerDevice(std::shared_ptr<ZVScannerDevice> device)
{
    // This has to come before replaceDevice(), while m_device is still the old scanner. Setting
    // the same scanner again does not cancel its scan.
    if (m_device && device != m_device)
        m_device->cancel();
    if (!replaceDevice(m_device, std::move(device)))
        return;
    m_ready = false;
    m_resolutions.clear();
    m_resolution->removeAllItems();
    m_mode->removeAllItems();
    m_scanButton->setEnabled(false);
    if (!m_device)
        return;

    // The job holds its own reference to the device, so the object stays alive until the job ends
    // even if the page gets another scanner meanwhile.
    performOnQueue([this, device = m_device, session = session()]() -> std::function<void()> {
        if (session->ended)
            return {};
        platform::Error error;
        const bool opened = device->open(&error);
        const QList<double> resolutions = opened ? device->resolutions() : QList<double>();
        const QStringList modes = opened ? device->modes() : QStringList();
        return [this, session, opened, error, resolutions, modes] {
            if (session != this->session())
                return;
            // After a failed open m_ready stays false and the button stays disabled, so only the
            // message changes.
            if (!opened) {
                setStatusText(error.localizedDescription());
                return;
            }
            showSettings(resolutions, modes);
        };
    });
}

void ZVScannerDeviceView::showSettings(const QList<double>& resolutions, const QStringList& modes)
{
    // Kept in the same order as the pop-up's items, so that scan() can turn the selected index
    // back into a number without parsing the title.
    m_resolutions = resolutions;
    int preferred = 0;
    for (int i = 0; i < resolutions.size(); ++i) {
        m_resolution->addItemWithTitle(ZVLocalizedString("%1 dpi").arg(resolutions[i]));
        // The last entry not above 150 wins: 75, 100, 200, 300 selects index 1, which is 100. When
        // all are higher, index 0 stays selected.
        if (resolutions[i] <= kPreferredResolution)
            preferred = i;
    }
    if (!resolutions.isEmpty())
        m_resolution->selectItemAtIndex(preferred);
    m_mode->addItemsWithTitles(modes);
    // This is compared with the scanner's own mode name, so it must not be localized. Without such
    // a mode the first one is selected.
    const int colour = int(modes.indexOf(QStringLiteral("Color")));
    if (!modes.isEmpty())
        m_mode->selectItemAtIndex(colour >= 0 ? colour : 0);
    m_ready = true;
    m_scanButton->setEnabled(true);
}

void ZVScannerDeviceView::scan()
{
    if (!m_device || !m_ready || isBusy())
        return;
    ZVScanSettings settings;
    const int resolutionIndex = m_resolution->indexOfSelectedItem();
    // With no resolutions listed the setting stays 0, which leaves the scanner at its own.
    if (resolutionIndex >= 0 && resolutionIndex < m_resolutions.size())
        settings.resolution = m_resolutions[resolutionIndex];
    settings.mode = m_mode->titleOfSelectedItem();
    settings.options = m_additionalOptions;
    setBusy(true);
    m_scanButton->setEnabled(false);
    setStatusText(ZVLocalizedString("Scanning..."));
    const QPointer<ZVCaptureDeviceView> view(this);
    // Everything the job needs from the page is copied here, so the job reads no widgets while it
    // runs.
    performOnQueue([this, view, device = m_device, session = session(), settings,
                    folder = downloadsFolder()]() -> std::function<void()> {
        if (session->ended)
            return {};
        platform::Error error;
        std::optional<QString> path;
        const auto progress = [this, view, session](double fraction) {
            // Progress arrives in the middle of the job, so it is posted to the main thread, and
            // the session is checked there again before the bar moves.
            postToMainThread(view, [this, session, fraction] {
                if (session == this->session())
                    setProgress(fraction);
            });
        };
        // Scanning and writing share one error, so an empty path stands for a failure of either
        // step.
        if (std::optional<ZVScannedFrame> frame = device->scan(settings, progress, &error))
            path = writeScan(*frame, folder, &error);
        return [this, session, path, error] {
            if (session != this->session())
                return;
            setBusy(false);
            m_scanButton->setEnabled(true);
            std::optional<platform::Error> failure;
            if (!path) {
                failure = error;
                // A cancelled scan only changes the status text, while other errors go through
                // reportFailure(). The delegate gets the error in both cases.
                if (error.code() == ZVScannerDevice::CancelledErrorCode)
                    setStatusText(error.localizedDescription());
                else
                    reportFailure(ZVLocalizedString("Scan"), error);
            } else {
                setStatusText(ZVLocalizedString("Scanned to %1.").arg(QFileInfo(*path).fileName()));
            }
            // The delegate is told last, when the page is no longer busy, so it can start another
            // scan from this call.
            if (m_delegate)
                m_delegate->scannerDeviceView(this, path ? QUrl::fromLocalFile(*path) : QUrl(), {}, failure);
        };
    });
}

void ZVScannerDeviceView::cancelRequested()
{
    // This only raises a flag. The page stays busy until the job returns and its result function
    // runs.
    if (m_device)
        m_device->cancel();
}
