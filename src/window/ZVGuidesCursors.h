#pragma once

// The four cursors of guides: over a ruler while a guide is dragged out of
// it, and the remove variants shown over a ruler where the move tool drops a
// guide to delete it. Each is made once, from an image drawn by our code,
// and kept for the life of the process.

#include <QCursor>

class ZVGuidesCursors {
public:
    // Hot spots (9, 7) for the horizontal pair, (9, 8) for the vertical pair.
    static const QCursor& guidesHorizontalCursor();
    static const QCursor& guidesVerticalCursor();
    static const QCursor& guidesHorizontalRemoveCursor();
    static const QCursor& guidesVerticalRemoveCursor();
};
