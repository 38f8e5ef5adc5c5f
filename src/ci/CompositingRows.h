#pragma once

// Rows of the compositing kernels that mask one image by another, vectorised
// with Highway and chosen for the processor at run time, every value the
// plain loop's (the reference the tests compare against).

namespace ci {

// out = top × bottom.alpha + bottom × (1 − top.alpha), premultiplied.
void sourceAtopRow(const float* top, const float* bottom, float* out, int count);
// Every channel of `in` times the weighted sum of the mask pixel's red,
// green and blue: weights[0]·r + weights[1]·g + weights[2]·b.
void scaleByMaskRow(const float* in, const float* mask, const float weights[3], float* out, int count);

namespace reference {
void sourceAtopRow(const float* top, const float* bottom, float* out, int count);
void scaleByMaskRow(const float* in, const float* mask, const float weights[3], float* out, int count);
} // namespace reference

} // namespace ci
