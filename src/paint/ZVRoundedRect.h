#pragma once

// A rounded rectangle appended to a path as four sides and four quarter
// circles, starting and ending at (x, y + r) without closing the subpath. A
// radius larger than half a side becomes half the shorter side.
//
//   QPainterPath body;
//   appendRoundedRect(body, QRectF(rect()), 8);

#include <QPainterPath>
#include <QRectF>

void appendRoundedRect(QPainterPath& path, const QRectF& rect, float radius);
