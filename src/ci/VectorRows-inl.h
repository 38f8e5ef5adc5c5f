// Per-target helpers of the SIMD pixel rows, included by each row file
// once per Highway target (hence the toggling guard instead of a plain one).

#if defined(ZV_CI_VECTOR_ROWS_INL_H) == defined(HWY_TARGET_TOGGLE)
#ifdef ZV_CI_VECTOR_ROWS_INL_H
#undef ZV_CI_VECTOR_ROWS_INL_H
#else
#define ZV_CI_VECTOR_ROWS_INL_H
#endif

#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR
// Runs `op` (one vector of whole pixels in, one out) over count pixels. The
// last partial vector goes through a padded copy, so a pixel gets the same
// bits wherever it falls in a span and a tiled render matches a whole one.
template <class D, class Op>
void ForEachVector(D d, const float* in, float* out, int count, const Op& op)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const std::size_t n = hn::Lanes(d);
    const std::size_t total = std::size_t(count) * 4;
    std::size_t i = 0;
    for (; i + n <= total; i += n)
        hn::StoreU(op(hn::LoadU(d, in + i)), d, out + i);
    if (i == total)
        return;
    HWY_ALIGN float padded[hn::MaxLanes(d)] = {};
    std::copy(in + i, in + total, padded);
    hn::Store(op(hn::Load(d, padded)), d, padded);
    std::copy(padded, padded + (total - i), out + i);
}
#endif

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#endif
