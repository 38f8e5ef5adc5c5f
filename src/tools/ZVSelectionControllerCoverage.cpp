// oneTBB first: Qt's emit macro clashes with its headers.
#include <tbb/parallel_for.h>

#include "tools/ZVSelectionControllerCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace selectioncoverage {
namespace {

// Rows painted by one task; each band of an antialiased fill has its own
// accumulation rows.
constexpr std::int64_t kBandRows = 32;

// A directed edge in mask coordinates, where row r spans y from r to r + 1. Its direction matters:
// going up counts positive in the winding and going down negative.
struct Segment {
    double x0, y0, x1, y1;
};

// Signed, so that differences with negative positions, such as a map lying partly left of the
// mask, do not wrap around.
std::int64_t maskWidth(const imagelib::BufferDescription& mask)
{
    return std::int64_t(mask.width);
}

std::int64_t maskHeight(const imagelib::BufferDescription& mask)
{
    return std::int64_t(mask.height);
}

std::uint8_t blended(std::uint8_t old, std::uint8_t value, float coverage)
{
    const float mixed = float(old) + (float(value) - float(old)) * coverage;
    return std::uint8_t(std::clamp(mixed + 0.5f, 0.0f, 255.0f));
}

template <class Body>
void forEachBand(std::int64_t height, Body&& body)
{
    // Rounds up, so the last band may be short: 70 rows make the bands 0-32, 32-64 and 64-70, and
    // no rows make no band. Bands share no row, so the tasks can write to the mask without locks.
    const std::int64_t bands = (height + kBandRows - 1) / kBandRows;
    tbb::parallel_for(std::int64_t(0), bands, [&](std::int64_t band) {
        const std::int64_t first = band * kBandRows;
        body(first, std::min(height, first + kBandRows));
    });
}

// The pixels of one row whose centres lie in [left, right).
void fillCentres(std::uint8_t* row, std::int64_t width, double left, double right, std::uint8_t value)
{
    // Pixel c has its centre at c + 0.5. For [1.5, 3.5) this gives first = 1 and end = 3, so
    // pixels 1 and 2 are filled and pixel 3, centred on the right edge, is not. Spans that meet at
    // an edge therefore never share a pixel. Limiting to the row while still in double keeps
    // far-off values out of the integer casts.
    const double first = std::max(0.0, std::ceil(left - 0.5));
    const double end = std::min(double(width), std::ceil(right - 0.5));
    if (end > first)
        std::memset(row + std::int64_t(first), value, std::size_t(end - first));
}

// Turns the points into directed edges and closes the outline itself, so callers need not repeat
// the first point. Leaving out horizontal edges also means later divisions by y1 - y0 start from a
// difference that is not zero.
std::vector<Segment> segmentsOfPolygon(std::span<const platform::Point> points)
{
    std::vector<Segment> segments;
    segments.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const platform::Point& a = points[i];
        const platform::Point& b = points[(i + 1) % points.size()];
        // Horizontal segments cross no row and cover nothing.
        if (a.y != b.y && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y))
            segments.push_back({a.x, a.y, b.x, b.y});
    }
    return segments;
}

// Both comparisons are strict: a segment that only touches the edge of the range has no height
// inside it.
bool overlapsRows(const Segment& segment, double bottom, double top)
{
    return std::max(segment.y0, segment.y1) > bottom && std::min(segment.y0, segment.y1) < top;
}

// Non-zero winding by pixel centres: each row is sampled at its middle.
void fillPolygonAliased(const imagelib::BufferDescription& mask, const std::vector<Segment>& segments,
                        std::uint8_t value)
{
    const std::int64_t width = maskWidth(mask);
    forEachBand(maskHeight(mask), [&](std::int64_t firstRow, std::int64_t endRow) {
        // The edges are narrowed to those reaching this band once, so its rows need not go through
        // the entire outline.
        std::vector<const Segment*> band;
        for (const Segment& segment : segments) {
            if (overlapsRows(segment, double(firstRow), double(endRow)))
                band.push_back(&segment);
        }
        std::vector<std::pair<double, int>> crossings;
        for (std::int64_t row = firstRow; row < endRow; ++row) {
            const double y = double(row) + 0.5;
            crossings.clear();
            for (const Segment* s : band) {
                // Each edge holds its lower end but not its upper one, so a corner lying exactly
                // on the sample line counts once. For edges from y 0 to 2.5 and 2.5 to 5, the
                // sample at 2.5 meets only the second. Counting both would upset the winding for
                // the rest of the row.
                const bool upward = s->y0 <= y && y < s->y1;
                const bool downward = s->y1 <= y && y < s->y0;
                if (upward || downward)
                    crossings.emplace_back(s->x0 + (y - s->y0) * (s->x1 - s->x0) / (s->y1 - s->y0), upward ? 1 : -1);
            }
            // The spans are read from left to right, so the crossings must be in order of x.
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            double spanStart = 0;
            for (const auto& [x, direction] : crossings) {
                // A span opens where the winding leaves zero and closes where it returns to zero.
                // Crossings in between, as with loops overlapping in the same direction, change
                // the count but do not split the span.
                const int before = winding;
                winding += direction;
                if (before == 0 && winding != 0)
                    spanStart = x;
                else if (before != 0 && winding == 0)
                    fillCentres(mask.row(std::size_t(row)), width, spanStart, x, value);
            }
        }
    });
}

