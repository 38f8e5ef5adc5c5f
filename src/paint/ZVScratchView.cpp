#include "paint/ZVScratchView.h"

#include "paint/ZVColorsController.h"
#include "paint/ZVPaletteClip.h"
#include "tools/ZVCursorController.h"
#include "tools/ZVCursors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGreyStripHeight = 12;

void showEyedropperCursor() { ZVCursorController::sharedInstance().setCursorToShow(ZVCursorExtensions::eyedropperCursor()); }
void showNoCursor() { ZVCursorController::sharedInstance().setCursorToShow({}); }

} // namespace

ZVScratchView::ZVScratchView(QWidget* parent)
    : QWidget(parent), m_picture(drawScratchPicture(pictureWidth, pictureHeight))
{
    setFocusPolicy(Qt::NoFocus);
    resize(pictureWidth, pictureHeight);
}

// Hue runs left to right; from the top, white to the full hue to black;
// below that, a grey ramp from white to black.
QImage ZVScratchView::drawScratchPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    const int bandHeight = std::max(height - kGreyStripHeight, 1);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double across = width > 1 ? double(x) / (width - 1) : 0;
            QColor color;
            if (y >= bandHeight) {
                color = QColor::fromRgbF(float(1 - across), float(1 - across), float(1 - across));
            } else {
                const double down = bandHeight > 1 ? double(y) / (bandHeight - 1) : 0;
                const double saturation = std::min(down * 2, 1.0);
                const double value = std::min((1 - down) * 2, 1.0);
                color = QColor::fromHsvF(float(std::min(across, 0.9999)), float(saturation), float(value));
            }
            row[x] = color.rgba();
        }
    }
    return picture;
}

void ZVScratchView::setPicture(const QImage& picture)
{
    m_picture = picture.convertToFormat(QImage::Format_ARGB32);
    update();
}

QPointF ZVScratchView::viewPointFromWidget(QPointF position) const { return {position.x(), height() - position.y()}; }

bool ZVScratchView::boundsContain(QPointF viewPoint) const
{
    return viewPoint.x() >= 0 && viewPoint.y() >= 0 && viewPoint.x() <= width() && viewPoint.y() <= height();
}

void ZVScratchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double w = width();
    const double h = height();
    // Both bottom corners are rounded (widget y runs down).
    painter.setClipPath(
        paletteClipPath({{0, 0, w, h - 6}, {6, h - 6, w - 12, 6}}, {{0, h - 12, 12, 12}, {w - 12, h - 12, 12, 12}}));
    // At the view's origin, the bottom left.
    painter.drawImage(QPointF(0, h - m_picture.height()), m_picture);
}

void ZVScratchView::changeColorToTheOneAtPoint(QPointF point)
{
    const int width = m_picture.width();
    const int height = m_picture.height();
    if (width <= 0 || height <= 0)
        return;
    const double x = std::max(point.x(), 0.0);
    const int column = x >= width ? width - 1 : int(x);
    // The picture's rows run down from its top, the view's y up.
    const double y = std::clamp(point.y(), 0.0, double(height));
    const int row = std::min(int(height - y), height - 1);
    const ZVColor::Pointer color = ZVColor::colorWithNSColor(m_picture.pixelColor(column, row));
    if (!color)
        return;
    color->setRed(color->red(), color->green(), color->blue(), 1);
    ZVColorsController& colors = ZVColorsController::sharedInstance();
    colors.setForegroundColor(color);
    colors.foregroundColorChanged();
    colors.updateColorPanelRegardingMode(0);
}

void ZVScratchView::mousePressEvent(QMouseEvent* event)
{
    m_mouseDown = true;
    // A press lies inside: the first drag out of the view takes the cursor away.
    m_lastPoint = viewPointFromWidget(event->position());
    m_lastWasInside = true;
    showEyedropperCursor();
    changeColorToTheOneAtPoint(viewPointFromWidget(event->position()));
}

void ZVScratchView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseDown)
        return;
    zvMouseMoved(event->position());
    changeColorToTheOneAtPoint(viewPointFromWidget(event->position()));
}

void ZVScratchView::mouseReleaseEvent(QMouseEvent* event)
{
    m_mouseDown = false;
    if (!boundsContain(viewPointFromWidget(event->position())))
        showNoCursor();
}

void ZVScratchView::enterEvent(QEnterEvent*)
{
    if (!ZVColorsController::isModalWindowRunning())
        showEyedropperCursor();
}

void ZVScratchView::leaveEvent(QEvent*)
{
    if (!m_mouseDown)
        showNoCursor();
}

// Crossing the edge during a drag shows or takes away the eyedropper. Through
// the cursor controller, so the stack stays balanced whatever the order of
// the crossings and the release.
void ZVScratchView::zvMouseMoved(QPointF position)
{
    const QPointF point = viewPointFromWidget(position);
    const bool inside = boundsContain(point);
    if (inside && !m_lastWasInside)
        showEyedropperCursor();
    else if (!inside && m_lastWasInside)
        showNoCursor();
    m_lastPoint = point;
    m_lastWasInside = inside;
}
