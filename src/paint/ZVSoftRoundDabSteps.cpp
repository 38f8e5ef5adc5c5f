// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs. Products and sums stay apart (no fused
// multiply-add), as in the pixel loop.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "paint/ZVSoftRoundDabSteps.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "ci/VectorRows-inl.h"

#include "paint/ZVSoftRoundDabSteps.h"

#include <algorithm>
#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace softrounddab {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DI>;
using D8 = hn::Rebind<std::uint8_t, DI>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;

using ci::HWY_NAMESPACE::TruncateInRange;

// The fall-off steps of a vector of columns of one row.
struct StepMaker {
    DF df;
    DI di;
    VI zero, coreReach, divisorLanes, last, one;
    VF inverseDivisor, centre, r, scale;

    StepMaker(float centreX, float radius, std::int32_t divisor)
        : zero(hn::Zero(di))
        , coreReach(hn::Set(di, 256 * divisor))
        , divisorLanes(hn::Set(di, divisor))
        , last(hn::Set(di, 255))
        , one(hn::Set(di, 1))
        , inverseDivisor(hn::Set(df, 1.0f / float(divisor)))
        , centre(hn::Set(df, centreX))
        , r(hn::Set(df, radius))
        , scale(hn::Set(df, 65536.0f))
    {
    }

    HWY_INLINE VI steps(std::int64_t firstColumn, VF dy2) const
    {
        const auto column = hn::ConvertTo(df, hn::Iota(di, std::int32_t(firstColumn)));
        const auto dx = hn::Sub(column, centre);
        const auto squared = hn::Mul(dx, dx);
        const auto distance = hn::Sqrt(hn::Add(squared, dy2));
        // Negative reaches truncate to 0 or below and are raised to 0.
        auto reach = hn::Max(zero, TruncateInRange(di, hn::Mul(hn::Sub(r, distance), scale)));
        reach = hn::Min(reach, coreReach);
        // By the reciprocal the quotient is within one of the exact one (it
        // is below 257): corrected.
        auto q = TruncateInRange(di, hn::Mul(hn::ConvertTo(df, reach), inverseDivisor));
        q = hn::IfThenElse(hn::Gt(hn::Mul(q, divisorLanes), reach), hn::Sub(q, one), q);
        q = hn::IfThenElse(hn::Gt(hn::Mul(hn::Add(q, one), divisorLanes), reach), q, hn::Add(q, one));
        return hn::IfThenZeroElse(hn::Gt(q, last), hn::Sub(last, q));
    }
};

void FallOffSteps(std::int64_t firstColumn, int count, std::int64_t firstRow, int rows, float centreX,
                  float centreY, float radius, std::int32_t divisor, std::uint8_t* steps, std::size_t stride)
{
    const StepMaker maker(centreX, radius, divisor);
    const D8 d8;
    const int lanes = int(hn::Lanes(maker.df));
    for (int row = 0; row < rows; ++row) {
        const float dy = float(firstRow + row) - centreY;
        const auto dy2 = hn::Set(maker.df, dy * dy);
        std::uint8_t* rowSteps = steps + std::size_t(row) * stride;
        for (int k = 0; k < count; k += lanes)
            hn::StoreU(hn::DemoteTo(d8, maker.steps(firstColumn + k, dy2)), d8, rowSteps + k);
    }
}

// Pixels laid over at their steps' opacities, as the pixel loop lays them in
// the painting order: channels by single-precision products and one sum,
// truncated; alpha by whole 255ths (x / 255 as (x × 32897) >> 23, exact for
// x ≤ 255 × 255).
struct StepLayer {
    DF df;
    DI di;
    DU du;
    const float* opacity;
    const std::int32_t* opacityBytes;
    std::uint8_t red, green, blue;
    VI byteMask, full, by255;
    VF oneF, redF, greenF, blueF, by255F, halfF;

