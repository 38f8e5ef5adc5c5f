// The mask workers and the questions asked of the mask, against masks
// worked out by hand.

#include "SelectionTestSupport.h"

#include "model/IMSelectionLayer.h"
#include "model/ZVLayerPixelsHolder.h"
#include "platform/Log.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace ZVSelectionControllerMaskTest {

using platform::Point;
using platform::Rect;
using platform::Size;
using selectiontest::Rows;
using selectiontest::rowsOf;
using selectiontest::setMask;

namespace {

// The default image is 10 wide and 8 high; the tests that turn y around count from that 8.
ZVSelectionController::Pointer makeSelection(Size imageSize = {10, 8})
{
    auto selection = ZVSelectionController::create();
    selection->setImageSize(imageSize);
    return selection;
}

Rows filled(int width, int height, int value)
{
    return Rows(std::size_t(height), std::vector<int>(std::size_t(width), value));
}

} // namespace

TEST(ZVSelectionControllerMask, StartsEmptyAndTheImageSizeLeavesTheOneByteMask)
{
    // Before an image size is known there is no mask storage at all; afterwards an empty selection
    // is a single zero byte at the origin.
    auto selection = ZVSelectionController::create();
    EXPECT_EQ(selection->maskSize(), (Size{0, 0}));
    EXPECT_FALSE(selection->hasSelection());

    selection->setImageSize({10, 8});
    EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(rowsOf(*selection), (Rows{{0}}));
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_EQ(selection->_localSelectionRect(), platform::zeroRect);
}

// Each case starts anew from a 3 × 2 rectangle at (2, 2) and applies one more rectangle to it.
TEST(ZVSelectionControllerMask, RectanglesCombineByMode)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        Rect rect;
        Rect maskRect;
        Rows rows;
    };
    // Rows are written top first. The union of x 2 to 5 and x 6 to 7 is five columns wide: column
    // 3 is the gap, and the added pixel at y = 2 ends up in the last row. Subtracting leaves the
    // mask rectangle alone, while intersecting shrinks it to the overlap, here x 3 to 5 and y 3 to
    // 4.
    const Case cases[] = {
        {"new replaces", 0, {5, 1, 2, 2}, {5, 1, 2, 2}, filled(2, 2, 255)},
        {"add grows to the union, zeros between", 1, {6, 2, 1, 1}, {2, 2, 5, 2},
         {{255, 255, 255, 0, 0}, {255, 255, 255, 0, 255}}},
        {"subtract keeps size and offset", 2, {3, 2, 1, 1}, {2, 2, 3, 2}, {{255, 255, 255}, {255, 0, 255}}},
        {"intersect keeps the overlap", 3, {3, 3, 5, 5}, {3, 3, 2, 1}, {{255, 255}}},
        {"intersect with a disjoint rectangle empties", 3, {8, 8, 1, 1}, {0, 0, 1, 1}, {{0}}},
        {"other modes leave the bytes", 4, {0, 0, 9, 9}, {2, 2, 3, 2}, filled(3, 2, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto selection = makeSelection();
        selection->_selectRect({2, 2, 3, 2}, IMSelectionServices::kModeNew);
        selection->_selectRect(c.rect, c.mode);
        EXPECT_EQ(selection->maskRect(), c.maskRect);
        EXPECT_EQ(rowsOf(*selection), c.rows);
        // An emptied selection is recognised by its one-byte mask at the origin. This works
        // because no case here really selects just that pixel.
        EXPECT_EQ(selection->hasSelection(), c.maskRect != Rect(0, 0, 1, 1));
    }
}

TEST(ZVSelectionControllerMask, OvalsWithoutAntialiasingCoverPixelsByTheirCentres)
{
    auto selection = makeSelection();
    // The radius is 2. A corner pixel's centre lies 1.5 away on both axes, and 2.25 + 2.25 = 4.5
    // is more than 4, so it stays out; its neighbour has 0.25 + 2.25 = 2.5 and is in.
    selection->_selectOvalInRect({1, 1, 4, 4}, IMSelectionServices::kModeNew, false);
    EXPECT_EQ(selection->maskRect(), (Rect{1, 1, 4, 4}));
    EXPECT_EQ(rowsOf(*selection),
              (Rows{{0, 255, 255, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 255, 255, 0}}));

    // In the top and bottom rows the outer centres fall outside the outline.
    selection->_selectOvalInRect({0, 0, 6, 3}, IMSelectionServices::kModeNew, false);
    // With radii 3 and 1.5, the outer centre of the bottom row gives 0.69 + 0.44 = 1.14, past 1,
    // and the next one 0.25 + 0.44 = 0.69.
    EXPECT_EQ(rowsOf(*selection), (Rows{{0, 255, 255, 255, 255, 0}, {255, 255, 255, 255, 255, 255}, {0, 255, 255, 255, 255, 0}}));
}

TEST(ZVSelectionControllerMask, SubtractingAnOvalGrowsTheStorageToTheUnion)
{
    auto selection = makeSelection();
    selection->_selectRect({0, 0, 4, 4}, IMSelectionServices::kModeNew);
    // A subtracted rectangle keeps the mask's size, but an oval first widens the mask to the union
    // of both, here 6 × 6, even though the new part can only hold zeros.
    selection->_selectOvalInRect({2, 2, 4, 4}, IMSelectionServices::kModeSubtract, false);
    EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 6, 6}));
    // The oval's own corner pixel at (2, 2) is not covered, so the old 255 survives there: the
    // third byte of the fourth row, which is y = 2.
    EXPECT_EQ(rowsOf(*selection), (Rows{{0, 0, 0, 0, 0, 0},
                                        {0, 0, 0, 0, 0, 0},
                                        {255, 255, 0, 0, 0, 0},
                                        {255, 255, 255, 0, 0, 0},
                                        {255, 255, 255, 255, 0, 0},
                                        {255, 255, 255, 255, 0, 0}}));
}

