#pragma once

// Where the camera sheet's frames come from: the computer's camera
// (ZVCameraFrameSource), or a stand-in that hands over known frames.
//
//   source->setFrameHandler([](const QVideoFrame& frame) { ... }); // any thread
//   if (source->open()) source->start();

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>
#include <functional>

class ZVVideoFrameSource {
public:
    using FrameHandler = std::function<void(const QVideoFrame& frame)>;
    using FailureHandler = std::function<void()>;

    virtual ~ZVVideoFrameSource() = default;

    // Finds and opens the device and builds the session once; false when
    // there is none or it cannot be used. A second call answers the first's.
    virtual bool open() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // A frame of the picture's pixels, as a camera's sink hands them over;
    // for sources that make their own frames.
    static QVideoFrame frameWithImage(const QImage& picture)
    {
        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
        if (!frame.map(QVideoFrame::WriteOnly))
            return {};
        for (int y = 0; y < rgba.height(); ++y)
            std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), rgba.constScanLine(y),
                        std::size_t(rgba.width()) * 4);
        frame.unmap();
        return frame;
    }

    // Frames arrive on the source's own thread, so the handler must only
    // hand each over. Set before open.
    void setFrameHandler(FrameHandler handler) { m_frameHandler = std::move(handler); }
    // A device that fails once running (an error, unplugged); main thread.
    void setFailureHandler(FailureHandler handler) { m_failureHandler = std::move(handler); }

protected:
    void deliverFrame(const QVideoFrame& frame) const
    {
        if (m_frameHandler)
            m_frameHandler(frame);
    }
    void reportFailure() const
    {
        if (m_failureHandler)
            m_failureHandler();
    }

private:
    FrameHandler m_frameHandler;
    FailureHandler m_failureHandler;
};
