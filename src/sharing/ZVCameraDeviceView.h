#pragma once

// The import window's camera page: the camera's pictures with their
// thumbnails (a picture the camera gives no preview for shows its name over
// a placeholder), and Download Selected and Download All into the downloads
// folder. Each downloaded file is handed to the delegate; a download can be
// cancelled between files.

#include "sharing/ZVCameraDevice.h"
#include "sharing/ZVCaptureDeviceView.h"

#include <QByteArray>

#include <memory>
#include <optional>

class QListWidget;
class ZVCameraDeviceView;

class ZVCameraDeviceViewDelegate {
public:
    virtual ~ZVCameraDeviceViewDelegate() = default;
    // The file is at location; fileData stays empty (files are transferred,
    // not handed over in memory). With an error there is no file.
    virtual void cameraDeviceView(ZVCameraDeviceView* view, const ZVCameraFile& didDownloadFile, const QString& location,
                                  const QByteArray& fileData, const std::optional<platform::Error>& error) = 0;
};

class ZVCameraDeviceView : public ZVCaptureDeviceView {
    Q_OBJECT

public:
    // The item data role that tells a camera thumbnail from a placeholder.
    static constexpr int HasThumbnailRole = Qt::UserRole + 1;

    ZVCameraDeviceView(platform::OperationQueue& queue, QWidget* parent);
    ~ZVCameraDeviceView() override;

    ZVCameraDeviceViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZVCameraDeviceViewDelegate* delegate) { m_delegate = delegate; } // not owned

    std::shared_ptr<ZVCameraDevice> cameraDevice() const { return m_device; }
    // Opens the camera and lists its pictures on the queue; null takes the
    // device away, and the old one is closed.
    void setCameraDevice(std::shared_ptr<ZVCameraDevice> device);

    QListWidget* picturesList() const { return m_pictures; }
    // The listing of the current camera is done.
    bool hasListedPictures() const { return m_listed; }

    void downloadSelected();
    void downloadAll();

protected:
    void cancelRequested() override;

private:
    void showPictures(const std::vector<ZVCameraFile>& files);
    void download(std::vector<ZVCameraFile> files);

    ZVCameraDeviceViewDelegate* m_delegate = nullptr;
    std::shared_ptr<ZVCameraDevice> m_device;
    std::vector<ZVCameraFile> m_files;
    QListWidget* m_pictures = nullptr;
    bool m_listed = false;
};
