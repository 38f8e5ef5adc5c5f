#pragma once

// ZVSelectionTypeButtonCell: a button cell of the selection tools' options
// that draws only its icon: the image's 16 × 16 square at its origin into the
// 16 × 16 square at the cell frame's origin, at full opacity, with
// source-atop compositing while pressed, plus-darker while on and
// source-over otherwise. No bezel, no title; nothing without an image.

#include "controls/ZVPlatformButtonCell.h"

class ZVSelectionTypeButtonCell : public ZVPlatformButtonCell {
public:
    static constexpr int kIconSide = 16;

    ZVSelectionTypeButtonCell();

    void drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) override;

    // Plus-darker of premultiplied pixels: alpha a = sa + da − sa·da, each
    // colour max(0, a − ((da − d) + (sa − s))), so that opaque pixels give
    // max(0, s + d − 1) and a transparent source leaves the destination. The
    // destination is changed in place over the source's size at `at`.
    static void compositePlusDarker(QImage& destination, const QImage& source, QPoint at);
};
