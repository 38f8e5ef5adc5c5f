// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs. Products and sums stay apart (no fused
// multiply-add), as in the pixel loop.
#undef HWY_TARGET_INCLUDE
// Must name this very file: foreach_target.h includes it again for each further target, with
// another HWY_NAMESPACE each time. Code that may be defined only once belongs under HWY_ONCE at
// the end.
#define HWY_TARGET_INCLUDE "paint/ZVBitmapDabRows.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "paint/ZVBitmapDabRows.h"

#include <algorithm>
#include <cstring>

// Functions from here to HWY_AFTER_NAMESPACE are compiled with the current target's instructions
// enabled.
HWY_BEFORE_NAMESPACE();
namespace bitmapdab {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Holds the opacity and the three colour bytes spread over whole vectors, so they are set up once
// per LayRows call and not for each row.
template <class DF>
struct Layer {
    DF df;
    hn::Vec<DF> lanesOpacity, first, second, third;

    Layer(float opacity, const std::uint8_t* colour)
        : lanesOpacity(hn::Set(df, opacity))
        , first(hn::Set(df, float(colour[0])))
        , second(hn::Set(df, float(colour[1])))
        , third(hn::Set(df, float(colour[2])))
    {
    }

    // One vector of pixels.
    HWY_INLINE void lay(std::uint8_t* pixels, const std::uint8_t* coverage) const
    {
        // The integer and byte tags have as many lanes as df. With 8 lanes, one call reads 8
        // coverage bytes and reads or writes 32 pixel bytes, so the caller must have that much
        // room.
        const hn::RebindToSigned<DF> di;
        const hn::RebindToUnsigned<DF> du;
        const hn::Rebind<std::uint8_t, decltype(di)> d8;
        const auto byteMask = hn::Set(di, 255);
        const auto zero = hn::Zero(df);
        const auto one = hn::Set(df, 1.0f);
        const auto scale = hn::Set(df, 255.0f);
        const auto c = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, coverage)));
        // Multiplies before dividing, as the plain loop does; another order could round
        // differently and change a byte.
        const auto raw = hn::Div(hn::Mul(c, lanesOpacity), scale);
        // Tested before the cap, which would make a NaN 1.
        const auto lays = hn::Gt(raw, zero);
        const auto a = hn::Min(raw, one);
        // With nothing to lay in the whole vector, the pixels are neither read nor written.
        if (hn::AllFalse(df, lays))
            return;
        const auto keep = hn::Sub(one, a);
        // Highway's loads and stores copy bytes: no aliasing.
        auto* at = reinterpret_cast<std::uint32_t*>(pixels);
        const auto old = hn::BitCast(di, hn::LoadU(du, at));
        // ConvertTo drops the fraction, like the cast in the plain loop. Coverage 128 at opacity
        // 0.5 gives a = 64 / 255 ≈ 0.251; colour 200 over byte 100 is then 50.2 + 74.9 = 125.1,
        // stored as 125. A mean of two bytes stays within 0 to 255, so the results can be shifted
        // and joined without masking.
        const auto channel = [&](const auto& value, const auto& byte) {
            return hn::ConvertTo(di, hn::Add(hn::Mul(value, a), hn::Mul(hn::ConvertTo(df, byte), keep)));
        };
        const auto b0 = channel(first, hn::And(old, byteMask));
        const auto b1 = channel(second, hn::And(hn::ShiftRight<8>(old), byteMask));
        const auto b2 = channel(third, hn::And(hn::ShiftRight<16>(old), byteMask));
        // The lanes are signed, so shifting a pixel with a high top byte drags in copies of the
        // sign bit; the mask removes them. The vector of 255 serves here as alpha's colour.
        const auto b3 = channel(scale, hn::And(hn::ShiftRight<24>(old), byteMask));
        const auto laid = hn::Or(hn::Or(b0, hn::ShiftLeft<8>(b1)), hn::Or(hn::ShiftLeft<16>(b2), hn::ShiftLeft<24>(b3)));
        // Lanes without coverage get their old pixel back, since a negative or NaN opacity leaves
        // no usable value in laid.
        hn::StoreU(hn::BitCast(du, hn::IfThenElse(hn::RebindMask(di, lays), laid, old)), du, at);
    }
};

