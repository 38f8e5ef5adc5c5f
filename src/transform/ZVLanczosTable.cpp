/*
 * Computes normalised weights for each phase, packs them into 16-bit values and unpacks those
 * again. decodedWeights reads tableData, which calls phaseWeights, so decoded weights carry the
 * stored table's rounding. Both tables are function-local statics, built on the first call and
 * then kept.
 */
#include "transform/ZVLanczosTable.h"

#include <cmath>
#include <numbers>

namespace zvlanczos {

std::array<float, tapCount> phaseWeights(int phase)
{
    const float u = (float(phase) + 0.5f) / float(phaseCount);
    std::array<float, tapCount> weights{};
    float sum = 0;
    for (int k = 0; k < tapCount; ++k) {
        const float x = std::abs(float(k) + u - 3.5f);
        float w = 0;
        if (x < 0.000001f) {
            w = 1;
        } else if (x <= 4) {
            const double px = std::numbers::pi * double(x);
            const float pxf = float(px);
            w = 4 * float(std::sin(px)) * float(std::sin(px / 4)) / (pxf * pxf);
        }
        weights[std::size_t(k)] = w;
        sum += w;
    }
    for (float& w : weights)
        w /= sum;
    return weights;
}

const std::array<std::uint16_t, phaseCount * tapCount>& tableData()
{
    static const auto data = [] {
        std::array<std::uint16_t, phaseCount * tapCount> table{};
        for (int p = 0; p < phaseCount; ++p) {
            const std::array<float, tapCount> w = phaseWeights(p);
            for (int k = 0; k < tapCount; ++k) {
                // Tap 6 of phase 10 has row 1 and channel 2, so it lands at 1 × 2048 + 40 + 2 =
                // 2090.
                const int row = k / 4, channel = k % 4;
                // A weight of 0 gives 32767.5, cut to 32767, which decodes to about −0.000015
                // rather than exactly 0.
                table[std::size_t(row * phaseCount * 4 + p * 4 + channel)] =
                    std::uint16_t((w[std::size_t(k)] / 2 + 0.5f) * 65535.0f);
            }
        }
        return table;
    }();
    return data;
}

const float* decodedWeights(int phase)
{
    static const auto decoded = [] {
        std::array<float, phaseCount * tapCount> weights{};
        const auto& table = tableData();
        for (int p = 0; p < phaseCount; ++p)
            for (int k = 0; k < tapCount; ++k) {
                const std::uint16_t c = table[std::size_t((k / 4) * phaseCount * 4 + p * 4 + k % 4)];
                weights[std::size_t(p * tapCount + k)] = (float(c) / 65535.0f - 0.5f) * 2;
            }
        return weights;
    }();
    // Points at tapCount floats in static storage, so the caller must not free them; phase must be
    // 0 to 511.
    return decoded.data() + std::size_t(phase) * tapCount;
}

} // namespace zvlanczos
