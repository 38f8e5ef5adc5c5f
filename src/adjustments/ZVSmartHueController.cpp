/*
 * Builds four 360-entry tables from the settings of seven hue bands and packs them into a two-row
 * float image. The settings stored by setHue outlive a reset, while the tables accumulate, so
 * calculating twice without resetCalculations between would add every band twice. Hue and
 * saturation changes of all channels meet in the same tables; lightness is split between channel 0
 * and the others. The image gets its own copy of the values, so later calculations leave it alone.
 */
#include "adjustments/ZVSmartHueController.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <memory>

const std::array<ZVSmartHueController::Ranges, ZVSmartHueController::kChannelCount>&
ZVSmartHueController::defaultRanges()
{
    // Neighbouring bands share their fades: 15 to 45 is the fade-out of channel 1 and the fade-in
    // of channel 2, so at 30 each weighs 0.5 and the two add up to 1.
    static const std::array<Ranges, kChannelCount> ranges = {{{0, 0, 359, 359},
                                                              {315, 345, 15, 45},
                                                              {15, 45, 75, 105},
                                                              {75, 105, 135, 165},
                                                              {135, 165, 195, 225},
                                                              {195, 225, 255, 285},
                                                              {255, 285, 315, 345}}};
    return ranges;
}

ZVSmartHueController& ZVSmartHueController::sharedInstance()
{
    static ZVSmartHueController controller;
    return controller;
}

ZVSmartHueController::ZVSmartHueController()
{
    _rans_ = defaultRanges();
    resetCalculations();
}

void ZVSmartHueController::resetCalculations()
{
    for (int i = 0; i < kHueCount; ++i)
        HUE_FINAL_[std::size_t(i)] = float(i);
    SAT_FINAL_.fill(0.0f);
    LGH_FINAL_.fill(0.0f);
    FIN_MASTER_LGH.fill(0.0f);
}

void ZVSmartHueController::setHue(float hue, float saturation, float lightness, const float* ranges, int forChannel)
{
    ZV_ASSERT(forChannel >= 0 && forChannel < kChannelCount && ranges, "A hue channel is 0 to 6, with four angles.");
    // Repeats the assertion's condition so that a bad channel never indexes the arrays, even where
    // the assertion does not stop the run.
    if (forChannel < 0 || forChannel >= kChannelCount || !ranges)
        return;
    const auto c = std::size_t(forChannel);
    _hues_[c] = hue;
    _sats_[c] = saturation;
    _lghs_[c] = lightness;
    std::copy(ranges, ranges + 4, _rans_[c].begin());
}

void ZVSmartHueController::calculateHueSaturationTable()
{
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        int a[4];
        for (std::size_t k = 0; k < 4; ++k)
            a[k] = int(std::trunc(_rans_[c][k]));
        // A band through 0 is shifted to start at 0, and its table indices back.
        int A[4] = {a[0], a[1], a[2], a[3]};
        int offset = 0;
        // Any step down among the four angles means that the band crosses 0. For 315, 345, 15, 45
        // the shift is 45, A becomes 0, 30, 60, 90 and offset is −45, so position 60 maps back to
        // hue 15.
        if (a[2] > a[3] || a[1] > a[2] || a[0] > a[1]) {
            const int shift = 360 - a[0];
            A[0] = 0;
            for (int k = 1; k < 4; ++k) {
                A[k] = a[k] + shift;
                if (A[k] > 359)
                    A[k] -= 360;
                if (A[k] < 0)
                    A[k] += 360;
            }
            offset = -shift;
        }
        // A single wrap is enough only while the angles stay within 0 to 359.
        const auto index = [offset](int x) {
            int i = offset + x;
            if (i < 0)
                i += 360;
            else if (i > 359)
                i -= 360;
            return std::size_t(i);
        };
        const float hue = _hues_[c], sat = _sats_[c], lgh = _lghs_[c];
        Table& lightness = c == 0 ? FIN_MASTER_LGH : LGH_FINAL_;
        // The fade-in stops short of A[1], which the plateau counts. Its ceil pairs with the floor
        // of the fade-out: two neighbours both at hue 25 give 13 + 12 = 25 halfway through their
        // overlap. Equal angles skip the loop, and with it the division by zero.
        for (int k = 0; k < A[1] - A[0]; ++k) {
            const float t = float(k) / float(A[1] - A[0]);
            const std::size_t i = index(A[0] + k);
            HUE_FINAL_[i] += std::ceil(hue * t);
            SAT_FINAL_[i] += std::round(sat * t);
            lightness[i] += std::round(t * lgh);
        }
        for (int x = A[1]; x <= A[2]; ++x) {
            const std::size_t i = index(x);
            HUE_FINAL_[i] += std::round(hue);
            SAT_FINAL_[i] += std::round(sat);
            lightness[i] += std::round(lgh);
        }
        // Starts at 1 because the plateau has already counted A[2]; the last step, at A[3], has
        // weight 0.
        for (int j = 1; j <= A[3] - A[2]; ++j) {
            const float t = 1.0f - float(j) / float(A[3] - A[2]);
            const std::size_t i = index(A[2] + j);
            HUE_FINAL_[i] += std::floor(hue * t);
            SAT_FINAL_[i] += std::round(sat * t);
            lightness[i] += std::round(t * lgh);
        }
    }
    // Wrapping and clamping wait until every channel has been added, so they act on the sums: 350
    // + 25 becomes 15, and saturation changes of 80 and 60 end at 100.
    for (std::size_t i = 0; i < kHueCount; ++i) {
        float& hue = HUE_FINAL_[i];
        hue = std::round(hue);
        // Exactly 360 stays: it reads as the top of the lookup's range.
        while (hue < 0.0f)
            hue += 360.0f;
        while (hue > 360.0f)
            hue -= 360.0f;
        for (Table* change : {&SAT_FINAL_, &LGH_FINAL_, &FIN_MASTER_LGH})
            (*change)[i] = std::clamp((*change)[i], -100.0f, 100.0f);
    }
}

ci::Image ZVSmartHueController::valuesImageForColorSpace(const ci::ColorSpace&, bool) const
{
    constexpr int kRowFloats = 4 * kHueCount;
    auto pixels = std::make_shared<std::array<float, 2 * kRowFloats>>();
    // Maps −100 to 100 onto 0 to 1, so a change of 50 is stored as 0.75.
    const auto change = [](float percent) { return (percent / 100.0f) / 2.0f + 0.5f; };
    for (std::size_t i = 0; i < kHueCount; ++i) {
        float* top = pixels->data() + 4 * i;
        top[0] = HUE_FINAL_[i] / 359.0f;
        top[1] = change(SAT_FINAL_[i]);
        top[2] = change(LGH_FINAL_[i]);
        top[3] = 1.0f;
        float* bottom = top + kRowFloats;
        bottom[0] = 0.0f;
        bottom[1] = 0.0f;
        bottom[2] = change(FIN_MASTER_LGH[i]);
        bottom[3] = 1.0f;
    }
    // The shared pointer goes along with the raw one to keep the buffer alive for the image after
    // this method returns.
    return ci::Image::imageWithBitmap(pixels->data(), kRowFloats * std::ptrdiff_t(sizeof(float)), kHueCount, 2,
                                      ci::PixelFormat::RGBAf, pixels);
}
