#pragma once

// ZVBlurFiltersManager: the palettes of Gaussian Blur, Motion Blur, Noise
// Reduction, Zoom Blur, Box Blur and Disc Blur in the common effect form.
// Besides their blocks it adds the transparent background that Motion Blur
// and Noise Reduction blur the layer over: the canvas with a one-pixel margin
// on every side, built at the first preview or OK of an opening and kept
// until OK or Cancel, so each opening fits the canvas of its time.

#include "effects/ZVEffectFilterManager.h"

#include "ci/Image.h"

class ZVBlurFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("BlurFilters");

    ZVBlurFiltersManager();

    const ci::Image& transBackgroundCache() const { return _transBackgroundCache; }

protected:
    void prepareOperation(std::size_t filter, ZVFilterOperation& operation, bool commit) override;
    void didCommit(std::size_t filter) override;
    void willCancel(std::size_t filter) override;

private:
    static std::vector<Declaration> blocks();
    bool usesBackground(std::size_t filter) const;

    ci::Image _transBackgroundCache;
};
