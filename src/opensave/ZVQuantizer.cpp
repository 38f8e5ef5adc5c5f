/*
 * Reduces a 32-bit picture to a palette of at most 256 colours plus one index byte per pixel. Both
 * public entry points wrap their pixel layout in a small row adapter and hand it to one shared
 * template, which scans the rows several times. Early scans find the transparent colour and count
 * distinct colours; if these fit the room left beside the transparent and locked entries, they
 * become the palette unchanged. Otherwise a histogram is split into boxes whose mean colours fill
 * that room. A last scan maps the pixels to their nearest entries, so the palette must be final
 * before it starts.
 */
#include "opensave/ZVQuantizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace opensave {

namespace {

// Gives 0xRRGGBB, so bytes 12 34 56 (hex) become 0x123456. The top byte stays zero, which lets
// 0xffffffff serve elsewhere as a "no colour" marker that no pixel can equal.
quint32 packed(const std::uint8_t* pixel) { return quint32(pixel[0]) << 16 | quint32(pixel[1]) << 8 | pixel[2]; }

// The channels come back as signed int so that callers can subtract them and square the difference
// without unsigned wrap-around.
int red(quint32 color) { return int(color >> 16 & 0xff); }
int green(quint32 color) { return int(color >> 8 & 0xff); }
int blue(quint32 color) { return int(color & 0xff); }

// Colours already seen, up to a limit; past it the picture has more
// distinct colours than the palette has room for.
class DistinctColors {
public:
    explicit DistinctColors(std::size_t limit) : m_limit(limit) { m_slots.fill(kEmpty); }

    // False once more than the limit were seen.
    bool add(quint32 color)
    {
        if (m_overflowed)
            return false;
        // Multiplicative hash: the product wraps at 32 bits and the shift by 22 keeps the top 10,
        // giving a slot from 0 to 1023. The shift and the size of m_slots must change together.
        std::size_t slot = (color * 2654435761u) >> 22;
        // Linear probing ends because free slots remain: quantizeRows passes a limit of at most
        // 256 for 1024 slots. The mask wraps slot 1023 to 0 and needs a power-of-two size.
        while (m_slots[slot] != kEmpty) {
            if (m_slots[slot] == color)
                return true;
            slot = (slot + 1) & (m_slots.size() - 1);
        }
        if (m_colors.size() == m_limit) {
            m_overflowed = true;
            return false;
        }
        m_slots[slot] = color;
        m_colors.push_back(color);
        return true;
    }
    bool overflowed() const { return m_overflowed; }
    const std::vector<quint32>& colors() const { return m_colors; }

private:
    static constexpr quint32 kEmpty = 0xffffffffu;
    std::array<quint32, 1024> m_slots; // four times the largest limit, 257
    // Kept in order of first appearance, which becomes the palette order when the colours fit.
    std::vector<quint32> m_colors;
    std::size_t m_limit;
    bool m_overflowed = false;
};

// Wu's colour quantiser over a histogram of 6 bits a channel.
class WuBoxes {
public:
    static constexpr int kBits = 6;
    static constexpr int kCells = 1 << kBits;
    // One more than the cells per channel: index 0 is a border of zeros on each axis, so a box
    // that starts at the first cell can still subtract its lower bound without a special case.
    static constexpr int kSide = kCells + 1;

    // The other tables take their size from m_weight, so it must stay declared ahead of them. With
    // 65 entries a side there are 274,625 cells, about 11 MB over the five tables.
    WuBoxes()
        : m_weight(kSide * kSide * kSide), m_red(m_weight.size()), m_green(m_weight.size()),
          m_blue(m_weight.size()), m_squares(m_weight.size())
    {
    }

    void add(quint32 color, std::int64_t count)
    {
        const int r = red(color), g = green(color), b = blue(color);
        // The top 6 bits select the cell and the +1 skips the zero border: 0 to 3 go to cell 1,
        // 255 goes to 63 + 1 = 64.
        const std::size_t cell = at((r >> (8 - kBits)) + 1, (g >> (8 - kBits)) + 1, (b >> (8 - kBits)) + 1);
        m_weight[cell] += count;
        // The sums use the full 8-bit values, not the cell's position, so a box mean keeps more
        // precision than the 6-bit grid.
        m_red[cell] += r * count;
        m_green[cell] += g * count;
        m_blue[cell] += b * count;
        m_squares[cell] += double(r * r + g * g + b * b) * double(count);
    }

