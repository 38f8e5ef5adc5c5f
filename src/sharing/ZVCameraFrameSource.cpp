/*
 * Builds a Qt capture pipeline around the default camera and passes its frames to deliverFrame.
 * open() comes first: it creates the camera, sink and session and wires the signals, while start,
 * stop and isRunning work on that camera and do nothing, or answer false, without one. A camera
 * error, or its removal while active, ends in reportFailure.
 */
#include "sharing/ZVCameraFrameSource.h"

#include "platform/Log.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

ZVCameraFrameSource::ZVCameraFrameSource() = default;

ZVCameraFrameSource::~ZVCameraFrameSource()
{
    if (m_camera)
        m_camera->stop();
}

bool ZVCameraFrameSource::open()
{
    // A repeat call gives the first call's answer, so an open that found no camera does not search
    // again in this object.
    if (m_opened)
        return m_available;
    m_opened = true;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return false;
    m_camera = std::make_unique<QCamera>(device);
    if (m_camera->error() != QCamera::NoError) {
        ZV_LOG(QStringLiteral("The camera cannot be opened: ") + m_camera->errorString());
        m_camera.reset();
        return false;
    }
    m_sink = std::make_unique<QVideoSink>();
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    // Direct: the frame only swaps the latest one, on the media thread.
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { deliverFrame(frame); }, Qt::DirectConnection);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error == QCamera::NoError)
            return;
        ZV_LOG(QStringLiteral("The camera failed: ") + text);
        reportFailure();
    });
    auto* devices = new QMediaDevices(this);
    // The captured device is the one opened above: unplugging a different camera leaves it in the
    // list, and a camera that is not active reports nothing.
    connect(devices, &QMediaDevices::videoInputsChanged, this, [this, device] {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (m_camera && m_camera->isActive() && !inputs.contains(device))
            reportFailure();
    });
    m_available = true;
    return true;
}

void ZVCameraFrameSource::start()
{
    if (m_camera)
        m_camera->start();
}

void ZVCameraFrameSource::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool ZVCameraFrameSource::isRunning() const { return m_camera && m_camera->isActive(); }
