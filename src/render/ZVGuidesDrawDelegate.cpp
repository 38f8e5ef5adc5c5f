/*
 * Fills one rectangle per guide, one unit thick in view coordinates, and returns false on every
 * path, whether or not anything was drawn.
 */
#include "render/ZVGuidesDrawDelegate.h"

#include "render/ZVView.h"

bool ZVGuidesDrawDelegate::viewDrawRect(const ZVViewDrawContext& context)
{
    ZVViewDocument* document = m_view ? m_view->viewDocument() : nullptr;
    if (!document || !context.painter
        || document->rulersDictionaryValueForKey(QStringLiteral("ZVGuidesHiddenKey")).toBool())
        return false;
    const QVariantList guides = document->guides();
    if (guides.isEmpty())
        return false;
    const platform::Size f = m_view->frame().size;
    const QColor color = document->guidesColor();
    QPainter& painter = *context.painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Replaces the painter's transform instead of combining with it, so the guide positions and
    // the frame size below count as view coordinates; restore() puts the caller's transform back.
    painter.setTransform(context.viewToWidget);
    for (const QVariant& guide : guides) {
        const ZVView::GuideLine line = m_view->guideLineFromGuideDict(guide.toMap());
        if (line.vertical)
            painter.fillRect(QRectF(line.position, 0, 1, f.height + 1), color);
        else
            painter.fillRect(QRectF(0, line.position, f.width + 1, 1), color);
    }
    painter.restore();
    return false;
}