    // At most `count` colours, each the mean of a box.
    std::vector<quint32> palette(int count)
    {
        // Turns the histogram into running totals in place, so all add() calls must come before
        // palette(), and palette() can run only once per object.
        accumulate();
        std::vector<Box> boxes(std::size_t(std::max(count, 1)));
        std::vector<double> variance(boxes.size(), 0.0);
        boxes[0] = {0, kCells, 0, kCells, 0, kCells};
        int made = 1;
        int next = 0;
        // Repeatedly cuts the box with the largest squared error. The first round takes the whole
        // cube without looking at its error, which is still 0 in the table.
        while (made < count) {
            if (cut(boxes[std::size_t(next)], boxes[std::size_t(made)])) {
                // A single cell can't be divided, even when it holds several different colours, so
                // its error is set to 0 to keep it from being chosen.
                variance[std::size_t(next)] = volumeOf(boxes[std::size_t(next)]) > 1 ? varianceOf(boxes[std::size_t(next)]) : 0;
                variance[std::size_t(made)] = volumeOf(boxes[std::size_t(made)]) > 1 ? varianceOf(boxes[std::size_t(made)]) : 0;
                ++made;
            } else {
                // The box has error but no usable cut, for instance when its pixels all lie in one
                // cell. Zeroing the error stops the loop from picking it for ever.
                variance[std::size_t(next)] = 0;
            }
            next = int(std::max_element(variance.begin(), variance.begin() + made) - variance.begin());
            // No box worth cutting is left, so fewer boxes than requested may result.
            if (variance[std::size_t(next)] <= 0)
                break;
        }
        std::vector<quint32> colors;
        for (int index = 0; index < made; ++index) {
            const Box& box = boxes[std::size_t(index)];
            const std::int64_t weight = sum(box, m_weight);
            // Guards the division below; a histogram without any pixels yields no colours.
            if (weight <= 0)
                continue;
            const auto mean = [&](const std::vector<std::int64_t>& moment) {
                // Adding half the weight rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1)
                // / 2 = 3, where plain division would give 2.
                return quint32((sum(box, moment) + weight / 2) / weight);
            };
            colors.push_back(mean(m_red) << 16 | mean(m_green) << 8 | mean(m_blue));
        }
        return colors;
    }

private:
    // Cells r0 < r ≤ r1 and the same for green and blue.
    struct Box {
        int r0, r1, g0, g1, b0, b1;
    };
    enum Axis { Red, Green, Blue };

    // Blue varies fastest, so accumulate()'s inner loop walks neighbouring elements. One step in
    // green is 65 elements, one in red 4225.
    static std::size_t at(int r, int g, int b) { return (std::size_t(r) * kSide + std::size_t(g)) * kSide + std::size_t(b); }
    static int volumeOf(const Box& box) { return (box.r1 - box.r0) * (box.g1 - box.g0) * (box.b1 - box.b0); }

