/*
 * Turns RGB colours into points of an HSV cone and grades a pixel from 1 down to 0 by its distance
 * from a target point. pixelWeight runs the whole chain, and reference::weightRow repeats it along
 * a row. The vector row restates the same formulas and hands its tail and range 0 to the
 * reference, so a change here has to be made there too.
 */
#include "adjustments/ZVSmartColorDistance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace colordistance {

namespace {

// 1 / √5: the chroma of two colours differs by up to 2, their value by up to 1.
constexpr float kInverseRootFive = 0.4472135955f;

} // namespace

HSV hsvOf(float red, float green, float blue)
{
    const float x = std::min({red, green, blue});
    const float v = std::max({red, green, blue});
    if (v == x)
        return {-1.0f, 0.0f, v};
    float f, i;
    // The least channel picks the two-sector stretch: (1, 0.5, 0) has blue least, so f = 0.5, i =
    // 1 and the hue is 0.5, or 30 degrees.
    if (red == x)
        f = green - blue, i = 3;
    else if (green == x)
        f = blue - red, i = 5;
    else
        f = red - green, i = 1;
    return {i - f / (v - x), (v - x) / v, v};
}

ColorPoint pointOf(const HSV& hsv)
{
    if (hsv.s == 0)
        return {0.0f, 0.0f, hsv.v};
    float sine, cosine;
    ::sincosf(hsv.h * float(std::numbers::pi / 3), &sine, &cosine);
    return {hsv.s * cosine, hsv.s * sine, hsv.v};
}

float similarity(const ColorPoint& a, const ColorPoint& b)
{
    const float dv = a.v - b.v, dx = a.x - b.x, dy = a.y - b.y;
    return 1.0f - kInverseRootFive * std::sqrt(dv * dv + dx * dx + dy * dy);
}

float weightForDissimilarity(float w, float range)
{
    const float wD = range / 3.0f;
    const float mark = wD / 2.0f;
    if (w > wD)
        return 0.0f;
    // At range 0 both limits are 0, so w = 0 has to return here, before the division by wD - mark.
    if (w <= mark)
        return 1.0f;
    return 1.0f - (w - mark) / (wD - mark);
}

float pixelWeight(const float* rgba, const ColorPoint& target, float range)
{
    const float a = rgba[3];
    if (!(a > 0))
        return 0.0f;
    const float k = 1.0f / a;
    const ColorPoint p = pointOf(hsvOf(rgba[0] * k, rgba[1] * k, rgba[2] * k));
    return weightForDissimilarity(1.0f - similarity(p, target), range);
}

namespace reference {

void weightRow(const float* in, float* out, int count, const ColorPoint& target, float range)
{
    for (int i = 0; i < count; ++i, in += 4, out += 4) {
        const float q = pixelWeight(in, target, range);
        out[0] = out[1] = out[2] = q;
        out[3] = 1.0f;
    }
}

} // namespace reference

} // namespace colordistance
