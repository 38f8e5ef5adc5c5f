/*
 * Draws an image well with a rounded clip and a frame that changes during a drag, and turns image
 * file data into widget or engine images. The drag handlers keep _dragMode, which paintEvent reads
 * to choose the frame. A drop runs the base handler and ends in concludeDragOperation, which
 * clears the state and posts the change; m_concluded keeps that to one time per drop. The frame
 * art is registered by name from the constructor, before painting asks for it.
 */
#include "effects/ZVFilterPaletteImahgeView.h"

#include "controls/UmbraImages.h"
#include "controls/UmbraStyle.h"
#include "platform/NotificationCenter.h"

#include <QDragEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <mutex>

namespace {

// The rounded inner rectangle: arcs of radius 6 centred 7 in from each corner.
QPainterPath roundedInner(const QRectF& r)
{
    // Qt angles grow counter-clockwise, so each -90 sweep runs clockwise on screen, and arcTo adds
    // the straight edges between corners. The path lies 1 inside r: its left edge is at x + 1 and
    // its right edge at x + w - 1.
    QPainterPath path;
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    path.arcMoveTo(QRectF(x + 1, y + 1, 12, 12), 180);
    path.arcTo(QRectF(x + 1, y + 1, 12, 12), 180, -90);
    path.arcTo(QRectF(x + w - 13, y + 1, 12, 12), 90, -90);
    path.arcTo(QRectF(x + w - 13, y + h - 13, 12, 12), 0, -90);
    path.arcTo(QRectF(x + 1, y + h - 13, 12, 12), 270, -90);
    path.closeSubpath();
    return path;
}

void drawFrame(QPainter& painter, const QSize& size, bool dragging)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Growing the rectangle by 1 cancels the inset of roundedInner. For 87 × 86 the line runs from
    // x = 4 to x = 83, just outside the image's clip, which runs from 5 to 82.
    const QRectF inner = QRectF(0, 0, size.width(), size.height()).adjusted(4, 4, -4, -4);
    painter.setPen(QPen(dragging ? UmbraStyle::calibratedRGB(0.45, 0.65, 1.0, 1.0) : UmbraStyle::calibratedWhite(1.0, 0.35),
                        dragging ? 3.0 : 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedInner(inner.adjusted(-1, -1, 1, 1)));
}

// A matte sphere on black lit from the upper left: a soft white highlight
// fading through grey to a dark rim.
void drawLightball(QPainter& painter, const QSize& size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    const QRectF ball = QRectF(0, 0, size.width(), size.height()).adjusted(2, 2, -2, -2);
    // The last point is the focus, moved up and left to place the highlight. At 128 × 128 the ball
    // is 124 wide, so the centre is 64, the radius 62 and the focus 39.2 on both axes, well inside
    // the circle.
    QRadialGradient light(ball.center(), ball.width() / 2, ball.center() - QPointF(ball.width() / 5, ball.height() / 5));
    light.setColorAt(0.0, QColor(255, 255, 255));
    light.setColorAt(0.35, QColor(190, 190, 190));
    light.setColorAt(0.85, QColor(70, 70, 70));
    light.setColorAt(1.0, QColor(25, 25, 25));
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawEllipse(ball);
}

} // namespace

ZVFilterPaletteImahgeView::ZVFilterPaletteImahgeView(QWidget* parent) : ZVPlatformImageView(parent)
{
    registerImages();
    resize(kWidth, kHeight);
}

void ZVFilterPaletteImahgeView::registerImages()
{
    // Every constructor comes through here, so the flag keeps later views from registering the art
    // again.
    static std::once_flag once;
    std::call_once(once, [] {
        const QSize size(kWidth, kHeight);
        UmbraImages::registerImage(QStringLiteral("NormalFrame.tif"), size,
                                   [](QPainter& p, const QSize& s) { drawFrame(p, s, false); });
        UmbraImages::registerImage(QStringLiteral("DragFrame.tif"), size,
                                   [](QPainter& p, const QSize& s) { drawFrame(p, s, true); });
        UmbraImages::registerImage(lightballImageName, {128, 128}, drawLightball);
    });
}

