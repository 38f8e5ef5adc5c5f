#pragma once

// ZVSliceStringTexture: the name tag of a slice on the canvas. Its box has
// the lower-right corner rounded, and it can be drawn cut at the edges of the
// slice part it labels.

#include "slices/ZVStringTexture.h"

class ZVSliceStringTexture : public ZVStringTexture {
public:
    using ZVStringTexture::ZVStringTexture;

    // Draws from the bounds' top-left corner to the intersection's far
    // corner, showing the base intersection's size of the image from its
    // top-left texel: a tag longer or taller than its part is cut there.
    void drawWithBounds(QPainter& painter, const platform::Rect& bounds, const platform::Rect& intersection,
                        const platform::Rect& baseIntersection);
    using ZVStringTexture::drawWithBounds;

    // The corner's radius, at most half the box's shorter side.
    static constexpr double kCornerRadius = 4;

protected:
    void _drawBoxWithFrameSize(QPainter& painter, platform::Size size) override;
};
