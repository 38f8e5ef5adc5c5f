/*
 * Brings together two flows that meet in the latest frame. The source's handler swaps each frame
 * into m_currentImageBuffer and queues a repaint of the live view, while the countdown timer
 * drives captureAnimation, whose fourth step turns that frame into m_capturedImage. Accept ends
 * the sheet with 1 when a still exists; otherwise it starts a countdown that calls accept again at
 * its end. Showing the sheet and running the camera are separate, so the owner has to start and
 * stop the session besides beginning the sheet.
 */
#include "sharing/ZVVideoCaptureController.h"

#include "app/ZVApplication.h"
#include "controls/UmbraButton.h"
#include "controls/UmbraImages.h"
#include "controls/UmbraSheet.h"
#include "controls/UmbraSheetContentView.h"
#include "document/ZVColorSyncPanelsLayout.h"
#include "platform/LocalizedString.h"
#include "sharing/CaptureGradientView.h"
#include "sharing/ZVCameraFrameSource.h"
#include "sharing/ZVCaptureImages.h"
#include "sharing/ZVVideoCaptureView.h"

#include <QColorSpace>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int kViewWidth = ZVVideoCaptureView::kSize.width();
constexpr int kViewHeight = ZVVideoCaptureView::kSize.height();
constexpr int kStripHeight = ZVCaptureImages::kCaptureFillSize.height();
constexpr int kButtonTop = kViewHeight + 12;
constexpr int kCaptureButtonWidth = 80;

const QString kStepSound = QStringLiteral("iSightSound");
const QString kEndSound = QStringLiteral("CaptureEndSound");

} // namespace

struct ZVVideoCaptureController::Outlets {
    // Gone when a window it was on took it along.
    QPointer<UmbraSheet> panel;
    // The plain pointers below are widgets inside the panel and die with it, so they are valid
    // only while panel is not null.
    ZVVideoCaptureView* view = nullptr;
    QLabel* animationView = nullptr;
    UmbraButton* captureButton = nullptr;
    UmbraButton* resetButton = nullptr;
    UmbraButton* cancelButton = nullptr;
    UmbraButton* acceptButton = nullptr;
};

ZVVideoCaptureController::ZVVideoCaptureController(std::unique_ptr<ZVVideoFrameSource> source,
                                                   ZVCaptureServices services)
    : m_source(source ? std::move(source) : std::make_unique<ZVCameraFrameSource>())
    , m_services(std::move(services))
{
    ZVCaptureImages::registerImages();
    if (m_services.makeSoundPlayer)
        m_sounds = m_services.makeSoundPlayer();
    if (m_services.makeTimer)
        m_captureTimer = m_services.makeTimer();
    // Both handlers capture this without a guard, which is why the destructor has to silence the
    // source first.
    m_source->setFrameHandler([this](const QVideoFrame& frame) { captureOutput(frame); });
    m_source->setFailureHandler([this] { cameraFailed(); });
}

ZVVideoCaptureController::~ZVVideoCaptureController()
{
    // No frame may arrive once the controller starts to go.
    m_source->stop();
    // Members are destroyed in reverse order of declaration, so the frame buffer and the lock
    // would go before the source. Resetting it by hand keeps its handlers from reaching them.
    m_source.reset();
    if (m_outlets)
        delete m_outlets->panel.data();
}

// The sheet.

void ZVVideoCaptureController::loadPanel()
{
    // A panel destroyed along with its window reads null here, and the whole set of outlets is
    // then built anew.
    if (m_outlets && m_outlets->panel)
        return;
    m_outlets = std::make_unique<Outlets>();
    auto* panel = new UmbraSheet(platform::Rect(0, 0, kViewWidth, kViewHeight + kStripHeight));
    panel->setObjectName(QStringLiteral("VideoInputPanel"));
    panel->awakeFromNib();
    m_outlets->panel = panel;
    QWidget* content = panel->contentView();

    m_outlets->view = new ZVVideoCaptureView(content);
    m_outlets->view->move(0, 0);
    // The view fetches the frame through this call when it needs one; captureOutput only asks it
    // to update.
    m_outlets->view->setFrameProvider([this] { return latestFrameImage(); });
    auto* strip = new CaptureGradientView(content);
    strip->setGeometry(0, kViewHeight, kViewWidth, kStripHeight);

    m_outlets->resetButton = makeSheetButton("Retake", content, 12, kButtonTop, 84);
    m_outlets->resetButton->setAction([this](QWidget*) { reset(); });
    m_outlets->captureButton =
        makeSheetButton("Capture", content, (kViewWidth - kCaptureButtonWidth) / 2, kButtonTop, kCaptureButtonWidth);
    // The button passes itself as sender, which tells captureAnimation not to accept the sheet
    // after the snapshot.
    m_outlets->captureButton->setAction([this](QWidget* sender) { capture(sender); });
    m_outlets->animationView = new QLabel(content);
    // Sits centred in the strip like the Capture button. prepareAnimation and stopAnimation swap
    // the two, so that one is visible at a time.
    m_outlets->animationView->setGeometry((kViewWidth - ZVCaptureImages::kCountdownSize.width()) / 2, kButtonTop,
                                          ZVCaptureImages::kCountdownSize.width(),
                                          ZVCaptureImages::kCountdownSize.height());
    m_outlets->animationView->setAttribute(Qt::WA_TranslucentBackground);
    m_outlets->animationView->hide();
    m_outlets->cancelButton = makeSheetButton("Cancel", content, kViewWidth - 196, kButtonTop, 84);
    m_outlets->cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    m_outlets->cancelButton->setAction([this](QWidget*) { cancel(); });
    m_outlets->acceptButton = makeSheetButton("Accept", content, kViewWidth - 100, kButtonTop, 88);
    m_outlets->acceptButton->setKeyEquivalent(QStringLiteral("\r"));
    m_outlets->acceptButton->setAction([this](QWidget*) { accept(); });
    panel->setCancelButtonOutlet(m_outlets->cancelButton);
}

