// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs. Products and sums stay apart (no fused
// multiply-add), as in the pixel loop.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "paint/ZVBitmapDabRows.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "paint/ZVBitmapDabRows.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace bitmapdab {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void LayRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count, float opacity,
            const std::uint8_t* colour)
{
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::Rebind<std::uint8_t, decltype(di)> d8;
    const auto byteMask = hn::Set(di, 255);
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    const auto lanesOpacity = hn::Set(df, opacity);
    const auto scale = hn::Set(df, 255.0f);
    const auto first = hn::Set(df, float(colour[0]));
    const auto second = hn::Set(df, float(colour[1]));
    const auto third = hn::Set(df, float(colour[2]));
    const std::size_t lanes = hn::Lanes(df);
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        const auto c = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, coverage + i)));
        const auto raw = hn::Div(hn::Mul(c, lanesOpacity), scale);
        // Tested before the cap, which would make a NaN 1.
        const auto lays = hn::Gt(raw, zero);
        const auto a = hn::Min(raw, one);
        if (hn::AllFalse(df, lays))
            continue;
        const auto keep = hn::Sub(one, a);
        // Highway's loads and stores copy bytes: no aliasing.
        auto* at = reinterpret_cast<std::uint32_t*>(pixels + i * 4);
        const auto old = hn::BitCast(di, hn::LoadU(du, at));
        const auto channel = [&](const auto& value, const auto& byte) {
            return hn::ConvertTo(di, hn::Add(hn::Mul(value, a), hn::Mul(hn::ConvertTo(df, byte), keep)));
        };
        const auto b0 = channel(first, hn::And(old, byteMask));
        const auto b1 = channel(second, hn::And(hn::ShiftRight<8>(old), byteMask));
        const auto b2 = channel(third, hn::And(hn::ShiftRight<16>(old), byteMask));
        const auto b3 = channel(scale, hn::And(hn::ShiftRight<24>(old), byteMask));
        const auto laid = hn::Or(hn::Or(b0, hn::ShiftLeft<8>(b1)), hn::Or(hn::ShiftLeft<16>(b2), hn::ShiftLeft<24>(b3)));
        hn::StoreU(hn::BitCast(du, hn::IfThenElse(hn::RebindMask(di, lays), laid, old)), du, at);
    }
    if (i < count)
        plain::layRow(pixels + i * 4, coverage + i, count - i, opacity, colour);
}

} // namespace HWY_NAMESPACE
} // namespace bitmapdab
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace bitmapdab {

HWY_EXPORT(LayRow);

void layRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count, float opacity,
            const std::uint8_t colour[3])
{
    HWY_DYNAMIC_DISPATCH(LayRow)(pixels, coverage, count, opacity, colour);
}

namespace plain {

void layRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count, float opacity,
            const std::uint8_t colour[3])
{
    for (std::size_t i = 0; i < count; ++i) {
        float a = float(coverage[i]) * opacity / 255;
        if (!(a > 0))
            continue;
        a = std::min(a, 1.0f);
        std::uint8_t* pixel = pixels + i * 4;
        const float keep = 1 - a;
        for (int k = 0; k < 3; ++k)
            pixel[k] = std::uint8_t(float(colour[k]) * a + float(pixel[k]) * keep);
        pixel[3] = std::uint8_t(255 * a + float(pixel[3]) * keep);
    }
}

} // namespace plain
} // namespace bitmapdab
#endif