TEST(ZVSelectionControllerMask, IntersectingKeepsTheProductOfBothMasks)
{
    auto selection = makeSelection();
    // A half-selected start shows that intersecting scales the old bytes: 128 × 255 / 255 stays
    // 128 and 128 × 0 gives 0. With 255 everywhere, a plain copy of the oval would pass too.
    setMask(*selection, filled(6, 6, 128));
    selection->_selectOvalInRect({1, 1, 4, 4}, IMSelectionServices::kModeIntersect, false);
    EXPECT_EQ(selection->maskRect(), (Rect{1, 1, 4, 4}));
    EXPECT_EQ(rowsOf(*selection),
              (Rows{{0, 128, 128, 0}, {128, 128, 128, 128}, {128, 128, 128, 128}, {0, 128, 128, 0}}));

    // The mask now ends at x = 5 and y = 5, so this rectangle does not meet it and the selection
    // falls back to the one-byte mask.
    selection->_selectRect({7, 7, 2, 2}, IMSelectionServices::kModeIntersect);
    EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 1, 1}));
    EXPECT_FALSE(selection->hasSelection());
}

TEST(ZVSelectionControllerMask, AntialiasedOvalsCoverTheFractionOfEachPixel)
{
    auto selection = makeSelection({20, 20});
    const Rect oval{0, 0, 9, 7};
    selection->_selectOvalInRect(oval, IMSelectionServices::kModeNew, true);
    ASSERT_EQ(selection->maskSize(), (Size{9, 7}));

    // Each pixel against its fraction of 128 × 128 sample points inside the oval.
    constexpr int samples = 128;
    double total = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            int inside = 0;
            for (int j = 0; j < samples; ++j) {
                for (int i = 0; i < samples; ++i) {
                    // Scaled by the radii, the oval becomes the unit circle around (4.5, 3.5), so
                    // one comparison with 1 decides each sample.
                    const double dx = (x + (i + 0.5) / samples - 4.5) / 4.5;
                    const double dy = (y + (j + 0.5) / samples - 3.5) / 3.5;
                    inside += dx * dx + dy * dy < 1;
                }
            }
            const double expected = 255.0 * inside / (samples * samples);
            // The mask is read directly with 9 bytes per row. The oval is symmetric, so it does
            // not matter here which row comes first.
            const int byte = selection->mask()[y * 9 + x];
            EXPECT_NEAR(byte, expected, 2.0) << "pixel " << x << ", " << y;
            total += byte;
        }
    }
    // The bytes add up to the area, about 49.48 pixels. The bound of 2 for each of the 63 pixels
    // would allow a total error of about 0.49, so this catches a small bias that runs through all
    // of them.
    EXPECT_NEAR(total / 255, std::numbers::pi * 4.5 * 3.5, 0.1);
    EXPECT_EQ(selection->mask()[3 * 9 + 4], 255);
    // Even the innermost corner of this pixel, (1, 1), gives 0.60 + 0.51 = 1.11 and lies outside,
    // so the byte must be exactly 0.
    EXPECT_EQ(selection->mask()[0], 0);
}

