#pragma once

// The art of the curves editor: its three cursors, the point boxes and the
// two value labels' bubbles, drawn by our own code and registered by name
// with the kit's images once per process (listed in
// resources/adjustments-images.md).

namespace ZVCurvesImages {

// Registers every image once; later calls do nothing.
void registerImages();

} // namespace ZVCurvesImages
