#pragma once

// Drawing that inverts the pixels under it, on any painter of the canvas:
// the OpenGL painter has no exclusive-or composition (asking for it breaks
// the paint engine), so there the rectangles are drawn through the context
// with a one-minus-destination blend.
//
//   ZVInvertedDrawing::invertRects(painter, {QRect(10, 20, 15, 1)});

#include <QRect>

#include <span>

class QPainter;

namespace ZVInvertedDrawing {

// Inverts the rectangles, given in the painter's device coordinates
// (logical pixels), but only where the painter's clip lets the frame draw:
// pixels a frame keeps from the last one would be inverted back.
void invertRects(QPainter& painter, std::span<const QRect> rects);
// The same clip, the grey (0 to 1) drawn as source OR NOT destination: white
// over black, the grey itself over white.
void drawRectsOrNotDestination(QPainter& painter, std::span<const QRect> rects, float grey);

} // namespace ZVInvertedDrawing