TEST(ZVSelectionControllerMask, LassoPathsLieHalfAPixelHigherInNewModeAndAWholePixelOtherwise)
{
    // All sides lie on whole pixels, so any partial byte in the result comes from the vertical
    // shift alone.
    const Point square[] = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};
    auto selection = makeSelection();
    ASSERT_TRUE(selection->_selectPoints(square, IMSelectionServices::kModeNew, true));
    // The path's bounds grown by 3 on every side.
    EXPECT_EQ(selection->maskRect(), (Rect{-1, -1, 9, 9}));
    // Lifted by a half, the square runs from y = 2.5 to 5.5: rows 2 and 5 are half covered and
    // give 128, rows 3 and 4 are full. Columns do not shift; x = 2 is index 3 because the mask
    // starts at -1.
    const std::vector<int> edgeRow{0, 0, 0, 128, 128, 128, 0, 0, 0};
    const std::vector<int> fullRow{0, 0, 0, 255, 255, 255, 0, 0, 0};
    const std::vector<int> emptyRow(9, 0);
    EXPECT_EQ(rowsOf(*selection),
              (Rows{emptyRow, emptyRow, edgeRow, fullRow, fullRow, edgeRow, emptyRow, emptyRow, emptyRow}));

    auto adding = makeSelection();
    ASSERT_TRUE(adding->_selectPoints(square, IMSelectionServices::kModeAdd, true));
    // The bounds come from the points as given, before the lift, so both modes get the same
    // rectangle. The margin of 3 leaves room for the shift.
    EXPECT_EQ(adding->maskRect(), (Rect{-1, -1, 9, 9}));
    EXPECT_EQ(rowsOf(*adding),
              (Rows{emptyRow, emptyRow, fullRow, fullRow, fullRow, emptyRow, emptyRow, emptyRow, emptyRow}));
}

TEST(ZVSelectionControllerMask, PathsFillByTheNonZeroWindingRule)
{
    // A five-pointed star drawn in one stroke: its middle is wound twice.
    std::vector<Point> star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns by 144 degrees and so passes over one point of the star, which makes the
        // strokes cross and wind twice around the middle.
        const double angle = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.push_back({15 + 10 * std::cos(angle), 15 + 10 * std::sin(angle)});
    }
    for (const bool antialias : {false, true}) {
        SCOPED_TRACE(antialias ? "antialiased" : "aliased");
        auto selection = makeSelection({30, 30});
        // The middle is the point that tells the rules apart: its winding of 2 is filled by the
        // non-zero rule and would be a hole under the even-odd rule.
        ASSERT_TRUE(selection->_selectPoints(star, IMSelectionServices::kModeAdd, antialias));
        // Points as given; the add mode lifts the path by one pixel.
        EXPECT_TRUE(selection->containsPoint({15, 16}));
        EXPECT_TRUE(selection->containsPoint({15, 23}));  // the top point
        // The lower points end near y = 7.9 after the lift, but the notch between them reaches up
        // to about 12.2, so this pixel is outside.
        EXPECT_FALSE(selection->containsPoint({15, 8}));  // between the two lower points
        EXPECT_FALSE(selection->containsPoint({4, 4}));
    }
}

