#pragma once

// The colour and brush palettes grow and shrink with their contents at the
// bottom edge, keeping the top edge where the person put it. A resize still
// moving goes on from where it was heading, so two quick changes of a list
// leave the window fitting it.
//
//   platform::Rect frame = paletteTargetFrame(*panel, m_resizeAnimation);
//   frame.size.height += delta;
//   setPaletteFrame(*panel, frame, animate, m_resizeAnimation);

#include "platform/Geometry.h"

#include <QPointer>

class QVariantAnimation;
class UmbraPanel;

// The end of a resize still running, else the panel's frame.
platform::Rect paletteTargetFrame(const UmbraPanel& panel, const QPointer<QVariantAnimation>& running);
// Stops a resize still running, then moves to the frame at once or over 150 ms.
void setPaletteFrame(UmbraPanel& panel, const platform::Rect& frame, bool animate,
                     QPointer<QVariantAnimation>& running);
