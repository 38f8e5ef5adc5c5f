#include "paint/ZVRoundedRect.h"

#include <algorithm>

void appendRoundedRect(QPainterPath& path, const QRectF& rect, float radius)
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    double r = radius;
    if (r > w / 2 || r > h / 2)
        r = std::min(w, h) / 2;
    // The control distance of a quarter circle.
    const double k = 0.55228475 * r;

    QPointF at(x, y + r);
    path.moveTo(at);
    const auto line = [&](double dx, double dy) {
        at += QPointF(dx, dy);
        path.lineTo(at);
    };
    // Control points and end are relative to the start of the curve.
    const auto curve = [&](QPointF c1, QPointF c2, QPointF end) {
        path.cubicTo(at + c1, at + c2, at + end);
        at += end;
    };
    line(0, h - 2 * r);
    curve({0, k}, {r - k, r}, {r, r});
    line(w - 2 * r, 0);
    curve({k, 0}, {r, k - r}, {r, -r});
    line(0, -(h - 2 * r));
    curve({0, -k}, {k - r, -r}, {-r, -r});
    line(-(w - 2 * r), 0);
    curve({-k, 0}, {-r, r - k}, {-r, r});
}