TEST(ZVSelectionControllerMask, APathWithoutPointsChangesNothing)
{
    auto selection = makeSelection();
    // Two selections in a row leave the first one stored for Reselect, so that state differs from
    // the current mask and a wrong overwrite would show.
    selection->_selectRect({1, 1, 2, 2}, IMSelectionServices::kModeNew);
    selection->_selectRect({4, 4, 2, 2}, IMSelectionServices::kModeNew);
    ASSERT_TRUE(selection->canReselect());
    // The refusal must come before the current selection is stored for Reselect; otherwise the
    // stored first rectangle would be lost for a call that did nothing.
    EXPECT_FALSE(selection->_selectPoints({}, IMSelectionServices::kModeNew, false));
    EXPECT_EQ(selection->maskRect(), (Rect{4, 4, 2, 2}));
    // The Reselect state is still the first rectangle.
    selection->_reselect();
    EXPECT_EQ(selection->maskRect(), (Rect{1, 1, 2, 2}));
}

TEST(ZVSelectionControllerMask, MapsArePlacedFromFlippedCoordinatesTopRowFirst)
{
    auto selection = makeSelection({5, 4});
    // Only the map's first row is selected, so a map placed upside down would give other rows and
    // other bounds.
    const std::uint8_t map[] = {200, 255, 90, 0, 0, 0};
    // The rectangle's y counts from the top of the image: 4 - 1 - 2 = 1 from the bottom. Here both
    // happen to be 1.
    selection->_selectBitmap(map, {1, 1, 3, 2}, IMSelectionServices::kModeNew);
    EXPECT_EQ(selection->maskRect(), (Rect{1, 1, 3, 2}));
    EXPECT_EQ(rowsOf(*selection), (Rows{{200, 255, 90}, {0, 0, 0}}));
    EXPECT_EQ(selection->selectionRectInViewCoordinates(), (Rect{1, 1, 3, 1}));
}

TEST(ZVSelectionControllerMask, ANewMapKeepsEveryByteItHolds)
{
    // Every value once, 16 rows of 16, the map's top row landing on the mask's top.
    std::vector<std::uint8_t> map(256);
    for (int i = 0; i < 256; ++i)
        map[std::size_t(i)] = std::uint8_t(i);
    auto selection = makeSelection({20, 20});
    // A larger selection lies underneath, so the new map has to replace both the storage and its
    // size, with nothing left around it.
    selection->_selectRect({0, 0, 20, 20}, IMSelectionServices::kModeNew);
    // From the bottom the map starts at 20 - 3 - 16 = 1.
    selection->_selectBitmap(map, {2, 3, 16, 16}, IMSelectionServices::kModeNew);
    EXPECT_EQ(selection->maskRect(), (Rect{2, 1, 16, 16}));
    Rows expected(16, std::vector<int>(16));
    for (int i = 0; i < 256; ++i)
        expected[std::size_t(i / 16)][std::size_t(i % 16)] = i;
    EXPECT_EQ(rowsOf(*selection), expected);
}

TEST(ZVSelectionControllerMask, MapsPaintTheirBytesAsCoverage)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        std::vector<std::uint8_t> map;
        Rows rows;
    };
    // Worked for the old byte 100 and the map byte 128: adding gives 100 + 155 × 128 / 255 =
    // 177.8, subtracting 100 × 127 / 255 = 49.8, and intersecting 100 × 128 / 255 = 50.2, each
    // rounded to the nearest byte.
    const Case cases[] = {
        {"add blends toward 255", 1, {128, 0}, {{178, 255}}},
        {"subtract blends toward 0", 2, {128, 255}, {{50, 0}}},
        {"intersect multiplies", 3, {128, 255}, {{50, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto selection = makeSelection({2, 1});
        setMask(*selection, {{100, 255}});
        selection->_selectBitmap(c.map, {0, 0, 2, 1}, c.mode);
        EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 2, 1}));
        EXPECT_EQ(rowsOf(*selection), c.rows);
    }
}

