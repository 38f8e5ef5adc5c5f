/*
 * Cuts an image into rectangles along the edges of its slices: the parts of slices left visible by
 * those above them, and automatic pieces for the gaps. The edges of each axis are sorted into
 * cells, and each slice is reduced to the runs of cells it touches. A sweep then goes down the
 * rows, marks each cell with its topmost slice and extends or closes the blocks open from the row
 * above. An entry joins the grid when its block opens but gets its rectangle only when the block
 * closes, so the grid is complete only after the last row. Later slices in the input lie on top.
 */
#include "slices/ZVSliceGrid.h"

#include <algorithm>
#include <numeric>

namespace {

// The cells of one axis: edges in single precision, as the grid is defined,
// and each cell's extent for the touch test, raised to at least one pixel.
struct Axis {
    std::vector<double> start;
    // Zero where two edges coincide; such cells are kept, not merged.
    std::vector<double> size;
    std::vector<double> touchEnd;

    int count() const { return int(start.size()); }
};

// The image's own extent is an edge too, so n slices give 2n + 1 cells, the first starting at 0.
// One slice from 10 to 40 in a width of 100 gives 0–10, 10–40 and 40–100.
Axis makeAxis(const std::vector<ZVSliceRecord::Pointer>& slices, bool vertical, double imageExtent)
{
    std::vector<float> edges;
    edges.reserve(2 * slices.size() + 1);
    for (const ZVSliceRecord::Pointer& slice : slices) {
        const platform::Rect& r = slice->rect;
        edges.push_back(float(vertical ? platform::minY(r) : platform::minX(r)));
        edges.push_back(float(vertical ? platform::maxY(r) : platform::maxX(r)));
    }
    edges.push_back(float(imageExtent));
    std::sort(edges.begin(), edges.end());

    Axis axis;
    const std::size_t count = edges.size();
    axis.start.resize(count);
    axis.size.resize(count);
    axis.touchEnd.resize(count);
    for (std::size_t c = 0; c < count; ++c) {
        const float start = c == 0 ? 0.0f : edges[c - 1];
        const float size = edges[c] - start;
        axis.start[c] = start;
        axis.size[c] = size;
        // A zero-size cell at 10 reaches to 11 for the test, so a slice starting at 10 touches it
        // and one ending at 10 does not.
        axis.touchEnd[c] = double(start) + double(std::max(size, 1.0f));
    }
    return axis;
}

// Runs of cells, first to last inclusive, that a slice touches on one axis.
struct Run {
    int first;
    int last;
};

struct Coverage {
    std::vector<Run> runs;
    // Slice k's runs are runs[begin[k]] … runs[begin[k + 1] − 1].
    std::vector<std::size_t> begin;
};

// Lists the cell runs of each slice on one axis, all in one array. The start index is pushed even
// for an empty slice, which then has begin[k] equal to begin[k + 1] and covers nothing, though its
// edges still cut the axis.
Coverage coverageOf(const std::vector<ZVSliceRecord::Pointer>& slices, const Axis& axis, bool vertical)
{
    Coverage coverage;
    coverage.begin.reserve(slices.size() + 1);
    for (const ZVSliceRecord::Pointer& slice : slices) {
        coverage.begin.push_back(coverage.runs.size());
        const platform::Rect& r = slice->rect;
        if (platform::isEmptyRect(r))
            continue;
        const double low = vertical ? platform::minY(r) : platform::minX(r);
        const double high = vertical ? platform::maxY(r) : platform::maxX(r);
        int open = -1;
        for (int c = 0; c < axis.count(); ++c) {
            const bool touches = axis.start[c] < high && low < axis.touchEnd[c];
            if (touches && open < 0)
                open = c;
            else if (!touches && open >= 0) {
                coverage.runs.push_back({open, c - 1});
                open = -1;
            }
        }
        if (open >= 0)
            coverage.runs.push_back({open, axis.count() - 1});
    }
    // The closing index, which lets the last slice be read as begin[k] to begin[k + 1] too.
    coverage.begin.push_back(coverage.runs.size());
    return coverage;
}

// A block's rectangle grows by each of its cells in reading order; a union of
// zero width is replaced by the next cell.
void addCell(platform::Rect& block, const platform::Rect& cell)
{
    block = block.size.width == 0 ? cell : platform::unionRect(block, cell);
}

// A block still growing downward: columns first … last of one mark.
struct OpenBlock {
    int first;
    int last;
    // Index of the topmost slice, or −1 for a gap.
    int mark;
    // An index and not a pointer, because the grid's storage can move as entries are added.
    std::size_t entry;
    platform::Rect cells;
};

// Holds the state of one sweep over the grid. It keeps a reference to the slices, so the vector
// must outlive it, and run can be called only once, since it moves the result out.
class GridSweep {
public:
    GridSweep(const std::vector<ZVSliceRecord::Pointer>& slices, platform::Size imageSize)
        : m_slices(slices), m_image{{0, 0}, imageSize}, m_columns(makeAxis(slices, false, imageSize.width)),
          m_rows(makeAxis(slices, true, imageSize.height)), m_columnCoverage(coverageOf(slices, m_columns, false)),
          m_rowCoverage(coverageOf(slices, m_rows, true))
    {
    }

