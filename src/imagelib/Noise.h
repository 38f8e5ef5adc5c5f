#pragma once

// Seeded gaussian noise for buffers of four 16-bit components a pixel.

#include "imagelib/BufferDescription.h"

#include <cstdint>

namespace imagelib {

// Adds to every component a gaussian integer of the given mean and standard
// deviation, saturating at 0 and 65535. The same seed gives the same noise.
void addGaussianNoise16(const BufferDescription& buffer, int mean, int standardDeviation, std::uint32_t seed);

} // namespace imagelib
