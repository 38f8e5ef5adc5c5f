#pragma once

// ZVVideoCaptureController: the camera snapshot sheet of one document. The
// sheet shows the camera live, mirrored like a mirror; Capture counts down
// (three beeps, 0.75 s apart), flashes the screens and takes the still,
// Retake drops it, Accept ends the sheet with it (taking one first when
// there is none) and Cancel ends it without.
//
//   auto controller = std::make_shared<ZVVideoCaptureController>();
//   controller->beginSheetForWindow(window, [](int returnCode) { ... });
//   controller->startCaptureSession();
//
// Frames arrive on the source's thread and only replace the latest frame
// under the controller's lock; everything else runs on the main thread.

#include "document/ZVDocumentServices.h"
#include "sharing/ZVCaptureServices.h"
#include "sharing/ZVVideoFrameSource.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;
class UmbraButton;
class UmbraSheet;
class ZVVideoCaptureView;

class ZVVideoCaptureController : public QObject, public ZVDocumentVideoCapture {
    Q_OBJECT

public:
    static constexpr int kCountdownIntervalMilliseconds = 750;

    // The camera by default; the tests hand over a source of known frames.
    explicit ZVVideoCaptureController(std::unique_ptr<ZVVideoFrameSource> source = {},
                                      ZVCaptureServices services = ZVCaptureServices::standard());
    ~ZVVideoCaptureController() override;

    void beginSheetForWindow(QWidget* window, std::function<void(int returnCode)> didEnd) override;
    void orderOut() override;
    void startCaptureSession() override;
    void stopCaptureSession() override;
    QImage capturedImage() const override { return m_capturedImage; }
    void setCapturedImage(const QImage& image) { m_capturedImage = image; }
    bool isCameraAvailable() const { return m_cameraAvailable; }
    void setCameraAvailable(bool available);

    // The sheet's buttons. A snapshot whose sender is this controller (one
    // started by Accept) accepts the sheet once taken.
    void capture(QObject* sender = nullptr);
    void reset();
    void accept();
    void cancel();

    // The frame delegate, on the source's thread.
    void captureOutput(const QVideoFrame& frame);
    // The latest frame as a picture, mirrored for a snapshot; null when none
    // has arrived.
    QImage latestFrameImage() const;
    QImage captureImage() const;

    // The sheet and its parts, built on first use.
    UmbraSheet* panel();
    ZVVideoCaptureView* view();
    UmbraButton* captureButton();
    UmbraButton* resetButton();
    UmbraButton* acceptButton();
    UmbraButton* cancelButton();
    QLabel* animationView();
    bool isCountingDown() const;
    int captureFrame() const { return m_captureFrame; }

private:
    void loadPanel();
    bool initCaptureSession();
    void captureAnimation();
    void prepareAnimation();
    void stopAnimation();
    void resetPreview();
    void endSheetWithReturnCode(int returnCode);
    void cameraFailed();

    struct Outlets;
    std::unique_ptr<Outlets> m_outlets;
    std::unique_ptr<ZVVideoFrameSource> m_source;
    ZVCaptureServices m_services;
    std::unique_ptr<ZVCaptureSoundPlayer> m_sounds;
    std::unique_ptr<ZVCaptureTimer> m_captureTimer;
    // The sender of the running countdown.
    QPointer<QObject> m_captureSender;
    std::function<void(int)> m_didEnd;

    mutable std::mutex m_lock;
    QVideoFrame m_currentImageBuffer; // guarded by m_lock
    // A repaint of the live picture is on its way to the main thread.
    std::atomic<bool> m_livePaintPending{false};

    QImage m_capturedImage;
    int m_captureFrame = 0;
    bool m_cameraAvailable = false;
    bool m_sessionInitialised = false;
    bool m_sessionRunning = false;
};
