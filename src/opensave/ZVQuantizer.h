#pragma once

// The colour quantiser of the web optimisers: a palette of at most the asked
// number of colours for pixels of 4 bytes, red, green, blue, alpha (alpha 0
// or 255), and the index of each pixel's nearest entry, without dithering.
//
// The palette: locked colours first, exact, counted among the asked colours;
// then, when the picture has no more distinct colours than are left, those
// colours exactly, else boxes of the opaque pixels' colour histogram cut
// where the variance falls most (Wu's method), each entry the mean of its
// box. Ignored colours never enter; their pixels take the nearest entry.
// When alpha is supported and a pixel has alpha 0, entry 0 is the
// transparent one (the colour of the first such pixel) and counts too.

#include "imagelib/BufferDescription.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace opensave {

class ZVQuantizer {
public:
    // 256 colours of 3 bytes and room to spare, as the callers keep it.
    static constexpr std::size_t kColorTableBytes = 2304;

    // `desiredColors` is kept within 2 to 256. `output` receives width ×
    // height indexes, row after row; `outputMap` kColorTableBytes bytes, 3 a
    // colour (red, green, blue), zero after the last; `returnedColors` the
    // palette's size (1 or more); `transparentIndex`, when alpha is
    // supported and some pixel has alpha 0, that entry, else −1. Locked and
    // ignored colours are packed as red × 65536 + green × 256 + blue. False
    // only for an empty picture.
    static bool quantizeRGBBuffer(const imagelib::BufferDescription& rgba, int desiredColors, std::uint8_t* output,
                                  std::uint8_t* outputMap, int* returnedColors, bool supportAlpha,
                                  int* transparentIndex, const QList<quint32>& lockedColors = {},
                                  const QList<quint32>& ignoredColors = {});

    // The same for pixels of 4 bytes, alpha, red, green, blue, each row asked
    // for as it is read: a pass asks for the rows top first, once each, and a
    // row stays readable until the next is asked for. A few passes are made.
    using RowSource = std::function<const std::uint8_t*(std::size_t row)>;
    static bool quantizeARGBRows(std::size_t width, std::size_t height, const RowSource& rowAt, int desiredColors,
                                 std::uint8_t* output, std::uint8_t* outputMap, int* returnedColors,
                                 bool supportAlpha, int* transparentIndex, const QList<quint32>& lockedColors = {},
                                 const QList<quint32>& ignoredColors = {});
};

} // namespace opensave
