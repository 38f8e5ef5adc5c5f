#pragma once

// ZVFiltersCenterControl: the effect centre picked on a thumbnail of the
// layer. The view is flipped (y down, Qt's own orientation); the thumbnail
// is fitted by its longer side and centred. A click moves the centre where
// it falls, a drag keeps it inside the frame; both post
// "ZVFiltersCenterControlVectorChanged" with the control as object.
// `vector` answers the centre in the layer image's pixels, y up, ready for a
// filter's "inputCenter".

#include "ci/Vector.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QWidget>

#include <memory>

class IMBitmapLayer;

class ZVFiltersCenterControl : public QWidget {
    Q_OBJECT

public:
    static inline const QString VectorChangedNotification = QStringLiteral("ZVFiltersCenterControlVectorChanged");

    explicit ZVFiltersCenterControl(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }
    bool acceptsFirstMouse() const { return true; }

    // A layer puts the centre in the middle and keeps its image as the
    // thumbnail; none drops the thumbnail.
    void setLayer(const std::shared_ptr<IMBitmapLayer>& layer);
    // The centre in the thumbnail image's pixels, y up; (0, 0) without a thumbnail.
    ci::Vector vector() const;
    // Back to the middle of the frame; posts nothing.
    void resetCenter();

    const QImage& thumbnail() const { return _drawImage; }
    QPointF selectedPoint() const { return _selPoint; }

    // Where the thumbnail is drawn, and its scale.
    struct Fit {
        float scale = 0.0f;
        QRectF rect;
    };
    static Fit fitOf(QSizeF image, QSizeF view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void postChange();

    QImage _drawImage;
    QPointF _selPoint;
};
