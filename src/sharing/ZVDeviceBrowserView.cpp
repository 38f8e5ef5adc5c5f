/*
 * Fills a list with attached cameras followed by scanners and tells the delegate which one is
 * selected. reloadDevices searches on the queue and posts the result to the main thread, where
 * showDevices replaces the list. Row numbers double as indexes into m_devices, so the two must
 * change together. User clicks, selectDeviceAtIndex and a reload all end in selectionChanged.
 */
#include "sharing/ZVDeviceBrowserView.h"

#include "platform/OperationQueue.h"
#include "sharing/ZVCameraDevice.h"
#include "sharing/ZVScannerDevice.h"

#include <QApplication>
#include <QListWidget>
#include <QMetaObject>
#include <QVBoxLayout>

ZVDeviceBrowserView::ZVDeviceBrowserView(platform::OperationQueue& queue, QWidget* parent)
    : QWidget(parent), m_queue(queue)
{
    setObjectName(QStringLiteral("deviceBrowser"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: #1e1e1e; color: white; border: none; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ZVDeviceBrowserView::selectionChanged);
}

void ZVDeviceBrowserView::reloadDevices()
{
    // The search can outlast the view, so the queue carries a guarded pointer that is tested only
    // back on the main thread.
    QPointer<ZVDeviceBrowserView> view(this);
    m_queue.addOperation([view] {
        std::vector<ZVCaptureDeviceInfo> devices = ZVCameraDevice::attachedCameras();
        for (ZVCaptureDeviceInfo& scanner : ZVScannerDevice::attachedScanners())
            devices.push_back(std::move(scanner));
        QMetaObject::invokeMethod(qApp, [view, devices = std::move(devices)]() mutable {
            if (view)
                view->showDevices(std::move(devices));
        }, Qt::QueuedConnection);
    });
}

void ZVDeviceBrowserView::showDevices(std::vector<ZVCaptureDeviceInfo> devices)
{
    // Signals are held back while the rows and m_devices are out of step. The delegate gets one
    // report at the end instead, from the direct call to selectionChanged.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    m_devices = std::move(devices);
    for (const ZVCaptureDeviceInfo& device : m_devices)
        m_list->addItem(device.name);
    // Set even when no device was found, which tells an empty result from a search that has not
    // finished yet.
    m_listed = true;
    selectionChanged();
}

void ZVDeviceBrowserView::selectDeviceAtIndex(int index)
{
    // An index outside the list, such as -1, clears the selection instead of being ignored.
    if (index < 0 || index >= m_list->count())
        m_list->clearSelection();
    else
        m_list->setCurrentRow(index);
}

void ZVDeviceBrowserView::selectionChanged()
{
    if (!m_delegate)
        return;
    // The selected items are asked, not the current row, because a list can have a current row
    // that is not selected. No selection gives row -1, and the delegate receives an empty
    // optional.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    const int row = selected.isEmpty() ? -1 : m_list->row(selected.first());
    std::optional<ZVCaptureDeviceInfo> device;
    if (row >= 0 && row < int(m_devices.size()))
        device = m_devices[std::size_t(row)];
    m_delegate->deviceBrowserView(this, device);
}
