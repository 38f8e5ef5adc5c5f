#include "transform/ZVCropOverlayContentView.h"

#include "render/ZVView.h"
#include "transform/ZVCropOperation.h"
#include "transform/ZVCropOverlayWindow.h"
#include "transform/ZVCropTool.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Single precision, halves away from zero.
double rounded(double value) { return double(std::round(float(value))); }

QColor white(double level, double alpha) { return QColor::fromRgbF(float(level), float(level), float(level), float(alpha)); }

const QColor kShade = white(0.2, 0.9);
const QColor kCropArea = white(0.9, 0.07);
const QColor kFrame = white(0.9, 0.8);
const QColor kHandleFill = white(0.5, 1);
const QColor kCentreDisc = white(0.4, 0.7);

QRectF qRect(const platform::Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }

} // namespace

ZVCropOverlayContentView::ZVCropOverlayContentView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

ZVCropOperation* ZVCropOverlayContentView::cropOperation() const
{
    return m_mainView ? ZVCropTool::cropOperationOfView(*m_mainView) : nullptr;
}

platform::Rect ZVCropOverlayContentView::localCropRect() const
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop)
        return platform::zeroRect;
    const platform::Rect zoomed = crop->zoomedCropArea();
    return {crop->overlayPointFromViewPoint(zoomed.origin), zoomed.size};
}

platform::Point ZVCropOverlayContentView::localCenterPoint() const
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop || !m_mainView)
        return {};
    const float zoom = m_mainView->zoom();
    const platform::Point c = crop->cropCenter();
    return crop->overlayPointFromViewPoint({double(float(c.x) * zoom), double(float(c.y) * zoom)});
}

void ZVCropOverlayContentView::paintEvent(QPaintEvent* event)
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRect dirty = event->rect();
    drawCropInImage(image, {double(dirty.x()), double(height() - dirty.y() - dirty.height()), double(dirty.width()),
                            double(dirty.height())});
    // A child widget has no window alpha of its own.
    QPainter painter(this);
    painter.setOpacity(ZVCropOverlayWindow::alphaValue);
    painter.drawImage(dirty, image, dirty);
}

void ZVCropOverlayContentView::drawCropInImage(QImage& image, const platform::Rect& dirtyRect)
{
    const ZVCropOperation* crop = cropOperation();
    if (!crop)
        return;
    QPainter painter(&image);
    // Overlay coordinates are y up from the lower-left corner.
    const QTransform overlay(1, 0, 0, -1, 0, image.height());
    painter.setTransform(overlay);
    platform::Rect r = localCropRect();
    r.size.width -= 1;

    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(qRect(dirtyRect), kShade);
    const ci::AffineTransform t = crop->cropTransform().value_or(ci::AffineTransform::identity());
    painter.setTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty) * overlay);
    painter.fillRect(qRect(r), kCropArea);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height - 1;
    QPainterPath frame;
    frame.addRect(x, y, w, h);
    if (h >= 10)
        for (const double at : {rounded(h / 3), rounded(2 * (h / 3))}) {
            frame.moveTo(x, y + at);
            frame.lineTo(x + w, y + at);
        }
    if (w >= 10)
        for (const double at : {rounded(w / 3), rounded(2 * (w / 3))}) {
            frame.moveTo(x + at, y);
            frame.lineTo(x + at, y + h);
        }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.strokePath(frame, QPen(kFrame, 1));

    m_cursorRects = {platform::zeroRect,
                     {x, y + h - 8, 8, 8},
                     {x + w - 8, y + h - 8, 8, 8},
                     {x, y, 8, 8},
                     {x + w - 8, y, 8, 8},
                     {x + rounded(w / 2) - 4, y, 8, 8},
                     {x + rounded(w / 2) - 4, y + h - 8, 8, 8},
                     {x, y + rounded(h / 2) - 4, 8, 8},
                     {x + w - 8, y + rounded(h / 2) - 4, 8, 8},
                     {x, y - 7, w + 1, 8},
                     {x, y + h - 1, w, 8},
                     {x - 8, y, 8, h},
                     {x + w, y, 8, h + 1}};
    const platform::Size constraint = crop->cropConstrainSize();
    const bool constrained = constraint.width != 0 || constraint.height != 0;
    QPainterPath handles;
    for (int entry = 1; entry <= 8; ++entry) {
        const bool middleAcross = entry == 5 || entry == 6;
        const bool middleUp = entry == 7 || entry == 8;
        if ((middleAcross && (w <= 32 || constrained)) || (middleUp && (h <= 32 || constrained)))
            continue;
        handles.addRect(qRect(m_cursorRects[std::size_t(entry)]));
    }
    painter.fillPath(handles, kHandleFill);
    painter.strokePath(handles, QPen(kFrame, 1));

    painter.setTransform(overlay);
    if (w >= 50 && h >= 50) {
        const platform::Point c = localCenterPoint();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath disc;
        disc.addEllipse(c.x - 9, c.y - 9, 19, 19);
        painter.fillPath(disc, kCentreDisc);
        painter.strokePath(disc, QPen(kFrame, 1));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRectF(rounded(c.x), rounded(c.y), 1, 1), kFrame);
    }
}
