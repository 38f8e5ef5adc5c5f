#pragma once

// What the gradient library asks of the gradient tool: redraw its picture in
// the tools palette, play its little gradient animation, and hear once that
// the Gradients palette is set up. The tool of class "ZVGradientTool" answers
// these when it implements this interface; while a placeholder stands in for
// it, nothing happens.

class ZVGradientToolThumbnails {
public:
    virtual ~ZVGradientToolThumbnails() = default;
    virtual void updateToolsPaletteGradientsThumbnail() = 0;
    virtual void animateGradients() = 0;
    virtual void gradientsControllerLoaded() = 0;
};
