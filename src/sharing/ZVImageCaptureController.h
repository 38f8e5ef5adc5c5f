#pragma once

// ZVImageCaptureController: File > Import. One window takes pictures in
// from the cameras libgphoto2 sees and the scanners SANE sees: a device
// list, and a tab view whose pages are the camera view, the scanner view and
// the "nothing selected" and "nothing connected" notes. Every file a camera
// view downloads or a scanner view scans is opened as if the person had
// opened it from the desktop.
//
//   ZVImageCaptureController::sharedImageCaptureController().showImport();
//
// Device work runs on the controller's own queue, one call at a time, never
// on the main thread; the views bring the results back to it.

#include "controls/UmbraPanel.h"
#include "sharing/ZVCameraDeviceView.h"
#include "sharing/ZVDeviceBrowserView.h"
#include "sharing/ZVScannerDeviceView.h"

#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {
class OperationQueue;
}

class ZVImageCaptureController : public QObject,
                                 public ZVDeviceBrowserViewDelegate,
                                 public ZVCameraDeviceViewDelegate,
                                 public ZVScannerDeviceViewDelegate {
    Q_OBJECT

public:
    // The tab view's pages.
    static inline const QString CameraPage = QStringLiteral("Camera");
    static inline const QString ScannerPage = QStringLiteral("Scanner");
    static inline const QString NoSelectedPage = QStringLiteral("NoSelected");
    static inline const QString NoConnectedPage = QStringLiteral("NoConnected");

    static ZVImageCaptureController& sharedImageCaptureController();
    // At quit: closes the window, lets the device work finish and ends SANE.
    static void shutdown();

    ZVImageCaptureController();
    ~ZVImageCaptureController() override;

    // Builds the window when it is not open, then brings it to the front.
    void showImport();
    // The close button: the devices are taken away, the delegates cleared,
    // the window closed and forgotten.
    void performClose();

    void deviceBrowserView(ZVDeviceBrowserView* browser, const std::optional<ZVCaptureDeviceInfo>& selectionDidChange) override;
    void cameraDeviceView(ZVCameraDeviceView* view, const ZVCameraFile& didDownloadFile, const QString& location,
                          const QByteArray& fileData, const std::optional<platform::Error>& error) override;
    void scannerDeviceView(ZVScannerDeviceView* view, const QUrl& didScanToURL, const QByteArray& fileData,
                           const std::optional<platform::Error>& error) override;

    UmbraPanel* imageCaptureWindow() const { return m_imageCaptureWindow; }
    ZVCameraDeviceView* cameraView() const { return m_cameraView; }
    ZVScannerDeviceView* scannerView() const { return m_scannerView; }
    ZVDeviceBrowserView* deviceBrowser() const { return m_deviceBrowser; }
    QStackedWidget* tabView() const { return m_tabView; }
    QString selectedTabIdentifier() const;
    platform::OperationQueue& operationQueue() { return *m_queue; }

    // Tests: what opens a file instead of the application delegate.
    using FileOpener = std::function<void(const QStringList& paths)>;
    void setFileOpenerForTesting(FileOpener opener) { m_fileOpenerForTesting = std::move(opener); }

private:
    void buildWindow();
    void selectTabViewItemWithIdentifier(const QString& identifier);
    void openFile(const QString& path);

    std::unique_ptr<platform::OperationQueue> m_queue;
    QPointer<UmbraPanel> m_imageCaptureWindow;
    QPointer<ZVCameraDeviceView> m_cameraView;
    QPointer<ZVScannerDeviceView> m_scannerView;
    QPointer<ZVDeviceBrowserView> m_deviceBrowser;
    QPointer<QStackedWidget> m_tabView;
    FileOpener m_fileOpenerForTesting;
};
