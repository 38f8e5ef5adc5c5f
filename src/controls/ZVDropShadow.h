#pragma once

// Soft shadows under drawn shapes and text, as the desktop's drawing shadows
// look: the alpha of what is drawn, blurred by a radius, tinted and offset.

#include <QColor>
#include <QImage>
#include <QPointF>

#include <functional>

class QPainter;

class ZVDropShadow {
public:
    ZVDropShadow(QColor color, double blurRadius, QPointF offset) : m_color(color), m_blurRadius(blurRadius), m_offset(offset) {}

    const QColor& color() const { return m_color; }
    double blurRadius() const { return m_blurRadius; }
    QPointF offset() const { return m_offset; }

    // Paints `drawing` into `painter` with the shadow under it. The drawing is
    // made in the painter's coordinates within `bounds`, which must hold it.
    void paint(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& drawing) const;

    // The shadow of an image's alpha: the image grown by the blur on every side.
    QImage shadowOfImage(const QImage& image) const;
    // How many pixels the blur adds on every side.
    int margin() const;

    friend bool operator==(const ZVDropShadow& a, const ZVDropShadow& b)
    {
        return a.m_color == b.m_color && a.m_blurRadius == b.m_blurRadius && a.m_offset == b.m_offset;
    }

private:
    QColor m_color;
    double m_blurRadius;
    QPointF m_offset;
};