    // Every moment becomes the sum over the box from the origin to its cell.
    void accumulate()
    {
        std::vector<std::int64_t> areaWeight(kSide), areaRed(kSide), areaGreen(kSide), areaBlue(kSide);
        std::vector<double> areaSquares(kSide);
        for (int r = 1; r < kSide; ++r) {
            std::fill(areaWeight.begin(), areaWeight.end(), 0);
            std::fill(areaRed.begin(), areaRed.end(), 0);
            std::fill(areaGreen.begin(), areaGreen.end(), 0);
            std::fill(areaBlue.begin(), areaBlue.end(), 0);
            std::fill(areaSquares.begin(), areaSquares.end(), 0.0);
            for (int g = 1; g < kSide; ++g) {
                std::int64_t lineWeight = 0, lineRed = 0, lineGreen = 0, lineBlue = 0;
                double lineSquares = 0;
                for (int b = 1; b < kSide; ++b) {
                    const std::size_t cell = at(r, g, b);
                    const std::size_t below = at(r - 1, g, b);
                    // The raw cell must be read before it is overwritten with its running total
                    // further down, while the cell below must already hold its total. This fixes
                    // red as the ascending outer loop.
                    lineWeight += m_weight[cell];
                    lineRed += m_red[cell];
                    lineGreen += m_green[cell];
                    lineBlue += m_blue[cell];
                    lineSquares += m_squares[cell];
                    areaWeight[std::size_t(b)] += lineWeight;
                    areaRed[std::size_t(b)] += lineRed;
                    areaGreen[std::size_t(b)] += lineGreen;
                    areaBlue[std::size_t(b)] += lineBlue;
                    areaSquares[std::size_t(b)] += lineSquares;
                    m_weight[cell] = m_weight[below] + areaWeight[std::size_t(b)];
                    m_red[cell] = m_red[below] + areaRed[std::size_t(b)];
                    m_green[cell] = m_green[below] + areaGreen[std::size_t(b)];
                    m_blue[cell] = m_blue[below] + areaBlue[std::size_t(b)];
                    m_squares[cell] = m_squares[below] + areaSquares[std::size_t(b)];
                }
            }
        }
    }

    template <class T>
    static T sum(const Box& c, const std::vector<T>& m)
    {
        return m[at(c.r1, c.g1, c.b1)] - m[at(c.r1, c.g1, c.b0)] - m[at(c.r1, c.g0, c.b1)] + m[at(c.r1, c.g0, c.b0)]
            - m[at(c.r0, c.g1, c.b1)] + m[at(c.r0, c.g1, c.b0)] + m[at(c.r0, c.g0, c.b1)] - m[at(c.r0, c.g0, c.b0)];
    }

    // The part of the sum that does not move with the box's upper bound on the axis.
    static std::int64_t bottom(const Box& c, Axis axis, const std::vector<std::int64_t>& m)
    {
        switch (axis) {
        case Red:
            return -m[at(c.r0, c.g1, c.b1)] + m[at(c.r0, c.g1, c.b0)] + m[at(c.r0, c.g0, c.b1)] - m[at(c.r0, c.g0, c.b0)];
        case Green:
            return -m[at(c.r1, c.g0, c.b1)] + m[at(c.r1, c.g0, c.b0)] + m[at(c.r0, c.g0, c.b1)] - m[at(c.r0, c.g0, c.b0)];
        case Blue:
            return -m[at(c.r1, c.g1, c.b0)] + m[at(c.r1, c.g0, c.b0)] + m[at(c.r0, c.g1, c.b0)] - m[at(c.r0, c.g0, c.b0)];
        }
        return 0;
    }

    // The rest of the sum with the upper bound on the axis at `position`.
    static std::int64_t top(const Box& c, Axis axis, int position, const std::vector<std::int64_t>& m)
    {
        switch (axis) {
        case Red:
            return m[at(position, c.g1, c.b1)] - m[at(position, c.g1, c.b0)] - m[at(position, c.g0, c.b1)]
                + m[at(position, c.g0, c.b0)];
        case Green:
            return m[at(c.r1, position, c.b1)] - m[at(c.r1, position, c.b0)] - m[at(c.r0, position, c.b1)]
                + m[at(c.r0, position, c.b0)];
        case Blue:
            return m[at(c.r1, c.g1, position)] - m[at(c.r1, c.g0, position)] - m[at(c.r0, c.g1, position)]
                + m[at(c.r0, c.g0, position)];
        }
        return 0;
    }

    // Total squared error around the mean, not divided by the weight, so large populations count
    // for more. Two pixels with red 10 and 20 and no other channel give 500 − 30² / 2 = 50, which
    // is 25 + 25.
    double varianceOf(const Box& box) const
    {
        const double r = double(sum(box, m_red)), g = double(sum(box, m_green)), b = double(sum(box, m_blue));
        const double weight = double(sum(box, m_weight));
        return weight > 0 ? sum(box, m_squares) - (r * r + g * g + b * b) / weight : 0;
    }

