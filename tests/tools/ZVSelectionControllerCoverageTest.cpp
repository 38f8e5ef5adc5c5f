// Painting shapes into a mask: antialiased coverage against a supersampled
// reference, shapes reaching past the mask's sides, and the edge list of a
// large mask against a plain scan.

#include "SelectionTestSupport.h"

#include "tools/ZVSelectionControllerCoverage.h"

#include <random>

namespace ZVSelectionControllerCoverageTest {

using platform::Point;

namespace {

// Non-zero winding of the closed polygon around a point.
int windingAround(const std::vector<Point>& polygon, Point p)
{
    int winding = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point a = polygon[i];
        // The last point joins back to the first, so callers list each corner once and do not
        // repeat the start.
        const Point b = polygon[(i + 1) % polygon.size()];
        // Positive when p lies to the left of the direction a to b. For a = (0, 0), b = (0, 1) and
        // p = (-1, 0.5) it is 1, so an upward edge to the right of the point adds one turn.
        const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        // The lower end of an edge belongs to it and the upper end does not. A corner shared by
        // two rising edges therefore counts once, and horizontal edges never count.
        if (a.y <= p.y && p.y < b.y && side > 0)
            ++winding;
        else if (b.y <= p.y && p.y < a.y && side < 0)
            --winding;
    }
    return winding;
}

// Each pixel's covered fraction from 64 × 64 sample points, as a byte.
std::vector<double> supersampled(const std::vector<Point>& polygon, int width, int height)
{
    constexpr int samples = 64;
    std::vector<double> bytes(std::size_t(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int inside = 0;
            // Samples sit in the middle of their cells, the first at 1/128 of a pixel, so none
            // falls on a pixel's border.
            for (int j = 0; j < samples; ++j)
                for (int i = 0; i < samples; ++i)
                    inside += windingAround(polygon, {x + (i + 0.5) / samples, y + (j + 0.5) / samples}) != 0;
            // A pixel with 2048 of its 4096 samples inside gives 127.5. The value stays a double,
            // so rounding is left to the code under test.
            bytes[std::size_t(y * width + x)] = 255.0 * inside / (samples * samples);
        }
    }
    return bytes;
}

std::vector<std::uint8_t> painted(const std::vector<Point>& polygon, int width, int height, bool antialias)
{
    // Starting from zeros and painting 255 makes each resulting byte the coverage itself, with no
    // old value blended in.
    std::vector<std::uint8_t> bytes(std::size_t(width * height), 0);
    // The description takes the height before the width, then the bytes per row; rows are packed,
    // so that is the width again.
    selectioncoverage::fillPath({bytes.data(), std::size_t(height), std::size_t(width), std::size_t(width)}, polygon,
                                255, antialias);
    return bytes;
}

} // namespace

