// ZVView: what the guides and the grid need of the canvas: the guides' lines
// in view and clip-view coordinates, the guides drawn around the canvas by
// the clip view, and the overlay of a guide being dragged out of a ruler.

#include "render/ZVView.h"

#include "render/ZVGuidesOverlayView.h"

#include <QWidget>

#include <cmath>

// Turns stored guide dictionaries into strips one unit thick. A dictionary first becomes a zoomed
// position in view coordinates, then a clip-view rectangle by adding the frame's origin, and is
// last cut to the rectangle being redrawn. The drag overlay is separate: a child of the clip
// view's widget, held in one pointer that also tells whether an overlay exists.
ZVViewDocument* ZVView::viewDocument() const
{
    return m_windowController ? m_windowController->viewDocument() : nullptr;
}

ZVView::GuideLine ZVView::guideLineFromGuideDict(const QVariantMap& guide) const
{
    // Positions are stored unzoomed, horizontal ones measured from the opposite edge. With a base
    // height of 100 and a zoom of 2, position 10 gives 20 for a vertical guide and (100 - 10) * 2
    // - 1 = 179 for a horizontal one. A missing orientation reads as 0, hence horizontal.
    const float p = guide.value(QStringLiteral("ZVGuidePositionKey")).toFloat();
    GuideLine line;
    line.vertical = guide.value(QStringLiteral("ZVGuideOrientationKey")).toLongLong() != 0;
    if (line.vertical)
        line.position = std::round(p * m_zoom);
    else
        line.position = std::round((float(m_baseSize.height) - p) * m_zoom) - 1;
    return line;
}

bool ZVView::wantsClipViewDrawing() const
{
    const ZVViewDocument* document = viewDocument();
    // A missing hidden key converts to false, so guides show unless they were explicitly hidden.
    return document && document->hasGuides()
           && !document->rulersDictionaryValueForKey(QStringLiteral("ZVGuidesHiddenKey")).toBool();
}

platform::Rect ZVView::guideRectFromGuideDict(const QVariantMap& guide) const
{
    if (!m_clipView)
        return platform::zeroRect;
    const platform::Rect b = m_clipView->bounds();
    const GuideLine line = guideLineFromGuideDict(guide);
    if (line.vertical)
        return {line.position + m_frame.origin.x, b.origin.y, 1, b.size.height};
    return {b.origin.x, line.position + m_frame.origin.y, b.size.width, 1};
}

void ZVView::clipViewDrawRectInRect(QPainter& painter, const platform::Rect& rect)
{
    const ZVViewDocument* document = viewDocument();
    if (!document || !wantsClipViewDrawing())
        return;
    const QColor color = document->guidesColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QVariant& guide : document->guides()) {
        const platform::Rect line = platform::intersectionRect(guideRectFromGuideDict(guide.toMap()), rect);
        if (!platform::isEmptyRect(line))
            painter.fillRect(line.toQRectF(), color);
    }
    painter.restore();
}

// The overlay.

void ZVView::addGuidesOverlayWindow()
{
    if (m_guidesOverlayWindow || !m_clipView)
        return;
    m_guidesOverlayWindow = new ZVGuidesOverlayView(m_clipView->widget());
    _resizeGuidesWindowIfNeeded();
    m_guidesOverlayWindow->show();
    m_guidesOverlayWindow->raise();
}

void ZVView::removeGuidesOverlayWindow()
{
    // Deleting null does nothing, so this may be called with no overlay up.
    delete m_guidesOverlayWindow.data();
}

void ZVView::_resizeGuidesWindowIfNeeded()
{
    if (!m_guidesOverlayWindow || !m_clipView)
        return;
    const QRect visible = m_clipView->widget()->rect();
    if (m_guidesOverlayWindow->geometry() != visible)
        m_guidesOverlayWindow->setGeometry(visible);
    // Raised even when the geometry is unchanged, so that sibling widgets stacked later do not
    // cover it.
    m_guidesOverlayWindow->raise();
}
