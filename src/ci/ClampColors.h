#pragma once

// The clamp that filter chains put after every filter: every component of
// the unpremultiplied colour, alpha too, to 0 to 1, as a colour kernel (it
// fuses with the kernels before it). A render to 8-bit pixels does it in
// the store instead of a pass of its own.

#include "ci/Image.h"

namespace ci {

class ImageNode;

Image clampColors(const Image& input);
// The node's input where the node is that clamp over the input's whole
// extent, else null.
const ImageNode* clampedInput(const ImageNode& node);

} // namespace ci
