#pragma once

// The five colour stops, some translucent, that the gradient benchmarks draw.

#include "paint/TinctColorStop.h"
#include "model/ZVColor.h"

#include <vector>

namespace gradientbench {

inline std::vector<TinctColorStop::Pointer> fiveStops()
{
    const float stops[5][5] = {
        {0.9f, 0.1f, 0.1f, 1, 0}, {0.2f, 0.8f, 0.3f, 0.6f, 0.2f}, {0.1f, 0.2f, 0.9f, 1, 0.45f},
        {0.95f, 0.9f, 0.2f, 0.8f, 0.7f}, {0.3f, 0.3f, 0.3f, 1, 1}};
    std::vector<TinctColorStop::Pointer> array;
    for (const auto& s : stops)
        array.push_back(TinctColorStop::initWithColor(ZVColor::colorWithRed(s[0], s[1], s[2], s[3]), s[4]));
    return array;
}

} // namespace gradientbench
