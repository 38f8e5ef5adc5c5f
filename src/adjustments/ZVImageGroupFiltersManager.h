#pragma once

// ZVImageGroupFiltersManager: the one manager of the Image menu's adjustment
// palettes, in the common effect form. So far Brightness And Contrast,
// Exposure, Posterize, Threshold and Shadow / Highlight, each a block; the
// other adjustments add their palettes here. Its palettes differ from the
// effect palettes in that:
// - opening one flushes no layer cache, and the document's slices pause
//   their live preview from the opening to the end of the modal run (also
//   for an identifier that opens nothing);
// - previews work at the canvas's level of detail on the visible pixels;
// - OK never becomes the filter the repeat command replays.
//
//   ZVFilterManager::registerClass("ZVImageGroupFiltersManager",
//       [] { return std::make_unique<ZVImageGroupFiltersManager>(); }, ZVImageGroupFiltersManager::filterIDs());

#include "effects/ZVEffectFilterManager.h"

class ZVImageGroupFiltersManager : public ZVEffectFilterManager {
public:
    static inline const QString nibName = QStringLiteral("ImageGroupFilters");

    // The blocks' order, which is also the order identifiers are matched in.
    enum Block : std::size_t { BrightnessAndContrast, Exposure, Posterize, Threshold, ShadowHighlight };

    ZVImageGroupFiltersManager();

    // The identifiers that open a palette so far.
    static QStringList filterIDs();
    // The contrast slider's value to the filter's contrast: 0.25 at 0, 1 at
    // 100, 4 at 200, four times steeper above 100.
    static float brightcon_contrastFilterValueFromSliderValue(float value);

    bool shouldDisableCacheBeforeFilterOperation() const override { return false; }

protected:
    void openingWillDispatch(const QString& filterID) override;
    void openingDidEnd(const QString& filterID) override;
    void prepareOperation(std::size_t filter, ZVFilterOperation& operation, bool commit) override;
    void configureChain(std::size_t filter, ZVFilterOperation::FilterChain& chain, const ChainValues& made,
                        bool commit) override;

private:
    static std::vector<Declaration> blocks();
};
