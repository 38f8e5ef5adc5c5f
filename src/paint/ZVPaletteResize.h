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
class QWidget;
class UmbraPanel;

// The end of a resize still running, else the panel's frame.
platform::Rect paletteTargetFrame(const UmbraPanel& panel, const QPointer<QVariantAnimation>& running);
// Stops a resize still running, then moves to the frame at once or over 150 ms.
void setPaletteFrame(UmbraPanel& panel, const platform::Rect& frame, bool animate,
                     QPointer<QVariantAnimation>& running);

// A sheet's frame hung `offset` below the one offered for the palette's
// window, moved to lie whole on that window's screen: a sheet is larger
// than its palette, and one at a screen edge would hide its controls.
platform::Rect sheetFrameBelowPalette(const QWidget* window, const platform::Rect& proposed, double offset);
