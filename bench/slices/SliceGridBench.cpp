// The automatic slice grid, one thread: the sweep beside the cell-by-cell
// build for random slices in a 4000 × 3000 image and for slices that all
// cover most of it (a drag step rebuilds the grid). Writing the (2n + 1)²
// cells once is the floor any map-based build pays.

#include "../tests/slices/SliceGridReference.h"

#include "slices/ZVSliceGrid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr platform::Size imageSize{4000, 3000};

std::vector<ZVSliceRecord::Pointer> randomSlices(int count)
{
    // Seeded with the count, so the sweep and the cell-by-cell build get identical slices for the
    // same argument.
    std::mt19937 random{unsigned(count)};
    // Slices may hang over any side of the image: one can start at -100, and one at 3900 with a
    // width of 900 ends at 4800.
    std::uniform_real_distribution<double> x(-100, 3900), y(-100, 2900), w(20, 900), h(20, 700);
    std::vector<ZVSliceRecord::Pointer> slices;
    for (int i = 0; i < count; ++i) {
        auto slice = std::make_shared<ZVSliceRecord>();
        slice->rect = {std::round(x(random)), std::round(y(random)), std::round(w(random)), std::round(h(random))};
        slice->uniqueID = i;
        slices.push_back(slice);
    }
    return slices;
}

std::vector<ZVSliceRecord::Pointer> coveringSlices(int count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> inset(0, 300);
    std::vector<ZVSliceRecord::Pointer> slices;
    for (int i = 0; i < count; ++i) {
        auto slice = std::make_shared<ZVSliceRecord>();
        const double left = inset(random), top = inset(random);
        // Each side is inset by at most 300, so every slice lies inside the image and is at least
        // 3400 × 2400.
        slice->rect = {left, top, imageSize.width - left - inset(random), imageSize.height - top - inset(random)};
        slice->uniqueID = i;
        slices.push_back(slice);
    }
    return slices;
}

// Compares entry by entry, so the same entries in another order count as different.
bool sameGrid(const ZVSliceGrid& a, const ZVSliceGrid& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].rect != b[i].rect || a[i].original != b[i].original
            || a[i].uniqueID != b[i].uniqueID)
            return false;
    return true;
}

std::vector<ZVSliceRecord::Pointer> slicesFor(const benchmark::State& state)
{
    return state.range(1) ? coveringSlices(int(state.range(0))) : randomSlices(int(state.range(0)));
}

// Stops the program if the two builds disagree, since timing a wrong grid would mean nothing. It
// runs a full cell-by-cell build ahead of the sweep's timed loop, which makes the 1000-slice case
// slow to start.
void checkedOnce(const std::vector<ZVSliceRecord::Pointer>& slices)
{
    if (!sameGrid(buildSliceGrid(slices, imageSize), slicegridreference::build(slices, imageSize))) {
        std::fprintf(stderr, "the sweep and the cell-by-cell build differ for %zu slices\n", slices.size());
        std::abort();
    }
}

void BM_SliceGridSweep(benchmark::State& state)
{
    const auto slices = slicesFor(state);
    checkedOnce(slices);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildSliceGrid(slices, imageSize));
    // Builds the grid once more, off the clock, just to count its entries.
    state.counters["entries"] = double(buildSliceGrid(slices, imageSize).size());
}

void BM_SliceGridCellByCell(benchmark::State& state)
{
    const auto slices = slicesFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(slicegridreference::build(slices, imageSize));
}

void BM_WritingTheCellsOnce(benchmark::State& state)
{
    // The 2n edges of n slices cut an axis into at most 2n + 1 intervals: 50 slices give 101 a
    // side and 10,201 cells, 1000 give 2001 and 4,004,001.
    const std::size_t m = 2 * std::size_t(state.range(0)) + 1;
    for (auto _ : state) {
        std::vector<slicegridreference::Cell> cells(m * m);
        // Every cell is written, so the time covers touching all the memory as well as allocating
        // it.
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i].mark = qint32(i);
        benchmark::DoNotOptimize(cells.data());
    }
}

} // namespace

// Arguments: the number of slices, and 1 for slices covering most of the image.
BENCHMARK(BM_SliceGridSweep)->Args({50, 0})->Args({300, 0})->Args({1000, 0})->Args({300, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceGridCellByCell)->Args({50, 0})->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMillisecond);
// Held to a single iteration, so the library doesn't repeat the largest cell-by-cell build to
// gather more time.
BENCHMARK(BM_SliceGridCellByCell)->Args({1000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritingTheCellsOnce)->Arg(50)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
