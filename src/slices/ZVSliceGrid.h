#pragma once

// The automatic slice grid: the image cut completely into the visible parts
// of the user slices (the parts no slice above covers) and automatic slices
// for what no user slice covers.
//
// The edges of all slices and the image's right and bottom edges cut the
// plane into (2n + 1) × (2n + 1) cells; each cell carries the topmost slice
// that touches it (a cell of zero size counts as one pixel there), and the
// cells are gathered, in reading order, into greedy maximal rectangles of one
// mark: each as wide as the run of its first row, as tall as that run stays
// whole. Rectangles are clipped to the image; a block wholly outside it still
// makes an entry, with the zero rectangle.

#include "document/ZVSliceRecord.h"
#include "platform/Geometry.h"

#include <memory>
#include <vector>

struct ZVSliceGridEntry {
    // The values of "ZVSliceTypeKey".
    static constexpr qint32 visiblePartType = 5000;
    static constexpr qint32 automaticSliceType = 100000;

    qint32 type = automaticSliceType;
    // Image pixels, y down, clipped to the image.
    platform::Rect rect;
    // A visible part's user slice.
    ZVSliceRecord::Pointer original;
    // An automatic slice's ID: −100001, −100002, … in the order made.
    qint32 uniqueID = 0;

    bool isVisiblePart() const { return type == visiblePartType; }
};

using ZVSliceGrid = std::vector<ZVSliceGridEntry>;

// Empty for no slices. Every slice takes part, in stacking order (index 0
// the bottom). Work and memory beyond the entries grow as (2n + 1)² and
// 2n + 1: the map is swept one row of cells at a time.
ZVSliceGrid buildSliceGrid(const std::vector<ZVSliceRecord::Pointer>& slices, platform::Size imageSize);

// The last entry whose rectangle holds the point (left and top edges in,
// right and bottom out); none when none does.
const ZVSliceGridEntry* sliceGridEntryAtPoint(const ZVSliceGrid& grid, platform::Point point);
