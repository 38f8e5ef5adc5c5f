#pragma once

// The colour picker's centre control: the rope control with a round loupe
// at its crosshair that shows, 16 times magnified, the screen pixels of an
// 18-pixel square near the crosshair. Every move of the crosshair grabs the
// square again into the snapshot that all these controls share and posts
// "ZVColorPickerRopeColorChangedNotification" with the control as object;
// the notification carries no colour: observers read the snapshot.
//
// Screen points are Qt's (y grows downward), on the primary screen.

#include "controls/ZVRopeControl.h"

#include <QImage>

#include <optional>

class ZVColorPickerRopeController : public ZVRopeControl {
    Q_OBJECT

public:
    static inline const QString ColorChangedNotification = QStringLiteral("ZVColorPickerRopeColorChangedNotification");
    static constexpr int kGrabSide = 18;
    static constexpr int kMagnification = 16;

    explicit ZVColorPickerRopeController(QWidget* parent = nullptr);

    void awakeFromNib() override;

    // The loupe's picture; a null image where no grab could be made, and
    // then the loupe shows only its frame.
    static void setSnapshot(const QImage& snapshot);
    static const QImage& getSnapshot();

    // The screen point of the crosshair: the square is grabbed around the
    // point 26 to the left and 40 above it, unless the last grab was there.
    void setGrabPoint(const QPointF& screenPoint);
    std::optional<QPointF> pointToGrab() const { return m_pointToGrab; }
    void captureColor();
    // The square grabbed around a centre: the same screen pixels as rounding
    // the centre's corner in y-up coordinates, kept inside the screen.
    static QRect grabRect(const QPointF& centre, const QRect& screenFrame);
    int sampleSize() const { return 1; }

    // The loupe's frame for a crosshair point, in rope-window coordinates.
    static QRectF loupeImageRect(const QPointF& end);
    // The rectangle the magnified snapshot is drawn into.
    static QRectF loupePictureRect(const QPointF& end);
    // The lens inside the frame, where the picture shows.
    static QRectF loupeLensRect(const QPointF& end);

    QColor ropeColor() const override;
    void drawUnderRope(QPainter& painter, const QPointF& end) override;
    QRectF ropeDecorationRect(const QPointF& end) const override { return loupeImageRect(end); }

protected:
    void ropeEndMovedToScreenPoint(const QPointF& screenPoint) override { setGrabPoint(screenPoint); }

private:
    std::optional<QPointF> m_pointToGrab;
};

// The pixels of a screen rectangle, top row first; a null image when they
// cannot be read. Any capture of the screen serves.
QImage grabSnapshotViaOpenGL(const QRect& globalRect);
