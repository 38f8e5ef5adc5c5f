// Emptiness of an empty 8000 × 8000 layer (every row is read) beside a plain
// sum of the same bytes in the same bands, at 1 and 8 threads.

// Before Qt, whose emit keyword the library uses as a name.
#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include "layers_palette/ZVLayersController.h"
#include "model/ZVImageBuffer.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Both benchmarks read one buffer, created on the first call and kept until exit. Each fetches it
// before its timing loop, so creating it is never timed.
const ZVImageBuffer::Pointer& emptyLayer()
{
    static const auto buffer = ZVImageBuffer::initWithSize({8000, 8000});
    return buffer;
}

void BM_isLayerEmpty(benchmark::State& state)
{
    const auto& buffer = emptyLayer();
    // The arena caps the threads that TBB work started inside execute() may use. The calling
    // thread counts, so an argument of 1 keeps the work on that thread.
    tbb::task_arena arena(int(state.range(0)));
    for (auto _ : state) {
        bool empty = false;
        arena.execute([&] {
            empty = ZVLayersController::isBufferEmpty(static_cast<const std::uint8_t*>(buffer->bytes()), buffer->bufferWidth(),
                                                      buffer->bufferHeight(), buffer->rowBytes());
        });
        benchmark::DoNotOptimize(empty);
    }
    // 8000 × 8000 × 4 = 256,000,000 bytes per iteration; any padding at the row ends is left out.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(buffer->bufferHeight() * buffer->bufferWidth() * 4));
}
BENCHMARK(BM_isLayerEmpty)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_plainSum(benchmark::State& state)
{
    const auto& buffer = emptyLayer();
    const auto* bytes = static_cast<const std::uint8_t*>(buffer->bytes());
    // In bytes, 32,000 here. Rows are stepped by rowBytes, which may be larger, so padding is
    // never summed.
    const std::size_t width = buffer->bufferWidth() * 4;
    const std::size_t rowBytes = buffer->rowBytes();
    tbb::task_arena arena(int(state.range(0)));
    for (auto _ : state) {
        std::uint64_t sum = 0;
        arena.execute([&] {
            // A range splits only while it holds more than 64 rows, so halving 8000 can reach 125
            // and then 62 and 63, but no further.
            sum = tbb::parallel_reduce(
                tbb::blocked_range<std::size_t>(0, buffer->bufferHeight(), 64), std::uint64_t(0),
                [&](const tbb::blocked_range<std::size_t>& band, std::uint64_t partial) {
                    // TBB may hand in the sum of an earlier band, so the loop must add to partial
                    // and not start from zero.
                    for (std::size_t y = band.begin(); y != band.end(); ++y)
                        for (std::size_t x = 0; x < width; ++x)
                            partial += bytes[y * rowBytes + x];
                    return partial;
                },
                [](std::uint64_t a, std::uint64_t b) { return a + b; });
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(buffer->bufferHeight() * width));
}
BENCHMARK(BM_plainSum)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