void ZVFilterPaletteImahgeView::setImageData(const QByteArray& data)
{
    const QImage image = imageFromData(data);
    if (!image.isNull())
        setImage(image);
}

ci::Image ZVFilterPaletteImahgeView::engineImageFromData(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    // Converting a null QImage gives a null QImage, so one check afterwards covers unreadable
    // data. The pixels belong to this local image and go when it returns, so the engine image
    // needs its own copy.
    const QImage image = imageFromData(data).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // B, G, R, A bytes on this machine, top row first.
    return image.isNull() ? ci::Image()
                          : ci::Image::imageWithBitmapCopy(image.constBits(), image.bytesPerLine(), image.width(),
                                                           image.height(), ci::PixelFormat::BGRA8);
}

QRectF ZVFilterPaletteImahgeView::fittedImageRect(QSizeF image, const QRectF& bounds)
{
    const QRectF inner = bounds.adjusted(4, 4, -4, -4);
    if (image.isEmpty())
        return {};
    // In an 87 × 86 well the inner rectangle is 79 × 78 at (4, 4). A 200 × 100 image has ratio 2,
    // so its height is 39.5 and y is 23.25, rounded to 23. A square image takes the second branch:
    // width 78, x 4.5 rounded to 5.
    const double ratio = image.width() / image.height();
    if (ratio > 1) {
        const double height = inner.width() / ratio;
        return {inner.x(), std::round(inner.y() + (inner.height() - height) / 2), inner.width(), height};
    }
    const double width = ratio * inner.height();
    return {std::round(inner.x() + (inner.width() - width) / 2), inner.y(), width, inner.height()};
}

// Entering and moving answer a copy whatever the image view would take.
void ZVFilterPaletteImahgeView::dragEnterEvent(QDragEnterEvent* event)
{
    // The base handler runs first so that the copy action and the acceptance set below have the
    // last word.
    ZVPlatformImageView::dragEnterEvent(event);
    _dragMode = true;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    update();
}

void ZVFilterPaletteImahgeView::dragMoveEvent(QDragMoveEvent* event)
{
    ZVPlatformImageView::dragMoveEvent(event);
    _dragMode = true;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    update();
}

void ZVFilterPaletteImahgeView::dragLeaveEvent(QDragLeaveEvent* event)
{
    _dragMode = false;
    QWidget::dragLeaveEvent(event);
    update();
}

void ZVFilterPaletteImahgeView::dropEvent(QDropEvent* event)
{
    _dragMode = true;
    // Reset before the base handler, which may itself call concludeDragOperation; the check below
    // then sees that and does not post a second time.
    m_concluded = false;
    ZVPlatformImageView::dropEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Every drop is concluded, once, whether or not the image view took it.
    if (!m_concluded)
        concludeDragOperation();
}

void ZVFilterPaletteImahgeView::concludeDragOperation()
{
    m_concluded = true;
    // Cleared before posting, so an observer that asks dragMode() already gets false.
    _dragMode = false;
    update();
    platform::NotificationCenter::defaultCenter().postNotification(ImageChangedNotification, this);
}

void ZVFilterPaletteImahgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    if (!image().isNull()) {
        // The clip applies to the image alone; restoring it lets the frame, painted last, cover
        // the image's edge.
        painter.save();
        painter.setClipPath(roundedInner(bounds.adjusted(4, 4, -4, -4)));
        painter.drawImage(fittedImageRect(QSizeF(image().size()), bounds), image());
        painter.restore();
    }
    painter.drawImage(bounds, UmbraImages::imageNamed(_dragMode ? QStringLiteral("DragFrame.tif")
                                                                 : QStringLiteral("NormalFrame.tif")));
}
