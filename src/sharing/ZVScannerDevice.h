#pragma once

// A scanner through SANE: listing the scanners, and for one scanner its
// resolutions and colour modes and the scan of one frame. SANE is started
// once per process (the first listing) and ended at quit. Every call but
// the constructor, cancel() and shutdown() runs on the import window's
// queue, one at a time.
//
//   ZVScannerDevice scanner(info);
//   if (scanner.open(&error) && scanner.scan({.resolution = 150, .mode = "Color"}, {}, &error)) ...

#include "sharing/ZVCaptureDevice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// One frame as the scanner sent it, turned into packed 8-bit red, green,
// blue rows (grey repeated in all three).
struct ZVScannedFrame {
    int width = 0;
    int height = 0;
    double resolution = 0;
    QByteArray rgb;
};

struct ZVScanSettings {
    double resolution = 0; // 0: the scanner's own
    QString mode;          // empty: the scanner's own
    // Further options by SANE name (strings, numbers or booleans).
    QVariantMap options;
};

class ZVScannerDevice {
public:
    explicit ZVScannerDevice(ZVCaptureDeviceInfo info);
    ~ZVScannerDevice();
    ZVScannerDevice(const ZVScannerDevice&) = delete;
    ZVScannerDevice& operator=(const ZVScannerDevice&) = delete;

    // Starts SANE on first use.
    static std::vector<ZVCaptureDeviceInfo> attachedScanners();
    // Ends SANE when it was started; at quit, with every scanner closed.
    static void shutdown();

    const ZVCaptureDeviceInfo& info() const { return m_info; }

    bool open(platform::Error* error);
    bool isOpen() const { return m_handle != nullptr; }
    void close();

    // What the scanner offers; empty when it names none.
    QList<double> resolutions() const;
    QStringList modes() const;

    // Progress is 0..1 when the frame's length is known. A cancel() while
    // it runs ends the frame with sane_cancel and answers none with a
    // cancelled error.
    std::optional<ZVScannedFrame> scan(const ZVScanSettings& settings, const std::function<void(double)>& progress,
                                       platform::Error* error);
    // From any thread: the running or next scan stops.
    void cancel() { m_cancelRequested = true; }

    static constexpr int CancelledErrorCode = -2;

private:
    int optionIndex(const char* name) const;
    bool setOption(const QString& name, const QVariant& value, platform::Error* error);

    ZVCaptureDeviceInfo m_info;
    void* m_handle = nullptr;
    std::atomic<bool> m_cancelRequested = false;
};