    ZVSliceGrid run()
    {
        const int columns = m_columns.count();
        const int rows = m_rows.count();
        const int n = int(m_slices.size());
        // One extra row takes the end of runs that reach the last row; the sweep never reads it.
        std::vector<std::vector<std::pair<int, int>>> rowChanges(std::size_t(rows) + 1);
        for (int k = 0; k < n; ++k) {
            for (std::size_t i = m_rowCoverage.begin[k]; i < m_rowCoverage.begin[k + 1]; ++i) {
                rowChanges[std::size_t(m_rowCoverage.runs[i].first)].push_back({k, 1});
                rowChanges[std::size_t(m_rowCoverage.runs[i].last) + 1].push_back({k, -1});
            }
        }
        std::vector<int> activeRuns(std::size_t(n), 0);
        m_marks.resize(std::size_t(columns));
        m_nextUnmarked.resize(std::size_t(columns) + 1);

        for (int r = 0; r < rows; ++r) {
            // Counts the runs of each slice that cover this row, so markRow can skip slices absent
            // from it without searching.
            for (const auto& [k, change] : rowChanges[std::size_t(r)])
                activeRuns[std::size_t(k)] += change;
            markRow(activeRuns);
            sweepRow(r);
        }
        // Blocks that reach the last row have no rectangle until this point.
        for (const OpenBlock& block : m_open)
            close(block);
        return std::move(m_grid);
    }

private:
    // Each cell of the row gets the topmost slice touching it, −1 for none:
    // slices are painted from the top down, skipping cells already painted.
    void markRow(const std::vector<int>& activeRuns)
    {
        const int columns = m_columns.count();
        std::fill(m_marks.begin(), m_marks.end(), -1);
        // Each column links to itself while unpainted; the extra link at the end never changes and
        // stops the search past the last column.
        std::iota(m_nextUnmarked.begin(), m_nextUnmarked.end(), 0);
        int unmarked = columns;
        for (int k = int(m_slices.size()) - 1; k >= 0 && unmarked > 0; --k) {
            if (activeRuns[std::size_t(k)] == 0)
                continue;
            for (std::size_t i = m_columnCoverage.begin[k]; i < m_columnCoverage.begin[k + 1]; ++i) {
                const Run& run = m_columnCoverage.runs[i];
                // With columns 1 and 2 painted, a lower slice over 0 to 3 paints 0, jumps from 1
                // to 3, paints it and stops at 4.
                for (int c = nextUnmarked(run.first); c <= run.last; c = nextUnmarked(c + 1)) {
                    m_marks[std::size_t(c)] = k;
                    m_nextUnmarked[std::size_t(c)] = c + 1;
                    --unmarked;
                }
            }
        }
    }

    // Follows the links to the first unpainted column at or after c, then points the links it
    // passed straight at it, so long painted stretches are crossed quickly next time.
    int nextUnmarked(int c)
    {
        int root = c;
        while (m_nextUnmarked[std::size_t(root)] != root)
            root = m_nextUnmarked[std::size_t(root)];
        while (m_nextUnmarked[std::size_t(c)] != root)
            c = std::exchange(m_nextUnmarked[std::size_t(c)], root);
        return root;
    }

