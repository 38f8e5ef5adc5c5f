#pragma once

// The transform's cursors: rotate cursors for eight directions, the move and
// move-centre cursors, the perspective pointer, and the resize cursors of
// the box's handles (the shared ones of ZVCursorExtensions). Each is made on
// first request and kept for the life of the process; main thread only.
// Hot spots are top-down, in the image's own pixels.

#include <QCursor>

class TransformCursors {
public:
    // Rotate_NNN serves the bearing NNN degrees (clockwise from straight up).
    static const QCursor& transformCursor_Rotate_000(); // "Rotate2"
    static const QCursor& transformCursor_Rotate_045(); // "Rotate1"
    static const QCursor& transformCursor_Rotate_090(); // "Rotate0"
    static const QCursor& transformCursor_Rotate_135(); // "Rotate7"
    static const QCursor& transformCursor_Rotate_180(); // "Rotate6"
    static const QCursor& transformCursor_Rotate_225(); // "Rotate5"
    static const QCursor& transformCursor_Rotate_270(); // "Rotate4"
    static const QCursor& transformCursor_Rotate_315(); // "Rotate3"
    static const QCursor& transformCursor_Move_Center();
    static const QCursor& transformCursor_Move();
    static const QCursor& transformCursor_PerspectivePointer();

    static const QCursor& transformCursor_Resize_LB();
    static const QCursor& transformCursor_Resize_RT();
    static const QCursor& transformCursor_Resize_LT();
    static const QCursor& transformCursor_Resize_RB();
    static const QCursor& transformCursor_Resize_LM();
    static const QCursor& transformCursor_Resize_RM();
    static const QCursor& transformCursor_Resize_MT();
    static const QCursor& transformCursor_Resize_MB();
};

// Draws "transbox", "CenterPoint", "Rotate0"–"Rotate7", "MoveCenterPointCursor",
// "MoveCursor", "TransformPointerNew", "TransformPointer" and "CropCenterPoint" into the kit's image registry; idempotent.
void registerTransformImages();
