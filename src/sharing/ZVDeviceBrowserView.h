#pragma once

// The import window's device list: the cameras libgphoto2 sees and the
// scanners SANE sees, listed on the window's queue. Its delegate learns the
// selected device, or none.

#include "sharing/ZVCaptureDevice.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QListWidget;
class ZVDeviceBrowserView;
namespace platform {
class OperationQueue;
}

class ZVDeviceBrowserViewDelegate {
public:
    virtual ~ZVDeviceBrowserViewDelegate() = default;
    virtual void deviceBrowserView(ZVDeviceBrowserView* browser,
                                   const std::optional<ZVCaptureDeviceInfo>& selectionDidChange) = 0;
};

class ZVDeviceBrowserView : public QWidget {
    Q_OBJECT

public:
    ZVDeviceBrowserView(platform::OperationQueue& queue, QWidget* parent);

    ZVDeviceBrowserViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ZVDeviceBrowserViewDelegate* delegate) { m_delegate = delegate; } // not owned

    // Lists the devices again; the delegate then hears of no selection.
    void reloadDevices();
    bool hasListedDevices() const { return m_listed; }
    const std::vector<ZVCaptureDeviceInfo>& devices() const { return m_devices; }
    void selectDeviceAtIndex(int index);
    QListWidget* list() const { return m_list; }

private:
    void showDevices(std::vector<ZVCaptureDeviceInfo> devices);
    void selectionChanged();

    platform::OperationQueue& m_queue;
    ZVDeviceBrowserViewDelegate* m_delegate = nullptr;
    std::vector<ZVCaptureDeviceInfo> m_devices;
    QListWidget* m_list = nullptr;
    bool m_listed = false;
};