    platform::Rect cell(int r, int c) const
    {
        return {m_columns.start[std::size_t(c)], m_rows.start[std::size_t(r)], m_columns.size[std::size_t(c)],
                m_rows.size[std::size_t(r)]};
    }

    void addRowOfBlock(OpenBlock& block, int r) const
    {
        for (int c = block.first; c <= block.last; ++c)
            addCell(block.cells, cell(r, c));
    }

    bool rowHolds(const OpenBlock& block) const
    {
        for (int c = block.first; c <= block.last; ++c)
            if (m_marks[std::size_t(c)] != block.mark)
                return false;
        return true;
    }

    // Blocks from rows above go on while the row keeps their mark across
    // their width; the cells they leave start new blocks, left to right.
    void sweepRow(int r)
    {
        std::vector<OpenBlock> going;
        going.reserve(m_open.size());
        // m_open is ordered left to right and this loop keeps that order, which the merge below
        // relies on.
        for (OpenBlock& block : m_open) {
            if (rowHolds(block)) {
                addRowOfBlock(block, r);
                going.push_back(block);
            } else {
                close(block);
            }
        }

        std::vector<OpenBlock> open;
        open.reserve(going.size() + 4);
        const int columns = m_columns.count();
        std::size_t next = 0;
        for (int c = 0; c < columns;) {
            if (next < going.size() && going[next].first == c) {
                c = going[next].last + 1;
                open.push_back(going[next++]);
                continue;
            }
            // A new block stops at the next continuing one even if both have the same mark; they
            // stay separate entries.
            const int limit = next < going.size() ? going[next].first : columns;
            const int mark = m_marks[std::size_t(c)];
            int last = c;
            while (last + 1 < limit && m_marks[std::size_t(last) + 1] == mark)
                ++last;
            OpenBlock block{c, last, mark, m_grid.size(), platform::zeroRect};
            ZVSliceGridEntry entry;
            if (mark >= 0) {
                entry.type = ZVSliceGridEntry::visiblePartType;
                entry.original = m_slices[std::size_t(mark)];
            } else {
                // Gaps are numbered from −100001 downwards. One slice in the middle of an image
                // gives four: above, left, right and below, the last only as wide as the slice
                // because the side blocks go on down.
                entry.uniqueID = -(++m_automaticSlices + 100000);
            }
            m_grid.push_back(std::move(entry));
            addRowOfBlock(block, r);
            open.push_back(block);
            c = last + 1;
        }
        m_open = std::move(open);
    }

    // Clips to the image, as slices may reach beyond it.
    void close(const OpenBlock& block) { m_grid[block.entry].rect = platform::intersectionRect(block.cells, m_image); }

    const std::vector<ZVSliceRecord::Pointer>& m_slices;
    const platform::Rect m_image;
    const Axis m_columns;
    const Axis m_rows;
    // Built from m_columns and m_rows, so both coverages must stay declared after them: members
    // are initialised in declaration order.
    const Coverage m_columnCoverage;
    const Coverage m_rowCoverage;
    std::vector<int> m_marks;
    std::vector<int> m_nextUnmarked;
    std::vector<OpenBlock> m_open;
    ZVSliceGrid m_grid;
    qint32 m_automaticSlices = 0;
};

} // namespace

// No slices give an empty grid, not one automatic entry for the whole image.
ZVSliceGrid buildSliceGrid(const std::vector<ZVSliceRecord::Pointer>& slices, platform::Size imageSize)
{
    if (slices.empty())
        return {};
    return GridSweep(slices, imageSize).run();
}

// Searches from the last entry back, so the later one wins if two contain the point. Returns null
// when none does; the pointer is valid only while the grid is unchanged.
const ZVSliceGridEntry* sliceGridEntryAtPoint(const ZVSliceGrid& grid, platform::Point point)
{
    for (auto entry = grid.rbegin(); entry != grid.rend(); ++entry)
        if (platform::pointInRect(point, entry->rect))
            return &*entry;
    return nullptr;
}