TEST(ZVSelectionControllerCoverage, AntialiasedPathsCoverTheFractionOfEachPixel)
{
    struct Case {
        const char* name;
        std::vector<Point> polygon;
    };
    // The bow tie's left half winds +1 and its right half -1. Both must be filled, which a fill
    // that looked only for positive winding would miss.
    const Case cases[] = {
        {"a slanted quadrilateral", {{1.3, 0.2}, {9.7, 2.9}, {7.1, 7.6}, {0.4, 5.5}}},
        {"a triangle cut by both sides", {{-4, 0.5}, {14, 3.25}, {-2, 7.5}}},
        {"a bow tie wound both ways", {{0.5, 0.5}, {9.5, 7.5}, {9.5, 0.5}, {0.5, 7.5}}},
        {"a sliver thinner than a pixel", {{0.2, 3.1}, {9.8, 3.3}, {9.8, 3.6}, {0.2, 3.4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = painted(c.polygon, 10, 8, true);
        const std::vector<double> expected = supersampled(c.polygon, 10, 8);
        // Six steps of 255 are about 2.4 percent of a pixel, which leaves room for the error of
        // both the sampling and the painter.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            EXPECT_NEAR(bytes[i], expected[i], 6.0) << "pixel " << i % 10 << ", " << i / 10;
    }
}

TEST(ZVSelectionControllerCoverage, ShapesPastTheSidesAreCut)
{
    using Bytes = std::vector<std::uint8_t>;
    // Wholly across: every column of the rows it spans.
    EXPECT_EQ(painted({{-2.5, 1}, {10.5, 1}, {10.5, 2}, {-2.5, 2}}, 4, 3, true),
              (Bytes{0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0}));
    // From inside out past the right side, and from past the left side in.
    EXPECT_EQ(painted({{1.5, 0}, {20, 0}, {20, 1}, {1.5, 1}}, 4, 1, true), (Bytes{0, 128, 255, 255}));
    // The right side at 2.25 covers a quarter of pixel 2: 63.75, rounded to 64.
    EXPECT_EQ(painted({{-5, 0}, {2.25, 0}, {2.25, 1}, {-5, 1}}, 4, 1, true), (Bytes{255, 255, 64, 0}));
    // Without antialiasing the centres decide.
    EXPECT_EQ(painted({{-5, 0}, {2.5, 0}, {2.5, 1}, {-5, 1}}, 4, 1, false), (Bytes{255, 255, 0, 0}));
    // Pixel 2 has its centre at 2.5. A shape that ends exactly there leaves the pixel out, and one
    // that ends at 2.51 takes it in.
    EXPECT_EQ(painted({{-5, 0}, {2.51, 0}, {2.51, 1}, {-5, 1}}, 4, 1, false), (Bytes{255, 255, 255, 0}));
}

TEST(ZVSelectionControllerCoverage, PaintingBlendsTheValueOverTheOldBytes)
{
    std::vector<std::uint8_t> bytes{200, 200, 200, 200};
    const imagelib::BufferDescription mask{bytes.data(), 1, 4, 4};
    // Half of pixel 1 and all of pixel 2 painted black.
    selectioncoverage::fillPath(mask, std::vector<Point>{{1.5, 0}, {3, 0}, {3, 1}, {1.5, 1}}, 0, true);
    // Pixel 1 keeps half of its old 200, as 0 is painted with half coverage.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{200, 100, 0, 200}));
    // The rectangle ends on pixel 1's centre and leaves its 100 untouched. Blending by coverage
    // would have given 178.
    selectioncoverage::fillRect(mask, {0, 0, 1.5, 1}, 255);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{255, 100, 0, 200}));
}

TEST(ZVSelectionControllerCoverage, TheEdgesOfALargeMaskMatchAPlainScan)
{
    // Runs long enough for the eight-byte skips, with soft bytes about 64,
    // and solid bands that touch both sides.
    constexpr int width = 64;
    constexpr int height = 37;
    // The fixed seed and the plain remainders below give the same mask on every platform; the
    // library's distributions could differ between them.
    std::mt19937 random(7);
    std::vector<int> values{0, 63, 64, 255};
    selectiontest::Rows rows(height, std::vector<int>(width));
    for (int y = 0; y < height; ++y) {
        int run = 0;
        int value = 0;
        for (int x = 0; x < width; ++x) {
            // The test comes before the decrement, so a drawn length of r covers r + 1 pixels: 1
            // to 20 in all.
            if (run-- <= 0) {
                run = int(random() % 20);
                value = values[random() % values.size()];
            }
            const bool solid = (y >= 10 && y < 14) || (y >= 20 && y < 23 && (x < 16 || x >= 48));
            rows[std::size_t(y)][std::size_t(x)] = solid ? 255 : value;
        }
    }
    auto selection = ZVSelectionController::create();
    // The size is set before the mask because a change of image size empties the selection.
    selection->setImageSize({100, 100});
    selectiontest::setMask(*selection, rows);

    std::vector<ZVSelectionEdge> expected;
    // Rows are stored top first while edges count y from the bottom, so y = 0 reads rows[36].
    // Bytes from 64 up count as selected.
    const auto selectedAt = [&](int x, int y) { return rows[std::size_t(height - 1 - y)][std::size_t(x)] >= 64; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!selectedAt(x, y))
                continue;
            // An edge is recorded at the unselected neighbour, not at the selected pixel, so a
            // pixel in column 0 gives x = -1. The comparison below includes the order: pixels from
            // the bottom row up, left to right, and for each one left, right, below, above.
            if (x == 0 || !selectedAt(x - 1, y))
                expected.push_back({ZVSelectionEdge::kLeft, 0, double(x - 1), double(y)});
            if (x == width - 1 || !selectedAt(x + 1, y))
                expected.push_back({ZVSelectionEdge::kRight, 0, double(x + 1), double(y)});
            if (y == 0 || !selectedAt(x, y - 1))
                expected.push_back({ZVSelectionEdge::kBelow, 0, double(x), double(y - 1)});
            if (y == height - 1 || !selectedAt(x, y + 1))
                expected.push_back({ZVSelectionEdge::kAbove, 0, double(x), double(y + 1)});
        }
    }
    // Makes sure that the random mask has enough edges for the comparison to mean something.
    ASSERT_GT(expected.size(), 100U);
    EXPECT_EQ(std::vector<ZVSelectionEdge>(selection->edges().begin(), selection->edges().end()), expected);
}

}  // namespace ZVSelectionControllerCoverageTest
