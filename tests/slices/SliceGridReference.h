/*
 * Turns slices and an image size into grid entries: visible parts that point back at their slice,
 * and automatic entries for the areas no slice touches. The sorted slice edges become the cell
 * borders, and the cells' marks carry the result of the marking pass into the merging pass.
 * Merging overwrites the marks of the cells it takes, so no cell lands in two blocks. The work
 * grows with the cube of the slice count, which suits small inputs.
 */
#pragma once

// The slice grid built cell by cell: a (2n + 1)² map, every cell tested
// against every slice, the last touching slice marking it, then greedy blocks
// in reading order. It keeps the marks' own limit: slices from index 4,990 on
// mark their cells as taken and make no entry. The tests and the benchmark
// hold the fast build to it.

#include "slices/ZVSliceGrid.h"

#include <algorithm>
#include <vector>

namespace slicegridreference {

struct Cell {
    platform::Rect rect;
    // 0 means no slice touches the cell, 10 + k that slice k does, and a value above 4999 that the
    // cell is taken.
    qint32 mark = 0;
};

inline ZVSliceGrid build(const std::vector<ZVSliceRecord::Pointer>& slices, platform::Size imageSize)
{
    const int n = int(slices.size());
    if (n == 0)
        return {};
    std::vector<float> xs;
    std::vector<float> ys;
    for (const ZVSliceRecord::Pointer& slice : slices) {
        xs.push_back(float(slice->rect.origin.x));
        xs.push_back(float(slice->rect.origin.x + slice->rect.size.width));
        ys.push_back(float(slice->rect.origin.y));
        ys.push_back(float(slice->rect.origin.y + slice->rect.size.height));
    }
    // The image's far edge joins the two edges of each slice, giving 2n + 1 borders; the near
    // edge, 0, is not stored but supplied for column and row 0 below.
    xs.push_back(float(imageSize.width));
    ys.push_back(float(imageSize.height));
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());

    const int m = 2 * n + 1;
    std::vector<Cell> cells(std::size_t(m) * std::size_t(m));
    const auto at = [&](int column, int row) -> Cell& { return cells[std::size_t(row) * std::size_t(m) + std::size_t(column)]; };
    for (int r = 0; r < m; ++r) {
        for (int c = 0; c < m; ++c) {
            const float x0 = c == 0 ? 0.0f : xs[std::size_t(c) - 1];
            const float y0 = r == 0 ? 0.0f : ys[std::size_t(r) - 1];
            const float w = xs[std::size_t(c)] - x0;
            const float h = ys[std::size_t(r)] - y0;
            Cell& cell = at(c, r);
            cell.rect = {x0, y0, w, h};
            // Equal edges, as between two adjoining slices, make cells of width or height 0.
            // Testing them as at least 1 wide and high gives them an area that can touch a slice.
            const platform::Rect touch{x0, y0, std::max(w, 1.0f), std::max(h, 1.0f)};
            for (int k = 0; k < n; ++k)
                if (platform::intersectsRect(touch, slices[std::size_t(k)]->rect))
                    cell.mark = 10 + k;
        }
    }

    const platform::Rect image{{0, 0}, imageSize};
    ZVSliceGrid grid;
    qint32 automatic = 100000;
    for (int y = 0; y < m; ++y) {
        for (int x = 0; x < m; ++x) {
            const qint32 t = at(x, y).mark;
            // Skips taken cells. Slice 4990 has the mark 10 + 4990 = 5000, the first slice mark to
            // be caught here too.
            if (t != 0 && (t < 10 || t > 4999))
                continue;
            int x1 = x;
            while (x1 + 1 < m && at(x1 + 1, y).mark == t)
                ++x1;
            // The run found to the right fixes the width; the block then grows down only while the
            // whole run below has the same mark, so an L-shaped area becomes several blocks.
            int y1 = y;
            for (;;) {
                if (y1 + 1 >= m)
                    break;
                bool whole = true;
                for (int c = x; c <= x1 && whole; ++c)
                    whole = at(c, y1 + 1).mark == t;
                if (!whole)
                    break;
                ++y1;
            }
            // Slice marks become 5000 + k, at most 9989, and automatic ones start at 100001, so
            // the two ranges stay apart and both read as taken.
            const qint32 taken = t == 0 ? automatic + 1 : 5000 + (t - 10);
            platform::Rect block = platform::zeroRect;
            for (int r = y; r <= y1; ++r) {
                for (int c = x; c <= x1; ++c) {
                    Cell& cell = at(c, r);
                    cell.mark = taken;
                    // While the block has no width the next cell replaces it, so leading cells of
                    // width 0 stay out of the union.
                    block = block.size.width == 0 ? cell.rect : platform::unionRect(block, cell.rect);
                }
            }
            ZVSliceGridEntry entry;
            // Clipping happens after merging, and the entry is added even when nothing of the
            // block is left inside the image.
            entry.rect = platform::intersectionRect(block, image);
            if (t == 0) {
                // Identifiers count down from -100001 in the order the blocks are found, so the
                // reading order is part of the result.
                entry.uniqueID = -(automatic + 1);
                ++automatic;
            } else {
                entry.type = ZVSliceGridEntry::visiblePartType;
                entry.original = slices[std::size_t(t - 10)];
            }
            grid.push_back(entry);
        }
    }
    return grid;
}

} // namespace slicegridreference