UmbraSheet* ZVVideoCaptureController::panel()
{
    loadPanel();
    return m_outlets->panel;
}

ZVVideoCaptureView* ZVVideoCaptureController::view()
{
    loadPanel();
    return m_outlets->view;
}

UmbraButton* ZVVideoCaptureController::captureButton()
{
    loadPanel();
    return m_outlets->captureButton;
}

UmbraButton* ZVVideoCaptureController::resetButton()
{
    loadPanel();
    return m_outlets->resetButton;
}

UmbraButton* ZVVideoCaptureController::acceptButton()
{
    loadPanel();
    return m_outlets->acceptButton;
}

UmbraButton* ZVVideoCaptureController::cancelButton()
{
    loadPanel();
    return m_outlets->cancelButton;
}

QLabel* ZVVideoCaptureController::animationView()
{
    loadPanel();
    return m_outlets->animationView;
}

bool ZVVideoCaptureController::isCountingDown() const { return m_captureTimer && m_captureTimer->isValid(); }

void ZVVideoCaptureController::beginSheetForWindow(QWidget* window, std::function<void(int returnCode)> didEnd)
{
    ZVApplication* application = ZVApplication::sharedApplication();
    if (!application || !window)
        return;
    // Kept as a member until the sheet ends, and replaced by the next call. Without an application
    // or a window the function has returned by now, and didEnd is never called.
    m_didEnd = std::move(didEnd);
    application->beginSheet(panel(), window, [this](QWidget*, int returnCode) {
        if (m_didEnd)
            m_didEnd(returnCode);
    });
}

void ZVVideoCaptureController::orderOut()
{
    if (m_outlets && m_outlets->panel)
        m_outlets->panel->hide();
}

void ZVVideoCaptureController::endSheetWithReturnCode(int returnCode)
{
    if (ZVApplication* application = ZVApplication::sharedApplication())
        application->endSheet(panel(), returnCode);
}

// The session.

void ZVVideoCaptureController::startCaptureSession()
{
    loadPanel();
    view()->setMessage({});
    setCameraAvailable(initCaptureSession());
    if (m_cameraAvailable && !m_source->isRunning())
        m_source->start();
    m_sessionRunning = m_cameraAvailable;
    m_outlets->captureButton->show();
    m_outlets->animationView->hide();
}

// Opens the source once per controller. Later sessions reuse m_cameraAvailable, which cameraFailed
// also clears.
bool ZVVideoCaptureController::initCaptureSession()
{
    if (!m_sessionInitialised) {
        m_sessionInitialised = true;
        m_cameraAvailable = m_source->open();
    }
    return m_cameraAvailable;
}

// Also drops the still through resetPreview, so the owner must read capturedImage() before
// stopping the session.
void ZVVideoCaptureController::stopCaptureSession()
{
    // A countdown left running would take a snapshot, and accept, after the end.
    stopAnimation();
    if (m_sessionRunning)
        m_source->stop();
    m_sessionRunning = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Cleared after the source is stopped, since a later frame would fill the buffer again.
        m_currentImageBuffer = QVideoFrame();
    }
    resetPreview();
}

void ZVVideoCaptureController::setCameraAvailable(bool available)
{
    loadPanel();
    m_outlets->view->setShowsNoCamera(!available);
    m_outlets->captureButton->setEnabled(available);
    m_cameraAvailable = available;
}

