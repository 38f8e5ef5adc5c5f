#pragma once

// A scanner through SANE: listing the scanners, and for one scanner its
// resolutions and colour modes and the scan of one frame. Every SANE call
// runs in the helper zanvora-sane-host (sharing/host/ZVSaneMessages.h),
// started on first use and ended at quit, so libsane's threads never run in
// the editor. A helper that crashes or does not answer within the time
// limit is killed and the call fails; the next call starts a new one (a scan
// opens its scanner there again). Each frame's helper is replaced after it,
// as libsane's clean-up of a frame can hang. Every call but the constructor, cancel()
// and shutdown() runs on the import window's queue, one at a time.
//
//   ZVScannerDevice scanner(info);
//   if (scanner.open(&error) && scanner.scan({.resolution = 150, .mode = "Color"}, {}, &error)) ...

#include "sharing/ZVCaptureDevice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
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
    // Ends the helper, and SANE with it, when it runs; at quit, with every scanner closed.
    static void shutdown();

    static constexpr std::chrono::milliseconds DefaultTimeLimit{30000};
    // The helper program to start instead of the one beside the plug-ins.
    static void setHostProgramForTesting(const QString& path);
    // How long the helper may take to answer (or to send the next part of a frame).
    static void setTimeLimitForTesting(std::chrono::milliseconds limit);
    // The helper's process, 0 while none runs.
    static pid_t hostProcessIDForTesting();

    const ZVCaptureDeviceInfo& info() const { return m_info; }

    bool open(platform::Error* error);
    bool isOpen() const { return m_handle != 0; }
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
    // The handle in the running helper, opening the scanner there again when
    // the helper it was opened in has gone.
    bool ensureOpen(platform::Error* error);
    // The scanner's resolutions and colour modes, as one answer of the helper.
    void describe(QList<double>* resolutions, QStringList* modes) const;

    ZVCaptureDeviceInfo m_info;
    // The helper's number for the open scanner, valid in helper m_generation.
    std::uint32_t m_handle = 0;
    std::uint64_t m_generation = 0;
    std::atomic<bool> m_cancelRequested = false;
};
