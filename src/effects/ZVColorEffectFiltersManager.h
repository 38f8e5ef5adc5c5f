#pragma once

// ZVColorEffectFiltersManager: the palettes of Color Monochrome, Sepia Tone,
// Color Map and Gamma Adjust in the common effect form. Color Monochrome
// tints with the foreground colour as it is at each preview and at OK;
// Color Map maps the layer through the image in its well, "Rainbow.tiff"
// until another image is dropped there.

#include "effects/ZVEffectFilterManager.h"

class ZVColorEffectFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("ColorEffectFilters");
    // The well's opening image: a left-to-right hue ramp of our own.
    static inline const QString rainbowImageName = QStringLiteral("Rainbow.tiff");

    ZVColorEffectFiltersManager();

    static void registerImages();

protected:
    void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                        bool commit) override;

private:
    static std::vector<Declaration> blocks();
};
