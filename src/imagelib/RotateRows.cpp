// Compiled once per vector target by Highway; the dispatcher picks the best
// one the processor runs. Products and sums stay apart (no fused
// multiply-add), as in the pixel loop.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imagelib/RotateRows.cpp"
#include <hwy/foreach_target.h> // must precede highway.h

#include <hwy/highway.h>

#include "imagelib/RotateRows.h"

#include <algorithm>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace imagelib::rotaterows {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DD = hn::ScalableTag<double>;
using DI = hn::Rebind<std::int32_t, DD>;
using D8 = hn::Rebind<std::uint8_t, DD>;

// The bytes of one vector of columns.
HWY_INLINE hn::Vec<D8> TurnedPixels(const PaddedSource& source, hn::Vec<DD> columnCosine, hn::Vec<DD> columnSine,
                                    double rowSine, double rowCosine, std::uint8_t background)
{
    const DD dd;
    const DI di;
    const D8 d8;
    const auto half = hn::Set(dd, 0.5);
    const auto one = hn::Set(dd, 1.0);
    const auto sx = hn::Sub(hn::Add(hn::Sub(columnCosine, hn::Set(dd, rowSine)), hn::Set(dd, source.centreX)), half);
    const auto sy = hn::Sub(hn::Add(hn::Add(columnSine, hn::Set(dd, rowCosine)), hn::Set(dd, source.centreY)), half);
    // Ordered comparisons: a NaN lands outside too.
    const auto lowest = hn::Set(dd, -1.0);
    const auto inside = hn::And(hn::And(hn::Ge(sx, lowest), hn::Lt(sx, hn::Set(dd, source.width))),
                                hn::And(hn::Ge(sy, lowest), hn::Lt(sy, hn::Set(dd, source.height))));
    const auto x0 = hn::Floor(sx);
    const auto y0 = hn::Floor(sy);
    const auto fx = hn::Sub(sx, x0);
    const auto fy = hn::Sub(sy, y0);
    // Outside, the first pixel's neighbours are read and thrown away.
    const auto offset = hn::DemoteTo(
        di, hn::IfThenElseZero(inside, hn::Add(hn::Mul(hn::Add(y0, one), hn::Set(dd, double(source.stride))),
                                               hn::Add(x0, one))));
    // Four bytes from each pixel on: its right neighbour is the second.
    const auto* pixels = reinterpret_cast<const std::int32_t*>(source.bytes);
    const auto above = hn::GatherOffset(di, pixels, offset);
    const auto below = hn::GatherOffset(di, pixels, hn::Add(offset, hn::Set(di, std::int32_t(source.stride))));
    const auto byteMask = hn::Set(di, 255);
    const auto value = [&](auto pair) { return hn::PromoteTo(dd, hn::And(pair, byteMask)); };
    const auto topLeft = value(above);
    const auto topRight = value(hn::ShiftRight<8>(above));
    const auto bottomLeft = value(below);
    const auto bottomRight = value(hn::ShiftRight<8>(below));
    const auto leftWeight = hn::Sub(one, fx);
    const auto top = hn::Add(hn::Mul(topLeft, leftWeight), hn::Mul(topRight, fx));
    const auto bottom = hn::Add(hn::Mul(bottomLeft, leftWeight), hn::Mul(bottomRight, fx));
    const auto sum = hn::Add(hn::Mul(top, hn::Sub(one, fy)), hn::Mul(bottom, fy));
    const auto clamped = hn::Min(hn::Max(sum, hn::Zero(dd)), hn::Set(dd, 255.0));
    // Whole part plus one from a half up: exact, where adding a half first
    // would round just below it up.
    const auto whole = hn::Floor(clamped);
    const auto nearest = hn::Add(whole, hn::IfThenElseZero(hn::Ge(hn::Sub(clamped, whole), half), one));
    return hn::DemoteTo(d8, hn::DemoteTo(di, hn::IfThenElse(inside, nearest, hn::Set(dd, double(background)))));
}

void TurnRow(const PaddedSource& source, const double* columnCosine, const double* columnSine, double rowSine,
             double rowCosine, std::uint8_t background, std::uint8_t* out, std::size_t first, std::size_t end)
{
    const DD dd;
    const D8 d8;
    const std::size_t lanes = hn::Lanes(dd);
    std::size_t dx = first;
    for (; dx + lanes <= end; dx += lanes)
        hn::StoreU(TurnedPixels(source, hn::LoadU(dd, columnCosine + dx), hn::LoadU(dd, columnSine + dx), rowSine,
                                rowCosine, background),
                   d8, out + dx);
    if (dx == end)
        return;
    // The last few columns through a full vector; the lanes past the end
    // are worked out and not stored.
    HWY_ALIGN double cosines[hn::MaxLanes(dd)] = {};
    HWY_ALIGN double sines[hn::MaxLanes(dd)] = {};
    HWY_ALIGN std::uint8_t bytes[hn::MaxLanes(d8)];
    const std::size_t count = end - dx;
    std::copy(columnCosine + dx, columnCosine + end, cosines);
    std::copy(columnSine + dx, columnSine + end, sines);
    hn::Store(TurnedPixels(source, hn::Load(dd, cosines), hn::Load(dd, sines), rowSine, rowCosine, background), d8,
              bytes);
    std::memcpy(out + dx, bytes, count);
}

} // namespace HWY_NAMESPACE
} // namespace imagelib::rotaterows
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace imagelib::rotaterows {

HWY_EXPORT(TurnRow);

void turnRow(const PaddedSource& source, const double* columnCosine, const double* columnSine, double rowSine,
             double rowCosine, std::uint8_t background, std::uint8_t* out, std::size_t first, std::size_t end)
{
    HWY_DYNAMIC_DISPATCH(TurnRow)(source, columnCosine, columnSine, rowSine, rowCosine, background, out, first, end);
}

} // namespace imagelib::rotaterows
#endif