    // The best cut along the axis, as the gain of the two halves' squared
    // means; `position` −1 when no cut leaves both halves filled.
    double maximize(const Box& box, Axis axis, int first, int last, int* position, std::int64_t wholeRed,
                    std::int64_t wholeGreen, std::int64_t wholeBlue, std::int64_t wholeWeight) const
    {
        // These parts are the same for all cuts on this axis, so they are computed once and the
        // loop looks up only the moving corners.
        const std::int64_t baseRed = bottom(box, axis, m_red), baseGreen = bottom(box, axis, m_green);
        const std::int64_t baseBlue = bottom(box, axis, m_blue), baseWeight = bottom(box, axis, m_weight);
        double best = 0;
        *position = -1;
        for (int i = first; i < last; ++i) {
            const std::int64_t halfWeight = baseWeight + top(box, axis, i, m_weight);
            // Skips cuts that would put all pixels on one side; they would divide by zero here or
            // at the other half's weight.
            if (halfWeight == 0 || halfWeight == wholeWeight)
                continue;
            const double halfRed = double(baseRed + top(box, axis, i, m_red));
            const double halfGreen = double(baseGreen + top(box, axis, i, m_green));
            const double halfBlue = double(baseBlue + top(box, axis, i, m_blue));
            // The box's sum of squares is fixed, so the largest gain means the smallest remaining
            // error. For single pixels with red 10 and 20, cutting between them gives 100 + 400 =
            // 500, against 30² / 2 = 450 uncut.
            double gain = (halfRed * halfRed + halfGreen * halfGreen + halfBlue * halfBlue) / double(halfWeight);
            const double otherRed = double(wholeRed) - halfRed, otherGreen = double(wholeGreen) - halfGreen;
            const double otherBlue = double(wholeBlue) - halfBlue;
            gain += (otherRed * otherRed + otherGreen * otherGreen + otherBlue * otherBlue)
                / double(wholeWeight - halfWeight);
            // The strict comparison keeps the lowest position among equal gains.
            if (gain > best) {
                best = gain;
                *position = i;
            }
        }
        return best;
    }

    // On success `first` shrinks to the lower half and `second` receives the upper one. On failure
    // `first` is unchanged and `second` is merely a copy, in a slot that palette() has not counted
    // yet.
    bool cut(Box& first, Box& second) const
    {
        const std::int64_t r = sum(first, m_red), g = sum(first, m_green), b = sum(first, m_blue);
        const std::int64_t w = sum(first, m_weight);
        int cutRed, cutGreen, cutBlue;
        // Candidate positions run from the lower bound + 1 to the upper bound − 1, so both halves
        // keep at least one layer of cells. An axis one cell thick has no candidates and reports
        // −1.
        const double bestRed = maximize(first, Red, first.r0 + 1, first.r1, &cutRed, r, g, b, w);
        const double bestGreen = maximize(first, Green, first.g0 + 1, first.g1, &cutGreen, r, g, b, w);
        const double bestBlue = maximize(first, Blue, first.b0 + 1, first.b1, &cutBlue, r, g, b, w);
        second = first;
        // Ties go to red, then green. If no axis can be cut, all three gains are 0 and control
        // arrives here, where the −1 check reports the failure.
        if (bestRed >= bestGreen && bestRed >= bestBlue) {
            if (cutRed < 0)
                return false;
            // Lower bounds are exclusive and upper ones inclusive, so sharing the value puts cell
            // cutRed in `first` only, with no gap or overlap.
            second.r0 = first.r1 = cutRed;
        } else if (bestGreen >= bestBlue) {
            if (cutGreen < 0)
                return false;
            second.g0 = first.g1 = cutGreen;
        } else {
            if (cutBlue < 0)
                return false;
            second.b0 = first.b1 = cutBlue;
        }
        return true;
    }

