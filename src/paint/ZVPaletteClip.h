#pragma once

// The colour palettes clip their drawing to a few rectangles and circles
// (their rounded corners), joined with the non-zero winding rule.

#include <QPainterPath>
#include <QRectF>

#include <initializer_list>

inline QPainterPath paletteClipPath(std::initializer_list<QRectF> rectangles, std::initializer_list<QRectF> circles)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& rectangle : rectangles)
        path.addRect(rectangle);
    for (const QRectF& circle : circles)
        path.addEllipse(circle);
    return path;
}
