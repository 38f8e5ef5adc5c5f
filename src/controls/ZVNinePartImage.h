#pragma once

// An image cut into nine parts (four corners, four edges, a centre) that
// draws into any rectangle: the corners at their size, the edges and the
// centre stretched between them.

#include <QImage>
#include <QRectF>

class QPainter;

class ZVNinePartImage {
public:
    enum Part {
        TopLeftCorner, TopEdge, TopRightCorner,
        LeftEdge, Center, RightEdge,
        BottomLeftCorner, BottomEdge, BottomRightCorner,
        PartCount
    };

    // The image is a grid of 3 × 3 tiles of the tile rectangle's size; each
    // part holds one tile, shifted inside the part by the rectangle's origin
    // (upward for y, as the grid's rows count from the bottom).
    ZVNinePartImage(const QImage& image, const QRectF& tileRect);

    const QImage& part(Part which) const { return m_parts[which]; }
    const QImage& topLeftCornerImage() const { return m_parts[TopLeftCorner]; }
    const QImage& topEdgeImage() const { return m_parts[TopEdge]; }
    const QImage& topRightCornerImage() const { return m_parts[TopRightCorner]; }
    const QImage& leftEdgeImage() const { return m_parts[LeftEdge]; }
    const QImage& centerImage() const { return m_parts[Center]; }
    const QImage& rightEdgeImage() const { return m_parts[RightEdge]; }
    const QImage& bottomLeftCornerImage() const { return m_parts[BottomLeftCorner]; }
    const QImage& bottomEdgeImage() const { return m_parts[BottomEdge]; }
    const QImage& bottomRightCornerImage() const { return m_parts[BottomRightCorner]; }

    void drawInRect(QPainter& painter, const QRectF& rect) const;

private:
    QImage m_parts[PartCount];
};