    StepLayer(const float* opacity, const std::int32_t* opacityBytes, std::uint8_t red, std::uint8_t green,
              std::uint8_t blue)
        : opacity(opacity)
        , opacityBytes(opacityBytes)
        , red(red)
        , green(green)
        , blue(blue)
        , byteMask(hn::Set(di, 255))
        , full(hn::Set(di, 255))
        , by255(hn::Set(di, 32897))
        , oneF(hn::Set(df, 1.0f))
        , redF(hn::Set(df, float(red)))
        , greenF(hn::Set(df, float(green)))
        , blueF(hn::Set(df, float(blue)))
        , by255F(hn::Set(df, 255.0f))
        , halfF(hn::Set(df, 0.5f))
    {
    }

    // A vector of pixels; `first` is the step of its first pixel.
    HWY_INLINE void lay(std::uint8_t* pixels, VI step, int first) const
    {
        layKeeping<false>(pixels, step, first, hn::FirstN(di, 0));
    }

    // The same, the lanes of `leave` keeping their pixels whatever their
    // steps.
    template <bool kLeaves>
    HWY_INLINE void layKeeping(std::uint8_t* pixels, VI step, int first, hn::Mask<DI> leave) const
    {
        // Outside the rim and inside the core a vector's steps are all one:
        // the corners are kept as they are, and the core takes no gathers.
        const bool uniform = hn::AllTrue(di, hn::Eq(step, hn::Set(di, first)));
        if (uniform && opacityBytes[first] == 0 && opacity[first] == 0)
            return;
        const auto a = uniform ? hn::Set(df, opacity[first]) : hn::GatherIndex(df, opacity, step);
        // The 255ths from the opacity itself, one gather fewer: a step of
        // no whole 255th has opacity 0, and a × 255 + ½ in single precision
        // truncates as it does in double.
        const auto ai = uniform ? hn::Set(di, opacityBytes[first])
                                : TruncateInRange(di, hn::Add(hn::Mul(a, by255F), halfF));
        const auto keep = hn::Sub(oneF, a);
        // Highway's loads and stores copy bytes: no aliasing.
        auto* at = reinterpret_cast<std::uint32_t*>(pixels);
        const auto pixel = hn::BitCast(di, hn::LoadU(du, at));
        const auto channel = [&](const VF& colour, const VI& old) {
            return TruncateInRange(di, hn::Add(hn::Mul(colour, a), hn::Mul(hn::ConvertTo(df, old), keep)));
        };
        const auto b = channel(blueF, hn::And(pixel, byteMask));
        const auto g = channel(greenF, hn::And(hn::ShiftRight<8>(pixel), byteMask));
        const auto r = channel(redF, hn::And(hn::ShiftRight<16>(pixel), byteMask));
        const auto oldAlpha = hn::And(hn::ShiftRight<24>(pixel), byteMask);
        const auto alpha = hn::Add(ai, hn::ShiftRight<23>(hn::Mul(hn::Mul(oldAlpha, hn::Sub(full, ai)), by255)));
        auto laid = hn::Or(hn::Or(b, hn::ShiftLeft<8>(g)), hn::Or(hn::ShiftLeft<16>(r), hn::ShiftLeft<24>(alpha)));
        if constexpr (kLeaves)
            laid = hn::IfThenElse(leave, pixel, laid);
        hn::StoreU(hn::BitCast(du, laid), du, at);
    }

    // One pixel, the same arithmetic.
    void layOne(std::uint8_t* pixel, int step) const
    {
        const float a = opacity[step];
        const std::int32_t ai = opacityBytes[step];
        // Kept as it is, as by the vector: a row's last pixels are mostly
        // beyond the rim.
        if (ai == 0 && a == 0)
            return;
        const float keep = 1 - a;
        pixel[0] = std::uint8_t(float(blue) * a + float(pixel[0]) * keep);
        pixel[1] = std::uint8_t(float(green) * a + float(pixel[1]) * keep);
        pixel[2] = std::uint8_t(float(red) * a + float(pixel[2]) * keep);
        pixel[3] = std::uint8_t(ai + pixel[3] * (255 - ai) / 255);
    }
};

// Vectors whose steps are worked out before any of them is laid: the steps
// of one vector and the laying of another then overlap, where a vector at a
// time waits on its square root and its gather in turn.
constexpr int stepBatch = 32;

