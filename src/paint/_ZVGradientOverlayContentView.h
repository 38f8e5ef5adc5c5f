#pragma once

// The gradient tool's line over the canvas while a gradient is placed: faint
// rays from both ends across the whole image, the line between the two ends
// at half opacity, and a 9 × 9 handle at each end. It keeps the drawing
// information and the two points in view coordinates (y up) and draws with
// the canvas's painter in the tool's custom drawing pass, which clips it to
// the visible canvas. Never opaque. Main thread only.

#include "platform/Geometry.h"

#include <QColor>
#include <QPainterPath>

class QPainter;
class QTransform;

class _ZVGradientOverlayContentView {
public:
    struct DrawInfo {
        QPainterPath bezier;
        QColor fillColor;
        bool hasBezier = false;
    };

    // Two rays of the length, from p away from q and from q away from p; none
    // when the points coincide, their direction being undefined.
    static QPainterPath gradientLineBetweenPoints(platform::Point p, platform::Point q, float length);

    void setDrawInfo(DrawInfo info) { m_drawInfo = std::move(info); }
    const DrawInfo& drawInfo() const { return m_drawInfo; }
    void setDrawPointsWithsPoint(platform::Point sPoint, platform::Point ePoint);
    platform::Point sPoint() const { return m_sPoint; }
    platform::Point ePoint() const { return m_ePoint; }
    bool isOpaque() const { return false; }

    // Where the handle of an end goes, in view coordinates (y up).
    static platform::Rect handleRect(platform::Point end) { return {end.x - 4, end.y - 5, 9, 9}; }
    // Draws through the view-to-painter transform (which flips y).
    void draw(QPainter& painter, const QTransform& viewToPainter) const;

private:
    DrawInfo m_drawInfo;
    platform::Point m_sPoint;
    platform::Point m_ePoint;
};
