#pragma once

// ZVSmartHueController: the seven hue channels' settings (0 Master, 1 Reds
// … 6 Magentas) turned into per-hue tables, and the tables handed to the
// engine as a 360 × 2 lookup image, for the Hue and Saturation and Replace
// Color palettes:
//
//   ZVSmartHueController& hues = ZVSmartHueController::sharedInstance();
//   hues.resetCalculations();
//   hues.setHue(30, 0, 0, ranges, 1);          // each channel
//   hues.calculateHueSaturationTable();
//   ci::Image lut = hues.valuesImageForColorSpace(workingSpace, false);
//
// The lookup image, column i for source hue i: its top row (sampled at
// y = 1.5) holds (HUE_FINAL_[i] / 359, SAT_FINAL_[i] / 200 + 0.5,
// LGH_FINAL_[i] / 200 + 0.5, 1), its bottom row (0, 0, FIN_MASTER_LGH[i] /
// 200 + 0.5, 1): 0.5 means no change. One per process, main thread only.

#include "ci/ColorSpace.h"
#include "ci/Image.h"

#include <array>

class ZVSmartHueController {
public:
    static constexpr int kChannelCount = 7;
    static constexpr int kHueCount = 360;
    using Table = std::array<float, kHueCount>;
    using Ranges = std::array<float, 4>;

    // The channels' default angles: outer left, inner left, inner right, outer right.
    static const std::array<Ranges, kChannelCount>& defaultRanges();

    static ZVSmartHueController& sharedInstance();

    // The identity: every hue to itself, no change; the settings are kept.
    void resetCalculations();
    // Stores a channel's settings and copies its four angles; a channel
    // outside 0 to 6 is a programming error and changes nothing.
    void setHue(float hue, float saturation, float lightness, const float* ranges, int forChannel);
    // Adds every channel's contribution to the tables as they are, then
    // wraps the hues and clamps the changes: call it after resetCalculations.
    void calculateHueSaturationTable();
    // A new lookup image of the tables, over a buffer it owns. Engine images
    // carry no colour-space tag and are read in the working space of
    // whatever renders them, which is what the document's colour space (or
    // none) and a new device RGB for OK would ask for.
    ci::Image valuesImageForColorSpace(const ci::ColorSpace& colorSpace, bool forOKAction) const;

    const Table& hueFinal() const { return HUE_FINAL_; }
    const Table& satFinal() const { return SAT_FINAL_; }
    const Table& lghFinal() const { return LGH_FINAL_; }
    const Table& masterLghFinal() const { return FIN_MASTER_LGH; }

private:
    ZVSmartHueController();

    std::array<float, kChannelCount> _hues_{};
    std::array<float, kChannelCount> _sats_{};
    std::array<float, kChannelCount> _lghs_{};
    std::array<Ranges, kChannelCount> _rans_{};
    Table HUE_FINAL_{};
    Table SAT_FINAL_{};
    Table LGH_FINAL_{};
    Table FIN_MASTER_LGH{};
};