// Steps and laying, a row at a time over the columns that can hold the
// circle, a batch of vectors at a time.
void PaintRowsBySteps(const PaintingRows& rows, const float* opacity, const std::int32_t* opacityBytes)
{
    const StepMaker maker(rows.centreX, rows.radius, rows.divisor);
    const StepLayer layer(opacity, opacityBytes, rows.red, rows.green, rows.blue);
    const int lanes = int(hn::Lanes(maker.df));
    // A pixel whose reach, in single precision, is below that of the first
    // keeping step is kept: pixels out where that holds in double, with a
    // margin far beyond the rounding, are not visited.
    const double keptReach = double(256 - std::min(255, rows.firstKeepingStep)) * rows.divisor / 65536;
    const double outer = (double(rows.radius) - keptReach) * (1 + 1e-5) + 0.05 + double(rows.radius) * 1e-5;
    const double outerSquared = outer * outer;
    // A pixel a whole pixel inside the core's edge is at step 0 however the
    // single-precision steps round: its vector takes no steps.
    const double innerCore = double(rows.radius) - double(256 * std::int64_t(rows.divisor)) / 65536 - 1;
    const double innerSquared = innerCore > 0 ? innerCore * innerCore : -1;
    const auto coreStep = hn::Zero(maker.di);

    // The batch: each vector's pixels and steps, and for a row's last
    // columns the lanes that are laid, [first, last]; the others keep their
    // pixels. Those vectors end inside the box and may reach back over
    // columns laid by the row's others, so they are laid after all of them.
    struct Vector {
        std::uint8_t* pixels;
        std::int32_t first, last;
    };
    Vector vectors[stepBatch];
    HWY_ALIGN std::int32_t steps[stepBatch * HWY_MAX_BYTES / sizeof(std::int32_t)];
    int count = 0;
    bool hasPartial = false;
    const auto lay = [&] {
        for (int k = 0; k < count; ++k) {
            const Vector& v = vectors[k];
            if (v.first == 0 && v.last == lanes - 1)
                layer.lay(v.pixels, hn::Load(maker.di, steps + k * lanes), steps[k * lanes]);
        }
        if (hasPartial) {
            const auto lane = hn::Iota(maker.di, 0);
            for (int k = 0; k < count; ++k) {
                const Vector& v = vectors[k];
                if (v.first == 0 && v.last == lanes - 1)
                    continue;
                const auto leave = hn::Or(hn::Lt(lane, hn::Set(maker.di, v.first)), hn::Gt(lane, hn::Set(maker.di, v.last)));
                layer.layKeeping<true>(v.pixels, hn::Load(maker.di, steps + k * lanes), steps[k * lanes], leave);
            }
        }
        count = 0;
        hasPartial = false;
    };
    const auto add = [&](std::uint8_t* pixels, VI step, std::int32_t first, std::int32_t last) {
        hn::Store(step, maker.di, steps + count * lanes);
        vectors[count++] = {pixels, first, last};
        hasPartial |= first != 0 || last != lanes - 1;
        if (count == stepBatch)
            lay();
    };

    HWY_ALIGN std::int32_t tail[HWY_MAX_BYTES / sizeof(std::int32_t)];
    for (std::int64_t j = rows.firstRow; j <= rows.lastRow; ++j) {
        const double dyd = double(j) - double(rows.centreY);
        if (dyd * dyd >= outerSquared)
            continue;
        const double halfSpan = std::sqrt(outerSquared - dyd * dyd);
        const auto from = std::max(rows.firstColumn, std::int64_t(std::ceil(double(rows.centreX) - halfSpan)));
        const auto to = std::min(rows.lastColumn, std::int64_t(std::floor(double(rows.centreX) + halfSpan)));
        if (from > to)
            continue;
        // The row's inner core [coreFrom, coreTo]; empty when coreTo < coreFrom.
        std::int64_t coreFrom = 0, coreTo = -1;
        if (dyd * dyd < innerSquared) {
            const double halfCore = std::sqrt(innerSquared - dyd * dyd);
            coreFrom = std::int64_t(std::ceil(double(rows.centreX) - halfCore));
            coreTo = std::int64_t(std::floor(double(rows.centreX) + halfCore));
        }
        const float dy = float(j) - rows.centreY;
        const auto dy2 = hn::Set(maker.df, dy * dy);
        std::uint8_t* row = rows.pixels + std::size_t(j) * rows.rowBytes;
        std::int64_t i = from;
        for (; i + lanes - 1 <= to; i += lanes) {
            // The core takes neither steps nor gathers: laid at once.
            if (i >= coreFrom && i + lanes - 1 <= coreTo)
                layer.lay(row + i * 4, coreStep, 0);
            else
                add(row + i * 4, maker.steps(i, dy2), 0, lanes - 1);
        }
        if (i > to)
            continue;
        // The last columns as one vector that ends inside the box where the
        // box is that wide. The box is this thread's alone, row by row.
        const std::int64_t start = std::min(i, rows.lastColumn - lanes + 1);
        if (start >= rows.firstColumn) {
            add(row + start * 4, maker.steps(start, dy2), std::int32_t(i - start), std::int32_t(to - start));
        } else {
            // Columns no vector of the batch lays.
            hn::Store(maker.steps(i, dy2), maker.di, tail);
            for (int k = 0; i + k <= to; ++k)
                layer.layOne(row + (i + k) * 4, tail[k]);
        }
    }
    lay();
}

