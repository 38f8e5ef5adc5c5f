#pragma once

// The document selection as the image model and its layers see it: an 8-bit
// mask (255 = fully selected) kept bottom-up with its own size and offset.
// The tools' selection model implements it.

#include "platform/Geometry.h"

#include <cstdint>
#include <vector>

class ZVSelectionController {
public:
    virtual ~ZVSelectionController() = default;

    // Whether the selection has a non-empty outline.
    virtual bool hasSelection() const = 0;
    // The selection's bounding rectangle in canvas pixels (y downward).
    virtual platform::Rect selectionRectInViewCoordinates() const = 0;
    // The bounding box of the non-zero mask bytes within the mask, rows from
    // the top; the zero rectangle without a selection.
    virtual platform::Rect _localSelectionRect() const = 0;
    // The mask over a rectangle in mask coordinates: width × height bytes,
    // rows top-down in canvas terms, each 255 − value when inverting.
    virtual std::vector<std::uint8_t> getMaskRegion(const platform::Rect& rect, bool invert = false) const = 0;
};
