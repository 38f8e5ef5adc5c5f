#pragma once

// The processor time of the fastest of a few runs of some work. A test that
// must show work growing linearly compares two sizes by their fastest runs
// in processor time of this process, so that the other programs of a busy
// machine stay out of the ratio.
//
//   const double small = zvtest::fastestRunCpuSeconds(3, [&] { read(smallFile); });
//   const double large = zvtest::fastestRunCpuSeconds(3, [&] { read(largeFile); });
//   EXPECT_LT(large, 24 * small); // 8 times the work: well short of 64 times the time

#include <algorithm>
#include <limits>

#include <time.h>

namespace zvtest {

inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <typename Work>
double fastestRunCpuSeconds(int runs, Work&& work)
{
    double fastest = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        const double start = processCpuSeconds();
        work();
        fastest = std::min(fastest, processCpuSeconds() - start);
    }
    return fastest;
}

} // namespace zvtest