// One band's accumulation rows and, per row, the cells written, so that
// only those are read and cleared again.
struct AccumulationBand {
    // Between uses every cell must be zero. New storage starts that way, and the fill clears the
    // cells it has written, which is why the rows can be laid out anew with another stride without
    // wiping them.
    std::vector<float> cells;
    std::vector<std::int64_t> firstCell;
    std::vector<std::int64_t> lastCell;
    std::int64_t stride = 0;

    void reset(std::int64_t rows, std::int64_t rowStride)
    {
        // Storage only grows. The ranges, however, are reset each time: a first cell at the
        // maximum and a last cell of -1 mark a row that no line has touched.
        stride = rowStride;
        if (cells.size() < std::size_t(rows * stride))
            cells.assign(std::size_t(rows * stride), 0.0f);
        firstCell.assign(std::size_t(rows), std::numeric_limits<std::int64_t>::max());
        lastCell.assign(std::size_t(rows), -1);
    }
    float* row(std::int64_t r) { return cells.data() + r * stride; }
    void add(std::int64_t r, std::int64_t cell, double value)
    {
        // Cells hold sums, so several lines can meet in one cell and those of opposite direction
        // cancel out.
        row(r)[cell] += float(value);
        firstCell[std::size_t(r)] = std::min(firstCell[std::size_t(r)], cell);
        lastCell[std::size_t(r)] = std::max(lastCell[std::size_t(r)], cell);
    }
};

// The signed area a line adds to each cell of one row, as differences from
// the cell to its left: summing a row from the left gives each pixel's
// winding coverage. The line lies within the row vertically (its height is
// `height`, signed by direction) and within [0, width] horizontally.
void accumulateInRow(AccumulationBand& band, std::int64_t row, double xBottom, double xTop, double height)
{
    const double low = std::min(xBottom, xTop);
    const double high = std::max(xBottom, xTop);
    const double run = high - low;
    const auto firstCell = std::int64_t(std::floor(low));
    // Also keeps the slope formula below from dividing by a run of almost zero.
    if (run < 1e-12) {
        // Vertical: the part of its cell right of the line, then full cells.
        const double right = double(firstCell + 1) - low;
        // A line at x = 2.25 with height 1 adds 0.75 to cell 2 and 0.25 to cell 3. Summed from the
        // left, pixel 2 is covered by 0.75 and everything after it by 1. A line at x = width
        // writes to cells width and width + 1, which is why rows are width + 2 cells long.
        band.add(row, firstCell, height * right);
        band.add(row, firstCell + 1, height * (1 - right));
        return;
    }
    // Area right of the line accumulated up to x, per unit of height.
    const auto areaLeftOf = [&](double x) {
        if (x <= low)
            return 0.0;
        if (x >= high)
            return run / 2 + (x - high);
        return (x - low) * (x - low) / (2 * run);
    };
    const auto endCell = std::int64_t(std::ceil(high));
    double previous = 0;
    for (std::int64_t cell = firstCell; cell < endCell; ++cell) {
        // The covered area of this one pixel. For the line from 0 to 2 with height 1 it is 0.25
        // and then 0.75, so the cells receive 0.25 and 0.5.
        const double covered = height * (areaLeftOf(double(cell + 1)) - areaLeftOf(double(cell)));
        band.add(row, cell, covered - previous);
        previous = covered;
    }
    // Lifts the running sum to the full height for all pixels further right. In the example this
    // is 1 - 0.75 = 0.25.
    band.add(row, endCell, height - previous);
}

