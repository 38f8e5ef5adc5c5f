#include "transform/ZVCropOverlayContentView.h"

#include "platform/KeyCodes.h"
#include "render/ZVView.h"
#include "tools/ZVTool.h"
#include "transform/ZVCropOperation.h"
#include "transform/ZVCropOverlayWindow.h"
#include "transform/ZVCropTool.h"

#include <QCursor>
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

// Interaction.

platform::Point ZVCropOverlayContentView::pointer() const
{
    const QPoint local = mapFromGlobal(QCursor::pos());
    return {double(local.x()), double(height() - local.y())};
}

int ZVCropOverlayContentView::zoneKindAt(platform::Point point, bool constrained) const
{
    for (int entry = constrained ? 4 : 12; entry >= 1; --entry)
        if (platform::pointInRect(point, m_cursorRects[std::size_t(entry)]))
            return zoneKinds[std::size_t(entry)];
    return None;
}

void ZVCropOverlayContentView::mouseDown(const ZVViewEvent& event)
{
    ZVCropOperation* crop = cropOperation();
    if (!crop || !m_mainView)
        return;
    m_mouseDown = true;
    m_dragType = Rotate;
    m_startPoint = pointer();
    m_mouseDownCenter = crop->cropCenter();
    m_endCropOnMouseUp = false;
    if (event.clickCount >= 2) {
        m_endCropOnMouseUp = true;
        m_dragType = None;
        return;
    }
    const platform::Point c = localCenterPoint();
    m_originalCropRect = crop->cropArea();
    if (platform::pointInRect(m_startPoint, {c.x - 9, c.y - 9, 19, 19})) {
        m_dragType = Center;
    } else {
        if (platform::pointInRect(m_startPoint, localCropRect()))
            m_dragType = Move;
        const platform::Size constraint = crop->cropConstrainSize();
        if (const int kind = zoneKindAt(m_startPoint, constraint.width != 0 || constraint.height != 0))
            m_dragType = kind;
    }
    const platform::Point visible = m_mainView->visibleRect().origin;
    m_startPoint = {m_startPoint.x + visible.x, m_startPoint.y + visible.y};
}

void ZVCropOverlayContentView::mouseDragged(const ZVViewEvent&)
{
    ZVCropOperation* crop = cropOperation();
    if (!crop || !m_mainView || m_dragType == None || m_dragType == Rotate || m_dragType == Scroll
        || m_dragType == ResizeWindow)
        return;
    const platform::Point p = pointer();
    const platform::Point visible = m_mainView->visibleRect().origin;
    const float zoom = m_mainView->zoom();
    // Dragging right or up gives a negative delta.
    const double dx = rounded(float(m_startPoint.x - (p.x + visible.x)) / zoom);
    const double dy = rounded(float(m_startPoint.y - (p.y + visible.y)) / zoom);
    const platform::Rect& o = m_originalCropRect;
    if (m_dragType == Center) {
        const platform::Point s{m_mouseDownCenter.x - dx, m_mouseDownCenter.y - dy};
        const double tolerance = std::trunc(10.0f / zoom);
        const platform::Point mid{platform::midX(crop->cropArea()), platform::midY(crop->cropArea())};
        m_isCenterSticky = mid.x - tolerance < s.x && s.x < mid.x + tolerance && mid.y - tolerance < s.y
                           && s.y < mid.y + tolerance;
        crop->setCropCenter(m_isCenterSticky ? mid : s);
        update();
        return;
    }
    platform::Rect r = o;
    const double right = o.origin.x + o.size.width, top = o.origin.y + o.size.height;
    switch (m_dragType) {
    case Move:
        r = {o.origin.x - dx, o.origin.y - dy, o.size.width, o.size.height};
        break;
    case LeftEdge:
    case LeftHandle:
        r = {o.origin.x - dx, o.origin.y, right - (o.origin.x - dx), o.size.height};
        break;
    case RightEdge:
    case RightHandle:
        r.size.width = right - dx - o.origin.x;
        break;
    case TopEdge:
    case TopHandle:
        r.size.height = top - dy - o.origin.y;
        break;
    case BottomEdge:
    case BottomHandle:
        r = {o.origin.x, o.origin.y - dy, o.size.width, top - (o.origin.y - dy)};
        break;
    case TopLeft:
        r = {o.origin.x - dx, o.origin.y, right - (o.origin.x - dx), top - dy - o.origin.y};
        break;
    case TopRight:
        r = {o.origin.x, o.origin.y, right - dx - o.origin.x, top - dy - o.origin.y};
        break;
    case BottomLeft:
        r = {o.origin.x - dx, o.origin.y - dy, right - (o.origin.x - dx), top - (o.origin.y - dy)};
        break;
    case BottomRight:
        r = {o.origin.x, o.origin.y - dy, right - dx - o.origin.x, top - (o.origin.y - dy)};
        break;
    default:
        break;
    }
    // Past the opposite edge the area flips.
    r = ZVCropTool::fixedRect(r);
    crop->setCropAreaToRect(r);
    if (m_isCenterSticky)
        crop->setCropCenter({platform::midX(crop->cropArea()), platform::midY(crop->cropArea())});
    update();
}

void ZVCropOverlayContentView::mouseUp(const ZVViewEvent&)
{
    m_mouseDown = false;
    if (m_endCropOnMouseUp) {
        m_endCropOnMouseUp = false;
        if (ZVCropTool* tool = ZVCropTool::paletteCropTool(); tool && m_mainView)
            tool->doCropForView(*m_mainView);
    }
}

void ZVCropOverlayContentView::keyDown(const ZVViewEvent& event)
{
    ZVCropOperation* crop = cropOperation();
    ZVCropTool* tool = ZVCropTool::paletteCropTool();
    if (!crop || !m_mainView)
        return;
    namespace MacKey = platform::MacKey;
    switch (event.keyCode) {
    case quint16(MacKey::Return):
    case quint16(MacKey::KeypadEnter):
        if (tool)
            tool->doCropForView(*m_mainView);
        return;
    case quint16(MacKey::Escape):
        if (tool)
            tool->cancelCropForView(*m_mainView);
        return;
    case quint16(MacKey::Period):
        if (tool && (event.modifierFlags & ZVModifiers::command))
            tool->cancelCropForView(*m_mainView);
        return;
    default:
        break;
    }
    const double step = (event.modifierFlags & ZVModifiers::shift) ? 10 : 1;
    double dx = 0, dy = 0;
    switch (event.keyCode) {
    case quint16(MacKey::UpArrow):
        dy = step;
        break;
    case quint16(MacKey::DownArrow):
        dy = -step;
        break;
    case quint16(MacKey::LeftArrow):
        dx = -step;
        break;
    case quint16(MacKey::RightArrow):
        dx = step;
        break;
    default:
        return;
    }
    const platform::Rect a = crop->cropArea();
    crop->setCropAreaToRect(platform::offsetRect(a, dx, dy));
    if (m_isCenterSticky)
        crop->setCropCenter({platform::midX(crop->cropArea()), platform::midY(crop->cropArea())});
    update();
}
