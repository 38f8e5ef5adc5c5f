#pragma once

// What the import window knows of a camera or scanner before it is opened,
// and the rule that device I/O never runs on the main thread: libgphoto2 and
// SANE block for as long as the device takes.

#include <QString>

namespace platform {
class Error;
}

struct ZVCaptureDeviceInfo {
    // The device type bits of the browser.
    enum Type { Camera = 1, Scanner = 2 };

    int type = 0;
    // What the list shows.
    QString name;
    // Camera: the libgphoto2 model; scanner: the SANE device name.
    QString model;
    // Camera only: the libgphoto2 port ("usb:001,004", "disk:/media/card").
    QString port;

    bool operator==(const ZVCaptureDeviceInfo& other) const = default;
};

// Reports a device call made on the main thread (a programming error).
void ZVAssertCaptureDeviceThread();

// The largest file a camera hands over and the largest frame a scanner
// sends, so a device that reports nonsense cannot exhaust memory.
inline constexpr qint64 ZVCaptureMaximumFileSize = qint64(1) << 30;
inline constexpr qint64 ZVCaptureMaximumFrameBytes = qint64(1) << 30;
