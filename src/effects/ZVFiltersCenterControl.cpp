/*
 * Turns mouse positions on a layer thumbnail into an effect centre in image pixels. The picked
 * point is kept in view coordinates in _selPoint, and fitOf links the two spaces: painting uses it
 * to place the thumbnail, vector() to undo that placement, so both must go on sharing it. A press
 * or drag stores the point, schedules a repaint and then posts the change, while setLayer and
 * resetCenter move the point without posting.
 */
#include "effects/ZVFiltersCenterControl.h"

#include "ci/Context.h"
#include "ci/Filter.h"
#include "model/IMBitmapLayer.h"
#include "platform/NotificationCenter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// White and 0.8 grey squares of 7, from the origin.
QImage checkerboard(QSize size)
{
    // The image starts fully transparent, so a missing generator or an empty size still returns
    // something that can be drawn.
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    auto board = ci::Filter::filterWithName(QStringLiteral("CICheckerboardGenerator"));
    if (!board || size.isEmpty())
        return out;
    board->setDefaults();
    board->setValue(ci::Color(1, 1, 1, 1), QStringLiteral("inputColor0"));
    board->setValue(ci::Color(0.8, 0.8, 0.8, 1), QStringLiteral("inputColor1"));
    board->setValue(7.0, QStringLiteral("inputWidth"));
    board->setValue(ci::Vector(0, 0), QStringLiteral("inputCenter"));
    const ci::Context context;
    context.render(board->outputImage(), out.bits(), out.bytesPerLine(),
                   platform::Rect(0, 0, size.width(), size.height()), ci::PixelFormat::BGRA8);
    return out;
}

} // namespace

ZVFiltersCenterControl::ZVFiltersCenterControl(QWidget* parent) : QWidget(parent) {}

ZVFiltersCenterControl::Fit ZVFiltersCenterControl::fitOf(QSizeF image, QSizeF view)
{
    Fit fit;
    if (image.isEmpty())
        return fit;
    const double w = image.width(), h = image.height();
    // A square image scales by the height.
    fit.scale = w > h ? float(view.width() / w) : float(view.height() / h);
    // Whole-pixel sizes, cut down and not rounded; the origin may still fall on a half pixel.
    const double dw = std::trunc(w * double(fit.scale));
    const double dh = std::trunc(h * double(fit.scale));
    fit.rect = QRectF((view.width() - dw) / 2, (view.height() - dh) / 2, dw, dh);
    return fit;
}

void ZVFiltersCenterControl::setLayer(const std::shared_ptr<IMBitmapLayer>& layer)
{
    if (layer) {
        // The middle is taken from the widget's size at this moment; a later resize does not move
        // the point.
        _selPoint = QPointF(width() / 2.0, height() / 2.0);
        _drawImage = layer->layerImage();
    } else {
        _drawImage = QImage();
    }
    update();
}

ci::Vector ZVFiltersCenterControl::vector() const
{
    // Without a thumbnail the scale would divide by a zero size.
    if (_drawImage.isNull())
        return ci::Vector(0, 0);
    const float w = float(_drawImage.width()), h = float(_drawImage.height());
    const Fit fit = fitOf(QSizeF(w, h), QSizeF(size()));
    // Undoes the fit and clamps, so a click beside the thumbnail answers the nearest image edge.
    // For the 400 × 200 image in a 100 × 100 view, a click at (50, 25) gives a = 200 and b = 0.
    const float a = std::clamp((float(_selPoint.x()) - float(fit.rect.x())) / fit.scale, 0.0f, w);
    const float b = std::clamp((float(_selPoint.y()) - float(fit.rect.y())) / fit.scale, 0.0f, h);
    // The view counts y downward and the filters count it upward, hence h - b: the click at (50,
    // 25) answers (200, 200), the top edge.
    return ci::Vector(std::round(a), std::round(h - b));
}

void ZVFiltersCenterControl::resetCenter()
{
    _selPoint = QPointF(width() / 2.0, height() / 2.0);
    update();
}

void ZVFiltersCenterControl::postChange()
{
    platform::NotificationCenter::defaultCenter().postNotification(VectorChangedNotification, this);
}

void ZVFiltersCenterControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The point is stored before the notification goes out, so an observer that calls vector()
    // gets the new centre.
    _selPoint = event->position();
    update();
    postChange();
}

void ZVFiltersCenterControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Positions below 1 become 1 and those from extent - 1 upward become extent - 2: in a view 100
    // wide, 150 becomes 98.
    const auto inside = [](double v, int extent) {
        if (v < 1)
            return 1.0;
        if (v >= extent - 1)
            return double(extent - 2);
        return v;
    };
    _selPoint = QPointF(inside(event->position().x(), width()), inside(event->position().y(), height()));
    update();
    postChange();
}

void ZVFiltersCenterControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), checkerboard(size()));
    if (!_drawImage.isNull()) {
        const Fit fit = fitOf(QSizeF(_drawImage.size()), QSizeF(size()));
        painter.drawImage(fit.rect, _drawImage);
    }

    // The cross-hair: four arms with a gap round the centre, one pixel low, and the centre marks.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor cross(160, 180, 210);
    // Whole coordinates keep the one-pixel arms and marks on the same pixels while the point moves
    // by fractions.
    const double x = std::floor(_selPoint.x()), y = std::floor(_selPoint.y());
    const double W = width(), H = height();
    QPainterPath arms;
    // The arms run 5 pixels past the view's edges, so their outer ends are clipped away, and stop
    // 11 pixels short of the centre.
    arms.moveTo(-5, y + 1), arms.lineTo(x - 11, y + 1);
    arms.moveTo(x + 11, y + 1), arms.lineTo(W + 5, y + 1);
    arms.moveTo(x, -5), arms.lineTo(x, y + 1 - 11);
    arms.moveTo(x, y + 1 + 11), arms.lineTo(x, H + 5);
    painter.setPen(QPen(cross, 1));
    painter.drawPath(arms);
    for (const QRectF& mark : {QRectF(x, y, 1, 1), QRectF(x - 6, y, 5, 1), QRectF(x + 2, y, 5, 1),
                               QRectF(x, y - 6, 1, 5), QRectF(x, y + 2, 1, 5)})
        painter.fillRect(mark, cross);
    painter.restore();

    // The frame, with a soft dark edge inside it.
    painter.setPen(QPen(QColor(0, 0, 0, 90), 3));
    // A pen of 3 inset by 1.5 covers the outer three pixels; the white line drawn next takes the
    // outermost, which leaves two dark ones inside it.
    painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
