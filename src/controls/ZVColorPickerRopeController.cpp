/*
 * Turns crosshair moves into screen grabs and paints them magnified in a loupe. A move arrives in
 * setGrabPoint, which shifts the point and calls captureColor; that stores the grab, schedules a
 * repaint and notifies observers. The snapshot is a single image shared by every instance, so the
 * latest grab from one control is what the others paint too.
 */
#include "controls/ZVColorPickerRopeController.h"

#include "controls/UmbraImageSlot.h"
#include "controls/ZVControlArtwork.h"
#include "controls/ZVScreenGrab.h"
#include "platform/NotificationCenter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const UmbraImageSlot& loupeOnImage()
{
    ZVControlArtwork::registerImages();
    static const UmbraImageSlot slot(QStringLiteral("RCLoupeON"));
    return slot;
}

const UmbraImageSlot& loupeOffImage()
{
    ZVControlArtwork::registerImages();
    static const UmbraImageSlot slot(QStringLiteral("RCLoupeOFF"));
    return slot;
}

QImage& sharedSnapshot()
{
    static QImage snapshot;
    return snapshot;
}

} // namespace

QImage grabSnapshotViaOpenGL(const QRect& globalRect) { return ZVScreenGrab::grab(globalRect); }

ZVColorPickerRopeController::ZVColorPickerRopeController(QWidget* parent) : ZVRopeControl(parent) {}

void ZVColorPickerRopeController::awakeFromNib()
{
    ZVRopeControl::awakeFromNib();
    loupeOnImage().image();
    loupeOffImage().image();
}

void ZVColorPickerRopeController::setSnapshot(const QImage& snapshot) { sharedSnapshot() = snapshot; }

const QImage& ZVColorPickerRopeController::getSnapshot() { return sharedSnapshot(); }

void ZVColorPickerRopeController::setGrabPoint(const QPointF& screenPoint)
{
    // A crosshair at (500, 300) gives the centre (474, 260); this shifted point, not the
    // crosshair, is what m_pointToGrab keeps.
    const QPointF centre(screenPoint.x() - 26, screenPoint.y() - 40);
    // An empty optional equals no point, so the first call always captures.
    if (m_pointToGrab == centre)
        return;
    m_pointToGrab = centre;
    captureColor();
}

void ZVColorPickerRopeController::captureColor()
{
    // Before the first grab point there is nothing to capture, and no notification is sent.
    if (!m_pointToGrab)
        return;
    // Stored before the notification goes out, because observers read the shared snapshot. A null
    // grab replaces the old picture and is announced as well.
    setSnapshot(grabSnapshotViaOpenGL(grabRect(*m_pointToGrab, ropeWindowFrame())));
    update();
    platform::NotificationCenter::defaultCenter().postNotification(ColorChangedNotification, this);
}

QRect ZVColorPickerRopeController::grabRect(const QPointF& centre, const QRect& screenFrame)
{
    const int half = kGrabSide / 2;
    // Rounding the bottom edge to the nearest y-up pixel rounds halves of the
    // top edge down here.
    const QPoint corner(int(std::floor(centre.x() - half + 0.5)), int(std::ceil(centre.y() - half - 0.5)));
    return ZVScreenGrab::squareInside(corner, kGrabSide, screenFrame);
}

QRectF ZVColorPickerRopeController::loupeImageRect(const QPointF& end)
{
    return {QPointF(end.x() - 78, end.y() - 80), loupeOnImage().size()};
}

QRectF ZVColorPickerRopeController::loupePictureRect(const QPointF& end)
{
    // 18 pixels at 16 times make a 288-point square, sharing its top left with the frame image.
    const double side = kGrabSide * kMagnification;
    return {end.x() - 78, end.y() - 80, side, side};
}

QRectF ZVColorPickerRopeController::loupeLensRect(const QPointF& end)
{
    return loupeImageRect(end).adjusted(5, 5, -7, -7);
}

QColor ZVColorPickerRopeController::ropeColor() const { return QColor::fromRgbF(0.1333f, 0.1333f, 0.1333f, 0.93f); }

// The snapshot's pixels as blocks, cut to the lens, under the frame.
void ZVColorPickerRopeController::drawUnderRope(QPainter& painter, const QPointF& end)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Without smoothing each grabbed pixel stays a sharp 16 × 16 block instead of blending into
    // its neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (const QImage& snapshot = getSnapshot(); !snapshot.isNull()) {
        painter.save();
        QPainterPath lens;
        lens.addEllipse(loupeLensRect(end));
        // Intersecting keeps any clip the caller set. The inner restore then drops the lens clip,
        // so the frame image is drawn whole.
        painter.setClipPath(lens, Qt::IntersectClip);
        painter.drawImage(loupePictureRect(end), snapshot);
        painter.restore();
    }
    painter.drawImage(loupeImageRect(end).topLeft(), loupeOnImage().image());
    painter.restore();
}