    std::vector<std::int64_t> m_weight, m_red, m_green, m_blue;
    std::vector<double> m_squares;
};

// The nearest entry of a palette by squared distance, entries searched
// outward from the query's green; recent answers are remembered.
class NearestEntry {
public:
    NearestEntry(const std::vector<quint32>& palette, int firstIndex) : m_firstIndex(firstIndex)
    {
        m_entries.reserve(palette.size());
        for (std::size_t index = 0; index < palette.size(); ++index)
            m_entries.push_back({green(palette[index]), red(palette[index]), blue(palette[index]), int(index)});
        // Sorting by green allows the search to stop early. It loses the palette order, which is
        // why the entries carry their original index.
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.g < b.g; });
        m_cache.assign(std::size_t(1) << kCacheBits, {kEmpty, 0});
    }

    std::uint8_t operator()(quint32 color)
    {
        // Direct-mapped cache: the top 16 bits of the hash pick one of 65,536 slots. Colliding
        // colours replace each other, which costs a new search but can't give a wrong answer, as
        // the full colour is compared.
        Cached& cached = m_cache[(color * 2654435761u) >> (32 - kCacheBits)];
        if (cached.color != color)
            cached = {color, std::uint8_t(m_firstIndex + search(red(color), green(color), blue(color)))};
        return cached.index;
    }

private:
    static constexpr int kCacheBits = 16;
    static constexpr quint32 kEmpty = 0xffffffffu;
    struct Entry {
        int g, r, b, index;
    };
    struct Cached {
        quint32 color;
        std::uint8_t index;
    };

    int search(int r, int g, int b) const
    {
        const auto start = std::lower_bound(m_entries.begin(), m_entries.end(), g,
                                            [](const Entry& entry, int value) { return entry.g < value; });
        // Above any real distance, whose maximum is 3 × 255² = 195,075, so the first entry
        // considered wins.
        int best = 1 << 30;
        int bestIndex = 0;
        const auto consider = [&](const Entry& entry) {
            const int dr = entry.r - r, dg = entry.g - g, db = entry.b - b;
            const int distance = dr * dr + dg * dg + db * db;
            // Equal distances go to the lowest palette index. The result thus doesn't depend on
            // the visiting order or on how the sort arranged equal greens.
            if (distance < best || (distance == best && entry.index < bestIndex)) {
                best = distance;
                bestIndex = entry.index;
            }
        };
        // The green difference alone is a lower bound on the distance. With a best of 25, an entry
        // 6 away in green costs at least 36 and so do those beyond it. Equality must continue,
        // since a tie may have a lower index.
        for (auto up = start; up != m_entries.end() && (up->g - g) * (up->g - g) <= best; ++up)
            consider(*up);
        for (auto down = start; down != m_entries.begin();) {
            --down;
            if ((g - down->g) * (g - down->g) > best)
                break;
            consider(*down);
        }
        return bestIndex;
    }

    std::vector<Entry> m_entries;
    std::vector<Cached> m_cache;
    int m_firstIndex;
};