TEST(ZVSelectionControllerMask, AMapShorterThanItsRectangleIsRefused)
{
    int failures = 0;
    // The handler counts failed assertions in a local variable, so it must be taken out again
    // before the test returns.
    const auto previous = platform::setAssertionHandler([&](const char*, int, const QString&) { ++failures; });
    auto selection = makeSelection();
    selection->_selectRect({1, 1, 2, 2}, IMSelectionServices::kModeNew);
    // Three bytes for a 2 × 2 rectangle that needs four.
    const std::uint8_t map[] = {255, 255, 255};
    selection->_selectBitmap(map, {0, 0, 2, 2}, IMSelectionServices::kModeNew);
    platform::setAssertionHandler(previous);
    EXPECT_EQ(failures, 1);
    // The length is checked before the old mask is touched, so the earlier selection is still
    // there.
    EXPECT_EQ(selection->maskRect(), (Rect{1, 1, 2, 2}));
}

TEST(ZVSelectionControllerMask, EdgeRecordsAndTheirOrder)
{
    using E = ZVSelectionEdge;
    struct Case {
        const char* name;
        Rows rows;
        std::vector<E> edges;
    };
    // Positions are relative to the mask and name the unselected pixel next to the edge, so -1 and
    // the mask's width or height occur. All edges of one pixel come before those of the next. In
    // the last case the selected byte is the upper row, y = 1, with its edges below at 0 and above
    // at 2.
    const Case cases[] = {
        {"one pixel",
         {{255}},
         {{E::kLeft, 0, -1, 0}, {E::kRight, 0, 1, 0}, {E::kBelow, 0, 0, -1}, {E::kAbove, 0, 0, 1}}},
        {"bytes below 64 are outside", filled(3, 2, 63), {}},
        {"one byte of 64", {{63, 63, 63}, {63, 64, 63}},
         {{E::kLeft, 0, 0, 0}, {E::kRight, 0, 2, 0}, {E::kBelow, 0, 1, -1}, {E::kAbove, 0, 1, 1}}},
        {"two neighbours share no edge", {{255, 255}},
         {{E::kLeft, 0, -1, 0}, {E::kBelow, 0, 0, -1}, {E::kAbove, 0, 0, 1},
          {E::kRight, 0, 2, 0}, {E::kBelow, 0, 1, -1}, {E::kAbove, 0, 1, 1}}},
        {"rows count from the bottom", {{255}, {0}},
         {{E::kLeft, 0, -1, 1}, {E::kRight, 0, 1, 1}, {E::kBelow, 0, 0, 0}, {E::kAbove, 0, 0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto selection = makeSelection();
        setMask(*selection, c.rows);
        EXPECT_EQ(std::vector<E>(selection->edges().begin(), selection->edges().end()), c.edges);
        // Whether anything is selected agrees with whether there are edges: bytes of 63 alone give
        // neither.
        EXPECT_EQ(selection->hasSelection(), !c.edges.empty());
    }
}

TEST(ZVSelectionControllerMask, TheEdgeDataIsTwentyFourByteRecords)
{
    auto selection = makeSelection();
    EXPECT_TRUE(selection->_edgesData().isNull());
    setMask(*selection, {{255}});
    const QByteArray data = selection->_edgesData();
    ASSERT_EQ(data.size(), 4 * 24);
    // The third record: below, at (0, −1).
    std::int32_t kind = 0;
    double x = 0, y = 0;
    // Copied out byte by byte, since the array promises no alignment for a double. The kind is at
    // offset 0 of a record, x at 8 and y at 16.
    std::memcpy(&kind, data.constData() + 2 * 24, 4);
    std::memcpy(&x, data.constData() + 2 * 24 + 8, 8);
    std::memcpy(&y, data.constData() + 2 * 24 + 16, 8);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, -1.0);
}

TEST(ZVSelectionControllerMask, BoundsCountEveryNonZeroByteButOnlyWithASelection)
{
    auto selection = makeSelection();
    // The 10 is too weak to count as selected but still widens the bounds. The 255 is at (1, 2)
    // and the 10 at (3, 1), so they span x 1 to 3 and y 1 to 2, relative to the mask.
    setMask(*selection, {{0, 0, 0, 0, 0}, {0, 255, 0, 0, 0}, {0, 0, 0, 10, 0}, {0, 0, 0, 0, 0}}, {2, 3});
    EXPECT_EQ(selection->_localSelectionRect(), (Rect{1, 1, 3, 2}));
    // Flipped: 8 − (1 + 2) − 3 from the top.
    EXPECT_EQ(selection->selectionRectInViewCoordinates(), (Rect{3, 2, 3, 2}));

    // No byte reaches 64, so there is no selection, and the bounds are empty although three bytes
    // are not zero.
    setMask(*selection, {{1, 63}, {20, 0}});
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_EQ(selection->_localSelectionRect(), platform::zeroRect);
    EXPECT_EQ(selection->selectionRectInViewCoordinates().size, (Size{0, 0}));
    EXPECT_EQ(selection->selectionLayer(), nullptr);
    // The byte at (0, 0) is 20 and would pass a threshold of 1, so the missing selection has to be
    // noticed before the byte is looked at.
    EXPECT_FALSE(selection->containsPoint({0, 0}, 1));
}

TEST(ZVSelectionControllerMask, PointsAreTestedAtTheNearestPixel)
{
    auto selection = makeSelection();
    // At offset (2, 3) the upper row, 127 and 126, lies at y = 4 and the row of 255 at y = 3.
    setMask(*selection, {{127, 126}, {255, 255}}, {2, 3});
    struct Case {
        Point point;
        bool contained;
    };
    // Coordinates are rounded, not cut off: 1.6 goes to column 2, while 2.5 goes up to column 3,
    // where 126 is just too little. Points past the mask are simply not contained.
    const Case cases[] = {
        {{2, 4}, true},     {{3, 4}, false},    {{2.4, 4.4}, true},  {{2.5, 4}, false},
        {{1.6, 4}, true},   {{1.4, 4}, false},  {{3, 3}, true},      {{2, 5.5}, false},
        {{4, 3}, false},    {{-20, -20}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selection->containsPoint(c.point), c.contained) << c.point.x << ", " << c.point.y;
    // A byte equal to the threshold counts as contained.
    EXPECT_TRUE(selection->containsPoint({3, 4}, 126));
}

TEST(ZVSelectionControllerMask, MaskRegionsComeTopRowFirstAndAnswerTheAskedSize)
{
    auto selection = makeSelection();
    setMask(*selection, {{1, 2, 3}, {4, 5, 6}});
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(selection->getMaskRegion({0, 0, 3, 2}), (Bytes{1, 2, 3, 4, 5, 6}));
    // The region's y counts from the bottom, so y = 1 is the upper row of this mask, although the
    // answer lists its rows top first.
    EXPECT_EQ(selection->getMaskRegion({1, 1, 2, 1}), (Bytes{2, 3}));
    EXPECT_EQ(selection->getMaskRegion({1, 1, 2, 1}, true), (Bytes{253, 252}));
    // Reaching past the mask: unselected there.
    EXPECT_EQ(selection->getMaskRegion({2, 1, 3, 2}), (Bytes{0, 0, 0, 3, 0, 0}));
    // Inverting also covers the part outside the mask: the unselected 0 at x = -1 becomes 255, and
    // the 4 at (0, 0) becomes 251.
    EXPECT_EQ(selection->getMaskRegion({-1, 0, 2, 1}, true), (Bytes{255, 251}));
    // A region without width gives an empty answer, whatever its height.
    EXPECT_TRUE(selection->getMaskRegion({0, 0, 0, 5}).empty());
}

TEST(ZVSelectionControllerMask, TheSelectionLayerIsBuiltOnceFromTheMask)
{
    auto selection = makeSelection();
    setMask(*selection, {{0, 200}, {255, 0}}, {2, 3});
    EXPECT_FALSE(selection->_selectionLayerExists());
    const auto layer = selection->selectionLayer();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(selection->_selectionLayerExists());
    // A second request returns the same layer for as long as the selection does not change.
    EXPECT_EQ(selection->selectionLayer(), layer);
    EXPECT_TRUE(layer->isSelectionLayer());
    EXPECT_EQ(layer->edgeType(), 1);
    EXPECT_EQ(layer->compositeOperator(), 39);
    EXPECT_EQ(layer->opacity(), 100);
    EXPECT_EQ(layer->layerRect(), (Rect{2, 3, 2, 2}));

    // Rows are stepped by the buffer's own row length, which may be larger than 4 bytes times the
    // width.
    const auto buffer = layer->layerPixelsHolder()->_imageBuffer();
    const auto* bytes = static_cast<const std::uint8_t*>(buffer->bytes());
    // All four channels of a pixel hold its mask byte, with the mask's top row first.
    const int expected[2][2] = {{0, 200}, {255, 0}};
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(bytes[std::size_t(row) * buffer->rowBytes() + std::size_t(x) * 4 + std::size_t(c)],
                          expected[row][x]);

    // A change drops the cached layer; the next request builds another one from the mask as it is
    // then.
    selection->selectionChanged();
    EXPECT_FALSE(selection->_selectionLayerExists());
    EXPECT_NE(selection->selectionLayer(), layer);
}

TEST(ZVSelectionControllerMask, ANewImageSizeEmptiesTheSelectionAndKeepsItForReselect)
{
    auto selection = makeSelection();
    selection->_selectRect({1, 2, 3, 4}, IMSelectionServices::kModeNew);
    // Setting the size the image already has leaves the selection alone.
    selection->setImageSize({10, 8});
    EXPECT_EQ(selection->maskRect(), (Rect{1, 2, 3, 4}));

    // Only the width differs, and that is enough to empty the selection. The old mask is stored
    // first, with its rectangle and bytes.
    selection->setImageSize({20, 8});
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_EQ(selection->imageSize(), (Size{20, 8}));
    ASSERT_TRUE(selection->canReselect());
    selection->_reselect();
    EXPECT_EQ(selection->maskRect(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(rowsOf(*selection), filled(3, 4, 255));
}

TEST(ZVSelectionControllerMask, InvertCoversExactlyTheImage)
{
    auto selection = makeSelection({4, 3});
    // Reaching past the image's right and top edges.
    setMask(*selection, {{255, 100, 255}, {255, 255, 255}}, {2, 2});
    selection->_invertSelection();
    EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 4, 3}));
    EXPECT_EQ(rowsOf(*selection), (Rows{{255, 255, 0, 0}, {255, 255, 255, 255}, {255, 255, 255, 255}}));

    // Partly selected bytes are inverted as well: 155 at (2, 1) becomes 100.
    setMask(*selection, {{0, 155}}, {1, 1});
    selection->_invertSelection();
    EXPECT_EQ(rowsOf(*selection), (Rows{{255, 255, 255, 255}, {255, 255, 100, 255}, {255, 255, 255, 255}}));
}

TEST(ZVSelectionControllerMask, SelectAllAndDeselect)
{
    auto selection = makeSelection({3, 2});
    selection->_selectAll();
    EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 3, 2}));
    EXPECT_EQ(rowsOf(*selection), filled(3, 2, 255));
    // Deselecting stores the mask first, which is what makes Reselect possible below.
    selection->_deselect();
    EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 1, 1}));
    EXPECT_FALSE(selection->hasSelection());
    ASSERT_TRUE(selection->canReselect());
    selection->_reselect();
    EXPECT_EQ(rowsOf(*selection), filled(3, 2, 255));
}

