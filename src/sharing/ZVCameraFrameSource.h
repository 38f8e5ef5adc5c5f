#pragma once

// The default video input through Qt Multimedia: a camera in a capture
// session whose video sink hands each frame over on the media thread.

#include "sharing/ZVVideoFrameSource.h"

#include <QObject>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

class ZVCameraFrameSource : public QObject, public ZVVideoFrameSource {
    Q_OBJECT

public:
    ZVCameraFrameSource();
    ~ZVCameraFrameSource() override;

    bool open() override;
    void start() override;
    void stop() override;
    bool isRunning() const override;

private:
    bool m_opened = false;
    bool m_available = false;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaCaptureSession> m_session;
};