void PaintingOpacities(const float* coverage, float dabOpacity, int count, float* opacity,
                       std::int32_t* opacityBytes)
{
    const DF df;
    const DI di;
    const int lanes = int(hn::Lanes(df));
    const auto one = hn::Set(df, 1.0f);
    const auto by255 = hn::Set(df, 255.0f);
    const auto half = hn::Set(df, 0.5f);
    const auto dab = hn::Set(df, dabOpacity);
    int m = 0;
    for (; m + lanes <= count; m += lanes) {
        const auto a = hn::Min(hn::Mul(hn::LoadU(df, coverage + m), dab), one);
        const auto scaled = hn::Mul(a, by255);
        // a × 255 + ½ truncated, as in double: where single precision
        // rounded the sum up to the next whole number, one less.
        auto ai = TruncateInRange(di, hn::Add(scaled, half));
        ai = hn::IfThenElse(hn::RebindMask(di, hn::Gt(hn::Sub(hn::ConvertTo(df, ai), half), scaled)),
                            hn::Sub(ai, hn::Set(di, 1)), ai);
        const auto none = hn::Eq(ai, hn::Zero(di));
        hn::StoreU(hn::IfThenZeroElse(hn::RebindMask(df, none), a), df, opacity + m);
        hn::StoreU(ai, di, opacityBytes + m);
    }
    for (; m < count; ++m) {
        const float a = std::min(coverage[m] * dabOpacity, 1.0f);
        const auto ai = std::int32_t(double(a * 255) + 0.5);
        opacity[m] = ai != 0 ? a : 0;
        opacityBytes[m] = ai;
    }
}

} // namespace HWY_NAMESPACE
} // namespace softrounddab
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace softrounddab {

HWY_EXPORT(FallOffSteps);
HWY_EXPORT(PaintRowsBySteps);
HWY_EXPORT(PaintingOpacities);

void fallOffSteps(std::int64_t firstColumn, int count, std::int64_t firstRow, int rows, float centreX,
                  float centreY, float radius, std::int32_t divisor, std::uint8_t* steps, std::size_t stride)
{
    HWY_DYNAMIC_DISPATCH(FallOffSteps)(firstColumn, count, firstRow, rows, centreX, centreY, radius, divisor, steps,
                                       stride);
}

void paintRowsBySteps(const PaintingRows& rows, const float* opacity, const std::int32_t* opacityBytes)
{
    HWY_DYNAMIC_DISPATCH(PaintRowsBySteps)(rows, opacity, opacityBytes);
}

void paintingOpacities(const float* coverage, float dabOpacity, int count, float* opacity,
                       std::int32_t* opacityBytes)
{
    HWY_DYNAMIC_DISPATCH(PaintingOpacities)(coverage, dabOpacity, count, opacity, opacityBytes);
}

} // namespace softrounddab
#endif
