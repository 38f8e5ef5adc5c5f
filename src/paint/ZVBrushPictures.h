#pragma once

// The two pictures made from a brush: its 28 × 28 thumbnail for the brushes
// palette and collection files, and the cursor that outlines its footprint
// over the canvas at a zoom. A round brush is drawn by painting one real dab
// on a preview surface when its shape is needed; a bitmap tip from its pixels.
//
//   QImage thumbnail = generatedBrushThumbnailForPaintingBrush(*brush);
//   if (auto cursor = cursorForBrush(brush.get(), view->zoom(), isPencil))
//       canvas->setCursor(*cursor);

#include "paint/ZVPaintingBrush.h"

#include <QCursor>
#include <QImage>
#include <QString>

#include <optional>

// 28 × 28, premultiplied, top row first.
QImage generatedBrushThumbnailForPaintingBrush(const ZVPaintingBrush& brush);

// The brush's outline at the zoom (1 = 100 %); the pencil look traces a hard
// dab and scales without smoothing. Footprints of 4 pixels or less give
// "TinyBrushCursor", beyond 392 pixels "HugeBrushCursor". No brush, no cursor.
std::optional<QCursor> cursorForBrush(const ZVPaintingBrush* brush, float scale, bool isPencil = false);

// "TinyBrushCursor" (hot spot (8, 8)) and "HugeBrushCursor" (hot spot
// (198, 197)), drawn here; a null image for any other name.
QImage brushCursorImage(const QString& name);
