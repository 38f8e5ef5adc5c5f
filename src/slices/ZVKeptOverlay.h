#pragma once

// ZVKeptOverlay: what a canvas overlay drew, kept as an image the size of the
// painter's device, so that a frame in which nothing the overlay depends on
// changed (a brush stroke, marching ants) costs one draw of that image.
//
// The kept image gives the very pixels of drawing afresh only while each
// pixel holds at most one translucent draw, over nothing the overlay drew
// before or over an opaque one: the overlay says whether its drawing is so.
// Main thread only.

#include <QImage>
#include <QTransform>

#include <functional>

class QPainter;

class ZVKeptOverlay {
public:
    // Draws the overlay with `draw` through the kept image, which is drawn
    // afresh unless `unchanged` says the overlay's own inputs are those it
    // was drawn for and the painter's transform and device are too. A
    // drawing that cannot be kept (`keepable` false, a scaled device) is
    // drawn straight and the image dropped.
    void paint(QPainter& painter, bool unchanged, bool keepable, const std::function<void(QPainter&)>& draw);
    void drop();
    bool isKept() const { return !m_image.isNull(); }
    // Kept and opaque all over, so drawn as a copy.
    bool isKeptOpaque() const { return isKept() && m_opaque; }
    // How many times the kept image was drawn afresh.
    int redrawCount() const { return m_redrawCount; }
    // Whether every pixel of the image is opaque.
    static bool isOpaque(const QImage& image);
    // Off, every overlay draws straight, keeping what it kept: the frames
    // to compare kept ones with.
    static void setKeepingEnabled(bool enabled);

private:
    QImage m_image;
    QImage m_drawn; // the image, or its pixels without alpha when all are opaque
    bool m_opaque = false;
    QTransform m_transform;
    int m_redrawCount = 0;
};
