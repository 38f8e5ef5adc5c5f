#pragma once

// Our own artwork for the dark kit's panels, windows, sheets and controls:
// every image is drawn by code at its natural size, in the kit's dark,
// translucent look. The names and sizes are listed in
// resources/controls-images.md.

class UmbraArtwork {
public:
    // Registers every image of the panels, windows, buttons, pop-ups,
    // sliders, steppers and matrix cells with UmbraImages; later calls do nothing.
    static void registerKitImages();
};