std::vector<quint32> sortedUnique(const QList<quint32>& colors)
{
    std::vector<quint32> sorted;
    // Drops the top byte, so that list entries carrying alpha bits there still match the 24-bit
    // pixel colours.
    for (quint32 color : colors)
        sorted.push_back(color & 0xffffff);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

// Expects the ordering that sortedUnique() produces; an unsorted list would give wrong answers.
bool contains(const std::vector<quint32>& sorted, quint32 color)
{
    return !sorted.empty() && std::binary_search(sorted.begin(), sorted.end(), color);
}

// Every pass reads the rows top first, each once, and a row before asking
// for the next.
template <class Rows>
bool quantizeRows(const Rows& rows, int desiredColors, std::uint8_t* output, std::uint8_t* outputMap,
                  int* returnedColors, bool supportAlpha, int* transparentIndex, const QList<quint32>& lockedColors,
                  const QList<quint32>& ignoredColors)
{
    *transparentIndex = -1;
    *returnedColors = 0;
    // Cleared before the early return, so an empty picture leaves a zeroed table, and unused
    // entries are zero too. The caller's buffer must hold kColorTableBytes.
    std::memset(outputMap, 0, ZVQuantizer::kColorTableBytes);
    if (rows.width == 0 || rows.height == 0)
        return false;
    // The upper bound keeps indexes within a byte. The lower one leaves at least one entry for
    // opaque colours beside a transparent one.
    desiredColors = std::clamp(desiredColors, 2, 256);
    const std::vector<quint32> ignored = sortedUnique(ignoredColors);
    // In the order given; a colour both locked and ignored stays locked.
    std::vector<quint32> locked;
    // Repeats are dropped because each would use up a palette entry.
    for (quint32 color : lockedColors)
        if (std::find(locked.begin(), locked.end(), color & 0xffffff) == locked.end())
            locked.push_back(color & 0xffffff);
    // Built before the list is trimmed below. It may keep colours that get trimmed, but in that
    // case room is 0 and no own colours are looked for.
    const std::vector<quint32> lockedSorted = sortedUnique(QList<quint32>(locked.begin(), locked.end()));

    // The transparent entry, when due, and what is left for the picture's own colours.
    bool hasTransparent = false;
    quint32 transparentColor = 0;
    // Only alpha 0 counts as transparent; partly transparent pixels are handled as opaque ones.
    // The first such pixel from the top supplies the colour stored in the table.
    if (supportAlpha)
        for (std::size_t y = 0; y < rows.height && !hasTransparent; ++y) {
            const std::uint8_t* pixel = rows.row(y);
            for (std::size_t x = 0; x < rows.width; ++x, pixel += 4)
                if (Rows::alphaOf(pixel) == 0) {
                    hasTransparent = true;
                    transparentColor = Rows::colorOf(pixel);
                    break;
                }
        }
    // With 256 desired, a transparent pixel and 5 locked colours, 250 entries remain for the
    // picture. With 16 desired and 20 locked, the first 15 locked ones stay and room is 0.
    const int roomForLocked = desiredColors - (hasTransparent ? 1 : 0);
    if (int(locked.size()) > roomForLocked)
        locked.resize(std::size_t(roomForLocked));
    const int room = roomForLocked - int(locked.size());

    const auto isTransparentPixel = [&](const std::uint8_t* pixel) { return supportAlpha && Rows::alphaOf(pixel) == 0; };
    DistinctColors distinct{std::size_t(room)};
    bool hasOpaque = false;
    {
        quint32 previous = 0xffffffffu;
        for (std::size_t y = 0; y < rows.height; ++y) {
            const std::uint8_t* pixel = rows.row(y);
            for (std::size_t x = 0; x < rows.width; ++x, pixel += 4) {
                if (isTransparentPixel(pixel))
                    continue;
                hasOpaque = true;
                const quint32 color = Rows::colorOf(pixel);
                // Neighbouring pixels often repeat, and this skips the lookups for them.
                if (color == previous)
                    continue;
                previous = color;
                if (!contains(ignored, color) && !contains(lockedSorted, color) && !distinct.add(color))
                    break;
            }
            // The inner break leaves only the row; this one ends the scan, since one colour too
            // many already decides the method.
            if (distinct.overflowed())
                break;
        }
    }

    std::vector<quint32> ownColors;
    if (room > 0 && !distinct.overflowed()) {
        // The colours fit, so these pixels later find an exact match.
        ownColors = distinct.colors();
    } else if (room > 0) {
        // Created only when needed because of its large tables.
        WuBoxes boxes;
        quint32 previous = 0xffffffffu;
        std::int64_t run = 0;
        for (std::size_t y = 0; y < rows.height; ++y) {
            const std::uint8_t* pixel = rows.row(y);
            for (std::size_t x = 0; x < rows.width; ++x, pixel += 4) {
                if (isTransparentPixel(pixel))
                    continue;
                const quint32 color = Rows::colorOf(pixel);
                if (color == previous) {
                    ++run;
                    continue;
                }
                // Counts are added one run at a time, when the colour changes, so the histogram is
                // touched once per run instead of once per pixel.
                if (run > 0)
                    boxes.add(previous, run);
                previous = color;
                run = contains(ignored, color) || contains(lockedSorted, color) ? 0 : 1;
                // Without this reset, a second pixel of an excluded colour would match `previous`,
                // raise the run to 1 and enter the histogram after all.
                if (run == 0)
                    previous = 0xffffffffu;
            }
        }
        // The last run has no following colour change to flush it.
        if (run > 0)
            boxes.add(previous, run);
        ownColors = boxes.palette(room);
    }

    // Locked colours first, then the picture's, none twice and none ignored.
    std::vector<quint32> palette = locked;
    // Needed for the box means as well: a mean can land on an ignored or locked colour that was
    // itself kept out of the histogram.
    for (quint32 color : ownColors)
        if (!contains(ignored, color) && std::find(palette.begin(), palette.end(), color) == palette.end())
            palette.push_back(color);
    if (palette.empty() && hasOpaque) {
        // Every opaque colour is ignored: the first grey that is not stands in.
        for (quint32 level = 0; level < 256; ++level) {
            const quint32 grey = level * 0x010101u;
            if (!contains(ignored, grey)) {
                palette.push_back(grey);
                break;
            }
        }
    }

    // Index 0 is reserved for transparency when present, which moves the other entries up by one.
    const int first = hasTransparent ? 1 : 0;
    std::uint8_t* table = outputMap;
    if (hasTransparent) {
        table[0] = std::uint8_t(red(transparentColor));
        table[1] = std::uint8_t(green(transparentColor));
        table[2] = std::uint8_t(blue(transparentColor));
        *transparentIndex = 0;
    }
    for (std::size_t index = 0; index < palette.size(); ++index) {
        std::uint8_t* entry = table + 3 * (std::size_t(first) + index);
        entry[0] = std::uint8_t(red(palette[index]));
        entry[1] = std::uint8_t(green(palette[index]));
        entry[2] = std::uint8_t(blue(palette[index]));
    }
    *returnedColors = first + int(palette.size());

    // The transparent entry is not given to the search, so an opaque pixel of the same colour
    // resolves to an entry from 1 up.
    NearestEntry nearest(palette, first);
    std::uint8_t* out = output;
    for (std::size_t y = 0; y < rows.height; ++y) {
        const std::uint8_t* pixel = rows.row(y);
        // Indexes are written without row padding, so output needs width × height bytes. The empty
        // check also keeps the search from running without entries.
        for (std::size_t x = 0; x < rows.width; ++x, pixel += 4)
            *out++ = isTransparentPixel(pixel) || palette.empty() ? 0 : nearest(Rows::colorOf(pixel));
    }
    return true;
}

} // namespace

