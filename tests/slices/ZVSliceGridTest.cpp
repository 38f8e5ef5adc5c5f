// The automatic slice grid against hand-worked cases and against the
// cell-by-cell build.

#include "SliceGridReference.h"

#include "slices/ZVSliceGrid.h"

#include <gtest/gtest.h>

#include <random>

namespace ZVSliceGridTest {

namespace {

using SliceList = std::vector<ZVSliceRecord::Pointer>;

// Each record's uniqueID is its index in the list, since the size is read before the push. A test
// can therefore go from a grid entry's original straight back to the rectangle it came from, as
// the five-thousand-slice test does.
SliceList slicesOf(const std::vector<platform::Rect>& rects)
{
    SliceList slices;
    for (const platform::Rect& rect : rects) {
        auto slice = std::make_shared<ZVSliceRecord>();
        slice->rect = rect;
        slice->uniqueID = qint32(slices.size());
        slices.push_back(slice);
    }
    return slices;
}

// An entry as the cases write it: the user slice's index, or −1 and the
// automatic ID.
struct Expected {
    int slice;
    platform::Rect rect;
    // The zero default lets a case write a user slice's entry with two fields. described() leaves
    // it at zero for those entries too, so the IDs of user slices are not compared here.
    qint32 automaticID = 0;
};

// Turns a grid into the form the cases are written in. User slices are found by pointer, not by
// ID, so duplicates with equal rectangles still get different indices. A pointer that is not in
// the list comes out as slices.size(), which no hand-worked case expects.
std::vector<Expected> described(const ZVSliceGrid& grid, const SliceList& slices)
{
    std::vector<Expected> entries;
    for (const ZVSliceGridEntry& entry : grid) {
        if (entry.isVisiblePart()) {
            const auto index = std::find(slices.begin(), slices.end(), entry.original) - slices.begin();
            entries.push_back({int(index), entry.rect});
        } else {
            // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
            EXPECT_EQ(entry.type, ZVSliceGridEntry::automaticSliceType);
            entries.push_back({-1, entry.rect, entry.uniqueID});
        }
    }
    return entries;
}

// Comparing two vectors of Expected in EXPECT_EQ needs this operator, and the one below lets a
// failure print readable entries instead of raw bytes.
bool operator==(const Expected& a, const Expected& b)
{
    return a.slice == b.slice && a.rect == b.rect && a.automaticID == b.automaticID;
}

std::ostream& operator<<(std::ostream& out, const Expected& e)
{
    return out << "{" << e.slice << ", (" << e.rect.origin.x << ", " << e.rect.origin.y << ", " << e.rect.size.width
               << ", " << e.rect.size.height << "), " << e.automaticID << "}";
}

} // namespace

TEST(SliceGridTest, HandWorkedCasesComeOutInReadingOrder)
{
    struct Case {
        const char* what;
        std::vector<platform::Rect> slices;
        std::vector<Expected> grid;
    };
    // In the first case the slice cuts the 100 by 100 image at x = 10 and 30 and at y = 10 and 30.
    // The strip above it takes the full width, the pieces at its left and right run down to the
    // bottom edge (height 90), and the piece below keeps the slice's width. Automatic IDs count
    // down from -100001 in list order. In the last case B covers A's lower-right corner, so A
    // shows as two parts: 60 by 40 above y = 40, and 40 by 20 beside B.
    const std::vector<Case> cases{
        {"one slice",
         {{10, 10, 20, 20}},
         {{-1, {0, 0, 100, 10}, -100001},
          {-1, {0, 10, 10, 90}, -100002},
          {0, {10, 10, 20, 20}},
          {-1, {30, 10, 70, 90}, -100003},
          {-1, {10, 30, 20, 70}, -100004}}},
        {"one slice over the image: the zero-size edge column and row",
         {{0, 0, 100, 100}},
         {{0, {0, 0, 100, 100}}, {-1, platform::zeroRect, -100001}, {-1, platform::zeroRect, -100002}}},
        {"two side by side",
         {{0, 0, 50, 100}, {50, 0, 50, 100}},
         {{0, {0, 0, 50, 100}},
          {1, {50, 0, 50, 100}},
          {-1, platform::zeroRect, -100001},
          {-1, platform::zeroRect, -100002}}},
        {"B over A",
         {{0, 0, 60, 60}, {40, 40, 40, 40}},
         {{0, {0, 0, 60, 40}},
          {-1, {60, 0, 40, 40}, -100001},
          {0, {0, 40, 40, 20}},
          {1, {40, 40, 40, 40}},
          {-1, {80, 40, 20, 60}, -100002},
          {-1, {0, 60, 40, 40}, -100003},
          {-1, {40, 80, 40, 20}, -100004}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SliceList slices = slicesOf(c.slices);
        EXPECT_EQ(described(buildSliceGrid(slices, {100, 100}), slices), c.grid);
        // The reference build has to pass the same hand-worked cases, which gives the random
        // comparison below its footing.
        EXPECT_EQ(described(slicegridreference::build(slices, {100, 100}), slices), c.grid);
    }
    // Without slices there are no entries at all, not one automatic slice over the whole image.
    EXPECT_TRUE(buildSliceGrid({}, {100, 100}).empty());
}

// Random sets with shared edges, duplicates, slices past the image and
// fractional edges: the same entries, order, rectangles, types and IDs.
TEST(SliceGridTest, RandomSetsMatchTheCellByCellBuild)
{
    // The fixed seed repeats the same sets on each run with the same standard library, so a round
    // number from the trace is enough to find a failing set again.
    std::mt19937 random(173);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const platform::Size image{double(pick(1, 120)), double(pick(1, 90))};
        const int count = pick(1, 14);
        std::vector<platform::Rect> rects;
        for (int i = 0; i < count; ++i) {
            const int kind = pick(0, 9);
            // Kinds 0 and 1 need an earlier rectangle. While the list is empty they fall through
            // to the plain whole-number kind at the end.
            if (kind == 0 && !rects.empty()) {
                rects.push_back(rects[std::size_t(pick(0, int(rects.size()) - 1))]); // a duplicate
            } else if (kind == 1 && !rects.empty()) {
                const platform::Rect& other = rects[std::size_t(pick(0, int(rects.size()) - 1))];
                // The new rectangle starts exactly on the other's right edge with the same top and
                // height: {10, 5, 20, 8} gives x = 30, y = 5 and height 8. It is complete before
                // push_back can move the storage that other refers to.
                rects.push_back({platform::maxX(other), other.origin.y, double(pick(1, 30)), other.size.height});
            } else if (kind == 2) {
                // Origins are whole, so the right edge falls on .3 and the bottom edge on .7. With
                // images of at most 120 by 90, some of these rectangles lie partly or wholly
                // outside.
                rects.push_back({double(pick(-40, 160)), double(pick(-40, 130)), double(pick(1, 60)) + 0.3,
                                 double(pick(1, 50)) + 0.7});
            } else {
                rects.push_back({double(pick(-20, 130)), double(pick(-20, 100)), double(pick(1, 70)),
                                 double(pick(1, 60))});
            }
        }
        const SliceList slices = slicesOf(rects);
        const ZVSliceGrid fast = buildSliceGrid(slices, image);
        const ZVSliceGrid reference = slicegridreference::build(slices, image);
        ASSERT_EQ(described(fast, slices), described(reference, slices));
        // described() compares indices and leaves out the original of automatic entries, so the
        // pointers themselves are compared here.
        for (std::size_t i = 0; i < fast.size(); ++i)
            ASSERT_EQ(fast[i].original, reference[i].original);
    }
}

TEST(SliceGridTest, ThePointLookUpTakesTheLastEntryAndNeverAZeroRectangle)
{
    const SliceList slices = slicesOf({{0, 0, 100, 100}});
    const ZVSliceGrid grid = buildSliceGrid(slices, {100, 100});
    ASSERT_EQ(grid.size(), 3u);
    // The grid also holds two zero-size entries after the slice. They must not answer at (0, 0),
    // even though the last matching entry wins. A point at 99.5 is still inside, while 100 is not.
    for (platform::Point p : {platform::Point{0, 0}, platform::Point{99.5, 99.5}, platform::Point{50, 0}}) {
        const ZVSliceGridEntry* found = sliceGridEntryAtPoint(grid, p);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->original, slices[0]);
    }
    EXPECT_FALSE(sliceGridEntryAtPoint(grid, {100, 50})) << "the right edge is outside";
    EXPECT_FALSE(sliceGridEntryAtPoint(grid, {0, 100}));

    const ZVSliceGrid overlap = buildSliceGrid(slicesOf({{0, 0, 60, 60}, {40, 40, 40, 40}}), {100, 100});
    ASSERT_TRUE(sliceGridEntryAtPoint(overlap, {45, 45}));
    // (45, 45) lies in both slices' rectangles, but that corner of A is covered, so B answers.
    // (90, 90) falls in the automatic piece that runs from (80, 40) to (100, 100).
    EXPECT_EQ(sliceGridEntryAtPoint(overlap, {45, 45})->rect, (platform::Rect{40, 40, 40, 40}));
    EXPECT_EQ(sliceGridEntryAtPoint(overlap, {90, 90})->uniqueID, -100002);
}

// Past the marks' old limit every slice still has its visible part.
TEST(SliceGridTest, FiveThousandSlicesAllGetVisibleParts)
{
    // Slices of 8 by 8 every 10 pixels leave gaps of 2 and all lie inside the 1000 by 500 image.
    // With no overlaps, each must come out as one part equal to its own rectangle.
    std::vector<platform::Rect> rects;
    for (int row = 0; row < 50; ++row)
        for (int column = 0; column < 100; ++column)
            rects.push_back({column * 10.0, row * 10.0, 8, 8});
    const SliceList slices = slicesOf(rects);
    const ZVSliceGrid grid = buildSliceGrid(slices, {1000, 500});
    std::vector<int> parts(slices.size(), 0);
    for (const ZVSliceGridEntry& entry : grid) {
        if (!entry.isVisiblePart())
            continue;
        const auto index = std::size_t(entry.original->uniqueID);
        ++parts[index];
        EXPECT_EQ(entry.rect, slices[index]->rect);
    }
    // Counting the ones catches both a slice with no visible part and one split into several.
    EXPECT_EQ(std::count(parts.begin(), parts.end(), 1), 5000);
}

}  // namespace ZVSliceGridTest
