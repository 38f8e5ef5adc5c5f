#pragma once

// ZVTransformTools: what every transform box shares. Its handle images,
// dash patterns and line colours; the handle hit square; the rule for
// showing the centre mark; distances, bearings and offsets from a line; and
// the rotate or resize cursor for a direction. One instance for the process,
// main thread only.
//
// Bearings are degrees clockwise from straight up (y up), in [0, 360).

#include "platform/Geometry.h"

#include <QColor>
#include <QCursor>
#include <QImage>

#include <array>
#include <vector>

class ZVView;

class ZVTransformTools {
public:
    static ZVTransformTools& sharedInstance();
    static bool exists();

    QImage draw_image_controlPoint_inactive();
    QImage draw_image_controlPoint_active();
    QImage draw_image_controlPoint_center();
    // 4 drawn, 4 left out; 1 and 1.
    const std::vector<double>& draw_linedash_active() const { return _activeLineDash; }
    const std::vector<double>& draw_linedash_inactive() const { return _inactiveLineDash; }
    QColor draw_controlLineColor_dark() const { return Qt::black; }
    QColor draw_controlLineColor_light() const { return Qt::white; }

    // The 22 × 22 square centred on a handle in overlay coordinates; a point
    // in image coordinates (`pointInZVView`) is converted with rounding through
    // the view's interface controller first. `isActiveTransform` changes nothing.
    platform::Rect rectForControlPoint(platform::Point point, const ZVView* view, bool pointInZVView,
                                       bool isActiveTransform) const;
    // Points 0, 2, 4, 6 are the corners clockwise from the bottom left, 8 the centre.
    bool centerPointShouldBeDrawnAccordingToTheControlPoints(const std::array<platform::Point, 9>& points) const;
    double distanceFromPoint(platform::Point a, platform::Point b) const;
    double degreeForZeroCenterPoint(platform::Point vector) const;
    // P minus the foot of the perpendicular from P on the line through A and B.
    platform::Point distanceOffsetFromPoint(platform::Point p, platform::Point a, platform::Point b) const;

    const QCursor& _cursor_rotate_forDegreeAngle(double degrees) const;
    const QCursor& _cursor_resize_forDegreeAngle(double degrees) const;
    const QCursor& _cursor_rotate_forZeroedPoint(platform::Point vector) const;

private:
    ZVTransformTools() = default;

    std::vector<double> _activeLineDash{4.0, 4.0};
    std::vector<double> _inactiveLineDash{1.0, 1.0};
    QImage _inactiveControlPoint;
    QImage _activeControlPoint;
    QImage _centerControlPoint;
};