// Splits one line into its pieces per row. The line is in band coordinates and already limited to
// the mask's columns, but may reach above or below the band.
void accumulateLine(AccumulationBand& band, std::int64_t rows, Segment s)
{
    double direction = 1;
    // The line is turned to run upwards so the row loop has one form, and direction keeps the sign
    // that the swap would lose.
    if (s.y0 > s.y1) {
        std::swap(s.x0, s.x1);
        std::swap(s.y0, s.y1);
        direction = -1;
    }
    const double dxdy = (s.x1 - s.x0) / (s.y1 - s.y0);
    // Only rows inside the band are visited. A line from y = -5 to 3.5 touches rows 0 to 3, and in
    // row 3 it has height 0.5.
    const auto firstRow = std::max<std::int64_t>(0, std::int64_t(std::floor(s.y0)));
    const auto endRow = std::min<std::int64_t>(rows, std::int64_t(std::ceil(s.y1)));
    for (std::int64_t row = firstRow; row < endRow; ++row) {
        const double bottom = std::max(double(row), s.y0);
        const double top = std::min(double(row + 1), s.y1);
        // Drops pieces that rounding has left without height.
        if (top <= bottom)
            continue;
        accumulateInRow(band, row, s.x0 + (bottom - s.y0) * dxdy, s.x0 + (top - s.y0) * dxdy,
                        (top - bottom) * direction);
    }
}

// Cuts the segment where it crosses x = 0 and x = width and moves the parts
// outside onto those lines: a part left of the mask covers its whole row,
// a part right of it nothing inside.
template <class Output>
void clipToColumns(const Segment& s, double width, Output&& output)
{
    // Positions along the segment from 0 to 1, with room for the start, two cuts and the end.
    double cuts[4] = {0, 1, 1, 1};
    int count = 1;
    for (const double edge : {0.0, width}) {
        // There is a cut only where the ends lie on different sides of the edge. With width 10, a
        // segment from x = -5 to 15 is cut at 0.25 and 0.75, giving one piece on x = 0, one from 0
        // to 10 and one on x = 10.
        if ((s.x0 < edge) != (s.x1 < edge) && s.x0 != s.x1)
            cuts[count++] = (edge - s.x0) / (s.x1 - s.x0);
    }
    // A segment running leftwards meets the right edge first, so its two cuts come out in the
    // wrong order: from 15 to -5 they are 0.75 and 0.25.
    if (count == 3 && cuts[2] < cuts[1])
        std::swap(cuts[1], cuts[2]);
    cuts[count] = 1;
    for (int i = 0; i < count; ++i) {
        const double t0 = cuts[i];
        const double t1 = cuts[i + 1];
        if (t1 <= t0)
            continue;
        // The clamp turns an outside piece into a vertical line on the border. Its height is kept,
        // so shapes that start left of the mask still carry the right winding into it.
        const auto at = [&](double t) { return std::clamp(s.x0 + (s.x1 - s.x0) * t, 0.0, width); };
        output(Segment{at(t0), s.y0 + (s.y1 - s.y0) * t0, at(t1), s.y0 + (s.y1 - s.y0) * t1});
    }
}

void fillPolygonAntialiased(const imagelib::BufferDescription& mask, const std::vector<Segment>& segments,
                            std::uint8_t value)
{
    const std::int64_t width = maskWidth(mask);
    forEachBand(maskHeight(mask), [&](std::int64_t firstRow, std::int64_t endRow) {
        const std::int64_t rows = endRow - firstRow;
        // Each thread keeps its rows, cleared after every use.
        thread_local AccumulationBand band;
        bool touched = false;
        for (const Segment& segment : segments) {
            if (!overlapsRows(segment, double(firstRow), double(endRow)))
                continue;
            // The rows are prepared only once a segment reaches this band, so bands the shape does
            // not touch cost no more than the search.
            if (!touched)
                band.reset(rows, width + 2);
            touched = true;
            // Rows are counted from the start of the band, since the accumulation rows hold just
            // this band.
            const Segment inBand{segment.x0, segment.y0 - double(firstRow), segment.x1, segment.y1 - double(firstRow)};
            clipToColumns(inBand, double(width), [&](const Segment& part) { accumulateLine(band, rows, part); });
        }
        if (!touched)
            return;
        for (std::int64_t r = 0; r < rows; ++r) {
            const std::int64_t first = band.firstCell[std::size_t(r)];
            const std::int64_t last = band.lastCell[std::size_t(r)];
            if (last < 0)
                continue;
            std::uint8_t* row = mask.row(std::size_t(firstRow + r));
            float* line = band.row(r);
            float winding = 0;
            std::int64_t x = first;
            for (; x <= last && x < width; ++x) {
                winding += line[x];
                // The sign depends on which way round the outline runs, so only the size counts:
                // -0.5 covers half. The limit keeps overlapping loops, with a winding of 2, at
                // full coverage.
                const float coverage = std::min(1.0f, std::fabs(winding));
                // Full coverage writes the value itself, without a blend. Sums below the small
                // threshold are rounding remains and leave the pixel alone.
                if (coverage >= 1.0f)
                    row[x] = value;
                else if (coverage > 1e-6f)
                    row[x] = blended(row[x], value, coverage);
            }
            // Past the last written cell the winding no longer changes.
            const float coverage = std::min(1.0f, std::fabs(winding));
            // Reached by shapes extending past the right edge, whose closing lines add nothing
            // inside the mask. The rest of the row then has one coverage and can be filled in one
            // go.
            if (x < width && coverage >= 1.0f)
                std::memset(row + x, value, std::size_t(width - x));
            else if (coverage > 1e-6f)
                for (; x < width; ++x)
                    row[x] = blended(row[x], value, coverage);
            // Clears through the last written cell, which can lie beyond the mask's width.
            // Anything left over would show up as coverage in the next fill done by this thread.
            std::fill(line + first, line + last + 1, 0.0f);
        }
    });
}

