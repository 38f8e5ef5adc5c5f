#pragma once

// The camera sheet's picture: the sheet's background, the live frame
// mirrored like a mirror and scaled to fill, the still snapshot over it, and
// the no-camera state (the pulsing camera image and its message).

#include <QImage>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class ZVVideoCaptureView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{640, 480};

    explicit ZVVideoCaptureView(QWidget* parent = nullptr);

    // The latest frame, asked for at each paint; null while there is none.
    void setFrameProvider(std::function<QImage()> provider) { m_frameProvider = std::move(provider); }
    // The still over the live picture; a null image shows the live one.
    void setPreviewImage(const QImage& image);
    const QImage& previewImage() const { return m_preview; }
    void setShowsNoCamera(bool shows);
    bool showsNoCamera() const { return m_showsNoCamera; }
    // A line over the picture (the camera sent none); empty hides it.
    void setMessage(const QString& message);
    const QString& message() const { return m_message; }
    // The camera image's opacity now, and its animation.
    double noCameraOpacity() const;
    const QVariantAnimation& noCameraAnimation() const { return m_noCameraAnimation; }

    // Where the no-camera image and text are centred, in the view (y down).
    QPointF noCameraImageCentre() const;
    QPointF noCameraTextCentre() const;

    // Scales the image to cover the rectangle, centred and cut at the sides,
    // mirrored left to right when asked.
    static void drawAspectFill(QPainter& painter, const QImage& image, const QRectF& bounds, bool mirrored);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QImage()> m_frameProvider;
    QImage m_preview;
    QString m_message;
    bool m_showsNoCamera = false;
    QVariantAnimation m_noCameraAnimation;
};
