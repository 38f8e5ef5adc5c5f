#pragma once

// The vectorised inner loops behind Convolution.h, chosen for the running
// processor. Each walks rows given as an array of pointers, so callers can
// stand a shared row of zeros in for rows outside a source. Counts are in
// floats and are multiples of 4 (whole RGBA pixels).

#include <cstddef>

namespace ci::convolution {

// out[i] = sum over t of weights[t] * inputs[t][i], for i < count.
void weightedSum(float* out, const float* const* inputs, const float* weights, int taps,
    std::size_t count);
// out[i] += the same sum.
void weightedSumAdd(float* out, const float* const* inputs, const float* weights, int taps,
    std::size_t count);

// A symmetric recursive filter made of two second-order sections run forward
// (causal) and backward (anticausal) and summed; the gains are each part's
// response to a constant 1 and add up to 1.
struct RecursiveSection {
    float b0 = 0, b1 = 0; // forward feed: x[n], x[n - 1]
    float c1 = 0, c2 = 0; // backward feed: x[n + 1], x[n + 2]
    float a1 = 0, a2 = 0; // feedback, the same both ways
    float causalGain = 0;
    float anticausalGain = 0;
};
struct RecursiveFilter {
    RecursiveSection sections[2];
};

// Filters down the rows: outputs[n] (null when not wanted) receives the
// filtered inputs[n], floats [first, first + count) of each row. Before row 0
// the input is taken to repeat inputs[0], after the last row inputs[rows - 1].
void recursiveFilterRows(const float* const* inputs, float* const* outputs, int rows,
    std::size_t first, std::size_t count, const RecursiveFilter& filter);

// Running box sums down the rows: for n in [reach, rows - reach), outputs[n]
// (null when not wanted) = (sum of inputs[n - whole .. n + whole]
// + fraction * (inputs[n - whole - 1] + inputs[n + whole + 1])) * scale,
// where reach = whole + 1.
void boxSumRows(const float* const* inputs, float* const* outputs, int rows, int whole,
    float fraction, float scale, std::size_t first, std::size_t count);

// The noise-reduction mean along a row: output pixel x is the mean of the
// 3 x 3 pixels around it whose luma differs from its own by less than the
// threshold, itself always counted. rows[j] and lumas[j] are the source rows
// above, at and below the output row, from the pixel left of output pixel 0;
// a pixel's luma is repeated in its four floats.
void selectiveMeanRow(float* out, const float* const rows[3], const float* const lumas[3], float threshold,
    std::size_t count);

// Clamps premultiplied pixels: alpha to [0, 1], colour to [0, alpha].
void clampPremultiplied(float* pixels, std::size_t count);

} // namespace ci::convolution