bool isPaintable(const imagelib::BufferDescription& mask)
{
    return imagelib::holdsPixels(mask, imagelib::PixelSize::planar8);
}

} // namespace

void fillRect(const imagelib::BufferDescription& mask, const platform::Rect& rect, std::uint8_t value)
{
    if (!isPaintable(mask) || platform::isEmptyRect(rect))
        return;
    // Rows follow the same centre rule as columns: y from 1.2 to 3.6 gives rows 1, 2 and 3, whose
    // centres are 1.5, 2.5 and 3.5.
    const double bottom = std::max(0.0, std::ceil(platform::minY(rect) - 0.5));
    const double top = std::min(double(mask.height), std::ceil(platform::maxY(rect) - 0.5));
    for (double row = bottom; row < top; ++row)
        fillCentres(mask.row(std::size_t(row)), maskWidth(mask), platform::minX(rect), platform::maxX(rect), value);
}

void fillOval(const imagelib::BufferDescription& mask, const platform::Rect& rect, std::uint8_t value,
              bool antialias)
{
    if (!isPaintable(mask) || platform::isEmptyRect(rect))
        return;
    const double a = rect.size.width / 2;
    const double b = rect.size.height / 2;
    const double cx = platform::midX(rect);
    const double cy = platform::midY(rect);
    if (!antialias) {
        // Exactly by the oval's equation, so centres on either side of the
        // outline fall as the shape says.
        const std::int64_t width = maskWidth(mask);
        forEachBand(maskHeight(mask), [&](std::int64_t firstRow, std::int64_t endRow) {
            for (std::int64_t row = firstRow; row < endRow; ++row) {
                // The row's centre as a part of the half height, -1 at the bottom of the oval and
                // 1 at the top. The negated test also skips the row when t is not a number.
                const double t = (double(row) + 0.5 - cy) / b;
                if (!(std::fabs(t) < 1))
                    continue;
                const double halfWidth = a * std::sqrt(1 - t * t);
                // A centre exactly on the outline is left out on both sides, which keeps the row
                // symmetric. With cx = 5 and halfWidth = 2.5, pixels 3 to 6 are filled, while 2
                // and 7, centred at 2.5 and 7.5, are not.
                const double first = std::max(0.0, std::floor(cx - halfWidth - 0.5) + 1);
                const double end = std::min(double(width), std::ceil(cx + halfWidth - 0.5));
                if (end > first)
                    std::memset(mask.row(std::size_t(row)) + std::int64_t(first), value, std::size_t(end - first));
            }
        });
        return;
    }
    // A polygon whose sides stray less than a five-hundredth of a pixel
    // from the outline, pushed out so that its area is the oval's: well
    // under one step of a byte of coverage anywhere.
    const double radius = std::max(a, b);
    const double tolerance = 0.002;
    // The angle per side at which the middle of a chord lies the tolerance away from a circle of
    // this radius. A radius of 100 gives a step of about 0.01265 and so 497 sides. Radii no larger
    // than the tolerance take a fixed step, as the argument of acos could otherwise fall below -1.
    const double step = radius > tolerance ? std::acos(1 - tolerance / radius) * 2 : std::numbers::pi / 8;
    const auto sides = std::max<std::size_t>(16, std::size_t(std::ceil(2 * std::numbers::pi / step)));
    const double turn = 2 * std::numbers::pi / double(sides);
    // A polygon with its corners on the oval has sin(turn) / turn of the oval's area. Scaling both
    // axes by the root of the inverse makes the areas equal.
    const double scale = std::sqrt(turn / std::sin(turn));
    std::vector<platform::Point> outline(sides);
    for (std::size_t i = 0; i < sides; ++i) {
        const double angle = turn * double(i);
        outline[i] = {cx + scale * a * std::cos(angle), cy + scale * b * std::sin(angle)};
    }
    fillPolygonAntialiased(mask, segmentsOfPolygon(outline), value);
}

