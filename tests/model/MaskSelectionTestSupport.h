/*
 * Keeps one byte per mask pixel, with row 0 at the bottom, and finds everything it says about the
 * selection by scanning those bytes. A test places the mask with setOffset and paints it in canvas
 * coordinates; the queries then answer in mask or view coordinates, so each conversion can be
 * compared with the painted pixels. The offset must be set before painting, since it is used when
 * a byte is written and again when a view rectangle is read. Of the commands, deselect changes the
 * bytes and the others just leave a record.
 */
#pragma once

// A selection model over a real 8-bit mask, kept bottom-up with its own
// offset as the tools' selection keeps it, so that the image model's
// conversions between canvas and mask coordinates are exercised. It records
// the calls the model makes on it.

#include "SelectionTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace selectiontest {

class MaskSelection : public StandInSelectionServices {
public:
    // An empty mask of the canvas size at offset (0, 0).
    MaskSelection(int width, int height, double canvasHeight)
        : m_width(width), m_height(height), m_canvasHeight(canvasHeight),
          m_bytes(std::size_t(width) * std::size_t(height), 0)
    {
    }

    // Mask offset in Core Image terms (y up).
    void setOffset(platform::Point offset) { m_offset = offset; }
    // Sets the byte under a canvas pixel (y down).
    void setCanvasByte(int x, int y, std::uint8_t value)
    {
        const int maskX = x - int(m_offset.x);
        // Flips y and takes off the offset. With a canvas height of 10 and an offset y of 2,
        // canvas row 0 lands in mask row 10 - 1 - 0 - 2 = 7 and canvas row 7 in mask row 0.
        const int maskRow = int(m_canvasHeight) - 1 - y - int(m_offset.y);
        // Canvas pixels that the mask does not cover are dropped, so a test may fill a rectangle
        // that hangs over the edge.
        if (maskX >= 0 && maskX < m_width && maskRow >= 0 && maskRow < m_height)
            m_bytes[std::size_t(maskRow) * std::size_t(m_width) + std::size_t(maskX)] = value;
    }
    void fillCanvasRect(int x, int y, int width, int height, std::uint8_t value)
    {
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i)
                setCanvasByte(i, j, value);
    }

    // A single byte of 1 is enough for a selection; there is no threshold.
    bool hasSelection() const override { return !isEmptyRect(_localSelectionRect()); }
    platform::Rect _localSelectionRect() const override
    {
        // The bounds start inverted, so the first nonzero byte sets all four. A maxX still at -1
        // after the scan means that no byte was set.
        int minX = m_width, minY = m_height, maxX = -1, maxY = -1;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (m_bytes[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] != 0) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0)
            return {};
        // The bounds are inclusive, hence the + 1: set columns 2 to 4 give x 2 and width 3. The y
        // is the lowest set row, counted from the bottom.
        return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
    }
    platform::Rect selectionRectInViewCoordinates() const override
    {
        const platform::Rect b = _localSelectionRect();
        // The top edge in view terms comes from the upper end of the mask rectangle. With a canvas
        // height of 10, an offset y of 2 and set rows 3 and 4, y is 10 - (3 + 2) - 2 = 3, the
        // canvas row of mask row 4. An empty mask gives a rectangle of zero size whose origin
        // still depends on the offset.
        return {m_offset.x + b.origin.x, m_canvasHeight - (b.origin.y + b.size.height) - m_offset.y, b.size.width,
                b.size.height};
    }
    // Takes the rectangle in mask coordinates and returns its rows top first, the reverse of how
    // they are stored.
    std::vector<std::uint8_t> getMaskRegion(const platform::Rect& rect, bool invert) const override
    {
        const auto w = int(rect.size.width);
        const auto h = int(rect.size.height);
        std::vector<std::uint8_t> region(std::size_t(std::max(0, w * h)), 0);
        for (int i = 0; i < h; ++i) {
            const int row = int(rect.origin.y) + i;
            for (int x = 0; x < w; ++x) {
                const int column = int(rect.origin.x) + x;
                std::uint8_t value = 0;
                // Pixels outside the mask count as unselected: they read 0, or 255 when inverted.
                if (row >= 0 && row < m_height && column >= 0 && column < m_width)
                    value = m_bytes[std::size_t(row) * std::size_t(m_width) + std::size_t(column)];
                // The lowest row goes last: with h = 3, i = 0 is written to row 2 of the region.
                region[std::size_t(h - 1 - i) * std::size_t(w) + std::size_t(x)] = invert ? 255 - value : value;
            }
        }
        askedRegions.push_back(rect);
        return region;
    }
    platform::Rect maskRect() const override { return {m_offset.x, m_offset.y, double(m_width), double(m_height)}; }
    // The pointer stays good while the object lives, because no method resizes the vector;
    // deselect overwrites it in place.
    const std::uint8_t* mask() const override { return m_bytes.data(); }

    // Leaves the mask bytes alone, so hasSelection does not change after this call. The span is
    // copied because it does not own its bytes. One entry goes into each of the three lists, so
    // the same index describes the same call; the mode is not kept.
    void selectBitmap(std::span<const std::uint8_t> bitmap, const platform::Rect& rect, std::int32_t mode,
                      bool registerUndo) override
    {
        selectedBitmaps.emplace_back(bitmap.begin(), bitmap.end());
        selectedRects.push_back(rect);
        selectedUndoFlags.push_back(registerUndo);
    }
    void deselect() override
    {
        ++deselects;
        std::fill(m_bytes.begin(), m_bytes.end(), 0);
    }
    void willChangeSelection() override { ++willChanges; }
    void selectionChanged() override { ++changes; }
    void endSelectionContentMove() override { ++contentMoveEnds; }
    // Both ways of ending a move share one counter, and the two flags are dropped.
    void endSelectionContentMoveWithCompositing(bool, bool) override { ++contentMoveEnds; }

    // Mutable because getMaskRegion is const and still has to note what it was asked.
    mutable std::vector<platform::Rect> askedRegions;
    std::vector<std::vector<std::uint8_t>> selectedBitmaps;
    std::vector<platform::Rect> selectedRects;
    std::vector<bool> selectedUndoFlags;
    int deselects = 0;
    int willChanges = 0;
    int changes = 0;
    int contentMoveEnds = 0;

private:
    int m_width;
    int m_height;
    double m_canvasHeight;
    platform::Point m_offset;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace selectiontest
