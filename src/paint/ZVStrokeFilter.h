#pragma once

// ZVStrokeFilter: the alpha edge of "inputImage" as an anti-aliased stroke
// of "inputWidth" pixels (1 to 100) in "inputColor", drawn inside (0),
// centred on (1) or outside (2) the edge ("inputStrokeType"). The shape is
// grown by one 3 x 3 pass per pixel of width. The passes can be kept and
// handed back: "outputUpdatedCache" holds the inside and outside spread
// after "inputWidth" passes; set it as "inputCache" with its pass count in
// "inputCachedIterationsCount" and later strokes of any width up to that
// count come from it without new passes. The cache holds raw float values
// (-1000 to above 100): keep it in an RGBA float ci::ImageAccumulator.
// "outputAdjustedLayerImage" is the input with its soft edges made more or
// less opaque by "inputStrokeOpacity", so the stroke joins it without a seam.
//
//   registerPaintFilters();
//   auto stroke = ci::Filter::filterWithName("ZVStrokeFilter");
//   stroke->setValue(shape, "inputImage");
//   stroke->setValue(4, "inputWidth");
//   ci::Image band = stroke->outputImage();

#include "ci/Filter.h"

class ZVStrokeFilter final : public ci::Filter {
public:
    enum StrokeType { Inside = 0, Centre = 1, Outside = 2 };

    ZVStrokeFilter() : Filter(description()) {}
    static const ci::FilterDescription& description();

    // From the cache when "inputCache" is set, else from scratch.
    ci::Image outputImage() const override;
    ci::Value otherOutput(const QString& key) const override;

    ci::Image outputImageFromScratch() const;
    ci::Image outputImageFromCache() const;
    ci::Image outputUpdatedCache() const;
    ci::Image outputAdjustedLayerImage() const;

    // The spreading passes the outputs have asked the engine for since the
    // process started (the merged first pass of a cache counts once): what
    // callers of the cache are held to.
    static long passesRequested();

    // Passes first ... last of `image` over `definition`.
    static ci::Image applyStrokeFromIteration(int first, int last, const ci::Image& image,
                                              const ci::Rect& definition);

private:
    // "inputWidth" within 1 ... 100.
    int width() const;
    int strokeType() const;
    // The input's extent in whole pixels; null when there is no input or it is infinite.
    ci::Rect definition() const;
};