TEST(ZVSelectionControllerMask, RestoringChecksTheLengthBeforeAnything)
{
    auto selection = makeSelection();
    setMask(*selection, {{255, 255}}, {3, 3});
    // Copied before the call, so the comparison at the end is with the edges as they were.
    const auto edges = std::vector<ZVSelectionEdge>(selection->edges().begin(), selection->edges().end());

    // Five bytes where the 2 × 2 rectangle needs exactly four: too many are refused as well, and
    // the rectangle, bytes and edges all stay.
    EXPECT_FALSE(selection->restoreSelectionFromData(QByteArray(5, char(255)), {0, 0, 2, 2}, {}));
    EXPECT_EQ(selection->maskRect(), (Rect{3, 3, 2, 1}));
    EXPECT_EQ(rowsOf(*selection), (Rows{{255, 255}}));
    EXPECT_EQ(std::vector<ZVSelectionEdge>(selection->edges().begin(), selection->edges().end()), edges);
}

TEST(ZVSelectionControllerMask, EdgeDataThatIsNotWholeRecordsIsComputedAnew)
{
    // One pixel's own edges are never at (7, 9), so finding this record afterwards proves that it
    // was taken over and not computed.
    const ZVSelectionEdge stored{ZVSelectionEdge::kAbove, 0, 7, 9};
    const QByteArray record(reinterpret_cast<const char*>(&stored), 24);
    struct Case {
        const char* name;
        QByteArray edges;
        bool taken;
    };
    const Case cases[] = {
        {"one whole record is taken as it is", record, true},
        {"23 bytes", record.left(23), false},
        {"25 bytes", record + QByteArray(1, 0), false},
        {"none", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto selection = makeSelection();
        ASSERT_TRUE(selection->restoreSelectionFromData(QByteArray(1, char(255)), {4, 5, 1, 1}, c.edges));
        EXPECT_EQ(selection->maskRect(), (Rect{4, 5, 1, 1}));
        // Edges computed for the single pixel are four, starting with the left one; the stored
        // data has one.
        ASSERT_EQ(selection->edges().size(), c.taken ? 1U : 4U);
        EXPECT_EQ(selection->edges().front() == stored, c.taken);
    }
}

TEST(ZVSelectionControllerMask, MovingChangesTheOffsetOnly)
{
    auto selection = makeSelection();
    setMask(*selection, {{10, 255}}, {1, 1});
    // The shift is added to the old offset, (1, 1) + (2, -3) = (3, -2), and may take the mask past
    // the image. Setting the offset below replaces it instead.
    selection->_shiftSelectionMaskByOffset({2, -3});
    EXPECT_EQ(selection->maskOffset(), (Point{3, -2}));
    EXPECT_EQ(rowsOf(*selection), (Rows{{10, 255}}));
    selection->setMaskOffset({0, 0});
    EXPECT_EQ(selection->maskRect(), (Rect{0, 0, 2, 1}));
}

TEST(ZVSelectionControllerMask, LettingTheImageModelGoDropsTheReselectState)
{
    auto selection = makeSelection();
    selection->_selectRect({1, 1, 2, 2}, IMSelectionServices::kModeNew);
    // The second rectangle is what puts the first one into the Reselect state that the call below
    // has to drop.
    selection->_selectRect({3, 3, 2, 2}, IMSelectionServices::kModeNew);
    ASSERT_TRUE(selection->canReselect());
    selection->setMagickWand(nullptr);
    EXPECT_FALSE(selection->canReselect());
}

}  // namespace ZVSelectionControllerMaskTest
