// The editing overlay's drawing: the box frame, its knobs and the caret.

#include "text/ZVTT_OverlayWindowContentView.h"

#include "render/ZVView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Distance from a knob's centre to its edge, in widget pixels, so knobs keep their size at every
// zoom.
constexpr double kKnobOffset = 6;
constexpr double kSideKnobMinimum = 50;

} // namespace

ZVTT_OverlayWindowContentView::ZVTT_OverlayWindowContentView(ZVView& canvas, QWidget* parent, FrameSource frameSource)
    : QWidget(parent)
    , m_canvas(canvas)
    , m_frameSource(std::move(frameSource))
{
    // The overlay lies over the canvas, so the pointer must pass through it and its undrawn parts
    // must stay transparent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

const QImage& ZVTT_OverlayWindowContentView::controlPointImage()
{
    // A white square with a black edge, centred on the point at the offset.
    static const QImage image = [] {
        // 2 * 6 + 1 = 13 pixels a side, an odd number, so that one pixel lies exactly in the
        // middle.
        QImage knob(int(2 * kKnobOffset) + 1, int(2 * kKnobOffset) + 1, QImage::Format_ARGB32_Premultiplied);
        knob.fill(Qt::white);
        QPainter painter(&knob);
        painter.setPen(Qt::black);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so 12
        // outlines all 13.
        painter.drawRect(0, 0, knob.width() - 1, knob.height() - 1);
        return knob;
    }();
    return image;
}

void ZVTT_OverlayWindowContentView::TT_displayWithZoom(float, bool editedLayerAloneSelected)
{
    m_layerEditing = editedLayerAloneSelected;
    // Asked from every drawing of the canvas: a redraw of the whole window
    // costs more than the canvas's own, so only a change is drawn.
    const QRect frame = frameArea();
    // Before the first call m_shown is false, so that call redraws whatever the frame is. The
    // caret is not compared here: TT_drawInsertationPointImage asks for its own redraw.
    if (m_shown && frame == m_shownFrameArea && m_layerEditing == m_shownLayerEditing)
        return;
    m_shown = true;
    m_shownFrameArea = frame;
    m_shownLayerEditing = m_layerEditing;
    update();
}

void ZVTT_OverlayWindowContentView::TT_drawInsertationPointImage(const QImage& image, platform::Point baseOrigin)
{
    // Stops an image that is still waiting to be painted. paintEvent empties the stored image, so
    // the same caret sent again after a paint gets through.
    if (image == m_insertationPointImage && image.cacheKey() == m_insertationPointImage.cacheKey())
        return;
    // Painting comes later here: a caret waiting for it is not cleared.
    if (image.isNull() && !m_insertationPointImage.isNull())
        return;
    m_insertationPointImage = image;
    const platform::Point local = TT_convertZVViewPointIntoLocal(baseOrigin);
    // Whole coordinates keep the caret image sharp and let the update rectangle match what is
    // painted.
    m_insertationPointImageOrigin = {std::round(float(local.x)), std::round(float(local.y))};
    if (image.isNull())
        return;
    // The last caret goes as the new one shows.
    const QPointF bottomLeft = widgetPoint(m_insertationPointImageOrigin);
    // The origin is the image's bottom-left corner and widget y runs down: at y 200 an image 16
    // high covers rows 184 to 199.
    const QRect caret(QPoint(int(bottomLeft.x()), int(bottomLeft.y()) - image.height()), image.size());
    // The union covers the last caret's place as well, so a caret that moved leaves no copy
    // behind.
    update(m_caretArea | caret);
    m_caretArea = caret;
}

// The box as drawBoxFrame places it, in widget pixels and with room for the knobs. It depends on
// zoom and scroll, so a change of either shows up as a new area; empty means no box.
QRect ZVTT_OverlayWindowContentView::frameArea() const
{
    bool needControlPoints = false;
    const platform::Rect frame = m_frameSource ? m_frameSource(&needControlPoints) : platform::zeroRect;
    if (frame == platform::zeroRect)
        return {};
    const platform::Rect r = TT_flipRect(frame, m_canvas);
    const platform::Point lb = TT_convertZVViewPointIntoLocal({r.origin.x, r.origin.y});
    const platform::Point rt = TT_convertZVViewPointIntoLocal({r.origin.x + r.size.width, r.origin.y + r.size.height});
    // 8 pixels: the knobs reach 6 beyond the corners, with 2 to spare.
    const int outset = int(kKnobOffset) + 2;
    return QRectF(widgetPoint(lb), widgetPoint(rt)).normalized().toAlignedRect().adjusted(-outset, -outset, outset,
                                                                                         outset);
}

// From unzoomed canvas coordinates to the overlay's, both with y up. At zoom 2, with the canvas
// frame at (10, 0) and a scroll of (20, 5), the point (50, 30) becomes (90, 55).
platform::Point ZVTT_OverlayWindowContentView::TT_convertZVViewPointIntoLocal(platform::Point basePoint) const
{
    const double zoom = m_canvas.zoom();
    const platform::Point inView{basePoint.x * zoom, basePoint.y * zoom};
    // Canvas view to clip view (its frame), less the scroll position.
    const platform::Point frame = m_canvas.frame().origin;
    const platform::Point scroll = m_canvas.clipView() ? m_canvas.clipView()->bounds().origin : platform::Point{};
    return {inView.x + frame.x - scroll.x, inView.y + frame.y - scroll.y};
}

// Turns a rectangle between y down and y up. In a canvas 400 high, y 50 with height 100 becomes
// 250. It uses the unzoomed height, so it must come before the conversion to local points, which
// applies the zoom.
platform::Rect ZVTT_OverlayWindowContentView::TT_flipRect(const platform::Rect& rect, const ZVView& view)
{
    return {rect.origin.x, view.baseSize().height - rect.size.height - rect.origin.y, rect.size.width,
            rect.size.height};
}

float ZVTT_OverlayWindowContentView::TT_distanceFromPoint(platform::Point a, platform::Point b)
{
    const float dx = float(a.x) - float(b.x);
    const float dy = float(a.y) - float(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

void ZVTT_OverlayWindowContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawBoxFrame(painter);
    // While the layer is not edited alone, the image stays stored and undrawn.
    if (m_layerEditing && !m_insertationPointImage.isNull()) {
        // The image's bottom-left corner at the origin; each caret image once.
        const QPointF bottomLeft = widgetPoint(m_insertationPointImageOrigin);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPointF(bottomLeft.x(), bottomLeft.y() - m_insertationPointImage.height()),
                          m_insertationPointImage);
        // A later repaint of this area thus shows no caret until another image is handed in.
        m_insertationPointImage = QImage();
    }
}

void ZVTT_OverlayWindowContentView::drawBoxFrame(QPainter& painter)
{
    bool needControlPoints = false;
    const platform::Rect frame = m_frameSource ? m_frameSource(&needControlPoints) : platform::zeroRect;
    if (frame == platform::zeroRect)
        return;
    // After the flip the origin is the bottom-left corner, so the names below read with y up: lb
    // is left bottom, rt right top.
    const platform::Rect r = TT_flipRect(frame, m_canvas);
    const platform::Point lb = TT_convertZVViewPointIntoLocal({r.origin.x, r.origin.y});
    const platform::Point lt = TT_convertZVViewPointIntoLocal({r.origin.x, r.origin.y + r.size.height});
    const platform::Point rt = TT_convertZVViewPointIntoLocal({r.origin.x + r.size.width, r.origin.y + r.size.height});
    const platform::Point rb = TT_convertZVViewPointIntoLocal({r.origin.x + r.size.width, r.origin.y});

    QPainterPath path(widgetPoint(lb));
    path.lineTo(widgetPoint(lt));
    path.lineTo(widgetPoint(rt));
    path.lineTo(widgetPoint(rb));
    path.closeSubpath();
    // Blue dashes in the gaps of the black ones.
    for (const auto& [phase, color] : {std::pair{4.0, QColor(70, 140, 210)}, std::pair{0.0, QColor(Qt::black)}}) {
        // The pattern is 4 on, 4 off. Black paints 0 to 4 along the path; blue, offset by 4,
        // starts with its gap and paints 4 to 8. The cosmetic pen keeps the line one pixel wide.
        QPen pen(color, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setCosmetic(true);
        pen.setDashPattern({4, 4});
        pen.setDashOffset(phase);
        painter.strokePath(path, pen);
    }
    if (!needControlPoints)
        return;
    const QImage& knob = controlPointImage();
    const auto drawKnob = [&](platform::Point at) {
        // With y up, subtracting the offset from both coordinates gives the knob's bottom-left
        // corner, from which the image is drawn upwards.
        const QPointF bottomLeft = widgetPoint({at.x - kKnobOffset, at.y - kKnobOffset});
        painter.drawImage(QPointF(bottomLeft.x(), bottomLeft.y() - knob.height()), knob);
    };
    for (const platform::Point corner : {lb, lt, rt, rb})
        drawKnob(corner);
    const auto midpoint = [](platform::Point a, platform::Point b) {
        // Rounded to a whole pixel: sides from 10 to 61 have their middle at 35.5, which becomes
        // 36.
        return platform::Point{std::round(float((a.x + b.x) / 2)), std::round(float((a.y + b.y) / 2))};
    };
    for (const auto& [a, b] : {std::pair{lb, lt}, std::pair{rb, rt}, std::pair{lb, rb}, std::pair{lt, rt}}) {
        // Short sides get no middle knob, which would crowd the corners. The length is taken after
        // the zoom: a side of 30 has none at zoom 1 and gets one at zoom 2, where it measures 60.
        if (TT_distanceFromPoint(a, b) >= kSideKnobMinimum)
            drawKnob(midpoint(a, b));
    }
}