void ZVVideoCaptureController::cameraFailed()
{
    stopAnimation();
    if (m_sessionRunning)
        m_source->stop();
    m_sessionRunning = false;
    setCameraAvailable(false);
}

// Frames.

void ZVVideoCaptureController::captureOutput(const QVideoFrame& frame)
{
    QVideoFrame previous = frame;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        std::swap(previous, m_currentImageBuffer);
    }
    // previous is released here, out of the lock. One repaint at a time is
    // queued to the main thread, however fast the frames come.
    if (!m_livePaintPending.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the update, so a frame that arrives from now on can queue the
                // next repaint.
                m_livePaintPending = false;
                if (m_outlets && m_outlets->panel && m_outlets->panel->isVisible())
                    m_outlets->view->update();
            },
            Qt::QueuedConnection);
    }
}

QImage ZVVideoCaptureController::latestFrameImage() const
{
    QVideoFrame frame;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Only the frame's handle is copied under the lock. The slow conversion to an image
        // follows outside it, where it cannot hold up the source's thread.
        frame = m_currentImageBuffer;
    }
    return frame.isValid() ? frame.toImage() : QImage();
}

QImage ZVVideoCaptureController::captureImage() const
{
    const QImage frame = latestFrameImage();
    if (frame.isNull())
        return {};
    // Mirrored to match the live picture; the camera's pixels are taken as sRGB.
    QImage image = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(true, false);
    // Only labels the image; the pixel values stay as they are.
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

// The buttons and the countdown.

void ZVVideoCaptureController::capture(QObject* sender)
{
    loadPanel();
    resetPreview();
    m_outlets->view->setMessage({});
    m_captureFrame = 0;
    m_captureSender = sender;
    if (m_captureTimer)
        m_captureTimer->start(kCountdownIntervalMilliseconds, [this] { captureAnimation(); });
    prepareAnimation();
    // The timer first fires after 750 ms, so step 0 is run by hand. The steps fall at 0, 0.75, 1.5
    // and 2.25 s: three beeps, then the snapshot.
    captureAnimation();
}

void ZVVideoCaptureController::prepareAnimation()
{
    m_outlets->captureButton->hide();
    m_outlets->animationView->show();
}

void ZVVideoCaptureController::stopAnimation()
{
    if (m_captureTimer)
        m_captureTimer->invalidate();
    if (!m_outlets)
        return;
    m_outlets->captureButton->show();
    m_outlets->animationView->hide();
}

void ZVVideoCaptureController::captureAnimation()
{
    const int step = m_captureFrame++;
    // Ignores a tick that comes after the snapshot step.
    if (step > 3)
        return;
    m_outlets->animationView->setPixmap(
        QPixmap::fromImage(UmbraImages::imageNamed(QStringLiteral("Capture%1").arg(step + 1))));
    if (step < 3) {
        if (m_sounds) {
            if (m_sounds->isPlaying(kStepSound))
                m_sounds->stop(kStepSound);
            m_sounds->play(kStepSound);
        }
        return;
    }
    // repaint() draws at once, whereas update() would wait for the event loop, and the flash and
    // the snapshot follow within this same call.
    m_outlets->animationView->repaint();
    if (m_sounds)
        m_sounds->play(kEndSound);
    if (m_services.flash)
        m_services.flash();
    const QImage snapshot = captureImage();
    setCapturedImage(snapshot);
    m_outlets->view->setPreviewImage(snapshot);
    // Has to be read before the sender is cleared. A sender destroyed during the countdown reads
    // null and counts as an ordinary capture.
    const bool startedByAccept = qobject_cast<ZVVideoCaptureController*>(m_captureSender.data()) != nullptr;
    m_captureSender = nullptr;
    stopAnimation();
    if (!startedByAccept)
        return;
    if (snapshot.isNull()) {
        // Counting down again would never settle while the camera sends nothing.
        m_outlets->view->setMessage(ZVLocalizedString("The camera sent no picture"));
        return;
    }
    // The still is set by now, so with the camera available this second call ends the sheet
    // instead of counting down again.
    accept();
}

void ZVVideoCaptureController::resetPreview()
{
    if (m_outlets)
        m_outlets->view->setPreviewImage({});
    setCapturedImage({});
}

void ZVVideoCaptureController::reset() { resetPreview(); }

void ZVVideoCaptureController::accept()
{
    // Tested before the still: without a camera, Accept acts as Cancel and the sheet ends with 0.
    if (!m_cameraAvailable) {
        cancel();
        return;
    }
    if (!m_capturedImage.isNull()) {
        endSheetWithReturnCode(1);
        return;
    }
    // Naming itself as sender is what makes captureAnimation come back to accept().
    capture(this);
}

void ZVVideoCaptureController::cancel() { endSheetWithReturnCode(0); }
