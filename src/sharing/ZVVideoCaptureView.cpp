/*
 * Paints the camera sheet's picture from three inputs: a frame provider it calls at each paint, a
 * still image and a message. The setters store their value and ask for a repaint, and paintEvent
 * then picks what to show from that state. The no-camera state comes first and ends the paint, so
 * frames, still and message appear only without it. Its pulse comes from an animation whose ticks
 * ask for repaints, with the opacity read back while painting.
 */
#include "sharing/ZVVideoCaptureView.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "controls/ZVQuartzUtilities.h"
#include "platform/LocalizedString.h"
#include "sharing/ZVCaptureImages.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ZVVideoCaptureView::ZVVideoCaptureView(QWidget* parent)
    : QWidget(parent)
{
    ZVCaptureImages::registerImages();
    setFixedSize(kSize);
    // Qt does not clear the widget before painting, so paintEvent has to cover all of it, which
    // its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 1 → 0 in a second and back, for as long as the state lasts.
    m_noCameraAnimation.setDuration(2000);
    // The first and last values are equal, so the endless loop joins without a jump. Steps between
    // are linear: 250 ms in, the opacity is 0.75.
    m_noCameraAnimation.setKeyValueAt(0, 1.0);
    m_noCameraAnimation.setKeyValueAt(0.5, 0.0);
    m_noCameraAnimation.setKeyValueAt(1, 1.0);
    m_noCameraAnimation.setLoopCount(-1);
    connect(&m_noCameraAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ZVVideoCaptureView::setPreviewImage(const QImage& image)
{
    m_preview = image;
    update();
}

void ZVVideoCaptureView::setShowsNoCamera(bool shows)
{
    if (shows == m_showsNoCamera)
        return;
    m_showsNoCamera = shows;
    if (shows)
        m_noCameraAnimation.start();
    else
        m_noCameraAnimation.stop();
    update();
}

void ZVVideoCaptureView::setMessage(const QString& message)
{
    m_message = message;
    update();
}

// A stopped animation keeps its last value, so only a running one is asked; otherwise the image
// counts as fully opaque.
double ZVVideoCaptureView::noCameraOpacity() const
{
    return m_noCameraAnimation.state() == QAbstractAnimation::Running ? m_noCameraAnimation.currentValue().toDouble()
                                                                      : 1.0;
}

// Placed from the bottom edge, as the sheet's layers are.
QPointF ZVVideoCaptureView::noCameraImageCentre() const { return {std::floor(width() / 2.0), height() - 270.5}; }

QPointF ZVVideoCaptureView::noCameraTextCentre() const { return {std::floor(width() / 2.0), height() - 200.0}; }

void ZVVideoCaptureView::drawAspectFill(QPainter& painter, const QImage& image, const QRectF& bounds, bool mirrored)
{
    if (image.isNull() || bounds.isEmpty())
        return;
    const double scale = std::max(bounds.width() / image.width(), bounds.height() / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    QRectF target(QPointF(0, 0), drawn);
    target.moveCenter(bounds.center());
    painter.save();
    painter.setClipRect(bounds);
    if (mirrored) {
        // Together with the flip this maps x to twice the centre less x: around centre 320, 0
        // lands on 640 and 320 stays.
        painter.translate(bounds.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

void ZVVideoCaptureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, GetCGPatternNamed(QStringLiteral("SheetBackground.png")));
    if (m_showsNoCamera) {
        painter.setOpacity(noCameraOpacity());
        QRectF image(QPointF(0, 0), QSizeF(ZVCaptureImages::kNoCameraSize));
        image.moveCenter(noCameraImageCentre());
        painter.drawImage(image, UmbraImages::imageNamed(QStringLiteral("NoCamera")));
        painter.setOpacity(1);
        QRectF text(0, 0, 480, 40);
        text.moveCenter(noCameraTextCentre());
        painter.setPen(QColor(255, 255, 255, 128));
        painter.setFont(UmbraStyle::systemFontOfSize(12));
        painter.drawText(text, Qt::AlignCenter, ZVLocalizedString("There is no camera attached to this computer"));
        return;
    }
    if (m_frameProvider)
        drawAspectFill(painter, m_frameProvider(), bounds, true);
    // The still is mirrored already.
    drawAspectFill(painter, m_preview, bounds, false);
    if (!m_message.isEmpty()) {
        QRectF band(0, bounds.height() - 60, bounds.width(), 40);
        painter.fillRect(band, QColor(0, 0, 0, 140));
        painter.setPen(Qt::white);
        painter.setFont(UmbraStyle::systemFontOfSize(12));
        painter.drawText(band, Qt::AlignCenter, m_message);
    }
}
