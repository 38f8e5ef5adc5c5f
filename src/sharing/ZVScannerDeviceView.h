#pragma once

// The import window's scanner page: resolution, colour mode and Scan. The
// scan is written as PNG into the downloads folder and handed to the
// delegate; Cancel stops it with sane_cancel and writes nothing.

#include "sharing/ZVCaptureDeviceView.h"
#include "sharing/ZVScannerDevice.h"

#include <QByteArray>
#include <QUrl>

#include <memory>
#include <optional>

class UmbraButton;
class UmbraPopUpButton;
class ZVScannerDeviceView;

class ZVScannerDeviceViewDelegate {
public:
    virtual ~ZVScannerDeviceViewDelegate() = default;
    // fileData stays empty (the scan is a file); with an error there is no file.
    virtual void scannerDeviceView(ZVScannerDeviceView* view, const QUrl& didScanToURL, const QByteArray& fileData,
                                   const std::optional<platform::Error>& error) = 0;
};

class ZVScannerDeviceView : public ZVCaptureDeviceView {
    Q_OBJECT

public:
    ZVScannerDeviceView(platform::OperationQueue& queue, QWidget* parent);
    ~ZVScannerDeviceView() override;

    ZVScannerDeviceViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZVScannerDeviceViewDelegate* delegate) { m_delegate = delegate; } // not owned

    std::shared_ptr<ZVScannerDevice> scannerDevice() const { return m_device; }
    // Opens the scanner and reads its settings on the queue; null takes the
    // device away, and the old one is closed.
    void setScannerDevice(std::shared_ptr<ZVScannerDevice> device);
    // The scanner's settings are shown.
    bool isReady() const { return m_ready; }

    UmbraPopUpButton* resolutionPopUp() const { return m_resolution; }
    UmbraPopUpButton* modePopUp() const { return m_mode; }
    void scan();

    // Tests: further SANE options set before each scan (the test backend's
    // geometry, picture and errors).
    void setAdditionalScanOptionsForTesting(const QVariantMap& options) { m_additionalOptions = options; }

protected:
    void cancelRequested() override;

private:
    void showSettings(const QList<double>& resolutions, const QStringList& modes);

    ZVScannerDeviceViewDelegate* m_delegate = nullptr;
    std::shared_ptr<ZVScannerDevice> m_device;
    QList<double> m_resolutions;
    UmbraPopUpButton* m_resolution = nullptr;
    UmbraPopUpButton* m_mode = nullptr;
    UmbraButton* m_scanButton = nullptr;
    QVariantMap m_additionalOptions;
    bool m_ready = false;
};