// Fewer than three points enclose nothing and leave the mask unchanged. Either way of filling uses
// non-zero winding, so the direction of the outline does not matter.
void fillPath(const imagelib::BufferDescription& mask, std::span<const platform::Point> points, std::uint8_t value,
              bool antialias)
{
    if (!isPaintable(mask) || points.size() < 3)
        return;
    const std::vector<Segment> segments = segmentsOfPolygon(points);
    if (antialias)
        fillPolygonAntialiased(mask, segments, value);
    else
        fillPolygonAliased(mask, segments, value);
}

namespace {

// Calls row(coverage, bytes, first, end) for each map row that lands on the
// mask, with its columns clipped to the mask.
template <class Row>
void forEachMapRowReversed(const imagelib::BufferDescription& mask, const std::uint8_t* map, std::int64_t width,
                           std::int64_t height, std::int64_t x, std::int64_t y, Row row)
{
    if (!isPaintable(mask) || map == nullptr || width <= 0 || height <= 0)
        return;
    // Columns are those of the map. With x = -3, a map 10 wide and a mask 5 wide, columns 3 to 7
    // are used and land on mask columns 0 to 4.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -x);
    const std::int64_t endColumn = std::min<std::int64_t>(width, maskWidth(mask) - x);
    if (endColumn <= firstColumn)
        return;
    tbb::parallel_for(std::int64_t(0), height, [&](std::int64_t mapRow) {
        // The map's first row lands highest: with height 3 and y = 10, map rows 0, 1 and 2 go to
        // mask rows 12, 11 and 10. Each map row has its own mask row, so they can run in parallel.
        const std::int64_t maskRow = y + height - 1 - mapRow;
        if (maskRow < 0 || maskRow >= maskHeight(mask))
            return;
        // The mask pointer is shifted by x, so one column index serves both map and mask.
        row(map + mapRow * width, mask.row(std::size_t(maskRow)) + x, firstColumn, endColumn);
    });
}

} // namespace

// Treats the map as coverage and moves each mask byte towards value by that much. Earlier contents
// show through where the map is partial.
void paintMapReversingRows(const imagelib::BufferDescription& mask, const std::uint8_t* map, std::int64_t width,
                           std::int64_t height, std::int64_t x, std::int64_t y, std::uint8_t value)
{
    forEachMapRowReversed(mask, map, width, height, x, y,
                          [value](const std::uint8_t* coverage, std::uint8_t* bytes, std::int64_t first, std::int64_t end) {
                              for (std::int64_t c = first; c < end; ++c) {
                                  const unsigned m = coverage[c];
                                  // Zero coverage keeps the byte as it is. Otherwise the integer
                                  // mix rounds to the nearest: byte 100, value 200 and coverage
                                  // 128 give (12700 + 25600 + 127) / 255 = 150, and coverage 255
                                  // gives exactly value.
                                  if (m != 0)
                                      bytes[c] = std::uint8_t((unsigned(bytes[c]) * (255 - m) + unsigned(value) * m + 127) / 255);
                              }
                          });
}

// Replaces the mask bytes instead of blending, so zeros in the map erase what was there. The map
// must not overlap the mask's memory, as memcpy requires.
void copyMapReversingRows(const imagelib::BufferDescription& mask, const std::uint8_t* map, std::int64_t width,
                          std::int64_t height, std::int64_t x, std::int64_t y)
{
    forEachMapRowReversed(mask, map, width, height, x, y,
                          [](const std::uint8_t* coverage, std::uint8_t* bytes, std::int64_t first, std::int64_t end) {
                              std::memcpy(bytes + first, coverage + first, std::size_t(end - first));
                          });
}

} // namespace selectioncoverage
