#pragma once

// A camera through libgphoto2: listing the attached cameras, and for one
// camera its pictures, their thumbnails and their files. Every call but the
// constructor blocks on the device and runs on the import window's queue,
// one at a time.
//
//   ZVCameraDevice camera(info);
//   if (camera.open(&error))
//       for (const ZVCameraFile& file : camera.listFiles(&error)) ...

#include "sharing/ZVCaptureDevice.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct _Camera;
struct _GPContext;

struct ZVCameraFile {
    // The camera's folder and the name it reports (outside input: see
    // ZVSafeCaptureFileName before it names a file here).
    QString folder;
    QString name;
};

class ZVCameraDevice {
public:
    explicit ZVCameraDevice(ZVCaptureDeviceInfo info);
    ~ZVCameraDevice();
    ZVCameraDevice(const ZVCameraDevice&) = delete;
    ZVCameraDevice& operator=(const ZVCameraDevice&) = delete;

    // The cameras libgphoto2's autodetection sees, then those a test added.
    static std::vector<ZVCaptureDeviceInfo> attachedCameras();
    // Tests: cameras autodetection cannot see (the directory camera on a
    // "disk:" port); empty removes them.
    static void setAdditionalCamerasForTesting(std::vector<ZVCaptureDeviceInfo> cameras);

    const ZVCaptureDeviceInfo& info() const { return m_info; }

    bool open(platform::Error* error);
    bool isOpen() const { return m_camera != nullptr; }
    void close();

    // Every picture, folders walked depth first from "/".
    std::vector<ZVCameraFile> listFiles(platform::Error* error);
    // The camera's own preview; none when it gives none (the picture is
    // never downloaded to make one).
    std::optional<QImage> thumbnail(const ZVCameraFile& file);
    // The whole file, bounded by ZVCaptureMaximumFileSize.
    std::optional<QByteArray> download(const ZVCameraFile& file, platform::Error* error);

private:
    void listFolder(const QString& folder, int depth, std::vector<ZVCameraFile>& files);

    ZVCaptureDeviceInfo m_info;
    _Camera* m_camera = nullptr;
    _GPContext* m_context = nullptr;
};