void LayRows(std::uint8_t* pixels, std::size_t pixelsRowBytes, const std::uint8_t* coverage,
             std::size_t coverageRowBytes, std::size_t count, std::size_t rows, float opacity,
             const std::uint8_t* colour)
{
    using DF = hn::ScalableTag<float>;
    const Layer<DF> layer(opacity, colour);
    const std::size_t lanes = hn::Lanes(layer.df);
    // Splits the row into full vectors and a tail: 21 pixels with 8 lanes give 16 and 5.
    const std::size_t whole = count / lanes * lanes;
    const std::size_t rest = count - whole;
    for (std::size_t row = 0; row < rows; ++row, pixels += pixelsRowBytes, coverage += coverageRowBytes) {
        for (std::size_t i = 0; i < whole; i += lanes)
            layer.lay(pixels + i * 4, coverage + i);
        if (rest == 0)
            continue;
        // The last few pixels through a full vector: the lanes past the end
        // have no coverage and are left.
        HWY_ALIGN std::uint8_t tailPixels[4 * hn::MaxLanes(DF())] = {};
        // Both arrays are as long as a full vector, so the last lay stays inside them; run on the
        // row itself, it would read and write past count pixels.
        HWY_ALIGN std::uint8_t tailCoverage[hn::MaxLanes(DF())] = {};
        std::memcpy(tailPixels, pixels + whole * 4, rest * 4);
        std::memcpy(tailCoverage, coverage + whole, rest);
        layer.lay(tailPixels, tailCoverage);
        // Copies back the real pixels only, so bytes after the row keep their values.
        std::memcpy(pixels + whole * 4, tailPixels, rest * 4);
    }
}

} // namespace HWY_NAMESPACE
} // namespace bitmapdab
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace bitmapdab {

// Builds the table of the LayRows versions that HWY_DYNAMIC_DISPATCH chooses from, so it must
// stand in the namespace that encloses HWY_NAMESPACE.
HWY_EXPORT(LayRows);

void layRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count, float opacity,
            const std::uint8_t colour[3])
{
    // One row needs no stride: the zeros are added only after the row is done.
    HWY_DYNAMIC_DISPATCH(LayRows)(pixels, 0, coverage, 0, count, 1, opacity, colour);
}

void layRows(std::uint8_t* pixels, std::size_t pixelsRowBytes, const std::uint8_t* coverage,
             std::size_t coverageRowBytes, std::size_t count, std::size_t rows, float opacity,
             const std::uint8_t colour[3])
{
    HWY_DYNAMIC_DISPATCH(LayRows)(pixels, pixelsRowBytes, coverage, coverageRowBytes, count, rows, opacity, colour);
}

namespace plain {

void layRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count, float opacity,
            const std::uint8_t colour[3])
{
    for (std::size_t i = 0; i < count; ++i) {
        float a = float(coverage[i]) * opacity / 255;
        // Written as a negation so that a NaN is skipped as well, which a <= 0 would let through.
        if (!(a > 0))
            continue;
        a = std::min(a, 1.0f);
        std::uint8_t* pixel = pixels + i * 4;
        const float keep = 1 - a;
        for (int k = 0; k < 3; ++k)
            pixel[k] = std::uint8_t(float(colour[k]) * a + float(pixel[k]) * keep);
        // Alpha moves towards 255 by the same share: over an alpha of 0, a = 0.5 gives 127.5,
        // stored as 127.
        pixel[3] = std::uint8_t(255 * a + float(pixel[3]) * keep);
    }
}

} // namespace plain
} // namespace bitmapdab
#endif
