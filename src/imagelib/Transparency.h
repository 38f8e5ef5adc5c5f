#pragma once

// Whether 8-bit four-channel pixels (alpha the fourth byte) hold anything
// visible: the test behind "is this layer empty".

#include "imagelib/BufferDescription.h"

namespace imagelib {

// Some pixel has a non-zero alpha; false for a buffer without bytes. Rows are
// scanned on all cores and the scan stops at the first such pixel.
bool hasVisiblePixels(const BufferDescription& fourChannel);

} // namespace imagelib
