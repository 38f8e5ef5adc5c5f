// Row routines of the compositing kernels whose products and sums must round
// one by one, as their plain loops do: the file is built without
// floating-point contraction, so a vector lane is the plain loop's value to
// the bit and a render does not change with the processor.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ci/CompositingRows.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "ci/CompositingRows.h"

HWY_BEFORE_NAMESPACE();
namespace ci {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void SourceAtop(const float* top, const float* bottom, float* out, int count)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const int N = int(hn::Lanes(df));
    const auto one = hn::Set(df, 1.0f);
    const int total = count * 4;
    // One pixel per 128-bit block: alpha is lane 3 of each.
    for (; i + N <= total; i += N) {
        const auto t = hn::LoadU(df, top + i);
        const auto b = hn::LoadU(df, bottom + i);
        const auto keep = hn::Sub(one, hn::Broadcast<3>(t));
        hn::StoreU(hn::Add(hn::Mul(t, hn::Broadcast<3>(b)), hn::Mul(b, keep)), df, out + i);
    }
    i /= 4;
#endif
    reference::sourceAtopRow(top + 4 * i, bottom + 4 * i, out + 4 * i, count - i);
}

void ScaleByMask(const float* in, const float* mask, const float weights[3], float* out, int count)
{
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> df;
    const int N = int(hn::Lanes(df));
    const auto w0 = hn::Set(df, weights[0]), w1 = hn::Set(df, weights[1]), w2 = hn::Set(df, weights[2]);
    const int total = count * 4;
    for (; i + N <= total; i += N) {
        const auto m = hn::LoadU(df, mask + i);
        const auto grey = hn::Add(hn::Add(hn::Mul(w0, hn::Broadcast<0>(m)), hn::Mul(w1, hn::Broadcast<1>(m))),
                                  hn::Mul(w2, hn::Broadcast<2>(m)));
        hn::StoreU(hn::Mul(hn::LoadU(df, in + i), grey), df, out + i);
    }
    i /= 4;
#endif
    reference::scaleByMaskRow(in + 4 * i, mask + 4 * i, weights, out + 4 * i, count - i);
}

} // namespace HWY_NAMESPACE
} // namespace ci
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace ci {

HWY_EXPORT(SourceAtop);
HWY_EXPORT(ScaleByMask);

void sourceAtopRow(const float* top, const float* bottom, float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(SourceAtop)(top, bottom, out, count);
}

void scaleByMaskRow(const float* in, const float* mask, const float weights[3], float* out, int count)
{
    HWY_DYNAMIC_DISPATCH(ScaleByMask)(in, mask, weights, out, count);
}

namespace reference {

void sourceAtopRow(const float* top, const float* bottom, float* out, int count)
{
    for (int i = 0; i < count * 4; i += 4) {
        const float ba = bottom[i + 3];
        const float k = 1.0f - top[i + 3];
        for (int c = 0; c < 4; ++c)
            out[i + c] = top[i + c] * ba + bottom[i + c] * k;
    }
}

void scaleByMaskRow(const float* in, const float* mask, const float weights[3], float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        const float* m = mask + 4 * i;
        const float grey = weights[0] * m[0] + weights[1] * m[1] + weights[2] * m[2];
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = in[4 * i + c] * grey;
    }
}

} // namespace reference
} // namespace ci
#endif
