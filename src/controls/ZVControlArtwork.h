#pragma once

// Our own artwork for the kit's lists, tab strips, separator lines, progress
// views, spinners, the centre control's rope and the colour picker's loupe,
// registered with the kit's named images. Every class that draws one of these
// images calls registerImages() before it first loads one; later calls do
// nothing.

class ZVControlArtwork {
public:
    static void registerImages();
};
