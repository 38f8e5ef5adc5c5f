#pragma once

// The part of an area of premultiplied blue, green, red, alpha pixels to
// keep when the chosen sides lose their background rows and columns.
// Background is a transparent pixel (mode 0), or one whose colour equals the
// top-left pixel's (mode 1) or the bottom-right pixel's (any other mode),
// alpha aside. The sides are scanned left, top, right, bottom; each leaves at
// least one row and one column, and a part one column wide or one row tall
// gives the whole area back.
//
//   const platform::Rect keep = ZVTrimScan::keptRect(bytes, rowBytes, 100, 80, 0, ZVTrimScan::allSides);

#include "platform/Geometry.h"

#include <cstddef>
#include <cstdint>

struct ZVTrimSides {
    bool top = true;
    bool right = true;
    bool bottom = true;
    bool left = true;
};

class ZVTrimScan {
public:
    using Sides = ZVTrimSides;
    static constexpr Sides allSides{};

    // In the area's pixels, (0, 0) at its top-left; the zero rectangle for
    // an empty area. Rows are scanned in parallel, each read once.
    static platform::Rect keptRect(const std::uint8_t* bytes, std::size_t rowBytes, std::int64_t width,
                                   std::int64_t height, std::int32_t mode, Sides sides);
};
