#pragma once

// ZVTT_TypeSetter: places the lines of point text about one horizontal
// position of the text container, its centre. Left-aligned lines start
// there, right-aligned lines end there, centred lines are centred on it.
//
// A text layer's view keeps its own; the throw-away copy made for a
// rendering shares its source's.

#include "platform/Geometry.h"

#include <QVariant>

#include <memory>

class ZVTT_TypeSetter {
public:
    using Pointer = std::shared_ptr<ZVTT_TypeSetter>;

    // The text tool's alignment numbers.
    enum Alignment { left = 0, right = 1, centered = 2, justified = 3, natural = 4 };

    ZVTT_TypeSetter() = default;

    // Takes the number's single-precision value.
    void TT_setContainerCenter(const QVariant& center) { m_centerInContainer = center.toFloat(); }
    float TT_getContainerCenter() const { return m_centerInContainer; }

    // Only the x of both rectangles changes.
    void willSetLineFragmentRect(platform::Rect& lineRect, platform::Rect& usedRect, int alignment) const;

private:
    float m_centerInContainer = 0;
};