bool ZVQuantizer::quantizeRGBBuffer(const imagelib::BufferDescription& rgba, int desiredColors, std::uint8_t* output,
                                    std::uint8_t* outputMap, int* returnedColors, bool supportAlpha,
                                    int* transparentIndex, const QList<quint32>& lockedColors,
                                    const QList<quint32>& ignoredColors)
{
    // The names used here are what quantizeRows expects of its Rows type. Bytes are in R, G, B, A
    // order, with alpha at offset 3. It holds a reference, so it must not outlive the call.
    struct Rows {
        const imagelib::BufferDescription& buffer;
        std::size_t width, height;
        const std::uint8_t* row(std::size_t y) const { return buffer.row(y); }
        static quint32 colorOf(const std::uint8_t* pixel) { return packed(pixel); }
        static std::uint8_t alphaOf(const std::uint8_t* pixel) { return pixel[3]; }
    };
    return quantizeRows(Rows{rgba, rgba.width, rgba.height}, desiredColors, output, outputMap, returnedColors,
                        supportAlpha, transparentIndex, lockedColors, ignoredColors);
}

bool ZVQuantizer::quantizeARGBRows(std::size_t width, std::size_t height, const RowSource& rowAt, int desiredColors,
                                   std::uint8_t* output, std::uint8_t* outputMap, int* returnedColors,
                                   bool supportAlpha, int* transparentIndex, const QList<quint32>& lockedColors,
                                   const QList<quint32>& ignoredColors)
{
    // Alpha comes first here, so the colour starts at offset 1. rowAt is asked for the same rows
    // again on later passes and must return the same pixels; a pass may also stop before the last
    // row.
    struct Rows {
        const RowSource& rowAt;
        std::size_t width, height;
        const std::uint8_t* row(std::size_t y) const { return rowAt(y); }
        static quint32 colorOf(const std::uint8_t* pixel) { return packed(pixel + 1); }
        static std::uint8_t alphaOf(const std::uint8_t* pixel) { return pixel[0]; }
    };
    return quantizeRows(Rows{rowAt, width, height}, desiredColors, output, outputMap, returnedColors, supportAlpha,
                        transparentIndex, lockedColors, ignoredColors);
}

} // namespace opensave
