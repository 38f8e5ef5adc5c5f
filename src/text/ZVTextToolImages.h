#pragma once

// The text tool's own images, drawn by our code into the kit's image
// registry on first use: "TypeCursor" (the I-beam) and "TextBig" (the
// tool's enlarged icon).

void registerTextToolImages();
